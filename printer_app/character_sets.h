// The character tables a text job is printed in: what byte a printer
// prints a character with, in the table its codes select.
#ifndef PRINTER_APP_CHARACTER_SETS_H_
#define PRINTER_APP_CHARACTER_SETS_H_

namespace printer_app {

enum class CharacterSet {
  kAscii,        // printable US-ASCII alone: the native set, PCL's ASCII
  kCodePage437,  // ESC/P's table 1 (ESC t 1)
  kRoman8,       // HP Roman-8, PCL's symbol set 8U
};

// What a table lacks is printed as this.
inline constexpr char kUnprintable = '?';

// The byte that prints character (a Unicode code point) in set, or
// kUnprintable.
char PrinterByte(CharacterSet set, char32_t character);

}  // namespace printer_app

#endif  // PRINTER_APP_CHARACTER_SETS_H_
