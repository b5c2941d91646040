#include "printer_app/raster_stand_in.h"

namespace printer_app {
namespace {

bool RefuseJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR,
              "This printer prints text and its own language; pictures are "
              "not printed yet.");
  papplJobSetMessage(job, "pictures are not printed yet");
  return false;
}

bool NoPage(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*, unsigned) {
  return false;
}

bool NoLine(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*, unsigned,
            const unsigned char*) {
  return false;
}

bool EndJob(pappl_job_t*, pappl_pr_options_t*, pappl_device_t*) {
  return false;
}

}  // namespace

RasterCallbacks RasterCallbacksFor(const char*) {
  return {RefuseJob, NoPage, NoLine, NoPage, EndJob};
}

}  // namespace printer_app
