// Runs the built fontloom on a pseudo-terminal and on pipes, with its
// destinations bound to temporary files.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device_io/test_support.h"
#include "project_version.h"

namespace {

using Clock = std::chrono::steady_clock;
using Environment = std::map<std::string, std::string>;

const std::string kCls = "\x1b[2J\x1b[H";
const std::string kStatusRow = "\x1b[14;1H\x1b[0K";
const std::string kAck =
    kStatusRow + "Acknowledged & sent to device/file\r\n" + kStatusRow;
const std::string kTopPrompt = "Choose <M>enus <Q>uit.";
const std::string kMenuAPrompt =
    "Select A B C D E  for font, <T>est <Q>uit.\r\n";
const std::string kMenuPPrompt = "Select A through V, <Q>uit.";
const std::string kMenuLoopPrompt = "\r\n\r\n>";
const std::string kSelectionAA = "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s1b3T";
const std::string kSelectionBE = "\x1b&l0O\x1b(0U\x1b(s1p8.0v0s-1b5T";
const std::string kTestTextEnd = "files outside this utility\r\n\f";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void SetEnvironment(const Environment& environment) {
  for (const char* name : {"DEVICE_CON", "DEVICE_LPT1", "DEVICE_LPT2",
                           "DEVICE_COM1", "DEVICE_NUL", "LC_ALL", "LC_CTYPE"})
    unsetenv(name);
  setenv("LANG", "C", 1);
  for (const auto& [name, value] : environment)
    setenv(name.c_str(), value.c_str(), 1);
}

int StatusOf(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                : 128 + WTERMSIG(wait_status);
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

bool IsRaw(const termios& t) {
  return !(t.c_lflag & (ECHO | ICANON | IEXTEN)) && (t.c_lflag & ISIG) &&
         !(t.c_iflag & (ICRNL | IXON)) && !(t.c_oflag & OPOST) &&
         t.c_cc[VMIN] == 1;
}

// An 80-column, 24-row terminal as far as fontloom drives one: cursor
// positioning, erasing, CR, LF, BS and text that wraps at the last column.
class ScreenModel {
 public:
  static constexpr int kRows = 24, kColumns = 80;

  ScreenModel() { Clear(); }

  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      char c = bytes[i];
      if (c == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        std::size_t end = i + 2;
        while (end < bytes.size() &&
               !(bytes[end] >= 0x40 && bytes[end] <= 0x7e))
          ++end;
        if (end == bytes.size()) return;
        Control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end;
      } else if (c == '\r') {
        column_ = 0;
        pending_wrap_ = false;
      } else if (c == '\n') {
        LineFeed();
      } else if (c == '\b') {
        if (column_ > 0) --column_;
        pending_wrap_ = false;
      } else if (c == '\a') {
      } else {
        if (pending_wrap_) {
          column_ = 0;
          LineFeed();
          pending_wrap_ = false;
        }
        rows_[row_][column_] = c;
        if (column_ == kColumns - 1)
          pending_wrap_ = true;
        else
          ++column_;
      }
    }
  }
  // Row 1 to 24, trailing blanks removed.
  std::string Row(int row) const {
    std::string text = rows_[row - 1];
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }

 private:
  void Clear() {
    for (std::string& row : rows_) row.assign(kColumns, ' ');
  }
  void LineFeed() {
    if (row_ < kRows - 1) {
      ++row_;
      return;
    }
    for (int r = 0; r < kRows - 1; ++r) rows_[r] = rows_[r + 1];
    rows_[kRows - 1].assign(kColumns, ' ');
  }
  void Control(const std::string& parameters, char final) {
    pending_wrap_ = false;
    if (final == 'J' && parameters == "2") Clear();
    if (final == 'H') {
      int row = 1, column = 1;
      std::sscanf(parameters.c_str(), "%d;%d", &row, &column);
      row_ = row - 1;
      column_ = column - 1;
    }
    if (final == 'K')
      std::fill(rows_[row_].begin() + column_, rows_[row_].end(), ' ');
  }

  std::string rows_[kRows];
  int row_ = 0, column_ = 0;
  bool pending_wrap_ = false;
};

// fontloom on a pseudo-terminal, started the way a shell starts a job: in
// a process group of its own in the foreground, under a session leader
// that waits for it, so that job control signals act as at a shell. Or
// started as the session leader itself, as ssh -t, xterm -e or a tmux pane
// start it: its end then hangs up the terminal.
class PtySession {
 public:
  enum class Start { kAsJob, kAsSessionLeader };

