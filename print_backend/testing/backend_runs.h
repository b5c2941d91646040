// What the tests of the built backends share: a server folder of their
// own with a printer's backend of the tests' (the recorder) in it, and
// the backends run by hand as the print server runs them.
#ifndef PRINT_BACKEND_TESTING_BACKEND_RUNS_H_
#define PRINT_BACKEND_TESTING_BACKEND_RUNS_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace print_backend::test {

using printer_testing::bytes_to_print;
using printer_testing::exists;
using printer_testing::Program;
using printer_testing::read_file;
using printer_testing::RunResult;
using printer_testing::TemporaryFolder;
using printer_testing::write_file;

// Every line a backend writes carries one of the server's prefixes.
inline ::testing::AssertionResult ServerLines(const std::string& text) {
  std::stringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("ERROR: ") && !line.starts_with("INFO: ") &&
        !line.starts_with("DEBUG: ") && !line.starts_with("Usage: "))
      return ::testing::AssertionFailure()
             << "a line without a prefix: " << line;
  }
  if (!text.empty() && !text.ends_with("\n"))
    return ::testing::AssertionFailure() << "no line end: " << text;
  return ::testing::AssertionSuccess();
}
class BackendRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    // The server's user (from its files' settings) writes the record.
    chmod(folder_.path().c_str(), 0777);
    ASSERT_EQ(mkdir(folder_.path("bin").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder_.path("bin/backend").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder_.path("conf").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder_.path("record").c_str(), 0777), 0);
    chmod(folder_.path("record").c_str(), 0777);
    // A copy, not a link: the server's user may not reach the build's
    // folder.
    std::filesystem::copy_file(RECORDER_BINARY,
                               folder_.path("bin/backend/rec"));
    chmod(folder_.path("bin/backend/rec").c_str(), 0755);
    ASSERT_TRUE(write_file(folder_.path("conf/cups-files.conf"),
                           "User 65534\nGroup 65534\n"));
  }

  // shell: what the shell that starts it does first.
  Program Backend(const std::string& binary,
                  const std::vector<std::string>& arguments,
                  const std::string& device_uri,
                  const std::string& mode = "read", bool channels = true,
                  const std::string& shell = "") {
    // Descriptors 3 and 4, as the server gives them, through a shell.
    Program program{.binary = "/bin/sh",
                    .arguments = {"-c",
                                  shell + (channels ? "exec \"$0\" \"$@\" "
                                                      "3</dev/null 4</dev/zero"
                                                    : "exec \"$0\" \"$@\""),
                                  binary},
                    .set = {{"CUPS_SERVERBIN", folder_.path("bin")},
                            {"CUPS_SERVERROOT", folder_.path("conf")},
                            {"RECORDER_FOLDER", folder_.path("record")},
                            {"RECORDER_MODE", mode},
                            // Never read by a backend.
                            {"VELMARK_EMULATION", "native"},
                            {"DEVICE_LPT1", folder_.path("lpt1")}}};
    if (!device_uri.empty()) program.set["DEVICE_URI"] = device_uri;
    program.arguments.insert(program.arguments.end(), arguments.begin(),
                             arguments.end());
    return program;
  }

  RunResult Run(const std::string& binary,
                const std::vector<std::string>& arguments,
                const std::string& device_uri,
                std::optional<std::string> input = std::nullopt,
                const std::string& mode = "read", bool channels = true) {
    return printer_testing::run_program(
        Backend(binary, arguments, device_uri, mode, channels),
        {.input = input});
  }

  std::string Record() { return read_file(folder_.path("record/record")); }
  // The record from its uid on: how it ran.
  std::string RecordedRun() {
    std::string record = Record();
    std::size_t uid = record.find("\nuid=");
    return uid == std::string::npos ? record : record.substr(uid + 1);
  }

  // How a printer's backend runs, as the server runs every backend: as
  // root, as its User (root, when the backend is root's alone) with its
  // Group as the only group; umask 077; descriptors 0 to 4 alone, 3 and 4
  // the server's; no signal blocked or ignored.
  static std::string RunAsTheServerRunsIt(bool root_only) {
    std::string uid, gid, groups;
    if (geteuid() == 0) {
      uid = root_only ? "0" : "65534";
      gid = groups = "65534";
    } else {
      uid = std::to_string(getuid());
      gid = std::to_string(getgid());
      std::vector<gid_t> ours(64);
      ours.resize(static_cast<std::size_t>(
          std::max(0, getgroups(static_cast<int>(ours.size()), ours.data()))));
      for (gid_t group : ours)
        groups += (groups.empty() ? "" : ",") + std::to_string(group);
    }
    return "uid=" + uid + "\ngid=" + gid +
           "\n3=/dev/null\n4=/dev/zero\ngroups=" + groups +
           "\numask=0077\nfds=0,1,2,3,4\nblocked=0000000000000000\n"
           "ignored=0000000000000000\n";
  }
  std::string Received() { return read_file(folder_.path("record/received")); }
  bool PrinterBackendRan() { return exists(folder_.path("record/record")); }
  // The recorder's process, once it has said it.
  pid_t RecorderPid() {
    std::string pid = read_file(folder_.path("record/pid"));
    return pid.empty() ? -1 : static_cast<pid_t>(std::stol(pid));
  }
  // Whether the recorder's pipe has no room for another page: the job
  // waits on it.
  static bool PipeIsFull(pid_t recorder) {
    std::string input = "/proc/" + std::to_string(recorder) + "/fd/0";
    int pipe = open(input.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe < 0) return false;
    int held = 0;
    int capacity = fcntl(pipe, F_GETPIPE_SZ);
    bool full = ioctl(pipe, FIONREAD, &held) == 0 && capacity > 0 &&
                held > capacity - static_cast<int>(sysconf(_SC_PAGESIZE));
    close(pipe);
    return full;
  }

  std::string Document(std::size_t size) {
    std::string path = folder_.path("document" + std::to_string(size));
    EXPECT_TRUE(write_file(path, bytes_to_print(size, 7)));
    chmod(path.c_str(), 0644);
    return path;
  }

  // The printer's backends a test runs through: the one others may run;
  // as root, also one that is root's alone, which runs as root.
  std::vector<std::string> Schemes() {
    std::vector<std::string> schemes = {"rec"};
    if (geteuid() == 0) {
      std::filesystem::copy_file(RECORDER_BINARY,
                                 folder_.path("bin/backend/rootrec"));
      chmod(folder_.path("bin/backend/rootrec").c_str(), 0700);
      schemes.push_back("rootrec");
    }
    return schemes;
  }

  TemporaryFolder folder_;
};

}  // namespace print_backend::test

#endif  // PRINT_BACKEND_TESTING_BACKEND_RUNS_H_
