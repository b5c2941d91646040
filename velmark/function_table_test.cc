/*
 * Checks the table of functions and words that a run builds, then how typed text is looked up in
 * it and how rows are added. Three of the tests start from FilledTable, which makes a run without
 * words and keeps its table; the last fills an empty table by hand to reach its limits.
 */
#include "function_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mode_setter.h"
#include "velmark/testing/memory_device_system.h"

namespace velmark {
namespace {

// The table as a run leaves it.
FunctionTable FilledTable() {
  MemoryDeviceSystem system;
  ModeSetter run(system);
  run.Run({});
  // The table is returned as a copy, since run and the table inside it end with this function.
  return run.table();
}

TEST(FunctionTableTest, StartUpFillsTwelveEntriesAndSixteenWordsInOrder) {
  FunctionTable table = FilledTable();
  EXPECT_EQ(table.functionCount, 12);
  ASSERT_EQ(table.wordCount, 16);
  const char* words[] = {
      "10cpi",          "pica",       "12cpi",          "elite",
      "17cpi",          "compressed", "correspondence", "letter",
      "dataprocessing", "normal",     "double",         "emphasized",
      "enhanced",       "6lpi",       "8lpi",           "clear"};
  // Row i of the words leads to entries[i], an index into functions: 10cpi and pica share entry 0,
  // which is how sixteen words come to twelve entries.
  const int entries[] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(table.words[i].word.view(), words[i]) << i;
    EXPECT_EQ(table.words[i].entry, entries[i]) << i;
    EXPECT_EQ(FindWord(table, words[i]), entries[i]) << words[i];
  }
}

TEST(FunctionTableTest, EntriesCarryTheirCodesAndMessages) {
  FunctionTable table = FilledTable();
  struct Row {
    std::vector<int> code;
    const char* message;
  } rows[] = {
      {{30}, "10 characters per inch set."},
      {{28}, "12 characters per inch set."},
      {{29}, "17 characters per inch set."},
      {{27, 49}, "Correspondence quality print selected."},
      {{27, 48}, "Data processing mode selected."},
      {{27, 73}, "Normal print selected."},
      {{31}, "Double width print selected."},
      {{27, 84}, "Half-dot emphasized print selected."},
      {{27, 72}, "Half-dot enhanced print selected."},
      {{27, 54}, "6 lines per inch set."},
      {{27, 56}, "8 lines per inch set."},
      {{24}, "Printer modes reset to defaults."},
  };
  for (std::size_t i = 0; i < 12; ++i) {
    std::span<const std::uint8_t> code = table.functions[i].code.view();
    EXPECT_EQ(std::vector<int>(code.begin(), code.end()), rows[i].code) << i;
    EXPECT_EQ(table.functions[i].message.view(), rows[i].message) << i;
  }
}

TEST(FunctionTableTest, FindWordTakesLeadingPartsAndPrefersTheLastAdded) {
  FunctionTable table = FilledTable();
  // A typed text matches each word it begins, and the later row wins: c begins compressed,
  // correspondence and clear, rows 5, 6 and 15, so it gives clear's entry 11. Capitals and tabs
  // count, as the lookup itself neither folds nor trims.
  struct Case {
    const char* typed;
    int entry;
  } cases[] = {
      {"c", 11},
      {"cl", 11},
      {"co", 3},
      {"cor", 3},
      {"com", 2},
      {"d", 6},
      {"da", 4},
      {"e", 8},
      {"en", 8},
      {"em", 7},
      {"el", 1},
      {"1", 2},
      {"10", 0},
      {"12", 1},
      {"l", 3},
      {"p", 0},
      {"n", 5},
      {"6", 9},
      {"8", 10},
      {"picas", -1},
      {"Pica", -1},
      {"PICA", -1},
      {"pica\t", -1},
      {"x", -1},
      {"correspondences", -1},  // 15 characters: no word is that long
      {"", 11},                 // an empty word matches the last row
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindWord(table, c.typed), c.entry) << '"' << c.typed << '"';
}

TEST(FunctionTableTest, AddRefusesRowsBeyondCapacity) {
  FunctionTable table;
  // AddFunction returns the index of the new entry, 0 to 19 here; a twenty-first is refused and
  // leaves the count at 20.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(AddFunction(table, Code(1), "m"), i);
  EXPECT_EQ(AddFunction(table, Code(1), "m"), kNoEntry);
  EXPECT_EQ(table.functionCount, 20);
  // Word rows have a limit of their own, 40. Entry 99 names no function in this table, so keeping
  // the index in range is left to the caller.
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(AddWord(table, 99, "w"));
  EXPECT_FALSE(AddWord(table, 0, "w"));
  EXPECT_EQ(table.wordCount, 40);
  EXPECT_EQ(table.words[39].entry, 99);  // stored unchecked
}

}  // namespace
}  // namespace velmark
