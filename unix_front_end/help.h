// The usage, the option lines of a help text and the version line, laid
// out from a program's table of options and handed to write in pieces.
#ifndef UNIX_FRONT_END_HELP_H_
#define UNIX_FRONT_END_HELP_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "device_io/bounded_text.h"
#include "project_version.h"
#include "unix_front_end/options.h"

namespace unix_front_end {

inline constexpr std::string_view kBlanks = "                                ";

template <typename Write>
void Pad(Write& write, std::size_t shown, std::size_t width) {
  // In pieces of kBlanks, so that no width reads past it.
  for (std::size_t left = shown < width ? width - shown : 0; left > 0;) {
    std::size_t piece = left < kBlanks.size() ? left : kBlanks.size();
    write(std::string_view(kBlanks.data(), piece));
    left -= piece;
  }
}

// A line of a help text: indented, column and blanks up to width, then
// text; each further line of text indented to the same place.
template <typename Write>
void WriteHelpLine(Write& write, std::string_view column, std::size_t width,
                   std::string_view text) {
  write("  ");
  write(column);
  Pad(write, column.size(), width);
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    write(std::string_view(text.data(), end + 1));
    Pad(write, 0, width + 2);
    text.remove_prefix(end + 1);
  }
  write(text);
  write("\n");
}

// "usage: program [-o DEST] ... operands" and the line of the options
// that stand alone, "program -h | -V".
template <typename Write>
void WriteUsage(Write& write, std::string_view program,
                std::span<const Option> options, std::string_view operands) {
  write("usage: ");
  write(program);
  for (const Option& option : options) {
    if (option.usage.empty()) continue;
    write(" ");
    write(option.usage);
  }
  if (!operands.empty()) {
    write(" ");
    write(operands);
  }
  write("\n       ");
  write(program);
  std::string_view separator = " ";
  for (const Option& option : options) {
    if (!option.usage.empty()) continue;
    write(separator);
    write(DashedLetter(option.letter));
    separator = " | ";
  }
  write("\n");
}

// "  -o, --output=DEST" and what it is for, for each option.
template <typename Write>
void WriteOptionLines(Write& write, std::span<const Option> options,
                      std::size_t width) {
  for (const Option& option : options) {
    device_io::BoundedText<40> column(DashedLetter(option.letter));
    column.Append(", --");
    column.Append(option.name);
    if (option.takes_value()) {
      column.Append("=");
      column.Append(option.argument);
    }
    WriteHelpLine(write, column.view(), width, option.purpose);
  }
}

// "program 1.2.0".
template <typename Write>
void WriteVersion(Write& write, std::string_view program) {
  write(program);
  write(" ");
  write(kProjectVersion);
  write("\n");
}

}  // namespace unix_front_end

#endif  // UNIX_FRONT_END_HELP_H_
