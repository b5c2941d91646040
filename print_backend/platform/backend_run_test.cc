// Both backends run by hand as the print server runs them, with a
// printer's backend of the tests' own in a server folder of their own:
// the device line, the usage, each job's bytes and how the printer's
// backend is run, the refusals, and a cancel.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "device_io/testing/planned_signals.h"
#include "print_backend/testing/backend_runs.h"
#include "testing/bytes.h"
#include "testing/files.h"
#include "testing/program_run.h"
#include "testing/signal_masks.h"
#include "velmark/testing/expected_output.h"

namespace {

using printer_testing::bytes_to_print;
using printer_testing::eventually;
using printer_testing::exists;
using printer_testing::Program;
using printer_testing::read_file;
using printer_testing::RunningProgram;
using printer_testing::RunOptions;
using printer_testing::RunResult;
using printer_testing::same_bytes;
using printer_testing::TemporaryFolder;
using printer_testing::write_file;
using velmark::Bytes;
using velmark::kEscpReset;
using velmark::kEscpTabs;

const std::string kVelmarkLine =
    "network velmark \"Unknown\" \"velmark: a dot-matrix printer's modes "
    "ahead of every job\"\n";
const std::string kFontloomLine =
    "network fontloom \"Unknown\" \"fontloom: a LaserJet's PCL settings "
    "ahead of every job\"\n";

// ESC/P's compressed and 8lpi, and double.
const std::string kCondensed =
    kEscpReset + Bytes({27, 'P', 15}) + Bytes({27, '0'});
const std::string kCondensedDouble =
    kCondensed + Bytes({27, 'W', 1}) + kEscpTabs;

using BackendRunTest = print_backend::test::BackendRuns;
using print_backend::test::ServerLines;

TEST_F(BackendRunTest, WithoutArgumentsEachGivesItsDeviceLine) {
  for (auto [binary, line] : {std::pair{VELMARK_BACKEND_BINARY, kVelmarkLine},
                              {FONTLOOM_BACKEND_BINARY, kFontloomLine}}) {
    RunResult run = Run(binary, {}, "");
    EXPECT_EQ(run.status, 0) << binary;
    EXPECT_EQ(run.out, line);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(BackendRunTest, AnotherNumberOfArgumentsIsItsUsage) {
  for (auto [binary, name] : {std::pair{VELMARK_BACKEND_BINARY, "velmark"},
                              {FONTLOOM_BACKEND_BINARY, "fontloom"}}) {
    std::vector<std::string> arguments;
    for (int count : {1, 2, 3, 4, 7}) {
      arguments.resize(static_cast<std::size_t>(count), "1");
      RunResult run = Run(binary, arguments, "velmark:/escp//rec:/x");
      EXPECT_EQ(run.status, 1) << name << " " << count;
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, std::string("Usage: ") + name +
                             " job-id user title copies options [file]\n");
    }
  }
  EXPECT_FALSE(PrinterBackendRan());
}

TEST_F(BackendRunTest, EachCopyOfAFileStartsWithTheCodes) {
  std::string file = Document(300 * 1024 + 5);
  std::string bytes = read_file(file);
  RunResult run =
      Run(VELMARK_BACKEND_BINARY,
          {"17", "alice", "A title", "2",
           "job-uuid=urn:uuid:1 velmark=double finishings=3", file},
          "velmark://who:s%40cret@/escp/compressed,8lpi/rec://host/q");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ServerLines(run.err));
  EXPECT_TRUE(same_bytes(kCondensedDouble + bytes + kCondensedDouble + bytes,
                         Received()));
  // Run as the server runs a backend: the printer's URI in argv[0], with
  // the queue's credentials, as they are encoded, in DEVICE_URI alone;
  // one copy; the server's channels passed on.
  EXPECT_EQ(Record(),
            "arg=rec://host/q\narg=17\narg=alice\narg=A title\narg=1\n"
            "arg=job-uuid=urn:uuid:1 velmark=double finishings=3\n"
            "DEVICE_URI=rec://who:s%40cret@host/q\n" +
                RunAsTheServerRunsIt(false));
}

TEST_F(BackendRunTest, ThePrintersBackendRunsAsTheServerRunsEveryBackend) {
  // Whatever we were started with: signals ignored, our umask, a
  // descriptor of our own left open on exec.
  std::string file = Document(1000);
  for (const std::string& scheme : Schemes()) {
    RunResult run = printer_testing::run_program(
        Backend(VELMARK_BACKEND_BINARY, {"1", "u", "t", "1", "", file},
                "velmark:/escp/elite/" + scheme + ":/x", "read", true,
                "trap '' HUP PIPE USR1; umask 022; exec 7</dev/null; "),
        {.child_signal_ignored = true});
    EXPECT_EQ(run.status, 0) << scheme << " " << run.err;
    EXPECT_EQ(RecordedRun(), RunAsTheServerRunsIt(scheme == "rootrec"))
        << scheme;
  }
}

// Each process of a job with the signals its plan leaves, while the job
// waits on a full pipe: the backend's own (print_backend/job_run.h: the
// job's events blocked from the start, nothing handled), the printer's
// backend's (as the server gives them: nothing blocked or ignored, as it
// recorded them before it did anything) and, between them for one that
// keeps root, the guard's (the children's end blocked, and the cancel as
// it came).
TEST_F(BackendRunTest, EachProcessOfAJobHasTheSignalsOfItsPlan) {
  using namespace device_io::test;
  std::string file = Document(8 * 1024 * 1024);
  for (const std::string& scheme : Schemes()) {
    std::filesystem::remove(folder_.path("record/started"));
    std::filesystem::remove(folder_.path("record/go"));
    RunningProgram backend(printer_testing::without_sanitizer_handlers(
        Backend(VELMARK_BACKEND_BINARY, {"1", "u", "t", "1", "", file},
                "velmark:/escp/elite/" + scheme + ":/x", "deaf")));
    ASSERT_TRUE(backend.started());
    ASSERT_TRUE(eventually([&] {
      return exists(folder_.path("record/started"));
    })) << scheme
        << ": the printer's backend did not start";
    const SignalMasks kJob = {.blocked = kJobEventsBlocked};
    EXPECT_EQ(printer_testing::signal_masks_of(backend.pid()), kJob) << scheme;
    pid_t parent = static_cast<pid_t>(
        printer_testing::parse_process_stat(
            read_file("/proc/" + std::to_string(RecorderPid()) + "/stat"))
            .parent);
    if (scheme == "rootrec") {
      EXPECT_NE(parent, backend.pid()) << "no guard";
      EXPECT_EQ(
          printer_testing::signal_masks_of(parent),
          (SignalMasks{.blocked = signal_set({SIGTERM}) | kChildrenEndBlocked}))
          << "the guard";
    }
    EXPECT_NE(Record().find("\nblocked=0000000000000000\n"
                            "ignored=0000000000000000\n"),
              std::string::npos)
        << scheme << ": " << Record();
    ASSERT_TRUE(write_file(folder_.path("record/go"), ""));
    RunResult run = backend.wait_for_end();
    EXPECT_EQ(run.status, 0) << scheme << ": " << run.err;
  }
}

TEST_F(BackendRunTest, FromStandardInputThereIsOneCopy) {
  std::string document = bytes_to_print(200 * 1024, 3);
  RunResult run =
      Run(FONTLOOM_BACKEND_BINARY, {"3", "bob", "t", "3", "fontloom=reset"},
          "fontloom:/page-length=66,a:c/rec:/x", document);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(same_bytes(std::string("\x1b&l66P") +
                             "\x1b&l1O\x1b(8U\x1b(s0p16.66h8.5v0s-1b0T"
                             "\x1b"
                             "E" +
                             document,
                         Received()));
  // Without the channels, the printer's backend has none either.
  run = Run(VELMARK_BACKEND_BINARY, {"3", "bob", "t", "1", ""},
            "velmark:/native//rec:/x", "text", "read", false);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Received(), velmark::kNativeStart + "text");
  EXPECT_NE(Record().find("\n3=closed\n4=closed\n"), std::string::npos)
      << Record();
}

