// A LaserJet's status read back in PJL: the request, the reading of its
// answer from bytes that arrive in pieces, and what the answer's status
// code says of the printer.
//
// The answer (to @PJL INFO STATUS; unsolicited @PJL USTATUS DEVICE reports
// have the same lines) is lines ended by CR LF, the whole ended by FF:
//   @PJL INFO STATUS
//   CODE=10001
//   DISPLAY="00 READY"
//   ONLINE=TRUE
// The code's first two digits are its category: 10 informational (10002
// off line), 11 and 12 a tray empty or open while another feeds, 15 an
// output bin full, 20 to 27 and 32 about a PJL command rather than the
// printer, 30 a condition the printer may go on from, 35 one it goes on
// printing in, 40 operator intervention, 41 paper out with no other tray
// to feed from, 42 to 44 jams and paper handling, 50 and 55 hardware and
// language errors.
#ifndef PRINTER_APP_STATUS_PJL_STATUS_H_
#define PRINTER_APP_STATUS_PJL_STATUS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "printer_app/status/printer_condition.h"

namespace printer_app::status {

// The universal exit language before and after the command, so that the
// request is taken as PJL whatever the printer was reading, and leaves it
// reading a job again.
inline constexpr std::string_view kPjlStatusRequest =
    "\x1b%-12345X@PJL INFO STATUS\r\n\x1b%-12345X";

// The condition of a code and, when the code says nothing that stops the
// printer, of the answer's ONLINE (false: off line).
PrinterCondition PjlCondition(unsigned code, std::optional<bool> online);

struct PjlStatus {
  unsigned code = 0;
  std::optional<bool> online;  // none when the answer had no ONLINE
  std::string display;         // the printer's panel, without the quotes
  PrinterCondition condition = PrinterCondition::kReady;
};

// Reads status answers from the bytes the printer sends, whatever pieces
// they come in: other answers (an ECHO) and anything before an answer's
// @PJL are passed over, NUL bytes too; an answer longer than
// kMostAnswerBytes is dropped whole.
class PjlStatusReader {
 public:
  static constexpr std::size_t kMostAnswerBytes = 4096;

  // The status of the last whole answer among bytes, if any ended there.
  std::optional<PjlStatus> Take(std::string_view bytes);
  // Forgets an answer begun, for a new link to the printer.
  void Reset();

 private:
  std::string answer_;  // since the last FF
  bool too_long_ = false;
};

}  // namespace printer_app::status

#endif  // PRINTER_APP_STATUS_PJL_STATUS_H_
