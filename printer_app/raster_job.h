// The raster callbacks libpappl asks of every driver, for the pictures
// (PWG and Apple raster, JPEG, PNG) that reach a printer as rows of dots
// (black_1): the LaserJet's pages in PCL raster, the ESC/P printers' as bit
// images of their heads, each row sent as it comes. The native printer
// prints text only: a picture sent to it is refused before it is taken
// (job_check.h), and should one still reach it, the job ends at its start
// with a message that says why, nothing sent.
#ifndef PRINTER_APP_RASTER_JOB_H_
#define PRINTER_APP_RASTER_JOB_H_

#include <cups/raster.h>
#include <pappl/pappl.h>

namespace printer_app {

struct RasterCallbacks {
  pappl_pr_rstartjob_cb_t start_job;
  pappl_pr_rstartpage_cb_t start_page;
  pappl_pr_rwriteline_cb_t write_line;
  pappl_pr_rendpage_cb_t end_page;
  pappl_pr_rendjob_cb_t end_job;
};

// The callbacks every driver's printers are given.
RasterCallbacks PictureCallbacks();

// A page's header as libpappl read it from a raster stream (PWG or Apple
// raster), in the thread that prints the page. libpappl 1.3 hands a
// driver the rows of one-bit pages as the client sent them, but describes
// them with the job's resolution and paper: a page of 300 dpi in a job
// that asked none would be cut to half its width and length. The page's
// own header is taken instead.
void NoteRasterPageHeader(const cups_page_header2_t& header);

// A page's rows that ended before the page did, which libpappl 1.3 makes
// up with white and calls printed: the page is ended as not printed.
void NoteRasterCutShort();

}  // namespace printer_app

#endif  // PRINTER_APP_RASTER_JOB_H_
