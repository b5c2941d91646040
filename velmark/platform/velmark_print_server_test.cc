// Prints through a real print server: velmark's codes and its files, piped
// into lp to a raw queue of a private cupsd, must reach the network
// printer behind it whole, once and in order.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "testing/files.h"
#include "testing/print_server.h"
#include "testing/program_run.h"
#include "velmark/testing/expected_output.h"

namespace {

using printer_testing::bytes_to_print;
using printer_testing::PrintServerTest;
using printer_testing::Program;
using printer_testing::read_file;
using printer_testing::write_file;
using velmark::kNativeStart;

TEST_F(PrintServerTest, VelmarkJobsReachTheNetworkPrinterUnchanged) {
  // Sizes about the 128 KiB buffer the files go through, and an empty
  // file between two; standard input as a file of the job as well.
  struct Case {
    const char* name;
    std::vector<std::size_t> sizes;
    bool first_from_input;  // the first file is -p -, from standard input
  } cases[] = {
      {"one_file", {300 * 1024}, false},
      {"files_in_order", {128 * 1024 + 1, 0, 64 * 1024 - 1}, false},
      {"standard_input_first", {200 * 1024, 4096}, true},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    std::string console = folder_.path(std::string(c.name) + ".con");
    Program velmark{.binary = VELMARK_BINARY,
                    .arguments = {"-o", "-"},
                    .set = {{"DEVICE_CON", console}},
                    .unset = {"DEVICE_LPT1", "VELMARK_EMULATION"}};
    std::string input;
    std::string expected = kNativeStart + "\x1c";  // elite
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      std::string file = folder_.path(std::string(c.name) + std::to_string(i));
      std::string bytes = bytes_to_print(c.sizes[i], seed++);
      ASSERT_TRUE(write_file(file, bytes));
      bool from_input = c.first_from_input && i == 0;
      if (from_input) input = file;
      velmark.arguments.insert(velmark.arguments.end(),
                               {"-p", from_input ? "-" : file});
      expected += bytes;
    }
    velmark.arguments.push_back("elite");
    std::string skipped;
    EXPECT_TRUE(server_.print_job(velmark, c.name, expected, &skipped, input));
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    // The console's words go to the console, not into the job.
    EXPECT_EQ(read_file(console), "12 characters per inch set.\r\n") << c.name;
  }
}

}  // namespace
