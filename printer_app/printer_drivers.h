// The drivers as libpappl takes them: their list, the callback that fills
// a printer's driver data and options from a row of kDrivers and
// kVendorOptions, the guess from a device ID, and the words the web page
// shows for each option and value.
#ifndef PRINTER_APP_PRINTER_DRIVERS_H_
#define PRINTER_APP_PRINTER_DRIVERS_H_

#include <pappl/pappl.h>

#include <string>
#include <vector>

namespace printer_app {

// libpappl's list of the drivers, for papplMainloop.
std::vector<pappl_pr_driver_t> PapplDrivers();

bool FillDriverData(pappl_system_t* system, const char* driver_name,
                    const char* device_uri, const char* device_id,
                    pappl_pr_driver_data_t* data, ipp_t** attributes,
                    void* context);

// The driver for device_id, or nullptr: the admin chooses.
const char* AutoAddDriver(const char* device_info, const char* device_uri,
                          const char* device_id, void* context);

// The web page's words: "NAME" = "label"; and "NAME.VALUE" = "what it
// does", from velmark's confirmations and fontloom's fonts.
std::string OptionStrings();

// The document format of the driver's printers: text, or the printer's
// own language.
const char* DriverFormat(const char* driver_name);
// Each format of DriverFormat's, once.
std::vector<const char*> DriverFormats();

}  // namespace printer_app

#endif  // PRINTER_APP_PRINTER_DRIVERS_H_
