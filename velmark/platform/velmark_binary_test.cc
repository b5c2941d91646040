// Runs the built velmark with its devices bound to temporary files, pipes,
// /dev/full and a pseudo-terminal.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device_io/test_support.h"
#include "project_version.h"
#include "testing/expected_output.h"

namespace {

using velmark::Bytes;
using velmark::kEscpReset;
using velmark::kEscpTabs;
using velmark::kNativeStart;

const std::string kUsage =
    "usage: velmark [-e native|escp] [-o DEST] [-p FILE]... [-q] [WORD...]\n"
    "       velmark -h | -V\n";

struct Result {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

struct OnTerminal {
  std::string screen;
  int status = -1;  // exit status, or 128 + signal
};

// What velmark, started by forkpty, wrote to its terminal until it closed
// it (or 10 seconds went by without a byte), and how it ended; one that is
// still running 5 seconds later is killed.
OnTerminal FinishOnTerminal(pid_t child, int master) {
  OnTerminal run;
  char buffer[256];
  for (;;) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0) break;
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the child has closed the terminal
    run.screen.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  pid_t done = 0;
  for (int tries = 0; tries < 500 && done == 0; ++tries) {
    done = waitpid(child, &status, WNOHANG);
    if (done == 0) usleep(10'000);
  }
  if (done != child) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  close(master);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

class VelmarkBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmark-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  struct Options {
    bool as_user = false;
    std::vector<int> closed;   // standard descriptors velmark starts without
    bool no_terminal = false;  // a session of its own, with no terminal
    bool child_signal_ignored = false;  // SIGCHLD ignored, as inherited
  };

  // Runs velmark with args and the given DEVICE_* bindings (an empty value
  // leaves the variable unset); stdin is /dev/null.
  Result Run(const std::vector<std::string>& args, const std::string& con,
             const std::string& lpt1, bool as_user = false) {
    return Run(args, con, lpt1, Options{as_user, {}, false});
  }
  Result Run(const std::vector<std::string>& args, const std::string& con,
             const std::string& lpt1, const Options& options) {
    bool as_user = options.as_user;
    // Root may write anywhere, so a refusal is tried as a plain user, with
    // a copy of the binary that user can reach.
    std::string binary = VELMARK_BINARY;
    bool drop_root = as_user && geteuid() == 0;
    if (drop_root) {
      binary = Path("velmark");
      std::string copy = "cp '" VELMARK_BINARY "' '" + binary + "'";
      EXPECT_EQ(system(copy.c_str()), 0);
      chmod(dir_.c_str(), 0755);
    }
    std::string out_path = Path("stdout"), err_path = Path("stderr");
    pid_t child = fork();
    if (child == 0) {
      unsetenv("DEVICE_CON");
      unsetenv("DEVICE_LPT1");
      unsetenv("VELMARK_EMULATION");
      if (!emulation_.empty())
        setenv("VELMARK_EMULATION", emulation_.c_str(), 1);
      if (!con.empty()) setenv("DEVICE_CON", con.c_str(), 1);
      if (!lpt1.empty()) setenv("DEVICE_LPT1", lpt1.c_str(), 1);
      int in = open("/dev/null", O_RDONLY);
      int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      for (int fd : {in, out, err}) {
        if (fd > 2) close(fd);
      }
      for (int fd : options.closed) close(fd);
      if (options.no_terminal) setsid();
      if (options.child_signal_ignored) signal(SIGCHLD, SIG_IGN);
      if (drop_root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
                        setuid(65534) != 0))
        _exit(125);
      std::vector<char*> argv{const_cast<char*>(binary.c_str())};
      for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(126);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Result result;
    result.status =
        WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFile(out_path);
    result.err = ReadFile(err_path);
    return result;
  }

  // Runs velmark with VELMARK_EMULATION set to emulation, and checks that
  // it opens neither of the files its devices are bound to.
  Result RunOpeningNoDevice(const std::vector<std::string>& args,
                            const std::string& emulation) {
    std::string printer = Path("p"), console = Path("c");
    emulation_ = emulation;
    Result result = Run(args, console, printer);
    EXPECT_FALSE(Exists(printer)) << args[0];
    EXPECT_FALSE(Exists(console)) << args[0];
    return result;
  }

  std::string dir_;
  std::string emulation_;  // VELMARK_EMULATION for Run; unset when empty
};

TEST_F(VelmarkBinaryTest, FilesReceiveTheBytesAndEachRunAppends) {
  std::string printer = Path("printer.prn"), console = Path("console.txt");
  Result first = Run({"elite", "8lpi"}, console, printer);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(ReadFile(printer), kNativeStart +
                                   "\x1c\x1b"
                                   "8");
  EXPECT_EQ(ReadFile(console),
            "12 characters per inch set.\r\n8 lines per inch set.\r\n");

  Result second = Run({"PICA", "nonsense"}, console, printer);
  EXPECT_EQ(second.status, 0);  // an invalid word is no failure
  EXPECT_EQ(ReadFile(printer), kNativeStart +
                                   "\x1c\x1b"
                                   "8" +
                                   kNativeStart + "\x1e");
  std::string shown = ReadFile(console);
  EXPECT_NE(shown.find("10 characters per inch set.\r\n\r\n'nonsense' is not "
                       "a valid function.\r\n\r\nThe following are"),
            std::string::npos);
}

TEST_F(VelmarkBinaryTest, ArgumentsAreJoinedByBlanksIntoTheCommandText) {
  std::string printer = Path("p"), console = Path("c");
  // One argument holding blanks is several words; 255 characters fit.
  std::string words = "pica   elite";
  words += std::string(255 - words.size(), ' ');
  Result fits = Run({words}, console, printer);
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(ReadFile(printer), kNativeStart + "\x1e\x1c");

  Result too_long = Run({words, ""}, console, printer);  // 256 characters
  EXPECT_EQ(too_long.status, 1);
  EXPECT_EQ(too_long.out,
            "? Error: Parameter retrieval failure\r\n"
            "  Error Code    0, Status     1\r\n"
            "PC =    5:    7, FP =    0, SP =   46\r\n");
  EXPECT_EQ(ReadFile(printer), kNativeStart + "\x1e\x1c" + kNativeStart);
}

TEST_F(VelmarkBinaryTest, FileBindingIsCreatedWithTheUsualMode) {
  std::string printer = Path("new.prn");
  mode_t old = umask(027);
  Result result = Run({}, Path("c"), printer);
  umask(old);
  EXPECT_EQ(result.status, 0);
  struct stat info {};
  ASSERT_EQ(stat(printer.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(printer), kNativeStart);
}

TEST_F(VelmarkBinaryTest, ChannelsThatCannotBeOpenedAreReported) {
  std::string missing = Path("no/such/folder/printer");
  Result printer = Run({"pica"}, Path("c"), missing);
  EXPECT_EQ(printer.status, 1);
  EXPECT_EQ(printer.out,
            "? Error: Device full error in file lpt1:\r\n"
            "  Error Code 1003\r\n"
            "PC =    2:    2, FP =    0, SP =    0\r\n");
  EXPECT_EQ(printer.err,
            "velmark: lpt1: " + missing + ": No such file or directory\n");
  EXPECT_EQ(ReadFile(Path("c")), "");
  EXPECT_FALSE(Exists(missing));

  Result console = Run({"pica"}, missing, Path("p"));
  EXPECT_EQ(console.status, 1);
  EXPECT_EQ(console.out,
            "? Error: Device full error in file con:\r\n"
            "  Error Code 1003\r\n"
            "PC =    1:    1, FP =    0, SP =    0\r\n");
  EXPECT_EQ(console.err,
            "velmark: con: " + missing + ": No such file or directory\n");
  EXPECT_FALSE(Exists(Path("p")));  // the printer was never opened
}

TEST_F(VelmarkBinaryTest, PrinterThatRefusesTheUserIsReported) {
  std::string printer = Path("read-only.prn"), console = Path("c");
  {
    std::ofstream(printer) << "kept";
    std::ofstream(console) << "";
  }
  chmod(printer.c_str(), 0444);
  chmod(console.c_str(), 0666);
  Result result = Run({"pica"}, console, printer, true);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "? Error: Device full error in file lpt1:\r\n"
            "  Error Code 1003\r\n"
            "PC =    2:    2, FP =    0, SP =    0\r\n");
  EXPECT_EQ(result.err, "velmark: lpt1: " + printer + ": Permission denied\n");
  EXPECT_EQ(ReadFile(printer), "kept");
  EXPECT_EQ(ReadFile(console), "");
}

TEST_F(VelmarkBinaryTest, UnboundPrinterIsTheFirstParallelPort) {
  if (Exists("/dev/lp0")) GTEST_SKIP() << "this machine has /dev/lp0";
  Result result = Run({"pica"}, Path("c"), "");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "velmark: lpt1: /dev/lp0: No such file or directory\n");
  EXPECT_FALSE(Exists("/dev/lp0"));  // a default is never created as a file
}

TEST_F(VelmarkBinaryTest, PrinterThatCannotTakeTheLastBlockIsReported) {
  Result result = Run({"pica"}, Path("c"), "/dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "? Error: Device full error in file lpt1:\r\n"
            "  Error Code 1008\r\n"
            "PC =    7:    B, FP =    1, SP =   47\r\n");
  EXPECT_EQ(result.err, "velmark: lpt1: /dev/full: No space left on device\n");
  EXPECT_EQ(ReadFile(Path("c")), "10 characters per inch set.\r\n");
}

TEST_F(VelmarkBinaryTest, DeviceThatFillsUpIsReportedWhereItFilled) {
  std::string zz_then_pica, normals, normal_confirmed;
  for (int i = 0; i < 40; ++i) zz_then_pica += "zz ";
  zz_then_pica += "pica";
  // ESC/P's normal print is 7 bytes: after the reset's 2, the 73rd word
  // fills the printer's block, after 72 confirmed.
  for (int i = 0; i < 73; ++i) normals += i == 0 ? "n" : " n";
  for (int i = 0; i < 72; ++i) normal_confirmed += "Normal print selected.\r\n";
  struct Case {
    std::vector<std::string> args;
    bool console_full;  // else the printer
    std::string report;
    std::string other;  // what the other device received
  } cases[] = {
      {{zz_then_pica},
       true,
       "? Error: Device full error in file con:\r\n"
       "  Error Code 1008\r\n"
       "PC =    6:    A, FP =    A, SP =   46\r\n",
       kNativeStart},  // pica is never reached
      {{"pica"},
       true,
       "? Error: Device full error in file con:\r\n"
       "  Error Code 1008\r\n"
       "PC =    7:    C, FP =    1, SP =   47\r\n",
       kNativeStart + "\x1e"},
      {{"-e", "escp", normals},
       false,
       "? Error: Device full error in file lpt1:\r\n"
       "  Error Code 1008\r\n"
       "PC =    6:    9, FP =   49, SP =  200\r\n",
       normal_confirmed},
  };
  for (const Case& c : cases) {
    std::string other = Path("other");
    unlink(other.c_str());
    Result result = c.console_full ? Run(c.args, "/dev/full", other)
                                   : Run(c.args, other, "/dev/full");
    EXPECT_EQ(result.status, 1) << c.report;
    EXPECT_EQ(result.out, c.report);
    EXPECT_EQ(result.err, std::string("velmark: ") +
                              (c.console_full ? "con" : "lpt1") +
                              ": /dev/full: No space left on device\n");
    EXPECT_EQ(ReadFile(other), c.other) << c.report;
  }
}

TEST_F(VelmarkBinaryTest, PipeBindingFeedsTheCommand) {
  std::string received = Path("received");
  Result result = Run({"elite"}, Path("c"), "|cat > '" + received + "'");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadFile(received), kNativeStart + "\x1c");
}

