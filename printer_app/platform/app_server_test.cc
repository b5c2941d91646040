// The instance as a server: printers that stall, reset, hang up or keep
// the connection open; a restart; who may administer it; the devices it
// finds; a print server's raw queue in front of it.
#include <cups/cups.h>
#include <grp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "printer_app/testing/app_instance.h"
#include "printer_app/testing/expected_jobs.h"
#include "project_version.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/print_server.h"

namespace printer_app::test {
namespace {

using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::PrinterOptions;
using printer_testing::TemporaryFolder;

std::string EscpDefaultCodes() {
  return EscpRun(Escp("pica") + Escp("6lpi")) + EscpTextSetUp(66);
}

// Enough text to fill every buffer between the server and a printer that
// stops reading.
std::string ManyLines() {
  std::string text;
  while (text.size() < (8u << 20)) text += "a line of text to print\n";
  return text;
}

std::string Converted(const std::string& text) {
  std::string printed;
  int lines = 0;
  std::size_t at = 0, end;
  while ((end = text.find('\n', at)) != std::string::npos) {
    printed += text.substr(at, end - at);
    printed += ++lines % 66 == 0 || end + 1 == text.size() ? "\r\f" : "\r\n";
    at = end + 1;
  }
  return printed;
}

class ServerTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name, const std::string& text) {
    std::string path = files_.path(name);
    printer_testing::write_file(path, text);
    return path;
  }
  TemporaryFolder files_;
};

TEST_F(ServerTest, AppSocketIsDoneOnlyOnceThePrinterTookEveryByte) {
  AppInstance app;
  ASSERT_TRUE(app.start());
  std::string text = ManyLines();
  std::string file = File("many.txt", text);

  {
    SCOPED_TRACE("a printer that stalls, then reads on");
    FakePrinter printer(PrinterBehaviour::kNeverRead);
    ASSERT_TRUE(app.add_printer("stall", "velmark-escp-24pin",
                                "appsocket://" + printer.address()));
    int id = app.submit("stall", file);
    ASSERT_GT(id, 0);
    // Said as the programs say it, and the job goes on.
    EXPECT_TRUE(app.wait_for_log("appsocket://" + printer.address() +
                                 ": waiting for the printer to take the data"));
    EXPECT_EQ(app.job("stall", id).state, IPP_JSTATE_PROCESSING);
    printer.start_reading();
    JobEnd end;
    ASSERT_TRUE(app.wait_for_job_end("stall", id, end));
    EXPECT_EQ(end.state, IPP_JSTATE_COMPLETED) << end.message;
    EXPECT_EQ(printer.received(), EscpDefaultCodes() + Converted(text));
  }
  struct Fault {
    const char* what;
    PrinterBehaviour behaviour;
    PrinterOptions options;
    int state;
  };
  PrinterOptions hang_up;
  hang_up.hang_up_after = 100000;
  PrinterOptions stay_open;
  stay_open.hold_seconds = 2;
  const std::vector<Fault> faults = {
      {"a printer that resets",
       PrinterBehaviour::kReset,
       {},
       IPP_JSTATE_ABORTED},
      {"a printer that hangs up", PrinterBehaviour::kHangUp, hang_up,
       IPP_JSTATE_ABORTED},
      {"a printer that takes every byte and keeps the connection open",
       PrinterBehaviour::kReadAllStayOpen, stay_open, IPP_JSTATE_COMPLETED},
  };
  int number = 0;
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    FakePrinter printer(fault.behaviour, fault.options);
    std::string name = "fault" + std::to_string(++number);
    ASSERT_TRUE(app.add_printer(name, "velmark-escp-24pin",
                                "appsocket://" + printer.address()));
    int id = app.submit(name, file);
    ASSERT_GT(id, 0);
    if (fault.behaviour == PrinterBehaviour::kReset) {
      ASSERT_TRUE(printer.wait_for_bytes(65536));
      ASSERT_TRUE(printer.reset());
    }
    JobEnd end;
    ASSERT_TRUE(app.wait_for_job_end(name, id, end));
    EXPECT_EQ(end.state, fault.state) << end.message;
    if (fault.state == IPP_JSTATE_COMPLETED) {
      EXPECT_EQ(printer.received(), EscpDefaultCodes() + Converted(text));
    }
  }
  EXPECT_TRUE(app.wait_for_log("Connection reset by peer"));

  {
    SCOPED_TRACE("a printer that resets with the last bytes still unread");
    // A job that fits the buffers on the way, but not the printer's own
    // (whose system acknowledges what it holds unread): every write is
    // done, and only the printer's taking of the last bytes is to come.
    FakePrinter printer(PrinterBehaviour::kNeverRead);
    ASSERT_TRUE(app.add_printer("unread", "velmark-escp-24pin",
                                "appsocket://" + printer.address()));
    std::string lines;
    for (int line = 0; line < 2500; ++line)
      lines += std::string(79, 'x') + "\n";
    int id = app.submit("unread", File("unread.txt", lines));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(printer.wait_for_connection());
    // Still waiting for the printer, not done.
    EXPECT_TRUE(app.wait_for_log("appsocket://" + printer.address() +
                                 ": waiting for the printer to take the data"));
    EXPECT_EQ(app.job("unread", id).state, IPP_JSTATE_PROCESSING);
    ASSERT_TRUE(printer.reset());
    JobEnd end;
    ASSERT_TRUE(app.wait_for_job_end("unread", id, end));
    EXPECT_EQ(end.state, IPP_JSTATE_ABORTED) << end.message;
  }
}

