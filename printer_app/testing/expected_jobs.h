// The printer application's oracle: the bytes a job must reach the
// printer with, written out here from the programs' own oracles and the
// printers' facts, not taken from the application's tables.
#ifndef PRINTER_APP_TESTING_EXPECTED_JOBS_H_
#define PRINTER_APP_TESTING_EXPECTED_JOBS_H_

#include <string>

#include "fontloom/testing/test_text.h"
#include "velmark/testing/expected_output.h"

namespace printer_app::test {

// velmark's codes of word in a set.
inline std::string Native(const std::string& word) {
  for (const auto& each : velmark::kWordCodes)
    if (word == each.word) return each.native;
  return "?";
}
inline std::string Escp(const std::string& word) {
  for (const auto& each : velmark::kWordCodes)
    if (word == each.word) return each.escp;
  return "?";
}

// A run's codes: the native set's start before the words, ESC/P's reset
// before them and its tab stops after.
inline std::string NativeRun(const std::string& words) {
  return velmark::kNativeStart + words;
}
inline std::string EscpRun(const std::string& words) {
  return velmark::kEscpReset + words + velmark::kEscpTabs;
}

// ESC/P's text set-up: ESC t 1, code page 437; ESC C n, n lines a page.
inline std::string EscpTextSetUp(int lines) {
  return std::string(
             "\x1bt\x01\x1b"
             "C") +
         static_cast<char>(lines);
}

// PCL: ESC &l#D line spacing, #P page length, #E top margin, #F text
// length, #L perforation skip, #X copies; ESC E the reset.
inline std::string Pcl(const std::string& value, char letter) {
  return "\x1b&l" + value + letter;
}
inline const std::string kPclReset =
    "\x1b"
    "E";

// Menu A's font D, the default: Courier 10 pitch, Roman-8.
inline const std::string& kDefaultFont = fontloom::test::kMenuASequences[3];

}  // namespace printer_app::test

#endif  // PRINTER_APP_TESTING_EXPECTED_JOBS_H_
