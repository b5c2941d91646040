// What a printer's status lines or its PJL status say of it, as one of the
// printer-state-reasons the application shows (libpappl's
// PAPPL_PREASON_MEDIA_EMPTY, _OFFLINE and _OTHER): the one that says why
// the printer does not print, when it does not.
#ifndef PRINTER_APP_STATUS_PRINTER_CONDITION_H_
#define PRINTER_APP_STATUS_PRINTER_CONDITION_H_

#include <cstdint>
#include <string_view>

namespace printer_app::status {

enum class PrinterCondition : std::uint8_t {
  kReady,       // nothing to report
  kMediaEmpty,  // out of paper
  kOffline,     // taken off line (or not selected)
  kOther,       // any other fault that stops it: an error, a jam, a cover
};

// The printer-state-reasons keyword, "none" when ready.
constexpr std::string_view StateReasonKeyword(PrinterCondition condition) {
  switch (condition) {
    case PrinterCondition::kReady:
      return "none";
    case PrinterCondition::kMediaEmpty:
      return "media-empty";
    case PrinterCondition::kOffline:
      return "offline";
    case PrinterCondition::kOther:
      return "other";
  }
  return "other";
}

}  // namespace printer_app::status

#endif  // PRINTER_APP_STATUS_PRINTER_CONDITION_H_
