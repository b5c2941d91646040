// Menu P: page parameters. Value items fill a typed value into a PCL
// template, fixed items send a stored command, item V switches the
// destination.
#ifndef FONTLOOM_PAGE_MENU_H_
#define FONTLOOM_PAGE_MENU_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "console.h"
#include "destination.h"

namespace fontloom {

enum class ItemKind { kValue, kFixed, kDestination };

struct PageItem {
  char key;
  std::string_view label;  // as menu P's table shows it
  int block;               // prompt or message shown when chosen
  ItemKind kind;
  std::string_view sequence;  // template holding "%s" once, or fixed
};

inline constexpr std::array<PageItem, 21> kPageItems{{
    {'A', "Page Length", 9, ItemKind::kValue, "\x1b&l%sP"},
    {'B', "Text Length", 10, ItemKind::kValue, "\x1b&l%sF"},
    {'C', "Top Margin", 11, ItemKind::kValue, "\x1b&l%sE"},
    {'D', "Left Margin", 12, ItemKind::kValue, "\x1b&a%sL"},
    {'E', "Right Margin", 13, ItemKind::kValue, "\x1b&a%sM"},
    {'F', "Clear Margin", 14, ItemKind::kFixed,
     "\x1b"
     "9"},
    {'G', "Vert Ln Space", 15, ItemKind::kValue, "\x1b&l%sD"},
    {'H', "Vert Motion Ind", 16, ItemKind::kValue, "\x1b&l%sC"},
    {'I', "Display Func On", 17, ItemKind::kFixed, "\x1bY"},
    {'J', "Display Func Off", 18, ItemKind::kFixed, "\x1bZ"},
    // Only the command with the count: no data bytes follow from here.
    {'K', "Transparent", 19, ItemKind::kValue, "\x1b&p%sX"},
    {'L', "Perf Skip On", 20, ItemKind::kFixed, "\x1b&l1L"},
    {'M', "Perf Skip Off", 21, ItemKind::kFixed, "\x1b&l0L"},
    {'N', "Enable Wrap", 22, ItemKind::kFixed, "\x1b&s0C"},
    {'O', "Disable Wrap", 23, ItemKind::kFixed, "\x1b&s1C"},
    {'P', "# of Copies", 24, ItemKind::kValue, "\x1b&l%sX"},
    {'R', "Paper Feed", 25, ItemKind::kValue, "\x1b&l%sH"},
    {'S', "Reset", 26, ItemKind::kFixed,
     "\x1b"
     "E"},
    {'T', "Self Test", 27, ItemKind::kFixed, "\x1bz"},
    {'U', "Line Term", 28, ItemKind::kValue, "\x1b&k%sG"},
    {'V', "Device dest", 29, ItemKind::kDestination, ""},
}};

// At most this much of a typed value goes into a template.
constexpr std::size_t kMaxValueLength = 200;

// Reads a value and sends the template with it in place of "%s"; an empty
// value sends nothing. False once input has ended.
bool send_value(Console& console, Destination& destination, LineBuffer& line,
                std::string_view value_template);
// Pauses with the item's message on the screen, then sends.
void send_fixed(Console& console, Destination& destination,
                std::string_view sequence);

// Returns when Q is pressed: true, or false once input has ended.
bool page_parameter_menu(Console& console, Destination& destination,
                         LineBuffer& line);

}  // namespace fontloom

#endif  // FONTLOOM_PAGE_MENU_H_