TEST_F(BackendRunTest, ThePrintersBackendsEndIsTheJobs) {
  // Smaller than the pipe, which a backend that reads nothing leaves
  // there whole; and larger, of which it leaves the rest unsent.
  const std::string files[] = {Document(1000), Document(4 * 1024 * 1024)};
  struct Case {
    std::string mode;
    int status;
    std::string error;
  } cases[] = {
      {"read", 0, ""},
      {"exit:6", 6, ""},
      {"exit:4", 4, ""},
      {"unread", 1,
       "ERROR: the printer's backend ended without taking the whole job\n"},
      {"signal", 1, "ERROR: the printer's backend was ended by signal 9\n"},
  };
  // As root, also a printer's backend that runs as root.
  std::vector<std::string> schemes = Schemes();
  for (const std::string& scheme : schemes) {
    for (const std::string& file : files) {
      for (const Case& c : cases) {
        RunResult run =
            Run(VELMARK_BACKEND_BINARY, {"1", "u", "t", "1", "", file},
                "velmark:/escp/elite/" + scheme + ":/x", std::nullopt, c.mode);
        EXPECT_EQ(run.status, c.status) << scheme << " " << c.mode << file;
        EXPECT_EQ(run.err, c.error) << scheme << " " << c.mode << file;
      }
    }
  }
}

