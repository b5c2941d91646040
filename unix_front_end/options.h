// A program's options as a table, and the reader of a command line by it:
// the POSIX utility syntax (letters grouped as in -qV, a value joined as
// in -oFILE or given as the next argument, "--" to end the options) and
// the long forms --name and --name=VALUE.
#ifndef UNIX_FRONT_END_OPTIONS_H_
#define UNIX_FRONT_END_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "device_io/bounded_text.h"
#include "unix_front_end/refusal.h"

namespace unix_front_end {

// What a command line asks for.
enum class Request : std::uint8_t { kRun, kHelp, kVersion, kRefused };

// The exit status of a command line that is refused.
constexpr int kUsageStatus = 2;

// One row of a program's options. The same rows give the usage, the help
// text and the shell completion.
struct Option {
  char letter;                // -o
  std::string_view name;      // --output
  std::string_view argument;  // what it takes, as the help shows it; or none
  std::string_view wanted;    // what it takes, as a refusal names it
  std::string_view usage;     // its part of the usage line; none: alone
  std::string_view purpose;   // its lines in the help text

  constexpr bool takes_value() const { return !argument.empty(); }
};

// A text joined from constant pieces as the program is built, held for
// the whole run: a row of a table may point into it.
template <const std::string_view&... Pieces>
inline constexpr auto kJoined = [] {
  using Joined = device_io::BoundedText<(Pieces.size() + ...)>;
  Joined text{typename Joined::Constant{}};
  (text.Append(Pieces), ...);
  return text;
}();

namespace shared_rows {
inline constexpr std::string_view kNothing = "";
inline constexpr std::string_view kOutputBefore = "send to DEST, not ";
inline constexpr std::string_view kOutputAfter =
    ": a device name,\n"
    "socket://HOST[:PORT], a file (emptied first),\n"
    "or - for standard output";
inline constexpr std::string_view kPrint = "send FILE unchanged";
inline constexpr std::string_view kPrintEnd = "; - is standard input";
}  // namespace shared_rows

// The rows both programs' tables share, each with the program's own part
// of its text. -o: the destination in place of printer, the program's
// default device.
template <const std::string_view& printer>
inline constexpr Option kOutputOption = {
    'o',
    "output",
    "DEST",
    "a destination",
    "[-o DEST]",
    kJoined<shared_rows::kOutputBefore, printer, shared_rows::kOutputAfter>.view()};
// -p: the files to print, and what the program says of when they go
// before and after "send FILE unchanged".
template <const std::string_view& before = shared_rows::kNothing,
          const std::string_view& after = shared_rows::kNothing>
inline constexpr Option kPrintOption = {
    'p',
    "print",
    "FILE",
    "a file",
    "[-p FILE]...",
    kJoined<before, shared_rows::kPrint, after, shared_rows::kPrintEnd>.view()};

// What the reader met next.
enum class Met : std::uint8_t {
  kOption,   // option(), spelled() and value() tell which
  kOperand,  // an argument that is no option: operand()
  kEnd,      // the end, or "--": rest() is what follows
  kRefused,  // the refusal says why; nothing more is read
  // Refused too: option() takes a value and none follows. The program may
  // add to what the refusal says.
  kNoValue,
};

class OptionReader {
 public:
  OptionReader(std::span<const Option> options,
               std::span<const char* const> arguments)
      : options_(options), arguments_(arguments) {}

  Met Next(Refusal& refusal);

  const Option& option() const { return *option_; }
  // The option as typed, for a message: "-e", or "--emulation" without
  // its "=VALUE".
  std::string_view spelled() const { return spelled_; }
  // What the option takes, seen in place: the rest of its argument, what
  // follows its "=", or the next argument.
  const char* value() const { return value_; }
  const char* operand() const { return arguments_[next_ - 1]; }
  // The arguments from the operand met last, or after "--".
  std::span<const char* const> rest() const {
    return arguments_.subspan(rest_);
  }

 private:
  Met ReadLetter(Refusal& refusal);
  Met ReadLong(const char* argument, Refusal& refusal);
  Met TakeValue(bool joined, const char* value, Refusal& refusal);
  const Option* Find(char letter) const;
  const Option* Find(std::string_view name) const;

  std::span<const Option> options_;
  std::span<const char* const> arguments_;
  std::size_t next_ = 0;
  std::size_t rest_ = 0;
  const char* group_ = nullptr;  // the next letter of a group, or none
  const Option* option_ = nullptr;
  std::string_view spelled_;
  const char* value_ = "";
};

// The option that is letter, "-" and letter, seen in a table of the
// program's own: a letter met in a group has no text of its own.
std::string_view DashedLetter(char letter);

}  // namespace unix_front_end

#endif  // UNIX_FRONT_END_OPTIONS_H_
