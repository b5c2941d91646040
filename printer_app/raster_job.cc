#include "printer_app/raster_job.h"

#include <sys/mman.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "device_io/descriptor.h"
#include "printer_app/devices.h"
#include "printer_app/drivers.h"
#include "printer_app/graphics_page.h"
#include "printer_app/job_plan.h"
#include "printer_app/print_job.h"
#include "printer_app/raster/escp_bit_image.h"
#include "printer_app/raster/pcl_raster.h"

namespace printer_app {
namespace {

// What a picture job has sent and holds between libpappl's calls.
struct PictureJob {
  const Driver* driver = nullptr;
  JobPlan plan;
  std::optional<raster::PclRasterEncoder> pcl;
  std::optional<raster::EscpBitImageEncoder> escp;
  raster::Bytes out;
  // A dot-matrix printer makes no copies of its own: a raster stream's
  // pages, read once, are kept as they were sent and sent again for each
  // copy after the first.
  device_io::OwnedFd kept;
  int more_copies = 0;
};

// The job of the thread's picture. libpappl makes every call of one job in
// the thread that started it, and does not always end a job it could not
// start a page of (an image's): the next job of the thread replaces it,
// the thread's end frees it.
thread_local std::unique_ptr<PictureJob> current;

// The header of the page libpappl read last in this thread, for a job of
// a raster stream.
thread_local std::optional<cups_page_header2_t> page_header;
// Whether that page's rows ended before it did.
thread_local bool page_cut_short = false;

// Rows are gathered to about this many bytes before they are written.
constexpr std::size_t kWriteBytes = 64 * 1024;

bool Refuse(pappl_job_t* job, const std::string& why) {
  papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s.", why.c_str());
  papplJobSetMessage(job, "%s", why.c_str());
  return false;
}

bool SendOut(pappl_job_t* job, pappl_device_t* device) {
  const raster::Bytes& out = current->out;
  bool sent = Send(job, device,
                   {reinterpret_cast<const char*>(out.data()), out.size()});
  device_io::Reason why;
  if (sent && current->kept.is_open() &&
      !device_io::WriteFully(current->kept.get(), out.data(), out.size(),
                             &why)) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to keep the copies: %s",
                std::string(why.view()).c_str());
    sent = false;
  }
  current->out.clear();
  return sent;
}

// A stream of raster (PWG or Apple), which libpappl reads once, its pages
// as they come: the LaserJet makes its copies. An image libpappl prints
// once for each copy itself.
bool IsRasterStream(pappl_job_t* job) {
  const char* format = papplJobGetFormat(job);
  return format != nullptr && (std::strcmp(format, "image/pwg-raster") == 0 ||
                               std::strcmp(format, "image/urf") == 0);
}

RasterPage PageOf(const pappl_pr_options_t& options) {
  return {options.header.cupsWidth,
          options.header.cupsHeight,
          {static_cast<int>(options.header.HWResolution[0]),
           static_cast<int>(options.header.HWResolution[1])}};
}

bool StartJob(pappl_job_t* job, pappl_pr_options_t* options,
              pappl_device_t* device) {
  current.reset();
  // A raster stream's first header is read before the job starts; nothing
  // of an earlier job's is taken for this one's.
  page_cut_short = false;
  if (!IsRasterStream(job)) page_header.reset();
  pappl_pr_options_t planned = *options;
  if (!IsRasterStream(job)) planned.copies = 1;
  auto picture = std::make_unique<PictureJob>();
  if (!PlanJob(job, planned, picture->driver, picture->plan)) return false;
  const Driver& driver = *picture->driver;
  if (driver.graphics == Graphics::kNone)
    return Refuse(job, "this printer prints text only, not pictures");
  if (!StartDeviceJob(job, device, picture->plan)) return false;
  if (!Send(job, device, picture->plan.raster_codes)) return false;
  if (IsRasterStream(job) && driver.graphics != Graphics::kPclRaster &&
      options->copies > 1) {
    picture->kept = device_io::OwnedFd(
        memfd_create("printer-setup-app copies", MFD_CLOEXEC));
    if (!picture->kept.is_open())
      return Refuse(job, std::string("cannot keep the pages for the copies: ") +
                             std::strerror(errno));
    picture->more_copies = options->copies - 1;
  }
  papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Printing a picture %s.",
              driver.graphics == Graphics::kPclRaster
                  ? (picture->plan.pcl_level == 5 ? "in PCL 5 raster"
                                                  : "in PCL 4 raster")
                  : "in ESC/P bit images");
  current = std::move(picture);
  return true;
}

