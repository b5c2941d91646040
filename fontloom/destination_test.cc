/*
 * Checks that sending passes the bytes on whole in one write, and that it returns false both when
 * the platform's write fails and when the open was refused.
 */
#include "destination.h"

#include <gtest/gtest.h>

#include <string>

#include "fontloom/testing/memory_platform.h"
#include "fontloom/testing/test_support.h"

namespace fontloom {
namespace {

using namespace test;

using test::Fixture;

TEST(DestinationTest, SendBytesHandsEveryByteOnInOneWrite) {
  Fixture f;
  EXPECT_GT(f.destination.out_handle(), 0);
  // The length is given because the bytes include a NUL, where a plain literal would end.
  std::string bytes("\x1b&l66P\0\r\n", 9);
  EXPECT_TRUE(f.destination.send_bytes(bytes));
  EXPECT_EQ(f.platform.take_transcript(), "<sent 9>");
  EXPECT_EQ(f.platform.contents["PRN"], bytes);
}

TEST(DestinationTest, SendBytesTellsWhenNothingWentOut) {
  Fixture f;
  f.platform.failing.insert("PRN");
  EXPECT_FALSE(f.destination.send_bytes("x"));
  // No usable handle: the system is not even asked.
  MemoryPlatform platform;
  platform.refused.insert("PRN");
  Destination destination(platform);
  EXPECT_LT(destination.open_destination("PRN"), 0);
  // Drops whatever the open left, so any output found below would come from send_bytes.
  platform.take_transcript();
  EXPECT_FALSE(destination.send_bytes("x"));
  EXPECT_EQ(platform.take_transcript(), "");
}

}  // namespace
}  // namespace fontloom
