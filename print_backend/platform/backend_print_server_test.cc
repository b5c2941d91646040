// Both backends through a real print server: queues of the test's own
// private cupsd, whose backend folder holds them beside the machine's
// own, print to fake network printers through the server's socket
// backend.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/print_server.h"
#include "testing/program_run.h"
#include "velmark/testing/expected_output.h"

namespace {

using printer_testing::bytes_to_print;
using printer_testing::eventually;
using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::PrintServerOptions;
using printer_testing::PrivatePrintServer;
using printer_testing::QueueResult;
using printer_testing::read_file;
using printer_testing::RunResult;
using printer_testing::same_bytes;
using printer_testing::TemporaryFolder;
using printer_testing::write_file;
using velmark::Bytes;
using velmark::kEscpReset;
using velmark::kEscpTabs;

// The processes that descend from pid, as /proc has them now.
std::vector<pid_t> descendants(pid_t pid) {
  std::multimap<pid_t, pid_t> children;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc", error)) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    printer_testing::ProcessStat stat = printer_testing::parse_process_stat(
        read_file("/proc/" + name + "/stat"));
    if (stat.state == 'X') continue;
    children.emplace(static_cast<pid_t>(stat.parent), std::stoi(name));
  }
  std::vector<pid_t> found;
  std::vector<pid_t> to_see = {pid};
  while (!to_see.empty()) {
    pid_t parent = to_see.back();
    to_see.pop_back();
    auto [from, to] = children.equal_range(parent);
    for (auto it = from; it != to; ++it) {
      found.push_back(it->second);
      to_see.push_back(it->second);
    }
  }
  return found;
}

class BackendPrintServerTest : public printer_testing::PrintServerTest {
 protected:
  BackendPrintServerTest()
      : PrintServerTest(PrintServerOptions{
            .backends = {{VELMARK_BACKEND_BINARY, "velmark"},
                         {FONTLOOM_BACKEND_BINARY, "fontloom"},
                         {RECORDER_BINARY, "rec"}},
            // Far longer than any wait of these tests: a job's processes
            // that end, end by themselves.
            .job_kill_delay_seconds = 600}) {}

  // Adds the queue; false, with skipped_ set, where raw queues are no
  // more.
  bool AddQueue(const std::string& queue, const std::string& device_uri) {
    QueueResult added = server_.add_raw_queue(queue, device_uri);
    if (added.raw_refused) skipped_ = added.message;
    EXPECT_TRUE(added.added || added.raw_refused) << added.message;
    return added.added;
  }

  std::string Document(const std::string& name, std::size_t size,
                       unsigned seed) {
    std::string path = folder_.path(name);
    EXPECT_TRUE(write_file(path, bytes_to_print(size, seed)));
    return path;
  }

  // lp's job id ("QUEUE-N"), once it took the job.
  std::string Print(const std::vector<std::string>& arguments) {
    RunResult run = server_.run_client("lp", arguments);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    std::string said = run.out;
    if (!said.starts_with("request id is ")) {
      ADD_FAILURE() << "lp said " << said << run.err;
      return "";
    }
    said.erase(0, 14);
    return said.substr(0, said.find(' '));
  }

  // The server's log whole: what it has rotated (at 1 MB of lines), then
  // the rest.
  std::string ErrorLog() {
    return read_file(server_.folder() + "/log/error_log.O") +
           read_file(server_.folder() + "/log/error_log");
  }

  std::string PrinterState(const std::string& queue) {
    return server_.run_client("lpstat", {"-l", "-p", queue}).out;
  }

  std::string skipped_;
};