TEST_F(VelmarkBinaryTest, PipeCommandThatFailsIsReported) {
  struct Case {
    std::string command;
    std::string reason;
  } cases[] = {
      {"|cat >/dev/null; exit 3", "command exited with status 3"},
      {"|kill -9 $$", ""},  // killed, or gone before the bytes: both fail
      {"|exit 5", ""},
  };
  for (const Case& c : cases) {
    Result result = Run({"pica"}, Path("c"), c.command);
    EXPECT_EQ(result.status, 1) << c.command;
    EXPECT_EQ(result.out,
              "? Error: Device full error in file lpt1:\r\n"
              "  Error Code 1008\r\n"
              "PC =    7:    B, FP =    1, SP =   47\r\n")
        << c.command;
    EXPECT_EQ(result.err.rfind("velmark: lpt1: " + c.command + ": ", 0), 0u)
        << result.err;
    if (!c.reason.empty()) {
      EXPECT_EQ(result.err,
                "velmark: lpt1: " + c.command + ": " + c.reason + "\n");
    }
  }
}

TEST_F(VelmarkBinaryTest, ConsoleIsTheTerminalEvenWhenStdoutIsRedirected) {
  std::string out_path = Path("stdout"), printer = Path("p");
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsetenv("DEVICE_CON");
    setenv("DEVICE_LPT1", printer.c_str(), 1);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    execl(VELMARK_BINARY, VELMARK_BINARY, "pica", "12cpi", nullptr);
    _exit(126);
  }
  OnTerminal run = FinishOnTerminal(child, master);
  const std::string& screen = run.screen;
  EXPECT_EQ(run.status, 0);
  // The terminal adds its own CR before each LF.
  EXPECT_NE(screen.find("10 characters per inch set."), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("12 characters per inch set."), std::string::npos);
  EXPECT_EQ(ReadFile(out_path), "");
  EXPECT_EQ(ReadFile(printer), kNativeStart + "\x1e\x1c");
}

