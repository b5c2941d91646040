// What an IPP Everywhere printer says of itself that libpappl 1.3 leaves
// out or says wrong, so that clients (and ipptool's ipp-everywhere.test)
// read every printer of the application as one: each driver's data and
// attributes, its supplies, and the mending of libpappl's answer to
// Get-Printer-Attributes.
#ifndef PRINTER_APP_EVERYWHERE_ATTRIBUTES_H_
#define PRINTER_APP_EVERYWHERE_ATTRIBUTES_H_

#include <pappl/pappl.h>

namespace printer_app {

// Portrait by default (libpappl's zero is "none", which no client may
// ask for), and the Identify-Printer a printer of ours can answer: its
// message shown in the printer's log, since none of these printers has a
// display the application reaches without codes that a printer which
// does not know them prints.
void FillEverywhereDriverData(pappl_pr_driver_data_t* data);

// The printer attributes libpappl 1.3 does not make: how overrides and
// preferred attributes are taken, the rendering intent (a printer of one
// colour renders as it can), and the back of a sheet (these printers
// print on one side, so the back is as the front).
void AddEverywhereAttributes(ipp_t* attributes);

// A new printer's supplies, of a level nobody knows: the ribbon of a
// dot-matrix printer or the toner of a LaserJet. Kept when it has some.
void SetEverywhereSupplies(pappl_printer_t* printer);

// Mends libpappl 1.3's answer to Get-Printer-Attributes:
// - it adds printer-strings-languages-supported to the printer's own
//   attributes at every request, and copies them into the answer before
//   it adds it, so that the n-th answer holds it n - 1 times: once is
//   kept;
// - its uri-security-supported is always "none" and "tls", while
//   printer-uri-supported has no ipps: URI for a client on the loopback:
//   each value is said again from the URI it stands for, "tls" for ipps:
//   and "none" for ipp:, so that the two lists match, as
//   uri-authentication-supported matches printer-uri-supported already;
// - its printer-up-time is 0 in a printer's first second, which says the
//   printer is not up: 1 then.
void MendPrinterAttributes(ipp_t* response);

// Mends libpappl 1.3's answer to Print-Job and Create-Job, which has no
// job-state-reasons for a job held at its creation (job-hold-until):
// "job-hold-until-specified" then.
void MendJobAttributes(ipp_t* request, ipp_t* response);

}  // namespace printer_app

#endif  // PRINTER_APP_EVERYWHERE_ATTRIBUTES_H_