  explicit PtySession(const Environment& environment,
                      Start start = Start::kAsJob) {
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0) return;
    tcgetattr(master_, &before_);
    if (start == Start::kAsSessionLeader) {
      leader_ = fork();
      if (leader_ == 0) {
        close(master_);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2) close(slave);
        SetEnvironment(environment);
        execl(FONTLOOM_BINARY, FONTLOOM_BINARY, nullptr);
        _exit(126);
      }
      close(slave);
      job_ = leader_;
      leader_is_job_ = true;
      return;
    }
    int report[2];
    if (pipe(report) != 0) return;
    leader_ = fork();
    if (leader_ == 0) {
      close(master_);
      close(report[0]);
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      signal(SIGTTOU, SIG_IGN);
      signal(SIGHUP, SIG_IGN);
      pid_t job = fork();
      if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(slave, getpid());
        signal(SIGTTOU, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(slave);
        close(report[1]);
        SetEnvironment(environment);
        execl(FONTLOOM_BINARY, FONTLOOM_BINARY, nullptr);
        _exit(126);
      }
      setpgid(job, job);
      tcsetpgrp(slave, job);
      close(slave);
      if (write(report[1], &job, sizeof job) != sizeof job) _exit(125);
      close(report[1]);
      int status = 0;
      while (waitpid(job, &status, 0) < 0) {
      }
      _exit(StatusOf(status));
    }
    close(slave);
    close(report[1]);
    if (read(report[0], &job_, sizeof job_) != sizeof job_) job_ = -1;
    close(report[0]);
  }

  ~PtySession() {
    if (leader_ > 0 && !waited_) {
      kill(job_, SIGKILL);
      Wait();
    }
    if (master_ >= 0) close(master_);
  }

  bool started() const { return master_ >= 0 && job_ > 0; }
  pid_t job() const { return job_; }
  const termios& before() const { return before_; }
  termios Settings() const {
    termios now{};
    tcgetattr(master_, &now);
    return now;
  }
  // The settings the terminal had before fontloom started.
  void Restore() { tcsetattr(master_, TCSANOW, &before_); }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }
  // Reads the screen until it holds text after the last mark.
  bool WaitFor(const std::string& text, int seconds = 10) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (screen_.find(text, mark_) == std::string::npos) {
      if (Clock::now() > deadline) return false;
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) return false;
      screen_.append(buffer, static_cast<std::size_t>(got));
    }
    mark_ = screen_.find(text, mark_) + text.size();
    return true;
  }
  void HangUp() {
    close(master_);
    master_ = -1;
  }
  // The job's exit status, or 128 + its signal; -1 if it did not end.
  int Wait(int seconds = 10) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      int status = 0;
      pid_t done = waitpid(leader_, &status, WNOHANG);
      if (done == leader_) {
        waited_ = true;
        return leader_is_job_ ? StatusOf(status) : WEXITSTATUS(status);
      }
      if (Clock::now() > deadline) return -1;
      // Keep the terminal drained so the job never blocks on output.
      if (master_ >= 0) {
        pollfd ready{master_, POLLIN, 0};
        if (poll(&ready, 1, 20) > 0) {
          char buffer[4096];
          ssize_t got = read(master_, buffer, sizeof buffer);
          if (got > 0) screen_.append(buffer, static_cast<std::size_t>(got));
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  // The job's state letter from /proc: S sleeping, T stopped, R running.
  char State() const {
    std::string stat = ReadFile("/proc/" + std::to_string(job_) + "/stat");
    std::size_t close_paren = stat.rfind(')');
    return close_paren == std::string::npos ? '?' : stat[close_paren + 2];
  }
  const std::string& screen() const { return screen_; }

 private:
  int master_ = -1;
  pid_t leader_ = -1;
  pid_t job_ = -1;
  bool leader_is_job_ = false;
  bool waited_ = false;
  termios before_{};
  std::string screen_;
  std::size_t mark_ = 0;
};

class FontloomBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/fontloom-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    printer_ = Path("printer.prn");
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  Environment WithPrinter(Environment environment = {}) const {
    environment.emplace("DEVICE_LPT1", printer_);
    return environment;
  }

  struct Piped {
    int status;
    std::string screen;
    double seconds;
    std::string err;
  };
  struct PipeOptions {
    std::vector<int> closed;  // standard descriptors fontloom starts without
  };
  // fontloom with the keys on a pipe and the screen in a file.
  Piped RunPiped(const std::string& keys, const Environment& environment,
                 const std::vector<std::string>& args = {}, bool asUser = false,
                 const PipeOptions& options = {}) {
    // Root may write anywhere, so a refusal is tried as a plain user, with
    // a copy of the binary that user can reach.
    std::string binary = FONTLOOM_BINARY;
    bool dropRoot = asUser && geteuid() == 0;
    if (dropRoot) {
      binary = Path("fontloom");
      std::string copy = "cp '" FONTLOOM_BINARY "' '" + binary + "'";
      EXPECT_EQ(system(copy.c_str()), 0);
      chmod(dir_.c_str(), 0755);
    }
    std::string keysPath = Path("keys"), screenPath = Path("screen"),
                errPath = Path("stderr");
    WriteFile(keysPath, keys);
    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
      SetEnvironment(environment);
      int in = open(keysPath.c_str(), O_RDONLY);
      int out = open(screenPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int pipe_ends[2];
      if (pipe(pipe_ends) != 0) _exit(125);
      // The keys arrive through a real pipe, not a file.
      if (fork() == 0) {
        close(pipe_ends[0]);
        char buffer[4096];
        ssize_t got;
        while ((got = read(in, buffer, sizeof buffer)) > 0) {
          if (write(pipe_ends[1], buffer, static_cast<std::size_t>(got)) < 0)
            break;
        }
        _exit(0);
      }
      close(pipe_ends[1]);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(pipe_ends[0], 0);
      dup2(out, 1);
      dup2(err, 2);
      for (int fd : {in, out, err, pipe_ends[0]}) {
        if (fd > 2) close(fd);
      }
      for (int fd : options.closed) close(fd);
      if (dropRoot && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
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
    double seconds =
        std::chrono::duration<double>(Clock::now() - start).count();
    return {StatusOf(status), ReadFile(screenPath), seconds, ReadFile(errPath)};
  }

  std::string dir_;
  std::string printer_;
};

TEST_F(FontloomBinaryTest, PipedKeysWorkAndTheEndOfInputEndsTheRun) {
  // m, a, b: menu A's selection B, then the input ends.
  Piped run = RunPiped("mab", WithPrinter());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(printer_), "\x1b&l0O\x1b(8U\x1b(s0p10h12v1s-1b3T");
  // Nothing is written after the last acknowledgement.
  EXPECT_EQ(run.screen.substr(run.screen.size() - kAck.size()), kAck);
  EXPECT_LT(run.seconds, 5.0);
}

TEST_F(FontloomBinaryTest, PauseIsAboutHalfASecondAndWritesNothing) {
  Piped run = RunPiped("xxq", WithPrinter());
  EXPECT_EQ(run.status, 0);
  EXPECT_GE(run.seconds, 2 * 0.3);
  EXPECT_LE(run.seconds, 2 * 0.8 + 1.0);
  EXPECT_EQ(run.screen.substr(run.screen.size() - kCls.size()), kCls);
}

TEST_F(FontloomBinaryTest, ArgumentsAreIgnored) {
  Piped plain = RunPiped("tq", WithPrinter());
  std::string printed = ReadFile(printer_);
  Piped with_args = RunPiped("tq", WithPrinter(), {"x", "-v", "--helpme"});
  EXPECT_EQ(with_args.status, 0);
  EXPECT_EQ(with_args.screen, plain.screen);
  EXPECT_EQ(ReadFile(printer_), printed + printed);
  EXPECT_EQ(printed.size(), 391u);
}

TEST_F(FontloomBinaryTest, DeviceNamesAreBoundByTheirVariables) {
  std::string second = Path("second.prn"), serial = Path("serial"),
              file = Path("stored.pcl");
  Environment environment =
      WithPrinter({{"DEVICE_LPT2", second}, {"DEVICE_COM1", serial}});
  WriteFile(printer_, "before|");
  // Menu A "A" to PRN; then V to lpt2: (any case, with colon), V to aux,
  // V to a file, V back to "prn", each followed by a selection.
  std::string keys =
      "m"
      "aaq"
      "p"
      "vlpt2:\r"
      "q"
      "aaq"
      "p"
      "vAux\r"
      "q"
      "aaq"
      "p"
      "v" +
      file +
      "\r"
      "q"
      "aaq"
      "p"
      "vprn\r"
      "q"
      "beq"
      "q"
      "q";
  Piped run = RunPiped(keys, environment);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(printer_), "before|" + kSelectionAA + kSelectionBE);
  EXPECT_EQ(ReadFile(second), kSelectionAA);
  EXPECT_EQ(ReadFile(serial), kSelectionAA);
  EXPECT_EQ(ReadFile(file), kSelectionAA);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(
      info.st_mode & 0777, 0666u & ~[] {
        mode_t mask = umask(0);
        umask(mask);
        return mask;
      }());
}

