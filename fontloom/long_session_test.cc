// A long session over the in-memory platform: thousands of keys through
// every menu and many destination switches, checked against the model.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fontloom/testing/memory_platform.h"
#include "fontloom/testing/menu_model.h"
#include "main_program.h"

namespace fontloom {
namespace {

// Keys a user might type: mostly sensible, with typos, rubbed-out values,
// lower case, keys no menu knows, and switches to files, devices and names
// that cannot be opened.
std::string session_keys(unsigned seed, std::size_t at_least) {
  std::mt19937 random(seed);
  auto pick = [&](const std::string& from) {
    return from[random() % from.size()];
  };
  auto value = [&]() {
    std::string typed;
    switch (random() % 6) {
      case 0:
        return std::string("\r");  // empty: sends nothing
      case 1:
        typed =
            "12\b3\x7f"
            "45";
        break;
      case 2:
        typed =
            "9x\x15"
            "60";
        break;  // Ctrl-U, then 60
      case 3:   // now and then longer than 200
        typed = random() % 4 ? "66" : std::string(230, '7');
        break;
      case 4:
        typed = "-1.5\x1b[A";
        break;  // an arrow key's bytes
      default:
        typed = std::to_string(random() % 1000);
    }
    return typed + (random() % 2 ? "\r" : "\n");
  };
  const std::string names[] = {"a.pcl", "b.pcl", "PRN",       "prn",
                               "Lpt1:", "nul",   "missing/x", "a.pcl"};
  std::string keys;
  while (keys.size() < at_least) {
    keys += pick("mM");
    for (int visits = 1 + random() % 4; visits > 0; --visits) {
      switch (random() % 5) {
        case 0:
        case 1:
          keys += pick("aAbB");
          for (auto n = random() % 12; n > 0; --n)
            keys += pick("abcdeABCDEtTfz9 ");
          keys += pick("qQ");
          break;
        case 2:
        case 3:
          keys += pick("pP");
          for (auto n = random() % 10; n > 0; --n) {
            char key = pick("abcdeghkpruFIJLMNOSTfijlmnostWz1vV");
            keys += key;
            if (std::string("abcdeghkpruABCDEGHKPRU").find(key) !=
                std::string::npos)
              keys += value();
            if (key == 'v' || key == 'V')
              keys += random() % 5 ? names[random() % 8] + "\r" : "\r";
          }
          keys += pick("qQ");
          break;
        default:
          keys += pick("xT3");  // rejected in the menu loop
      }
    }
    keys += pick("qQ");
    keys += pick("tTxa");
  }
  return keys + "Q";
}

TEST(LongSessionTest, EveryDestinationHoldsWhatTheModelSays) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::string keys = session_keys(seed, 2000);
    ASSERT_GE(keys.size(), 2000u);
    MemoryPlatform platform(keys);
    platform.devices = {"PRN", "prn", "Lpt1:", "nul"};
    platform.refused = {"missing/x"};
    platform.failing = {"b.pcl"};  // opens, but takes nothing
    run_fontloom(platform);
    EXPECT_EQ(platform.next_key, keys.size()) << "seed " << seed;
    test::MenuModel model(platform.refused, platform.devices, platform.failing);
    auto expected = model.run(keys);
    EXPECT_EQ(platform.contents, expected) << "seed " << seed;
    EXPECT_EQ(test::occurrences(platform.transcript, "Acknowledged & sent"),
              model.acknowledged())
        << "seed " << seed;
    EXPECT_EQ(
        test::occurrences(platform.transcript, "Error sending to device/file"),
        model.not_sent())
        << "seed " << seed;
    EXPECT_GT(model.not_sent(), 0) << "seed " << seed;
    // Several switches did happen, and files did get bytes.
    EXPECT_GE(expected.size(), 4u);
    EXPECT_FALSE(expected["PRN"].empty());
  }
}

}  // namespace
}  // namespace fontloom
