// Runs a small program under the fault injection library, which calls
// each wrapped entry point as told and reports how each call went.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/files.h"
#include "testing/program_run.h"

namespace printer_testing {
namespace {

RunResult probe(const std::string& faults,
                const std::vector<std::string>& calls,
                const std::string& program = "") {
  return run_program(Program{.binary = FAULT_PROBE,
                             .arguments = calls,
                             .faults = faults,
                             .fault_program = program});
}

std::string lines(const std::vector<std::string>& reports) {
  std::string text;
  for (const std::string& report : reports) text += report + "\n";
  return text;
}

TEST(FaultInjectionTest, EachRuleFailsTheCallsItCounts) {
  struct Case {
    std::string faults;
    std::vector<std::string> calls;
    std::vector<std::string> reports;
  } cases[] = {
      {"write:2:EINTR",
       {"write", "write", "write"},
       {"write 10", "write EINTR", "write 10"}},
      {"write:2+:EIO",
       {"write", "write", "write", "write"},
       {"write 10", "write EIO", "write EIO", "write EIO"}},
      {"write:1:short,write:2:short,write:3:short",
       {"write=9", "write=1", "write=0"},
       {"write 5", "write 1", "write 0"}},
      {"send:1:short,send:2:EPIPE",
       {"send=10", "send", "send"},
       {"send 5", "send EPIPE", "send 10"}},
      {"read:2:EINTR,read:3:EIO",
       {"read", "__read_chk", "read"},
       {"read 10", "__read_chk EINTR", "read EIO"}},
      {"poll:1:EINTR,poll:3:ENOMEM",
       {"__poll_chk", "poll", "poll"},
       {"__poll_chk EINTR", "poll 1", "poll ENOMEM"}},
      {"connect:1:ECONNREFUSED,connect:3:ETIMEDOUT",
       {"connect", "connect", "connect"},
       {"connect ECONNREFUSED", "connect ok", "connect ETIMEDOUT"}},
      // Interrupted, or in progress, the connection is made all the same.
      {"connect:1:EINTR,connect:2:EINPROGRESS",
       {"connect", "connect"},
       {"connect EINTR, connected", "connect EINPROGRESS, connected"}},
      // A failed close has released the descriptor all the same.
      {"close:1:EIO,close:2:EINTR",
       {"close", "close", "close"},
       {"close EIO", "close EINTR", "close ok"}},
      {"tcsetattr:1:EIO",
       {"tcsetattr", "tcsetattr"},
       {"tcsetattr EIO", "tcsetattr ok"}},
      // A terminal's drain, by either way in; no other ioctl counts.
      {"tcdrain:1:EIO,tcdrain:3:EINTR",
       {"ioctl-get", "ioctl-drain", "ioctl-get", "tcdrain", "tcdrain",
        "ioctl-drain"},
       {"ioctl-get ok", "ioctl-drain EIO", "ioctl-get ok", "tcdrain ok",
        "tcdrain EINTR", "ioctl-drain ok"}},
      {"fork:1:EAGAIN", {"fork", "fork"}, {"fork EAGAIN", "fork ok"}},
      {"waitpid:1:EINTR,waitpid:2:ECHILD",
       {"waitpid", "waitpid", "waitpid"},
       {"waitpid EINTR", "waitpid ECHILD", "waitpid ok"}},
      // Several kinds at once, each counted on its own; a number for an
      // errno.
      {"write:1:EINTR,close:1:5",
       {"close", "write", "write"},
       {"close EIO", "write EINTR", "write 10"}},
      // A skipped call is not made, and says it succeeded: a write of
      // nothing.
      {"write:2:skip",
       {"write", "write", "write"},
       {"write 10", "write 0", "write 10"}},
      {"tcsetattr:1:skip", {"tcsetattr"}, {"tcsetattr ok"}},
      // What creates a file keeps its mode.
      {"open:3+:EACCES",
       {"create", "createat", "open"},
       {"create 640", "createat 640", "open EACCES"}},
      // The calls of a job's delivery and of a change of user.
      {"splice:1:short,splice:2:EAGAIN",
       {"splice=9", "splice", "splice"},
       {"splice 5", "splice EAGAIN", "splice 10"}},
      {"pipe2:1:EMFILE,dup2:2:EBADF,signalfd:1:ENOMEM",
       {"pipe2", "pipe2", "dup2", "dup2", "signalfd", "signalfd"},
       {"pipe2 EMFILE", "pipe2 ok", "dup2 ok", "dup2 EBADF", "signalfd ENOMEM",
        "signalfd ok"}},
      {"lseek:2:ESPIPE",
       {"lseek", "lseek64", "lseek"},
       {"lseek 0", "lseek64 ESPIPE", "lseek 0"}},
      {"setgroups:1:EPERM,setgid:1:EPERM,setuid:2:EAGAIN",
       {"setgroups", "setgid", "setgid", "setuid", "setuid"},
       {"setgroups EPERM", "setgid EPERM", "setgid ok", "setuid ok",
        "setuid EAGAIN"}},
      // A change of user that is not made, and seems to have been.
      {"setgroups:1:skip,setuid:1:skip",
       {"setgroups", "setuid"},
       {"setgroups ok", "setuid ok"}},
  };
  for (const Case& c : cases) {
    RunResult result = probe(c.faults, c.calls);
    EXPECT_EQ(result.status, 0) << c.faults << "\n" << result.err;
    EXPECT_EQ(result.out, lines(c.reports)) << c.faults;
  }
}

TEST(FaultInjectionTest, ChildRulesFollowIntoForkedChildrenUntilTheyExec) {
  struct Case {
    std::string faults;
    std::vector<std::string> calls;
    std::vector<std::string> reports;
  } cases[] = {
      // Each child counts its own calls from its fork; the process itself
      // is left alone.
      {"child/write:1:EIO",
       {"child-write", "write", "child-write", "write"},
       {"child-write EIO", "write 10", "child-write EIO", "write 10"}},
      {"child/setuid:1:EPERM,child/write:2:short",
       {"setuid", "child-setuid", "child-write"},
       {"setuid ok", "child-setuid EPERM", "child-write 10"}},
      // And their children, the same.
      {"child/write:1+:EIO",
       {"grandchild-write", "child-write"},
       {"grandchild-write EIO", "child-write EIO"}},
      // The program a child runs is a process of its own: the process
      // itself again here, by its name.
      {"child/write:1+:EIO", {"exec-write"}, {"exec-write 10"}},
      {"write:1:EINTR",
       {"exec-write", "write"},
       {"exec-write EINTR", "write EINTR"}},
      // Both kinds at once, each in its place.
      {"write:1:EIO,child/write:1:EINTR",
       {"child-write", "write"},
       {"child-write EINTR", "write EIO"}},
  };
  for (const Case& c : cases) {
    RunResult result = probe(c.faults, c.calls);
    EXPECT_EQ(result.status, 0) << c.faults << "\n" << result.err;
    EXPECT_EQ(result.out, lines(c.reports)) << c.faults;
  }
}

TEST(FaultInjectionTest, AProcessCanBePickedByItsExecutable) {
  // A name that is not the process's, as a print server gives its
  // backends: the executable picks it, by its path or its file name.
  struct Case {
    std::string program, executable;
    std::string expected;
  } cases[] = {
      {"", FAULT_PROBE, "write EIO\n"},
      {"", "fault_probe", "write EIO\n"},
      {"", "/elsewhere/fault_probe", "write 10\n"},
      {"", "velmark", "write 10\n"},
      // Both marks, when both are given.
      {"fault_probe", "fault_probe", "write EIO\n"},
      {"velmark", "fault_probe", "write 10\n"},
  };
  for (const Case& c : cases) {
    RunResult result = run_program(Program{.binary = FAULT_PROBE,
                                           .arguments = {"write"},
                                           .faults = "write:1:EIO",
                                           .fault_program = c.program,
                                           .fault_executable = c.executable});
    EXPECT_EQ(result.out, c.expected) << c.program << " " << c.executable;
  }
  // Started under another name, by a shell that runs it in its place.
  RunResult renamed = run_program(
      Program{.binary = "/bin/sh",
              .arguments = {"-c", "echo from the shell; exec \"$0\" write",
                            FAULT_PROBE},
              .faults = "write:1+:EIO",
              .fault_executable = FAULT_PROBE});
  EXPECT_EQ(renamed.out, "from the shell\nwrite EIO\n");
}

TEST(FaultInjectionTest, LateCallsAreMadeAndComeBackLate) {
  RunResult late = probe("write:2:late=300,fork:1:late=300,tcdrain:1:late=300",
                         {"write", "write", "fork", "ioctl-drain"});
  EXPECT_EQ(late.status, 0) << late.err;
  EXPECT_EQ(late.out,
            lines({"write 10", "write 10", "fork ok", "ioctl-drain ok"}));
  EXPECT_GE(late.seconds, 0.9);
  RunResult refused = probe("write:1:late=x", {"write"});
  EXPECT_EQ(refused.status, 125);
}

TEST(FaultInjectionTest, EveryEntryPointOfOpenCountsAsOpen) {
  const std::vector<std::string> entries = {"open",       "open64", "__open_2",
                                            "__open64_2", "openat", "openat64",
                                            "__openat_2"};
  for (std::size_t nth = 1; nth <= entries.size(); ++nth) {
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < entries.size(); ++i)
      expected.push_back(entries[i] + (i + 1 == nth ? " EACCES" : " ok"));
    RunResult result =
        probe("open:" + std::to_string(nth) + ":EACCES", entries);
    EXPECT_EQ(result.out, lines(expected)) << "open " << nth;
  }
}

TEST(FaultInjectionTest, OnlyTheNamedProgramItselfIsAffected) {
  // Another program's name: nothing fails.
  RunResult other = probe("write:1+:EIO", {"write", "close"}, "velmark");
  EXPECT_EQ(other.out, lines({"write 10", "close ok"}));
  // What the program forks runs as usual.
  RunResult forked = probe("write:1+:EIO", {"child-write", "write"});
  EXPECT_EQ(forked.out, lines({"child-write 10", "write EIO"}));
  // A shell before it inherits the library, and is left alone; its own
  // echo is a write like any other.
  RunResult shell = run_program(Program{
      .binary = "/bin/sh",
      .arguments = {"-c", "echo from the shell; exec " FAULT_PROBE " write"},
      .faults = "write:1+:EIO",
      .fault_program = "fault_probe"});
  EXPECT_EQ(shell.out, "from the shell\nwrite EIO\n");
}

// A parallel port's status lines, read by LPGETSTATUS: a printer out of
// paper, off line or in error, on any descriptor (here /dev/null, which
// has no lines and says ENOTTY when no rule applies); with @FILE only
// while the file is there, so that a test can put the paper back.
TEST(FaultInjectionTest, TheLpStatusRuleReadsAPrintersStatusLines) {
  TemporaryFolder folder;
  std::string paper_out = folder.path("paper-out");
  write_file(paper_out, "");
  struct Case {
    std::string faults;
    std::vector<std::string> reports;
  } cases[] = {
      {"lpstatus:2:paper-out",
       {"lpstatus ENOTTY", "lpstatus 0x30", "lpstatus ENOTTY"}},
      {"lpstatus:1+:offline",
       {"lpstatus 0x40", "lpstatus 0x40", "lpstatus 0x40"}},
      {"lpstatus:3:error",
       {"lpstatus ENOTTY", "lpstatus ENOTTY", "lpstatus 0x50"}},
      {"lpstatus:1+:paper-out@" + paper_out,
       {"lpstatus 0x30", "lpstatus 0x30", "lpstatus 0x30"}},
      {"lpstatus:1+:paper-out@" + folder.path("no-such-file"),
       {"lpstatus ENOTTY", "lpstatus ENOTTY", "lpstatus ENOTTY"}},
  };
  for (const Case& c : cases) {
    RunResult result = probe(c.faults, {"lpstatus", "lpstatus", "lpstatus"});
    EXPECT_EQ(result.status, 0) << c.faults << "\n" << result.err;
    EXPECT_EQ(result.out, lines(c.reports)) << c.faults;
  }
}

TEST(FaultInjectionTest, RulesThatCannotBeReadStopTheProgram) {
  const char* const refused[] = {
      "",
      "write",
      "write:1",
      "write:0:EIO",
      "write:x:EIO",
      "write:1:ENOPE",
      "nosuch:1:EIO",
      "read:1:short",
      "write:1:EIO,",
      "write:1:EIO;close:1:EIO",
      "write:+:EIO",
      // What a rule would ask and the wrapper cannot do.
      "connect:1:skip",
      "close:1:skip",
      "fork:1:skip",
      "read:1:late=100",
      "send:1:late=100",
      "signalfd:1:skip",
      "read:1:short",
      "child/",
      "child/nosuch:1:EIO",
      "parent/write:1:EIO",
      "lpstatus:1:EIO",
      "lpstatus:1:paper-out@",
  };
  for (const char* faults : refused) {
    // As a variable: an empty Program::faults is no fault injection.
    RunResult result = run_program(Program{.binary = FAULT_PROBE,
                                           .arguments = {"write"},
                                           .set = {{"FAULT_INJECT", faults}}});
    EXPECT_EQ(result.status, 125) << faults;
    EXPECT_EQ(result.out, "") << faults;
    EXPECT_EQ(result.err.rfind("fault injection: FAULT_INJECT=\"" +
                                   std::string(faults) + "\": ",
                               0),
              0u)
        << result.err;
  }
}

}  // namespace
}  // namespace printer_testing
