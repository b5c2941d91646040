// Prints through a real print server: velmark's codes and its files, piped
// into lp to a raw queue of a private cupsd, must reach the network
// printer behind it whole, once and in order.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "testing/expected_output.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/print_server.h"
#include "testing/program_run.h"

namespace {

using printer_testing::bytes_to_print;
using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::PrivatePrintServer;
using printer_testing::Program;
using printer_testing::read_file;
using printer_testing::same_bytes;
using printer_testing::write_file;
using velmark::kNativeStart;

TEST(VelmarkPrintServerTest, JobsReachTheNetworkPrinterUnchanged) {
  std::string missing = PrivatePrintServer::unavailable();
  if (!missing.empty()) GTEST_SKIP() << missing;
  PrivatePrintServer server;
  ASSERT_TRUE(server.start());
  printer_testing::TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());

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
    SCOPED_TRACE(c.name);
    FakePrinter printer(PrinterBehaviour::kReadAll, {.deadline_seconds = 120});
    ASSERT_TRUE(printer.ready());
    printer_testing::QueueResult queue =
        server.add_raw_queue(c.name, printer.binding());
    if (queue.raw_refused) GTEST_SKIP() << queue.message;
    ASSERT_TRUE(queue.added) << queue.message;

    std::string console = folder.path(std::string(c.name) + ".con");
    Program velmark{.binary = VELMARK_BINARY,
                    .arguments = {"-o", "-"},
                    .set = {{"DEVICE_CON", console}},
                    .unset = {"DEVICE_LPT1", "VELMARK_EMULATION"}};
    std::string input;
    std::string expected = kNativeStart + "\x1c";  // elite
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      std::string file = folder.path(std::string(c.name) + std::to_string(i));
      std::string bytes = bytes_to_print(c.sizes[i], seed++);
      ASSERT_TRUE(write_file(file, bytes));
      bool from_input = c.first_from_input && i == 0;
      if (from_input) input = file;
      velmark.arguments.insert(velmark.arguments.end(),
                               {"-p", from_input ? "-" : file});
      expected += bytes;
    }
    velmark.arguments.push_back("elite");

    PrivatePrintServer::PipedJob job =
        server.print_piped(velmark, c.name, input);
    EXPECT_EQ(job.producer_status, 0);
    EXPECT_EQ(job.run.status, 0);
    EXPECT_TRUE(
        job.run.out.starts_with("request id is " + std::string(c.name) + "-"))
        << job.run.out;
    EXPECT_EQ(job.run.err, "");
    // The console's words go to the console, not into the job.
    EXPECT_EQ(read_file(console), "12 characters per inch set.\r\n");
    EXPECT_TRUE(same_bytes(expected, printer.received())) << server.log_tail();
    EXPECT_TRUE(server.wait_for_completed_jobs(c.name, 1));
  }
  EXPECT_TRUE(server.stop());
}

}  // namespace
