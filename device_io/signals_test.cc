#include "device_io/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "testing/program_run.h"

namespace device_io {
namespace {

using printer_testing::in_child_process;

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
    HandleEndingSignals();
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
    HandleEndingSignals();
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
    HandleEndingSignals();
    kill(getpid(), SIGABRT);
  });
  EXPECT_EQ(end, "signal " + std::to_string(SIGABRT) + ": restored");
}

TEST(SignalsTest, PassingOnToCommandsComposesWithTheOtherSteps) {
  // Both policies, either way round: neither takes the other's place.
  for (bool passing_first : {true, false}) {
    std::string end = EndOf([passing_first] {
      if (passing_first) PassEndingSignalsToCommands();
      WriteAtEnd([](void*) { Say("written, "); }, nullptr);
      HandleEndingSignals();
      if (!passing_first) PassEndingSignalsToCommands();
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
        << end << (passing_first ? " (passing first)" : " (passing last)");
  }
}

TEST(JobSignalsTest, BlockedSignalsArriveOnTheirDescriptorAndChildrenAreSeen) {
  // A SIGCHLD ignored as inherited is put back, so that a child's end is
  // seen and it can be waited for.
  std::string seen = in_child_process([] {
    signal(SIGCHLD, SIG_IGN);
    const int job[] = {SIGTERM, SIGCHLD};
    int events = BlockSignalsIntoDescriptor(job);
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

}  // namespace
}  // namespace device_io