TEST_F(VelmarkBinaryTest, CommandThatTouchesTheTerminalNeverHangsTheRun) {
  // The command runs in a group of its own, outside the terminal's job: a
  // read of the terminal, or a write with tostop set, must not stop it.
  std::string received = Path("received"), console = Path("c");
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    termios settings{};
    tcgetattr(0, &settings);
    settings.c_lflag |= TOSTOP;
    tcsetattr(0, TCSANOW, &settings);
    setenv("DEVICE_CON", console.c_str(), 1);
    std::string command =
        "|read x </dev/tty; echo request id; cat > '" + received + "'";
    setenv("DEVICE_LPT1", command.c_str(), 1);
    execl(VELMARK_BINARY, VELMARK_BINARY, "pica", nullptr);
    _exit(126);
  }
  auto start = std::chrono::steady_clock::now();
  OnTerminal run = FinishOnTerminal(child, master);
  EXPECT_LT(
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count(),
      8.0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(received), kNativeStart + "\x1e");
  EXPECT_EQ(ReadFile(console), "10 characters per inch set.\r\n");
}

TEST_F(VelmarkBinaryTest, InheritedIgnoredChildSignalLosesNoCommand) {
  // Whoever started us may have SIGCHLD ignored; the command must still be
  // waited for and its end known.
  std::string received = Path("received");
  Options ignored;
  ignored.child_signal_ignored = true;
  Result ok = Run({"pica"}, Path("c"), "|cat > '" + received + "'", ignored);
  Result failing = Run({"pica"}, Path("c"), "|cat >/dev/null; exit 3", ignored);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.err, "");
  EXPECT_EQ(ReadFile(received), kNativeStart + "\x1e");
  EXPECT_EQ(failing.status, 1);
  EXPECT_EQ(failing.err,
            "velmark: lpt1: |cat >/dev/null; exit 3: command exited with "
            "status 3\n");
}

