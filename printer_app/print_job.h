// A job's run on the printer: its codes, then its document, a text one as
// a screen shows it and one in the printer's own language unchanged, then
// what ends it; each copy so for a dot-matrix printer, once with the
// copies asked of it for a LaserJet.
#ifndef PRINTER_APP_PRINT_JOB_H_
#define PRINTER_APP_PRINT_JOB_H_

#include <pappl/pappl.h>

namespace printer_app {

// The driver's callback for a job in its format: a text/plain one is
// text; another (the printer's language) is text or not as its start
// tells.
bool PrintRawJob(pappl_job_t* job, pappl_pr_options_t* options,
                 pappl_device_t* device);

// The filter of a job the server could not name (application/octet-
// stream) and of a text/plain one to a printer of another format: the
// same, with the job's options.
bool PrintFilteredJob(pappl_job_t* job, pappl_device_t* device, void* data);

}  // namespace printer_app

#endif  // PRINTER_APP_PRINT_JOB_H_