TEST_F(FontloomBinaryTest, FileDestinationIsTruncatedAndPipeDestinationFed) {
  std::string file = Path("old.pcl"), received = Path("received");
  WriteFile(file, "old contents");
  Environment environment =
      WithPrinter({{"DEVICE_LPT2", "|cat > '" + received + "'"}});
  std::string keys =
      "m"
      "pv" +
      file +
      "\r"
      "q"
      "aaq"
      "pvLPT2\r"
      "q"
      "beq"
      "pvnul\r"
      "q"
      "aaq"
      "q"
      "q";
  Piped run = RunPiped(keys, environment);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(file), kSelectionAA);
  EXPECT_EQ(ReadFile(received), kSelectionBE);  // the switch waited for it
  EXPECT_EQ(ReadFile(printer_), "");
}

TEST_F(FontloomBinaryTest, FailedSendsAreReportedNotAcknowledged) {
  const std::string error =
      kStatusRow + "Error sending to device/file\r\n" + kStatusRow;
  // A printer on /dev/full; a switch to a folder that does not exist.
  Piped full = RunPiped(
      "maaq"
      "pv/no/such/folder/x\rq"
      "q"
      "q",
      {{"DEVICE_LPT1", "/dev/full"}});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "fontloom: PRN: /dev/full: No space left on device\n"
            "fontloom: /no/such/folder/x: No such file or directory\n");
  EXPECT_NE(full.screen.find(kMenuAPrompt + error), std::string::npos);
  EXPECT_EQ(full.screen.find("Acknowledged"), std::string::npos);
  EXPECT_NE(full.screen.find("Error Opening Device/File defaulting to device "
                             "PRN\r\n"),
            std::string::npos);
  // A printer that cannot be opened at start-up shows at the first send.
  Piped missing = RunPiped("tq", {{"DEVICE_LPT1", Path("no/such/printer")}});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "fontloom: PRN: " + Path("no/such/printer") +
                             ": No such file or directory\n");
  EXPECT_NE(missing.screen.find(kTopPrompt + error), std::string::npos);
  // A pipe command that exits at once: by the second send it is gone.
  Piped gone = RunPiped(
      "m"
      "pvlpt2\rq"
      "aaaq"
      "q"
      "q",
      WithPrinter({{"DEVICE_LPT2", "|exit 3"}}));
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err,
            "fontloom: LPT2: |exit 3: command exited with status 3\n");
  EXPECT_NE(gone.screen.find(error), std::string::npos);
  EXPECT_EQ(ReadFile(printer_), "");
}

