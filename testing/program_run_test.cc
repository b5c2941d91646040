/*
 * Starts small real commands (shell scripts, env, cat) through the harness and checks what they
 * report of their own arguments, environment, descriptors, signals and limits. Most tests follow
 * one path: build a Program, often with shell(), pass it to run_program, then compare the
 * RunResult. Where a test must act while the command runs, it holds a RunningProgram and collects
 * the result with wait_for_end. The harness's own failures are expected through gtest-spi, so a
 * missed deadline or a failed start counts as a pass there. Several tests change the state of the
 * test process itself (environment, SIGPIPE, an open descriptor) and put it back afterwards.
 */
#include "testing/program_run.h"

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/files.h"

namespace printer_testing {
namespace {

// The last "sh" becomes $0 of the script, so arguments a test appends later arrive as $1, $2 and
// so on; without it the first of them would be lost to $0.
Program shell(const std::string& script) {
  return Program{.binary = "/bin/sh", .arguments = {"-c", script, "sh"}};
}

TEST(ProgramRunTest, ArgumentsArriveAsGiven) {
  // printf uses its format again for each argument, so each arrives in brackets of its own: an
  // empty one shows as [], and one that was split or dropped would change the count.
  Program program = shell("printf '[%s]' \"$@\"");
  program.arguments.insert(program.arguments.end(), {"a b", "", "c\nd", "-x"});
  RunResult result = run_program(program);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "[a b][][c\nd][-x]");
  EXPECT_EQ(result.err, "");
}

TEST(ProgramRunTest, EnvironmentIsOursWithTheChangesAsked) {
  setenv("PRINTER_TESTING_KEPT", "kept", 1);
  setenv("PRINTER_TESTING_REPLACED", "old", 1);
  setenv("PRINTER_TESTING_REMOVED", "old", 1);
  setenv("PRINTER_TESTING_BOTH", "old", 1);
  // Removed and set: a fixture's defaults removed, a test's value set.
  Program program{.binary = "/usr/bin/env",
                  .set = {{"PRINTER_TESTING_REPLACED", "new"},
                          {"PRINTER_TESTING_ADDED", "a=b c"},
                          {"PRINTER_TESTING_BOTH", "set"}},
                  .unset = {"PRINTER_TESTING_REMOVED", "PRINTER_TESTING_BOTH"}};
  RunResult result = run_program(program);
  // Cleared before the checks, as later tests in this process hand on the same environment.
  for (const char* name : {"PRINTER_TESTING_KEPT", "PRINTER_TESTING_REPLACED",
                           "PRINTER_TESTING_REMOVED", "PRINTER_TESTING_BOTH"})
    unsetenv(name);
  EXPECT_EQ(result.status, 0);
  // With a newline in front, the first variable can be found by "\nNAME=" like the others, and a
  // name that merely ends the same way does not match.
  std::string out = "\n" + result.out;
  EXPECT_NE(out.find("\nPRINTER_TESTING_KEPT=kept\n"), std::string::npos);
  EXPECT_NE(out.find("\nPRINTER_TESTING_REPLACED=new\n"), std::string::npos);
  // env prints a name twice when the environment holds it twice, so this tells a replaced variable
  // from one added beside the old.
  EXPECT_EQ(out.find("PRINTER_TESTING_REPLACED=old"), std::string::npos);
  EXPECT_NE(out.find("\nPRINTER_TESTING_ADDED=a=b c\n"), std::string::npos);
  EXPECT_EQ(out.find("PRINTER_TESTING_REMOVED"), std::string::npos);
  EXPECT_NE(out.find("\nPRINTER_TESTING_BOTH=set\n"), std::string::npos);
  EXPECT_EQ(out.find("PRINTER_TESTING_BOTH=old"), std::string::npos);
  EXPECT_EQ(out.find("FAULT_INJECT"), std::string::npos);
}

TEST(ProgramRunTest, FaultsLoadTheLibraryForTheProgramAlone) {
  struct Case {
    std::string fault_program, fault_executable;
    std::string expected;  // FAULT_PROGRAM and FAULT_EXECUTABLE, as set
  } cases[] = {
      {"", "", "\nFAULT_PROGRAM=env\n"},
      {"velmark", "", "\nFAULT_PROGRAM=velmark\n"},
      // Picked by its executable alone: its name is no default.
      {"", "/x/velmark", "\nFAULT_EXECUTABLE=/x/velmark\n"},
      {"sh", "velmark", "\nFAULT_EXECUTABLE=velmark\nFAULT_PROGRAM=sh\n"},
  };
  for (const Case& c : cases) {
    // A rule for the 99th write, more than env is expected to make: the variables are there to
    // see, while env still ends with status 0.
    Program program{.binary = "/usr/bin/env",
                    .faults = "write:99:EIO",
                    .fault_program = c.fault_program,
                    .fault_executable = c.fault_executable};
    RunResult result = run_program(program);
    std::string out = "\n" + result.out;
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(
        out.find("\nLD_PRELOAD=" + std::string(fault_injection_library())),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("\nFAULT_INJECT=write:99:EIO\n"), std::string::npos);
    // Gathers these lines in the order env prints them, so the comparison also finds one that
    // should not be there, and the last case fixes the order of the two.
    std::string marks;
    std::stringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("FAULT_PROGRAM=") ||
          line.starts_with("FAULT_EXECUTABLE="))
        marks += "\n" + line;
    EXPECT_EQ(marks + "\n", c.expected);
    // AddressSanitizer stops a program when another library is loaded ahead of its runtime, as a
    // preloaded one is; this option turns that check off. No newline is asked for in front, since
    // the text stands inside a longer line.
    EXPECT_NE(out.find("verify_asan_link_order=0\n"), std::string::npos);
  }
  EXPECT_TRUE(exists(fault_injection_library()));
  // A process that gave up root loads it too, wherever the build lies.
  EXPECT_EQ(
      in_child_process(
          [] {
            return std::string(access(fault_injection_library(), R_OK) == 0
                                   ? "reachable"
                                   : strerror(errno));
          },
          true),
      "reachable");
}

