// velmark's command line: options before the first word, then the words.
#ifndef VELMARK_COMMAND_LINE_H_
#define VELMARK_COMMAND_LINE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "counted_text.h"
#include "function_table.h"

namespace velmark {

constexpr std::size_t kCommandTextCapacity = 255;
using CommandText = CountedText<kCommandTextCapacity>;

// Names the command set when no option does.
inline constexpr char kEmulationVariable[] = "VELMARK_EMULATION";

// The exit status of a command line that is refused.
constexpr int kUsageStatus = 2;

// The most files one run prints; each is held open from the start.
constexpr std::size_t kMaxPrintFiles = 128;
// What names the standard input among the files, and the standard output
// as the printer.
inline constexpr std::string_view kStandardStream = "-";

// velmark's options. The same rows give the usage, the help text and the
// shell completion.
struct Option {
  char letter;                // -e
  std::string_view name;      // --emulation
  std::string_view argument;  // what it takes, as the help shows it; or none
  std::string_view wanted;    // what it takes, as a refusal names it
  std::string_view usage;     // its part of the usage line; none: alone
  std::string_view purpose;   // its line in the help text
};

inline constexpr std::array<Option, 6> kOptions{{
    {'e', "emulation", "SET", "a command set", "[-e native|escp]",
     "send the codes of command set SET"},
    {'o', "output", "DEST", "a destination", "[-o DEST]",
     "send to DEST, not lpt1: a device name,\n"
     "socket://HOST[:PORT], a file (emptied first),\n"
     "or - for standard output"},
    {'p', "print", "FILE", "a file", "[-p FILE]...",
     "after the codes, send FILE unchanged, in the\n"
     "same job; - is standard input"},
    {'q', "quiet", "", "", "[-q]",
     "no confirmations; unknown words go to standard error"},
    {'h', "help", "", "", "", "show this help"},
    {'V', "version", "", "", "", "show velmark's version"},
}};

// What the command line asks for.
enum class Request : std::uint8_t { kRun, kHelp, kVersion, kRefused };

// Why a command line is refused, for a line "velmark: what 'typed'detail"
// (without the quoted part when there is nothing typed to show), and the
// usage after it when the form of the line is at fault. typed is seen in
// place, in the arguments; an option letter met among others ("x" of
// "-qx") is typed as "-" and the letter.
struct Refusal {
  std::string_view what;
  bool quotes_typed = false;
  std::string_view typed;
  char letter = 0;
  CountedText<64> detail;
  bool with_usage = false;

  // What is between the quotes: typed, or "-" and the letter, held in
  // storage.
  std::string_view Typed(std::array<char, 2>& storage) const {
    if (letter == 0) return typed;
    storage = {'-', letter};
    return {storage.data(), storage.size()};
  }
};

struct CommandLine {
  Request request = Request::kRun;
  CommandSetId command_set = kNativeSet;
  bool quiet = false;
  // The printer named by -o (the last one named), or none.
  bool output_named = false;
  std::string_view output;
  // The files of -p, in order; each is one of the arguments or its tail.
  std::array<const char*, kMaxPrintFiles> files{};
  std::size_t file_count = 0;
  std::span<const char* const> words;  // the arguments from the first word
  Refusal refusal;                     // when refused

  std::span<const char* const> print_files() const {
    return {files.data(), file_count};
  }
};

// Reads the options from the left: "--" ends them, and so does the first
// argument that does not start with '-', the first word. Help, the version
// or a refusal ends the reading where it is met. emulation is the value of
// kEmulationVariable, empty when it is unset; an -e wins over it.
CommandLine ParseCommandLine(std::span<const char* const> arguments,
                             std::string_view emulation);

// The words joined by single blanks; false when they do not fit.
bool JoinWords(std::span<const char* const> words, CommandText& text);

using UsageText = CountedText<256>;
// "usage: velmark [-e native|escp] ... [WORD...]" and the line of the
// options that stand alone.
void FormatUsage(UsageText& text);

using HelpText = CountedText<3072>;
// The usage, the options, the command sets and the words.
void FormatHelp(HelpText& text);

using VersionLine = CountedText<64>;
void FormatVersion(VersionLine& line);

}  // namespace velmark

#endif  // VELMARK_COMMAND_LINE_H_
