/*
 * Runs RunBackend against a MemoryJobSystem, which records each step as a line of text and fails
 * where a test tells it to. RunJob sets up such a system, builds an argv and gives back the status
 * with the system as the run left it. The tests then compare the full list of events, the error
 * text and the printed bytes, so a step that moves, goes missing or is added shows up. ReadCopies
 * is tested alone.
 */
#include "print_backend/job_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "print_backend/fontloom_codes.h"
#include "print_backend/testing/memory_job_system.h"
#include "print_backend/velmark_codes.h"
#include "velmark/testing/expected_output.h"

namespace print_backend {
namespace {

using test::MemoryJobSystem;

// 999999999 is the largest number taken and 1000000000, one digit longer, is refused. Signs,
// blanks and trailing letters are refused too, not skipped.
TEST(JobRunTest, CopiesAreTheServersNumberOfOneOrMore) {
  struct Case {
    std::string text;
    std::uint32_t copies;
  } cases[] = {
      {"1", 1},  {"2", 2},  {"0010", 10}, {"999999999", 999999999},
      {"0", 0},  {"", 0},   {"-1", 0},    {"1000000000", 0},
      {" 2", 0}, {"2x", 0}, {"+2", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadCopies(c.text), c.copies) << "'" << c.text << "'";
}

// A job of velmark's backend, BACKEND JOB USER TITLE COPIES OPTIONS
// [FILE], on a system in memory as the case sets it up.
struct Outcome {
  // What RunBackend returned, the exit status the server would see.
  int status;
  // A copy made after the run, with its events, output and printed bytes.
  MemoryJobSystem system;
};

Outcome RunJob(const std::vector<std::string>& arguments,
               const std::function<void(MemoryJobSystem&)>& set_up,
               const std::string& uri = "velmark:/escp/elite/rec:/x") {
  MemoryJobSystem system;
  system.variables["DEVICE_URI"] = uri;
  // Comes after the default DEVICE_URI is set, so that a case can change or erase it.
  set_up(system);
  std::vector<std::string> texts = {"velmark"};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of texts, so texts must not grow or change from here on.
  for (std::string& text : texts) argv.push_back(text.data());
  // The closing null is as main gets it; argc is taken from texts and leaves it out.
  argv.push_back(nullptr);
  VelmarkCodes codes;
  int status =
      RunBackend(codes, system, static_cast<int>(texts.size()), argv.data());
  return {status, system};
}

// The events of a run as root up to the point where root is gone, with the default folders and the
// default URI. The pair in the start line is the user and the group.
const std::vector<std::string> kFindAsRoot = {
    "find /usr/lib/cups/backend/rec as root",
    "read the server's user in /etc/cups",
    "start rec as 65534:65534 for rec:/x", "give up root for 65534:65534"};

// Puts a case's own events after that common beginning, so that a case lists only what comes once
// root is given up.
std::vector<std::string> AsRootThen(std::vector<std::string> then) {
  std::vector<std::string> events = kFindAsRoot;
  events.insert(events.end(), then.begin(), then.end());
  return events;
}

// The order of a job's steps, and the status and line of each fault: the
// printer's backend is started, and root given up, before anything of the
// job (its copies, its option, its document) is read; a fault of the
// queue stops it (4), one of the job cancels the job (5), with the
// printer's backend let go unrun.
TEST(JobRunTest, RootGoesBeforeTheJobIsReadAndEachFaultHasItsStatus) {
  auto root = [](MemoryJobSystem& system) { system.root = true; };
  // 9000 bytes are more than kOptionCapacity, 8192, so FindJobOption itself says kTooLong and the
  // items are never looked at.
  const std::string long_option = "velmark=" + std::string(9000, 'e');
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(MemoryJobSystem&)> set_up;
    int status;
    // The whole of standard error, so an empty text also checks that nothing was said.
    std::string err;
    // The whole run in order; a missing "abandon" or "finish" fails the case.
    std::vector<std::string> events;
  } cases[] = {
      {"printed",
       {"1", "u", "t", "1", "", "/doc"},
       root,
       0,
       "",
       AsRootThen({"open /doc", "go", "codes", "document", "finish"})},
      {"not root: as we are",
       {"1", "u", "t", "1", "", "/doc"},
       [](MemoryJobSystem&) {},
       0,
       "",
       {"find /usr/lib/cups/backend/rec", "start rec for rec:/x", "open /doc",
        "go", "codes", "document", "finish"}},
      {"root's alone: as root, with the server's group",
       {"1", "u", "t", "1", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // The printer's backend keeps root here, but this program gives it up all the same before
         // it opens the document.
         system.backend_root_only = true;
       },
       0,
       "",
       {"find /usr/lib/cups/backend/rec as root",
        "read the server's user in /etc/cups",
        "start rec as root:65534 for rec:/x", "give up root for 65534:65534",
        "open /doc", "go", "codes", "document", "finish"}},
      {"the server's folders",
       {"1", "u", "t", "1", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // Both variables take the place of the defaults, /usr/lib/cups and /etc/cups, in the
         // first two events.
         system.variables["CUPS_SERVERBIN"] = "/sb";
         system.variables["CUPS_SERVERROOT"] = "/sr";
       },
       0,
       "",
       {"find /sb/backend/rec as root", "read the server's user in /sr",
        "start rec as 65534:65534 for rec:/x", "give up root for 65534:65534",
        "open /doc", "go", "codes", "document", "finish"}},
      {"no printer's backend",
       {"1", "u", "t", "1", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // Whatever is not kFound stops the queue. The server's user is not looked for after that,
         // and nothing is there to abandon.
         system.found = BackendFound::kUnsafe;
       },
       4,
       "ERROR: no such backend\n",
       {"find /usr/lib/cups/backend/rec as root"}},
      {"no server's user",
       {"1", "u", "t", "1", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // Found out before the start, so the events end without "abandon".
         system.user_found = false;
       },
       4,
       "ERROR: the server's user 'lp' is none here\n",
       {"find /usr/lib/cups/backend/rec as root",
        "read the server's user in /etc/cups"}},
      {"not started",
       {"1", "u", "t", "1", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // A failed start leaves no process waiting: neither "abandon" nor "give up root" follows.
         // The status is 1, a failed job, and the queue is not stopped.
         system.start_works = false;
       },
       1,
       "ERROR: cannot start the printer's backend: EAGAIN\n",
       {"find /usr/lib/cups/backend/rec as root",
        "read the server's user in /etc/cups",
        "start rec as 65534:65534 for rec:/x"}},
      {"root kept",
       {"1", "u", "t", "1", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // The attempt is recorded although it fails. The printer's backend is already waiting by
         // then, so it has to be abandoned.
         system.give_up_works = false;
       },
       1,
       "ERROR: cannot give up root for the server's user\n",
       AsRootThen({"abandon"})},
      {"no copies",
       {"1", "u", "t", "0", "", "/doc"},
       root,
       5,
       "ERROR: no number of copies: '0'\n",
       AsRootThen({"abandon"})},
      {"an unknown word in the job's option",
       {"1", "u", "t", "1", "velmark=elite,dub", "/doc"},
       root,
       5,
       "ERROR: unknown word 'dub' in the job's option velmark\n",
       AsRootThen({"abandon"})},
      // Too long for the job, not a fault of the queue.
      {"the job's option too long",
       {"1", "u", "t", "1", long_option, "/doc"},
       root,
       5,
       "ERROR: a value longer than it can be in the job's option velmark\n",
       AsRootThen({"abandon"})},
      {"the document not opened",
       {"1", "u", "t", "1", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // Status 1 and not 5: unlike a bad option, a document that cannot be opened fails the job
         // and does not cancel it.
         system.document_fault = DocumentFault::kNotOpened;
       },
       1,
       "ERROR: cannot open the document '/doc': Permission denied\n",
       AsRootThen({"open /doc", "abandon"})},
      // Checked before anything is sent, as the programs check their
      // files: nothing goes to the printer's backend.
      {"the document cannot be read",
       {"1", "u", "t", "1", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         system.document_fault = DocumentFault::kNotReadable;
       },
       1,
       "ERROR: cannot read the document '/doc': Is a directory\n",
       AsRootThen({"open /doc", "abandon"})},
      {"the standard input cannot be read",
       {"1", "u", "t", "1", ""},
       [](MemoryJobSystem& system) {
         // Without a file the error line has no name to quote and says "on the standard input"
         // instead.
         system.root = true;
         system.document_fault = DocumentFault::kNotReadable;
       },
       1,
       "ERROR: cannot read the document on the standard input: Is a "
       "directory\n",
       AsRootThen({"open the standard input", "abandon"})},
      {"not let run",
       {"1", "u", "t", "1", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // "go" is recorded and then fails, so the way out is still "abandon", with no codes sent.
         system.go_works = false;
       },
       1,
       "ERROR: cannot start the printer's backend: EIO\n",
       AsRootThen({"open /doc", "go", "abandon"})},
      {"two copies",
       {"1", "u", "t", "2", "velmark=double", "/doc"},
       root,
       0,
       "",
       AsRootThen({"open /doc", "go", "codes", "document", "rewind", "codes",
                   "document", "finish"})},
      {"from standard input: one copy",
       {"1", "u", "t", "3", ""},
       root,
       0,
       "",
       AsRootThen(
           {"open the standard input", "go", "codes", "document", "finish"})},
      {"not rewound",
       {"1", "u", "t", "2", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // By now the printer's backend is running, so the run ends with "finish" where the
         // earlier faults have "abandon". The first copy has already gone out.
         system.rewind_works = false;
       },
       1,
       "ERROR: cannot read the document again for its next copy\n",
       AsRootThen(
           {"open /doc", "go", "codes", "document", "rewind", "finish"})},
      {"not read",
       {"1", "u", "t", "2", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // The second reading fails after the second copy's codes were sent. The status is 1
         // because of the read fault, whatever "finish" gives.
         system.read_fails_at = 2;
       },
       1,
       "ERROR: cannot read the document: Input/output error\n",
       AsRootThen({"open /doc", "go", "codes", "document", "rewind", "codes",
                   "document", "finish"})},
      {"cancelled: no next copy",
       {"1", "u", "t", "3", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // Three copies are asked for, but the cancel is seen after the first document and neither
         // "rewind" nor more codes follow. The status is the one "finish" gives, and without a
         // reason nothing is said.
         system.cancelled_after = 1;
         system.finish_status = 1;
       },
       1,
       "",
       AsRootThen({"open /doc", "go", "codes", "document", "finish"})},
      {"codes not taken: no document",
       {"1", "u", "t", "2", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // The very first bytes are refused, so "codes" is recorded but no "document" follows. The
         // error line is the reason that "finish" gives, not one made in the loop.
         system.sends_taken = 0;
         system.finish_status = 1;
         system.finish_reason =
             "the printer's backend ended without taking the whole job";
       },
       1,
       "ERROR: the printer's backend ended without taking the whole job\n",
       AsRootThen({"open /doc", "go", "codes", "finish"})},
      {"the printer's backend's own status",
       {"1", "u", "t", "1", "", "/doc"},
       [](MemoryJobSystem& system) {
         system.root = true;
         // Handed on unchanged, so that the server acts on the printer's backend's own answer.
         system.finish_status = 6;
       },
       6,
       "",
       AsRootThen({"open /doc", "go", "codes", "document", "finish"})},
  };
  for (const Case& c : cases) {
    Outcome outcome = RunJob(c.arguments, c.set_up);
    EXPECT_EQ(outcome.status, c.status) << c.name;
    EXPECT_EQ(outcome.system.err, c.err) << c.name;
    EXPECT_EQ(outcome.system.events, c.events) << c.name;
    // A job writes nothing to standard output; only the device listing does.
    EXPECT_EQ(outcome.system.out, "") << c.name;
  }
}

TEST(JobRunTest, TheQueuesFaultsStopItBeforeAnythingIsStarted) {
  struct Case {
    std::string uri;
    std::string err;
  } cases[] = {
      {"velmark:/escp/elite,bogus/rec:/x",
       "ERROR: unknown word 'bogus' in the queue's device URI\n"},
      {"velmark:/ibm/elite/rec:/x",
       "ERROR: unknown command set 'ibm' (native, escp) in the queue's "
       "device URI\n"},
      {"velmark:/escp/elite/velmark:/escp//rec:/x",
       "ERROR: the printer's device URI would run this backend again in "
       "'velmark:/escp/elite/velmark:/escp//rec:/x'\n"},
      {"velmark:/native//fontloom:/a:a/rec:/x",
       "ERROR: velmark's and fontloom's backends are never each other's "
       "printer's backend: 'velmark:/native//fontloom:/a:a/rec:/x'\n"},
      // Its DEVICE_URI would fit but for the credentials put in it.
      {"velmark://u:secret@/escp/elite/rec://" + std::string(4079, 'a'),
       "ERROR: the printer's device URI is too long\n"},
      {"velmark:/escp/elite",
       "ERROR: no printer's device URI in "
       "'velmark:/escp/elite'\n"},
      // Credentials are refused where the server would show them, and
      // never shown.
      {"velmark:/escp/elite/rec://u:secret@h/x",
       "ERROR: the printer's device URI holds credentials, which the server "
       "shows to every user; give them in this backend's own URI: "
       "'velmark://USER:PASSWORD@/escp/elite/rec://h/x'\n"},
      {"velmark://u:secret@h/escp/elite/rec:/x",
       "ERROR: credentials out of place in "
       "'velmark://***@h/escp/elite/rec:/x': they go in this backend's own "
       "URI, as velmark://USER:PASSWORD@/SET/WORDS/URI, percent-encoded\n"},
      {"velmark:/u:secret@/elite/rec:/x",
       "ERROR: credentials out of place in 'velmark:/***@/elite/rec:/x': "
       "they go in this backend's own URI, as "
       "velmark://USER:PASSWORD@/SET/WORDS/URI, percent-encoded\n"},
      {"velmark:/escp/elite/rec//u:secret@h/",
       "ERROR: no scheme of a printer's backend in "
       "'velmark:/escp/elite/rec//***@h/'\n"},
      {"velmark://u:secret@/escp/elite/parallel:/dev/lp0",
       "ERROR: credentials for a printer's device URI without a host in "
       "'velmark://***@/escp/elite/parallel:/dev/lp0'\n"},
  };
  for (const Case& c : cases) {
    // Run as root, where a step taken too early would be recorded as an event.
    Outcome outcome = RunJob(
        {"1", "u", "t", "1", "", "/doc"},
        [](MemoryJobSystem& system) { system.root = true; }, c.uri);
    EXPECT_EQ(outcome.status, 4) << c.uri;
    EXPECT_EQ(outcome.system.err, c.err) << c.uri;
    // Not even the search for the printer's backend may have begun.
    EXPECT_TRUE(outcome.system.events.empty()) << c.uri;
    // Checked for every case, though only some of the URIs hold the word.
    EXPECT_EQ(outcome.system.err.find("secret"), std::string::npos);
  }
  // Erased, not empty: this is the one queue fault told before the parser is called.
  Outcome none = RunJob(
      {"1", "u", "t", "1", "", "/doc"},
      [](MemoryJobSystem& system) { system.variables.erase("DEVICE_URI"); });
  EXPECT_EQ(none.status, 4);
  EXPECT_EQ(
      none.system.err,
      "ERROR: no DEVICE_URI: the server names the queue's device there\n");
}

// The queue's elite and the job's double must both be in the codes, and the second copy must be
// the same bytes as the first, with nothing between them.
TEST(JobRunTest, EachCopyIsTheCodesThenTheDocument) {
  Outcome outcome = RunJob(
      {"17", "alice", "A title", "2", "velmark=double", "/doc"},
      [](MemoryJobSystem&) {}, "velmark:/native/elite/rec:/x");
  ASSERT_EQ(outcome.status, 0) << outcome.system.err;
  // "document" is a literal of its own because its d is a hexadecimal digit: written straight
  // after \x1f it would be read as part of that escape.
  std::string copy = velmark::kNativeStart + "\x1c\x1f" + "document";
  EXPECT_EQ(outcome.system.printed, copy + copy);
  // One copy each time for the printer's backend, with the job's own
  // arguments.
  EXPECT_EQ(outcome.system.printer_arguments,
            (std::vector<std::string>{"17", "alice", "A title", "2",
                                      "velmark=double"}));
}

// The credentials stand in the queue's own URI and are handed over still percent-encoded, apart
// from the printer's URI. The empty error text shows that they are not told on the way.
TEST(JobRunTest, TheQueuesCredentialsGoToThePrintersBackendAlone) {
  Outcome outcome = RunJob(
      {"1", "u", "t", "1", "", "/doc"},
      [](MemoryJobSystem& system) { system.root = true; },
      "velmark://u%40x:s%2Fcret@/escp/elite/rec://h/x");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.system.err, "");
  // Event 2 is the start, after the search and the reading of the server's user; without root the
  // second would be missing and the index would be off.
  EXPECT_EQ(outcome.system.events[2],
            "start rec as 65534:65534 for rec://h/x with credentials "
            "u%40x:s%2Fcret");
}

// Uses the other backend's codes, so that the device line and the name in the usage are seen to
// come from the codes passed in.
TEST(JobRunTest, WithoutArgumentsTheDeviceLineAndOtherwiseTheUsage) {
  MemoryJobSystem system;
  FontloomCodes codes;
  // Arrays and not literals, since argv takes pointers to char that is not const.
  char name[] = "fontloom";
  char* listing[] = {name, nullptr};
  EXPECT_EQ(RunBackend(codes, system, 1, listing), 0);
  EXPECT_EQ(system.out, codes.device_line());
  char one[] = "1";
  // An argc of 3 is neither a listing nor a job, so only the usage is written and the status is 1.
  char* short_of_arguments[] = {name, one, one, nullptr};
  EXPECT_EQ(RunBackend(codes, system, 3, short_of_arguments), 1);
  EXPECT_EQ(system.err,
            "Usage: fontloom job-id user title copies options [file]\n");
  // Holds for both runs above: neither looks for a printer's backend, and neither needs a
  // DEVICE_URI.
  EXPECT_TRUE(system.events.empty());
}

}  // namespace
}  // namespace print_backend