TEST(ProgramRunTest, InputComesThroughAPipeOrIsNull) {
  // $$ is the shell's own process, so the link is that of the input it was given. A pipe reads
  // "pipe:[N]", which sed cuts to "pipe"; "/dev/null" has no colon and stays whole. It goes to the
  // standard error to keep it apart from cat's copy.
  const std::string report = "cat; readlink /proc/$$/fd/0 | sed 's/:.*//' >&2";
  std::string large(1 << 20, 'k');  // more than a pipe holds
  RunResult piped = run_program(shell(report), {.input = large});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out.size(), large.size());
  EXPECT_EQ(piped.out, large);
  EXPECT_EQ(piped.err, "pipe\n");

  RunResult null = run_program(shell(report));
  EXPECT_EQ(null.out, "");
  EXPECT_EQ(null.err, "/dev/null\n");
}

TEST(ProgramRunTest, OnlyTheStandardDescriptorsAskedForAreOpen) {
  // One of ours without close-on-exec must not reach it either.
  int ours = open("/dev/null", O_RDONLY);
  // A number up to 2 would be taken over by the program's own standard descriptors, and the test
  // would prove nothing.
  ASSERT_GT(ours, 2);
  TemporaryFolder folder;
  // The list goes to a file because some cases start the shell without a standard output. The
  // redirection opens that file after the loop has counted, so it is not in the list.
  std::string listing = folder.path("open");
  // Each descriptor the shell has, without opening one to find out.
  std::string script =
      "n=0; open=; while [ $n -lt 256 ]; do "
      "[ -e /proc/$$/fd/$n ] && open=\"$open$n \"; n=$((n + 1)); done; "
      "echo \"$open\" > '" +
      listing + "'";
  struct Case {
    std::vector<int> closed;
    std::string open;
  } cases[] = {
      {{}, "0 1 2 "}, {{0}, "1 2 "},  {{1}, "0 2 "},
      {{2}, "0 1 "},  {{0, 2}, "1 "}, {{0, 1, 2}, ""},
  };
  for (const Case& c : cases) {
    RunResult result = run_program(shell(script), {.closed = c.closed});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(listing), c.open + "\n") << c.open;
  }
  close(ours);
}

