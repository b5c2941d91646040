// A printer's status read back by printer-setup-app: a parallel port's
// status lines (the fault injection's lpstatus rule makes LPGETSTATUS on
// the port, a FIFO here, answer while a file of the test's exists) and a
// LaserJet's PJL status on an appsocket link (a fake printer answers), as
// the printer's printer-state-reasons over IPP, on the web page and by
// `status`; and a job that waits while the printer cannot print, then
// prints every byte once.
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "printer_app/testing/app_instance.h"
#include "printer_app/testing/expected_jobs.h"
#include "testing/fake_printer.h"
#include "testing/files.h"

namespace printer_app::test {
namespace {

using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::TemporaryFolder;

// A parallel port as a FIFO the test reads; the lpstatus rules make its
// lines say paper out, off line or error while the file of each exists.
class ParallelPort {
 public:
  ParallelPort() {
    mkfifo(folder_.path("lp0").c_str(), 0600);
    // Opened by the test first, so that the printer has its reader.
    fd_ = open(folder_.path("lp0").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~ParallelPort() { close(fd_); }
  ParallelPort(const ParallelPort&) = delete;
  ParallelPort& operator=(const ParallelPort&) = delete;

  std::string uri() const { return "parallel:" + folder_.path("lp0"); }
  std::string state_file(const std::string& state) const {
    return folder_.path(state);
  }
  std::string rules() const {
    std::string rules;
    for (const char* state : {"paper-out", "offline", "error"}) {
      if (!rules.empty()) rules += ",";
      rules += std::string("lpstatus:1+:") + state + "@" + state_file(state);
    }
    return rules;
  }
  void set(const std::string& state, bool on) const {
    if (on)
      printer_testing::write_file(state_file(state), "");
    else
      unlink(state_file(state).c_str());
  }
  // What the printer has sent since the last call, read without waiting.
  std::string take() {
    std::string bytes;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd_, buffer, sizeof(buffer))) > 0)
      bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  }
  // The bytes waiting in the FIFO, unread.
  int waiting() const {
    int count = 0;
    return ioctl(fd_, FIONREAD, &count) == 0 ? count : -1;
  }

 private:
  TemporaryFolder folder_;
  int fd_ = -1;
};

// A document in ESC/P, which the printer is sent unchanged: numbered lines,
// so that a piece sent twice or lost changes the bytes.
std::string EscpDocument(int lines) {
  std::string document = "\x1b@";
  for (int i = 0; i < lines; ++i)
    document += "line " + std::to_string(i) + " of the document\r\n";
  return document;
}

std::string EscpRawCodes() { return EscpRun(Escp("pica") + Escp("6lpi")); }

class AppStatusTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name, const std::string& text) {
    std::string path = files_.path(name);
    printer_testing::write_file(path, text);
    return path;
  }

  // The printer's line on the web page's list of printers.
  static std::string WebLine(const AppInstance& app,
                             const std::string& printer) {
    std::string page = app.web_page("/");
    std::size_t at = page.find("src=\"/" + printer + "/icon");
    if (at == std::string::npos) return "(no line for " + printer + ")";
    return page.substr(at, page.find("<br>", at) - at);
  }

  static int Submit(const AppInstance& app, const std::string& printer,
                    const std::string& format, const std::string& file) {
    IppAnswer answer = app.print_job(printer, format, file);
    EXPECT_EQ(answer.status, IPP_STATUS_OK) << cupsLastErrorString();
    return answer.job_id;
  }

  static ::testing::AssertionResult WaitForMessage(const AppInstance& app,
                                                   const std::string& printer,
                                                   int id,
                                                   const std::string& message) {
    JobEnd now;
    if (printer_testing::eventually([&] {
          now = app.job(printer, id);
          return now.message == message || now.state >= IPP_JSTATE_CANCELED;
        }) &&
        now.message == message)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "job " << id << " never said '" << message << "'; its state is "
           << now.state << " (" << now.message << ")";
  }

  TemporaryFolder files_;
};

// A 24-pin printer on a parallel port whose lines the test sets.
class AppParallelStatusTest : public AppStatusTest {
 protected:
  void SetUp() override {
    app_.set_faults(port_.rules());
    ASSERT_TRUE(app_.start());
    ASSERT_TRUE(app_.add_printer("dm", "velmark-escp-24pin", port_.uri()));
  }

  ParallelPort port_;
  AppInstance app_;
};