TEST_F(ServerTest, ARestartKeepsPrintersDefaultsAndAQueuedJob) {
  AppInstance app;
  ASSERT_TRUE(app.start());
  FakePrinter printer(PrinterBehaviour::kReadAll);
  ASSERT_TRUE(app.add_printer("dm", "velmark-native",
                              "appsocket://" + printer.address()));
  ASSERT_EQ(app.run({"modify", "-d", "dm", "-o", "velmark-pitch-default=elite"})
                .status,
            0);
  ASSERT_EQ(app.run({"pause", "-d", "dm"}).status, 0);
  int id = app.submit("dm", File("a.txt", "queued\n"));
  ASSERT_GT(id, 0);
  EXPECT_EQ(app.job("dm", id).state, IPP_JSTATE_PENDING);
  ASSERT_TRUE(app.stop());

  ASSERT_TRUE(app.start());
  printer_testing::RunResult printers = app.run({"printers"});
  EXPECT_EQ(printers.out, "dm\n");
  EXPECT_EQ(app.job("dm", id).state, IPP_JSTATE_PENDING);
  ASSERT_EQ(app.run({"resume", "-d", "dm"}).status, 0);
  JobEnd end;
  ASSERT_TRUE(app.wait_for_job_end("dm", id, end));
  EXPECT_EQ(end.state, IPP_JSTATE_COMPLETED) << end.message;
  EXPECT_EQ(printer.received(),
            NativeRun(Native("elite") + Native("6lpi")) + "queued\r\f");
}

// A Create-Printer request as the sub-command makes it, as root or as a
// plain user, over the loopback.
printer_testing::RunResult AddOverTcp(const AppInstance& app,
                                      const std::string& name,
                                      bool as_plain_user) {
  printer_testing::RunOptions options;
  options.as_plain_user = as_plain_user;
  return printer_testing::run_program(
      {AppBinary(),
       {"add", "-d", name, "-m", "velmark-native", "-v",
        "appsocket://127.0.0.1:9", "-u", app.system_uri()}},
      options);
}

// Whether a plain user's connect to the instance's socket is taken.
std::string PlainUserConnects(const std::string& socket_path) {
  return printer_testing::in_child_process(
      [&] {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        socket_path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address),
                                 sizeof(address)) == 0;
        std::string why = connected ? "connected" : strerror(errno);
        close(fd);
        return why;
      },
      true);
}