TEST(ProgramRunTest, SessionSignalsAndUserAreAsAsked) {
  // cat itself, not a shell, which sets SIGCHLD as it needs.
  const Program stat{.binary = "/bin/cat",
                     .arguments = {"/proc/self/stat", "/proc/self/status"}};
  // A test process may ignore SIGPIPE; the program starts with it as usual.
  auto pipe_before = signal(SIGPIPE, SIG_IGN);
  RunResult plain = run_program(stat);
  RunResult options = run_program(stat, {.own_session = true,
                                         .child_signal_ignored = true,
                                         .as_plain_user = true});
  // Put back before the ASSERTs, which leave the test at once when they fail.
  signal(SIGPIPE, pipe_before);
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(options.status, 0);
  // /proc/self/status follows the stat line, which ends with a newline.
  ProcessStat without =
                  parse_process_stat(plain.out.substr(0, plain.out.find('\n'))),
              with = parse_process_stat(
                  options.out.substr(0, options.out.find('\n')));
  ASSERT_NE(without.state, 'X') << plain.out;
  ASSERT_NE(with.state, 'X') << options.out;
  // A session of its own has no terminal.
  EXPECT_EQ(without.session, static_cast<long>(getsid(0)));
  EXPECT_NE(with.session, static_cast<long>(getsid(0)));
  EXPECT_EQ(with.group, with.session);  // the leader of its session and group
  EXPECT_EQ(with.terminal, 0);
  // The mask is hexadecimal after "SigIgn:", which is 7 characters long; stoull skips the tab that
  // follows.
  auto ignored = [](const std::string& out) {
    std::size_t at = out.find("SigIgn:");
    return std::stoull(out.substr(at + 7), nullptr, 16);
  };
  // Signal N is bit N - 1 of the mask: SIGPIPE, 13, is 0x1000.
  auto bit = [](int signal_number) { return 1ull << (signal_number - 1); };
  EXPECT_EQ(ignored(plain.out) & (bit(SIGCHLD) | bit(SIGPIPE)), 0u);
  EXPECT_EQ(ignored(options.out) & (bit(SIGCHLD) | bit(SIGPIPE)), bit(SIGCHLD));
  // The first number of the Uid line is the real user. Without root the harness changes no user,
  // so our own is expected.
  std::string uid = geteuid() == 0 ? "65534" : std::to_string(geteuid());
  EXPECT_NE(options.out.find("Uid:\t" + uid + "\t"), std::string::npos)
      << options.out;
}

TEST(ProgramRunTest, HowItEndedIsTheStatus) {
  struct Case {
    std::string script;
    int status;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"kill -TERM $$", 128 + SIGTERM},
      {"kill -KILL $$", 128 + SIGKILL},
  };
  for (const Case& c : cases) {
    RunResult result = run_program(shell(c.script));
    EXPECT_EQ(result.status, c.status) << c.script;
    EXPECT_FALSE(result.timed_out);
  }
  // Raw wait statuses: the exit status is in the second byte, so 0x0300 is 3, and a signal is in
  // the low bits, so SIGINT (2) gives 130.
  EXPECT_EQ(exit_status_of(0x0300), 3);
  EXPECT_EQ(exit_status_of(SIGINT), 128 + SIGINT);
}

TEST(ProgramRunTest, OneThatDoesNotEndIsKilledAtTheDeadline) {
  RunResult result;
  // exec puts sleep in the shell's place, so the process killed is sleep itself and not a shell
  // that leaves it running.
  EXPECT_NONFATAL_FAILURE(
      result = run_program(shell("exec sleep 600"), {.deadline_seconds = 0.5}),
      "/bin/sh did not end within 0.5 seconds, and was killed");
  EXPECT_TRUE(result.timed_out);
  EXPECT_EQ(result.status, 128 + SIGKILL);
  EXPECT_GE(result.seconds, 0.5);
}

TEST(ProgramRunTest, OneThatCannotStartSaysWhy) {
  RunResult result;
  EXPECT_NONFATAL_FAILURE(
      result = run_program(Program{.binary = "/no/such/program"}),
      "could not start /no/such/program: execve: No such file or directory");
  // 127 is also what a shell gives for a command it cannot find.
  EXPECT_EQ(result.status, 127);
}

