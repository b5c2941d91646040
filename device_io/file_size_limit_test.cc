// The commands and children this test program starts itself, through the
// device library, run under the harness's file-size limit as the programs
// the harness starts do: a test whose command writes a file without end
// fails, rather than filling the disk. The limit is this process's own,
// set before the first test, and inherited.
#include <gtest/gtest.h>

#include <string>

#include "device_io/device.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

class FileSizeLimit final : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(printer_testing::limit_file_size()); }
};
const ::testing::Environment* const kLimited =
    ::testing::AddGlobalTestEnvironment(new FileSizeLimit);

TEST(FileSizeLimitTest, ACommandStartedHereRunsUnderTheHarnesssLimit) {
  printer_testing::TemporaryFolder folder;
  std::string said = folder.path("said");
  std::string command =
      "ulimit -f > '" + said + "'; ulimit -H -f >> '" + said + "'";
  Device device;
  Reason why;
  ASSERT_TRUE(device.OpenCommand(command.c_str(), &why)) << why.view();
  ASSERT_TRUE(device.Close(&why)) << why.view();
  // The shell counts in blocks of 512 bytes.
  std::string blocks = std::to_string(printer_testing::kFileSizeLimit / 512);
  EXPECT_EQ(printer_testing::read_file(said), blocks + "\n" + blocks + "\n");
}

}  // namespace
}  // namespace device_io