TEST_F(VelmarkBinaryTest, ClosedStandardDescriptorsNeverBecomeADevice) {
  // Too long a text: a report on stdout and a line on stderr while both
  // devices are open, with each standard descriptor closed in turn.
  std::string words(256, 'x');
  const std::string report =
      "? Error: Parameter retrieval failure\r\n"
      "  Error Code    0, Status     1\r\n"
      "PC =    5:    7, FP =    0, SP =   46\r\n";
  const std::string reason =
      "velmark: the words are longer than 255 characters\n";
  for (std::vector<int> closed :
       {std::vector<int>{0}, {1}, {2}, {0, 1}, {0, 1, 2}}) {
    std::string printer = Path("p"), console = Path("c");
    unlink(printer.c_str());
    unlink(console.c_str());
    Result result = Run({words}, console, printer, Options{false, closed});
    std::string name;
    for (int fd : closed) name += std::to_string(fd);
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_EQ(ReadFile(printer), kNativeStart) << name;
    EXPECT_EQ(ReadFile(console), "") << name;
    bool out_open = std::find(closed.begin(), closed.end(), 1) == closed.end();
    bool err_open = std::find(closed.begin(), closed.end(), 2) == closed.end();
    EXPECT_EQ(result.out, out_open ? report : "") << name;
    EXPECT_EQ(result.err, err_open ? reason : "") << name;
  }
}

