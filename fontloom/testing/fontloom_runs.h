// What fontloom's binary tests share: fontloom started with its devices
// bound as a test says, with its keys on a pipe, in a temporary folder of
// the test's own; and the screen texts they look for.
#ifndef FONTLOOM_TESTING_FONTLOOM_RUNS_H_
#define FONTLOOM_TESTING_FONTLOOM_RUNS_H_

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>

#include <map>
#include <string>
#include <vector>

#include "fontloom/testing/test_text.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace fontloom::test {

using Environment = std::map<std::string, std::string>;
using printer_testing::eventually;
using printer_testing::Program;
using printer_testing::read_file;
using Piped = printer_testing::RunResult;

// The acknowledgement as the binary writes it: its pause writes nothing,
// where the core tests' platform marks it (their kAck).
inline const std::string kAckOnTerminal =
    kStatusRow + "Acknowledged & sent to device/file\r\n" + kStatusRow;
inline const std::string kTopPrompt = "Choose <M>enus <Q>uit.";
inline const std::string kMenuAPrompt =
    "Select A B C D E  for font, <T>est <Q>uit.\r\n";
inline const std::string kMenuPPrompt = "Select A through V, <Q>uit.";
inline const std::string kMenuLoopPrompt = "\r\n\r\n>";
inline const std::string kSelectionAA = "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s1b3T";
inline const std::string kSelectionBE = "\x1b&l0O\x1b(0U\x1b(s1p8.0v0s-1b5T";
inline const std::string kTestTextEnd = "files outside this utility\r\n\f";

// fontloom with environment over the tests' own: no device bound, the C
// locale.
inline Program fontloom_program(const Environment& environment,
                                const std::vector<std::string>& args = {}) {
  Program program{.binary = FONTLOOM_BINARY,
                  .arguments = args,
                  .set = {{"LANG", "C"}},
                  .unset = {"DEVICE_CON", "DEVICE_LPT1", "DEVICE_LPT2",
                            "DEVICE_COM1", "DEVICE_NUL", "LC_ALL", "LC_CTYPE"}};
  for (const auto& [name, value] : environment) program.set[name] = value;
  return program;
}

// A shell script that starts fontloom as a test needs it started (limits,
// redirections, traps), with fontloom's variables as in fontloom_program.
inline Program fontloom_in_shell(const std::string& script,
                                 const Environment& environment = {}) {
  Program program = fontloom_program(environment);
  program.binary = "/bin/sh";
  program.arguments = {"-c", script};
  return program;
}

inline bool is_raw(const termios& t) {
  return !(t.c_lflag & (ECHO | ICANON | IEXTEN)) && (t.c_lflag & ISIG) &&
         !(t.c_iflag & (ICRNL | IXON)) && !(t.c_oflag & OPOST) &&
         t.c_cc[VMIN] == 1;
}

// A command that writes its process id to pid_file first: true once it
// has ended (fontloom has not waited for it yet, or has).
inline bool command_ended(const std::string& pid_file) {
  pid_t pid = 0;
  return eventually([&] {
           std::string text = read_file(pid_file);
           if (!text.ends_with("\n")) return false;
           pid = std::stoi(text);
           return true;
         }) &&
         printer_testing::wait_for_process_state(pid, "ZX");
}

// How fontloom is started, beyond its keys and environment.
struct PipeOptions {
  std::vector<int> closed{};  // standard descriptors fontloom starts without
  bool child_signal_ignored = false;  // SIGCHLD ignored, as inherited
  std::string faults = "";            // FAULT_INJECT rules for fontloom itself
};

class FontloomBinaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    printer_ = temp_path("printer.prn");
  }
  std::string temp_path(const std::string& name) const {
    return folder_.path(name);
  }
  Environment with_printer(Environment environment = {}) const {
    environment.emplace("DEVICE_LPT1", printer_);
    return environment;
  }

  // fontloom with the keys through a pipe and the screen in a file.
  Piped run_piped(const std::string& keys, const Environment& environment,
                  const std::vector<std::string>& args = {},
                  bool as_user = false, const PipeOptions& options = {}) {
    // Root may write anywhere, so a refusal is tried as a plain user, who
    // must reach the files here.
    if (as_user) chmod(folder_.path().c_str(), 0755);
    Program program = fontloom_program(environment, args);
    program.faults = options.faults;
    return printer_testing::run_program(
        program, {.input = keys,
                  .closed = options.closed,
                  .child_signal_ignored = options.child_signal_ignored,
                  .as_plain_user = as_user});
  }

  printer_testing::TemporaryFolder folder_;
  std::string printer_;
};

}  // namespace fontloom::test

#endif  // FONTLOOM_TESTING_FONTLOOM_RUNS_H_