TEST_F(FontloomBinaryTest, ReadOnlyDestinationsAreRefusedAndNothingIsLost) {
  const std::string error =
      kStatusRow + "Error sending to device/file\r\n" + kStatusRow;
  std::string read_only = Path("read-only.pcl");
  WriteFile(read_only, "kept");
  WriteFile(printer_, "");
  chmod(read_only.c_str(), 0444);
  chmod(printer_.c_str(), 0666);
  // Menu A "A" to the printer, a switch to the read-only file that falls
  // back to the printer, then "A" again.
  Piped to_file = RunPiped(
      "m"
      "aaq"
      "pv" +
          read_only +
          "\rq"
          "aaq"
          "q"
          "q",
      WithPrinter(), {}, true);
  EXPECT_EQ(to_file.status, 1);
  EXPECT_EQ(to_file.err, "fontloom: " + read_only + ": Permission denied\n");
  EXPECT_NE(to_file.screen.find("Error Opening Device/File defaulting to "
                                "device PRN\r\n"),
            std::string::npos);
  EXPECT_EQ(ReadFile(printer_), kSelectionAA + kSelectionAA);
  EXPECT_EQ(ReadFile(read_only), "kept");
  // The printer itself bound to the read-only file.
  Piped as_printer = RunPiped("mbeqqq", {{"DEVICE_LPT1", read_only}}, {}, true);
  EXPECT_EQ(as_printer.status, 1);
  EXPECT_EQ(as_printer.err,
            "fontloom: PRN: " + read_only + ": Permission denied\n");
  EXPECT_NE(as_printer.screen.find(kMenuAPrompt + error), std::string::npos);
  EXPECT_EQ(as_printer.screen.find("Acknowledged"), std::string::npos);
  EXPECT_EQ(ReadFile(read_only), "kept");
}

TEST_F(FontloomBinaryTest, RawModeForTheRunAndSettingsBackAfterQuit) {
  PtySession session(WithPrinter());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kTopPrompt));
  termios during = session.Settings();
  EXPECT_TRUE(IsRaw(during));
  EXPECT_TRUE(IsRaw(session.before()) == false);
  session.Type("q");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_TRUE(SameSettings(session.Settings(), session.before()));
  EXPECT_EQ(session.screen().substr(session.screen().size() - kCls.size()),
            kCls);
}

TEST_F(FontloomBinaryTest, SignalsRestoreTheTerminalAndEndTheRunByThemselves) {
  struct Case {
    const char* name;
    std::string typed;  // typed at the keyboard, or else
    int signal;         // sent with kill
    int expected;
  } cases[] = {
      {"Ctrl-C", "\x03", 0, 128 + SIGINT},
      {"Ctrl-\\", "\x1c", 0, 128 + SIGQUIT},
      {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
      {"SIGHUP", "", SIGHUP, 128 + SIGHUP},
      {"SIGINT", "", SIGINT, 128 + SIGINT},
  };
  for (const Case& c : cases) {
    PtySession session(WithPrinter());
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.WaitFor(kTopPrompt)) << c.name;
    session.Type("t");  // acknowledged before the signal: must be kept
    ASSERT_TRUE(session.WaitFor(kAck)) << c.name;
    if (c.signal != 0)
      kill(session.job(), c.signal);
    else
      session.Type(c.typed);
    EXPECT_EQ(session.Wait(), c.expected) << c.name;
    EXPECT_TRUE(SameSettings(session.Settings(), session.before())) << c.name;
    std::string printed = ReadFile(printer_);
    EXPECT_EQ(printed.size(), 391u) << c.name;
    WriteFile(printer_, "");
  }
}