TEST_F(VelmarkBinaryTest, WithoutATerminalTheConsoleIsStandardOutput) {
  std::string printer = Path("p");
  Result result = Run({"elite", "8lpi"}, "", printer, Options{false, {}, true});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "12 characters per inch set.\r\n8 lines per inch set.\r\n");
  EXPECT_EQ(ReadFile(printer), kNativeStart +
                                   "\x1c\x1b"
                                   "8");
}

TEST_F(VelmarkBinaryTest, BindingsThatCannotBeOpenedSayWhyOnOneLine) {
  std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  std::string long_path =
      Path(std::string(2500, 'a') + "/" + std::string(2500, 'b'));
  struct Case {
    std::string binding;
    std::string err;  // the whole stderr, or its start and end
    std::string err_end;
  } cases[] = {
      {fifo, "velmark: lpt1: " + fifo + ": no reader on the FIFO\n", ""},
      {"|", "velmark: lpt1: |: empty command\n", ""},
      {"|   ", "velmark: lpt1: |   : empty command\n", ""},
      {Path("x\nvelmark: lpt1: forged/p"),
       "velmark: lpt1: " + Path("x\\nvelmark: lpt1: forged/p") +
           ": No such file or directory\n",
       ""},
      {long_path, "velmark: lpt1: " + dir_, "b: File name too long\n"},
  };
  for (const Case& c : cases) {
    auto start = std::chrono::steady_clock::now();
    Result result = Run({"pica"}, Path("c"), c.binding);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_LT(seconds, 5.0) << c.binding;
    EXPECT_EQ(result.status, 1) << c.binding;
    EXPECT_EQ(result.out,
              "? Error: Device full error in file lpt1:\r\n"
              "  Error Code 1003\r\n"
              "PC =    2:    2, FP =    0, SP =    0\r\n")
        << c.binding;
    if (c.err_end.empty()) {
      EXPECT_EQ(result.err, c.err);
    } else {
      EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
      EXPECT_TRUE(result.err.ends_with(c.err_end)) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
      EXPECT_LT(result.err.size(), 300u);
    }
  }
}

TEST_F(VelmarkBinaryTest, NetworkPrinterReceivesTheBytes) {
  std::string binding;
  {
    device_io::test::Listener printer(
        device_io::test::Listener::Behaviour::kReadAll);
    ASSERT_TRUE(printer.ready());
    binding = "socket://127.0.0.1:" + printer.port();
    Result result = Run({"elite", "8lpi"}, Path("c"), binding);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(printer.Received(), kNativeStart +
                                      "\x1c\x1b"
                                      "8");
  }
  // Nothing listens there any more.
  Result refused = Run({"pica"}, Path("c"), binding);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "velmark: lpt1: " + binding + ": Connection refused\n");
}

TEST_F(VelmarkBinaryTest, OptionsBeforeTheFirstWordChooseTheCommandSet) {
  // DC2 ESC M, ESC 0; FS, ESC 8.
  const std::string escp_elite_8lpi =
      kEscpReset + Bytes({18, 27, 77, 27, 48}) + kEscpTabs;
  const std::string elite_8lpi = kNativeStart + Bytes({28, 27, 56});
  const std::string confirmed =
      "12 characters per inch set.\r\n8 lines per inch set.\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string emulation;
    std::string printer;
  } cases[] = {
      {{"elite", "8lpi"}, "", elite_8lpi},
      {{"-e", "escp", "elite", "8lpi"}, "", escp_elite_8lpi},
      {{"-eEscP", "elite", "8lpi"}, "", escp_elite_8lpi},
      {{"--emulation=escp", "elite", "8lpi"}, "", escp_elite_8lpi},
      {{"--emulation", "ESCP", "elite", "8lpi"}, "", escp_elite_8lpi},
      {{"-e", "native", "elite", "8lpi"}, "", elite_8lpi},
      {{"--", "elite", "8lpi"}, "", elite_8lpi},
      {{"elite", "8lpi"}, "escp", escp_elite_8lpi},
      {{"-e", "native", "elite", "8lpi"}, "escp", elite_8lpi},
      {{"-e", "escp", "--", "elite", "8lpi"}, "native", escp_elite_8lpi},
  };
  int run = 0;
  for (const Case& c : cases) {
    std::string printer = Path("p" + std::to_string(run));
    std::string console = Path("c" + std::to_string(run++));
    emulation_ = c.emulation;
    Result result = Run(c.args, console, printer);
    EXPECT_EQ(result.status, 0) << c.args[0];
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(printer), c.printer) << c.args[0] << " " << c.emulation;
    EXPECT_EQ(ReadFile(console), confirmed) << c.args[0];
  }
}

