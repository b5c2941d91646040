// Every text fontloom shows, and the test text it prints, as 34 fixed
// blocks of line texts. A block is shown by writing its lines one after
// another; line ends belong to the lines.
#ifndef FONTLOOM_TEXT_BLOCKS_H_
#define FONTLOOM_TEXT_BLOCKS_H_

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace fontloom {

using TextBlock = std::span<const std::string_view>;

constexpr std::size_t kTextBlockCount = 34;
extern const std::array<TextBlock, kTextBlockCount> text_blocks;

// Indices of the blocks that are named where they are used.
enum Block : int {
  kTestTextBlock = 0,
  kMenuLoopBlock = 1,
  kAcknowledgeBlock = 2,
  kRejectBlock = 3,
  kMenuABlock = 4,
  kFontPromptBlock = 5,
  kMenuBBlock = 6,
  kMenuPBlock = 7,
  kPagePromptBlock = 8,
  kDestinationPromptBlock = 29,
  kOpenFailedBlock = 30,
  kOpenedBlock = 31,
  kBannerBlock = 32,
  kTopPromptBlock = 33,
};

}  // namespace fontloom

#endif  // FONTLOOM_TEXT_BLOCKS_H_
