#include "destination.h"

#include <gtest/gtest.h>

#include <string>

#include "memory_platform.h"
#include "test_support.h"

namespace fontloom {
namespace {

using namespace test;

using test::Fixture;

TEST(DestinationTest, SendBytesHandsEveryByteOnInOneWrite) {
  Fixture f;
  EXPECT_GT(f.destination.out_handle(), 0);
  std::string bytes("\x1b&l66P\0\r\n", 9);
  EXPECT_TRUE(f.destination.send_bytes(bytes));
  EXPECT_EQ(f.platform.TakeTranscript(), "<sent 9>");
  EXPECT_EQ(f.platform.contents["PRN"], bytes);
}

TEST(DestinationTest, SendBytesTellsWhenNothingWentOut) {
  Fixture f;
  f.platform.failing.insert("PRN");
  EXPECT_FALSE(f.destination.send_bytes("x"));
  // No usable handle: the system is not even asked.
  MemoryPlatform platform;
  platform.refused.insert("PRN");
  Console console(platform);
  Destination destination(platform, console);
  EXPECT_LT(destination.open_destination("PRN"), 0);
  platform.TakeTranscript();
  EXPECT_FALSE(destination.send_bytes("x"));
  EXPECT_EQ(platform.TakeTranscript(), "");
}

TEST(DestinationTest, EmptyNameChangesNothing) {
  Fixture f("\r");
  int before = f.destination.out_handle();
  f.destination.choose_destination(f.line);
  EXPECT_EQ(f.platform.TakeTranscript(), "Enter a Device/File name >");
  EXPECT_EQ(f.destination.out_handle(), before);
  EXPECT_TRUE(f.destination.send_bytes("y"));
  EXPECT_EQ(f.platform.contents["PRN"], "y");
}

TEST(DestinationTest, NamedFileIsOpenedAndTruncatedAtTheSwitch) {
  Fixture f("out.prn\rout.prn\r");
  f.platform.contents["out.prn"] = "old";
  f.destination.choose_destination(f.line);
  EXPECT_EQ(f.platform.TakeTranscript(),
            "Enter a Device/File name >out.prn<close PRN><open out.prn>" +
                kStatusRow + "Device/File Opened\r\n" + kPause + kStatusRow);
  EXPECT_EQ(f.platform.contents["out.prn"], "");
  ASSERT_TRUE(f.destination.send_bytes("A"));
  ASSERT_TRUE(f.destination.send_bytes("B"));
  EXPECT_EQ(f.platform.contents["out.prn"], "AB");
  // Naming the current file again truncates it too.
  f.destination.choose_destination(f.line);
  EXPECT_EQ(f.platform.contents["out.prn"], "");
  EXPECT_EQ(f.platform.contents["PRN"], "");  // switching sends nothing
}

TEST(DestinationTest, FailedSwitchLeavesTheFileClosedAndFallsBackToPrn) {
  Fixture f("keep.prn\r/no/such/dir/x\r");
  f.platform.refused.insert("/no/such/dir/x");
  f.destination.choose_destination(f.line);
  ASSERT_TRUE(f.destination.send_bytes("kept"));
  f.platform.TakeTranscript();
  f.destination.choose_destination(f.line);
  EXPECT_EQ(f.platform.TakeTranscript(),
            "Enter a Device/File name >/no/such/dir/x<close keep.prn>"
            "<open /no/such/dir/x failed>" +
                kStatusRow +
                "Error Opening Device/File defaulting to device PRN\r\n" +
                kPause + kStatusRow + "<open PRN>");
  EXPECT_EQ(f.platform.contents["keep.prn"], "kept");
  ASSERT_TRUE(f.destination.send_bytes("later"));
  EXPECT_EQ(f.platform.contents["PRN"], "later");
  EXPECT_EQ(f.platform.contents["keep.prn"], "kept");
}

TEST(DestinationTest, FallbackThatFailsLeavesNoUsableHandle) {
  Fixture f("bad\r");
  f.platform.refused = {"bad", "PRN"};
  f.destination.choose_destination(f.line);
  EXPECT_LT(f.destination.out_handle(), 0);
  f.platform.TakeTranscript();
  EXPECT_FALSE(f.destination.send_bytes("x"));
  EXPECT_EQ(f.platform.TakeTranscript(), "");
}

TEST(DestinationTest, NamingPrnAgainReopensItAndSendsNothing) {
  Fixture f("PRN\r");
  f.destination.choose_destination(f.line);
  EXPECT_EQ(f.platform.TakeTranscript(),
            "Enter a Device/File name >PRN<close PRN><open PRN>" + kStatusRow +
                "Device/File Opened\r\n" + kPause + kStatusRow);
  EXPECT_EQ(f.platform.contents["PRN"], "");
}

TEST(DestinationTest, EndOfInputWhileTheNameIsTypedChangesNothing) {
  Fixture f("half");
  f.destination.choose_destination(f.line);
  EXPECT_EQ(f.platform.TakeTranscript(), "Enter a Device/File name >half");
  EXPECT_TRUE(f.console.ended());
}

}  // namespace
}  // namespace fontloom
