#include "main_program.h"

#include "destination.h"
#include "font_menus.h"
#include "page_menu.h"
#include "text_blocks.h"

namespace fontloom {
namespace {

// Until Q, or until input ends.
void menu_loop(Console& console, Destination& destination) {
  int menu_key = ' ';  // not Q, so the screen is drawn at least once
  while (menu_key != 'Q') {
    console.clear_screen();
    console.show_block(Text::kMenuLoopScreen);
    menu_key = console.read_key();
    switch (menu_key) {
      case kEndOfInput:
        return;
      case 'A':
        font_menu_a(console, destination);
        break;
      case 'B':
        font_menu_b(console, destination);
        break;
      case 'P':
        PageMenu(console, destination).page_parameter_menu();
        break;
      case 'Q':
        break;
      default:
        console.reject();
    }
    if (console.ended()) return;
  }
}

// Until Q, or until input ends.
void top_loop(Console& console, Destination& destination) {
  for (;;) {
    int key = console.read_key();
    if (key == kEndOfInput) return;
    if (key == 'Q') {
      console.clear_screen();
      return;
    }
    if (key == 'T') {
      send_block(console, destination, Text::kTestText);
    } else if (key == 'M') {
      menu_loop(console, destination);
      if (console.ended()) return;
      show_banner(console);
    } else {
      console.reject();
    }
  }
}

}  // namespace

void show_banner(Console& console) {
  console.show_screen(Text::kBanner, Text::kTopPrompt);
}

void run_fontloom(Platform& platform, std::string_view start,
                  bool start_must_open) {
  Console console(platform);
  Destination destination(platform);
  console.announce_waits();
  if (destination.open_destination(start) <= 0 && start_must_open) return;
  if (!platform.begin_screen()) {
    destination.close_destination();
    return;
  }
  show_banner(console);
  top_loop(console, destination);
  // The terminal first: a command may take a while to end, and whatever
  // it writes to the terminal should not land in raw mode.
  console.end_screen();
  destination.close_destination();
}

}  // namespace fontloom
