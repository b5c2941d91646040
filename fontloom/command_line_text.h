// The texts of fontloom's command line, written from its tables of options
// and settings; part of command_line.h.
#ifndef FONTLOOM_COMMAND_LINE_TEXT_H_
#define FONTLOOM_COMMAND_LINE_TEXT_H_

#include "font_description.h"
#include "text_blocks.h"
#include "unix_front_end/help.h"

namespace fontloom {
namespace command_line_text {

using unix_front_end::Pad;

// The bytes of a sequence as a person reads them: ESC by name, and # where
// a value goes.
template <typename Write>
void bytes_shown(Write& write, std::string_view sequence) {
  // Keeps the blank before ESC from the start of the text: two sequences in a row read "ESC &l0O
  // ESC (8U", with no blank in front.
  bool first = true;
  for (std::size_t at = 0; at < sequence.size(); ++at) {
    if (sequence[at] == '\x1b') {
      write(first ? "ESC " : " ESC ");
    } else if (sequence[at] == '%' && at + 1 < sequence.size() &&
               sequence[at + 1] == 's') {
      // The two characters %s stand for one value, so ESC &l%sP comes out as "ESC &l#P". A % at
      // the very end, or before another character, is shown as it is.
      write("#");
      // Together with the loop's own step this passes both characters; without it the s would be
      // written after the #.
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
  unix_front_end::WriteUsage(write, "fontloom", kOptions, {});
}

template <typename Write>
void write_help(Write&& write) {
  using namespace command_line_text;
  // write is passed on as an lvalue because the same one takes all the pieces that follow.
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
  unix_front_end::WriteOptionLines(write, kOptions, 24);
  write(
      "\n"
      "Settings, in any case, several to a -s, comma-separated; # is a "
      "number,\n"
      "[+-]digits[.digits]. Each is what its menu key sends:\n");
  for (const Setting& setting : kSettings) {
    write("  ");
    write(setting.name);
    // Counts what the row holds after its two leading blanks, so each suffix must add its own
    // length: page-length=# is 11 + 2, and 12 blanks bring it to 25.
    std::size_t shown = setting.name.size();
    if (setting.kind == SettingKind::kValue) {
      write("=#");
      shown += 2;
    } else if (setting.kind == SettingKind::kSwitch) {
      write("=on|off");
      shown += 7;
    }
    Pad(write, shown, 25);
    if (setting.kind == SettingKind::kTestPage) {
      // The 391 is written out, not counted from the text, so a change to the test text needs a
      // change here. It is the sum of the lines sent: 53 + 59 + 67 + 63 + 62 + 58 + 29.
      write("T    the test text, 391 bytes\n");
      // The test page is sent as lines of text, not as one sequence, so the columns below do not
      // apply to it.
      continue;
    }
    // The menu's key, then the key within it: the selection's where the setting has one, else the
    // item's.
    const char keys[] = {setting.menu, ' ',
                         setting.selection != nullptr ? setting.selection->key
                                                      : setting.item->key};
    // The array has no terminating null, so its length must be given.
    write({keys, 3});
    write("  ");
    bytes_shown(write, setting_sequence(setting));
    // A switch has a second item for off, with its own key and bytes: wrap shows "ESC &s0C | O:
    // ESC &s1C". off_item is read for this kind alone.
    if (setting.kind == SettingKind::kSwitch) {
      write(" | ");
      write({&setting.off_item->key, 1});
      write(": ");
      bytes_shown(write, setting_sequence(setting, false));
    }
    write("\n");
    // A font, on a line of its own: what its bytes select.
    if (setting.kind == SettingKind::kFont) {
      font_description described;
      describe_font(setting.selection->sequence, described);
      write("      ");
      write(described.view());
      write("\n");
    }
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
  unix_front_end::WriteVersion(write, "fontloom");
}

}  // namespace fontloom

#endif  // FONTLOOM_COMMAND_LINE_TEXT_H_
