/*
 * Runs menus A and B through one shared loop, which differs between them only in the table shown
 * and the five selections offered. A selection goes out in one send, the test text line by line,
 * and either way the console gives one answer. A failed send is reported and the loop goes on.
 */
#include "font_menus.h"

namespace fontloom {
namespace {

void font_menu(Console& console, Destination& destination, Text table,
               const std::array<Selection, 5>& selections) {
  console.show_screen(table, Text::kFontMenuPrompt);
  for (;;) {
    int key = console.read_key();
    if (key == kEndOfInput || key == 'Q') return;
    if (key == 'T') {
      send_block(console, destination, Text::kTestText);
    } else if (key >= 'A' && key <= 'E') {
      // The place in the array decides, not the selection's key field: 'C' gives index 2, so the
      // selections must stand in A to E order.
      send_selection(console, destination,
                     selections[static_cast<std::size_t>(key - 'A')].sequence);
    } else {
      console.reject();
    }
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

void send_block(Console& console, Destination& destination, Text name) {
  // A line that did not go out stops the page: the rest would print
  // without it.
  for (std::string_view line : text_block(name)) {
    if (!destination.send_bytes(line)) {
      console.report_send_error();
      return;
    }
  }
  console.acknowledge();
}

void font_menu_a(Console& console, Destination& destination) {
  font_menu(console, destination, Text::kMenuATable, kMenuASelections);
}

void font_menu_b(Console& console, Destination& destination) {
  font_menu(console, destination, Text::kMenuBTable, kMenuBSelections);
}

}  // namespace fontloom
