// Every text fontloom shows, and the test text it prints, as 34 fixed
// blocks of line texts. A block is shown by writing its lines one after
// another; line ends belong to the lines.
#ifndef FONTLOOM_TEXT_BLOCKS_H_
#define FONTLOOM_TEXT_BLOCKS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace fontloom {

using TextBlock = std::span<const std::string_view>;

// Each block by what it is; the table's rows are checked to be in this
// order.
enum class Text : std::uint8_t {
  kTestText,
  kMenuLoopScreen,
  kAcknowledgement,
  kRejection,
  kMenuATable,
  kFontMenuPrompt,
  kMenuBTable,
  kMenuPTable,
  kPageMenuPrompt,
  kPageLengthPrompt,
  kTextLengthPrompt,
  kTopMarginPrompt,
  kLeftMarginPrompt,
  kRightMarginPrompt,
  kMarginsCleared,
  kVerticalLineSpacingPrompt,
  kVerticalMotionIndexPrompt,
  kDisplayFunctionsOn,
  kDisplayFunctionsOff,
  kTransparentPrompt,
  kPerforationSkipOn,
  kPerforationSkipOff,
  kEnableWrapAround,
  kDisableWrapAround,
  kCopiesPrompt,
  kPaperFeedPrompt,
  kPerformingReset,
  kPerformingSelfTest,
  kLineTerminationPrompt,
  kDestinationPrompt,
  kOpenFailed,
  kOpened,
  kBanner,
  kTopPrompt,
  kCount,  // none: how many there are
};

constexpr std::size_t kTextBlockCount = static_cast<std::size_t>(Text::kCount);
static_assert(kTextBlockCount == 34);
extern const std::array<TextBlock, kTextBlockCount> text_blocks;

inline TextBlock text_block(Text name) {
  return text_blocks[static_cast<std::size_t>(name)];
}

// Shown in place of the acknowledgement when a send did not go out whole;
// no block of the table, since it is none of the program's first texts.
extern const TextBlock send_error_text;
// Shown on the status row while a destination keeps the program waiting.
extern const std::string_view waiting_text;
extern const std::string_view answer_waiting_text;

}  // namespace fontloom

#endif  // FONTLOOM_TEXT_BLOCKS_H_
