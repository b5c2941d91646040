// What the core tests share: the screen bytes they expect, built from the
// pieces the console writes, and a fixture of the core over the in-memory
// platform. The blocks themselves are checked byte for byte in
// text_blocks_test.cc.
#ifndef FONTLOOM_TESTING_TEST_SUPPORT_H_
#define FONTLOOM_TESTING_TEST_SUPPORT_H_

#include <string>

#include "console.h"
#include "destination.h"
#include "fontloom/testing/memory_platform.h"
#include "fontloom/testing/test_text.h"
#include "text_blocks.h"

namespace fontloom::test {

inline const std::string kPause = "<pause>";
inline const std::string kBeginScreen = "<begin screen>";
inline const std::string kEndScreen = "<end screen>";

// A block as the screen receives it: each LF as CR LF.
inline std::string shown(Text name) {
  std::string out;
  for (std::string_view line : text_block(name)) {
    for (char c : line) {
      if (c == '\n') out += '\r';
      out += c;
    }
  }
  return out;
}

inline const std::string kAck =
    kStatusRow + "Acknowledged & sent to device/file\r\n" + kPause + kStatusRow;
inline const std::string kReject =
    kStatusRow + "Invalid selection, try again\r\n" + kPause + kStatusRow;
inline const std::string kSendError =
    kStatusRow + "Error sending to device/file\r\n" + kPause + kStatusRow;

inline const std::string kBannerScreen =
    kCls + shown(Text::kBanner) + kPromptRow + "Choose <M>enus <Q>uit.";
inline const std::string kMenuLoopScreen = kCls + shown(Text::kMenuLoopScreen);
inline const std::string kMenuAScreen =
    kCls + shown(Text::kMenuATable) + kPromptRow +
    "Select A B C D E  for font, <T>est <Q>uit.\r\n";
inline const std::string kMenuBScreen =
    kCls + shown(Text::kMenuBTable) + kPromptRow +
    "Select A B C D E  for font, <T>est <Q>uit.\r\n";
inline const std::string kMenuPScreen = kCls + shown(Text::kMenuPTable) +
                                        kPromptRow +
                                        "Select A through V, <Q>uit.";

// The seven sends of the test text and its one acknowledgement.
inline const std::string kTestTextSent =
    "<sent 53><sent 59><sent 67><sent 63><sent 62><sent 58><sent 29>" + kAck;

// The core over the in-memory platform, with PRN open and the transcript
// empty, as a menu finds it.
struct Fixture {
  MemoryPlatform platform;
  Console console{platform};
  Destination destination{platform};

  explicit Fixture(std::string keys = "") : platform(std::move(keys)) {
    destination.open_destination("PRN");
    platform.take_transcript();
  }
};

}  // namespace fontloom::test

#endif  // FONTLOOM_TESTING_TEST_SUPPORT_H_
