/*
 * Holds MakeJobPlan's results, byte for byte, against codes composed by the test helpers, and
 * checks AttributeSupported on IPP attributes and VelmarkRunCodes from several threads. Successful
 * plans come through Plan, which reports a refusal and returns the plan; the refusal tests call
 * MakeJobPlan themselves, as false is what they expect.
 */
#include "printer_app/job_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "printer_app/core_codes.h"
#include "printer_app/job_check.h"
#include "printer_app/testing/expected_jobs.h"

namespace printer_app {
namespace {

using test::Escp;
using test::Native;

// EXPECT_TRUE, as gtest's ASSERT macros do not compile in a function that returns a value; after a
// refusal the caller still gets the half-built plan and may fail further. The driver's name must
// be one FindDriver knows, since its result is used unchecked.
JobPlan Plan(std::string_view driver, const OptionValues& values,
             const JobBasics& basics = {}) {
  JobPlan plan;
  std::string why;
  EXPECT_TRUE(MakeJobPlan(*FindDriver(driver), values, basics, plan, why))
      << why;
  return plan;
}

// The codes follow the option table, not the order the job gave: in the second case 8lpi is given
// second and comes out last. The quality's word follows the pitch's (letter for high,
// dataprocessing for draft), normal adds none, and emphasis both gives two codes, emphasized and
// enhanced.
TEST(JobPlanTest, VelmarksCodesInItsOrderForEachSet) {
  struct Case {
    std::string_view driver;
    OptionValues values;
    std::string_view quality;
    std::string codes;
  };
  const std::vector<Case> cases = {
      {kNativeDriver,
       {},
       "normal",
       test::NativeRun(Native("pica") + Native("6lpi"))},
      {kNativeDriver,
       {{"velmark-pitch", "elite"},
        {"velmark-line-spacing", "8lpi"},
        {"velmark-emphasis", "both"},
        {"velmark-double-width", "true"}},
       "high",
       test::NativeRun(Native("elite") + Native("letter") + Native("double") +
                       Native("emphasized") + Native("enhanced") +
                       Native("8lpi"))},
      {kEscp24PinDriver,
       {{"velmark-pitch", "compressed"}},
       "draft",
       test::EscpRun(Escp("compressed") + Escp("dataprocessing") +
                     Escp("6lpi"))},
      {kEscp9PinDriver,
       {{"velmark-emphasis", "enhanced"}},
       "normal",
       test::EscpRun(Escp("pica") + Escp("enhanced") + Escp("6lpi"))},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::string(each.driver) + " " + std::string(each.quality));
    JobBasics basics;
    basics.quality = each.quality;
    JobPlan plan = Plan(each.driver, each.values, basics);
    EXPECT_EQ(plan.raw_codes, each.codes);
    EXPECT_EQ(plan.end, "");
  }
}

// The line count is cut, not rounded: A4 at 8 lpi is 29700 x 8 / 2540 = 93.5, so 93, and at 6 lpi
// 70.1, so 70.
TEST(JobPlanTest, PagesOfTheMediaAtTheLineSpacing) {
  struct Case {
    std::string_view driver;
    std::string_view spacing;
    int length;
    int lines;
  };
  const std::vector<Case> cases = {
      {kEscp24PinDriver, "6lpi", 27940, 66},  // 11 in
      {kEscp24PinDriver, "8lpi", 27940, 88},
      {kEscp24PinDriver, "6lpi", 30480, 72},  // 12 in
      {kEscp9PinDriver, "8lpi", 29700, 93},   // A4
      {kNativeDriver, "6lpi", 29700, 70},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::string(each.driver) + " " + std::string(each.spacing) +
                 " " + std::to_string(each.length));
    JobBasics basics;
    basics.media_length = each.length;
    JobPlan plan =
        Plan(each.driver, {{"velmark-line-spacing", std::string(each.spacing)}},
             basics);
    EXPECT_EQ(plan.layout.lines_per_page, each.lines);
    if (each.driver == kNativeDriver) {
      // No page length code: counted lines alone.
      EXPECT_EQ(plan.text_codes, plan.raw_codes);
      EXPECT_EQ(plan.layout.characters, CharacterSet::kAscii);
    } else {
      // For ESC/P the text codes are the raw codes with the character table and page length added,
      // and that length must match the layout's.
      EXPECT_EQ(plan.text_codes,
                plan.raw_codes + test::EscpTextSetUp(each.lines));
      EXPECT_EQ(plan.layout.characters, CharacterSet::kCodePage437);
    }
  }
}

