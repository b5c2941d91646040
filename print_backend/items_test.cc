/*
 * Checks Items::Add through what can be seen from outside: the items, their NUL-ended form, the
 * fault and the part it names. One test covers lists that are taken, one covers refusals and the
 * rollback, and one covers the limits on count and bytes.
 */
#include "print_backend/items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace print_backend {
namespace {

TEST(ItemsTest, ListsAreSplitAtCommasAndDecodedWhereAsked) {
  struct Case {
    std::string list;
    bool decode;
    std::vector<std::string> items;
  } cases[] = {
      {"", true, {}},
      {"elite", true, {"elite"}},
      {"compressed,8lpi", true, {"compressed", "8lpi"}},
      {"a%3Ac,copies%3d2", true, {"a:c", "copies=2"}},
      // A comma encoded is inside its item.
      {"a%2Cb", true, {"a,b"}},
      {"%41%7e%c3%a9", true, {"A~\xc3\xa9"}},
      // An option's value is taken as it is.
      {"a%3Ac", false, {"a%3Ac"}},
      {"\x1b[1m", false, {"\x1b[1m"}},
  };
  for (const Case& c : cases) {
    Items items;
    std::string_view faulty;
    ASSERT_EQ(items.Add(c.list, c.decode, &faulty), ItemFault::kNone) << c.list;
    std::vector<std::string> got;
    for (std::string_view item : items) got.emplace_back(item);
    EXPECT_EQ(got, c.items) << c.list;
    // c_str stops at the first NUL, so equal strings show that each item has its own NUL right
    // after it in the store.
    for (std::size_t i = 0; i < items.size(); ++i)
      EXPECT_EQ(std::string(items.c_str(i)), c.items[i]);
  }
}

// For an empty item the whole list is named; for a blank or a bad percent only the item, as typed
// and not decoded: "dou%20ble".
TEST(ItemsTest, FaultsNameTheirPartAndKeepNothingOfTheList) {
  struct Case {
    std::string list;
    bool decode;
    ItemFault fault;
    std::string faulty;
  } cases[] = {
      {"elite,", true, ItemFault::kEmpty, "elite,"},
      {",elite", true, ItemFault::kEmpty, ",elite"},
      {"a,,b", false, ItemFault::kEmpty, "a,,b"},
      {"dou ble", false, ItemFault::kBlank, "dou ble"},
      {"elite,dou%20ble", true, ItemFault::kBlank, "dou%20ble"},
      {"a%00b", true, ItemFault::kBlank, "a%00b"},
      {std::string("a\0b", 3), false, ItemFault::kBlank,
       std::string("a\0b", 3)},
      {"elite,8lpi%", true, ItemFault::kBadPercent, "8lpi%"},
      {"%4", true, ItemFault::kBadPercent, "%4"},
      {"%g1", true, ItemFault::kBadPercent, "%g1"},
      {"%1g", true, ItemFault::kBadPercent, "%1g"},
  };
  for (const Case& c : cases) {
    Items items;
    std::string_view faulty;
    // An item is there beforehand, so that the rollback must return to one item and not just to
    // none. In "elite,8lpi%" the item elite is already added when 8lpi% fails, and has to go
    // again.
    ASSERT_EQ(items.Add("pica", false, &faulty), ItemFault::kNone);
    EXPECT_EQ(items.Add(c.list, c.decode, &faulty), c.fault) << c.list;
    EXPECT_EQ(std::string(faulty), c.faulty) << c.list;
    ASSERT_EQ(items.size(), 1u) << c.list;
    EXPECT_EQ(items[0], "pica");
  }
}

TEST(ItemsTest, HoldsItsCapacityAndRefusesMore) {
  Items items;
  std::string_view faulty;
  std::string list = "a";
  // 256 items of one letter take 512 bytes with their NULs, far below the store's 8192, so it is
  // the count that refuses "b".
  for (std::size_t i = 1; i < Items::kCapacity; ++i) list += ",a";
  ASSERT_EQ(items.Add(list, false, &faulty), ItemFault::kNone);
  EXPECT_EQ(items.size(), Items::kCapacity);
  EXPECT_EQ(items.Add("b", false, &faulty), ItemFault::kTooMany);
  Items long_ones;
  // The letters alone fill the store exactly; the NUL after them is what no longer fits.
  std::string one(Items::kStoreCapacity, 'x');
  EXPECT_EQ(long_ones.Add(one, false, &faulty), ItemFault::kTooMany);
  EXPECT_EQ(long_ones.size(), 0u);
}

}  // namespace
}  // namespace print_backend