TEST_F(FontloomBinaryTest, StopRestoresAndContinueEntersRawModeAgain) {
  PtySession session(WithPrinter());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kTopPrompt));
  session.Type("\x1a");  // Ctrl-Z
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (session.State() != 'T' && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(session.State(), 'T');
  EXPECT_TRUE(SameSettings(session.Settings(), session.before()));
  kill(session.job(), SIGCONT);
  deadline = Clock::now() + std::chrono::seconds(10);
  while (!IsRaw(session.Settings()) && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(IsRaw(session.Settings()));
  session.Type("t");
  ASSERT_TRUE(session.WaitFor(kAck));
  session.Type("q");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_TRUE(SameSettings(session.Settings(), session.before()));
  EXPECT_EQ(ReadFile(printer_).size(), 391u);
}

TEST_F(FontloomBinaryTest, HangUpWhileWaitingEndsTheRunWithoutSpinning) {
  PtySession session(WithPrinter());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kTopPrompt));
  session.Type("ma");
  ASSERT_TRUE(session.WaitFor(kMenuAPrompt));
  session.Type("a");
  ASSERT_TRUE(session.WaitFor(kAck));
  session.HangUp();
  // It ends at once (by the end of input, or by the SIGHUP that comes with
  // it), rather than reading on.
  int status = session.Wait(3);
  EXPECT_TRUE(status == 0 || status == 128 + SIGHUP) << status;
  EXPECT_EQ(ReadFile(printer_), kSelectionAA);
}

TEST_F(FontloomBinaryTest, SessionThroughEveryMenuOnATerminal) {
  std::string file = Path("stored.pcl");
  PtySession session(WithPrinter());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(
      kCls + "fontloom        Ver.1.01          Ombrin\r\n\r\n"));
  ASSERT_TRUE(session.WaitFor(kTopPrompt));
  session.Type("t");  // the test text from the banner
  ASSERT_TRUE(session.WaitFor(kAck));
  session.Type("m");
  ASSERT_TRUE(session.WaitFor(kCls + "\r\n\r\nChoose Menu <A> or <B>"));
  ASSERT_TRUE(session.WaitFor(kMenuLoopPrompt));
  session.Type("a");
  ASSERT_TRUE(session.WaitFor("**MENU A**"));
  ASSERT_TRUE(session.WaitFor(kMenuAPrompt));
  session.Type("a");
  ASSERT_TRUE(session.WaitFor(kAck));
  session.Type("z");
  ASSERT_TRUE(session.WaitFor(kStatusRow + "Invalid selection, try again\r\n" +
                              kStatusRow));
  session.Type("q");
  ASSERT_TRUE(session.WaitFor(kMenuLoopPrompt));
  session.Type("b");
  ASSERT_TRUE(session.WaitFor("**MENU B**"));
  ASSERT_TRUE(session.WaitFor(kMenuAPrompt));
  session.Type("e");
  ASSERT_TRUE(session.WaitFor(kAck));
  session.Type("q");
  ASSERT_TRUE(session.WaitFor(kMenuLoopPrompt));
  session.Type("p");
  ASSERT_TRUE(session.WaitFor(kMenuPPrompt));
  session.Type("a");
  ASSERT_TRUE(session.WaitFor("Enter a value for Page Length >"));
  session.Type("6");
  ASSERT_TRUE(session.WaitFor("6"));
  session.Type(
      "7\x7f"
      "6\r");  // typed 67, rubbed out the 7, then 6
  ASSERT_TRUE(session.WaitFor("7\b \b6" + kStatusRow +
                              "Acknowledged & sent to device/file\r\n"));
  session.Type("v");
  ASSERT_TRUE(session.WaitFor("Enter a Device/File name >"));
  session.Type(file + "\r");
  ASSERT_TRUE(session.WaitFor("Device/File Opened\r\n"));
  session.Type("s");
  ASSERT_TRUE(session.WaitFor("Performing Reset\r\n"));
  ASSERT_TRUE(session.WaitFor(kAck));
  session.Type("vPRN\r");
  ASSERT_TRUE(session.WaitFor("Device/File Opened\r\n"));
  session.Type("f");
  ASSERT_TRUE(session.WaitFor(kAck));
  session.Type("q");
  ASSERT_TRUE(session.WaitFor(kMenuLoopPrompt));
  session.Type("q");
  ASSERT_TRUE(session.WaitFor(kTopPrompt));
  session.Type("q");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_TRUE(SameSettings(session.Settings(), session.before()));
  EXPECT_EQ(session.screen().substr(session.screen().size() - kCls.size()),
            kCls);
  std::string printed = ReadFile(printer_);
  ASSERT_EQ(printed.size(), 391u + 26 + 25 + 6 + 2);
  EXPECT_EQ(printed.substr(391 - kTestTextEnd.size(), kTestTextEnd.size()),
            kTestTextEnd);
  EXPECT_EQ(printed.substr(391), kSelectionAA + kSelectionBE +
                                     "\x1b&l66P"
                                     "\x1b"
                                     "9");
  EXPECT_EQ(ReadFile(file),
            "\x1b"
            "E");
}

