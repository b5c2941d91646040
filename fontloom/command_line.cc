#include "command_line.h"

namespace fontloom {
namespace {

const Option* find_option(char letter) {
  for (const Option& option : kOptions) {
    if (option.letter == letter) return &option;
  }
  return nullptr;
}

const Option* find_option(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Reads the command line from arguments_[next_] on.
class Reader {
 public:
  Reader(std::span<const char* const> arguments, CommandLine& line)
      : arguments_(arguments), line_(line) {}

  // False once the reading has ended: "--", the end, or what ends it.
  bool read_argument() {
    if (next_ == arguments_.size()) return false;
    const char* argument = arguments_[next_++];
    std::string_view text = argument;
    if (text == "--") return false;
    // Anything else that is no option changes nothing.
    if (text.empty() || text[0] != '-') return true;
    if (text.starts_with("--")) return read_long(argument);
    if (text.size() == 1) return refuse_unknown(text);
    // One letter: -h and -V end the reading, and an option that takes a
    // value takes the rest of the argument, as in -oout.pcl.
    std::string_view spelled(text.data(), 2);
    const Option* option = find_option(text[1]);
    if (option == nullptr) return refuse_unknown(spelled);
    const char* rest = argument + 2;
    // Options are not grouped: -Vx is no option at all, not a wrong -V.
    if (option->argument.empty() && *rest != '\0') return refuse_unknown(text);
    return take(*option, spelled, *rest != '\0', rest);
  }

 private:
  bool refuse_unknown(std::string_view spelled) {
    refuse().add("unknown option ").add(spelled, true).with_usage = true;
    return false;
  }

  Refusal& refuse() {
    line_.request = Request::kRefused;
    line_.refusal = Refusal{};
    return line_.refusal;
  }

  bool read_long(const char* argument) {
    std::string_view text = argument;
    std::size_t equals = text.find('=');
    bool joined = equals != std::string_view::npos;
    if (!joined) equals = text.size();
    std::string_view spelled(text.data(), equals);
    const Option* option =
        find_option(std::string_view(spelled.data() + 2, spelled.size() - 2));
    if (option == nullptr || (joined && option->argument.empty()))
      return refuse_unknown(text);
    return take(*option, spelled, joined, joined ? argument + equals + 1 : "");
  }

  // value is what followed the option in the same argument, when joined.
  bool take(const Option& option, std::string_view spelled, bool joined,
            const char* value) {
    if (option.argument.empty() && joined) return refuse_unknown(spelled);
    if (option.letter == 'h' || option.letter == 'V') {
      line_.request = option.letter == 'h' ? Request::kHelp : Request::kVersion;
      return false;
    }
    if (!joined) {
      if (next_ == arguments_.size()) {
        refuse()
            .add("option ")
            .add(spelled, true)
            .add(" needs ")
            .add(option.wanted)
            .with_usage = true;
        return false;
      }
      value = arguments_[next_++];
    }
    switch (option.letter) {
      case 'o':
        line_.output_named = true;
        line_.output = value;
        return true;
      case 's':
        return take_settings(value);
      default:  // 'p'
        return take_file(value);
    }
  }

  bool take_settings(std::string_view list) {
    // Each setting between commas; an empty one is no setting.
    for (;;) {
      std::size_t comma = list.find(',');
      std::string_view text(
          list.data(), comma == std::string_view::npos ? list.size() : comma);
      ChosenSetting chosen;
      if (!said_what_is_wrong(text, read_setting(text, chosen))) return false;
      BatchStep* step = next_step();
      if (step == nullptr) return false;
      *step = BatchStep{false, chosen, 0};
      if (comma == std::string_view::npos) return true;
      list.remove_prefix(comma + 1);
    }
  }

  // True for a setting that is as it should be.
  bool said_what_is_wrong(std::string_view text, SettingFault fault) {
    std::string_view name = setting_name(text);
    std::string_view value = setting_value(text);
    switch (fault) {
      case SettingFault::kNone:
        return true;
      case SettingFault::kUnknown:
        refuse().add("unknown setting ").add(name, true);
        return false;
      case SettingFault::kMissingValue:
        refuse().add("setting ").add(name, true).add(" needs a value");
        return false;
      case SettingFault::kNotANumber:
        refuse()
            .add("setting ")
            .add(name, true)
            .add(": no number: ")
            .add(value, true);
        return false;
      case SettingFault::kTooLong:
        refuse()
            .add("setting ")
            .add(name, true)
            .add(": a value of at most 200 characters");
        return false;
      case SettingFault::kNotOnOrOff:
        refuse()
            .add("setting ")
            .add(name, true)
            .add(": on or off, not ")
            .add(value, true);
        return false;
      case SettingFault::kTakesNoValue:
        refuse()
            .add("setting ")
            .add(name, true)
            .add(" takes no value: ")
            .add(value, true);
        return false;
    }
    return false;
  }

  bool take_file(const char* file) {
    std::string_view name = file;
    if (name.empty()) {
      refuse().add("file to print ").add(name, true).add(": no name given");
      return false;
    }
    if (name == kStandardStream) {
      if (standard_input_named_) {
        refuse()
            .add("file to print ")
            .add(name, true)
            .add(": standard input is read once only");
        return false;
      }
      standard_input_named_ = true;
    }
    if (line_.file_count == line_.files.size()) {
      refuse().add("more than 128 files to print");
      return false;
    }
    BatchStep* step = next_step();
    if (step == nullptr) return false;
    *step = BatchStep{true, ChosenSetting{nullptr, {}, true}, line_.file_count};
    line_.files[line_.file_count++] = file;
    return true;
  }

  BatchStep* next_step() {
    if (line_.step_count == line_.steps.size()) {
      refuse().add("more than 256 settings and files");
      return nullptr;
    }
    return &line_.steps[line_.step_count++];
  }

  std::span<const char* const> arguments_;
  CommandLine& line_;
  std::size_t next_ = 0;
  bool standard_input_named_ = false;
};

}  // namespace

CommandLine parse_command_line(std::span<const char* const> arguments) {
  CommandLine line;
  Reader reader(arguments, line);
  while (reader.read_argument()) {
  }
  return line;
}

}  // namespace fontloom
