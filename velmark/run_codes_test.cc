// The run's codes as another front end takes them: the words checked
// first, then the printer's bytes alone, as velmark's own run sends them.
#include "run_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velmark/testing/expected_output.h"

namespace velmark {
namespace {

// What a sink took, up to a limit of pieces: then it takes no more.
class Collected final : public CodeSink {
 public:
  explicit Collected(std::size_t pieces = 1000) : pieces_(pieces) {}
  bool Take(std::span<const std::uint8_t> bytes) override {
    if (pieces_ == 0) return false;
    --pieces_;
    bytes_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::size_t pieces_;
  std::string bytes_;
};

std::vector<const char*> Pointers(const std::vector<std::string>& words) {
  std::vector<const char*> pointers;
  for (const std::string& word : words) pointers.push_back(word.c_str());
  return pointers;
}

TEST(RunCodesTest, TheSinkGetsTheRunsPrinterBytesInTheSetsOrder) {
  struct Case {
    CommandSetId set;
    std::vector<std::string> words;
    std::string bytes;
  } cases[] = {
      {kNativeSet, {}, kNativeStart},
      {kNativeSet, {"elite", "8lpi"}, kNativeStart + Bytes({28, 27, 56})},
      // Abbreviated, in any case, and blanks within one as between two.
      {kNativeSet, {"PI", "c"}, kNativeStart + Bytes({30, 24})},
      {kNativeSet, {"pica elite"}, kNativeStart + Bytes({30, 28})},
      // ESC/P: the stops after the words.
      {kEscpSet, {}, kEscpReset + kEscpTabs},
      {kEscpSet,
       {"double", "compressed"},
       kEscpReset + Bytes({27, 87, 1, 27, 80, 15}) + kEscpTabs},
  };
  for (const Case& c : cases) {
    std::vector<const char*> words = Pointers(c.words);
    EXPECT_EQ(CheckWords(words).fault, WordCheck::Fault::kNone);
    Collected sink;
    EXPECT_TRUE(SendRunCodes(c.set, words, sink));
    EXPECT_EQ(sink.bytes(), c.bytes) << c.set << " " << c.words.size();
  }
}

// Each unknown word told, "argument:word".
class Told final : public UnknownWordSink {
 public:
  void Take(std::size_t argument, std::string_view word) override {
    words.push_back(std::to_string(argument) + ":" + std::string(word));
  }
  std::vector<std::string> words;
};

TEST(RunCodesTest, CheckWordsFindsEveryWordTheRunWouldRefuse) {
  std::vector<std::string> long_words(43, "elite");  // 257 characters joined
  std::vector<std::string> with_bogus = long_words;
  with_bogus[20] = "bogus";
  with_bogus[30] = "\x1b";
  struct Case {
    std::vector<std::string> words;
    WordCheck::Fault fault;
    std::size_t word;
    std::vector<std::string> told;  // as typed
  } cases[] = {
      {{"elite", "8lpi"}, WordCheck::Fault::kNone, 0, {}},
      {{"", " "}, WordCheck::Fault::kNone, 0, {}},
      {{"elite", "bogus", "dub"},
       WordCheck::Fault::kUnknownWord,
       1,
       {"1:bogus", "2:dub"}},
      // A word with a blank in it is two words to the run; each is told
      // as typed, in any case.
      {{"pica", " elite BOGUS  x "},
       WordCheck::Fault::kUnknownWord,
       1,
       {"1:BOGUS", "1:x"}},
      // Cut to 15 characters before it is looked up, told whole.
      {{"emphasizedemphasized"},
       WordCheck::Fault::kUnknownWord,
       0,
       {"0:emphasizedemphasized"}},
      {{"pica\t"}, WordCheck::Fault::kUnknownWord, 0, {"0:pica\t"}},
      {long_words, WordCheck::Fault::kTooLong, 0, {}},
      // Unknown words are said before the length.
      {with_bogus, WordCheck::Fault::kUnknownWord, 20, {"20:bogus", "30:\x1b"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> words = Pointers(c.words);
    Told told;
    WordCheck check = CheckWords(words, &told);
    EXPECT_EQ(check.fault, c.fault) << c.words.size();
    EXPECT_EQ(check.word, c.word) << c.words.size();
    EXPECT_EQ(told.words, c.told) << c.words.size();
    EXPECT_EQ(check.unknownCount, c.told.size()) << c.words.size();
    // Without a sink, the same check.
    WordCheck alone = CheckWords(words);
    EXPECT_EQ(alone.fault, c.fault) << c.words.size();
    EXPECT_EQ(alone.unknownCount, c.told.size()) << c.words.size();
    // Whatever the check refuses, the run refuses too.
    Collected sink;
    EXPECT_EQ(SendRunCodes(kNativeSet, words, sink),
              c.fault == WordCheck::Fault::kNone);
  }
}

TEST(RunCodesTest, ASinkThatTakesNoMoreEndsTheRun) {
  std::vector<const char*> words = {"elite", "8lpi", "double"};
  // The reset, the tab stops, then the first word's code.
  for (std::size_t pieces : {0u, 1u, 2u, 3u}) {
    Collected sink(pieces);
    EXPECT_FALSE(SendRunCodes(kNativeSet, words, sink)) << pieces;
  }
  Collected whole(5);
  EXPECT_TRUE(SendRunCodes(kNativeSet, words, whole));
}

}  // namespace
}  // namespace velmark
