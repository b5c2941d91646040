// velmark's command line: options before the first word, then the words.
#ifndef VELMARK_COMMAND_LINE_H_
#define VELMARK_COMMAND_LINE_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "device_io/bounded_text.h"
#include "function_table.h"
#include "mode_setter.h"
#include "unix_front_end/file_list.h"
#include "unix_front_end/front_end.h"
#include "unix_front_end/options.h"
#include "unix_front_end/refusal.h"

namespace velmark {

// Names the command set when no option does.
inline constexpr char kEmulationVariable[] = "VELMARK_EMULATION";

using unix_front_end::kUsageStatus;

constexpr std::size_t kMaxPrintFiles = unix_front_end::FileList::kCapacity;

using Option = unix_front_end::Option;
using Refusal = unix_front_end::Refusal;

// The printer as the help and messages name it: lpt1, its channel's name
// without the colon.
inline constexpr std::string_view kPrinterDevice = {kPrinterName.data(),
                                                    kPrinterName.size() - 1};
// When the files of -p go.
inline constexpr std::string_view kFilesBefore = "after the codes, ";
inline constexpr std::string_view kFilesAfter = ", in the\nsame job";

// -e's part of the usage, "[-e native|escp]", from the table of sets.
inline constexpr auto kSetUsage = [] {
  device_io::BoundedText<8 * (kCommandSetCount + 1)> text{
      device_io::BoundedText<8 * (kCommandSetCount + 1)>::Constant{}};
  text.Append("[-e ");
  for (std::size_t i = 0; i < kCommandSets.size(); ++i) {
    if (i > 0) text.Append("|");
    text.Append(kCommandSets[i].name);
  }
  text.Append("]");
  return text;
}();

// velmark's options. The same rows give the usage, the help text and the
// shell completion.
inline constexpr auto kOptions = std::to_array<Option>({
    {'e', "emulation", "SET", "a command set", kSetUsage.view(),
     "send the codes of command set SET"},
    unix_front_end::kOutputOption<kPrinterDevice>,
    unix_front_end::kPrintOption<kFilesBefore, kFilesAfter>,
    {'q', "quiet", "", "", "[-q]",
     "no confirmations; unknown words go to standard error"},
    {'S', "strict", "", "", "[-S]",
     "refuse any unknown word, before anything is sent"},
    {'h', "help", "", "", "", "show this help"},
    {'V', "version", "", "", "", "show velmark's version"},
});

using Request = unix_front_end::Request;

struct CommandLine {
  Request request = Request::kRun;
  CommandSetId command_set = kNativeSet;
  bool quiet = false;
  bool strict = false;  // an unknown word refuses the run
  // The printer named by -o (the last one named), or none.
  bool output_named = false;
  const char* output = nullptr;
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

using unix_front_end::HelpText;
using unix_front_end::UsageText;
// "usage: velmark [-e native|escp] ... [WORD...]" and the line of the
// options that stand alone, appended.
void FormatUsage(UsageText& text);
// The usage, the options, the command sets and the words, appended.
void FormatHelp(HelpText& text);

}  // namespace velmark

#endif  // VELMARK_COMMAND_LINE_H_
