/*
 * Carries one job to the printer. PrintDocument builds a JobPlan from the printer's defaults and
 * the job's options, lets StartDeviceJob hold the job while the printer reports no paper or off
 * line, then rereads the document once per pass and sends it either raw or through a
 * TextConversion. Job bytes leave through Send, so a cancelled job or a failed write comes back as
 * false and stops the steps that follow. PrintRawJob is given its options, while PrintFilteredJob
 * creates and frees its own and then runs the same path.
 */
#include "printer_app/print_job.h"

#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "device_io/descriptor.h"
#include "device_io/document_copy.h"
#include "printer_app/devices.h"
#include "printer_app/document_kind.h"
#include "printer_app/drivers.h"
#include "printer_app/job_options.h"
#include "printer_app/job_plan.h"
#include "printer_app/printer_status.h"
#include "printer_app/text_conversion.h"

namespace printer_app {
namespace {

enum class Content { kSniff, kText };

// PrintDocument also reads its first kSniffBytes into a buffer of this size, so it must not drop
// below that.
constexpr std::size_t kReadSize = 256 * 1024;

// The printer's defaults of its options, as they stand now.
void ReadDefaults(pappl_printer_t* printer, OptionValues& values) {
  ipp_t* attributes = papplPrinterGetDriverAttributes(printer);
  for (const VendorOption& option : kVendorOptions) {
    std::string name = std::string(option.name) + "-default";
    // IPP_TAG_ZERO matches a value of whatever type; the switch below turns it into the text form
    // that OptionValues holds.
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
  // Appended, not replaced: an option with both a default and a job value is in the list twice,
  // the default first.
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
  // A size of zero or less leaves what JobBasics starts with; width and length are judged
  // separately.
  if (options.media.size_width > 0)
    basics.media_width = options.media.size_width;
  if (options.media.size_length > 0)
    basics.media_length = options.media.size_length;
}

// The job's device as a document's target: every write through
// libpappl, none once the job is cancelled.
class JobTarget final : public device_io::DocumentTarget {
 public:
  JobTarget(pappl_job_t* job, pappl_device_t* device)
      : job_(job), device_(device) {}
  // Declining the direct copy makes the document's bytes come through Write, and so through Send
  // with its check for cancellation.
  device_io::Copied CopyFrom(int, device_io::Reason*) override {
    return device_io::Copied::kNotHere;
  }
  bool Write(const void* bytes, std::size_t count,
             device_io::Reason*) override {
    return Send(job_, device_, {static_cast<const char*>(bytes), count});
  }

 private:
  pappl_job_t* job_;
  pappl_device_t* device_;
};

// A text document's target: its conversion, which sends to the job's
// device.
class TextTarget final : public device_io::DocumentTarget {
 public:
  explicit TextTarget(TextConversion& conversion) : conversion_(conversion) {}
  device_io::Copied CopyFrom(int, device_io::Reason*) override {
    return device_io::Copied::kNotHere;
  }
  bool Write(const void* bytes, std::size_t count,
             device_io::Reason*) override {
    return conversion_.Feed({static_cast<const char*>(bytes), count});
  }

 private:
  // Borrowed: the conversion must outlive this target, so SendPass declares it first.
  TextConversion& conversion_;
};

// One pass of the document: read anew from its start, through the job's
// own buffer (jobs run side by side).
bool SendPass(pappl_job_t* job, pappl_device_t* device, int fd, bool text,
              const JobPlan& plan, std::vector<char>& buffer) {
  if (!Send(job, device, text ? plan.text_codes : plan.raw_codes)) return false;
  // The sniffing read and the passes share one descriptor. Without this a raw document would lose
  // its sniffed start, and a second pass would begin where the first one stopped.
  if (lseek(fd, 0, SEEK_SET) < 0) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to read the document: %s",
                strerror(errno));
    return false;
  }
  // A new conversion for each pass, so that no state of one copy reaches the next. The lambda
  // borrows job and device, which last as long as this call.
  TextConversion conversion(plan.layout, [&](std::string_view bytes) {
    return Send(job, device, bytes);
  });
  JobTarget raw(job, device);
  TextTarget converted(conversion);
  device_io::DocumentTarget& target =
      text ? static_cast<device_io::DocumentTarget&>(converted) : raw;
  device_io::Reason why;
  switch (device_io::SendDocument(fd, target, buffer, &why)) {
    case device_io::Sent::kSent:
      break;
    case device_io::Sent::kReadFailed:
      papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to read the document: %s",
                  std::string(why.view()).c_str());
      return false;
    // Not logged here, as Send returns the same false for a cancelled job and for a failed write.
    case device_io::Sent::kWriteFailed:
      return false;
  }
  return !text || conversion.Finish();
}

