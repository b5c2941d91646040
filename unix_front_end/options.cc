/*
 * Reads a command line one option or operand at a time against a table of options. Next first goes
 * on with a group of letters already begun, then takes a new argument and hands it to ReadLetter
 * or ReadLong; both use TakeValue for an option with a value. next_ is the index of the argument
 * to take next, while group_ points at the unread letters of the current one.
 */
#include "unix_front_end/options.h"

#include <array>

namespace unix_front_end {
namespace {

// A pair for each of the 256 char values, so a view of one lasts the whole run: 'o' is 111, and
// its pair sits at 222 and 223.
constexpr std::array<char, 512> kDashedLetters = [] {
  std::array<char, 512> letters{};
  for (std::size_t i = 0; i < 256; ++i) {
    letters[2 * i] = '-';
    letters[2 * i + 1] = static_cast<char>(i);
  }
  return letters;
}();

}  // namespace

std::string_view DashedLetter(char letter) {
  // Where char is signed, a letter from 0x80 up would index before the table without the cast.
  return {kDashedLetters.data() + 2 * static_cast<unsigned char>(letter), 2};
}

const Option* OptionReader::Find(char letter) const {
  for (const Option& option : options_) {
    if (option.letter == letter) return &option;
  }
  return nullptr;
}

const Option* OptionReader::Find(std::string_view name) const {
  for (const Option& option : options_) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

Met OptionReader::Next(Refusal& refusal) {
  if (group_ != nullptr && *group_ != '\0') return ReadLetter(refusal);
  group_ = nullptr;
  if (next_ == arguments_.size()) {
    rest_ = next_;
    return Met::kEnd;
  }
  const char* argument = arguments_[next_++];
  std::string_view text = argument;
  if (text.empty() || text[0] != '-') {
    // next_ is already past the operand, and rest() must begin with it.
    rest_ = next_ - 1;
    return Met::kOperand;
  }
  if (text == "--") {
    rest_ = next_;
    return Met::kEnd;
  }
  if (text.starts_with("--")) return ReadLong(argument, refusal);
  if (text.size() == 1) {
    refusal.Text("unknown option ").Typed(text).with_usage = true;
    return Met::kRefused;
  }
  group_ = argument + 1;
  return ReadLetter(refusal);
}

Met OptionReader::ReadLetter(Refusal& refusal) {
  char letter = *group_++;
  spelled_ = DashedLetter(letter);
  option_ = Find(letter);
  if (option_ == nullptr) {
    refusal.Text("unknown option ").Typed(spelled_).with_usage = true;
    return Met::kRefused;
  }
  if (!option_->takes_value()) return Met::kOption;
  // A value takes the rest of the group, as in -oFILE.
  const char* rest = group_;
  // The group ends here, or Next would read the value's characters as letters.
  group_ = nullptr;
  return TakeValue(*rest != '\0', rest, refusal);
}

Met OptionReader::ReadLong(const char* argument, Refusal& refusal) {
  std::string_view text = argument;
  std::size_t equals = text.find('=');
  bool joined = equals != std::string_view::npos;
  if (!joined) equals = text.size();
  spelled_ = {text.data(), equals};
  option_ = Find(std::string_view(text.data() + 2, equals - 2));
  if (option_ == nullptr || (joined && !option_->takes_value())) {
    refusal.Text("unknown option ").Typed(text).with_usage = true;
    return Met::kRefused;
  }
  if (!option_->takes_value()) return Met::kOption;
  return TakeValue(joined, joined ? argument + equals + 1 : "", refusal);
}

Met OptionReader::TakeValue(bool joined, const char* value, Refusal& refusal) {
  if (!joined) {
    if (next_ == arguments_.size()) {
      refusal.Text("option ")
          .Typed(spelled_)
          .Text(" needs ")
          .Text(option_->wanted)
          .with_usage = true;
      return Met::kNoValue;
    }
    value = arguments_[next_++];
  }
  value_ = value;
  return Met::kOption;
}

}  // namespace unix_front_end
