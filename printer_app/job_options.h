// The options of a job and a printer's defaults in the programs' words:
// one table that gives the IPP attributes, what the web page shows, what
// is supported, and which velmark words or fontloom settings each value
// sends, in the order they are sent.
#ifndef PRINTER_APP_JOB_OPTIONS_H_
#define PRINTER_APP_JOB_OPTIONS_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "printer_app/drivers.h"

namespace printer_app {

enum class OptionKind : std::uint8_t {
  kKeyword,
  kBoolean,  // the choices "true" and "false"
  kInteger,  // 0 sends nothing: the printer's own, or what the job computes
};

// A value and what it sends: velmark's words or fontloom's settings,
// comma-separated; empty sends nothing. What the web page says of a value
// that sends no codes of its own, but changes how the job is sent.
struct Choice {
  std::string_view value;
  std::string_view items;
  std::string_view shown = {};
};

struct VendorOption {
  std::string_view name;  // the IPP attribute of a job; NAME-default too
  Family family;
  OptionKind kind;
  std::string_view label;  // what the web page calls it
  std::span<const Choice> choices;
  std::string_view default_value;
  // kInteger: fontloom's setting, sent as SETTING=VALUE, and the range.
  std::string_view setting = {};
  int lowest = 0;
  int highest = 0;
};

inline constexpr auto kPitchChoices = std::to_array<Choice>(
    {{"pica", "pica"}, {"elite", "elite"}, {"compressed", "compressed"}});
inline constexpr auto kLineSpacingChoices =
    std::to_array<Choice>({{"6lpi", "6lpi"}, {"8lpi", "8lpi"}});
// The reset that starts every run leaves neither on.
inline constexpr auto kEmphasisChoices =
    std::to_array<Choice>({{"none", ""},
                           {"emphasized", "emphasized"},
                           {"enhanced", "enhanced"},
                           {"both", "emphasized,enhanced"}});
inline constexpr auto kDoubleWidthChoices =
    std::to_array<Choice>({{"true", "double"}, {"false", ""}});
inline constexpr auto kFontChoices = std::to_array<Choice>({
    {"a-a", "a:a"},
    {"a-b", "a:b"},
    {"a-c", "a:c"},
    {"a-d", "a:d"},
    {"a-e", "a:e"},
    {"b-a", "b:a"},
    {"b-b", "b:b"},
    {"b-c", "b:c"},
    {"b-d", "b:d"},
    {"b-e", "b:e"},
});
// PCL's line spacing, in lines per inch.
inline constexpr auto kPclLineSpacingChoices =
    std::to_array<Choice>({{"3lpi", "line-spacing=3"},
                           {"4lpi", "line-spacing=4"},
                           {"6lpi", "line-spacing=6"},
                           {"8lpi", "line-spacing=8"},
                           {"12lpi", "line-spacing=12"}});
inline constexpr auto kPerforationSkipChoices = std::to_array<Choice>(
    {{"true", "perforation-skip=on"}, {"false", "perforation-skip=off"}});
// The LaserJet's generation, for its pictures.
inline constexpr auto kPclLevelChoices = std::to_array<Choice>({
    {"4", "",
     "PCL 4 (LaserJet II): pictures uncompressed, 150 dpi unless asked"},
    {"5", "",
     "PCL 5 (LaserJet III and later): pictures compressed, 300 dpi unless "
     "asked"},
});
// The printer's status asked in PJL, which a LaserJet without PJL would
// print as text.
inline constexpr auto kPjlStatusChoices = std::to_array<Choice>({
    {"true", "", "asked in PJL, on a network link that answers"},
    {"false", "", "not asked"},
});

// In the order their codes are sent: velmark's words as velmark's table
// orders its functions (print-quality's come after the pitch); fontloom's
// settings with the line spacing before the lengths counted in lines, and the
// page length before the margins it resets.
inline constexpr auto kVendorOptions = std::to_array<VendorOption>({
    {"velmark-pitch", Family::kVelmark, OptionKind::kKeyword, "Pitch",
     kPitchChoices, "pica"},
    {"velmark-double-width", Family::kVelmark, OptionKind::kBoolean,
     "Double width", kDoubleWidthChoices, "false"},
    {"velmark-emphasis", Family::kVelmark, OptionKind::kKeyword, "Emphasis",
     kEmphasisChoices, "none"},
    {"velmark-line-spacing", Family::kVelmark, OptionKind::kKeyword,
     "Line spacing", kLineSpacingChoices, "6lpi"},
    {"fontloom-font", Family::kFontloom, OptionKind::kKeyword, "Font",
     kFontChoices, "a-d"},
    {"fontloom-line-spacing", Family::kFontloom, OptionKind::kKeyword,
     "Line spacing", kPclLineSpacingChoices, "6lpi"},
    {"fontloom-page-length",
     Family::kFontloom,
     OptionKind::kInteger,
     "Page length (lines, 0: the paper's)",
     {},
     "0",
     "page-length",
     0,
     255},
    {"fontloom-top-margin",
     Family::kFontloom,
     OptionKind::kInteger,
     "Top margin (lines, 0: half an inch)",
     {},
     "0",
     "top-margin",
     0,
     255},
    {"fontloom-text-length",
     Family::kFontloom,
     OptionKind::kInteger,
     "Text length (lines, 0: to half an inch above the bottom)",
     {},
     "0",
     "text-length",
     0,
     255},
    {"fontloom-left-margin",
     Family::kFontloom,
     OptionKind::kInteger,
     "Left margin (columns, 0: none)",
     {},
     "0",
     "left-margin",
     0,
     255},
    {"fontloom-right-margin",
     Family::kFontloom,
     OptionKind::kInteger,
     "Right margin (columns, 0: none)",
     {},
     "0",
     "right-margin",
     0,
     255},
    {"fontloom-perforation-skip", Family::kFontloom, OptionKind::kBoolean,
     "Perforation skip", kPerforationSkipChoices, "true"},
    {"fontloom-pcl-level", Family::kFontloom, OptionKind::kKeyword, "PCL level",
     kPclLevelChoices, "4"},
    {"fontloom-pjl-status", Family::kFontloom, OptionKind::kBoolean,
     "Printer status in PJL", kPjlStatusChoices, "false"},
});

// IPP's own print-quality, in velmark's words; normal sends none.
inline constexpr auto kQualityChoices = std::to_array<Choice>(
    {{"draft", "dataprocessing"}, {"normal", ""}, {"high", "letter"}});

// The option called name, or nullptr.
const VendorOption* FindOption(std::string_view name);

// Whether value is one the option supports: one of its choices, or an
// integer in its range.
bool IsSupported(const VendorOption& option, std::string_view value);

// The choice of value, or nullptr.
const Choice* FindChoice(const VendorOption& option, std::string_view value);

// The options of one family, in the table's order.
std::vector<const VendorOption*> OptionsOf(Family family);

// Name and value, as the server hands a job's options over.
using OptionValues = std::vector<std::pair<std::string, std::string>>;

}  // namespace printer_app

#endif  // PRINTER_APP_JOB_OPTIONS_H_
