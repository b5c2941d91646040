#include "command_line.h"

namespace fontloom {
namespace {

constexpr auto kTooManySteps = [] {
  device_io::BoundedText<40> text{device_io::BoundedText<40>::Constant{}};
  text.Append("more than ");
  text.AppendNumber(kMaxSteps);
  text.Append(" settings and files");
  return text;
}();

constexpr auto kTooLong = [] {
  device_io::BoundedText<40> text{device_io::BoundedText<40>::Constant{}};
  text.Append(": a value of at most ");
  text.AppendNumber(kMaxValueLength);
  text.Append(" characters");
  return text;
}();

// Takes the options of a command line into line_.
class Reader {
 public:
  explicit Reader(CommandLine& line) : line_(line) {}

  // False once the reading has ended: help, the version or a refusal.
  bool take(const Option& option, const char* value) {
    switch (option.letter) {
      case 'h':
      case 'V':
        // After an unknown setting the line is refused: read on for more.
        if (line_.unknown_count > 0) return true;
        line_.request =
            option.letter == 'h' ? Request::kHelp : Request::kVersion;
        return false;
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

 private:
  Refusal& refuse() {
    line_.request = Request::kRefused;
    return line_.refusal;
  }

  bool take_settings(std::string_view list) {
    // Each setting between commas; an empty one is no setting.
    for (;;) {
      std::size_t comma = list.find(',');
      std::string_view text(
          list.data(), comma == std::string_view::npos ? list.size() : comma);
      ChosenSetting chosen;
      SettingFault fault = read_setting(text, chosen);
      if (fault != SettingFault::kUnknown && !setting_is_right(text, fault))
        return false;
      // An unknown one counts as a step, of a run that never comes.
      BatchStep* step = next_step();
      if (step == nullptr) return false;
      *step = BatchStep{false, chosen, 0};
      if (fault == SettingFault::kUnknown) {
        // Told with the others once the line is read.
        line_.request = Request::kRefused;
        line_.unknown_settings[line_.unknown_count++] = {
            text.data(), setting_name(text).size()};
      }
      if (comma == std::string_view::npos) return true;
      list.remove_prefix(comma + 1);
    }
  }

  // True for a setting as it should be; else false, and the refusal says
  // what is wrong with it.
  bool setting_is_right(std::string_view text, SettingFault fault) {
    std::string_view name = setting_name(text);
    std::string_view value = setting_value(text);
    switch (fault) {
      case SettingFault::kNone:
        return true;
      case SettingFault::kUnknown:
        refuse().Text("unknown setting ").Typed(name);
        return false;
      case SettingFault::kMissingValue:
        refuse().Text("setting ").Typed(name).Text(" needs a value");
        return false;
      case SettingFault::kNotANumber:
        refuse()
            .Text("setting ")
            .Typed(name)
            .Text(": no number: ")
            .Typed(value);
        return false;
      case SettingFault::kTooLong:
        refuse().Text("setting ").Typed(name).Text(kTooLong.view());
        return false;
      case SettingFault::kNotOnOrOff:
        refuse()
            .Text("setting ")
            .Typed(name)
            .Text(": on or off, not ")
            .Typed(value);
        return false;
      case SettingFault::kTakesNoValue:
        refuse()
            .Text("setting ")
            .Typed(name)
            .Text(" takes no value: ")
            .Typed(value);
        return false;
    }
    return false;
  }

  bool take_file(const char* file) {
    std::size_t index = line_.files.size();
    if (!line_.files.Add(file, line_.refusal)) {
      line_.request = Request::kRefused;
      return false;
    }
    BatchStep* step = next_step();
    if (step == nullptr) return false;
    *step = BatchStep{true, ChosenSetting{nullptr, {}, true}, index};
    return true;
  }

  BatchStep* next_step() {
    if (line_.step_count == line_.steps.size()) {
      refuse().Text(kTooManySteps.view());
      return nullptr;
    }
    return &line_.steps[line_.step_count++];
  }

  CommandLine& line_;
};

}  // namespace

CommandLine parse_command_line(std::span<const char* const> arguments) {
  CommandLine line;
  unix_front_end::OptionReader options(kOptions, arguments);
  Reader reader(line);
  for (;;) {
    switch (options.Next(line.refusal)) {
      case unix_front_end::Met::kOption:
        if (reader.take(options.option(), options.value())) continue;
        return line;
      case unix_front_end::Met::kOperand:
        continue;  // changes nothing
      case unix_front_end::Met::kEnd:
        return line;
      case unix_front_end::Met::kRefused:
      case unix_front_end::Met::kNoValue:
        line.request = Request::kRefused;
        return line;
    }
  }
}

}  // namespace fontloom
