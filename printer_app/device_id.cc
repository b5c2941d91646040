/*
 * Finds a printer's command sets in its device ID and picks a driver from them. DeviceIdValue cuts
 * out the value of a key, HasCommandSet goes through that value's comma-separated items, and
 * DriverForDeviceId joins the two. The helpers return views into the caller's text, which must
 * outlive them.
 */
#include "printer_app/device_id.h"

#include "device_io/ascii.h"
#include "printer_app/drivers.h"

namespace printer_app {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

// Whether one of the comma-separated command sets of list starts with
// name (ESC/P2 and ESCPL2 are ESC/P; PCL5e and PCL 6 are PCL).
bool HasCommandSet(std::string_view list, std::string_view name) {
  // With "ESCPL2,BDC" and the name "ESCP", the first item matches on its first four letters. The
  // last item has no comma, and substr up to npos takes all that is left.
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    std::string_view each = Trimmed(list.substr(0, comma));
    if (each.size() >= name.size() &&
        device_io::SameIgnoringAsciiCase(each.substr(0, name.size()), name))
      return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

std::string_view DeviceIdValue(std::string_view device_id,
                               std::string_view key) {
  while (!device_id.empty()) {
    std::size_t end = device_id.find(';');
    std::string_view pair = device_id.substr(0, end);
    std::size_t colon = pair.find(':');
    // Split at the first colon, so a value may contain more of them; a piece without a colon is
    // passed over. The first matching key wins, even with an empty value.
    if (colon != std::string_view::npos &&
        device_io::SameIgnoringAsciiCase(Trimmed(pair.substr(0, colon)), key))
      return Trimmed(pair.substr(colon + 1));
    if (end == std::string_view::npos) break;
    device_id.remove_prefix(end + 1);
  }
  return {};
}

std::string_view DriverForDeviceId(std::string_view device_id) {
  std::string_view sets = DeviceIdValue(device_id, "CMD");
  if (sets.empty()) sets = DeviceIdValue(device_id, "COMMAND SET");
  // Tested before ESC/P, so "ESCPL2,PCL5e" gives the LaserJet driver. An empty list matches
  // nothing and ends in no guess.
  if (HasCommandSet(sets, "PCL")) return kLaserJetDriver;
  // ESC/Page is the page printers' language, not ESC/P.
  if (HasCommandSet(sets, "ESC/P") ||
      (HasCommandSet(sets, "ESCP") && !HasCommandSet(sets, "ESCPAGE")))
    return kEscp24PinDriver;
  return {};
}

}  // namespace printer_app
