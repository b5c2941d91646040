#include "printer_app/printer_status.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "printer_app/devices.h"
#include "printer_app/drivers.h"
#include "printer_app/print_job.h"

namespace printer_app {
namespace {

using status::PrinterCondition;

void ShowCondition(pappl_printer_t* printer,
                   std::optional<PrinterCondition> condition) {
  pappl_preason_t reason = StateReason(condition);
  papplPrinterSetReasons(printer, reason, kReadBackReasons & ~reason);
}

// A job's reading of its printer's status, each reason set once as it
// changes (a check is made before every write); a stalled blocking write
// is watched from another thread.
struct JobWatch {
  pappl_job_t* job;
  pappl_device_t* device;
  std::mutex mutex;
  std::optional<pappl_preason_t> shown;

  void Show(std::optional<PrinterCondition> condition) {
    pappl_preason_t reason = StateReason(condition);
    std::lock_guard<std::mutex> lock(mutex);
    if (shown == reason) return;
    shown = reason;
    ShowCondition(papplJobGetPrinter(job), condition);
  }
};

// What a job waits for, said in its message.
std::string_view WaitsFor(std::optional<PrinterCondition> condition) {
  switch (condition.value_or(PrinterCondition::kReady)) {
    case PrinterCondition::kMediaEmpty:
      return "Waiting: the printer is out of paper.";
    case PrinterCondition::kOffline:
      return "Waiting: the printer is off line.";
    case PrinterCondition::kReady:
    case PrinterCondition::kOther:
      // A fault of another kind is shown, and the printer itself holds the
      // job as long as it lasts.
      return {};
  }
  return {};
}

// Reads the status until the printer can print; false once the job is
// cancelled.
bool WaitWhileStopped(JobWatch& watch, PjlRead pjl) {
  pappl_job_t* job = watch.job;
  bool waited = false;
  for (;;) {
    if (papplJobIsCanceled(job)) return false;
    std::optional<PrinterCondition> condition =
        ReadDeviceCondition(watch.device, pjl);
    // Only what the printer sent: a condition read, none to clear.
    if (pjl != PjlRead::kListen || condition) watch.Show(condition);
    std::string_view message = WaitsFor(condition);
    // What the printer says by itself cannot tell when it is back.
    if (message.empty() || pjl == PjlRead::kListen) {
      if (waited) {
        papplJobSetMessage(job, "Printing.");
        papplLogJob(job, PAPPL_LOGLEVEL_INFO, "The printer is back.");
      }
      return true;
    }
    if (!waited) {
      std::string text(message);
      papplJobSetMessage(job, "%s", text.c_str());
      papplLogJob(job, PAPPL_LOGLEVEL_INFO, "%s", text.c_str());
      waited = true;
    }
    std::this_thread::sleep_for(
        std::chrono::milliseconds(kStatusPollMilliseconds));
  }
}

// Whether the printer's status is asked in PJL while it is idle: a
// LaserJet whose admin turned it on.
bool AsksPjl(pappl_printer_t* printer) {
  const Driver* driver = FindDriver(papplPrinterGetDriverName(printer));
  return driver != nullptr && driver->family == Family::kFontloom &&
         PrinterDefault(printer, "fontloom-pjl-status") == "true";
}

enum class Link { kNoStatus, kParallel, kAppSocket };

Link LinkOf(pappl_printer_t* printer) {
  const char* uri = papplPrinterGetDeviceURI(printer);
  std::string_view binding = uri != nullptr ? uri : "";
  if (!ParallelPath(binding).empty()) return Link::kParallel;
  if (!AppSocketAddress(binding).empty()) return Link::kAppSocket;
  return Link::kNoStatus;
}

}  // namespace

pappl_preason_t StateReason(std::optional<PrinterCondition> condition) {
  switch (condition.value_or(PrinterCondition::kReady)) {
    case PrinterCondition::kReady:
      return PAPPL_PREASON_NONE;
    case PrinterCondition::kMediaEmpty:
      return PAPPL_PREASON_MEDIA_EMPTY;
    case PrinterCondition::kOffline:
      return PAPPL_PREASON_OFFLINE;
    case PrinterCondition::kOther:
      return PAPPL_PREASON_OTHER;
  }
  return PAPPL_PREASON_OTHER;
}

bool UpdatePrinterStatus(pappl_printer_t* printer) {
  PjlRead pjl = PjlRead::kNone;
  switch (LinkOf(printer)) {
    case Link::kParallel:
      break;
    case Link::kAppSocket:
      // A link is opened only to be asked.
      if (!AsksPjl(printer)) return true;
      pjl = PjlRead::kAsk;
      break;
    case Link::kNoStatus:
      return true;
  }
  // None while a job has it.
  pappl_device_t* device = papplPrinterOpenDevice(printer);
  if (device == nullptr) return true;
  std::optional<PrinterCondition> condition = ReadDeviceCondition(device, pjl);
  papplPrinterCloseDevice(printer);
  ShowCondition(printer, condition);
  return true;
}

bool WatchJobDevice(pappl_job_t* job, pappl_device_t* device, bool pjl) {
  PjlRead first = PjlRead::kNone, between = PjlRead::kNone;
  switch (LinkOf(papplJobGetPrinter(job))) {
    case Link::kParallel:
      break;
    case Link::kAppSocket:
      if (!pjl) return !papplJobIsCanceled(job);
      first = PjlRead::kAsk;
      between = PjlRead::kListen;
      break;
    case Link::kNoStatus:
      return !papplJobIsCanceled(job);
  }
  auto watch = std::make_shared<JobWatch>();
  watch->job = job;
  watch->device = device;
  if (!WaitWhileStopped(*watch, first)) return false;
  // A write that stalls shows why; the job waits at its next write.
  SetWriteCheck(
      device, [watch, between] { return WaitWhileStopped(*watch, between); },
      [watch, between] {
        if (std::optional<PrinterCondition> condition =
                ReadDeviceCondition(watch->device, between))
          watch->Show(condition);
      });
  return true;
}

}  // namespace printer_app
