// fontloom's command line: the destination, settings and files of a run
// without the screen, or the destination the menus start with. Part of
// the front end, which the core does not include.
#ifndef FONTLOOM_COMMAND_LINE_H_
#define FONTLOOM_COMMAND_LINE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "batch_run.h"
#include "destination.h"
#include "settings.h"
#include "unix_front_end/file_list.h"
#include "unix_front_end/options.h"
#include "unix_front_end/refusal.h"

namespace fontloom {

using unix_front_end::kUsageStatus;

// What a command line can hold of settings and files, all told.
constexpr std::size_t kMaxSteps = 256;
constexpr std::size_t kMaxPrintFiles = unix_front_end::FileList::kCapacity;

using Option = unix_front_end::Option;
using Refusal = unix_front_end::Refusal;

// fontloom's options. The same rows give the usage, the help text and the
// shell completion.
inline constexpr auto kOptions = std::to_array<Option>({
    unix_front_end::kOutputOption<kDefaultDestination>,
    {'s', "set", "SETTING[,...]", "a setting", "[-s SETTING[,SETTING...]]...",
     "send each SETTING as its menu item does"},
    unix_front_end::kPrintOption<>,
    {'h', "help", "", "", "", "show this help"},
    {'V', "version", "", "", "", "show fontloom's version"},
});

using Request = unix_front_end::Request;

struct CommandLine {
  Request request = Request::kRun;
  bool output_named = false;  // the last -o
  const char* output = nullptr;
  // Each filled as it is taken, so none is set beforehand: a command
  // line's room for them all is left as it comes.
  std::array<BatchStep, kMaxSteps> steps;
  std::size_t step_count = 0;
  unix_front_end::FileList files;
  // Every unknown setting, as typed, each refused on a line of its own;
  // then refusal, when it holds a fault of another kind (which ended the
  // reading there).
  struct TypedText {
    const char* text;
    std::size_t size;
    std::string_view view() const { return {text, size}; }
  };
  std::array<TypedText, kMaxSteps> unknown_settings;
  std::size_t unknown_count = 0;
  Refusal refusal;

  // Settings or files given: a run without the screen.
  bool batch() const { return step_count > 0; }
  std::span<const BatchStep> batch_steps() const {
    return {steps.data(), step_count};
  }
  std::span<const char* const> print_files() const { return files.files(); }
};

// Reads the options up to "--"; an argument that is no option changes
// nothing, as it never did. Letters group as in -sreset: a value takes the
// rest of its argument. Help, the version or a refusal ends the reading
// where it is met; every setting is checked. An unknown setting refuses
// the line but ends no reading: the rest is read for more of them (help
// and the version no longer count), up to a fault of another kind.
CommandLine parse_command_line(std::span<const char* const> arguments);

// The usage, the help (the usage, the options and every setting with its
// menu item and bytes) and the version, each handed to write in pieces.
template <typename Write>
void write_usage(Write&& write);
template <typename Write>
void write_help(Write&& write);
template <typename Write>
void write_version(Write&& write);

}  // namespace fontloom

#include "command_line_text.h"

#endif  // FONTLOOM_COMMAND_LINE_H_
