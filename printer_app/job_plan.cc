/*
 * Turns a job's option values, the printer's driver and the job's basics into the bytes and counts
 * of a JobPlan. MakeJobPlan picks a builder by the driver's family; both builders take values
 * through ValueOf, collect setting words in a list of strings and pass views of it to the codes
 * functions. A failure comes back as false with the reason in why, and the plan may then be half
 * built, so it is of use only after true.
 */
#include "printer_app/job_plan.h"

#include <charconv>
#include <vector>

#include "fontloom/font_description.h"
#include "printer_app/core_codes.h"

namespace printer_app {
namespace {

// The option's value for the job: its own, else the printer's default.
bool ValueOf(const OptionValues& values, const VendorOption& option,
             std::string_view& value, std::string& why) {
  // The default goes through the same IsSupported test as a given value. value ends as a view into
  // the option or into values, so both must outlive its use.
  value = option.default_value;
  // No break at a match, so of duplicates the last one given wins.
  for (const auto& [name, given] : values) {
    if (name == option.name) value = given;
  }
  if (IsSupported(option, value)) return true;
  why =
      std::string(option.name) + "=" + std::string(value) + " is not supported";
  return false;
}

int Number(std::string_view text) {
  int number = 0;
  // Parsing stops at the first character that is no digit, so 8lpi gives 8. Text without a leading
  // number, or with one too big for an int, leaves the 0 set above, which the length and margin
  // options take as not given.
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

// The comma-separated items of a choice, added to list.
void AddItems(std::string_view items, std::vector<std::string>& list) {
  while (!items.empty()) {
    std::size_t comma = items.find(',');
    list.emplace_back(items.substr(0, comma));
    if (comma == std::string_view::npos) break;
    items.remove_prefix(comma + 1);
  }
}

// The views point into list's strings, so the list must stay unchanged while they are used; a
// temporary list lasts until the end of the call it is passed in.
std::vector<std::string_view> Views(const std::vector<std::string>& list) {
  return {list.begin(), list.end()};
}

bool VelmarkPlan(const Driver& driver, const OptionValues& values,
                 const JobBasics& basics, JobPlan& plan, std::string& why) {
  std::vector<std::string> words;
  int lpi = 6;
  for (const VendorOption* option : OptionsOf(Family::kVelmark)) {
    std::string_view value;
    if (!ValueOf(values, *option, value, why)) return false;
    AddItems(FindChoice(*option, value)->items, words);
    if (option->name == "velmark-pitch") {
      const Choice* quality = nullptr;
      for (const Choice& each : kQualityChoices)
        if (each.value == basics.quality) quality = &each;
      if (quality == nullptr) {
        why = "print-quality=" + std::string(basics.quality) +
              " is not supported";
        return false;
      }
      // The quality's words come straight after the pitch's, as the order of words sets the order
      // of codes: elite at high quality gives elite, then letter.
      AddItems(quality->items, words);
    }
    if (option->name == "velmark-line-spacing") lpi = value == "8lpi" ? 8 : 6;
  }
  std::string codes;
  if (!VelmarkRunCodes(driver.command_set, Views(words), codes, why))
    return false;
  plan.raw_codes = codes;
  plan.layout = {driver.characters, LinesPerPage(basics.media_length, lpi)};
  plan.text_codes = codes;
  if (driver.command_set == velmark::kEscpSet) {
    plan.text_codes += kEscpCodePage437;
    plan.text_codes += kEscpPageLength;
    // The count goes out as one byte, not as digits: 66 lines are byte 0x42.
    plan.text_codes += static_cast<char>(plan.layout.lines_per_page);
    // A picture's form feed goes to the next form, as a text page's does.
    plan.raster_codes =
        codes + kEscpPageLength + static_cast<char>(plan.layout.lines_per_page);
  }
  plan.passes = basics.copies < 1 ? 1 : basics.copies;
  return true;
}

bool FontloomPlan(const OptionValues& values, const JobBasics& basics,
                  JobPlan& plan, std::string& why) {
  // Each option's value, by name.
  auto value_of = [&](std::string_view name, std::string_view& value) {
    return ValueOf(values, *FindOption(name), value, why);
  };
  std::string_view font, spacing, page_length, top_margin, text_length, left,
      right, perforation, level, pjl;
  if (!value_of("fontloom-font", font) ||
      !value_of("fontloom-line-spacing", spacing) ||
      !value_of("fontloom-page-length", page_length) ||
      !value_of("fontloom-top-margin", top_margin) ||
      !value_of("fontloom-text-length", text_length) ||
      !value_of("fontloom-left-margin", left) ||
      !value_of("fontloom-right-margin", right) ||
      !value_of("fontloom-perforation-skip", perforation) ||
      !value_of("fontloom-pcl-level", level) ||
      !value_of("fontloom-pjl-status", pjl))
    return false;
  plan.pcl_level = Number(level);
  plan.pjl_status = pjl == "true";
  std::string_view font_setting =
      FindChoice(*FindOption("fontloom-font"), font)->items;
  fontloom::font_facts facts =
      fontloom::read_font_facts(FontloomFontSequence(font_setting));
  const bool landscape = facts.orientation == "1";
  int lpi = Number(spacing);
  // A landscape page's lines run along its width.
  int length = landscape ? basics.media_width : basics.media_length;
  // A length of 0 asks for the computed one: letter at 6 lpi gives 27940 x 6 / 2540 = 66 lines, or
  // 51 from its width when landscape.
  int page =
      Number(page_length) > 0 ? Number(page_length) : LinesPerPage(length, lpi);
  int top = Number(top_margin) > 0 ? Number(top_margin) : lpi / 2;
  // Half an inch is left free below as well as above: 66 - 3 - 3 = 60 lines. A top margin that was
  // given replaces the first 3 only.
  int text =
      Number(text_length) > 0 ? Number(text_length) : page - top - lpi / 2;
  // Margins that use up the page still leave the layout one line.
  if (text < 1) text = 1;

  // A raw document gets only the lengths and margins that were given; a text job also gets those
  // computed above, so that the printer and the layout agree on the page.
  auto settings = [&](bool text_job) {
    std::vector<std::string> list{std::string(font_setting),
                                  "line-spacing=" + std::to_string(lpi)};
    auto add = [&](std::string_view name, std::string_view given,
                   int computed) {
      if (Number(given) > 0) {
        list.push_back(std::string(name) + "=" + std::string(given));
      } else if (text_job && computed > 0) {
        list.push_back(std::string(name) + "=" + std::to_string(computed));
      }
    };
    add("page-length", page_length, page);
    add("top-margin", top_margin, top);
    add("text-length", text_length, text);
    // A computed 0 keeps a side margin that was not given out of both lists.
    add("left-margin", left, 0);
    add("right-margin", right, 0);
    AddItems(FindChoice(*FindOption("fontloom-perforation-skip"), perforation)
                 ->items,
             list);
    list.push_back("copies=" +
                   std::to_string(basics.copies < 1 ? 1 : basics.copies));
    return list;
  };
  if (!FontloomSettingCodes(Views(settings(false)), plan.raw_codes, why) ||
      !FontloomSettingCodes(Views(settings(true)), plan.text_codes, why))
    return false;
  // A picture starts from the printer's defaults, and is printed as often
  // as asked by the printer itself.
  std::vector<std::string> raster{
      "reset",
      "copies=" + std::to_string(basics.copies < 1 ? 1 : basics.copies)};
  if (!FontloomSettingCodes(Views(raster), plan.raster_codes, why))
    return false;
  // The reset after the last page, so that no job's settings reach the
  // next.
  std::vector<std::string> reset{"reset"};
  if (!FontloomSettingCodes(Views(reset), plan.end, why)) return false;
  plan.layout = {
      facts.symbol_set == "0U" ? CharacterSet::kAscii : CharacterSet::kRoman8,
      text};
  // The printer makes the copies itself.
  plan.passes = 1;
  return true;
}

}  // namespace

int LinesPerPage(int length, int lpi) {
  // Widened before the product, which could overflow an int, and divided last so that only the
  // final result is cut: 29700 x 6 / 2540 is 70.1, so 70.
  int lines = static_cast<int>(static_cast<long long>(length) * lpi / 2540);
  return lines < 1 ? 1 : lines;
}

bool MakeJobPlan(const Driver& driver, const OptionValues& values,
                 const JobBasics& basics, JobPlan& plan, std::string& why) {
  // Clears what a plan used before still holds, since VelmarkPlan leaves some fields, such as end,
  // as they are.
  plan = JobPlan();
  if (driver.family == Family::kVelmark)
    return VelmarkPlan(driver, values, basics, plan, why);
  return FontloomPlan(values, basics, plan, why);
}

}  // namespace printer_app
