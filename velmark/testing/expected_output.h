// velmark's oracle for its tests and its fuzzer: what its devices must
// receive, written out here on their own instead of taken from the
// program's tables.
#ifndef VELMARK_TESTING_EXPECTED_OUTPUT_H_
#define VELMARK_TESTING_EXPECTED_OUTPUT_H_

#include <initializer_list>
#include <string>

namespace velmark {

inline const std::string kUsage =
    "usage: velmark [-e native|escp] [-o DEST] [-p FILE]... [-q] [WORD...]\n"
    "       velmark -h | -V\n";

inline std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes += static_cast<char>(value);
  return bytes;
}

struct WordCodes {
  const char* word;
  std::string native;
  std::string escp;
  const char* confirms;
};

// Every word, in the order of the list of words, with its codes in each
// command set and its confirmation.
inline const WordCodes kWordCodes[] = {
    {"10cpi", Bytes({30}), Bytes({18, 27, 80}), "10 characters per inch set."},
    {"pica", Bytes({30}), Bytes({18, 27, 80}), "10 characters per inch set."},
    {"12cpi", Bytes({28}), Bytes({18, 27, 77}), "12 characters per inch set."},
    {"elite", Bytes({28}), Bytes({18, 27, 77}), "12 characters per inch set."},
    {"17cpi", Bytes({29}), Bytes({27, 80, 15}), "17 characters per inch set."},
    {"compressed", Bytes({29}), Bytes({27, 80, 15}),
     "17 characters per inch set."},
    {"correspondence", Bytes({27, 49}), Bytes({27, 120, 1}),
     "Correspondence quality print selected."},
    {"letter", Bytes({27, 49}), Bytes({27, 120, 1}),
     "Correspondence quality print selected."},
    {"dataprocessing", Bytes({27, 48}), Bytes({27, 120, 0}),
     "Data processing mode selected."},
    {"normal", Bytes({27, 73}), Bytes({27, 70, 27, 72, 27, 87, 0}),
     "Normal print selected."},
    {"double", Bytes({31}), Bytes({27, 87, 1}), "Double width print selected."},
    {"emphasized", Bytes({27, 84}), Bytes({27, 69}),
     "Half-dot emphasized print selected."},
    {"enhanced", Bytes({27, 72}), Bytes({27, 71}),
     "Half-dot enhanced print selected."},
    {"6lpi", Bytes({27, 54}), Bytes({27, 50}), "6 lines per inch set."},
    {"8lpi", Bytes({27, 56}), Bytes({27, 48}), "8 lines per inch set."},
    {"clear", Bytes({24}), Bytes({27, 64}), "Printer modes reset to defaults."},
};

// The native start of a run: CAN; ESC HT CR, which clears the stops; ESC
// HT, the stops in three digits each; CR.
inline const std::string kNativeStart =
    "\x18\x1b\t\r\x1b\t"
    "008,016,024,032,040,048,056,064,072,080,088,096,104,112,120,128\r";

// ESC/P's, as its command summaries give it, in decimal: ESC @, the
// printer's reset, first; after the words, ESC D, the stops 8 to 128 each
// as one byte, NUL.
inline const std::string kEscpReset = Bytes({27, 64});
inline const std::string kEscpTabs =
    Bytes({27, 68, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104, 112, 120,
           128, 0});

// What the console shows for an unknown word.
inline std::string InvalidWord(const std::string& word) {
  return "\r\n'" + word + "' is not a valid function.\r\n\r\n";
}

// What the console shows after the first unknown word only.
inline const std::string kValidWordList =
    "The following are the valid functions:\r\n"
    "\r\n"
    "clear\t\t\t8lpi\t\t\t6lpi\r\n"
    "enhanced\t\temphasized\t\tdouble\r\n"
    "normal\t\t\tdataprocessing\t\tletter\r\n"
    "correspondence\t\tcompressed\t\t17cpi\r\n"
    "elite\t\t\t12cpi\t\t\tpica\r\n"
    "10cpi\t\t\t\r\n"
    "\r\n";

}  // namespace velmark

#endif  // VELMARK_TESTING_EXPECTED_OUTPUT_H_
