// Feeds arbitrary command texts to velmark's run and checks, as it goes,
// that the printer receives exactly the reset and the codes of the words
// typed, the console exactly their confirmations and the reports of the
// unknown ones, and the standard output the failure report alone, all
// worked out here on its own; and that an ESC/P printer is never sent a
// code that means something else to it.
//
// The first byte chooses the command set and how it is named; the rest is
// the words, a NUL between arguments.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "front_end.h"
#include "velmark/testing/expected_output.h"
#include "velmark/testing/memory_device_system.h"

namespace {

using velmark::Bytes;
using velmark::InvalidWord;
using velmark::kEscpReset;
using velmark::kEscpTabs;
using velmark::kNativeStart;
using velmark::kValidWordList;
using velmark::kWordCodes;
using velmark::WordCodes;

// What a run must give.
struct Outcome {
  int status = 0;
  std::string printer;
  std::string console;
  std::string standard_output;
  std::string standard_error;
};

// The printer's bytes of a run: ESC/P's reset, its words, then its stops;
// the native reset and stops, then its words. Quiet, the console shows
// nothing, and what it would show of an unknown word is on the standard
// error. The document printed comes last.
Outcome Expected(const std::string& text, bool escp, bool quiet,
                 const std::string& document) {
  Outcome out;
  out.printer = escp ? kEscpReset : kNativeStart;
  if (text.size() > 255) {
    out.status = 1;
    out.standard_output = std::string(
                              "? Error: Parameter retrieval failure\r\n"
                              "  Error Code    0, Status     1\r\n"
                              "PC =    5:    7, FP =    0, SP =   ") +
                          (escp ? " 2" : "46") + "\r\n";
    out.standard_error = "velmark: the words are longer than 255 characters\n";
    if (escp) out.printer += kEscpTabs;
    return out;
  }
  bool list_shown = false;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) {
      if (escp) out.printer += kEscpTabs;
      out.printer += document;
      return out;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    // The first 15 characters, A to Z in lower case.
    std::string word = text.substr(at, std::min<std::size_t>(end - at, 15));
    for (char& c : word) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    // Of the words it begins, the one lower in the table.
    const WordCodes* found = nullptr;
    for (const WordCodes& row : kWordCodes) {
      if (std::string_view(row.word).starts_with(word)) found = &row;
    }
    if (found != nullptr) {
      out.printer += escp ? found->escp : found->native;
      if (!quiet) out.console += std::string(found->confirms) + "\r\n";
    } else {
      std::string& shown = quiet ? out.standard_error : out.console;
      shown += InvalidWord(word);
      if (!list_shown) shown += kValidWordList;
      list_shown = true;
    }
    at = end;
  }
}

// The native set's RS, FS, GS and US are undefined to an ESC/P printer;
// ESC 8 turns its paper-out detector off, ESC 6 makes it print upper
// control codes, ESC T cancels super- and subscript, ESC 1 sets 7/72-inch
// lines. (ESC 0 is ESC/P's own 1/8 inch, and ESC D's stops are its
// arguments.)
bool SafeForEscp(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c >= 28 && c <= 31) return false;
    if (c == 27 && i + 1 < bytes.size()) {
      char next = bytes[i + 1];
      if (next == '8' || next == '6' || next == 'T' || next == '1')
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  // Bit 0: the set; bits 1 and 2: how the option is spelled; bit 3: named
  // by the variable instead; bit 4: the name in capitals; bit 5: quiet;
  // bit 6: a document printed after the codes.
  std::uint8_t choice = data[0];
  bool escp = (choice & 1) != 0;
  bool capitals = (choice & 16) != 0;
  bool quiet = (choice & 32) != 0;
  const std::string document =
      (choice & 64) != 0 ? std::string("\x1b@report\r\n\f", 12) : "";
  std::string name =
      escp ? (capitals ? "ESCP" : "escp") : (capitals ? "NATIVE" : "native");
  velmark::MemoryDeviceSystem system;
  if ((choice & 8) != 0) {
    system.variables["VELMARK_EMULATION"] = name;
  } else {
    switch ((choice >> 1) & 3) {
      case 0:
        system.arguments = {"-e", name};
        break;
      case 1:
        system.arguments = {"-e" + name};
        break;
      case 2:
        system.arguments = {"--emulation=" + name};
        break;
      default:
        system.arguments = {"--emulation", name};
        break;
    }
  }
  if (quiet) system.arguments.push_back("-q");
  if (!document.empty()) {
    system.files["report.txt"] = document;
    system.arguments.push_back("--print=report.txt");
  }
  // A NUL ends an argument, as none can hold one; after "--" every one is
  // a word, and the run joins them by blanks.
  system.arguments.push_back("--");
  std::size_t first_word = system.arguments.size();
  system.arguments.emplace_back();
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == 0) {
      system.arguments.emplace_back();
    } else {
      system.arguments.back() += static_cast<char>(data[i]);
    }
  }
  std::string text;
  for (std::size_t i = first_word; i < system.arguments.size(); ++i)
    text += (i > first_word ? " " : "") + system.arguments[i];

  int status = velmark::RunVelmark(system);
  const std::string& printer = system.devices["lpt1:"].bytes;
  if (escp && !SafeForEscp(printer)) std::abort();
  Outcome expected = Expected(text, escp, quiet, document);
  if (status != expected.status || printer != expected.printer ||
      system.devices["con:"].bytes != expected.console ||
      system.standard_output != expected.standard_output ||
      system.standard_error != expected.standard_error)
    std::abort();
  return 0;
}