TEST_F(BackendPrintServerTest, EveryCopyOfAVelmarkJobStartsWithItsCodes) {
  FakePrinter printer(PrinterBehaviour::kReadAll, {.deadline_seconds = 120});
  ASSERT_TRUE(printer.ready());
  // Made as the README makes it: no driver, so no filter either.
  RunResult added = server_.run_client(
      "lpadmin", {"-p", "dotmatrix-condensed", "-E", "-v",
                  "velmark:/escp/compressed,8lpi/" + printer.binding()});
  // A CUPS without raw queues has none without a driver either.
  if (added.status != 0 &&
      (added.out + added.err).find("raw") != std::string::npos)
    GTEST_SKIP() << added.out << added.err;
  ASSERT_EQ(added.status, 0) << added.out << added.err;
  std::string file = Document("invoice", 200 * 1024 + 3, 1);
  Print({"-d", "dotmatrix-condensed", "-n", "2", "-o", "velmark=double", file});
  std::string codes = kEscpReset + Bytes({27, 'P', 15}) + Bytes({27, '0'}) +
                      Bytes({27, 'W', 1}) + kEscpTabs;
  std::string bytes = read_file(file);
  EXPECT_TRUE(same_bytes(codes + bytes + codes + bytes, printer.received()))
      << server_.log_tail();
  EXPECT_TRUE(server_.wait_for_completed_jobs("dotmatrix-condensed", 1));
}

TEST_F(BackendPrintServerTest, EveryCopyOfAFontloomJobStartsWithItsSettings) {
  FakePrinter printer(PrinterBehaviour::kReadAll, {.deadline_seconds = 120});
  ASSERT_TRUE(printer.ready());
  if (!AddQueue("laserjet-landscape",
                "fontloom:/a:c,copies=2/" + printer.binding())) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  std::string file = Document("listing", 100 * 1024, 2);
  Print({"-d", "laserjet-landscape", "-n", "2", "-o", "fontloom=reset", file});
  std::string codes = std::string("\x1b&l1O\x1b(8U\x1b(s0p16.66h8.5v0s-1b0T") +
                      "\x1b&l2X" +
                      "\x1b"
                      "E";
  std::string bytes = read_file(file);
  EXPECT_TRUE(same_bytes(codes + bytes + codes + bytes, printer.received()))
      << server_.log_tail();
  EXPECT_TRUE(server_.wait_for_completed_jobs("laserjet-landscape", 1));
}

TEST_F(BackendPrintServerTest, AQueueWithAnUnknownWordIsStoppedUnprinted) {
  FakePrinter printer(PrinterBehaviour::kReadAll);
  ASSERT_TRUE(printer.ready());
  if (!AddQueue("misspelt", "velmark:/escp/elite,bogus/" + printer.binding())) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  Print({"-d", "misspelt", Document("letter", 1000, 3)});
  std::string state;
  EXPECT_TRUE(eventually(
      [&] {
        state = PrinterState("misspelt");
        return state.find("disabled") != std::string::npos &&
               state.find("'bogus'") != std::string::npos;
      },
      60))
      << state << server_.log_tail();
  EXPECT_EQ(printer.received_so_far(), "");
}

TEST_F(BackendPrintServerTest, AJobWithAnUnknownWordIsCancelledAlone) {
  FakePrinter printer(PrinterBehaviour::kReadAll, {.deadline_seconds = 120});
  ASSERT_TRUE(printer.ready());
  if (!AddQueue("dotmatrix", "velmark:/native/elite/" + printer.binding())) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  std::string refused =
      Print({"-d", "dotmatrix", "-o", "velmark=bogus", Document("a", 100, 4)});
  std::string file = Document("b", 5000, 5);
  Print({"-d", "dotmatrix", "-o", "velmark=8lpi", file});
  EXPECT_TRUE(same_bytes(velmark::kNativeStart +
                             "\x1c\x1b"
                             "8" +
                             read_file(file),
                         printer.received()))
      << server_.log_tail();
  EXPECT_TRUE(server_.wait_for_completed_jobs("dotmatrix", 2));
  // The first was cancelled, for its word (the log escapes quotes); the
  // queue goes on.
  std::string log = read_file(server_.folder() + "/log/error_log");
  std::string tag = "[Job " + refused.substr(refused.rfind('-') + 1) + "] ";
  EXPECT_NE(log.find(tag + "unknown word \\'bogus\\' in the job\\'s option "
                           "velmark\n"),
            std::string::npos)
      << server_.log_tail();
  EXPECT_NE(log.find(tag + "Backend returned status 5 (cancel job)"),
            std::string::npos)
      << server_.log_tail();
  EXPECT_EQ(PrinterState("dotmatrix").find("disabled"), std::string::npos);
}

