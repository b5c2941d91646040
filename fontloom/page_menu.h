// Menu P: page parameters. Value items fill a typed value into a PCL
// template, fixed items send a stored command, item V switches the
// destination.
#ifndef FONTLOOM_PAGE_MENU_H_
#define FONTLOOM_PAGE_MENU_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console.h"
#include "destination.h"
#include "text_blocks.h"

namespace fontloom {

enum class ItemKind { kValue, kFixed, kDestination };

struct PageItem {
  char key;
  Text shown;  // the prompt or message shown when it is chosen
  ItemKind kind;
  std::string_view sequence;  // template holding "%s" once, or fixed
};

inline constexpr auto kPageItems = std::to_array<PageItem>({
    {'A', Text::kPageLengthPrompt, ItemKind::kValue, "\x1b&l%sP"},
    {'B', Text::kTextLengthPrompt, ItemKind::kValue, "\x1b&l%sF"},
    {'C', Text::kTopMarginPrompt, ItemKind::kValue, "\x1b&l%sE"},
    {'D', Text::kLeftMarginPrompt, ItemKind::kValue, "\x1b&a%sL"},
    {'E', Text::kRightMarginPrompt, ItemKind::kValue, "\x1b&a%sM"},
    {'F', Text::kMarginsCleared, ItemKind::kFixed,
     "\x1b"
     "9"},
    {'G', Text::kVerticalLineSpacingPrompt, ItemKind::kValue, "\x1b&l%sD"},
    {'H', Text::kVerticalMotionIndexPrompt, ItemKind::kValue, "\x1b&l%sC"},
    {'I', Text::kDisplayFunctionsOn, ItemKind::kFixed, "\x1bY"},
    {'J', Text::kDisplayFunctionsOff, ItemKind::kFixed, "\x1bZ"},
    // Only the command with the count: no data bytes follow from here.
    {'K', Text::kTransparentPrompt, ItemKind::kValue, "\x1b&p%sX"},
    {'L', Text::kPerforationSkipOn, ItemKind::kFixed, "\x1b&l1L"},
    {'M', Text::kPerforationSkipOff, ItemKind::kFixed, "\x1b&l0L"},
    {'N', Text::kEnableWrapAround, ItemKind::kFixed, "\x1b&s0C"},
    {'O', Text::kDisableWrapAround, ItemKind::kFixed, "\x1b&s1C"},
    {'P', Text::kCopiesPrompt, ItemKind::kValue, "\x1b&l%sX"},
    {'R', Text::kPaperFeedPrompt, ItemKind::kValue, "\x1b&l%sH"},
    {'S', Text::kPerformingReset, ItemKind::kFixed,
     "\x1b"
     "E"},
    {'T', Text::kPerformingSelfTest, ItemKind::kFixed, "\x1bz"},
    {'U', Text::kLineTerminationPrompt, ItemKind::kValue, "\x1b&k%sG"},
    {'V', Text::kDestinationPrompt, ItemKind::kDestination, ""},
});

// At most this much of a typed value goes into a template.
constexpr std::size_t kMaxValueLength = 200;

inline constexpr std::string_view kValuePlace = "%s";

// The bytes of an item's sequence besides its value; npos for a template
// that does not hold the value's place exactly once, as a value item's
// must and a fixed item's must not.
constexpr std::size_t fixed_bytes(const PageItem& item) {
  std::size_t place = item.sequence.find(kValuePlace);
  bool once =
      place != std::string_view::npos &&
      item.sequence.find(kValuePlace, place + 1) == std::string_view::npos;
  if (once != (item.kind == ItemKind::kValue)) return std::string_view::npos;
  return item.sequence.size() - (once ? kValuePlace.size() : 0);
}

constexpr std::size_t longest_fixed_bytes() {
  std::size_t longest = 0;
  for (const PageItem& item : kPageItems) {
    std::size_t bytes = fixed_bytes(item);
    if (bytes == std::string_view::npos) return bytes;
    if (bytes > longest) longest = bytes;
  }
  return longest;
}
static_assert(longest_fixed_bytes() != std::string_view::npos,
              "a value item's template holds %s once, a fixed item's none");

// The bytes about to be sent: a template with a value of up to 200
// characters in it, or a fixed sequence. Room for the longest of menu P,
// and a NUL after it that is never sent.
struct ComposedSequence {
  static constexpr std::size_t kCapacity =
      kMaxValueLength + longest_fixed_bytes();
  std::array<std::uint8_t, kCapacity + 1> bytes{};
  std::uint16_t count = 0;

  void append(std::string_view text);
  std::string_view view() const {
    return {reinterpret_cast<const char*>(bytes.data()), count};
  }
};

// The template with (at most the first 200 characters of) value in place
// of its "%s"; a fixed sequence, which has none, as it is.
void compose(std::string_view sequence, std::string_view value,
             ComposedSequence& composed);

// The item of menu P that key chooses, or null.
const PageItem* find_page_item(int key);

class PageMenu {
 public:
  PageMenu(Console& console, Destination& destination)
      : console_(console), destination_(destination) {}

  // Returns when Q is pressed, or when input has ended.
  void page_parameter_menu();

  // Reads a value and sends the template with it in place of "%s"; an
  // empty value sends nothing.
  void send_value(std::string_view value_template);
  // Pauses with the item's message on the screen, then sends.
  void send_fixed(std::string_view sequence);
  // Item V: asks for a name and switches to it, else back to PRN.
  void choose_destination();

 private:
  Console& console_;
  Destination& destination_;
  LineBuffer line_;  // every typed value, and the name item V asks for
};

}  // namespace fontloom

#endif  // FONTLOOM_PAGE_MENU_H_