TEST_F(AppParallelStatusTest,
       AParallelPortsLinesAreThePrintersReasonsUntilItIsBack) {
  ASSERT_TRUE(app_.wait_for_printer_reasons("dm", "none"));
  struct Case {
    std::string state;    // the lines the port reads
    std::string reasons;  // printer-state-reasons
    std::string shown;    // on the web page, in libpappl's words
  };
  const std::vector<Case> cases = {
      {"paper-out", "media-empty", "Out of paper."},
      {"offline", "offline", "Offline."},
      {"error", "other", "See printer."},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.state);
    port_.set(each.state, true);
    ASSERT_TRUE(app_.wait_for_printer_reasons("dm", each.reasons));
    EXPECT_NE(WebLine(app_, "dm").find(each.shown), std::string::npos)
        << WebLine(app_, "dm");
    printer_testing::RunResult status = app_.run({"status", "-d", "dm"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find(each.reasons), std::string::npos) << status.out;

    port_.set(each.state, false);
    ASSERT_TRUE(app_.wait_for_printer_reasons("dm", "none"));
    EXPECT_EQ(WebLine(app_, "dm").find(each.shown), std::string::npos)
        << WebLine(app_, "dm");
    status = app_.run({"status", "-d", "dm"});
    EXPECT_EQ(status.out.find(each.reasons), std::string::npos) << status.out;
  }
  // Reading the lines sent nothing to the printer.
  EXPECT_EQ(port_.take(), "");
}

TEST_F(AppParallelStatusTest, AJobWaitsWhileThePrinterIsOutOfPaperOrOffLine) {
  std::string document = EscpDocument(20);
  std::string file = File("escp", document);
  struct Case {
    std::string state;
    std::string reasons;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"paper-out", "media-empty", "Waiting: the printer is out of paper."},
      {"offline", "offline", "Waiting: the printer is off line."},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.state);
    port_.set(each.state, true);
    int id = Submit(app_, "dm", "application/octet-stream", file);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(WaitForMessage(app_, "dm", id, each.message));
    EXPECT_EQ(app_.job("dm", id).state, IPP_JSTATE_PROCESSING);
    ASSERT_TRUE(app_.wait_for_printer_reasons("dm", each.reasons));
    // Nothing of the job before the printer can print.
    EXPECT_EQ(port_.take(), "");

    port_.set(each.state, false);
    JobEnd end;
    ASSERT_TRUE(app_.wait_for_job_end("dm", id, end));
    EXPECT_EQ(end.state, IPP_JSTATE_COMPLETED) << end.message;
    EXPECT_EQ(port_.take(), EscpRawCodes() + document);
    EXPECT_EQ(app_.printer_state_reasons("dm"), "none");
  }

  // A job cancelled while it waits ends, and nothing of it is printed.
  port_.set("paper-out", true);
  int id = Submit(app_, "dm", "application/octet-stream", file);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(
      WaitForMessage(app_, "dm", id, "Waiting: the printer is out of paper."));
  printer_testing::RunResult cancel =
      app_.run({"cancel", "-d", "dm", "-j", std::to_string(id)});
  EXPECT_EQ(cancel.status, 0) << cancel.out << cancel.err;
  JobEnd end;
  ASSERT_TRUE(app_.wait_for_job_end("dm", id, end));
  EXPECT_EQ(end.state, IPP_JSTATE_CANCELED) << end.message;
  port_.set("paper-out", false);
  EXPECT_EQ(port_.take(), "");
}

TEST_F(AppParallelStatusTest,
       PaperOutInTheMiddleOfAJobIsShownStopsItAndEachBytePrintsOnce) {
  // Several of the job's writes, more than the FIFO holds.
  std::string document = EscpDocument(40000);
  ASSERT_GT(document.size(), 1000000u);
  int id =
      Submit(app_, "dm", "application/octet-stream", File("long", document));
  ASSERT_GT(id, 0);
  // The printer has begun, and keeps the job's write waiting on a full
  // FIFO: the paper runs out now, and the stalled write shows it.
  ASSERT_TRUE(printer_testing::eventually([&] { return port_.waiting() > 0; }));
  port_.set("paper-out", true);
  ASSERT_TRUE(app_.wait_for_printer_reasons("dm", "media-empty"));
  // Then the job waits at its next write.
  std::string printed;
  const std::string message = "Waiting: the printer is out of paper.";
  JobEnd now;
  ASSERT_TRUE(printer_testing::eventually([&] {
    printed += port_.take();
    now = app_.job("dm", id);
    return now.message == message || now.state >= IPP_JSTATE_CANCELED;
  }));
  ASSERT_EQ(now.message, message);
  ASSERT_TRUE(app_.wait_for_printer_reasons("dm", "media-empty"));
  printed += port_.take();
  std::string expected = EscpRawCodes() + document;
  EXPECT_LT(printed.size(), expected.size());
  EXPECT_EQ(printed, expected.substr(0, printed.size()));

  port_.set("paper-out", false);
  ASSERT_TRUE(printer_testing::eventually([&] {
    printed += port_.take();
    now = app_.job("dm", id);
    return now.state >= IPP_JSTATE_CANCELED;
  }));
  printed += port_.take();
  EXPECT_EQ(now.state, IPP_JSTATE_COMPLETED) << now.message;
  EXPECT_EQ(printed.size(), expected.size());
  EXPECT_TRUE(printed == expected) << "the bytes differ";
  EXPECT_EQ(app_.printer_state_reasons("dm"), "none");
}

