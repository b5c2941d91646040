/*
 * Turns a PCL font selection sequence into a line a person can read. ReadFontFacts scans the
 * escape commands and keeps most values as the text they were sent in; DescribeFont then puts the
 * facts into words, leaving out text fields that are empty. For example, ESC &l0O, ESC (8U and ESC
 * (s0p10h12v0s0b3T give "portrait, Roman-8, 10 pitch, 12 point, upright, medium, Courier".
 */
#include "printer_app/font_description.h"

#include <array>
#include <cstdlib>

namespace printer_app {
namespace {

struct Name {
  std::string_view value;
  std::string_view name;
};

// The symbol sets and typefaces of the menus' fonts, as the menus name
// them.
constexpr auto kSymbolSets = std::to_array<Name>({
    {"8U", "Roman-8"},
    {"0U", "ASCII"},
    {"10U", "PC-8"},
    {"0N", "ISO 8859-1"},
});
constexpr auto kTypefaces = std::to_array<Name>({
    {"0", "Line Printer"},
    {"3", "Courier"},
    {"4", "Helv"},
    {"5", "Tms Roman"},
    {"6", "Letter Gothic"},
    {"8", "Prestige"},
});

// The array type is tied to the number of rows in kSymbolSets, so the longer kTypefaces cannot be
// passed and has TypefaceName. An unknown value is shown after what, as in "symbol set 9U".
std::string NameOf(std::string_view value,
                   const std::array<Name, kSymbolSets.size()>& names,
                   std::string_view what) {
  for (const Name& each : names)
    if (each.value == value) return std::string(each.name);
  return std::string(what) + " " + std::string(value);
}

std::string TypefaceName(std::string_view value) {
  for (const Name& each : kTypefaces)
    if (each.value == value) return std::string(each.name);
  return "typeface " + std::string(value);
}

bool IsValueByte(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

}  // namespace

FontFacts ReadFontFacts(std::string_view sequence) {
  FontFacts facts;
  std::size_t at = 0;
  // The search resumes just after each escape, whatever its command held, and a later command
  // overwrites the facts of an earlier one.
  while ((at = sequence.find('\x1b', at)) != std::string_view::npos) {
    std::string_view rest = sequence.substr(at + 1);
    at += 1;
    if (rest.size() < 2) break;
    // ESC & l, ESC ( s: a parameterised command of value-letter groups,
    // lower case going on, upper case ending it; ESC ( #X: a symbol set.
    char family = rest[0], group = rest[1];
    std::size_t i = 2;
    if (family == '(' && IsValueByte(group)) {
      std::size_t start = 1;
      while (start < rest.size() && IsValueByte(rest[start])) ++start;
      // start is now the index of the closing letter, and also the length from index 1 through
      // that letter: in "(10U" it is 3, giving "10U".
      if (start < rest.size())
        facts.symbol_set = std::string(rest.substr(1, start));
      continue;
    }
    for (;;) {
      std::size_t start = i;
      while (i < rest.size() && IsValueByte(rest[i])) ++i;
      // A value with no letter after it is cut off, and is dropped.
      if (i >= rest.size()) break;
      std::string value(rest.substr(start, i - start));
      char letter = rest[i++];
      // Setting bit 0x20 makes the letter lower case, so a parameter is read alike in the middle
      // of a command and at its end.
      char lower = static_cast<char>(letter | 0x20);
      if (family == '&' && group == 'l' && lower == 'o') {
        facts.landscape = value == "1";
      } else if (family == '(' && group == 's') {
        switch (lower) {
          case 'p':
            facts.proportional = value == "1";
            break;
          case 'h':
            facts.pitch = value;
            break;
          case 'v':
            facts.height = value;
            break;
          case 's':
            facts.style = value;
            break;
          case 'b':
            facts.weight = value;
            break;
          case 't':
            facts.typeface = value;
            break;
          default:
            break;
        }
      }
      if (letter >= 'A' && letter <= 'Z') break;
    }
  }
  return facts;
}

std::string DescribeFont(const FontFacts& facts) {
  std::string text = facts.landscape ? "landscape" : "portrait";
  if (!facts.symbol_set.empty())
    text += ", " + NameOf(facts.symbol_set, kSymbolSets, "symbol set");
  // A proportional font has no fixed pitch, so any pitch sent with it is left out.
  if (facts.proportional) {
    text += ", proportional";
  } else if (!facts.pitch.empty()) {
    text += ", " + facts.pitch + " pitch";
  }
  if (!facts.height.empty()) text += ", " + facts.height + " point";
  if (!facts.style.empty())
    text += facts.style == "0"   ? ", upright"
            : facts.style == "1" ? ", italic"
                                 : ", style " + facts.style;
  if (!facts.weight.empty()) {
    // Only the sign counts: "3" is bold, "-3" light and "0" medium.
    int weight = std::atoi(facts.weight.c_str());
    text += weight > 0 ? ", bold" : weight < 0 ? ", light" : ", medium";
  }
  if (!facts.typeface.empty()) text += ", " + TypefaceName(facts.typeface);
  return text;
}

}  // namespace printer_app
