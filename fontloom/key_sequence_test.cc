// Keys that a terminal sends as control sequences (arrows, function and
// editing keys) are one key each, which no menu knows.
#include <gtest/gtest.h>

#include <string>

#include "fontloom/testing/memory_platform.h"
#include "fontloom/testing/test_support.h"
#include "main_program.h"

namespace fontloom {
namespace {

using namespace test;

struct Outcome {
  std::string transcript;
  std::map<std::string, std::string> contents;
};

Outcome run_keys(const std::string& keys, std::set<std::size_t> gaps = {}) {
  MemoryPlatform platform(keys);
  platform.gaps = std::move(gaps);
  run_fontloom(platform);
  return {platform.transcript, platform.contents};
}

const std::string kSequences[] = {
    "\x1b[A",    "\x1b[B",   "\x1b[C",  "\x1b[D",   // arrows
    "\x1bOP",    "\x1bOQ",   "\x1bOR",  "\x1bOS",   // F1 to F4
    "\x1b[15~",  "\x1b[24~",                        // F5, F12
    "\x1b[H",    "\x1b[F",   "\x1b[1~", "\x1b[4~",  // Home, End
    "\x1b[5~",   "\x1b[6~",  "\x1b[2~", "\x1b[3~",  // Page Up/Down, Ins, Del
    "\x1b[1;5A",                                    // Ctrl-Up
    "\x1b[ q",                                      // an intermediate byte
};

TEST(KeySequenceTest, EachSequenceIsOneKeyNoMenuKnows) {
  // Where the key is typed, and what follows it: the same session with a
  // key that is rejected (or, in a prompt, refused with the bell) in its
  // place must give the very same screen and bytes.
  struct Place {
    const char* name;
    std::string before, after, stand_in;
  } places[] = {
      {"banner", "", "q", "z"},
      {"menu loop", "m", "qq", "z"},
      {"menu A", "ma", "aqqq", "z"},
      {"menu B", "mb", "eqqq", "z"},
      {"menu P", "mp", "fqqq", "z"},
      {"value prompt", "mpa6", "6\rqqq", "\t"},
      {"name prompt", "mpvmemo", ".pcl\rsqqq", "\t"},
  };
  for (const Place& place : places) {
    Outcome expected = run_keys(place.before + place.stand_in + place.after);
    for (const std::string& sequence : kSequences) {
      Outcome typed = run_keys(place.before + sequence + place.after);
      EXPECT_EQ(typed.transcript, expected.transcript)
          << place.name << ": " << sequence.substr(1);
      EXPECT_EQ(typed.contents, expected.contents)
          << place.name << ": " << sequence.substr(1);
    }
  }
  // The stand-ins did what they stand for.
  EXPECT_EQ(run_keys("mpa6\t6\rqqq").contents.at("PRN"), "\x1b&l66P");
  EXPECT_EQ(run_keys("mpvmemo\t.pcl\rsqqq").contents.at("memo.pcl"),
            "\x1b"
            "E");
}

TEST(KeySequenceTest, LoneEscapeIsTheKey27AndTheNextKeyIsKept) {
  const std::string kSelectionA = "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s1b3T";
  struct Case {
    const char* name;
    std::string keys;
    std::set<std::size_t> gaps;
    int rejections;
    std::string sent;
  } cases[] = {
      // On a pipe only ESC [ and ESC O start a sequence.
      {"ESC then a",
       "ma\x1b"
       "aqqq",
       {},
       1,
       kSelectionA},
      {"ESC then ESC [ A", "ma\x1b\x1b[Aqqq", {}, 2, ""},
      // On a terminal, an ESC that nothing follows at once is the key.
      {"ESC, a pause, [ A", "ma\x1b[Aqqq", {3}, 2, kSelectionA},
      {"ESC, a pause, O P", "ma\x1bOPqqq", {3}, 3, ""},
  };
  for (const Case& c : cases) {
    Outcome out = run_keys(c.keys, c.gaps);
    std::size_t rejections = 0;
    for (std::size_t at = out.transcript.find(kReject); at != std::string::npos;
         at = out.transcript.find(kReject, at + 1))
      ++rejections;
    EXPECT_EQ(rejections, static_cast<std::size_t>(c.rejections)) << c.name;
    EXPECT_EQ(out.contents["PRN"], c.sent) << c.name;
  }
}

TEST(KeySequenceTest, AControlByteThatCutsASequenceShortIsAKeyOfItsOwn) {
  // Enter after ESC O ends the value as Enter after a refused key does;
  // so with Backspace, and with an ESC that starts a sequence of its own.
  struct Case {
    const char* name;
    std::string before, control, after;
  } cases[] = {
      {"Enter in a value", "mpa66", "\r", "qqq"},
      {"Backspace in a value", "mpa66", "\x7f\r", "qqq"},
      {"Enter in a name", "mpvmemo", "\rsqqq", ""},
      {"ESC [ A in menu A", "ma", "\x1b[A", "aqqq"},
      {"Enter in menu A", "ma", "\r", "aqqq"},
  };
  for (const Case& c : cases) {
    for (const std::string cut : {"\x1bO", "\x1b[", "\x1b[1;", "\x1b[ "}) {
      Outcome typed = run_keys(c.before + cut + c.control + c.after);
      Outcome expected = run_keys(c.before + "\t" + c.control + c.after);
      EXPECT_EQ(typed.transcript, expected.transcript)
          << c.name << ": " << cut.substr(1);
      EXPECT_EQ(typed.contents, expected.contents)
          << c.name << ": " << cut.substr(1);
    }
  }
  // The stand-in did what it stands for.
  EXPECT_EQ(run_keys("mpa66\t\rqqq").contents.at("PRN"), "\x1b&l66P");
}

TEST(KeySequenceTest, SequenceCutShortByTheEndOfInputEndsTheRun) {
  for (const std::string tail :
       {"\x1b", "\x1b[", "\x1b[1", "\x1b[1;", "\x1bO", "\x1b[ "}) {
    Outcome cut = run_keys("ma" + tail);
    Outcome ended = run_keys("ma");
    EXPECT_EQ(cut.transcript, ended.transcript) << tail.substr(1);
  }
}

}  // namespace
}  // namespace fontloom
