/*
 * Turns a setting typed on the command line into the bytes its menu item sends. read_setting
 * splits the text at the first "=", looks the name up in kSettings and checks the value by the
 * setting's kind; compose_setting then picks the sequence and passes it on with the value. Compose
 * only after kNone: an unknown name leaves the setting null. The value is a view into the caller's
 * text, which must outlive it.
 */
#include "settings.h"

#include "ascii_case.h"

namespace fontloom {
namespace {

bool same_name(std::string_view typed, std::string_view name) {
  if (typed.size() != name.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (upper_case(typed[i]) != upper_case(name[i])) return false;
  }
  return true;
}

// [+-]?(digits[.digits]|.digits): a point has digits after it.
bool is_pcl_number(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    text.remove_prefix(1);
  std::size_t digits_before = 0, at = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    ++digits_before;
    ++at;
  }
  // Without a point, "12" passes, while an empty text or a lone sign has no digits and fails.
  if (at == text.size()) return digits_before > 0;
  if (text[at] != '.') return false;
  std::size_t digits_after = 0;
  // The increment steps over the point first: "1.5" counts one digit, "1." none, and "1.5.2" stops
  // before the end.
  while (++at < text.size() && text[at] >= '0' && text[at] <= '9')
    ++digits_after;
  return at == text.size() && digits_after > 0;
}

}  // namespace

std::string_view setting_name(std::string_view text) {
  std::size_t equals = text.find('=');
  return equals == std::string_view::npos
             ? text
             : std::string_view(text.data(), equals);
}

std::string_view setting_value(std::string_view text) {
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  return {text.data() + equals + 1, text.size() - equals - 1};
}

SettingFault read_setting(std::string_view text, ChosenSetting& chosen) {
  std::string_view name = setting_name(text);
  // Tells "reset=" from "reset": a setting that takes no value refuses even an empty one.
  bool has_value = name.size() < text.size();
  std::string_view value = setting_value(text);
  // on starts true because setting_sequence reads off_item when it is false, and that is null for
  // all but switches.
  chosen = ChosenSetting{nullptr, {}, true};
  for (const Setting& setting : kSettings) {
    if (same_name(name, setting.name)) chosen.setting = &setting;
  }
  if (chosen.setting == nullptr) return SettingFault::kUnknown;
  switch (chosen.setting->kind) {
    case SettingKind::kValue:
      if (value.empty()) return SettingFault::kMissingValue;
      if (value.size() > kMaxValueLength) return SettingFault::kTooLong;
      if (!is_pcl_number(value)) return SettingFault::kNotANumber;
      chosen.value = value;
      return SettingFault::kNone;
    case SettingKind::kSwitch:
      if (value.empty()) return SettingFault::kMissingValue;
      if (same_name(value, "on")) return SettingFault::kNone;
      chosen.on = false;
      return same_name(value, "off") ? SettingFault::kNone
                                     : SettingFault::kNotOnOrOff;
    default:
      return has_value ? SettingFault::kTakesNoValue : SettingFault::kNone;
  }
}

std::string_view setting_sequence(const Setting& setting, bool on) {
  if (setting.selection != nullptr) return setting.selection->sequence;
  const PageItem* item = on ? setting.item : setting.off_item;
  // The test page has neither selection nor item, so it yields an empty view.
  return item == nullptr ? std::string_view() : item->sequence;
}

void compose_setting(const ChosenSetting& chosen, ComposedSequence& composed) {
  compose(setting_sequence(*chosen.setting, chosen.on), chosen.value, composed);
}

}  // namespace fontloom
