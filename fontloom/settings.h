// The settings a command line names, each what one menu item sends: the
// font/format selections of menus A and B, menu P's items, and the test
// text. Their bytes come from the menus' own tables.
#ifndef FONTLOOM_SETTINGS_H_
#define FONTLOOM_SETTINGS_H_

#include <array>
#include <cstdint>
#include <string_view>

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
  char menu;     // 'A', 'B' or 'P'; none for the test page
  char key;      // its key in the menu; for a switch, on's
  char off_key;  // a switch's key for off
};

inline constexpr std::array<Setting, 28> kSettings{{
    {"a:a", SettingKind::kFont, 'A', 'A', 0},
    {"a:b", SettingKind::kFont, 'A', 'B', 0},
    {"a:c", SettingKind::kFont, 'A', 'C', 0},
    {"a:d", SettingKind::kFont, 'A', 'D', 0},
    {"a:e", SettingKind::kFont, 'A', 'E', 0},
    {"b:a", SettingKind::kFont, 'B', 'A', 0},
    {"b:b", SettingKind::kFont, 'B', 'B', 0},
    {"b:c", SettingKind::kFont, 'B', 'C', 0},
    {"b:d", SettingKind::kFont, 'B', 'D', 0},
    {"b:e", SettingKind::kFont, 'B', 'E', 0},
    {"page-length", SettingKind::kValue, 'P', 'A', 0},
    {"text-length", SettingKind::kValue, 'P', 'B', 0},
    {"top-margin", SettingKind::kValue, 'P', 'C', 0},
    {"left-margin", SettingKind::kValue, 'P', 'D', 0},
    {"right-margin", SettingKind::kValue, 'P', 'E', 0},
    {"clear-margins", SettingKind::kFixed, 'P', 'F', 0},
    {"line-spacing", SettingKind::kValue, 'P', 'G', 0},
    {"motion-index", SettingKind::kValue, 'P', 'H', 0},
    {"display-functions", SettingKind::kSwitch, 'P', 'I', 'J'},
    {"transparent", SettingKind::kValue, 'P', 'K', 0},
    {"perforation-skip", SettingKind::kSwitch, 'P', 'L', 'M'},
    // Item N is "Enable Wrap", O "Disable Wrap".
    {"wrap", SettingKind::kSwitch, 'P', 'N', 'O'},
    {"copies", SettingKind::kValue, 'P', 'P', 0},
    {"paper-feed", SettingKind::kValue, 'P', 'R', 0},
    {"reset", SettingKind::kFixed, 'P', 'S', 0},
    {"self-test", SettingKind::kFixed, 'P', 'T', 0},
    {"line-termination", SettingKind::kValue, 'P', 'U', 0},
    {"test-page", SettingKind::kTestPage, 0, 0, 0},
}};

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
// one typed in the menus: a PCL number, [+-]?(digits[.digits?]|.digits),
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