TEST_F(VelmarkBinaryTest, AfterTheFirstWordOptionsAreWords) {
  struct Case {
    std::vector<std::string> args;
    std::string invalid;
  } cases[] = {
      {{"pica", "--help"}, "--help"},
      {{"pica", "-e", "escp"}, "-e"},
      {{"--", "-V"}, "-v"},
      {{"", "-h"}, "-h"},
  };
  for (const Case& c : cases) {
    std::string printer = Path("p"), console = Path("c");
    unlink(printer.c_str());
    unlink(console.c_str());
    Result result = Run(c.args, console, printer);
    EXPECT_EQ(result.status, 0) << c.invalid;
    EXPECT_EQ(result.out, "") << c.invalid;
    bool pica = c.args[0] == "pica";
    EXPECT_EQ(ReadFile(printer), kNativeStart + (pica ? "\x1e" : ""))
        << c.invalid;
    std::string shown = ReadFile(console);
    std::string expected =
        std::string(pica ? "10 characters per inch set.\r\n" : "") + "\r\n'" +
        c.invalid + "' is not a valid function.\r\n\r\nThe following are";
    EXPECT_EQ(shown.rfind(expected, 0), 0u) << shown;
  }
}

TEST_F(VelmarkBinaryTest, HelpAndVersionOpenNoDevice) {
  const std::string version = "velmark " + std::string(kProjectVersion) + "\n";
  struct Case {
    std::vector<std::string> args;
    std::string emulation;
    std::string out;  // the whole output, or its start
  } cases[] = {
      {{"-h"}, "", kUsage + "\n"},
      {{"--help"}, "", kUsage + "\n"},
      {{"-h", "pica"}, "bogus", kUsage + "\n"},
      {{"-e", "escp", "--help"}, "", kUsage + "\n"},
      {{"-V"}, "", version},
      {{"--version"}, "", version},
  };
  for (const Case& c : cases) {
    Result result = RunOpeningNoDevice(c.args, c.emulation);
    EXPECT_EQ(result.status, 0) << c.args[0];
    EXPECT_EQ(result.err, "") << c.args[0];
    if (c.out == version) {
      EXPECT_EQ(result.out, version);
    } else {
      EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << result.out;
      EXPECT_NE(result.out.find("\n  escp "), std::string::npos);
      EXPECT_NE(result.out.find("\n  clear "), std::string::npos);
    }
  }
}

TEST_F(VelmarkBinaryTest, RefusedCommandLinesOpenNoDevice) {
  const std::string sets = " (native, escp)\n";
  struct Case {
    std::vector<std::string> args;
    std::string emulation;
    std::string err;
  } cases[] = {
      {{"-x", "pica"}, "", "velmark: unknown option '-x'\n" + kUsage},
      {{"--bogus"}, "", "velmark: unknown option '--bogus'\n" + kUsage},
      {{"-", "pica"}, "", "velmark: unknown option '-'\n" + kUsage},
      {{"-e"}, "", "velmark: option '-e' needs a command set" + sets + kUsage},
      {{"-e", "x", "pica"}, "", "velmark: unknown command set 'x'" + sets},
      {{"--emulation=", "pica"}, "", "velmark: unknown command set ''" + sets},
      {{"pica"},
       "bogus",
       "velmark: VELMARK_EMULATION: unknown command set 'bogus'" + sets},
  };
  for (const Case& c : cases) {
    Result result = RunOpeningNoDevice(c.args, c.emulation);
    EXPECT_EQ(result.status, 2) << c.args[0];
    EXPECT_EQ(result.out, "") << c.args[0];
    EXPECT_EQ(result.err, c.err) << c.args[0];
  }
}

}  // namespace