TEST_F(BackendRunTest,
       APrintersBackendThatEndsBeforeTheDocumentFromStandardInputFails) {
  // The server's pipe still open, more of the document to come: a
  // printer's backend that ends 0 having taken what there was so far did
  // not take the whole job.
  std::string first = "the first part";
  RunningProgram backend(
      Backend(VELMARK_BACKEND_BINARY, {"1", "u", "t", "1", ""},
              "velmark:/native//rec:/x",
              "take:" +
                  std::to_string(velmark::kNativeStart.size() + first.size())),
      {.input = first});
  ASSERT_TRUE(backend.started());
  // Its end, by itself, before the rest of the document.
  EXPECT_TRUE(eventually([&] {
    return printer_testing::process_state(backend.pid()) == 'Z';
  })) << "the backend did not end";
  RunResult run = backend.wait_for_end();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "ERROR: the printer's backend ended without taking the whole "
            "job\n");
  EXPECT_EQ(Received(), velmark::kNativeStart + first);
}

// 43 words of 5: 257 characters with the blanks between.
std::string LongWords() {
  std::string option = "velmark=elite";
  for (int i = 1; i < 43; ++i) option += ",elite";
  return option;
}

TEST_F(BackendRunTest, RefusalsComeBeforeAnythingIsSent) {
  std::string file = Document(100);
  struct Case {
    std::string device_uri, options;
    int status;
    std::string error;
  } cases[] = {
      // The queue's faults: stopped.
      {"", "", 4,
       "ERROR: no DEVICE_URI: the server names the queue's device there\n"},
      {"velmark:/escp/elite", "", 4,
       "ERROR: no printer's device URI in 'velmark:/escp/elite'\n"},
      {"velmark://elite/rec:/x", "", 4,
       "ERROR: unknown command set '' (native, escp) in the queue's device "
       "URI\n"},
      {"velmark:/ibm/elite/rec:/x", "", 4,
       "ERROR: unknown command set 'ibm' (native, escp) in the queue's "
       "device URI\n"},
      {"velmark:/escp/elite,bogus/rec:/x", "", 4,
       "ERROR: unknown word 'bogus' in the queue's device URI\n"},
      {"velmark:/escp/compresed,elite,8lpy/rec:/x", "", 4,
       "ERROR: unknown words 'compresed', '8lpy' in the queue's device URI\n"},
      {"velmark:/escp/el%1bite/rec:/x", "", 4,
       "ERROR: unknown word 'el\\x1bite' in the queue's device URI\n"},
      {"velmark:/escp/elite,/rec:/x", "", 4,
       "ERROR: an empty item in 'elite,' in the queue's device URI\n"},
      {"velmark:/escp/el%2/rec:/x", "", 4,
       "ERROR: bad percent-encoding in 'el%2' in the queue's device URI\n"},
      {"velmark:/escp/elite/none://h", "", 4,
       "ERROR: no backend for 'none' (" + folder_.path("bin") +
           "/backend/none: No such file or directory)\n"},
      {"velmark:/escp/elite/no_ne:x", "", 4,
       "ERROR: no scheme of a printer's backend in "
       "'velmark:/escp/elite/no_ne:x'\n"},
      {"velmark:/escp/elite/velmark:/escp/elite/rec:/x", "", 4,
       "ERROR: the printer's device URI would run this backend again in "
       "'velmark:/escp/elite/velmark:/escp/elite/rec:/x'\n"},
      {"velmark:/native//fontloom:/a:a/socket://h", "", 4,
       "ERROR: velmark's and fontloom's backends are never each other's "
       "printer's backend: 'velmark:/native//fontloom:/a:a/socket://h'\n"},
      {"fontloom:/a:a/rec:/x", "", 4,
       "ERROR: not a device URI of this backend: 'fontloom:/a:a/rec:/x'\n"},
      // Credentials where the server would show them to every user:
      // refused, and never shown, malformed or not.
      {"velmark:/escp/elite/rec://user:secret@host/x", "", 4,
       "ERROR: the printer's device URI holds credentials, which the server "
       "shows to every user; give them in this backend's own URI: "
       "'velmark://USER:PASSWORD@/escp/elite/rec://host/x'\n"},
      {"velmark:/escp/elite/ipp//user:secret@host/", "", 4,
       "ERROR: no scheme of a printer's backend in "
       "'velmark:/escp/elite/ipp//***@host/'\n"},
      {"velmark://user:secret@host/escp/elite/rec:/x", "", 4,
       "ERROR: credentials out of place in "
       "'velmark://***@host/escp/elite/rec:/x': they go in this backend's "
       "own URI, as velmark://USER:PASSWORD@/SET/WORDS/URI, "
       "percent-encoded\n"},
      {"velmark:/user:secret@/escp/rec:/x", "", 4,
       "ERROR: credentials out of place in 'velmark:/***@/escp/rec:/x': "
       "they go in this backend's own URI, as "
       "velmark://USER:PASSWORD@/SET/WORDS/URI, percent-encoded\n"},
      {"velmark://user:secret@/escp/elite/rec:/x", "", 4,
       "ERROR: credentials for a printer's device URI without a host in "
       "'velmark://***@/escp/elite/rec:/x'\n"},
      // Longer than its backend's DEVICE_URI can be: still the queue's.
      {"velmark:/escp/elite/rec:/" + std::string(5000, 'a'), "", 4,
       "ERROR: the printer's device URI is too long\n"},
      // The job's: cancelled, shown escaped.
      {"velmark:/escp/elite/rec:/x", "velmark=dub", 5,
       "ERROR: unknown word 'dub' in the job's option velmark\n"},
      {"velmark:/escp/elite/rec:/x", "velmark='\x1b[2J\n\x7f'", 5,
       "ERROR: unknown word '\\x1b[2J\\n\\x7f' in the job's option velmark\n"},
      {"velmark:/escp/elite/rec:/x", "velmark='a b'", 5,
       "ERROR: a blank inside the item 'a b' in the job's option velmark\n"},
      {"velmark:/escp/elite/rec:/x", "velmark=a,,b", 5,
       "ERROR: an empty item in 'a,,b' in the job's option velmark\n"},
      {"velmark:/escp/elite/rec:/x", LongWords(), 5,
       "ERROR: the words are longer than 255 characters in the job's option "
       "velmark\n"},
  };
  for (const Case& c : cases) {
    RunResult run = Run(VELMARK_BACKEND_BINARY,
                        {"1", "u", "t", "1", c.options, file}, c.device_uri);
    EXPECT_EQ(run.status, c.status) << c.device_uri << " " << c.options;
    EXPECT_EQ(run.err, c.error) << c.device_uri << " " << c.options;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
    EXPECT_FALSE(PrinterBackendRan()) << c.device_uri << " " << c.options;
  }
  struct FontloomCase {
    std::string device_uri, options;
    int status;
    std::string error;
  } fontloom_cases[] = {
      {"fontloom:/a:f/rec:/x", "", 4,
       "ERROR: unknown setting 'a:f' in the queue's device URI\n"},
      {"fontloom:/a:a/rec:/x", "fontloom=copy=2,a:c,Reste", 5,
       "ERROR: unknown settings 'copy', 'Reste' in the job's option "
       "fontloom\n"},
      {"fontloom:/copies=x/rec:/x", "", 4,
       "ERROR: setting 'copies=x': the value is no number in the queue's "
       "device URI\n"},
      {"fontloom:/page-length=1./rec:/x", "", 4,
       "ERROR: setting 'page-length=1.': the value is no number in the "
       "queue's device URI\n"},
      {"fontloom:/a:a/rec:/x", "fontloom=page-length=1.", 5,
       "ERROR: setting 'page-length=1.': the value is no number in the job's "
       "option fontloom\n"},
      {"fontloom:/a:a/rec:/x", "fontloom=wrap=perhaps", 5,
       "ERROR: setting 'wrap=perhaps': on or off in the job's option "
       "fontloom\n"},
      {"fontloom:/a:a/rec:/x", "fontloom=copies", 5,
       "ERROR: setting 'copies' needs a value in the job's option fontloom\n"},
      {"fontloom:/user:secret@/rec://h", "", 4,
       "ERROR: credentials out of place in 'fontloom:/***@/rec://h': they go "
       "in this backend's own URI, as fontloom://USER:PASSWORD@/SETTINGS/URI, "
       "percent-encoded\n"},
      {"fontloom://lpd://user:secret@h/q", "", 4,
       "ERROR: the printer's device URI holds credentials, which the server "
       "shows to every user; give them in this backend's own URI: "
       "'fontloom://USER:PASSWORD@//lpd://h/q'\n"},
  };
  for (const FontloomCase& c : fontloom_cases) {
    RunResult run = Run(FONTLOOM_BACKEND_BINARY,
                        {"1", "u", "t", "1", c.options, file}, c.device_uri);
    EXPECT_EQ(run.status, c.status) << c.device_uri << " " << c.options;
    EXPECT_EQ(run.err, c.error) << c.device_uri << " " << c.options;
    EXPECT_FALSE(PrinterBackendRan()) << c.device_uri << " " << c.options;
  }
  // Of the job too: its copies and its file.
  RunResult run = Run(VELMARK_BACKEND_BINARY, {"1", "u", "t", "0", "", file},
                      "velmark:/escp/elite/rec:/x");
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err, "ERROR: no number of copies: '0'\n");
  run = Run(VELMARK_BACKEND_BINARY,
            {"1", "u", "t", "1", "", folder_.path("none")},
            "velmark:/escp/elite/rec:/x");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ERROR: cannot open the document '" +
                         folder_.path("none") +
                         "': No such file or directory\n");
  EXPECT_FALSE(PrinterBackendRan());
}

