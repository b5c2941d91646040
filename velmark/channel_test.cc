/*
 * Drives a channel over a device system kept in memory, which records the size of each write, the
 * bytes that arrived, the events and whether a device was closed. Refusals are set by device name
 * before the step they should hit, and the tests then look at the code and reason the channel
 * kept.
 */
#include "channel.h"

#include <gtest/gtest.h>

#include "velmark/testing/memory_device_system.h"

namespace velmark {
namespace {

TEST(ChannelTest, HandsOnWholeBlocksAndTheRestAtClose) {
  MemoryDeviceSystem system;
  Channel channel(system);
  ASSERT_TRUE(channel.Open("lpt1:"));
  // 1100 = 2 * 512 + 76: two blocks leave during the loop, and 76 bytes wait for Close.
  for (int i = 0; i < 1100; ++i) channel.WriteByte(static_cast<uint8_t>(i));
  EXPECT_EQ(system.devices["lpt1:"].writes,
            (std::vector<std::size_t>{512, 512}));
  channel.Close();
  const auto& device = system.devices["lpt1:"];
  EXPECT_EQ(device.writes, (std::vector<std::size_t>{512, 512, 76}));
  ASSERT_EQ(device.bytes.size(), 1100u);
  // Both sides are cut to 8 bits, as the values written wrap after 255.
  for (std::size_t i = 0; i < 1100; ++i)
    ASSERT_EQ(static_cast<uint8_t>(device.bytes[i]), static_cast<uint8_t>(i));
  EXPECT_TRUE(device.closed);
  EXPECT_FALSE(channel.failed());
}

TEST(ChannelTest, TextLinesEndWithCrLf) {
  MemoryDeviceSystem system;
  Channel channel(system);
  ASSERT_TRUE(channel.Open("con:"));
  channel.WriteText("a\tb");
  channel.EndLine();
  channel.Close();
  EXPECT_EQ(system.devices["con:"].bytes, "a\tb\r\n");
}

TEST(ChannelTest, FailuresAreRecordedWithTheirCodes) {
  {
    MemoryDeviceSystem system;
    system.refuse_open = "lpt1:";
    Channel channel(system);
    EXPECT_FALSE(channel.Open("lpt1:"));
    EXPECT_EQ(channel.failureCode(), kChannelCreateFailed);
    channel.Close();  // nothing to close
    // The lone event shows that Close sent nothing to a device that never opened.
    EXPECT_EQ(system.events, (std::vector<std::string>{"open lpt1:"}));
  }
  {
    MemoryDeviceSystem system;
    system.refuse_write = "con:";
    Channel channel(system);
    ASSERT_TRUE(channel.Open("con:"));
    // 511 bytes leave one place free, so nothing is written yet; the next byte fills the block and
    // meets the refusal.
    for (int i = 0; i < 511; ++i) channel.WriteByte('x');
    EXPECT_FALSE(channel.failed());
    channel.WriteByte('x');
    EXPECT_EQ(channel.failureCode(), kBlockNotHandedOn);
  }
  {
    MemoryDeviceSystem system;
    system.refuse_close = "lpt1:";
    Channel channel(system);
    ASSERT_TRUE(channel.Open("lpt1:"));
    channel.WriteByte('x');
    channel.Close();
    EXPECT_EQ(channel.failureCode(), kBlockNotHandedOn);
    // The byte arrived before the close was refused, yet the channel counts as failed.
    EXPECT_EQ(system.devices["lpt1:"].bytes, "x");
  }
}

TEST(ChannelTest, RefusedLastBlockKeepsItsReasonWhenTheCloseFailsToo) {
  MemoryDeviceSystem system;
  system.refuse_write = "lpt1:";
  system.refuse_close = "lpt1:";
  Channel channel(system);
  ASSERT_TRUE(channel.Open("lpt1:"));
  channel.WriteByte('x');
  channel.Close();
  EXPECT_EQ(channel.failureCode(), kBlockNotHandedOn);
  EXPECT_EQ(channel.failureReason(), "refused to write");
  EXPECT_TRUE(system.devices["lpt1:"].closed);
}

}  // namespace
}  // namespace velmark