TEST(JobPlanTest, EachCopyOfADotMatrixJobGetsItsCodes) {
  JobBasics basics;
  basics.copies = 3;
  // The dot-matrix codes and document go out three times, while the LaserJet gets one pass and
  // makes the copies from its copies setting.
  EXPECT_EQ(Plan(kNativeDriver, {}, basics).passes, 3);
  EXPECT_EQ(Plan(kLaserJetDriver, {}, basics).passes, 1);
}

TEST(JobPlanTest, FontloomsSettingsForALaserJet) {
  using test::Pcl;
  // Letter at 6 lpi: 66 lines, half an inch (3 lines) above and below.
  JobPlan plan = Plan(kLaserJetDriver, {});
  // No page length, top margin or text length here: the job gave none, and computed ones go to
  // text jobs only.
  EXPECT_EQ(plan.raw_codes,
            test::kDefaultFont + Pcl("6", 'D') + Pcl("1", 'L') + Pcl("1", 'X'));
  EXPECT_EQ(plan.text_codes,
            test::kDefaultFont + Pcl("6", 'D') + Pcl("66", 'P') +
                Pcl("3", 'E') + Pcl("60", 'F') + Pcl("1", 'L') + Pcl("1", 'X'));
  EXPECT_EQ(plan.layout.lines_per_page, 60);
  EXPECT_EQ(plan.layout.characters, CharacterSet::kRoman8);
  EXPECT_EQ(plan.end, test::kPclReset);

  // A4 at 8 lpi, a proportional font of menu B, the job's own margins
  // and copies: the copies are the printer's to make.
  JobBasics basics;
  basics.media_width = 21000;
  basics.media_length = 29700;
  basics.copies = 2;
  plan = Plan(kLaserJetDriver,
              {{"fontloom-font", "b-b"},
               {"fontloom-line-spacing", "8lpi"},
               {"fontloom-top-margin", "2"},
               {"fontloom-left-margin", "5"},
               {"fontloom-perforation-skip", "false"}},
              basics);
  // 93 lines come from 29700 x 8 / 2540; the text gets 93 less the given top margin of 2 less half
  // an inch, 4 lines, so 87. The right margin was not given and has no code.
  EXPECT_EQ(plan.text_codes, fontloom::test::kMenuBSequences[1] +
                                 Pcl("8", 'D') + Pcl("93", 'P') +
                                 Pcl("2", 'E') + Pcl("87", 'F') + "\x1b&a5L" +
                                 Pcl("0", 'L') + Pcl("2", 'X'));
  // The given margins reach a raw document too; the computed 93 and 87 do not.
  EXPECT_EQ(plan.raw_codes, fontloom::test::kMenuBSequences[1] + Pcl("8", 'D') +
                                Pcl("2", 'E') + "\x1b&a5L" + Pcl("0", 'L') +
                                Pcl("2", 'X'));
  EXPECT_EQ(plan.layout.lines_per_page, 87);
  EXPECT_EQ(plan.layout.characters, CharacterSet::kAscii);
  EXPECT_EQ(plan.passes, 1);

  // A landscape font's lines run along the paper's width: 8.5 in.
  plan = Plan(kLaserJetDriver, {{"fontloom-font", "a-e"}});
  // 21590 x 6 / 2540 = 51 lines, less 3 above and 3 below.
  EXPECT_EQ(plan.layout.lines_per_page, 51 - 6);
}

// In these cases the one value given is the bad one, since the expected message is built from
// values[0]. 6x must be refused by the option's own check, as Number would read it as 6.
TEST(JobPlanTest, RefusesWhatIsNotSupported) {
  const std::vector<std::pair<std::string_view, OptionValues>> cases = {
      {kNativeDriver, {{"velmark-pitch", "bogus"}}},
      {kNativeDriver, {{"velmark-double-width", "yes"}}},
      {kEscp24PinDriver, {{"velmark-line-spacing", "7lpi"}}},
      {kLaserJetDriver, {{"fontloom-font", "a:a"}}},
      {kLaserJetDriver, {{"fontloom-top-margin", "-1"}}},
      {kLaserJetDriver, {{"fontloom-left-margin", "256"}}},
      {kLaserJetDriver, {{"fontloom-page-length", "6x"}}},
  };
  for (const auto& [driver, values] : cases) {
    SCOPED_TRACE(values[0].first + "=" + values[0].second);
    JobPlan plan;
    std::string why;
    EXPECT_FALSE(MakeJobPlan(*FindDriver(driver), values, {}, plan, why));
    EXPECT_EQ(why,
              values[0].first + "=" + values[0].second + " is not supported");
  }
  // Quality is no vendor option: VelmarkPlan refuses it when no entry of kQualityChoices matches,
  // with the options themselves at their defaults here.
  JobBasics basics;
  basics.quality = "superb";
  JobPlan plan;
  std::string why;
  EXPECT_FALSE(MakeJobPlan(*FindDriver(kNativeDriver), {}, basics, plan, why));
}

