/*
 * Renders a refusal with a typed list in its middle and compares the whole line, so that quoting,
 * separators and the counted tail are checked in one go.
 */
#include "unix_front_end/refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace unix_front_end {
namespace {

std::string Rendered(const Refusal& refusal) {
  RefusalText text;
  RenderRefusal("velmark", refusal, "", text);
  return std::string(text.view());
}

TEST(RefusalTest, AListNamesItsTextsAndCountsThoseBeyondItsRoom) {
  std::vector<std::string> typed;
  for (int i = 1; i <= 20; ++i) typed.push_back("w" + std::to_string(i));
  // The views point into the strings of typed, so typed must stay unchanged while they are in use.
  std::vector<std::string_view> texts(typed.begin(), typed.end());
  texts[1] = "\x1b[2J";  // escaped as any typed text is
  struct Case {
    std::size_t listed, count;
    std::string said;
  } cases[] = {
      {1, 1, "'w1'"},
      {2, 2, "'w1', '\\x1b[2J'"},
      {8, 8, "'w1', '\\x1b[2J', 'w3', 'w4', 'w5', 'w6', 'w7', 'w8'"},
      // Beyond its room, the rest counted, whether given or not.
      {9, 9,
       "'w1', '\\x1b[2J', 'w3', 'w4', 'w5', 'w6', 'w7', 'w8', and 1 more"},
      {20, 20,
       "'w1', '\\x1b[2J', 'w3', 'w4', 'w5', 'w6', 'w7', 'w8', and 12 more"},
      {2, 5, "'w1', '\\x1b[2J', and 3 more"},
  };
  for (const Case& c : cases) {
    // Text before and after the list shows that the tail, though held apart, is rendered in its
    // own place.
    Refusal refusal;
    refusal.Text("unknown words ")
        .TypedList({texts.data(), c.listed}, c.count)
        .Text(" in the URI");
    EXPECT_EQ(Rendered(refusal),
              "velmark: unknown words " + c.said + " in the URI\n")
        << c.count;
  }
}

}  // namespace
}  // namespace unix_front_end
