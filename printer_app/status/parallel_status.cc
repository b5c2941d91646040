#include "printer_app/status/parallel_status.h"

#include <linux/lp.h>

namespace printer_app::status {

PrinterCondition ParallelPortCondition(int status) {
  if ((status & LP_POUTPA) != 0) return PrinterCondition::kMediaEmpty;
  if ((status & LP_PSELECD) == 0) return PrinterCondition::kOffline;
  if ((status & LP_PERRORP) == 0) return PrinterCondition::kOther;
  return PrinterCondition::kReady;
}

}  // namespace printer_app::status
