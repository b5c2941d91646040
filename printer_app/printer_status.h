// A printer's status read back, as its printer-state-reasons: while it is
// idle through the driver's status callback, which libpappl calls then,
// and during a job by the job itself, which waits while the printer is
// out of paper or off line and goes on when it is back. Read from a
// parallel port's status lines and, where the admin turns it on for a
// LaserJet, from its PJL status on an appsocket link.
#ifndef PRINTER_APP_PRINTER_STATUS_H_
#define PRINTER_APP_PRINTER_STATUS_H_

#include <pappl/pappl.h>

#include <optional>

#include "printer_app/status/printer_condition.h"

namespace printer_app {

// The reasons a printer's status sets and clears; libpappl's others stay
// as they are.
inline constexpr pappl_preason_t kReadBackReasons =
    PAPPL_PREASON_MEDIA_EMPTY | PAPPL_PREASON_OFFLINE | PAPPL_PREASON_OTHER;

// The reason of a condition; none when ready or unknown.
pappl_preason_t StateReason(std::optional<status::PrinterCondition> condition);

// How often a waiting job reads the status again.
inline constexpr int kStatusPollMilliseconds = 500;

// The driver's status callback: the printer's device opened, when it is
// not in use and has a status to read, and its condition shown.
bool UpdatePrinterStatus(pappl_printer_t* printer);

// At a job's start: waits while the printer is out of paper or off line
// (the job's message says why), then reads the status again before each
// write of the job's, and waits there too; on an appsocket link, in the
// middle of a job, only what the printer sends by itself is read (pjl:
// the job asks the status in PJL). False once the job is cancelled.
bool WatchJobDevice(pappl_job_t* job, pappl_device_t* device, bool pjl);

}  // namespace printer_app

#endif  // PRINTER_APP_PRINTER_STATUS_H_
