// velmark's oracle for its tests and its fuzzer: what its devices must
// receive, written out here on their own instead of taken from the
// program's tables.
#ifndef VELMARK_TESTING_EXPECTED_OUTPUT_H_
#define VELMARK_TESTING_EXPECTED_OUTPUT_H_

#include <cstddef>
#include <initializer_list>
#include <string>

namespace velmark {

inline const std::string kUsage =
    "usage: velmark [-e native|escp] [-o DEST] [-p FILE]... [-q] [-S] "
    "[WORD...]\n"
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

// The length of the well-formed UTF-8 character at word[at], by the
// table of the Unicode standard (its second byte's range by the first);
// 0 for none.
inline std::size_t CharacterLength(const std::string& word, std::size_t at) {
  struct Form {
    unsigned first_low, first_high, second_low, second_high;
    std::size_t length;
  };
  static const Form kForms[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
      {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3},
      {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  auto byte = [&](std::size_t i) {
    return i < word.size() ? static_cast<unsigned char>(word[i]) : 0u;
  };
  for (const Form& form : kForms) {
    if (byte(at) < form.first_low || byte(at) > form.first_high) continue;
    if (byte(at + 1) < form.second_low || byte(at + 1) > form.second_high)
      return 0;
    for (std::size_t i = 2; i < form.length; ++i)
      if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
    return form.length;
  }
  return 0;
}

// An unknown word as its report shows it: control bytes (C0 but the tab,
// DEL, C1 as UTF-8 or as a byte of no character) as \n, \r or \xHH.
inline std::string Shown(const std::string& word) {
  std::string shown;
  auto escape = [&](unsigned char c) {
    const char* hex = "0123456789abcdef";
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else {
      shown += std::string("\\x") + hex[c >> 4] + hex[c & 15];
    }
  };
  for (std::size_t at = 0; at < word.size();) {
    auto c = static_cast<unsigned char>(word[at]);
    std::size_t length = c < 0x80 ? 1 : CharacterLength(word, at);
    bool control =
        c < 0x80 ? (c < 0x20 && c != '\t') || c == 0x7F
        : length > 0
            ? c == 0xC2 && static_cast<unsigned char>(word[at + 1]) < 0xA0
            : c < 0xA0;
    if (length == 0) length = 1;
    for (std::size_t i = 0; i < length; ++i) {
      if (control)
        escape(static_cast<unsigned char>(word[at + i]));
      else
        shown += word[at + i];
    }
    at += length;
  }
  return shown;
}

// What the console shows for an unknown word, as cut and folded.
inline std::string InvalidWord(const std::string& word) {
  return "\r\n'" + Shown(word) + "' is not a valid function.\r\n\r\n";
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
