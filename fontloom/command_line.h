// fontloom's command line: the destination, settings and files of a run
// without the screen, or the destination the menus start with.
#ifndef FONTLOOM_COMMAND_LINE_H_
#define FONTLOOM_COMMAND_LINE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "settings.h"

namespace fontloom {

// The exit status of a command line that is refused.
constexpr int kUsageStatus = 2;
// What a command line can hold of settings and files, all told.
constexpr std::size_t kMaxSteps = 256;
constexpr std::size_t kMaxPrintFiles = 128;
// What names the standard input among the files, and the standard output
// as the destination.
inline constexpr std::string_view kStandardStream = "-";

// fontloom's options. The same rows give the usage, the help text and the
// shell completion.
struct Option {
  char letter;                // -s
  std::string_view name;      // --set
  std::string_view argument;  // what it takes, as the help shows it; or none
  std::string_view wanted;    // what it takes, as a refusal names it
  std::string_view usage;     // its part of the usage line; none: alone
  std::string_view purpose;   // its lines in the help text
};

inline constexpr std::array<Option, 5> kOptions{{
    {'o', "output", "DEST", "a destination", "[-o DEST]",
     "send to DEST, not PRN: a device name,\n"
     "socket://HOST[:PORT], a file (emptied first),\n"
     "or - for standard output"},
    {'s', "set", "SETTING[,...]", "a setting", "[-s SETTING[,SETTING...]]...",
     "send each SETTING as its menu item does"},
    {'p', "print", "FILE", "a file", "[-p FILE]...",
     "send FILE unchanged; - is standard input"},
    {'h', "help", "", "", "", "show this help"},
    {'V', "version", "", "", "", "show fontloom's version"},
}};

enum class Request : std::uint8_t { kRun, kHelp, kVersion, kRefused };

// One step of a run without the screen, in the order of the command line.
// Each is filled as it is taken, so none is set beforehand: a command
// line's room for them all is left as it comes.
struct BatchStep {
  bool is_file;
  ChosenSetting setting;
  std::size_t file;  // into files
};

// A refused command line, "fontloom: " and its pieces: texts of
// fontloom's own, and texts typed (seen in place, in the arguments),
// which are shown quoted.
struct RefusalPiece {
  std::string_view text;
  bool typed = false;
};
struct Refusal {
  std::array<RefusalPiece, 4> pieces{};
  std::size_t count = 0;
  bool with_usage = false;

  Refusal& add(std::string_view text, bool typed = false) {
    if (count < pieces.size()) pieces[count++] = {text, typed};
    return *this;
  }
};

struct CommandLine {
  Request request = Request::kRun;
  bool output_named = false;  // the last -o
  std::string_view output;
  std::array<BatchStep, kMaxSteps> steps;
  std::size_t step_count = 0;
  std::array<const char*, kMaxPrintFiles> files;
  std::size_t file_count = 0;
  Refusal refusal;

  // Settings or files given: a run without the screen.
  bool batch() const { return step_count > 0; }
  std::span<const BatchStep> batch_steps() const {
    return {steps.data(), step_count};
  }
  std::span<const char* const> print_files() const {
    return {files.data(), file_count};
  }
};

// Reads the options up to "--"; an argument that is no option changes
// nothing, as it never did. Help, the version or a refusal ends the reading
// where it is met; every setting is checked.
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