TEST(ProgramRunTest, WhatItStartsWritesNoFileOverTheLimit) {
  TemporaryFolder folder;
  // dd with bs=1 and seek=$1 writes its byte at offset $1. conv=notrunc keeps dd from setting the
  // file's length itself, so the size checked below comes from bytes written. awk's fields 4 and 5
  // are the soft and the hard limit.
  std::string file = folder.path("sparse");
  // The limit, soft and hard; then one byte written just before it, and
  // one just past it: nothing but the offset is written, so the test
  // fills no disk either way.
  std::string script =
      "awk '/^Max file size/ {print $4, $5}' /proc/self/limits; "
      "(dd if=/dev/zero of='" +
      file +
      "' bs=1 count=1 seek=$1 conv=notrunc "
      "2>/dev/null); echo $?";
  struct Case {
    unsigned long offset;
    std::string out;
  } cases[] = {
      {kFileSizeLimit - 1, "0"},
      {kFileSizeLimit, std::to_string(128 + SIGXFSZ)},
  };
  for (const Case& c : cases) {
    Program program = shell(script);
    program.arguments.push_back(std::to_string(c.offset));
    RunResult result = run_program(program);
    // The closing echo makes this 0 in both cases; dd's own status is the last line of the output.
    EXPECT_EQ(result.status, 0) << c.offset;
    EXPECT_EQ(result.out, std::to_string(kFileSizeLimit) + " " +
                              std::to_string(kFileSizeLimit) + "\n" + c.out +
                              "\n")
        << c.offset;
  }
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The byte at offset kFileSizeLimit - 1 makes the file exactly that long, and the refused one
  // added nothing.
  EXPECT_EQ(static_cast<unsigned long>(info.st_size), kFileSizeLimit);

  // Without a limit of its own it has the tests' (none, unless the tests
  // were given one), and writes past kFileSizeLimit.
  rlimit own{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &own), 0);
  if (own.rlim_cur != RLIM_INFINITY || own.rlim_max != RLIM_INFINITY)
    GTEST_SKIP() << "the tests run with a limit on a file's size";
  Program unlimited = shell(script);
  unlimited.file_size_limit = 0;
  unlimited.arguments.push_back(std::to_string(kFileSizeLimit));
  RunResult result = run_program(unlimited);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "unlimited unlimited\n0\n");
}

TEST(ProgramRunTest, InputCanComeInPiecesWhileItRuns) {
  // An empty input still makes a pipe, which stays open for write_input; with no input at all it
  // would be /dev/null.
  RunningProgram running(
      shell("read a; echo \"got $a\"; read b; echo \"got $b\""), {.input = ""});
  ASSERT_TRUE(running.started());
  EXPECT_TRUE(running.write_input("one\n"));
  EXPECT_TRUE(running.write_input("two\n"));
  RunResult result = running.wait_for_end();
  EXPECT_EQ(result.out, "got one\ngot two\n");

  // One that has ended takes no more, and that is no SIGPIPE of ours.
  RunningProgram ended(shell("exit 4"), {.input = ""});
  // Once the shell has ended, no one holds the pipe's read end, so the write below fails rather
  // than filling the pipe's buffer.
  ASSERT_TRUE(wait_for_process_state(ended.pid(), "ZX"));
  EXPECT_FALSE(ended.write_input(std::string(1 << 17, 'x')));
  EXPECT_EQ(ended.wait_for_end().status, 4);
}

TEST(ProgramRunTest, ChildProcessGivesItsTextOrHowItFailed) {
  // More than a pipe holds by default (64 KiB), so the text must be read while the child is still
  // writing it.
  EXPECT_EQ(in_child_process([] { return std::string(100000, 'r'); }),
            std::string(100000, 'r'));
  EXPECT_EQ(in_child_process([] { return std::to_string(getppid()); }),
            std::to_string(getpid()));
  std::string uid = geteuid() == 0 ? "65534" : std::to_string(geteuid());
  EXPECT_EQ(in_child_process([] { return std::to_string(geteuid()); }, true),
            uid);
  // _exit ends the child before the body returns. rfind from position 0 can match at the start
  // alone, so this checks the prefix and leaves the rest of the message open.
  EXPECT_EQ(in_child_process([]() -> std::string {
              _exit(3);
            }).rfind("child failed: ", 0),
            0u);
}

TEST(ProgramRunTest, ProcessStatesAreReadFromProc) {
  EXPECT_EQ(process_state(getpid()), 'R');
  // The shell stops itself, and after SIGCONT has nothing left to run, so it ends with the status
  // of kill, 0.
  RunningProgram stopped(shell("kill -STOP $$"));
  ASSERT_TRUE(stopped.started());
  EXPECT_TRUE(wait_for_process_state(stopped.pid(), "T"));
  kill(stopped.pid(), SIGCONT);
  EXPECT_TRUE(wait_for_process_state(stopped.pid(), "ZX"));
  EXPECT_EQ(process_state(stopped.pid()), 'Z');  // not waited for yet
  EXPECT_EQ(stopped.wait_for_end().status, 0);
  // wait_for_end has collected the process, so its /proc entry is gone, while pid() still gives
  // the old number.
  EXPECT_EQ(process_state(stopped.pid()), 'X');
}

}  // namespace
}  // namespace printer_testing
