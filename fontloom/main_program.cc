#include "main_program.h"

#include "destination.h"
#include "font_menus.h"
#include "page_menu.h"
#include "text_blocks.h"

namespace fontloom {
namespace {

// False once input has ended.
bool menu_loop(Console& console, Destination& destination, LineBuffer& line) {
  int menu_key = ' ';  // not Q, so the screen is drawn at least once
  while (menu_key != 'Q') {
    console.clear_screen();
    console.show_block(kMenuLoopBlock);
    menu_key = console.read_key();
    bool going_on = true;
    switch (menu_key) {
      case kEndOfInput:
        return false;
      case 'A':
        going_on = font_menu_a(console, destination);
        break;
      case 'B':
        going_on = font_menu_b(console, destination);
        break;
      case 'P':
        going_on = page_parameter_menu(console, destination, line);
        break;
      case 'Q':
        break;
      default:
        console.reject();
    }
    if (!going_on) return false;
  }
  return true;
}

}  // namespace

void show_banner(Console& console) {
  console.show_screen(kBannerBlock, kTopPromptBlock);
}

namespace {

// Until Q, or until input ends.
void top_loop(Console& console, Destination& destination, LineBuffer& line) {
  for (;;) {
    int key = console.read_key();
    if (key == kEndOfInput) return;
    if (key == 'Q') {
      console.clear_screen();
      return;
    }
    if (key == 'T') {
      send_block(console, destination, kTestTextBlock);
    } else if (key == 'M') {
      if (!menu_loop(console, destination, line)) return;
      show_banner(console);
    } else {
      console.reject();
    }
  }
}

}  // namespace

int run_fontloom(Platform& platform) {
  Console console(platform);
  Destination destination(platform, console);
  LineBuffer line;
  destination.open_destination(kDefaultDestination);
  show_banner(console);
  top_loop(console, destination, line);
  destination.close_destination();
  return 0;
}

}  // namespace fontloom
