#include "font_menus.h"

#include "text_blocks.h"

namespace fontloom {
namespace {

bool font_menu(Console& console, Destination& destination, int table,
               const std::array<Selection, 5>& selections) {
  console.show_screen(table, kFontPromptBlock);
  for (;;) {
    int key = console.read_key();
    if (key == kEndOfInput) return false;
    if (key == 'Q') return true;
    if (key == 'T') {
      send_block(console, destination, kTestTextBlock);
      continue;
    }
    if (key >= 'A' && key <= 'E') {
      send_selection(console, destination,
                     selections[static_cast<std::size_t>(key - 'A')].sequence);
      continue;
    }
    console.reject();
  }
}

}  // namespace

void send_selection(Console& console, Destination& destination,
                    std::string_view sequence) {
  if (destination.send_bytes(sequence))
    console.acknowledge();
  else
    console.report_send_error();
}

void send_block(Console& console, Destination& destination, int block) {
  // A line that did not go out stops the page: the rest would print
  // without it.
  for (std::string_view line : text_blocks[static_cast<std::size_t>(block)]) {
    if (!destination.send_bytes(line)) {
      console.report_send_error();
      return;
    }
  }
  console.acknowledge();
}

bool font_menu_a(Console& console, Destination& destination) {
  return font_menu(console, destination, kMenuABlock, kMenuASelections);
}

bool font_menu_b(Console& console, Destination& destination) {
  return font_menu(console, destination, kMenuBBlock, kMenuBSelections);
}

}  // namespace fontloom
