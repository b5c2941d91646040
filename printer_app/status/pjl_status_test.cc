#include "printer_app/status/pjl_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace printer_app::status {
namespace {

using namespace std::literals;

TEST(PjlStatusTest, TheRequestsBytes) {
  EXPECT_EQ(kPjlStatusRequest,
            "\x1b%-12345X"
            "@PJL INFO STATUS\r\n"
            "\x1b%-12345X");
}

TEST(PjlStatusTest, CodesAndOnlineToConditions) {
  struct Case {
    unsigned code;
    std::optional<bool> online;
    PrinterCondition condition;
  } cases[] = {
      {10001, true, PrinterCondition::kReady},
      {10001, false, PrinterCondition::kOffline},
      {10002, false, PrinterCondition::kOffline},
      {10002, std::nullopt, PrinterCondition::kOffline},
      {10003, std::nullopt, PrinterCondition::kReady},  // warming up
      {10006, true, PrinterCondition::kReady},          // toner low
      {11216, true, PrinterCondition::kReady},   // a tray empty, another feeds
      {12201, true, PrinterCondition::kReady},   // a tray open, another feeds
      {15011, false, PrinterCondition::kOther},  // output bin full
      {20001, true, PrinterCondition::kReady},   // a PJL syntax error
      {27001, true, PrinterCondition::kReady},
      {30016, true, PrinterCondition::kOther},  // memory overflow
      {32000, true, PrinterCondition::kReady},
      {35078, true, PrinterCondition::kReady},   // power save
      {40021, false, PrinterCondition::kOther},  // printer open
      {40022, false, PrinterCondition::kOther},  // paper jam
      {41213, false, PrinterCondition::kMediaEmpty},
      {41000, true, PrinterCondition::kMediaEmpty},
      {41999, false, PrinterCondition::kMediaEmpty},
      {42101, false, PrinterCondition::kOther},
      {44000, false, PrinterCondition::kOther},
      {50003, false, PrinterCondition::kOther},  // fuser error
      {55000, true, PrinterCondition::kOther},
      {60001, true, PrinterCondition::kOther},  // a category not known
      {13001, true, PrinterCondition::kReady},
      {13001, false, PrinterCondition::kOffline},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PjlCondition(c.code, c.online), c.condition) << c.code;
}

constexpr std::string_view kReady =
    "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"00 READY\"\r\nONLINE=TRUE\r\n"
    "\f";
constexpr std::string_view kPaperOut =
    "@PJL INFO STATUS\r\nCODE=41213\r\nDISPLAY=\"LOAD LETTER\"\r\n"
    "ONLINE=FALSE\r\n\f";

// Everything fed in the pieces given; the statuses the pieces ended.
std::vector<PjlStatus> Read(PjlStatusReader& reader,
                            const std::vector<std::string_view>& pieces) {
  std::vector<PjlStatus> read;
  for (std::string_view piece : pieces)
    if (std::optional<PjlStatus> status = reader.Take(piece))
      read.push_back(*status);
  return read;
}

std::vector<std::string_view> Bytewise(std::string_view text) {
  std::vector<std::string_view> pieces;
  for (std::size_t i = 0; i < text.size(); ++i)
    pieces.push_back(text.substr(i, 1));
  return pieces;
}

TEST(PjlStatusReaderTest, ReadsAnAnswerWhateverItsPieces) {
  std::string echo_then_ready = "@PJL ECHO 12:00\r\n\f" + std::string(kReady);
  std::string ready = std::string(kReady);
  struct Case {
    const char* what;
    std::vector<std::string_view> pieces;
  } cases[] = {
      {"whole", {kReady}},
      {"a byte at a time", Bytewise(kReady)},
      {"cut inside a line and before the FF",
       {kReady.substr(0, 23), kReady.substr(23, 30), kReady.substr(53)}},
      {"after an ECHO answer", {echo_then_ready}},
      {"after bytes that are no answer", {"\x00\x00garbage\r\n"sv, kReady}},
      {"with NUL bytes inside",
       {"@PJL INFO\0 STATUS\r\nCODE=100\x00"
        "01\r\n"
        "DISPLAY=\"00 READY\"\r\nONLINE=TRUE\r\n\f"sv}},
  };
  for (const Case& c : cases) {
    PjlStatusReader reader;
    std::vector<PjlStatus> read = Read(reader, c.pieces);
    ASSERT_EQ(read.size(), 1u) << c.what;
    EXPECT_EQ(read[0].code, 10001u) << c.what;
    EXPECT_EQ(read[0].display, "00 READY") << c.what;
    EXPECT_EQ(read[0].online, true) << c.what;
    EXPECT_EQ(read[0].condition, PrinterCondition::kReady) << c.what;
  }
}

TEST(PjlStatusReaderTest, ReadsTheLinesAsPrintersWriteThem) {
  struct Case {
    const char* what;
    std::string_view answer;
    unsigned code;
    std::optional<bool> online;
    std::string_view display;
    PrinterCondition condition;
  } cases[] = {
      {"paper out", kPaperOut, 41213, false, "LOAD LETTER",
       PrinterCondition::kMediaEmpty},
      {"LF alone, blanks around =, lower case",
       "@pjl info status\ncode = 10002\ndisplay = \"OFFLINE\"\nonline = false\n"
       "\f",
       10002, false, "OFFLINE", PrinterCondition::kOffline},
      {"no ONLINE line", "@PJL INFO STATUS\r\nCODE=40021\r\n\f", 40021,
       std::nullopt, "", PrinterCondition::kOther},
      {"an unsolicited report, a line not known",
       "@PJL USTATUS DEVICE\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE"
       "\r\nLINES=2\r\nNEWKEY\r\n\f",
       10001, true, "READY", PrinterCondition::kReady},
      {"offline without a code to say why",
       "@PJL INFO STATUS\r\nCODE=10001\r\nONLINE=FALSE\r\n\f", 10001, false, "",
       PrinterCondition::kOffline},
  };
  for (const Case& c : cases) {
    PjlStatusReader reader;
    std::optional<PjlStatus> read = reader.Take(c.answer);
    ASSERT_TRUE(read.has_value()) << c.what;
    EXPECT_EQ(read->code, c.code) << c.what;
    EXPECT_EQ(read->online, c.online) << c.what;
    EXPECT_EQ(read->display, c.display) << c.what;
    EXPECT_EQ(read->condition, c.condition) << c.what;
  }
}

TEST(PjlStatusReaderTest, PassesOverWhatIsNoStatus) {
  struct Case {
    const char* what;
    std::string_view bytes;
  } cases[] = {
      {"an ECHO answer", "@PJL ECHO 12:00\r\n\f"},
      {"no code", "@PJL INFO STATUS\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f"},
      {"a code that is no number", "@PJL INFO STATUS\r\nCODE=1O001\r\n\f"},
      {"a code too long", "@PJL INFO STATUS\r\nCODE=1000100\r\n\f"},
      {"another INFO", "@PJL INFO CONFIG\r\nCODE=10001\r\n\f"},
      {"no @PJL", "INFO STATUS\r\nCODE=10001\r\n\f"},
      {"no FF yet", "@PJL INFO STATUS\r\nCODE=41213\r\nONLINE=FALSE\r\n"},
      {"a form feed of a text printer", "\f\f"},
  };
  for (const Case& c : cases) {
    PjlStatusReader reader;
    EXPECT_FALSE(reader.Take(c.bytes).has_value()) << c.what;
  }
}

TEST(PjlStatusReaderTest, TheLastOfSeveralAnswersAndTheNextAfterOne) {
  PjlStatusReader reader;
  std::string both = std::string(kReady) + std::string(kPaperOut);
  std::optional<PjlStatus> read = reader.Take(both);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->condition, PrinterCondition::kMediaEmpty);
  // An answer begun is finished by the next piece, and nothing of the one
  // before is left.
  EXPECT_FALSE(reader.Take(kReady.substr(0, 30)).has_value());
  read = reader.Take(kReady.substr(30));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->condition, PrinterCondition::kReady);
}

TEST(PjlStatusReaderTest, AnAnswerTooLongIsDroppedWholeAndTheNextRead) {
  PjlStatusReader reader;
  std::string long_answer =
      "@PJL INFO STATUS\r\nCODE=41213\r\nDISPLAY=\"" +
      std::string(PjlStatusReader::kMostAnswerBytes, 'x') +
      "\"\r\nONLINE=FALSE\r\n\f";
  EXPECT_FALSE(reader.Take(long_answer).has_value());
  std::optional<PjlStatus> read = reader.Take(kReady);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->code, 10001u);
}

TEST(PjlStatusReaderTest, ResetForgetsAnAnswerBegun) {
  PjlStatusReader reader;
  EXPECT_FALSE(reader.Take(kPaperOut.substr(0, 20)).has_value());
  reader.Reset();
  // The rest alone has no @PJL: nothing.
  EXPECT_FALSE(reader.Take(kPaperOut.substr(20)).has_value());
}

}  // namespace
}  // namespace printer_app::status