TEST_F(BackendRunTest, ACancelEndsAPrintersBackendThatWillNotEnd) {
  // A printer's backend that reads nothing and is deaf to SIGTERM, as the
  // server's are while they print: the cancel ends the job all the same,
  // and leaves no process of it. As root, also one that runs as root,
  // which we may no longer signal once we have given up root.
  std::string file = Document(8 * 1024 * 1024);
  std::vector<std::string> schemes = Schemes();
  for (const std::string& scheme : schemes) {
    std::filesystem::remove(folder_.path("record/pid"));
    RunningProgram backend(
        Backend(VELMARK_BACKEND_BINARY, {"1", "u", "t", "1", "", file},
                "velmark:/escp/elite/" + scheme + ":/x", "hang"));
    ASSERT_TRUE(backend.started());
    ASSERT_TRUE(eventually([&] { return exists(folder_.path("record/pid")); }))
        << scheme << ": the printer's backend did not start";
    pid_t printer = std::stoi(read_file(folder_.path("record/pid")));
    // Ours, or a process of ours between us and it.
    pid_t parent = static_cast<pid_t>(
        printer_testing::parse_process_stat(
            read_file("/proc/" + std::to_string(printer) + "/stat"))
            .parent);
    // Not root while it reads the job, nor in root's groups.
    if (geteuid() == 0) {
      std::string status =
          read_file("/proc/" + std::to_string(backend.pid()) + "/status");
      for (const char* line :
           {"\nUid:\t65534\t65534\t65534\t65534\n",
            "\nGid:\t65534\t65534\t65534\t65534\n", "\nGroups:\t65534 \n"})
        EXPECT_NE(status.find(line), std::string::npos) << status;
    }
    // As the server cancels: SIGTERM to the job's process group.
    ASSERT_EQ(kill(-backend.pid(), SIGTERM), 0);
    RunResult run = backend.wait_for_end();
    EXPECT_FALSE(run.timed_out) << scheme;
    EXPECT_TRUE(ServerLines(run.err)) << run.err;
    for (pid_t pid : {printer, parent}) {
      bool gone =
          eventually([&] { return kill(pid, 0) == -1 && errno == ESRCH; });
      EXPECT_TRUE(gone) << scheme << ": process " << pid << " is left";
      if (!gone) kill(pid, SIGKILL);
    }
  }
}