// The plan comes first, so options that cannot be met fail the job before the device is touched. A
// failed step returns at once, without plan.end or FinishDevice.
bool PrintDocument(pappl_job_t* job, pappl_pr_options_t* options,
                   pappl_device_t* device, Content content) {
  const Driver* driver = nullptr;
  JobPlan plan;
  if (!PlanJob(job, *options, driver, plan)) return false;
  if (!StartDeviceJob(job, device, plan)) return false;
  device_io::OwnedFd fd(open(papplJobGetFilename(job), O_RDONLY | O_CLOEXEC));
  if (!fd.is_open()) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to open the document: %s",
                strerror(errno));
    return false;
  }
  std::vector<char> buffer(kReadSize);
  bool text = content == Content::kText;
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
    // got may be less than kSniffBytes, and is 0 for an empty document. The answer holds for all
    // passes.
    text = LooksLikeText({buffer.data(), static_cast<std::size_t>(got)});
  }
  papplLogJob(job, PAPPL_LOGLEVEL_INFO, "Printing %s, %d pass%s.",
              text ? "as text in the printer's fonts"
                   : "in the printer's own language, unchanged",
              plan.passes, plan.passes == 1 ? "" : "es");
  // With plan.passes at 3, the codes and the document go out three times and plan.end once, after
  // the last.
  for (int pass = 0; pass < plan.passes; ++pass) {
    if (!SendPass(job, device, fd.get(), text, plan, buffer)) return false;
  }
  if (!Send(job, device, plan.end)) return false;
  // Done only once the printer has taken every byte.
  return FinishDevice(device);
}

}  // namespace

bool Send(pappl_job_t* job, pappl_device_t* device, std::string_view bytes) {
  // Checked before the empty case, so a cancelled job stops even where a plan has no codes to
  // send.
  if (papplJobIsCanceled(job)) return false;
  if (bytes.empty()) return true;
  // A partial write counts as failure and the rest is not sent: 500 of 512 bytes gives false, as
  // does -1.
  return papplDeviceWrite(device, bytes.data(), bytes.size()) ==
         static_cast<ssize_t>(bytes.size());
}

bool PlanJob(pappl_job_t* job, const pappl_pr_options_t& options,
             const Driver*& driver, JobPlan& plan) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  driver = FindDriver(papplPrinterGetDriverName(printer));
  if (driver == nullptr) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unknown driver '%s'.",
                papplPrinterGetDriverName(printer));
    return false;
  }
  OptionValues values;
  JobBasics basics;
  ReadOptions(printer, options, values, basics);
  std::string why;
  if (!MakeJobPlan(*driver, values, basics, plan, why)) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", why.c_str());
    papplJobSetMessage(job, "%s", why.c_str());
    return false;
  }
  return true;
}

bool SendFile(pappl_job_t* job, pappl_device_t* device, int fd) {
  if (lseek(fd, 0, SEEK_SET) < 0) {
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to read the copy: %s",
                strerror(errno));
    return false;
  }
  JobTarget target(job, device);
  std::vector<char> buffer(kReadSize);
  device_io::Reason why;
  switch (device_io::SendDocument(fd, target, buffer, &why)) {
    case device_io::Sent::kSent:
      return true;
    case device_io::Sent::kReadFailed:
      papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "Unable to read the copy: %s",
                  std::string(why.view()).c_str());
      return false;
    case device_io::Sent::kWriteFailed:
      break;
  }
  return false;
}

bool StartDeviceJob(pappl_job_t* job, pappl_device_t* device,
                    const JobPlan& plan) {
  // This may also set a check on the device's writes, so it has to come before the first Send.
  return WatchJobDevice(job, device, plan.pjl_status);
}

std::string PrinterDefault(pappl_printer_t* printer, std::string_view name) {
  OptionValues values;
  ReadDefaults(printer, values);
  for (const auto& [each, value] : values)
    if (each == name) return value;
  // Reached when the printer has no such attribute; a name that is not in the option table either
  // gives an empty string.
  const VendorOption* option = FindOption(name);
  return option != nullptr ? std::string(option->default_value) : std::string();
}

bool PrintRawJob(pappl_job_t* job, pappl_pr_options_t* options,
                 pappl_device_t* device) {
  const char* format = papplJobGetFormat(job);
  bool text = format != nullptr && strcmp(format, "text/plain") == 0;
  return PrintDocument(job, options, device,
                       text ? Content::kText : Content::kSniff);
}

bool PrintFilteredJob(pappl_job_t* job, pappl_device_t* device, void*) {
  pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 0, false);
  // The result is kept so that the options are freed whether or not printing worked.
  bool printed = PrintRawJob(job, options, device);
  papplJobDeletePrintOptions(options);
  return printed;
}

}  // namespace printer_app