TEST_F(ServerTest, ABareServerIsOpenToAdministrationOnTheLoopback) {
  AppInstance app;
  ASSERT_TRUE(app.start());
  printer_testing::RunResult added = AddOverTcp(app, "open", geteuid() == 0);
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(app.run({"printers"}).out, "open\n");
}

// The server's options as the packaged unit starts it, but for the port,
// the addresses and the log, which are the test's own.
std::vector<std::string> UnitOptions() {
  std::string unit = printer_testing::read_file(PRINTER_APP_UNIT_TEMPLATE);
  std::size_t start = unit.find("ExecStart=");
  std::string line = unit.substr(start, unit.find('\n', start) - start);
  std::vector<std::string> words, options;
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] != "-o") continue;
    const std::string& option = words[++i];
    std::string name = option.substr(0, option.find('='));
    if (name != "server-port" && name != "listen-hostname" &&
        name != "log-file" && name != "log-level")
      options.push_back(option);
  }
  return options;
}

TEST_F(ServerTest, AsThePackagedUnitRunsItAPlainUserCannotAddOrDelete) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as a plain user";
  // The unit's rules, read from the unit itself (an authentication
  // service, the admin group), but for where it listens and logs.
  std::vector<std::string> rules = UnitOptions();
  ASSERT_FALSE(rules.empty());
  AppInstance app(rules, true);
  if (getgrnam("lpadmin") == nullptr) GTEST_SKIP() << "no group lpadmin";
  ASSERT_TRUE(app.start());
  ASSERT_TRUE(
      app.add_printer("kept", "velmark-native", "appsocket://127.0.0.1:9"));
  EXPECT_EQ(PlainUserConnects(app.folder() + "/printer-setup-app.sock"),
            "Permission denied");
  printer_testing::RunResult added = AddOverTcp(app, "intruder", true);
  EXPECT_EQ(added.status, 1);
  printer_testing::RunOptions plain;
  plain.as_plain_user = true;
  printer_testing::RunResult deleted = printer_testing::run_program(
      {AppBinary(), {"delete", "-d", "kept", "-u", app.printer_uri("kept")}},
      plain);
  EXPECT_EQ(deleted.status, 1);
  EXPECT_EQ(app.run({"printers"}).out, "kept\n");
  // Root, on the socket, administers as before.
  EXPECT_EQ(app.run({"delete", "-d", "kept"}).status, 0);
  EXPECT_EQ(app.run({"printers"}).out, "");
}

TEST_F(ServerTest, DevicesAndTheAddPrinterPageWithoutADnsSdDaemon) {
  AppInstance app;
  ASSERT_TRUE(app.start());
  // "devices" lists what is there, in its own process; the web page
  // lists it in the server's.
  printer_testing::RunResult devices = app.run({"devices"});
  EXPECT_EQ(devices.signal, 0) << devices.err;
  EXPECT_EQ(devices.status, 0) << devices.err;
  std::string page = app.web_page("/addprinter");
  EXPECT_NE(page.find("Select Device"), std::string::npos) << page;
  EXPECT_EQ(app.run({"printers"}).status, 0);
}

// The processes of the application started as a private server whose
// environment names folder: the one a sub-command started.
std::vector<pid_t> PrivateServersIn(const std::string& folder) {
  std::vector<pid_t> found;
  for (const auto& each : std::filesystem::directory_iterator("/proc")) {
    std::string entry = each.path().filename();
    if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string proc = "/proc/" + entry;
    std::string command = printer_testing::read_file(proc + "/cmdline");
    std::string environment = printer_testing::read_file(proc + "/environ");
    if (command.find("private-server=true") == std::string::npos ||
        command.find(AppBinary()) == std::string::npos)
      continue;
    if (environment.find("=" + folder + std::string(1, '\0')) !=
        std::string::npos)
      found.push_back(std::stoi(entry));
  }
  return found;
}