TEST_F(FontloomBinaryTest, ClosedStandardDescriptorsNeverBecomeTheDestination) {
  const std::string kSelectionAB = "\x1b&l0O\x1b(8U\x1b(s0p10h12v1s-1b3T";
  // With a switch that fails, so that a line for the standard error is kept.
  std::string keys = "mpv" + Path("no/such/x") + "\rqabqq";
  for (std::vector<int> closed :
       {std::vector<int>{0}, {1}, {2}, {1, 2}, {0, 1, 2}}) {
    WriteFile(printer_, "");
    Piped run = RunPiped(keys, WithPrinter(), {}, false, {closed});
    std::string name;
    for (int fd : closed) name += std::to_string(fd);
    bool keys_open = std::find(closed.begin(), closed.end(), 0) == closed.end();
    EXPECT_EQ(ReadFile(printer_), keys_open ? kSelectionAB : "") << name;
    EXPECT_EQ(run.status, keys_open ? 1 : 0) << name;
    bool err_open = std::find(closed.begin(), closed.end(), 2) == closed.end();
    EXPECT_EQ(run.err, keys_open && err_open
                           ? "fontloom: " + Path("no/such/x") +
                                 ": No such file or directory\n"
                           : "")
        << name;
  }
}

TEST_F(FontloomBinaryTest, SessionLeaderWaitsForASlowCommandAtQuit) {
  std::string received = Path("received");
  // A reader that takes its time: at quit it has read nothing yet.
  Environment environment{
      {"DEVICE_LPT1", "|sleep 1; dd bs=16 of='" + received + "' 2>/dev/null"}};
  PtySession session(environment, PtySession::Start::kAsSessionLeader);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kTopPrompt));
  auto start = Clock::now();
  session.Type("t");
  ASSERT_TRUE(session.WaitFor(kAck));
  session.Type("q");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), 0.9);
  // Complete the moment fontloom has ended: it waited for the command.
  EXPECT_EQ(ReadFile(received).size(), 391u);
}

TEST_F(FontloomBinaryTest, CommandOutlivesAnEndingSignalAndPrintsItAll) {
  std::string received = Path("received");
  Environment environment{
      {"DEVICE_LPT1",
       "|sleep 1; cat > '" + received + "'; touch '" + received + ".done'"}};
  struct Case {
    const char* name;
    std::string typed;  // at the keyboard: to the whole foreground group
    int expected;
  } cases[] = {
      {"Ctrl-C", "\x03", 128 + SIGINT},
      {"Ctrl-\\", "\x1c", 128 + SIGQUIT},
  };
  for (const Case& c : cases) {
    unlink(received.c_str());
    unlink((received + ".done").c_str());
    PtySession session(environment);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.WaitFor(kTopPrompt)) << c.name;
    session.Type("t");
    ASSERT_TRUE(session.WaitFor(kAck)) << c.name;
    session.Type(c.typed);
    EXPECT_EQ(session.Wait(), c.expected) << c.name;
    EXPECT_TRUE(SameSettings(session.Settings(), session.before())) << c.name;
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (access((received + ".done").c_str(), F_OK) != 0 &&
           Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFile(received).size(), 391u) << c.name;
  }
}

TEST_F(FontloomBinaryTest, CommandThatFailsIsReportedAndWaitedFor) {
  struct Case {
    std::string command;
    std::string err_start;
    double at_least_seconds;
  } cases[] = {
      {"|sleep 1; exit 2",
       "fontloom: PRN: |sleep 1; exit 2: command exited with status 2\n", 0.9},
      {"|cat > /missing/dir/x", "fontloom: PRN: |cat > /missing/dir/x: ", 0},
      {"|", "fontloom: PRN: |: empty command\n", 0},
  };
  for (const Case& c : cases) {
    Piped run = RunPiped("maaqqq", {{"DEVICE_LPT1", c.command}});
    EXPECT_EQ(run.status, 1) << c.command;
    EXPECT_NE(run.err.find(c.err_start), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with("\n")) << run.err;
    EXPECT_GE(run.seconds, c.at_least_seconds) << c.command;
  }
  // A command that has ended takes no more: the send fails, not
  // acknowledged. The rejected x gives it the time to end.
  Piped ended = RunPiped("xmaaq", {{"DEVICE_LPT1", "|exit 4"}});
  EXPECT_EQ(ended.status, 1);
  EXPECT_NE(ended.screen.find("Error sending to device/file"),
            std::string::npos);
  EXPECT_EQ(ended.screen.find("Acknowledged"), std::string::npos);
}

