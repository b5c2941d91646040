#include "print_backend/fontloom_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "print_backend/testing/refusal_said.h"

namespace print_backend {
namespace {

class Collected final : public ByteSink {
 public:
  bool Send(std::string_view bytes) override {
    text.append(bytes);
    return true;
  }
  std::string text;
};

DeviceUri Uri(std::string_view settings) {
  DeviceUri uri;
  uri.parts = {settings, ""};
  return uri;
}

TEST(FontloomCodesTest, EachCopyGetsEachSettingsBytesInOrder) {
  struct Case {
    std::string queue, job, codes;
  } cases[] = {
      {"", "", ""},
      {"copies=2", "", "\x1b&l2X"},
      {"page-length=66,left-margin=5", "reset",
       "\x1b&l66P\x1b&a5L\x1b"
       "E"},
      {"PAGE-LENGTH%3D66", "Wrap=off", "\x1b&l66P\x1b&s1C"},
      {"a:c", "", "\x1b&l1O\x1b(8U\x1b(s0p16.66h8.5v0s-1b0T"},
  };
  for (const Case& c : cases) {
    FontloomCodes codes;
    Refusal why;
    ASSERT_TRUE(codes.TakeQueue(Uri(c.queue), why)) << c.queue;
    ASSERT_TRUE(codes.TakeJob(c.job, why)) << c.job;
    for (int copy = 0; copy < 2; ++copy) {
      Collected sink;
      ASSERT_TRUE(codes.Send(sink));
      EXPECT_EQ(sink.text, c.codes) << c.queue << " " << c.job;
    }
  }
}

TEST(FontloomCodesTest, TheTestPageIsTheTestText) {
  FontloomCodes codes;
  Refusal why;
  ASSERT_TRUE(codes.TakeQueue(Uri("test-page"), why));
  Collected sink;
  ASSERT_TRUE(codes.Send(sink));
  EXPECT_EQ(sink.text.size(), 391u);
}

TEST(FontloomCodesTest, RefusalsNameWhatIsWrong) {
  struct Case {
    std::string queue, job;
    bool queue_refused;
    std::string said;
  } cases[] = {
      {"a:f", "", true, "unknown setting 'a:f'"},
      // Every unknown setting, as typed, before a fault of another kind.
      {"a:f,copies=x,Reste,a:c", "", true, "unknown settings 'a:f', 'Reste'"},
      {"a:c", "b:f,copy=2", false, "unknown settings 'b:f', 'copy'"},
      {"copies", "", true, "setting 'copies' needs a value"},
      {"copies=two", "", true, "setting 'copies=two': the value is no number"},
      // digits[.digits], in the queue's URI and a job's option alike.
      {"page-length=1.", "", true,
       "setting 'page-length=1.': the value is no number"},
      {"a:a", "top-margin=-3.", false,
       "setting 'top-margin=-3.': the value is no number"},
      {"wrap=maybe", "", true, "setting 'wrap=maybe': on or off"},
      {"reset=1", "", true, "setting 'reset=1': it takes no value"},
      {"copies=" + std::string(201, '1'), "", true,
       "setting 'copies': a value of at most 200 characters"},
      {"a:c,", "", true, "an empty item in 'a:c,'"},
      {"a:c", "bogus=\x1b", false, "unknown setting 'bogus'"},
      {"a:c", "copies=2 3", false, "a blank inside the item 'copies=2 3'"},
  };
  for (const Case& c : cases) {
    FontloomCodes codes;
    Refusal why;
    bool queue = codes.TakeQueue(Uri(c.queue), why);
    EXPECT_EQ(!queue, c.queue_refused) << c.queue;
    if (queue) {
      EXPECT_FALSE(codes.TakeJob(c.job, why)) << c.job;
    }
    EXPECT_EQ(test::Said(why), c.said) << c.queue << " " << c.job;
  }
}

}  // namespace
}  // namespace print_backend
