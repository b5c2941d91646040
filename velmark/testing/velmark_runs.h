// What velmark's binary tests share: velmark started with its devices
// bound as a test says, in a temporary folder of the test's own.
#ifndef VELMARK_TESTING_VELMARK_RUNS_H_
#define VELMARK_TESTING_VELMARK_RUNS_H_

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testing/files.h"
#include "testing/program_run.h"
#include "velmark/testing/expected_output.h"

namespace velmark::test {

using printer_testing::exists;
using printer_testing::Program;
using printer_testing::RunOptions;
using velmark::kUsage;
using Result = printer_testing::RunResult;

// velmark with args, and its devices bound as given (an empty binding
// leaves the variable unset, as does an empty emulation).
inline Program Velmark(const std::vector<std::string>& args,
                       const std::string& con, const std::string& lpt1,
                       const std::string& emulation = "") {
  Program program{.binary = VELMARK_BINARY,
                  .arguments = args,
                  .unset = {"DEVICE_CON", "DEVICE_LPT1", "VELMARK_EMULATION"}};
  if (!con.empty()) program.set["DEVICE_CON"] = con;
  if (!lpt1.empty()) program.set["DEVICE_LPT1"] = lpt1;
  if (!emulation.empty()) program.set["VELMARK_EMULATION"] = emulation;
  return program;
}

// A shell script that starts velmark as a test needs it started (limits,
// redirections, a pipeline), with velmark's variables as in Velmark.
inline Program VelmarkInShell(const std::string& script,
                              const std::string& lpt1 = "") {
  Program program = Velmark({}, "", lpt1);
  program.binary = "/bin/sh";
  program.arguments = {"-c", script};
  return program;
}

class VelmarkBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder_.path().empty()); }
  std::string Path(const std::string& name) const { return folder_.path(name); }

  struct Options {
    bool as_user = false;
    std::vector<int> closed;   // standard descriptors velmark starts without
    bool no_terminal = false;  // a session of its own, with no terminal
    bool child_signal_ignored = false;  // SIGCHLD ignored, as inherited
    std::string faults = "";            // FAULT_INJECT rules for velmark itself
  };

  // Runs velmark with args and the given DEVICE_* bindings (an empty value
  // leaves the variable unset); stdin is /dev/null.
  Result Run(const std::vector<std::string>& args, const std::string& con,
             const std::string& lpt1, bool as_user = false) {
    return Run(args, con, lpt1, Options{as_user, {}, false});
  }
  Result Run(const std::vector<std::string>& args, const std::string& con,
             const std::string& lpt1, const Options& options) {
    // Root may write anywhere, so a refusal is tried as a plain user, who
    // must reach the files here.
    if (options.as_user) chmod(folder_.path().c_str(), 0755);
    Program program = Velmark(args, con, lpt1, emulation_);
    program.faults = options.faults;
    return printer_testing::run_program(
        program,
        RunOptions{.closed = options.closed,
                   .own_session = options.no_terminal,
                   .child_signal_ignored = options.child_signal_ignored,
                   .as_plain_user = options.as_user});
  }

  // Runs velmark with VELMARK_EMULATION set to emulation, and checks that
  // it opens neither of the files its devices are bound to.
  Result RunOpeningNoDevice(const std::vector<std::string>& args,
                            const std::string& emulation) {
    std::string printer = Path("p"), console = Path("c");
    emulation_ = emulation;
    Result result = Run(args, console, printer);
    EXPECT_FALSE(exists(printer)) << args[0];
    EXPECT_FALSE(exists(console)) << args[0];
    return result;
  }

  printer_testing::TemporaryFolder folder_;
  std::string emulation_;  // VELMARK_EMULATION for Run; unset when empty
};

}  // namespace velmark::test

#endif  // VELMARK_TESTING_VELMARK_RUNS_H_
