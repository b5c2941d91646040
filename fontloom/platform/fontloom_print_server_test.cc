// Prints through a real print server: fontloom's settings and its files,
// piped into lp to a raw queue of a private cupsd, must reach the network
// printer behind it whole, once and in order.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "testing/files.h"
#include "testing/print_server.h"
#include "testing/program_run.h"

namespace {

using printer_testing::bytes_to_print;
using printer_testing::PrintServerTest;
using printer_testing::Program;
using printer_testing::write_file;

const std::string kSelectionAA = "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s1b3T";
const std::string kTwoCopies = "\x1b&l2X";

TEST_F(PrintServerTest, FontloomJobsReachTheNetworkPrinterUnchanged) {
  // Each word is an argument, FILEn the n-th file's path: the settings'
  // bytes and the files, in command-line order.
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::size_t> sizes;
    std::vector<std::string> expected;  // FILEn: the n-th file's bytes
  } cases[] = {
      {"settings_then_file",
       {"-s", "a:a,copies=2", "-p", "FILE0"},
       {300 * 1024},
       {kSelectionAA, kTwoCopies, "FILE0"}},
      {"files_where_they_stand",
       {"-s", "a:a", "-p", "FILE0", "-s", "copies=2", "-p", "FILE1"},
       {128 * 1024 + 1, 100 * 1024},
       {kSelectionAA, "FILE0", kTwoCopies, "FILE1"}},
  };
  unsigned seed = 1;
  for (const Case& c : cases) {
    std::vector<std::string> paths, contents;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      paths.push_back(folder_.path(std::string(c.name) + std::to_string(i)));
      contents.push_back(bytes_to_print(c.sizes[i], seed++));
      ASSERT_TRUE(write_file(paths.back(), contents.back()));
    }
    auto file_index = [](const std::string& word) -> int {
      return word.starts_with("FILE") ? std::stoi(word.substr(4)) : -1;
    };
    Program fontloom{
        .binary = FONTLOOM_BINARY,
        .arguments = {"-o", "-"},
        .set = {{"LANG", "C"}},
        .unset = {"DEVICE_CON", "DEVICE_LPT1", "DEVICE_LPT2", "DEVICE_COM1",
                  "DEVICE_NUL", "LC_ALL", "LC_CTYPE"}};
    for (const std::string& word : c.words) {
      int index = file_index(word);
      fontloom.arguments.push_back(
          index < 0 ? word : paths[static_cast<std::size_t>(index)]);
    }
    std::string expected;
    for (const std::string& piece : c.expected) {
      int index = file_index(piece);
      expected += index < 0 ? piece : contents[static_cast<std::size_t>(index)];
    }
    std::string skipped;
    EXPECT_TRUE(server_.print_job(fontloom, c.name, expected, &skipped));
    if (!skipped.empty()) GTEST_SKIP() << skipped;
  }
}

}  // namespace