TEST_F(BackendRunTest, ACancelEndsThePrintersBackendsInputAtOnce) {
  // A printer's backend deaf to SIGTERM that still reads: after the cancel
  // it takes no more of the job than it had, and ends by itself, at the
  // end of its input.
  std::string file = Document(8 * 1024 * 1024);
  RunningProgram backend(Backend(VELMARK_BACKEND_BINARY,
                                 {"1", "u", "t", "1", "", file},
                                 "velmark:/escp/elite/rec:/x", "deaf"));
  ASSERT_TRUE(backend.started());
  ASSERT_TRUE(eventually([&] {
    return exists(folder_.path("record/started"));
  })) << "the printer's backend did not start";
  ASSERT_EQ(kill(-backend.pid(), SIGTERM), 0);
  ASSERT_TRUE(write_file(folder_.path("record/go"), ""));
  RunResult run = backend.wait_for_end();
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.err.find("is killed"), std::string::npos) << run.err;
  // It read to its input's end: all it had, and what was left in the
  // pipe at most.
  ASSERT_TRUE(exists(folder_.path("record/received")));
  EXPECT_LT(Received().size(), read_file(file).size());
}

TEST_F(BackendRunTest, AsRootThePrintersBackendRunsAsTheServerWouldRunIt) {
  if (geteuid() != 0) GTEST_SKIP() << "the server runs its backends as root";
  std::string file = Document(1000);
  // Root's alone: run as root. Executable by others: as the server's user
  // (the other tests).
  std::filesystem::copy_file(RECORDER_BINARY,
                             folder_.path("bin/backend/rootrec"));
  chmod(folder_.path("bin/backend/rootrec").c_str(), 0700);
  RunResult run = Run(VELMARK_BACKEND_BINARY, {"1", "u", "t", "1", "", file},
                      "velmark:/escp/elite/rootrec:/x");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(Record().find("\nuid=0\ngid=65534\n"), std::string::npos)
      << Record();
  // What the server would not run as root, nor do we.
  chmod(folder_.path("bin/backend/rootrec").c_str(), 0720);
  run = Run(VELMARK_BACKEND_BINARY, {"1", "u", "t", "1", "", file},
            "velmark:/escp/elite/rootrec:/x");
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.err, "ERROR: the backend " +
                         folder_.path("bin/backend/rootrec") +
                         " is not root's alone, and is not run\n");
  // A server's user that is none here stops the queue.
  ASSERT_TRUE(write_file(folder_.path("conf/cups-files.conf"),
                         "User no-such-user-here\n"));
  run = Run(VELMARK_BACKEND_BINARY, {"1", "u", "t", "1", "", file},
            "velmark:/escp/elite/rec:/x");
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.err,
            "ERROR: the server's user 'no-such-user-here' is none here\n");
}