TEST_F(FontloomBinaryTest, FifoWithoutAReaderFailsAtOnce) {
  std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  Piped bound = RunPiped("tq", {{"DEVICE_LPT1", fifo}});
  EXPECT_EQ(bound.status, 1);
  EXPECT_LT(bound.seconds, 5.0);
  EXPECT_NE(bound.screen.find(kTopPrompt + kStatusRow +
                              "Error sending to device/file"),
            std::string::npos);
  EXPECT_EQ(bound.err, "fontloom: PRN: " + fifo + ": no reader on the FIFO\n");

  Piped typed = RunPiped("mpv" + fifo + "\rqaaqqq", WithPrinter());
  EXPECT_EQ(typed.status, 1);
  EXPECT_LT(typed.seconds, 8.0);
  EXPECT_NE(typed.screen.find("Error Opening Device/File defaulting to device "
                              "PRN\r\n"),
            std::string::npos);
  EXPECT_EQ(typed.err, "fontloom: " + fifo + ": no reader on the FIFO\n");
  EXPECT_EQ(ReadFile(printer_), kSelectionAA);
}

TEST_F(FontloomBinaryTest, NetworkPrinterAsBindingAndAsTypedName) {
  using device_io::test::Listener;
  Listener bound(Listener::Behaviour::kReadAll);
  ASSERT_TRUE(bound.ready());
  Piped run =
      RunPiped("maaq", {{"DEVICE_LPT1", "socket://127.0.0.1:" + bound.port()}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(bound.Received(), kSelectionAA);

  Listener typed(Listener::Behaviour::kReadAll);
  ASSERT_TRUE(typed.ready());
  Piped switched = RunPiped(
      "mpvsocket://localhost:" + typed.port() + "\rqbeqqq", WithPrinter());
  EXPECT_EQ(switched.status, 0);
  EXPECT_EQ(switched.err, "");
  EXPECT_NE(switched.screen.find("Device/File Opened"), std::string::npos);
  EXPECT_EQ(typed.Received(), kSelectionBE);
  EXPECT_EQ(ReadFile(printer_), "");
}

TEST_F(FontloomBinaryTest, NoPrinterAtAllSaysWhatToFix) {
  if (access("/dev/lp0", F_OK) == 0)
    GTEST_SKIP() << "this machine has /dev/lp0";
  Piped run = RunPiped("tq", {});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "fontloom: PRN: /dev/lp0: No such file or directory\n");
}

TEST_F(FontloomBinaryTest, KeySequencesOnATerminalSendNothing) {
  const std::string kArrows = "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOS\x1b[4~";
  PtySession session(WithPrinter());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kTopPrompt));
  session.Type("\x1bOQ");  // F2 at the banner: rejected, not a quit
  ASSERT_TRUE(session.WaitFor(kStatusRow + "Invalid selection"));
  session.Type("m");
  ASSERT_TRUE(session.WaitFor(kMenuLoopPrompt));
  for (const char* menu : {"a", "b", "p"}) {
    session.Type(menu);
    ASSERT_TRUE(session.WaitFor(menu[0] == 'p' ? kMenuPPrompt : kMenuAPrompt));
    for (std::size_t i = 0; i < kArrows.size();) {
      std::size_t next = kArrows.find('\x1b', i + 1);
      if (next == std::string::npos) next = kArrows.size();
      session.Type(kArrows.substr(i, next - i));
      ASSERT_TRUE(session.WaitFor("Invalid selection, try again\r\n"))
          << menu << " " << kArrows.substr(i + 1, next - i - 1);
      i = next;
    }
    session.Type("q");
    ASSERT_TRUE(session.WaitFor(kMenuLoopPrompt));
  }
  // memo, Up, .pcl at V names memo.pcl.
  std::string memo = Path("memo");
  session.Type("pv" + memo + "\x1b[A.pcl\r");
  ASSERT_TRUE(session.WaitFor("Device/File Opened"));
  session.Type("s");
  ASSERT_TRUE(session.WaitFor(kAck));
  session.Type("qqq");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_EQ(ReadFile(printer_), "");
  EXPECT_EQ(ReadFile(memo + ".pcl"),
            "\x1b"
            "E");
}

TEST_F(FontloomBinaryTest, BackspaceRemovesOneCharacterOfTheLocale) {
  struct Case {
    const char* lang;
    std::string typed;
    std::string sent;
  } cases[] = {
      {"C.UTF-8",
       "a1\x80\x81\x7f"
       "2\r",
       "\x1b&l1\x80"
       "2P"},
      {"C.UTF-8", "b5\xa9\x7f\r", "\x1b&l5F"},
      {"C.UTF-8", "b5\xc3\xa9\x7f\r", "\x1b&l5F"},
      {"C",
       "a1\x80\x81\x7f"
       "2\r",
       "\x1b&l1\x80"
       "2P"},
      {"C", "b5\xa9\x7f\r", "\x1b&l5F"},
      {"C", "b5\xc3\xa9\x7f\r",
       "\x1b&l5\xc3"
       "F"},
  };
  for (const Case& c : cases) {
    WriteFile(printer_, "");
    PtySession session(WithPrinter({{"LANG", c.lang}}));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.WaitFor(kTopPrompt));
    session.Type("mp");
    ASSERT_TRUE(session.WaitFor(kMenuPPrompt));
    session.Type(c.typed);
    ASSERT_TRUE(session.WaitFor(kAck)) << c.lang;
    session.Type("qqq");
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(ReadFile(printer_), c.sent) << c.lang << " " << c.typed;
  }
}

