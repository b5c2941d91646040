#include "device_io/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "device_io/testing/planned_signals.h"
#include "testing/program_run.h"
#include "testing/signal_masks.h"

namespace device_io {
namespace {

using namespace device_io::test;
using printer_testing::in_child_process;

// A program's whose every way out is its own, from the start (fontloom's).
constexpr SignalPlan kEndingFromTheStart = {.at_start = SignalStep::kEnding |
                                                        SignalStep::kRealTime |
                                                        SignalStep::kFaults};

// What the steps of the list say, in the order they are done.
int said = -1;
void Say(const char* text) {
  ssize_t ignored = write(said, text, std::char_traits<char>::length(text));
  (void)ignored;
}

// Runs body in a process of its own, which is to end by a signal, and
// gives how it ended and what it said: "signal N: TEXT".
std::string EndOf(const std::function<void()>& body) {
  return in_child_process([&]() -> std::string {
    int ends[2];
    if (pipe(ends) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
      close(ends[0]);
      said = ends[1];
      body();
      _exit(0);
    }
    close(ends[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFSIGNALED(status))
      return "exit " + std::to_string(WEXITSTATUS(status)) + ": " + text;
    return "signal " + std::to_string(WTERMSIG(status)) + ": " + text;
  });
}

TEST(SignalsTest, EndOfRunListIsDoneInItsOrderThenTheSignalEnds) {
  std::string end = EndOf([] {
    int destination = open("/dev/null", O_WRONLY | O_CLOEXEC);
    CloseAtEnd(destination);
    // Only once the destination is closed.
    static int closed;
    closed = destination;
    RestoreAtEnd(
        [] { Say(fcntl(closed, F_GETFD) < 0 ? "closed, " : "open, "); });
    WriteAtEnd([](void* text) { Say(static_cast<const char*>(text)); },
               const_cast<char*>("restored, written"));
    StartSignals(kEndingFromTheStart);
    kill(getpid(), SIGTERM);
    Say(", went on");
  });
  EXPECT_EQ(
      end, "signal " + std::to_string(SIGTERM) + ": closed, restored, written");
}

TEST(SignalsTest, SignalIgnoredAtTheStartStaysIgnored) {
  std::string end = EndOf([] {
    signal(SIGUSR1, SIG_IGN);
    WriteAtEnd([](void*) { Say("written"); }, nullptr);
    StartSignals(kEndingFromTheStart);
    kill(getpid(), SIGUSR1);
    Say("went on, ");
    kill(getpid(), SIGHUP);
  });
  EXPECT_EQ(end, "signal " + std::to_string(SIGHUP) + ": went on, written");
}

TEST(SignalsTest, FaultOnlyRestoresTheTerminal) {
  std::string end = EndOf([] {
    RestoreAtEnd([] { Say("restored"); });
    WriteAtEnd([](void*) { Say(", written"); }, nullptr);
    StartSignals(kEndingFromTheStart);
    kill(getpid(), SIGABRT);
  });
  EXPECT_EQ(end, "signal " + std::to_string(SIGABRT) + ": restored");
}

TEST(SignalsTest, PassingOnToCommandsComposesWithTheOtherSteps) {
  // The handlers from the start, or from the command's: either way the
  // list is done, and then the signal passed on.
  for (bool from_the_start : {true, false}) {
    std::string end = EndOf([from_the_start] {
      WriteAtEnd([](void*) { Say("written, "); }, nullptr);
      SignalPlan plan{.ending_passed_to_commands = true};
      (from_the_start ? plan.at_start : plan.once_a_command_starts) =
          SignalStep::kEnding;
      StartSignals(plan);
      // A command in a group of its own, which says how it ended.
      int ready[2];
      if (pipe(ready) != 0) return;
      pid_t command = fork();
      if (command == 0) {
        setpgid(0, 0);
        signal(SIGTERM, [](int) {
          Say("command ended");
          _exit(0);
        });
        close(ready[0]);
        close(ready[1]);  // its group and its handler are there
        for (;;) pause();
      }
      setpgid(command, command);
      close(ready[1]);
      char none;
      while (read(ready[0], &none, 1) < 0 && errno == EINTR) {
      }
      CommandStarted(command);
      kill(getpid(), SIGTERM);
    });
    // Passed on last: the command says its end after the other steps.
    EXPECT_EQ(end,
              "signal " + std::to_string(SIGTERM) + ": written, command ended")
        << end << " (handled from the "
        << (from_the_start ? "start)" : "command's start)");
  }
}

TEST(JobSignalsTest, BlockedSignalsArriveOnTheirDescriptorAndChildrenAreSeen) {
  // A SIGCHLD ignored as inherited is put back, so that a child's end is
  // seen and it can be waited for.
  std::string seen = in_child_process([] {
    signal(SIGCHLD, SIG_IGN);
    StartSignals({.at_start = SignalStep::kJobEvents});
    int events = SignalEventsDescriptor();
    if (events < 0) return std::string("no descriptor");
    std::string text;
    if (TakeArrivedSignals(events) != 0) text += "early ";
    kill(getpid(), SIGTERM);
    pid_t child = fork();
    if (child == 0) _exit(3);
    pollfd ready{events, POLLIN, 0};
    std::uint64_t arrived = 0;
    while ((arrived & SignalBit(SIGCHLD)) == 0 && poll(&ready, 1, 30000) > 0)
      arrived |= TakeArrivedSignals(events);
    int status = 0;
    if (arrived & SignalBit(SIGTERM)) text += "TERM ";
    if (arrived & SignalBit(SIGCHLD)) text += "CHLD ";
    if (waitpid(child, &status, 0) == child)
      text += std::to_string(WEXITSTATUS(status));
    close(events);
    return text;
  });
  EXPECT_EQ(seen, "TERM CHLD 3");
}

// What a process is given by its parent, set by hand: every other
// signal at its default and unblocked.
void Inherit(const SignalMasks& given) {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number == SIGKILL || signal_number == SIGSTOP) continue;
    SignalSet bit = signal_set({signal_number});
    signal(signal_number, (given.ignored & bit) != 0  ? SIG_IGN
                          : (given.caught & bit) != 0 ? [](int) {}
                                                      : SIG_DFL);
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if ((given.blocked & signal_set({signal_number})) != 0)
      sigaddset(&blocked, signal_number);
  }
  sigprocmask(SIG_SETMASK, &blocked, nullptr);
}

std::string Shown(const std::optional<SignalMasks>& masks) {
  if (!masks) return "no masks";
  std::ostringstream text;
  PrintTo(*masks, &text);
  return text.str();
}

// Each step at the moment its plan names, and at no other: the masks
// after the start and after each later moment in turn, from what the
// process was given; and whether the notices' timer and the events'
// descriptor are there.
TEST(SignalPlanTest, EachStepComesAtTheMomentItsPlanNamesAndNoOther) {
  const SignalSet kUser1 = signal_set({SIGUSR1});
  const SignalSet kTerm = signal_set({SIGTERM});
  const SignalSet kFontloomCaught =
      kEndingCaught | kRealTimeCaught | kFaultsCaught;
  struct Case {
    const char* name;
    SignalPlan plan;
    SignalMasks given;
    // At the start, once a command starts, the screen is taken, a wait
    // is timed.
    SignalMasks at[4];
    bool timer, events;
  } cases[] = {
      {"velmark's",
       {.at_start = SignalStep::kDevices,
        .once_a_command_starts = SignalStep::kEnding,
        .once_a_wait_is_timed = SignalStep::kNoticeTimer,
        .ending_passed_to_commands = true},
       {},
       {{.ignored = kDevicesIgnored},
        {.caught = kEndingCaught, .ignored = kDevicesIgnored},
        {.caught = kEndingCaught, .ignored = kDevicesIgnored},
        {.caught = kEndingCaught | kNoticeTimerCaught,
         .ignored = kDevicesIgnored}},
       true,
       false},
      // SIGUSR1 ignored by its caller (nohup) stays ignored.
      {"fontloom's",
       {.at_start = SignalStep::kDevices | SignalStep::kEnding |
                    SignalStep::kRealTime | SignalStep::kFaults,
        .once_the_screen_is_taken = SignalStep::kScreen,
        .once_a_wait_is_timed = SignalStep::kNoticeTimer},
       {.ignored = kUser1},
       {{.caught = kFontloomCaught & ~kUser1,
         .ignored = kDevicesIgnored | kUser1},
        {.caught = kFontloomCaught & ~kUser1,
         .ignored = kDevicesIgnored | kUser1},
        {.caught = (kFontloomCaught | kScreenCaught) & ~kUser1,
         .ignored = kDevicesIgnored | kUser1},
        {.caught =
             (kFontloomCaught | kScreenCaught | kNoticeTimerCaught) & ~kUser1,
         .ignored = kDevicesIgnored | kUser1}},
       true,
       false},
      {"the backends'",
       {.at_start = SignalStep::kJobEvents},
       {.ignored = signal_set({SIGCHLD})},
       {{.blocked = kJobEventsBlocked},
        {.blocked = kJobEventsBlocked},
        {.blocked = kJobEventsBlocked},
        {.blocked = kJobEventsBlocked}},
       false,
       true},
      // A command of velmark's, whose ending handler it still has until
      // its exec resets it.
      {"a shell command's",
       kShellCommandSignals,
       {.caught = kEndingCaught, .ignored = kDevicesIgnored},
       {{.caught = kEndingCaught, .ignored = kShellCommandIgnored},
        {.caught = kEndingCaught, .ignored = kShellCommandIgnored},
        {.caught = kEndingCaught, .ignored = kShellCommandIgnored},
        {.caught = kEndingCaught, .ignored = kShellCommandIgnored}},
       false,
       false},
      {"a printer's backend's",
       kPrintServerBackendSignals,
       {.caught = kUser1, .ignored = kDevicesIgnored, .blocked = kTerm},
       {{}, {}, {}, {}},
       false,
       false},
      // Started by a backend: the cancel stays blocked as it came.
      {"a guard's",
       kGuardSignals,
       {.blocked = kTerm},
       {{.blocked = kTerm | kChildrenEndBlocked},
        {.blocked = kTerm | kChildrenEndBlocked},
        {.blocked = kTerm | kChildrenEndBlocked},
        {.blocked = kTerm | kChildrenEndBlocked}},
       false,
       true},
      // Its framework's, whatever else it says.
      {"a framework's",
       {.owner = SignalOwner::kItsFramework,
        .at_start = SignalStep::kDevices | SignalStep::kJobEvents,
        .once_a_command_starts = SignalStep::kEnding,
        .once_the_screen_is_taken = SignalStep::kScreen,
        .once_a_wait_is_timed = SignalStep::kNoticeTimer},
       {.ignored = kUser1},
       {{.ignored = kUser1},
        {.ignored = kUser1},
        {.ignored = kUser1},
        {.ignored = kUser1}},
       false,
       false},
  };
  for (const Case& c : cases) {
    std::string seen = in_child_process([&c] {
      Inherit(c.given);
      std::string text;
      StartSignals(c.plan);
      text += Shown(printer_testing::signal_masks_of(getpid())) + "\n";
      CommandStarted(99999);
      text += Shown(printer_testing::signal_masks_of(getpid())) + "\n";
      ScreenTaken({});
      text += Shown(printer_testing::signal_masks_of(getpid())) + "\n";
      bool timer = NoticeTimerHandled();
      text += Shown(printer_testing::signal_masks_of(getpid())) + "\n";
      int events = SignalEventsDescriptor();
      if (events < 0 && errno != EINVAL)
        text += "no descriptor: " + std::to_string(errno);
      CommandEnded(99999);
      return text + (timer ? "timer" : "no timer") +
             (events >= 0 ? ", events" : ", no events");
    });
    std::string expected;
    for (const SignalMasks& masks : c.at) expected += Shown(masks) + "\n";
    expected += std::string(c.timer ? "timer" : "no timer") +
                (c.events ? ", events" : ", no events");
    EXPECT_EQ(seen, expected) << c.name;
  }
}

}  // namespace
}  // namespace device_io