// The page's own header over the job's, for a page of one bit a dot as
// the rows come; false, said, for a page whose rows libpappl converts
// into rows of the job's size that differs from it (it would write past
// them).
bool TakePageHeader(pappl_job_t* job, pappl_pr_options_t& options) {
  if (!IsRasterStream(job) || !page_header) return true;
  const cups_page_header2_t& sent = *page_header;
  if (sent.cupsBitsPerPixel == 1 && sent.cupsColorSpace == CUPS_CSPACE_K) {
    options.header = sent;
    return true;
  }
  if (sent.cupsWidth == options.header.cupsWidth &&
      sent.cupsHeight == options.header.cupsHeight)
    return true;
  return Refuse(job, "a page of " + std::to_string(sent.cupsWidth) + " by " +
                         std::to_string(sent.cupsHeight) +
                         " dots that are not black and white: this printer "
                         "takes raster of one bit a dot (black_1)");
}

bool StartPage(pappl_job_t* job, pappl_pr_options_t* options,
               pappl_device_t* device, unsigned) {
  if (!current) return false;
  if (!TakePageHeader(job, *options)) return false;
  RasterPage page = PageOf(*options);
  std::string why = PageRefusal(*current->driver, page);
  if (!why.empty()) return Refuse(job, why);
  current->pcl.reset();
  current->escp.reset();
  raster::Bytes& out = current->out;
  switch (current->driver->graphics) {
    case Graphics::kPclRaster: {
      std::string setup = PclPageSetup(page);
      out.insert(out.end(), setup.begin(), setup.end());
      current->pcl.emplace(
          current->plan.pcl_level == 5 ? raster::PclLevel::k5
                                       : raster::PclLevel::k4,
          static_cast<raster::PclResolution>(page.resolution.x));
      current->pcl->StartPage({page.width_dots, LaserJetLeftSkip(page)}, out);
      break;
    }
    case Graphics::kEscp9Pin:
    case Graphics::kEscp24Pin:
      current->escp.emplace(current->driver->graphics == Graphics::kEscp9Pin
                                ? raster::kEscp9Pin
                                : raster::kEscp24Pin);
      current->escp->StartPage({page.width_dots, 0}, out);
      break;
    case Graphics::kNone:
      return false;
  }
  return SendOut(job, device);
}

bool WriteLine(pappl_job_t* job, pappl_pr_options_t* options,
               pappl_device_t* device, unsigned, const unsigned char* line) {
  if (!current) return false;
  std::span<const std::uint8_t> row(line, options->header.cupsBytesPerLine);
  if (current->pcl) current->pcl->WriteRow(row, current->out);
  if (current->escp) current->escp->WriteRow(row, current->out);
  if (current->out.size() < kWriteBytes) return !papplJobIsCanceled(job);
  return SendOut(job, device);
}

bool EndPage(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device,
             unsigned) {
  if (!current) return false;
  if (page_cut_short)
    return Refuse(job,
                  "the picture's data ended before its page did: the "
                  "document is cut short or damaged");
  if (current->pcl) current->pcl->EndPage(current->out);
  if (current->escp) current->escp->EndPage(current->out);
  return SendOut(job, device);
}

bool EndJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t* device) {
  if (!current) return false;
  std::unique_ptr<PictureJob> ended = std::move(current);
  page_header.reset();
  page_cut_short = false;
  for (int copy = 0; copy < ended->more_copies; ++copy)
    if (!SendFile(job, device, ended->kept.get())) return false;
  if (!Send(job, device, ended->plan.end)) return false;
  // Done only once the printer has taken every byte.
  return FinishDevice(device);
}

}  // namespace

void NoteRasterPageHeader(const cups_page_header2_t& header) {
  page_header = header;
  page_cut_short = false;
}

void NoteRasterCutShort() { page_cut_short = true; }

RasterCallbacks PictureCallbacks() {
  return {StartJob, StartPage, WriteLine, EndPage, EndJob};
}

}  // namespace printer_app
