// What both programs' completion writers share: the script file they
// write, and the parts of it that come from the shared front end's rows
// and the device library's names, written alike for both.
#ifndef COMPLETION_BASH_SCRIPT_H_
#define COMPLETION_BASH_SCRIPT_H_

#include <cstdio>
#include <span>
#include <string_view>

#include "device_io/binding.h"
#include "unix_front_end/options.h"

namespace completion {

using unix_front_end::Option;

class BashScript {
 public:
  // The script named on the command line, open for writing; ready() is
  // false after saying what is wrong.
  BashScript(int argc, char** argv) {
    if (argc != 2) {
      std::fprintf(stderr, "usage: make_bash_completion OUTPUT\n");
      return;
    }
    out_ = std::fopen(argv[1], "w");
    if (out_ == nullptr) std::perror(argv[1]);
  }
  BashScript(const BashScript&) = delete;
  BashScript& operator=(const BashScript&) = delete;

  bool ready() const { return out_ != nullptr; }

  // The text as it is.
  BashScript& put(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out_);
    return *this;
  }

  // "    local NAME=\"", then each item() and what more() adds to it,
  // blank-separated, then end_list()'s closing quote.
  BashScript& list(std::string_view name) {
    first_ = true;
    return put("    local ").put(name).put("=\"");
  }
  BashScript& item(std::string_view text) {
    if (!first_) put(" ");
    first_ = false;
    return put(text);
  }
  BashScript& more(std::string_view text) { return put(text); }
  BashScript& end_list() { return put("\"\n"); }

  // The device names, in lower case as they are typed most (any case names
  // the device), then "-" and "socket://": what follows -o.
  BashScript& destinations() {
    list("devices");
    for (const device_io::DeviceDefault& device : device_io::kDeviceNames) {
      item("");
      for (char c : device.name)
        std::fputc(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c, out_);
    }
    return item("-").item("socket://").end_list();
  }

  // Each option, short and long, then "--".
  BashScript& options(std::span<const Option> options) {
    list("options");
    for (const Option& option : options)
      item(dashed(option)).item("--").more(option.name);
    return item("--").end_list();
  }

  // The cases of the words before the current one: an option that takes
  // a value leads to its place; help and the version end the line.
  BashScript& option_places(std::span<const Option> options) {
    for (const Option& option : options) {
      put("        options:").put(dashed(option));
      put(" | options:--").put(option.name).put(")");
      if (option.takes_value())
        put(" place=").put(place_of(option)).put(" ;;\n");
      else if (option.usage.empty())
        put(" return ;;  # nothing follows it\n");
      else
        put(" ;;\n");
    }
    return *this;
  }

  // The current word when a value is joined to its option, --output=DEST
  // and -oDEST: the option is its prefix, the value what is completed.
  BashScript& joined_values(std::span<const Option> options) {
    put("    local prefix=\n    case $place:$current in\n");
    for (const Option& option : options) {
      if (!option.takes_value()) continue;
      put("    options:--").put(option.name).put("=*) place=");
      put(place_of(option)).put(" prefix=--").put(option.name).put("= ;;\n");
      put("    options:").put(dashed(option)).put("?*) place=");
      put(place_of(option)).put(" prefix=").put(dashed(option)).put(" ;;\n");
    }
    return put("    esac\n    current=${current#\"$prefix\"}\n");
  }

  // The replies after -o and -p, as both programs take their values.
  BashScript& value_replies() {
    return put(
        "    output)\n"
        "        compopt -o filenames 2>/dev/null\n"
        "        COMPREPLY=($(compgen -P \"$prefix\" -W \"$devices\" -- "
        "\"${current,,}\")\n"
        "                   $(compgen -P \"$prefix\" -f -- \"$current\")) ;;\n"
        "    file)\n"
        "        compopt -o filenames 2>/dev/null\n"
        "        COMPREPLY=($(compgen -P \"$prefix\" -f -- \"$current\")) "
        ";;\n");
  }

  // The end of every script: 0 when all of it was written.
  int close() {
    std::FILE* out = out_;
    out_ = nullptr;
    return std::fclose(out) == 0 ? 0 : 1;
  }

 private:
  // What an option's value is completed from: the shared rows' devices and
  // files, or the program's own list.
  static std::string_view place_of(const Option& option) {
    if (option.name == "output") return "output";
    if (option.name == "print") return "file";
    return "set";
  }
  static std::string_view dashed(const Option& option) {
    return unix_front_end::DashedLetter(option.letter);
  }

  std::FILE* out_ = nullptr;
  bool first_ = true;
};

}  // namespace completion

#endif  // COMPLETION_BASH_SCRIPT_H_