TEST_F(FontloomBinaryTest, LongValueLeavesNoTraceBelowTheStatusRow) {
  PtySession session(WithPrinter());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kTopPrompt));
  session.Type("mp");
  ASSERT_TRUE(session.WaitFor(kMenuPPrompt));
  session.Type("a" + std::string(150, '6') + "\r");
  ASSERT_TRUE(session.WaitFor(kAck));
  session.Type("qqq");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_EQ(ReadFile(printer_), "\x1b&l" + std::string(150, '6') + "P");
  // The screen as it stood before the quit: menu P, after the value.
  std::string screen = session.screen();
  std::size_t quit = screen.rfind(kMenuLoopPrompt);
  ASSERT_NE(quit, std::string::npos);
  std::size_t menu_p = screen.rfind("\x1b[2J", screen.rfind("**MENU P**"));
  ScreenModel model;
  model.Feed(
      screen.substr(menu_p, screen.find("\x1b[2J", menu_p + 1) - menu_p));
  EXPECT_EQ(model.Row(1).substr(0, 10), "**MENU P**");
  EXPECT_EQ(model.Row(13), "Select A through V, <Q>uit.");
  for (int row = 14; row <= 17; ++row)
    EXPECT_EQ(model.Row(row), "") << "row " << row;
}

TEST_F(FontloomBinaryTest, ResumeAfterAStopDrawsTheScreenAgain) {
  PtySession session(WithPrinter());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kTopPrompt));
  session.Type("ma");
  ASSERT_TRUE(session.WaitFor(kMenuAPrompt));
  session.Type("c");
  ASSERT_TRUE(session.WaitFor(kAck));
  session.Type("\x1a");  // Ctrl-Z
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (session.State() != 'T' && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(session.State(), 'T');
  kill(session.job(), SIGCONT);
  // Without a key: the menu, its prompt, the cursor where it was.
  ASSERT_TRUE(session.WaitFor(kCls + "**MENU A**"));
  ASSERT_TRUE(session.WaitFor(kMenuAPrompt + kAck));
  session.Type("q");
  ASSERT_TRUE(session.WaitFor(kMenuLoopPrompt));
  session.Type("qq");
  EXPECT_EQ(session.Wait(), 0);
  // Nothing more went to the printer.
  EXPECT_EQ(ReadFile(printer_), "\x1b&l1O\x1b(8U\x1b(s0p16.66h8.5v0s-1b0T");
}

TEST_F(FontloomBinaryTest, HelpAndVersionOpenNoDevice) {
  std::string never = Path("never-created.prn");
  Piped help = RunPiped("", {{"DEVICE_LPT1", never}}, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.screen.rfind("usage: fontloom", 0), 0u) << help.screen;
  EXPECT_NE(help.screen.find("DEVICE_"), std::string::npos);
  EXPECT_NE(help.screen.find("fontloom(1)"), std::string::npos);
  Piped version = RunPiped("", {{"DEVICE_LPT1", never}}, {"x", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.screen, "fontloom " + std::string(kProjectVersion) + "\n");
  EXPECT_NE(access(never.c_str(), F_OK), 0);
}

TEST_F(FontloomBinaryTest, OutsideStopAndContinueBringRawModeAndTheScreenBack) {
  PtySession session(WithPrinter());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.WaitFor(kTopPrompt));
  session.Type("mp");
  ASSERT_TRUE(session.WaitFor(kMenuPPrompt));
  // SIGSTOP cannot be caught: whoever stopped it (a shell, a debugger) may
  // have put the terminal's own settings back meanwhile.
  kill(session.job(), SIGSTOP);
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (session.State() != 'T' && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(session.State(), 'T');
  session.Restore();
  ASSERT_FALSE(IsRaw(session.Settings()));
  kill(session.job(), SIGCONT);
  ASSERT_TRUE(session.WaitFor(kCls + "**MENU P**"));
  ASSERT_TRUE(session.WaitFor(kMenuPPrompt));
  EXPECT_TRUE(IsRaw(session.Settings()));
  session.Type("f");  // a key, not a line: raw mode it is
  ASSERT_TRUE(session.WaitFor(kAck));
  session.Type("qqq");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_EQ(ReadFile(printer_),
            "\x1b"
            "9");
}

}  // namespace
