/*
 * Checks which bytes a queue's words and a job's option add up to, and what is said when they are
 * refused. The cases build a VelmarkCodes, give it the queue with TakeQueue and then the job with
 * TakeJob, and only then call Send, since words gather in the object from one call to the next.
 * Sent bytes land in an in-memory sink that can also run out of room, and refusals are compared as
 * the text test::Said cuts from the rendered line.
 */
#include "print_backend/velmark_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "print_backend/testing/refusal_said.h"
#include "velmark/testing/expected_output.h"

namespace print_backend {
namespace {

using velmark::Bytes;
using velmark::kEscpReset;
using velmark::kEscpTabs;
using velmark::kNativeStart;

// Stands in for the job's pipe. room_ counts down with each piece taken; its default, npos, is the
// largest size_t, so a test that leaves it alone never meets the limit.
class Collected final : public ByteSink {
 public:
  bool Send(std::string_view bytes) override {
    // A piece that does not fit is refused whole: nothing is appended and room_ stays. Testing
    // before the subtraction also keeps the unsigned count from wrapping round.
    if (bytes.size() > room_) return false;
    room_ -= bytes.size();
    text.append(bytes);
    return true;
  }
  std::string text;
  std::size_t room_ = std::string::npos;
};

DeviceUri Uri(std::string_view set, std::string_view words) {
  DeviceUri uri;
  uri.parts = {set, words};
  return uri;
}

TEST(VelmarkCodesTest, EachCopyGetsWhatVelmarksRunSends) {
  // In the expected bytes "\x1b" and "8" are separate literals because a hex escape runs on over
  // every hex digit after it: "\x1b8" would be read as one number.
  struct Case {
    std::string set, words, option, codes;
  } cases[] = {
      {"native", "", "", kNativeStart},
      {"native", "elite", "", kNativeStart + "\x1c"},
      {"NATIVE", "E", "8L",
       kNativeStart + "\x1b"
                      "H"
                      "\x1b"
                      "8"},
      // The words of ESC/P before its tab stops; the job's after the
      // queue's.
      {"escp", "compressed,8lpi", "double",
       kEscpReset + Bytes({27, 'P', 15}) + Bytes({27, '0'}) +
           Bytes({27, 'W', 1}) + kEscpTabs},
      {"Escp", "", "", kEscpReset + kEscpTabs},
      {"e%73cp", "%65lite", "", kEscpReset + Bytes({18, 27, 'M'}) + kEscpTabs},
      {"escp", "", "CLEAR,Pica",
       kEscpReset + Bytes({27, '@'}) + Bytes({18, 27, 'P'}) + kEscpTabs},
  };
  for (const Case& c : cases) {
    VelmarkCodes codes;
    Refusal why;
    ASSERT_TRUE(codes.TakeQueue(Uri(c.set, c.words), why)) << c.words;
    ASSERT_TRUE(codes.TakeJob(c.option, why)) << c.option;
    // Two sends from one object: Send must not use up or change the words, or the second copy
    // would print differently from the first.
    for (int copy = 0; copy < 2; ++copy) {
      Collected sink;
      ASSERT_TRUE(codes.Send(sink));
      EXPECT_EQ(sink.text, c.codes) << c.set << " " << c.words << " " << copy;
    }
  }
}

TEST(VelmarkCodesTest, RefusalsNameWhatIsWrong) {
  // queue_refused says which of the two calls has to refuse: TakeQueue if true, TakeJob if false.
  struct Case {
    std::string set, words, option;
    bool queue_refused;
    std::string said;
  } cases[] = {
      // The sets from velmark's own table.
      {"ascii", "elite", "", true,
       "unknown command set 'ascii' (native, escp)"},
      {"", "elite", "", true, "unknown command set '' (native, escp)"},
      {"escp,native", "", "", true,
       "unknown command set 'escp,native' (native, escp)"},
      {"e%73cp%2", "", "", true,
       "unknown command set 'e%73cp%2' (native, escp)"},
      {"escp", "elite,bogus", "", true, "unknown word 'bogus'"},
      // Every unknown word, as typed.
      {"escp", "compresed,elite,8lpy", "", true,
       "unknown words 'compresed', '8lpy'"},
      {"escp", "a1,a2,a3,a4,a5,a6,a7,a8,a9,a10", "", true,
       "unknown words 'a1', 'a2', 'a3', 'a4', 'a5', 'a6', 'a7', 'a8', and 2 "
       "more"},
      {"escp", "elite", "Dub,double,x%41", false,
       "unknown words 'Dub', 'x%41'"},
      {"escp", "eliteX", "", true, "unknown word 'eliteX'"},
      {"escp", "elite%2", "", true, "bad percent-encoding in 'elite%2'"},
      {"escp", "el%20ite", "", true, "a blank inside the item 'el%20ite'"},
      {"escp", "elite", "dub", false, "unknown word 'dub'"},
      {"escp", "elite", "\x1b[2J", false, "unknown word '\\x1b[2J'"},
      {"escp", "elite", "a,,b", false, "an empty item in 'a,,b'"},
      // The option is taken as it is: no percent-encoding.
      {"escp", "elite", "%65lite", false, "unknown word '%65lite'"},
  };
  for (const Case& c : cases) {
    VelmarkCodes codes;
    Refusal why;
    bool queue = codes.TakeQueue(Uri(c.set, c.words), why);
    EXPECT_EQ(!queue, c.queue_refused) << c.words;
    // The job's option is tried only on an accepted queue, so why holds the text of a single
    // refusal when it is compared.
    if (queue) {
      EXPECT_FALSE(codes.TakeJob(c.option, why)) << c.option;
    }
    EXPECT_EQ(test::Said(why), c.said) << c.words << " " << c.option;
  }
}

TEST(VelmarkCodesTest, TheWordsOfQueueAndJobFitVelmarksCommandText) {
  // 255 characters in all, with the blanks between: 32 words of 7; one
  // more character is too many.
  std::string queue = "compres";
  // Starts at 1 since the first word has no comma: 16 words make 16 * 7 + 15 = 127 characters. The
  // queue's 127, a blank and the job's 127 are the 255.
  for (int i = 1; i < 16; ++i) queue += ",compres";
  std::string job = "compres";
  for (int i = 1; i < 16; ++i) job += ",compres";
  VelmarkCodes codes;
  Refusal why;
  ASSERT_TRUE(codes.TakeQueue(Uri("escp", queue), why));
  ASSERT_TRUE(codes.TakeJob(job, why));
  Collected sink;
  ASSERT_TRUE(codes.Send(sink));
  // Each of the 32 words adds three bytes, so 96 bytes stand between the reset and the tab stops.
  EXPECT_EQ(sink.text.size(), kEscpReset.size() + 32 * 3 + kEscpTabs.size());

  VelmarkCodes longer;
  // A fresh object, as codes already holds all 32 words. The queue's half alone is well within the
  // limit.
  ASSERT_TRUE(longer.TakeQueue(Uri("escp", queue), why));
  // One letter on the last word makes 256 characters, so the refusal comes from the job's words
  // although the sum is what is too long.
  EXPECT_FALSE(longer.TakeJob(job + "s", why));
  EXPECT_EQ(test::Said(why), "the words are longer than 255 characters");
}

TEST(VelmarkCodesTest, ASinkThatTakesNoMoreEndsTheCodes) {
  VelmarkCodes codes;
  Refusal why;
  ASSERT_TRUE(codes.TakeQueue(Uri("native", "elite"), why));
  Collected sink;
  // Fewer bytes than this run needs: one piece is refused on the way, and Send has to hand that
  // failure on.
  sink.room_ = 10;
  EXPECT_FALSE(codes.Send(sink));
}

}  // namespace
}  // namespace print_backend
