// The texts of fontloom's command line, written from its tables of options
// and settings; part of command_line.h.
#ifndef FONTLOOM_COMMAND_LINE_TEXT_H_
#define FONTLOOM_COMMAND_LINE_TEXT_H_

#include "project_version.h"
#include "text_blocks.h"

namespace fontloom {
namespace command_line_text {

constexpr std::string_view kBlanks = "                                ";

template <typename Write>
void pad(Write& write, std::size_t shown, std::size_t width) {
  if (shown < width) write(std::string_view(kBlanks.data(), width - shown));
}

// A line of the help: indented, column and blanks up to width, then text;
// each further line of text indented to the same place.
template <typename Write>
void help_line(Write& write, std::string_view column, std::size_t width,
               std::string_view text) {
  write("  ");
  write(column);
  pad(write, column.size(), width);
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    write(std::string_view(text.data(), end + 1));
    pad(write, 0, width + 2);
    text.remove_prefix(end + 1);
  }
  write(text);
  write("\n");
}

// The bytes of a sequence as a person reads them: ESC by name, and # where
// a value goes.
template <typename Write>
void bytes_shown(Write& write, std::string_view sequence) {
  bool first = true;
  for (std::size_t at = 0; at < sequence.size(); ++at) {
    if (sequence[at] == '\x1b') {
      write(first ? "ESC " : " ESC ");
    } else if (sequence[at] == '%' && at + 1 < sequence.size() &&
               sequence[at + 1] == 's') {
      write("#");
      ++at;
    } else {
      write(std::string_view(sequence.data() + at, 1));
    }
    first = false;
  }
}

}  // namespace command_line_text

template <typename Write>
void write_usage(Write&& write) {
  write("usage: fontloom");
  for (const Option& option : kOptions) {
    if (option.usage.empty()) continue;
    write(" ");
    write(option.usage);
  }
  write("\n       fontloom -h | -V\n");
}

template <typename Write>
void write_help(Write&& write) {
  using namespace command_line_text;
  write_usage(write);
  write(
      "\n"
      "Without -s or -p: menus on an ANSI terminal (80 columns, 24 rows) that\n"
      "send HP PCL font and page settings to a LaserJet, or store them in a\n"
      "file. With them: each setting and file, in the order given, through "
      "one\n"
      "opening of the destination, and no screen.\n"
      "\n"
      "Options:\n");
  for (const Option& option : kOptions) {
    std::array<char, 40> column{};
    std::size_t size = 0;
    auto add = [&](std::string_view text) {
      for (char c : text) column[size++] = c;
    };
    add("-");
    add({&option.letter, 1});
    add(", --");
    add(option.name);
    if (!option.argument.empty()) {
      add("=");
      add(option.argument);
    }
    help_line(write, {column.data(), size}, 24, option.purpose);
  }
  write(
      "\n"
      "Settings, in any case, several to a -s, comma-separated; # is a "
      "number,\n"
      "[+-]digits[.digits]. Each is what its menu key sends:\n");
  for (const Setting& setting : kSettings) {
    write("  ");
    write(setting.name);
    std::size_t shown = setting.name.size();
    if (setting.kind == SettingKind::kValue) {
      write("=#");
      shown += 2;
    } else if (setting.kind == SettingKind::kSwitch) {
      write("=on|off");
      shown += 7;
    }
    pad(write, shown, 25);
    if (setting.kind == SettingKind::kTestPage) {
      write("T    the test text, 391 bytes\n");
      continue;
    }
    const char keys[] = {setting.menu, ' ', setting.key};
    write({keys, 3});
    write("  ");
    bytes_shown(write, setting_sequence(setting));
    if (setting.kind == SettingKind::kSwitch) {
      write(" | ");
      write({&setting.off_key, 1});
      write(": ");
      bytes_shown(write, setting_sequence(setting, false));
    }
    write("\n");
  }
  write(
      "\n"
      "transparent=N makes the printer take the N bytes after it as data, not\n"
      "as commands: those of the settings and files that follow.\n"
      "\n"
      "The printer PRN is /dev/lp0 unless DEVICE_LPT1 binds it to a path,\n"
      "to |command or to socket://HOST[:PORT]; every device NAME is bound\n"
      "by DEVICE_NAME in the same way. See fontloom(1).\n");
}

template <typename Write>
void write_version(Write&& write) {
  write("fontloom ");
  write(kProjectVersion);
  write("\n");
}

}  // namespace fontloom

#endif  // FONTLOOM_COMMAND_LINE_TEXT_H_
