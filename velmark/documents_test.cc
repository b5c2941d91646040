// The documents beside the tables: every word, with its bytes in each
// command set and its confirmation, in the manual page's tables, every
// word with its confirmation in README's table, and every option in the
// manual page, row for row in the table's order, so that a row added,
// changed or dropped in one place only fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "command_line.h"
#include "function_table.h"
#include "testing/files.h"

namespace velmark {
namespace {

// A table of a document of the tree: its lines after header, up to end.
std::vector<std::string> TableAfter(const std::string& path,
                                    const std::string& header,
                                    const std::string& end) {
  return printer_testing::lines_after(PRINTER_SOURCE_DIR "/" + path, header,
                                      end);
}

// A code as the manual writes it: controls by name, other bytes as they
// print, and a byte below 10 as its value.
std::string Named(std::span<const std::uint8_t> code) {
  static const std::pair<int, const char*> kNames[] = {
      {9, "HT"},   {13, "CR"}, {14, "SO"}, {15, "SI"}, {18, "DC2"}, {24, "CAN"},
      {27, "ESC"}, {28, "FS"}, {29, "GS"}, {30, "RS"}, {31, "US"}};
  std::string shown;
  for (std::uint8_t byte : code) {
    if (!shown.empty()) shown += " ";
    std::string name = byte < 10 ? std::to_string(byte)
                                 : std::string(1, static_cast<char>(byte));
    for (const auto& [value, control] : kNames)
      if (value == byte) name = control;
    shown += name;
  }
  return shown;
}

std::string Decimal(std::span<const std::uint8_t> code) {
  std::string shown;
  for (std::uint8_t byte : code)
    shown += (shown.empty() ? "" : " ") + std::to_string(byte);
  return shown;
}

std::vector<std::string> Words(const FunctionContents& row) {
  std::vector<std::string> words;
  for (std::string_view word : row.words)
    if (!word.empty()) words.emplace_back(word);
  return words;
}

TEST(DocumentsTest, TheManualPageHasEveryWordWithItsBytesInEachSet) {
  std::vector<std::string> native, escp;
  for (const FunctionContents& row : kFunctionContents) {
    std::string words;
    for (const std::string& word : Words(row))
      words += (words.empty() ? ".It Cm " : " , Cm ") + word;
    std::span<const std::uint8_t> own = row.codes[kNativeSet].view(),
                                  other = row.codes[kEscpSet].view();
    native.push_back(words + " Ta " + Named(own) + " (" + Decimal(own) +
                     ") Ta " + std::string(row.message));
    escp.push_back(words + " Ta " + Named(other) + " Ta " + Decimal(other));
  }
  EXPECT_EQ(TableAfter("velmark/doc/velmark.1",
                       ".It Sy Word Ta Sy Sends Ta Sy Confirms", ".El"),
            native);
  EXPECT_EQ(TableAfter("velmark/doc/velmark.1",
                       ".It Sy Word Ta Sy Sends Ta Sy Decimal", ".El"),
            escp);
}

TEST(DocumentsTest, READMEsWordTableHasEveryWordWithItsConfirmation) {
  std::vector<std::string> rows =
      TableAfter("README.md",
                 "| word | sends (`native`) | sends (`escp`) | confirms "
                 "|\n|---|---|---|---|",
                 "");
  ASSERT_EQ(rows.size(), kFunctionContents.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::string words;
    for (const std::string& word : Words(kFunctionContents[i]))
      words += (words.empty() ? "| `" : ", `") + word + "`";
    EXPECT_TRUE(rows[i].starts_with(words + " | ")) << rows[i];
    EXPECT_TRUE(rows[i].ends_with(
        " | " + std::string(kFunctionContents[i].message) + " |"))
        << rows[i];
  }
}

TEST(DocumentsTest, TheManualPageHasEveryOptionInTheTablesOrder) {
  EXPECT_EQ(printer_testing::manual_options(PRINTER_SOURCE_DIR
                                            "/velmark/doc/velmark.1"),
            printer_testing::table_options(kOptions));
}

}  // namespace
}  // namespace velmark
