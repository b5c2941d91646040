// Menus A and B: five ready-made font/format selections each, and the test
// text.
#ifndef FONTLOOM_FONT_MENUS_H_
#define FONTLOOM_FONT_MENUS_H_

#include <array>
#include <string_view>

#include "console.h"
#include "destination.h"
#include "text_blocks.h"

namespace fontloom {

struct Selection {
  char key;
  std::string_view sequence;  // one HP PCL sequence, sent whole
};

// Orientation, symbol set, then one font command: spacing, pitch (menu A),
// height, style, stroke weight, typeface.
inline constexpr auto kMenuASelections = std::to_array<Selection>({
    {'A', "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s1b3T"},
    {'B', "\x1b&l0O\x1b(8U\x1b(s0p10h12v1s-1b3T"},
    {'C', "\x1b&l1O\x1b(8U\x1b(s0p16.66h8.5v0s-1b0T"},
    {'D', "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s0b3T"},
    {'E', "\x1b&l1O\x1b(8U\x1b(s0p10h12v0s0b3T"},
});
inline constexpr auto kMenuBSelections = std::to_array<Selection>({
    {'A', "\x1b&l0O\x1b(0U\x1b(s1p14.4v0s1b4T"},
    {'B', "\x1b&l0O\x1b(0U\x1b(s1p10v0s0b5T"},
    {'C', "\x1b&l0O\x1b(0U\x1b(s1p10v0s1b5T"},
    {'D', "\x1b&l0O\x1b(0U\x1b(s1p10v1s0b5T"},
    {'E', "\x1b&l0O\x1b(0U\x1b(s1p8.0v0s-1b5T"},
});

// Sends the sequence in one send, then acknowledges (or reports the error).
void send_selection(Console& console, Destination& destination,
                    std::string_view sequence);
// One send per line of the block, then one acknowledgement.
void send_block(Console& console, Destination& destination, Text name);

// Each returns when Q is pressed, or when input has ended.
void font_menu_a(Console& console, Destination& destination);
void font_menu_b(Console& console, Destination& destination);

}  // namespace fontloom

#endif  // FONTLOOM_FONT_MENUS_H_