TEST_F(BackendRunTest, APrintersBackendThatCannotBeRunIsSaidWhy) {
  // Installed executable by others, the backend is run as the server's
  // user: a printer's backend that is root's alone (usb, lpd, serial)
  // cannot be run as root then, which stops the queue. Any other that
  // cannot be run says why.
  std::string file = Document(1000);
  ASSERT_TRUE(write_file(folder_.path("bin/backend/noexec"), "no program\n"));
  ASSERT_TRUE(write_file(folder_.path("bin/backend/nointerpreter"),
                         "#!/nonexistent/interpreter\n"));
  for (const char* name : {"noexec", "nointerpreter"})
    chmod(folder_.path(std::string("bin/backend/") + name).c_str(), 0755);
  std::string velmark = folder_.path("bin/velmark");
  std::filesystem::copy_file(VELMARK_BACKEND_BINARY, velmark);
  chmod(velmark.c_str(), 0755);
  const std::string not_run = "ERROR: cannot run the printer's backend ";
  struct Case {
    std::string scheme;
    bool as_servers_user;  // run by the server as its user
    int status;
    std::string err;
  } cases[] = {
      {"noexec", false, 1,
       not_run + folder_.path("bin/backend/noexec") + ": Exec format error\n"},
      {"nointerpreter", false, 1,
       not_run + folder_.path("bin/backend/nointerpreter") +
           ": No such file or directory\n"},
      {"rec", true, 0, ""},
      {"noexec", true, 1,
       not_run + folder_.path("bin/backend/noexec") + ": Exec format error\n"},
      {"rootrec", true, 4,
       "ERROR: the printer's backend " + folder_.path("bin/backend/rootrec") +
           " is root's alone and runs as root, and this backend does not run "
           "as root (the server runs a backend that others may run as its "
           "own user): install this backend root's alone, mode 0700, so that "
           "the server runs it as root\n"},
  };
  bool root = geteuid() == 0;
  if (root) Schemes();  // rootrec
  for (const Case& c : cases) {
    if (c.as_servers_user && !root) continue;
    std::filesystem::remove(folder_.path("record/record"));
    RunResult run = printer_testing::run_program(
        Backend(c.as_servers_user ? velmark : VELMARK_BACKEND_BINARY,
                {"1", "u", "t", "1", "", file},
                "velmark:/escp/elite/" + c.scheme + ":/x"),
        {.as_plain_user = c.as_servers_user});
    EXPECT_EQ(run.status, c.status) << c.scheme << " " << run.err;
    EXPECT_EQ(run.err, c.err) << c.scheme;
    EXPECT_EQ(PrinterBackendRan(), c.status == 0) << c.scheme;
  }
}

