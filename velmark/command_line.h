// velmark's command line: options before the first word, then the words.
#ifndef VELMARK_COMMAND_LINE_H_
#define VELMARK_COMMAND_LINE_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "device_io/bounded_text.h"
#include "function_table.h"
#include "unix_front_end/file_list.h"
#include "unix_front_end/options.h"
#include "unix_front_end/refusal.h"

namespace velmark {

// Names the command set when no option does.
inline constexpr char kEmulationVariable[] = "VELMARK_EMULATION";

using unix_front_end::kUsageStatus;

constexpr std::size_t kMaxPrintFiles = unix_front_end::FileList::kCapacity;

using Option = unix_front_end::Option;
using Refusal = unix_front_end::Refusal;

// velmark's options. The same rows give the usage, the help text and the
// shell completion.
inline constexpr auto kOptions = std::to_array<Option>({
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
});

using Request = unix_front_end::Request;

struct CommandLine {
  Request request = Request::kRun;
  CommandSetId command_set = kNativeSet;
  bool quiet = false;
  // The printer named by -o (the last one named), or none.
  bool output_named = false;
  std::string_view output;
  unix_front_end::FileList files;      // -p, in order
  std::span<const char* const> words;  // the arguments from the first word
  Refusal refusal;                     // when refused

  std::span<const char* const> print_files() const { return files.files(); }
};

// Reads the options from the left: "--" ends them, and so does the first
// argument that does not start with '-', the first word. Help, the version
// or a refusal ends the reading where it is met. emulation is the value of
// kEmulationVariable, empty when it is unset; an -e wins over it.
CommandLine ParseCommandLine(std::span<const char* const> arguments,
                             std::string_view emulation);

using UsageText = device_io::BoundedText<256>;
// "usage: velmark [-e native|escp] ... [WORD...]" and the line of the
// options that stand alone.
void FormatUsage(UsageText& text);

using HelpText = device_io::BoundedText<3072>;
// The usage, the options, the command sets and the words.
void FormatHelp(HelpText& text);

using VersionLine = device_io::BoundedText<64>;
void FormatVersion(VersionLine& line);

}  // namespace velmark

#endif  // VELMARK_COMMAND_LINE_H_
