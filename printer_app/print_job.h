// A job's run on the printer: its codes, then its document, a text one as
// a screen shows it and one in the printer's own language unchanged, then
// what ends it; each copy so for a dot-matrix printer, once with the
// copies asked of it for a LaserJet.
#ifndef PRINTER_APP_PRINT_JOB_H_
#define PRINTER_APP_PRINT_JOB_H_

#include <pappl/pappl.h>

#include <string>
#include <string_view>

#include "printer_app/drivers.h"
#include "printer_app/job_plan.h"

namespace printer_app {

// Every write goes to the device; false once the job is cancelled or the
// printer failed.
bool Send(pappl_job_t* job, pappl_device_t* device, std::string_view bytes);

// The job's driver and what it sends, from the job's options over the
// printer's defaults; false, said in the job's log and message, when
// neither can be had.
bool PlanJob(pappl_job_t* job, const pappl_pr_options_t& options,
             const Driver*& driver, JobPlan& plan);

// The file of fd from its start, through the device library's copy: false
// once the job is cancelled or the printer failed, or, said in the job's
// log, when the file cannot be read.
bool SendFile(pappl_job_t* job, pappl_device_t* device, int fd);

// What the printer is told at a job's start, before its codes: the place
// where a job waits for a printer that cannot print (out of paper, off
// line) to be back. False when the job is cancelled meanwhile.
bool StartDeviceJob(pappl_job_t* job, pappl_device_t* device,
                    const JobPlan& plan);

// The printer's default of a vendor option now, or the option's own.
std::string PrinterDefault(pappl_printer_t* printer, std::string_view name);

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
