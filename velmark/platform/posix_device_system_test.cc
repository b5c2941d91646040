// velmark's devices on POSIX, in this process: each name is bound once and
// opened, and explained, as it was bound.
#include "platform/posix_device_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "testing/files.h"
#include "testing/program_run.h"

namespace velmark {
namespace {

using printer_testing::read_file;

// In a child of its own, with its standard error in a file: what body
// returned, then what was said there.
std::string InChild(const std::string& said,
                    const std::function<std::string()>& body) {
  return printer_testing::in_child_process([&] {
    int file = open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, STDERR_FILENO);
    close(file);
    for (const char* name : {"DEVICE_LPT1", "DEVICE_CON"}) unsetenv(name);
    std::string outcome = body();
    return outcome + "|" + read_file(said);
  });
}

// The printer is bound as the devices are readied (lpt1, or the name -o
// gave, which the front end bound): a binding changed after that changes
// neither what opens nor what a failure names.
TEST(PosixDeviceSystemTest, ThePrinterOpensAndFailsAsItWasBound) {
  printer_testing::TemporaryFolder folder;
  std::string first = folder.path("first"), later = folder.path("later"),
              missing = folder.path("no/such/printer");
  struct Case {
    const char* output;  // -o's name; nullptr: none
    std::string bound_to;
    std::string outcome;
  } cases[] = {
      {nullptr, first, "opened|"},
      {"prn", first, "opened|"},
      {nullptr, missing,
       "refused|velmark: lpt1: " + missing + ": No such file or directory\n"},
      {"Prn:", missing,
       "refused|velmark: Prn:: " + missing + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    std::string shown = c.output == nullptr ? "(lpt1)" : c.output;
    std::string outcome = InChild(folder.path("said"), [&] {
      setenv("DEVICE_LPT1", c.bound_to.c_str(), 1);
      device_io::BoundName named;
      if (c.output != nullptr &&
          !device_io::BindOutputName(c.output, named, nullptr))
        return std::string("not bound");
      PosixDeviceSystem system(0, nullptr);
      if (!system.ReadyDevices({c.output == nullptr ? nullptr : &named, {}}))
        return std::string("not ready");
      setenv("DEVICE_LPT1", later.c_str(), 1);
      FailureReason why;
      DeviceSystem::Handle printer = system.Open("lpt1:", why);
      if (printer == DeviceSystem::kNoHandle) {
        setenv("DEVICE_LPT1", first.c_str(), 1);
        system.ExplainFailure("lpt1:", why.view());
        return std::string("refused");
      }
      const std::uint8_t bytes[] = {24};
      bool sent =
          system.Write(printer, bytes, 1, why) && system.Close(printer, why);
      return std::string(sent ? "opened" : why.view());
    });
    EXPECT_EQ(outcome, c.outcome) << shown;
    EXPECT_FALSE(printer_testing::exists(later)) << shown;
  }
  EXPECT_EQ(read_file(first), "\x18\x18");
}

// The console is bound as it opens; what a failure names is what it tried.
TEST(PosixDeviceSystemTest, TheConsoleFailsAsItWasBound) {
  printer_testing::TemporaryFolder folder;
  std::string missing = folder.path("no/such/console");
  std::string outcome = InChild(folder.path("said"), [&] {
    PosixDeviceSystem system(0, nullptr);
    if (!system.ReadyDevices({})) return std::string("not ready");
    setenv("DEVICE_CON", missing.c_str(), 1);
    FailureReason why;
    if (system.Open("con:", why) != DeviceSystem::kNoHandle)
      return std::string("opened");
    setenv("DEVICE_CON", folder.path("later").c_str(), 1);
    system.ExplainFailure("con:", why.view());
    return std::string("refused");
  });
  EXPECT_EQ(outcome, "refused|velmark: con: " + missing +
                         ": No such file or directory\n");
}

}  // namespace
}  // namespace velmark