TEST_F(BackendPrintServerTest, ACancelEndsTheJobOfAPrinterThatStoppedReading) {
  FakePrinter printer(PrinterBehaviour::kNeverRead, {.deadline_seconds = 60});
  ASSERT_TRUE(printer.ready());
  if (!AddQueue("stalled", "velmark:/escp/elite/" + printer.binding())) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  std::string job =
      Print({"-d", "stalled", Document("long", 16 * 1024 * 1024, 6)});
  ASSERT_TRUE(printer.wait_for_connection()) << server_.log_tail();
  // Both backends run: ours, and the server's socket backend under it.
  std::vector<pid_t> running;
  EXPECT_TRUE(eventually(
      [&] {
        running = descendants(server_.pid());
        return running.size() >= 2;
      },
      60))
      << running.size() << " processes under cupsd\n"
      << server_.log_tail();
  RunResult cancelled = server_.run_client("cancel", {job});
  EXPECT_EQ(cancelled.status, 0) << cancelled.out << cancelled.err;
  // Ended by themselves, long before the server would kill them.
  std::vector<pid_t> left;
  EXPECT_TRUE(eventually(
      [&] {
        left = descendants(server_.pid());
        return left.empty();
      },
      60))
      << left.size() << " processes left under cupsd\n"
      << server_.log_tail();
  std::string waiting = server_.run_client("lpstat", {"-o", "stalled"}).out;
  EXPECT_TRUE(eventually(
      [&] {
        waiting = server_.run_client("lpstat", {"-o", "stalled"}).out;
        return waiting.empty();
      },
      60))
      << waiting;
}

TEST_F(BackendPrintServerTest, AQueuesPrinterCredentialsAreShownToNoOne) {
  // The printer's credentials in the queue's own authority, which the
  // server hides, reach the printer's backend (the tests' recorder) in
  // its DEVICE_URI alone; in the printer's URI itself, or in one
  // malformed, the queue is stopped with a state that shows none.
  FakePrinter printer(PrinterBehaviour::kReadAll);
  ASSERT_TRUE(printer.ready());
  const std::string secret = "s3cr%2Ft";
  std::string record = folder_.path("record");
  ASSERT_EQ(mkdir(record.c_str(), 0777), 0);
  chmod(record.c_str(), 0777);
  chmod(folder_.path().c_str(), 0711);  // for the server's user
  struct Case {
    std::string queue, device_uri, state;
  } cases[] = {
      {"hidden",
       "velmark://user:" + secret + "@/escp/elite/rec://localhost" + record,
       ""},
      {"in-the-printers",
       "velmark:/escp/elite/socket://user:" + secret + "@" + printer.address(),
       "give them in this backend's own URI: 'velmark://USER:PASSWORD@/escp/"
       "elite/" +
           printer.binding() + "'"},
      {"malformed", "velmark:/escp/elite/ipp//user:" + secret + "@host/",
       "no scheme of a printer's backend in 'velmark:/escp/elite/ipp//***@"
       "host/'"},
  };
  for (const Case& c : cases) {
    if (!AddQueue(c.queue, c.device_uri)) {
      if (!skipped_.empty()) GTEST_SKIP() << skipped_;
      return;
    }
  }
  std::string file = Document("letter", 3000, 7);
  Print({"-d", "hidden", file});
  EXPECT_TRUE(server_.wait_for_completed_jobs("hidden", 1));
  EXPECT_TRUE(same_bytes(
      kEscpReset + Bytes({18, 27, 'M'}) + kEscpTabs + read_file(file),
      read_file(record + "/received")));
  std::string how = read_file(record + "/record");
  EXPECT_TRUE(how.starts_with("arg=rec://localhost" + record + "\n")) << how;
  EXPECT_NE(how.find("\nDEVICE_URI=rec://user:" + secret + "@localhost" +
                     record + "\n"),
            std::string::npos)
      << how;
  for (const Case& c : cases) {
    if (c.state.empty()) continue;
    Print({"-d", c.queue, file});
    std::string state;
    EXPECT_TRUE(eventually(
        [&] {
          state = PrinterState(c.queue);
          return state.find("disabled") != std::string::npos &&
                 state.find(c.state) != std::string::npos;
        },
        60))
        << state << server_.log_tail();
  }
  EXPECT_EQ(printer.received_so_far(), "");
  // What every user of the server reads: the queues, their options and
  // states, and the log.
  auto as_plain_user = [&](const std::string& client,
                           const std::vector<std::string>& arguments) {
    printer_testing::Program program{
        .binary = PrivatePrintServer::program_path(client),
        .arguments = {"-h", server_.host()}};
    program.arguments.insert(program.arguments.end(), arguments.begin(),
                             arguments.end());
    server_.prepare_client(program);
    RunResult run =
        printer_testing::run_program(program, {.as_plain_user = true});
    EXPECT_EQ(run.status, 0) << client << ": " << run.err;
    return run.out;
  };
  EXPECT_EQ(as_plain_user("lpstat", {"-v", "hidden"}),
            "device for hidden: velmark:///escp/elite/rec://localhost" +
                record + "\n");
  std::string options = as_plain_user("lpoptions", {"-p", "hidden"});
  EXPECT_NE(options.find("device-uri=velmark:///escp/elite/"),
            std::string::npos)
      << options;
  EXPECT_EQ(options.find(secret), std::string::npos) << options;
  for (const Case& c : cases) {
    std::string state = as_plain_user("lpstat", {"-l", "-p", c.queue});
    EXPECT_EQ(state.find(secret), std::string::npos) << state;
  }
  // In the log, only where the server itself names the URIs it was given
  // (which is why those queues are refused): never in a line of ours, of
  // the job's state or of the hidden queue's.
  std::string log =
      printer_testing::in_child_process([&] { return ErrorLog(); }, true);
  EXPECT_NE(log.find("[Job 3] no scheme of a printer"), std::string::npos)
      << log;
  std::stringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("s3cr") == std::string::npos) continue;
    bool the_servers = (line.find(" device-uri to \"velmark:/escp/elite/") !=
                            std::string::npos ||
                        line.find(" envp[") != std::string::npos) &&
                       line.find("hidden") == std::string::npos &&
                       line.find("[Job 1]") == std::string::npos;
    EXPECT_TRUE(the_servers) << line;
  }
}

