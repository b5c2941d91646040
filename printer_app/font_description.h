// What a PCL font selection of fontloom's menus A and B selects, read
// from its bytes, for a person choosing among them: orientation, symbol
// set, pitch or proportional, size, style, weight, typeface.
#ifndef PRINTER_APP_FONT_DESCRIPTION_H_
#define PRINTER_APP_FONT_DESCRIPTION_H_

#include <string>
#include <string_view>

namespace printer_app {

struct FontFacts {
  bool landscape = false;
  std::string symbol_set;  // "8U", "0U", ...
  bool proportional = false;
  std::string pitch;   // characters per inch, fixed spacing only
  std::string height;  // points
  std::string style;   // "0" upright, "1" italic
  std::string weight;  // stroke weight, -7 to 7
  std::string typeface;
};

// The facts of sequence's orientation (ESC &l#O), symbol set (ESC (#U or
// another letter) and font (ESC (s...T) commands.
FontFacts ReadFontFacts(std::string_view sequence);

// "portrait, Roman-8, 10 pitch, 12 point, upright, bold, Courier".
std::string DescribeFont(const FontFacts& facts);

}  // namespace printer_app

#endif  // PRINTER_APP_FONT_DESCRIPTION_H_
