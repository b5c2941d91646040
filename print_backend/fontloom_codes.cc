#include "print_backend/fontloom_codes.h"

#include "fontloom/batch_run.h"

namespace print_backend {

std::string_view FontloomCodes::device_line() const {
  return "network fontloom \"Unknown\" \"fontloom: a LaserJet's PCL settings "
         "ahead of every job\"\n";
}

bool FontloomCodes::TakeQueue(const DeviceUri& uri, Refusal& why) {
  return TakeSettings(uri.parts[0], true, why);
}

bool FontloomCodes::TakeJob(std::string_view option, Refusal& why) {
  return TakeSettings(option, false, why);
}

bool FontloomCodes::TakeSettings(std::string_view list, bool decode,
                                 Refusal& why) {
  const std::size_t first = settings_.size();
  std::string_view faulty;
  ItemFault fault = settings_.Add(list, decode, &faulty);
  if (fault != ItemFault::kNone) {
    why.Text(ItemFaultText(fault)).Text(" ").Typed(faulty);
    return false;
  }
  // Every unknown setting named; else the first fault of another kind.
  std::array<std::string_view, Refusal::kMaxListed> unknown;
  std::size_t unknown_count = 0;
  for (std::size_t i = first; i < settings_.size(); ++i) {
    if (fontloom::read_setting(settings_[i], chosen_[i]) !=
        fontloom::SettingFault::kUnknown)
      continue;
    if (unknown_count < unknown.size())
      unknown[unknown_count] = fontloom::setting_name(settings_[i]);
    ++unknown_count;
  }
  if (unknown_count > 0) {
    std::size_t listed =
        unknown_count < unknown.size() ? unknown_count : unknown.size();
    why.Text(unknown_count == 1 ? "unknown setting " : "unknown settings ")
        .TypedList({unknown.data(), listed}, unknown_count);
    return false;
  }
  for (std::size_t i = first; i < settings_.size(); ++i) {
    std::string_view text = settings_[i];
    std::string_view name = fontloom::setting_name(text);
    switch (fontloom::read_setting(text, chosen_[i])) {
      case fontloom::SettingFault::kNone:
        continue;
      case fontloom::SettingFault::kUnknown:
        why.Text("unknown setting ").Typed(name);
        return false;
      case fontloom::SettingFault::kMissingValue:
        why.Text("setting ").Typed(name).Text(" needs a value");
        return false;
      case fontloom::SettingFault::kNotANumber:
        why.Text("setting ").Typed(text).Text(": the value is no number");
        return false;
      case fontloom::SettingFault::kTooLong:
        why.Text("setting ")
            .Typed(name)
            .Text(": a value of at most 200 characters");
        return false;
      case fontloom::SettingFault::kNotOnOrOff:
        why.Text("setting ").Typed(text).Text(": on or off");
        return false;
      case fontloom::SettingFault::kTakesNoValue:
        why.Text("setting ").Typed(text).Text(": it takes no value");
        return false;
    }
  }
  return true;
}

bool FontloomCodes::Send(ByteSink& sink) {
  for (std::size_t i = 0; i < settings_.size(); ++i) {
    if (!fontloom::send_setting(chosen_[i], [&](std::string_view bytes) {
          return sink.Send(bytes);
        }))
      return false;
  }
  return true;
}

}  // namespace print_backend
