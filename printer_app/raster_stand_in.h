// The raster callbacks libpappl asks of every driver, for the pictures
// (PWG and Apple raster, JPEG, PNG) that the server renders into dots. No
// driver prints pictures yet: a picture job ends at its start, aborted
// with a message that says so, and nothing reaches the printer. The
// encoders of each driver take these places.
#ifndef PRINTER_APP_RASTER_STAND_IN_H_
#define PRINTER_APP_RASTER_STAND_IN_H_

#include <pappl/pappl.h>

namespace printer_app {

struct RasterCallbacks {
  pappl_pr_rstartjob_cb_t start_job;
  pappl_pr_rstartpage_cb_t start_page;
  pappl_pr_rwriteline_cb_t write_line;
  pappl_pr_rendpage_cb_t end_page;
  pappl_pr_rendjob_cb_t end_job;
};

// The callbacks of the driver called name.
RasterCallbacks RasterCallbacksFor(const char* driver_name);

}  // namespace printer_app

#endif  // PRINTER_APP_RASTER_STAND_IN_H_
