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

// velmark's options. The same rows give the help text and the shell
// completion.
struct Option {
  char letter;                // -e
  std::string_view name;      // --emulation
  std::string_view argument;  // what it takes, as the help shows it; or none
  std::string_view purpose;   // its line in the help text
};

inline constexpr std::array<Option, 3> kOptions{{
    {'e', "emulation", "SET", "send the codes of command set SET"},
    {'h', "help", "", "show this help"},
    {'V', "version", "", "show velmark's version"},
}};

// What the command line asks for.
enum class Request : std::uint8_t { kRun, kHelp, kVersion, kRefused };

using Complaint = CountedText<512>;

struct CommandLine {
  Request request = Request::kRun;
  CommandSetId command_set = kNativeSet;
  std::span<const char* const> words;  // the arguments from the first word
  Complaint complaint;  // when refused: the lines for the standard error
};

// Reads the options from the left: "--" ends them, and so does the first
// argument that does not start with '-', the first word. Help, the version
// or a refusal ends the reading where it is met. emulation is the value of
// kEmulationVariable, empty when it is unset; an -e wins over it.
CommandLine ParseCommandLine(std::span<const char* const> arguments,
                             std::string_view emulation);

// The words joined by single blanks; false when they do not fit.
bool JoinWords(std::span<const char* const> words, CommandText& text);

using HelpText = CountedText<2048>;
// The usage, the options, the command sets and the words.
void FormatHelp(HelpText& text);

using VersionLine = CountedText<64>;
void FormatVersion(VersionLine& line);

}  // namespace velmark

#endif  // VELMARK_COMMAND_LINE_H_
