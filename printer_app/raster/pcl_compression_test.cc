// Rows compressed by hand, byte for byte: the decoder's tests read the
// same bytes back, so that neither side's misreading of a method passes.
#include "printer_app/raster/pcl_compression.h"

#include <gtest/gtest.h>

#include <vector>

#include "printer_app/raster/testing/pcl_compression_cases.h"

namespace printer_app::raster {
namespace {

using testing::DeltaRowCases;
using testing::PackBitsCases;

TEST(PackBitsTest, RowsAsWorkedOutByHand) {
  for (const auto& c : PackBitsCases()) {
    Bytes out = {0x55};  // appended to, not replaced
    AppendPackBits(c.row, out);
    EXPECT_EQ(out, [&] {
      Bytes expected = {0x55};
      expected.insert(expected.end(), c.packed.begin(), c.packed.end());
      return expected;
    }()) << c.what;
  }
}

TEST(DeltaRowTest, RowsAsWorkedOutByHand) {
  for (const auto& c : DeltaRowCases()) {
    ASSERT_EQ(c.seed.size(), c.row.size()) << c.what;
    Bytes out;
    AppendDeltaRow(c.row, c.seed, out);
    EXPECT_EQ(out, c.delta) << c.what;
  }
}

}  // namespace
}  // namespace printer_app::raster
