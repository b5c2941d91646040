// Another program started as the start says: its gate, its group, its
// signals, its descriptors, its own step, its end; and the steps a child
// takes to run as another user, or guarded when it keeps root.
#include "device_io/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "device_io/signals.h"
#include "device_io/testing/device_tests.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

using printer_testing::eventually;
using printer_testing::exists;
using printer_testing::in_child_process;
using printer_testing::read_file;
using printer_testing::TemporaryFolder;

// "sh -c SCRIPT", held for the start.
struct Shell {
  explicit Shell(std::string text) : script(std::move(text)) {
    argv = {"sh", "-c", script.c_str(), nullptr};
  }
  ChildStart Start() const {
    return {.path = "/bin/sh", .argv = const_cast<char* const*>(argv.data())};
  }
  std::string script;
  std::vector<const char*> argv;
};

// Started, its input closed, waited for: its wait status, or -1.
int RunToEnd(const ChildStart& start) {
  ChildProcess child;
  OwnedFd input;
  Reason why;
  if (!child.Start(start, input, &why)) return -1;
  input.Reset();
  if (!child.Go(&why)) return -1;
  if (!child.Wait({"", "", WaitKind::kCommandEnd}, nullptr, why)) return -1;
  return child.status();
}

TEST(ChildProcessTest, AGatedChildRunsOnlyOnceLetGo) {
  TemporaryFolder folder;
  std::string ran = folder.path("ran");
  Shell shell("echo ran > '" + ran + "'");
  ChildStart start = shell.Start();
  start.gated = true;
  // Let go without running: it ends having run nothing.
  ChildProcess abandoned;
  OwnedFd input;
  ASSERT_TRUE(abandoned.Start(start, input, nullptr));
  input.Reset();
  abandoned.Abandon();
  EXPECT_TRUE(abandoned.ended());
  EXPECT_EQ(abandoned.status(), 0);
  EXPECT_FALSE(exists(ran));
  // Let run: it runs.
  EXPECT_EQ(RunToEnd(start), 0);
  EXPECT_EQ(read_file(ran), "ran\n");
}

TEST(ChildProcessTest, WhatItLeavesInItsPipeIsCountedAndCanBeTakenOut) {
  // Held at its gate while the bytes go in, so that it ends without
  // reading them; kept by an owner that watches it by other means too.
  Shell shell("exit 3");
  for (bool unwatched : {false, true}) {
    ChildStart start = shell.Start();
    start.gated = true;
    start.keep_reader_unwatched = unwatched;
    ChildProcess child;
    OwnedFd input;
    ASSERT_TRUE(child.Start(start, input, nullptr));
    ASSERT_TRUE(WriteFully(input.get(), "0123456789", 10, nullptr));
    ASSERT_TRUE(child.Go(nullptr));
    Reason why;
    ASSERT_TRUE(child.Wait({"", "", WaitKind::kCommandEnd}, nullptr, why));
    EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 3);
    // Where it can be watched, or kept all the same.
    if (child.watch_fd() >= 0 || unwatched) {
      EXPECT_EQ(child.Unread(), 10u);
    }
    input.Reset();
    child.DiscardUnread();
    EXPECT_EQ(child.Unread(), 0u);
  }
}

TEST(ChildProcessTest, ItStaysInOurProcessGroupUnlessItHasOneOfItsOwn) {
  TemporaryFolder folder;
  std::string stat = folder.path("stat");
  Shell shell("cat /proc/self/stat > '" + stat + "'");
  for (bool own : {false, true}) {
    ChildStart start = shell.Start();
    start.own_group = own;
    ASSERT_EQ(RunToEnd(start), 0);
    long group = printer_testing::parse_process_stat(read_file(stat)).group;
    EXPECT_EQ(group == static_cast<long>(getpgrp()), !own) << own;
  }
}

TEST(ChildProcessTest, ItRunsWithTheSignalsItsStartSays) {
  // SIGTERM blocked and SIGHUP ignored here, as a job or nohup has them:
  // at their defaults in the child when its start says so.
  std::string said = in_child_process([] {
    TemporaryFolder folder;
    std::string status = folder.path("status");
    // Run straight, as a shell would change its mask; its output the file.
    const char* const grep[] = {"grep", "-E", "^Sig(Blk|Ign)",
                                "/proc/self/status", nullptr};
    int out = open(status.c_str(), O_WRONLY | O_CREAT, 0600);
    if (out < 0 || dup2(out, STDOUT_FILENO) != STDOUT_FILENO)
      return std::string("no output");
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_DFL);
    std::string text;
    for (const SignalPlan* signals :
         {&kPrintServerBackendSignals,
          static_cast<const SignalPlan*>(nullptr)}) {
      ChildStart start{.path = "/bin/grep",
                       .argv = const_cast<char* const*>(grep)};
      start.signals = signals;
      if (ftruncate(STDOUT_FILENO, 0) != 0 ||
          lseek(STDOUT_FILENO, 0, SEEK_SET) != 0)
        return std::string("no output");
      if (RunToEnd(start) != 0) return std::string("did not run");
      text += read_file(status);
    }
    return text;
  });
  EXPECT_EQ(said,
            "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n"
            "SigBlk:\t0000000000004000\nSigIgn:\t0000000000000001\n");
}

