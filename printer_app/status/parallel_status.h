// A parallel port's status lines, as the LPGETSTATUS ioctl of the kernel's
// lp driver reads them (and usblp's, for a USB printer-class device, in
// the same bits), turned into what they say of the printer.
//
// The lines (linux/lp.h), each with its active level:
//   LP_POUTPA  0x20  paper out, active high
//   LP_PSELECD 0x10  selected (on line), active high: low is off line
//   LP_PERRORP 0x08  error, active low
// A printer out of paper or off line also lowers its error line, so the
// lines are read as the lp driver reads them: paper out first, then off
// line, and an error alone is some other fault. BUSY and ACK say nothing
// of the printer's condition.
#ifndef PRINTER_APP_STATUS_PARALLEL_STATUS_H_
#define PRINTER_APP_STATUS_PARALLEL_STATUS_H_

#include "printer_app/status/printer_condition.h"

namespace printer_app::status {

// status: the int LPGETSTATUS stores.
PrinterCondition ParallelPortCondition(int status);

}  // namespace printer_app::status

#endif  // PRINTER_APP_STATUS_PARALLEL_STATUS_H_