TEST_F(BackendRunTest, EachCopyGetsExactlyWhatTheProgramsOwnRunSends) {
  struct Case {
    const char* binary;
    std::string device_uri, options;
    std::vector<std::string> program;  // the program's own run
  } cases[] = {
      {VELMARK_BACKEND_BINARY, "velmark:/native//rec:/x", "", {}},
      {VELMARK_BACKEND_BINARY,
       "velmark:/native/pica,letter/rec:/x",
       "velmark=c",
       {"pica", "letter", "c"}},
      {VELMARK_BACKEND_BINARY,
       "velmark:/ESCP/17,8/rec:/x",
       "velmark=dou,EMPH,no",
       {"-e", "escp", "17", "8", "dou", "EMPH", "no"}},
      {VELMARK_BACKEND_BINARY,
       "velmark:/escp//rec:/x",
       "velmark=clear",
       {"-e", "escp", "clear"}},
      {FONTLOOM_BACKEND_BINARY,
       "fontloom:/b:e,line-spacing=6/rec:/x",
       "fontloom=test-page,wrap=on",
       {"-s", "b:e,line-spacing=6", "-s", "test-page,wrap=on"}},
      {FONTLOOM_BACKEND_BINARY,
       "fontloom:/transparent=3/rec:/x",
       "fontloom=self-test",
       {"-s", "transparent=3,self-test"}},
  };
  for (const Case& c : cases) {
    bool velmark = std::string(c.binary) == VELMARK_BACKEND_BINARY;
    Program own{.binary = velmark ? VELMARK_BINARY : FONTLOOM_BINARY,
                .arguments = {"-o", "-"},
                .unset = {"VELMARK_EMULATION", "DEVICE_CON", "DEVICE_LPT1"}};
    if (velmark) own.arguments.push_back("-q");
    own.arguments.insert(own.arguments.end(), c.program.begin(),
                         c.program.end());
    RunResult sent = printer_testing::run_program(own);
    ASSERT_EQ(sent.status, 0) << sent.err;
    RunResult run =
        Run(c.binary, {"1", "u", "t", "1", c.options}, c.device_uri, "text");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(same_bytes(sent.out + "text", Received())) << c.device_uri;
  }
}

TEST_F(BackendRunTest, TheDocumentIsReadAsTheServersUser) {
  // One the server's user may read prints; one that only root may read
  // is refused before the printer's backend runs, and nothing is sent:
  // the job is read without root.
  std::string readable = Document(1000);
  std::string root_only = Document(2000);
  chmod(root_only.c_str(), geteuid() == 0 ? 0600 : 0);
  RunResult run =
      Run(VELMARK_BACKEND_BINARY, {"1", "u", "t", "1", "", root_only},
          "velmark:/escp/elite/rec:/x");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "ERROR: cannot open the document '" + root_only +
                         "': Permission denied\n");
  EXPECT_FALSE(PrinterBackendRan());
  run = Run(VELMARK_BACKEND_BINARY, {"1", "u", "t", "1", "", readable},
            "velmark:/escp/elite/rec:/x");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(same_bytes(
      kEscpReset + Bytes({18, 27, 'M'}) + kEscpTabs + read_file(readable),
      Received()));
}

TEST_F(BackendRunTest, ADocumentThatOpensButCannotBeReadOrRewoundFailsTheJob) {
  // A folder opens, and cannot be read; a standard input open for
  // writing alone neither. Found out before anything is sent, as the
  // programs find out a file to print: the printer's backend never runs.
  struct Case {
    std::vector<std::string> arguments;
    std::string shell, err;
  } cases[] = {
      {{"1", "u", "t", "1", "", folder_.path("bin")},
       "",
       "ERROR: cannot read the document '" + folder_.path("bin") +
           "': Is a directory\n"},
      {{"1", "u", "t", "1", ""},
       "exec 0>>'" + folder_.path("input") + "'; ",
       "ERROR: cannot read the document on the standard input: Bad file "
       "descriptor\n"},
  };
  for (const Case& c : cases) {
    RunResult run = printer_testing::run_program(
        Backend(VELMARK_BACKEND_BINARY, c.arguments,
                "velmark:/escp/elite/rec:/x", "read", true, c.shell));
    EXPECT_EQ(run.status, 1) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_FALSE(PrinterBackendRan()) << c.err;
  }
  RunResult run;
  // A FIFO is read once, and cannot be read again for a second copy.
  std::string fifo = folder_.path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  chmod(fifo.c_str(), 0666);
  run = printer_testing::run_program(
      Backend(VELMARK_BACKEND_BINARY, {"1", "u", "t", "2", "", fifo},
              "velmark:/native//rec:/x", "read", true,
              "printf once > '" + fifo + "' & "));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "ERROR: cannot read the document again for its next copy\n");
  EXPECT_EQ(Received(), velmark::kNativeStart + "once");
}

