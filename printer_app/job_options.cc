/*
 * Looks up options and their values in the one constant table, by linear search; the pointers
 * handed out point into that table, so callers never free them.
 */
#include "printer_app/job_options.h"

#include <charconv>

namespace printer_app {

const VendorOption* FindOption(std::string_view name) {
  for (const VendorOption& option : kVendorOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

const Choice* FindChoice(const VendorOption& option, std::string_view value) {
  for (const Choice& choice : option.choices) {
    if (choice.value == value) return &choice;
  }
  return nullptr;
}

bool IsSupported(const VendorOption& option, std::string_view value) {
  if (option.kind != OptionKind::kInteger)
    return FindChoice(option, value) != nullptr;
  int number = 0;
  auto [end, error] =
      std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole text must be a number in range: for a range of 0 to 255, "66" passes, while "66x",
  // "+66", "256" and an empty value fail.
  return error == std::errc() && end == value.data() + value.size() &&
         number >= option.lowest && number <= option.highest;
}

std::vector<const VendorOption*> OptionsOf(Family family) {
  std::vector<const VendorOption*> options;
  for (const VendorOption& option : kVendorOptions) {
    if (option.family == family) options.push_back(&option);
  }
  return options;
}

}  // namespace printer_app
