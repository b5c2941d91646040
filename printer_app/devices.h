// The device schemes of our own, on the device library, so that their
// waits and reasons are the programs': "parallel:/dev/lp0" for a
// parallel port (or "parallel:/dev/usb/lp0", a USB printer-class device)
// and "appsocket://HOST[:PORT]" for a network printer's raw port, with
// which a job is done only once the printer has taken every byte.
#ifndef PRINTER_APP_DEVICES_H_
#define PRINTER_APP_DEVICES_H_

#include <pappl/pappl.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "printer_app/status/printer_condition.h"

namespace printer_app {

inline constexpr std::string_view kParallelScheme = "parallel";
inline constexpr std::string_view kAppSocketScheme = "appsocket";

// Adds the schemes, after libpappl's own: those are added only while no
// scheme is, so they are made to be added first.
void AddDeviceSchemes();

// The path of "parallel:PATH" (PATH absolute), or empty.
std::string_view ParallelPath(std::string_view uri);
// HOST[:PORT] of "appsocket://HOST[:PORT][/]", or empty.
std::string_view AppSocketAddress(std::string_view uri);

// For a device of our schemes: hands every byte on and waits until the
// printer has taken them, so that a job is done only then. False, and the
// reason said on the device, when it did not take them all. True for any
// other device (libpappl's own close when the job is over).
bool FinishDevice(pappl_device_t* device);

// How a printer's PJL status is read on an appsocket link: asked (the
// request sent, the answer awaited a short while), or only what the
// printer has sent by itself (in the middle of a job, where a request's
// universal exit language would end the job's language).
enum class PjlRead { kNone, kAsk, kListen };

// How long an asked PJL status is awaited: a printer that does not answer
// in that time says nothing, which is no fault.
inline constexpr int kPjlAnswerMilliseconds = 1000;

// What a device of ours says of its printer now: a parallel port's status
// lines (a FIFO, a terminal or a file has none), or on an appsocket link
// the PJL status read as pjl says. None when it says nothing.
std::optional<status::PrinterCondition> ReadDeviceCondition(
    pappl_device_t* device, PjlRead pjl);

// A check made before each write of a device of ours, until the device is
// finished or other checks are set: a write it returns false for is not
// made, and fails. A job waits in it while its printer cannot print.
// stalled: what is read while a write of the device stalls (from another
// thread, for a blocking write).
void SetWriteCheck(pappl_device_t* device, std::function<bool()> check,
                   std::function<void()> stalled);

}  // namespace printer_app

#endif  // PRINTER_APP_DEVICES_H_
