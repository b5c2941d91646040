// The device schemes of our own, on the device library, so that their
// waits and reasons are the programs': "parallel:/dev/lp0" for a
// parallel port (or "parallel:/dev/usb/lp0", a USB printer-class device)
// and "appsocket://HOST[:PORT]" for a network printer's raw port, with
// which a job is done only once the printer has taken every byte.
#ifndef PRINTER_APP_DEVICES_H_
#define PRINTER_APP_DEVICES_H_

#include <pappl/pappl.h>

#include <string>
#include <string_view>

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

}  // namespace printer_app

#endif  // PRINTER_APP_DEVICES_H_
