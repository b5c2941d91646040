// The documents beside the tables: every item of menu P on menu P's screen,
// every selection, item and setting with its key and bytes in the
// manual page's tables, and every option in it, row for row in the tables'
// order, so that a row added, changed or dropped in one place only fails.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "command_line.h"
#include "font_description.h"
#include "font_menus.h"
#include "page_menu.h"
#include "settings.h"
#include "testing/files.h"
#include "text_blocks.h"

namespace fontloom {
namespace {

// The manual page's lines after header, up to ".El".
std::vector<std::string> manual_table(const std::string& header) {
  return printer_testing::lines_after(
      PRINTER_SOURCE_DIR "/fontloom/doc/fontloom.1", header, ".El");
}

// A sequence as the manual writes it: "ESC &l Ns Ar n Ns P" for
// ESC "&l%sP".
std::string in_manual(std::string_view sequence) {
  std::string shown;
  for (std::size_t at = 0; at < sequence.size(); ++at) {
    if (sequence[at] == '\x1b') {
      shown += shown.empty() ? "ESC " : " ESC ";
    } else if (sequence.substr(at, kValuePlace.size()) == kValuePlace) {
      shown += " Ns Ar n Ns ";
      at += kValuePlace.size() - 1;
    } else {
      shown += sequence[at];
    }
  }
  return shown;
}

// Menu P's items as its screen shows them, by key: three columns of 20
// characters under the title, each "K: label".
std::map<char, std::string> items_on_screen() {
  std::map<char, std::string> items;
  TextBlock table = text_block(Text::kMenuPTable);
  for (std::size_t line = 1; line < table.size(); ++line) {
    for (std::size_t column = 0; column < 3; ++column) {
      std::string shown(table[line].substr(20 * column, 20));
      shown.erase(shown.find_last_not_of(" \n") + 1);
      if (shown.size() < 4 || shown[1] != ':' || shown[2] != ' ') continue;
      // A key shown twice gives both labels, which no row of the manual has.
      items[shown[0]] += shown.substr(3);
    }
  }
  return items;
}

TEST(DocumentsTest, EveryItemOfMenuPIsOnItsScreenAndInTheManual) {
  std::map<char, std::string> shown = items_on_screen();
  std::map<char, std::string> items;
  std::vector<std::string> rows;
  for (const PageItem& item : kPageItems) {
    ASSERT_EQ(shown.count(item.key), 1u) << item.key << " is not on screen";
    items[item.key] = shown[item.key];
    rows.push_back(std::string(".It Cm ") + item.key + " Ta " +
                   shown[item.key] + " Ta " +
                   (item.kind == ItemKind::kDestination
                        ? "nothing; switches the destination"
                        : in_manual(item.sequence)));
  }
  EXPECT_EQ(shown, items);  // and nothing on screen that is no item
  EXPECT_EQ(manual_table(".It Sy Key Ta Sy Item Ta Sy Sends"), rows);
}

TEST(DocumentsTest, EverySelectionOfMenusAAndBIsInTheManual) {
  std::vector<std::string> rows;
  for (const auto& [menu, selections] :
       {std::pair{'A', std::span<const Selection>(kMenuASelections)},
        std::pair{'B', std::span<const Selection>(kMenuBSelections)}}) {
    for (const Selection& selection : selections)
      rows.push_back(std::string(".It Menu ") + menu + ", Cm " + selection.key +
                     " Ta " + in_manual(selection.sequence));
  }
  EXPECT_EQ(manual_table(".It Sy Key Ta Sy Sends"), rows);
}

TEST(DocumentsTest, EverySelectionIsInTheManualWithWhatItSelects) {
  std::vector<std::string> rows;
  for (const auto& [menu, selections] :
       {std::pair{'A', std::span<const Selection>(kMenuASelections)},
        std::pair{'B', std::span<const Selection>(kMenuBSelections)}}) {
    for (const Selection& selection : selections) {
      rows.push_back(std::string(".It Menu ") + menu + ", Cm " + selection.key);
      font_description described;
      describe_font(selection.sequence, described);
      rows.emplace_back(described.view());
    }
  }
  std::vector<std::string> listed =
      manual_table(".Bl -tag -width \"Menu A, E\" -compact");
  // No hyphen breaks a name there.
  for (std::string& line : listed) {
    for (std::size_t at; (at = line.find("\\%")) != std::string::npos;)
      line.erase(at, 2);
  }
  EXPECT_EQ(listed, rows);
}

TEST(DocumentsTest, EverySettingIsInTheManualWithItsKeyAndBytes) {
  std::size_t test_text_bytes = 0;
  for (std::string_view line : text_block(Text::kTestText))
    test_text_bytes += line.size();
  std::vector<std::string> rows;
  for (const Setting& setting : kSettings) {
    std::string name = ".It Cm " + std::string(setting.name);
    auto item_row = [&](const std::string& shown, const PageItem& item) {
      rows.push_back(shown + " Ta P " + item.key + " Ta " +
                     in_manual(item.sequence));
    };
    switch (setting.kind) {
      case SettingKind::kFont:
        rows.push_back(name + " Ta " + setting.menu + " " +
                       setting.selection->key + " Ta " +
                       in_manual(setting.selection->sequence));
        break;
      case SettingKind::kValue:
        item_row(name + " Ns = Ns Ar n", *setting.item);
        break;
      case SettingKind::kSwitch:
        item_row(name + "=on", *setting.item);
        item_row(name + "=off", *setting.off_item);
        break;
      case SettingKind::kFixed:
        item_row(name, *setting.item);
        break;
      case SettingKind::kTestPage:
        rows.push_back(name + " Ta T Ta the test text, " +
                       std::to_string(test_text_bytes) + " bytes");
        break;
    }
  }
  EXPECT_EQ(manual_table(".It Sy Setting Ta Sy Key Ta Sy Sends"), rows);
}

TEST(DocumentsTest, TheManualPageHasEveryOptionInTheTablesOrder) {
  EXPECT_EQ(printer_testing::manual_options(PRINTER_SOURCE_DIR
                                            "/fontloom/doc/fontloom.1"),
            printer_testing::table_options(kOptions));
}

}  // namespace
}  // namespace fontloom