TEST(ChildProcessTest, OnlyTheDescriptorsAskedForReachIt) {
  // One of ours left open on exec, as a library might leave it.
  std::string said = in_child_process([] {
    TemporaryFolder folder;
    std::string listed = folder.path("listed");
    Shell shell("ls /proc/self/fd > '" + listed + "'");
    int open_on_exec = open("/dev/null", O_RDONLY);
    if (open_on_exec < 0 || dup2(open_on_exec, 9) != 9)
      return std::string("no descriptor");
    std::string text;
    for (int below : {0, 5}) {
      ChildStart start = shell.Start();
      start.only_descriptors_below = below;
      if (RunToEnd(start) != 0) return std::string("did not run");
      // Its own descriptor of the listing is one more.
      std::string fds = "\n" + read_file(listed);
      text += fds.find("\n9\n") != std::string::npos ? "9 " : "none ";
    }
    return text;
  });
  EXPECT_EQ(said, "9 none ");
}

TEST(ChildProcessTest, ItsOwnStepRunsBeforeTheExecAndAFailedExecSaysSo) {
  TemporaryFolder folder;
  std::string where = folder.path("where");
  Shell shell("pwd > '" + where + "'");
  ChildStart start = shell.Start();
  start.context = folder.path().c_str();
  start.in_child = [](const ChildRun& run) {
    if (chdir(static_cast<const char*>(run.start.context)) != 0) _exit(8);
  };
  ASSERT_EQ(RunToEnd(start), 0);
  EXPECT_EQ(read_file(where), folder.path() + "\n");

  std::string said = in_child_process([&] {
    std::string error = folder.path("error");
    int fd = open(error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, STDERR_FILENO) != STDERR_FILENO)
      return std::string();
    ChildStart none{.path = "/nonexistent/program",
                    .argv = shell.Start().argv,
                    .start_failed =
                        [](const ChildStart&, int reason) {
                          if (reason == ENOENT)
                            WriteFully(STDERR_FILENO, "cannot run it\n", 14,
                                       nullptr);
                        },
                    .exec_failed_status = 9};
    int status = RunToEnd(none);
    return std::to_string(WEXITSTATUS(status)) + " " + read_file(error);
  });
  EXPECT_EQ(said, "9 cannot run it\n");
}

TEST(ChildProcessTest, OneThatWillNotEndIsSignalledAndReaped) {
  // cat reads its input, which we hold open.
  Shell shell("exec cat > /dev/null");
  ChildProcess child;
  OwnedFd input;
  ASSERT_TRUE(child.Start(shell.Start(), input, nullptr));
  EXPECT_FALSE(child.HasEnded(nullptr));
  EXPECT_TRUE(child.Signal(SIGKILL));
  child.Reap();
  EXPECT_TRUE(child.ended());
  EXPECT_TRUE(WIFSIGNALED(child.status()) &&
              WTERMSIG(child.status()) == SIGKILL);
  EXPECT_FALSE(child.Signal(SIGKILL));  // gone
}

TEST(ChildProcessTest, BecomeUserLeavesRootWithTheGroupAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "root gives up root";
  struct Case {
    uid_t uid;
    std::string expected;  // uid gid groups, and whether root came back
  } cases[] = {
      {65534, "65534 65534 65534 root no more"},
      // Root kept, with the group alone.
      {0, "0 65534 65534 root"},
  };
  for (const Case& c : cases) {
    std::string said = in_child_process([&] {
      if (!BecomeUser(c.uid, 65534)) return std::string("refused");
      gid_t groups[8];
      int count = getgroups(8, groups);
      std::string text =
          std::to_string(getuid()) + " " + std::to_string(getgid()) + " ";
      for (int i = 0; i < count; ++i) text += std::to_string(groups[i]) + " ";
      return text + (setuid(0) == 0 ? "root" : "root no more");
    });
    EXPECT_EQ(said, c.expected);
  }
}

TEST(ChildProcessTest, AGuardedChildThatKeepsRootEndsWithUs) {
  if (geteuid() != 0) GTEST_SKIP() << "only root keeps root";
  TemporaryFolder folder;
  std::string pid_file = folder.path("pid");
  // How it ended is how the guard ends.
  struct Case {
    std::string script;
    bool exited;
    int value;
  } cases[] = {{"exit 7", true, 7}, {"kill -TERM $$", false, SIGTERM}};
  for (const Case& c : cases) {
    Shell shell(c.script);
    ChildStart start = shell.Start();
    start.gated = true;
    start.in_child = GuardChild;
    int status = RunToEnd(start);
    EXPECT_EQ(WIFEXITED(status), c.exited) << c.script;
    EXPECT_EQ(c.exited ? WEXITSTATUS(status) : WTERMSIG(status), c.value);
  }
  // We give up root, which leaves us no way to signal it; our end ends
  // it, one that would not end by itself.
  Shell shell("echo $$ > '" + pid_file + ".part'; mv '" + pid_file +
              ".part' '" + pid_file + "'; exec sleep 100000");
  std::string said = in_child_process([&] {
    ChildStart start = shell.Start();
    start.gated = true;
    start.in_child = GuardChild;
    // Held until this process ends, as a job holds them.
    static ChildProcess child;
    static OwnedFd input;
    if (!child.Start(start, input, nullptr) || !child.Go(nullptr))
      return std::string("no start");
    if (!eventually([&] { return exists(pid_file); }))
      return std::string("it did not start");
    pid_t guarded = std::stoi(read_file(pid_file));
    if (!BecomeUser(65534, 65534)) return std::string("root kept");
    return kill(guarded, SIGKILL) == -1 && errno == EPERM
               ? std::string("out of reach")
               : std::string("still ours");
  });
  EXPECT_EQ(said, "out of reach");
  ASSERT_TRUE(exists(pid_file));
  pid_t guarded = std::stoi(read_file(pid_file));
  bool gone =
      eventually([&] { return kill(guarded, 0) == -1 && errno == ESRCH; });
  EXPECT_TRUE(gone) << "the guarded child is left";
  if (!gone) kill(guarded, SIGKILL);
}

}  // namespace
}  // namespace device_io