// A LaserJet's PJL status answer, as the printer sends it.
std::string PjlAnswer(const std::string& code, const std::string& online) {
  return "@PJL INFO STATUS\r\nCODE=" + code +
         "\r\nDISPLAY=\"PANEL\"\r\nONLINE=" + online + "\r\n\f";
}

const std::string kPjlRequest = "\x1b%-12345X@PJL INFO STATUS\r\n\x1b%-12345X";

// Whether bytes are the PJL status request, whole, once or more, and
// nothing else.
::testing::AssertionResult OnlyRequests(const std::string& bytes) {
  std::string requests;
  while (requests.size() < bytes.size()) requests += kPjlRequest;
  if (!bytes.empty() && bytes == requests) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "not the request alone, " << bytes.size() << " bytes: " << bytes;
}

// A LaserJet on an appsocket link, out of paper until told otherwise.
class AppPjlStatusTest : public AppStatusTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.start());
    ASSERT_TRUE(app_.add_printer("lj", "fontloom-laserjet",
                                 "appsocket://" + laser_.address()));
  }
  void TurnPjlOn() {
    printer_testing::RunResult on = app_.run(
        {"modify", "-d", "lj", "-o", "fontloom-pjl-status-default=true"});
    ASSERT_EQ(on.status, 0) << on.err;
  }

  FakePrinter laser_{
      PrinterBehaviour::kReadAll,
      {.talks_back = PjlAnswer("41000", "TRUE"), .serves_again = true}};
  AppInstance app_;
};

TEST_F(AppPjlStatusTest,
       ALaserJetsPjlStatusIsItsReasonsWhereTheAdminTurnsItOn) {
  // Off by default: a printer without PJL would print the request.
  EXPECT_EQ(app_.printer_state_reasons("lj"), "none");
  TurnPjlOn();
  struct Case {
    std::string answer;
    std::string reasons;
  };
  const std::vector<Case> cases = {
      {PjlAnswer("41000", "TRUE"), "media-empty"},
      {PjlAnswer("10001", "FALSE"), "offline"},
      {PjlAnswer("42202", "TRUE"), "other"},  // a jam
      {PjlAnswer("10001", "TRUE"), "none"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.reasons);
    laser_.set_talks_back(each.answer);
    ASSERT_TRUE(app_.wait_for_printer_reasons("lj", each.reasons));
  }
  // Each question on a link of its own, the request alone.
  EXPECT_TRUE(OnlyRequests(laser_.received_so_far()));

  // A printer that does not answer is no fault: nothing to show.
  laser_.set_talks_back(PjlAnswer("41000", "TRUE"));
  ASSERT_TRUE(app_.wait_for_printer_reasons("lj", "media-empty"));
  laser_.set_talks_back("");
  ASSERT_TRUE(app_.wait_for_printer_reasons("lj", "none"));
}

TEST_F(AppPjlStatusTest, ALaserJetJobWaitsForPaperItsPjlStatusSaysIsOut) {
  std::string pcl =
      "\x1b"
      "E\x1b&l1O"
      "landscape\f";
  std::string file = File("pcl", pcl);
  std::string codes =
      kDefaultFont + Pcl("6", 'D') + Pcl("1", 'L') + Pcl("1", 'X');
  // Without PJL (the default), the job's bytes alone, though the printer
  // would say it is out of paper.
  int id = Submit(app_, "lj", "application/vnd.hp-pcl", file);
  ASSERT_GT(id, 0);
  JobEnd end;
  ASSERT_TRUE(app_.wait_for_job_end("lj", id, end));
  EXPECT_EQ(end.state, IPP_JSTATE_COMPLETED) << end.message;
  std::string job = codes + pcl + kPclReset;
  ASSERT_TRUE(laser_.wait_for_bytes(job.size()));
  EXPECT_EQ(laser_.received_so_far(), job);

  // With it, the job asks, waits, asks again until the paper is back,
  // then prints once.
  TurnPjlOn();
  std::size_t before = laser_.received_so_far().size();
  id = Submit(app_, "lj", "application/vnd.hp-pcl", file);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(
      WaitForMessage(app_, "lj", id, "Waiting: the printer is out of paper."));
  EXPECT_EQ(app_.printer_state_reasons("lj"), "media-empty");
  laser_.set_talks_back(PjlAnswer("10001", "TRUE"));
  ASSERT_TRUE(app_.wait_for_job_end("lj", id, end));
  EXPECT_EQ(end.state, IPP_JSTATE_COMPLETED) << end.message;
  EXPECT_EQ(app_.printer_state_reasons("lj"), "none");
  std::string sent;
  ASSERT_TRUE(printer_testing::eventually([&] {
    sent = laser_.received_so_far().substr(before);
    return sent.size() >= job.size() &&
           sent.compare(sent.size() - job.size(), job.size(), job) == 0;
  })) << sent;
  std::string asked = sent.substr(0, sent.size() - job.size());
  EXPECT_GE(asked.size(), 2 * kPjlRequest.size());
  EXPECT_TRUE(OnlyRequests(asked));
}

}  // namespace
}  // namespace printer_app::test
