/*
 * Checks that a text filled past its capacity keeps the part that fits, stays NUL-ended and
 * returns false, for characters and digits alike.
 */
#include "device_io/bounded_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace device_io {
namespace {

TEST(BoundedTextTest, HoldsWhatFitsAndSaysWhenSomeWasLeftOut) {
  BoundedText<5> text;
  EXPECT_TRUE(text.empty());
  EXPECT_STREQ(text.c_str(), "");
  EXPECT_TRUE(text.Append("abc"));
  // Room is 5 - 3 = 2, so "de" goes in and "fg" is dropped.
  EXPECT_FALSE(text.Append("defg"));
  EXPECT_EQ(text.view(), "abcde");
  EXPECT_EQ(std::strlen(text.c_str()), 5u);  // ended for the system
  EXPECT_TRUE(text.Assign("xy"));
  EXPECT_STREQ(text.c_str(), "xy");
  text.Clear();
  EXPECT_EQ(text.size(), 0u);
}

TEST(BoundedTextTest, NumbersInDecimal) {
  struct Case {
    unsigned long long value;
    std::string text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {9100, "9100"},
               {65535, "65535"},
               {18446744073709551615ull, "18446744073709551615"}};
  for (const Case& c : cases) {
    // Just enough for the largest case, which has 20 digits.
    BoundedText<20> text;
    EXPECT_TRUE(text.AppendNumber(c.value));
    EXPECT_EQ(text.view(), c.text);
  }
  BoundedText<3> short_text("p:");
  // "p:" leaves one place of 3, so only the leading digit of 9100 goes in.
  EXPECT_FALSE(short_text.AppendNumber(9100));
  EXPECT_EQ(short_text.view(), "p:9");
}

}  // namespace
}  // namespace device_io