TEST_F(BackendRunTest, APrintersBackendThatEndsWhileWeWaitToGiveItMoreFails) {
  // It empties the pipe and ends 0 while we wait to give it more of the
  // file (stopped there, so that nothing more comes meanwhile): nothing
  // is left in the pipe, and it did not take the job.
  std::string file = Document(4 * 1024 * 1024);
  RunningProgram backend(Backend(VELMARK_BACKEND_BINARY,
                                 {"1", "u", "t", "1", "", file},
                                 "velmark:/escp/elite/rec:/x", "drain"));
  ASSERT_TRUE(backend.started());
  ASSERT_TRUE(eventually([&] { return RecorderPid() > 0; }))
      << "the printer's backend did not start";
  pid_t recorder = RecorderPid();
  ASSERT_TRUE(eventually([&] { return PipeIsFull(recorder); }))
      << "the pipe did not fill";
  ASSERT_EQ(kill(backend.pid(), SIGSTOP), 0);
  ASSERT_TRUE(printer_testing::wait_for_process_state(backend.pid(), "T"));
  ASSERT_TRUE(write_file(folder_.path("record/go"), ""));
  EXPECT_TRUE(printer_testing::wait_for_process_state(recorder, "Z"))
      << "the printer's backend did not end";
  ASSERT_EQ(kill(backend.pid(), SIGCONT), 0);
  RunResult run = backend.wait_for_end();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "ERROR: the printer's backend ended without taking the whole "
            "job\n");
  EXPECT_GT(Received().size(), 0u);
}

TEST_F(BackendRunTest, APrinterThatStopsTakingTheDataIsSaidToTheServer) {
  // As the server's own backends say it: the printer's state, each time
  // it stops for 2 seconds, and cleared once it takes the data again.
  std::string file = Document(4 * 1024 * 1024);
  std::string said = folder_.path("said");
  RunningProgram backend(Backend(
      VELMARK_BACKEND_BINARY, {"1", "u", "t", "1", "", file},
      "velmark:/escp/elite/rec:/x", "stall", true, "exec 2>>'" + said + "'; "));
  ASSERT_TRUE(backend.started());
  const std::string stopped =
      "STATE: +offline-report\n"
      "INFO: waiting for the printer to take the data\n";
  const std::string again =
      "STATE: -offline-report\n"
      "INFO: the printer takes the data again\n";
  for (std::string go : {"go1", "go2"}) {
    std::string expected = go == "go1" ? stopped : stopped + again + stopped;
    EXPECT_TRUE(eventually([&] { return read_file(said) == expected; }))
        << go << ": " << read_file(said);
    ASSERT_TRUE(write_file(folder_.path("record/" + go), ""));
  }
  RunResult run = backend.wait_for_end();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(said), stopped + again + stopped + again);
  EXPECT_TRUE(same_bytes(
      kEscpReset + Bytes({18, 27, 'M'}) + kEscpTabs + read_file(file),
      Received()));
}

TEST_F(BackendRunTest, ACancelIsSeenWhereverTheJobWaitsOnAFullPipe) {
  // A printer's backend deaf to SIGTERM that reads nothing until its
  // input ends: the cancel is seen in each wait, what was queued is taken
  // back, and nothing more goes: it ends by itself, having been given
  // nothing.
  const long page = sysconf(_SC_PAGESIZE);
  struct Case {
    const char* where;
    std::string copies;
    std::size_t size;
    std::string faults;
  } cases[] = {
      // The codes of the next copy: the document fills the pipe after the
      // codes' page.
      {"a later copy's codes", "2", static_cast<std::size_t>(255 * page), ""},
      {"the document, spliced", "1", 4 << 20, ""},
      // A document that cannot be spliced, written through the buffer.
      {"the document, buffered", "1", 4 << 20, "splice:1:EINVAL"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(folder_.path("record/pid"));
    std::filesystem::remove(folder_.path("record/received"));
    Program program = Backend(VELMARK_BACKEND_BINARY,
                              {"1", "u", "t", c.copies, "", Document(c.size)},
                              "velmark:/escp/elite/rec:/x", "hup");
    program.faults = c.faults;
    program.fault_executable = VELMARK_BACKEND_BINARY;
    RunningProgram backend(program, {.deadline_seconds = 30});
    ASSERT_TRUE(backend.started());
    ASSERT_TRUE(eventually([&] { return RecorderPid() > 0; })) << c.where;
    pid_t recorder = RecorderPid();
    // Waiting there: the pipe full, and we asleep.
    ASSERT_TRUE(eventually([&] {
      return PipeIsFull(recorder) &&
             printer_testing::process_state(backend.pid()) == 'S';
    })) << c.where;
    ASSERT_EQ(kill(-backend.pid(), SIGTERM), 0);
    RunResult run = backend.wait_for_end();
    EXPECT_FALSE(run.timed_out) << c.where;
    EXPECT_EQ(run.status, 1) << c.where;
    EXPECT_EQ(run.err, "") << c.where;
    EXPECT_TRUE(exists(folder_.path("record/received"))) << c.where;
    EXPECT_EQ(Received(), "") << c.where;
  }
}

}  // namespace
