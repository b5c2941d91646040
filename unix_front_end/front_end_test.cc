// What every front end does alike: its start, its answers to a command line
// that asks for no run, and the rows of -o and -p.
#include "unix_front_end/front_end.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <string>

#include "device_io/signals.h"
#include "device_io/standard_descriptors.h"
#include "device_io/wait_notice.h"
#include "project_version.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace unix_front_end {
namespace {

std::string Disposition(int signal_number) {
  struct sigaction action {};
  sigaction(signal_number, nullptr, &action);
  if (action.sa_handler == SIG_IGN) return "ignored";
  return action.sa_handler == SIG_DFL ? "default" : "handled";
}

// A front end that knows nothing but its name, as HACKING.md's recipe
// makes one, or its name and a plan whose ending signals come with its
// commands, started in a child of its own: what it starts with, then what
// it said on the standard error.
TEST(StartTest, GivesEveryFrontEndItsDescriptorsSignalsAndWaitNotices) {
  printer_testing::TemporaryFolder folder;
  std::string said = folder.path("said");
  constexpr device_io::SignalPlan kEndingWithCommands = {
      .at_start = device_io::SignalStep::kDevices,
      .once_a_command_starts = device_io::SignalStep::kEnding};
  struct Case {
    Program program;
    std::string ending_signal;  // once a command has started
  } cases[] = {
      {{.name = "newtool"}, "default"},
      {{.name = "newtool", .signals = kEndingWithCommands}, "handled"}};
  for (const Case& c : cases) {
    std::string outcome = printer_testing::in_child_process([&] {
      int file = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(file, STDERR_FILENO);
      close(file);
      close(STDOUT_FILENO);
      signal(SIGPIPE, SIG_DFL);
      signal(SIGCHLD, SIG_IGN);  // as a careless parent leaves it
      Start(c.program);
      std::string started = fcntl(STDOUT_FILENO, F_GETFD) >= 0 &&
                                    device_io::WasClosedAtStart(STDOUT_FILENO)
                                ? "output open"
                                : "output closed";
      for (int signal_number : {SIGPIPE, SIGXFSZ, SIGCHLD})
        started += " " + Disposition(signal_number);
      device_io::WaitNotice("lpt1", "|lp", device_io::WaitKind::kData).Say();
      device_io::CommandStarted(99999);
      started += " " + Disposition(SIGTERM);
      device_io::CommandEnded(99999);
      return started + "|" + printer_testing::read_file(said);
    });
    EXPECT_EQ(outcome, "output open ignored ignored default " +
                           c.ending_signal +
                           "|newtool: lpt1: |lp: waiting for the printer to "
                           "take the data\n")
        << c.ending_signal;
  }
}

// What the streams were given; a broken output takes nothing.
struct Streams {
  bool output_broken = false;
  std::string output, error;
  bool WriteStandardOutput(std::string_view text, device_io::Reason& why) {
    if (output_broken) {
      why.SetErrno(EPIPE);
      return false;
    }
    output += text;
    return true;
  }
  void WriteStandardError(std::string_view text) { error += text; }
};

constexpr Program kProgram = {
    .name = "prog",
    .write_help = [](HelpText& text) { text.Append("the help\n"); },
    .write_usage = [](UsageText& text) { text.Append("usage: prog\n"); },
};

TEST(AnswerTest, EachRequestButARunIsAnsweredOnItsStream) {
  const std::string version = std::string("prog ") + kProjectVersion + "\n";
  const std::string lost = "prog: standard output: Broken pipe\n";
  struct Case {
    Request request;
    bool with_usage;
    bool output_broken;
    bool answered;
    int status;
    std::string output, error;
  } cases[] = {
      {Request::kRun, false, false, false, -1, "", ""},
      {Request::kHelp, false, false, true, 0, "the help\n", ""},
      {Request::kVersion, false, false, true, 0, version, ""},
      {Request::kRefused, false, false, true, kUsageStatus, "",
       "prog: option '-x\\n' is wrong\n"},
      {Request::kRefused, true, false, true, kUsageStatus, "",
       "prog: option '-x\\n' is wrong\nusage: prog\n"},
      // A help or a version that is lost is no success.
      {Request::kHelp, false, true, true, 1, "", lost},
      {Request::kVersion, false, true, true, 1, "", lost},
      {Request::kRefused, true, true, true, kUsageStatus, "",
       "prog: option '-x\\n' is wrong\nusage: prog\n"},
  };
  for (const Case& c : cases) {
    Refusal refusal;
    refusal.Text("option ").Typed("-x\n").Text(" is wrong").with_usage =
        c.with_usage;
    Streams streams;
    streams.output_broken = c.output_broken;
    int status = -1;
    EXPECT_EQ(Answered(kProgram, c.request, refusal, streams, status),
              c.answered);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(streams.output, c.output);
    EXPECT_EQ(streams.error, c.error);
  }
}

inline constexpr std::string_view kDevice = "lpt9";
inline constexpr std::string_view kBefore = "later, ";
inline constexpr std::string_view kAfter = ", in the\nsame run";

// Each program gives its part: its default device's name, and what it
// says of when the files go.
TEST(SharedRowsTest, OutputAndPrintTakeTheProgramsOwnText) {
  constexpr auto rows = std::to_array<Option>({
      kOutputOption<kDevice>,
      kPrintOption<>,
      kPrintOption<kBefore, kAfter>,
  });
  std::string text;
  auto write = [&](std::string_view piece) { text += piece; };
  WriteUsage(write, "prog", std::span(rows).first(2), "");
  WriteOptionLines(write, rows, 18);
  EXPECT_EQ(text,
            "usage: prog [-o DEST] [-p FILE]...\n"
            "       prog\n"
            "  -o, --output=DEST send to DEST, not lpt9: a device name,\n"
            "                    socket://HOST[:PORT], a file (emptied "
            "first),\n"
            "                    or - for standard output\n"
            "  -p, --print=FILE  send FILE unchanged; - is standard input\n"
            "  -p, --print=FILE  later, send FILE unchanged, in the\n"
            "                    same run; - is standard input\n");
  EXPECT_EQ(rows[0].wanted, "a destination");
  EXPECT_EQ(rows[1].wanted, "a file");
}

}  // namespace
}  // namespace unix_front_end