TEST_F(BackendPrintServerTest,
       APrinterThatStopsTakingTheDataIsThePrintersState) {
  FakePrinter printer(PrinterBehaviour::kNeverRead, {.deadline_seconds = 120});
  ASSERT_TRUE(printer.ready());
  if (!AddQueue("stopping", "velmark:/escp/elite/" + printer.binding())) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  std::string file = Document("long", 16 * 1024 * 1024, 8);
  Print({"-d", "stopping", file});
  std::string state;
  EXPECT_TRUE(eventually(
      [&] {
        state = PrinterState("stopping");
        return state.find("offline-report") != std::string::npos &&
               state.find("waiting for the printer to take the data") !=
                   std::string::npos;
      },
      60))
      << state << server_.log_tail();
  printer.start_reading();
  EXPECT_TRUE(same_bytes(
      kEscpReset + Bytes({18, 27, 'M'}) + kEscpTabs + read_file(file),
      printer.received()))
      << server_.log_tail();
  EXPECT_TRUE(server_.wait_for_completed_jobs("stopping", 1));
  state = PrinterState("stopping");
  EXPECT_EQ(state.find("offline-report"), std::string::npos) << state;
  // Cleared by the backend once the printer took the data again, before
  // the job's end.
  std::string log = ErrorLog();
  std::size_t cleared = log.find("[Job 1] STATE: -offline-report\n");
  std::size_t said = log.find(
      "[Job 1] Set job-printer-state-message to \"the printer takes the data "
      "again\"");
  EXPECT_NE(cleared, std::string::npos) << server_.log_tail();
  EXPECT_NE(said, std::string::npos) << server_.log_tail();
  EXPECT_LT(cleared, said) << server_.log_tail();
}

TEST_F(BackendPrintServerTest, TheServersDeviceListHasBoth) {
  RunResult listed = server_.run_client(
      "lpinfo", {"--include-schemes", "velmark,fontloom", "-v"});
  EXPECT_EQ(listed.status, 0) << listed.err << server_.log_tail();
  std::set<std::string> lines;
  std::stringstream text(listed.out);
  for (std::string line; std::getline(text, line);) lines.insert(line);
  EXPECT_EQ(lines,
            (std::set<std::string>{"network fontloom", "network velmark"}))
      << listed.out;
}

}  // namespace
