#include "printer_app/print_job.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "device_io/descriptor.h"
#include "printer_app/devices.h"
#include "printer_app/document_kind.h"
#include "printer_app/drivers.h"
#include "printer_app/job_options.h"
#include "printer_app/job_plan.h"
#include "printer_app/text_conversion.h"

namespace printer_app {
namespace {

enum class Content { kSniff, kText };

constexpr std::size_t kReadSize = 256 * 1024;

// The printer's defaults of its options, as they stand now.
void ReadDefaults(pappl_printer_t* printer, OptionValues& values) {
  ipp_t* attributes = papplPrinterGetDriverAttributes(printer);
  for (const VendorOption& option : kVendorOptions) {
    std::string name = std::string(option.name) + "-default";
    ipp_attribute_t* attribute =
        ippFindAttribute(attributes, name.c_str(), IPP_TAG_ZERO);
    if (attribute == nullptr) continue;
    switch (ippGetValueTag(attribute)) {
      case IPP_TAG_BOOLEAN:
        values.emplace_back(option.name,
                            ippGetBoolean(attribute, 0) ? "true" : "false");
        break;
      case IPP_TAG_INTEGER:
        values.emplace_back(option.name,
                            std::to_string(ippGetInteger(attribute, 0)));
        break;
      default:
        if (const char* value = ippGetString(attribute, 0, nullptr))
          values.emplace_back(option.name, value);
        break;
    }
  }
  ippDelete(attributes);
}

// The job's options as the plan reads them: the printer's defaults, then
// the job's own values, which the plan takes over them.
void ReadOptions(pappl_printer_t* printer, const pappl_pr_options_t& options,
                 OptionValues& values, JobBasics& basics) {
  ReadDefaults(printer, values);
  for (int i = 0; i < options.num_vendor; ++i)
    values.emplace_back(options.vendor[i].name, options.vendor[i].value);
  switch (options.print_quality) {
    case IPP_QUALITY_DRAFT:
      basics.quality = "draft";
      break;
    case IPP_QUALITY_HIGH:
      basics.quality = "high";
      break;
    default:
      basics.quality = "normal";
      break;
  }
  basics.copies = options.copies;
  if (options.media.size_width > 0)
    basics.media_width = options.media.size_width;
  if (options.media.size_length > 0)
    basics.media_length = options.media.size_length;
}

// Every write goes to the device; false once the job is cancelled or the
// printer failed.
bool Send(pappl_job_t* job, pappl_device_t* device, std::string_view bytes) {
  if (papplJobIsCanceled(job)) return false;
  if (bytes.empty()) return true;
  return papplDeviceWrite(device, bytes.data(), bytes.size()) ==
         static_cast<ssize_t>(bytes.size());
}

// One pass of the document: read anew from its start.
bool SendDocument(pappl_job_t* job, pappl_device_t* device, int fd, bool text,
                  const JobPlan& plan, std::vector<char>& buffer,
                  std::string_view head) {
  if (!Send(job, device, text ? plan.text_codes : plan.raw_codes)) return false;
  if (lseek(fd, 0, SEEK_SET) < 0) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to read the document: %s",
                strerror(errno));
    return false;
  }
  (void)head;
  TextConversion conversion(plan.layout, [&](std::string_view bytes) {
    return Send(job, device, bytes);
  });
  for (;;) {
    ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to read the document: %s",
                  strerror(errno));
      return false;
    }
    if (got == 0) break;
    std::string_view piece(buffer.data(), static_cast<std::size_t>(got));
    if (!(text ? conversion.Feed(piece) : Send(job, device, piece)))
      return false;
  }
  return !text || conversion.Finish();
}

bool PrintDocument(pappl_job_t* job, pappl_pr_options_t* options,
                   pappl_device_t* device, Content content) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  const Driver* driver = FindDriver(papplPrinterGetDriverName(printer));
  if (driver == nullptr) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unknown driver '%s'.",
                papplPrinterGetDriverName(printer));
    return false;
  }
  OptionValues values;
  JobBasics basics;
  ReadOptions(printer, *options, values, basics);
  JobPlan plan;
  std::string why;
  if (!MakeJobPlan(*driver, values, basics, plan, why)) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", why.c_str());
    papplJobSetMessage(job, "%s", why.c_str());
    return false;
  }
  device_io::OwnedFd fd(open(papplJobGetFilename(job), O_RDONLY | O_CLOEXEC));
  if (!fd.is_open()) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to open the document: %s",
                strerror(errno));
    return false;
  }
  std::vector<char> buffer(kReadSize);
  bool text = content == Content::kText;
  std::string head;
  if (!text) {
    ssize_t got;
    do {
      got = read(fd.get(), buffer.data(), kSniffBytes);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to read the document: %s",
                  strerror(errno));
      return false;
    }
    head.assign(buffer.data(), static_cast<std::size_t>(got));
    text = LooksLikeText(head);
  }
  papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Printing %s, %d pass%s.",
              text ? "as text in the printer's fonts"
                   : "in the printer's own language, unchanged",
              plan.passes, plan.passes == 1 ? "" : "es");
  for (int pass = 0; pass < plan.passes; ++pass) {
    if (!SendDocument(job, device, fd.get(), text, plan, buffer, head))
      return false;
  }
  if (!Send(job, device, plan.end)) return false;
  // Done only once the printer has taken every byte.
  return FinishDevice(device);
}

}  // namespace

bool PrintRawJob(pappl_job_t* job, pappl_pr_options_t* options,
                 pappl_device_t* device) {
  const char* format = papplJobGetFormat(job);
  bool text = format != nullptr && strcmp(format, "text/plain") == 0;
  return PrintDocument(job, options, device,
                       text ? Content::kText : Content::kSniff);
}

bool PrintFilteredJob(pappl_job_t* job, pappl_device_t* device, void*) {
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
  bool printed = PrintRawJob(job, options, device);
  papplJobDeletePrintOptions(options);
  return printed;
}

}  // namespace printer_app