// A case's tag decides how its attribute is built. Names ending in -default are held to the
// option's own values, and an attribute that is no option of the printer's family passes, job-name
// among them.
TEST(JobCheckTest, HoldsAJobsOptionsAndThePrintersDefaultsToTheTable) {
  struct Case {
    std::string_view driver;
    const char* name;
    ipp_tag_t tag;
    std::string value;
    bool supported;
  };
  const std::vector<Case> cases = {
      {kNativeDriver, "velmark-pitch", IPP_TAG_KEYWORD, "elite", true},
      {kNativeDriver, "velmark-pitch", IPP_TAG_KEYWORD, "bogus", false},
      {kNativeDriver, "velmark-pitch-default", IPP_TAG_KEYWORD, "bogus", false},
      {kNativeDriver, "velmark-double-width", IPP_TAG_BOOLEAN, "1", true},
      {kNativeDriver, "velmark-double-width", IPP_TAG_KEYWORD, "yes", false},
      // Another family's option is none of this printer's.
      {kNativeDriver, "fontloom-font", IPP_TAG_KEYWORD, "bogus", true},
      {kLaserJetDriver, "fontloom-font", IPP_TAG_KEYWORD, "b-e", true},
      {kLaserJetDriver, "fontloom-top-margin", IPP_TAG_INTEGER, "300", false},
      {kLaserJetDriver, "fontloom-top-margin-default", IPP_TAG_INTEGER, "4",
       true},
      {kLaserJetDriver, "job-name", IPP_TAG_NAME, "anything", true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::string(each.name) + "=" + each.value);
    ipp_t* request = ippNew();
    ipp_attribute_t* attribute;
    if (each.tag == IPP_TAG_BOOLEAN) {
      // The boolean added is true whatever the case's value, which then serves only the trace.
      attribute = ippAddBoolean(request, IPP_TAG_JOB, each.name, 1);
    } else if (each.tag == IPP_TAG_INTEGER) {
      attribute = ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER,
                                each.name, std::stoi(each.value));
    } else {
      attribute = ippAddString(request, IPP_TAG_JOB, each.tag, each.name,
                               nullptr, each.value.c_str());
    }
    std::string why;
    EXPECT_EQ(
        AttributeSupported(std::string(each.driver).c_str(), attribute, why),
        each.supported)
        << why;
    // Frees the attribute with its request, so it comes after the check that uses it.
    ippDelete(request);
  }
}

}  // namespace
}  // namespace printer_app

namespace printer_app {
namespace {

// Jobs run side by side, and the cores were written for a program of one
// thread: each thread gets its own codes all the same.
TEST(CoreCodesTest, JobsSideBySideEachGetTheirOwnCodes) {
  struct Run {
    velmark::CommandSetId set;
    std::vector<std::string_view> words;
    std::string codes;
  };
  std::vector<Run> runs = {
      {velmark::kNativeSet,
       {"elite", "8lpi"},
       test::NativeRun(test::Native("elite") + test::Native("8lpi"))},
      {velmark::kEscpSet,
       {"compressed", "double"},
       test::EscpRun(test::Escp("compressed") + test::Escp("double"))},
      {velmark::kNativeSet,
       {"letter"},
       test::NativeRun(test::Native("letter"))},
      {velmark::kEscpSet,
       {"pica", "emphasized", "enhanced", "6lpi"},
       test::EscpRun(test::Escp("pica") + test::Escp("emphasized") +
                     test::Escp("enhanced") + test::Escp("6lpi"))},
  };
  std::vector<std::thread> threads;
  // Two threads for a run, eight in all. Each thread counts in its own element of a vector that is
  // not resized afterwards, so no lock is needed.
  std::vector<int> wrong(runs.size() * 2, 0);
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    // t is copied, as the loop goes on changing it; runs and wrong are shared by reference and
    // outlive the threads through the join below.
    threads.emplace_back([&, t] {
      const Run& run = runs[t % runs.size()];
      for (int i = 0; i < 300; ++i) {
        std::string codes, why;
        if (!VelmarkRunCodes(run.set, run.words, codes, why) ||
            codes != run.codes)
          ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(wrong.size(), 0));
}

}  // namespace
}  // namespace printer_app
