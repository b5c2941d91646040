// The settings a command line names, each what one menu item sends: the
// font/format selections of menus A and B, menu P's items, and the test
// text. Each points at its menu item, whose bytes it sends.
#ifndef FONTLOOM_SETTINGS_H_
#define FONTLOOM_SETTINGS_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "font_menus.h"
#include "page_menu.h"

namespace fontloom {

enum class SettingKind : std::uint8_t {
  kFont,      // a selection of menu A or B
  kValue,     // a value item of menu P: NAME=VALUE
  kSwitch,    // two fixed items of menu P: NAME=on and NAME=off
  kFixed,     // a fixed item of menu P
  kTestPage,  // the test text
};

struct Setting {
  std::string_view name;  // in lower case; typed in any case
  SettingKind kind;
  char menu;                   // 'A', 'B' or 'P'; none for the test page
  const Selection* selection;  // menu A's or B's
  const PageItem* item;        // menu P's; for a switch, on's
  const PageItem* off_item;    // a switch's for off
};

namespace setting_check {
// Never defined and not constexpr: a row that reaches it does not compile.
void no_such_item();
}  // namespace setting_check

consteval Setting font_setting(std::string_view name, char menu, char key) {
  const auto& selections = menu == 'A' ? kMenuASelections : kMenuBSelections;
  for (const Selection& selection : selections) {
    if (selection.key == key)
      return {name, SettingKind::kFont, menu, &selection, nullptr, nullptr};
  }
  setting_check::no_such_item();
  return {};
}

consteval const PageItem* page_item(char key, ItemKind kind) {
  for (const PageItem& item : kPageItems) {
    if (item.key == key && item.kind == kind) return &item;
  }
  setting_check::no_such_item();
  return nullptr;
}

// A value or fixed item of menu P, or a switch of two fixed items.
consteval Setting page_setting(std::string_view name, SettingKind kind,
                               char key, char off_key = 0) {
  ItemKind item_kind =
      kind == SettingKind::kValue ? ItemKind::kValue : ItemKind::kFixed;
  return {
      name,
      kind,
      'P',
      nullptr,
      page_item(key, item_kind),
      kind == SettingKind::kSwitch ? page_item(off_key, item_kind) : nullptr};
}

inline constexpr auto kSettings = std::to_array<Setting>({
    font_setting("a:a", 'A', 'A'),
    font_setting("a:b", 'A', 'B'),
    font_setting("a:c", 'A', 'C'),
    font_setting("a:d", 'A', 'D'),
    font_setting("a:e", 'A', 'E'),
    font_setting("b:a", 'B', 'A'),
    font_setting("b:b", 'B', 'B'),
    font_setting("b:c", 'B', 'C'),
    font_setting("b:d", 'B', 'D'),
    font_setting("b:e", 'B', 'E'),
    page_setting("page-length", SettingKind::kValue, 'A'),
    page_setting("text-length", SettingKind::kValue, 'B'),
    page_setting("top-margin", SettingKind::kValue, 'C'),
    page_setting("left-margin", SettingKind::kValue, 'D'),
    page_setting("right-margin", SettingKind::kValue, 'E'),
    page_setting("clear-margins", SettingKind::kFixed, 'F'),
    page_setting("line-spacing", SettingKind::kValue, 'G'),
    page_setting("motion-index", SettingKind::kValue, 'H'),
    page_setting("display-functions", SettingKind::kSwitch, 'I', 'J'),
    page_setting("transparent", SettingKind::kValue, 'K'),
    page_setting("perforation-skip", SettingKind::kSwitch, 'L', 'M'),
    // Item N is "Enable Wrap", O "Disable Wrap".
    page_setting("wrap", SettingKind::kSwitch, 'N', 'O'),
    page_setting("copies", SettingKind::kValue, 'P'),
    page_setting("paper-feed", SettingKind::kValue, 'R'),
    page_setting("reset", SettingKind::kFixed, 'S'),
    page_setting("self-test", SettingKind::kFixed, 'T'),
    page_setting("line-termination", SettingKind::kValue, 'U'),
    {"test-page", SettingKind::kTestPage, 0, nullptr, nullptr, nullptr},
});

namespace setting_check {

// How many settings send each selection and each item: one for every
// selection and every sending item of menu P, so that an item added to a
// menu has its setting. Told by menu and key: where sanitizers keep null
// checks, no address compares as a constant.
constexpr int settings_of(char menu, char key) {
  int count = 0;
  for (const Setting& setting : kSettings) {
    if (setting.menu != menu) continue;
    if (setting.kind == SettingKind::kFont) {
      count += setting.selection->key == key ? 1 : 0;
      continue;
    }
    count += setting.item->key == key ? 1 : 0;
    if (setting.kind == SettingKind::kSwitch)
      count += setting.off_item->key == key ? 1 : 0;
  }
  return count;
}

constexpr bool every_item_has_its_setting() {
  for (const Selection& selection : kMenuASelections) {
    if (settings_of('A', selection.key) != 1) return false;
  }
  for (const Selection& selection : kMenuBSelections) {
    if (settings_of('B', selection.key) != 1) return false;
  }
  for (const PageItem& item : kPageItems) {
    int wanted = item.kind == ItemKind::kDestination ? 0 : 1;
    if (settings_of('P', item.key) != wanted) return false;
  }
  return true;
}
static_assert(every_item_has_its_setting(),
              "one setting for each selection and each item that sends");

// A font's sequence goes through a composed sequence, too.
constexpr bool selections_fit() {
  for (const Selection& selection : kMenuASelections) {
    if (selection.sequence.size() > ComposedSequence::kCapacity) return false;
  }
  for (const Selection& selection : kMenuBSelections) {
    if (selection.sequence.size() > ComposedSequence::kCapacity) return false;
  }
  return true;
}
static_assert(selections_fit(), "every selection fits a composed sequence");

}  // namespace setting_check

// One setting as a command line names it.
struct ChosenSetting {
  const Setting* setting;
  std::string_view value;  // a value item's number
  bool on;                 // a switch's state
};

// Why a setting cannot be: none of that name, a value missing or not the
// kind the setting takes.
enum class SettingFault : std::uint8_t {
  kNone,
  kUnknown,
  kMissingValue,
  kNotANumber,
  kTooLong,
  kNotOnOrOff,
  kTakesNoValue,
};

// Reads "NAME" or "NAME=VALUE", in any case. A value is checked, unlike
// one typed in the menus: a PCL number, [+-]?(digits[.digits]|.digits),
// of at most 200 characters with its sign.
SettingFault read_setting(std::string_view text, ChosenSetting& chosen);

// The name of a setting as text names it: what comes before any "=".
std::string_view setting_name(std::string_view text);
// What comes after the "=", when there is one.
std::string_view setting_value(std::string_view text);

// The one sequence the setting's menu item sends; not for the test page,
// which is the lines of the test text, each sent on its own.
void compose_setting(const ChosenSetting& chosen, ComposedSequence& composed);

// The sequence of a setting as help shows it: its template, "%s" where the
// value goes, or its fixed bytes; for a switch, on's.
std::string_view setting_sequence(const Setting& setting, bool on = true);

}  // namespace fontloom

#endif  // FONTLOOM_SETTINGS_H_