TEST_F(ServerTest, ASubCommandThatFindsNoServerStartsOneInItsFolder) {
  AppInstance app;  // its folder, and no server
  printer_testing::RunResult printers = app.run({"printers"});
  EXPECT_EQ(printers.status, 0) << printers.err;
  std::vector<pid_t> started = PrivateServersIn(app.folder());
  EXPECT_EQ(started.size(), 1u);
  // It answers in that folder, and keeps its printers there.
  EXPECT_TRUE(
      app.add_printer("kept", "velmark-native", "appsocket://127.0.0.1:9"));
  // The server saves its state as it next wakes.
  EXPECT_TRUE(printer_testing::eventually([&] {
    app.run({"printers"});
    return printer_testing::read_file(app.folder() + "/printer-setup-app.state")
               .find("kept") != std::string::npos;
  }));
  EXPECT_EQ(printers.err, "");
  for (pid_t pid : started) {
    kill(pid, SIGTERM);
    EXPECT_TRUE(printer_testing::wait_for_process_state(pid, "ZX"));
  }
}

// --version as the programs answer it, and a version that cannot be
// written is a failure said on the standard error.
TEST_F(ServerTest, TheVersionIsAnsweredAsTheProgramsAnswerIt) {
  struct Case {
    std::string redirection;
    int status;
    std::string out, err;
  } cases[] = {
      {"", 0, "printer-setup-app " + std::string(kProjectVersion) + "\n", ""},
      {" > /dev/full", 1, "",
       "printer-setup-app: standard output: No space left on device\n"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.redirection);
    printer_testing::RunResult run = printer_testing::run_program(
        {"/bin/sh",
         {"-c", "exec '" + AppBinary() + "' --version" + each.redirection}});
    EXPECT_EQ(run.status, each.status);
    EXPECT_EQ(run.out, each.out);
    EXPECT_EQ(run.err, each.err);
  }
}

TEST_F(ServerTest, AutoGuessesNothingWithoutADeviceId) {
  AppInstance app;
  ASSERT_TRUE(app.start());
  printer_testing::RunResult added = app.run(
      {"add", "-d", "guess", "-m", "auto", "-v", "appsocket://127.0.0.1:9"});
  EXPECT_NE(added.status, 0);
  EXPECT_EQ(app.run({"printers"}).out, "");
  printer_testing::RunResult drivers =
      app.run({"drivers", "-o", "device-id=MFG:HP;CMD:PJL,PCL;MDL:LaserJet;"});
  EXPECT_EQ(drivers.out,
            "fontloom-laserjet \"HP LaserJet or another PCL printer "
            "(fontloom's codes)\" \"\"\n");
}

TEST_F(ServerTest, ARawTextJobThroughAPrintServersRawQueue) {
  std::string unavailable = printer_testing::PrivatePrintServer::unavailable();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  AppInstance app;
  ASSERT_TRUE(app.start());
  FakePrinter printer(PrinterBehaviour::kReadAll);
  ASSERT_TRUE(app.add_printer("dm", "velmark-escp-24pin",
                              "appsocket://" + printer.address()));
  printer_testing::PrivatePrintServer server;
  ASSERT_TRUE(server.start());
  printer_testing::QueueResult queue =
      server.add_raw_queue("dotmatrix", app.printer_uri("dm"));
  if (queue.raw_refused) GTEST_SKIP() << queue.message;
  ASSERT_TRUE(queue.added) << queue.message;
  std::string file = File("report.txt", "Total:\t42\n");
  printer_testing::RunResult printed =
      server.run_client("lp", {"-d", "dotmatrix", "-o", "raw", file});
  ASSERT_EQ(printed.status, 0) << printed.err;
  ASSERT_TRUE(server.wait_for_completed_jobs("dotmatrix", 1));
  EXPECT_EQ(printer.received(), EscpDefaultCodes() + "Total:  42\r\f");
}

}  // namespace
}  // namespace printer_app::test
