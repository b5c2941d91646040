// The driver a printer's IEEE 1284 device ID points to, for a printer
// added with "-m auto" or by autoadd: a LaserJet for PCL, the 24-pin
// ESC/P driver for ESC/P, and no guess otherwise: the admin chooses.
#ifndef PRINTER_APP_DEVICE_ID_H_
#define PRINTER_APP_DEVICE_ID_H_

#include <string_view>

namespace printer_app {

// The value of key (matched in any case) in an ID of KEY:VALUE; pairs, or
// empty.
std::string_view DeviceIdValue(std::string_view device_id,
                               std::string_view key);

// The driver's name, or empty for no guess. The command sets are read
// from "CMD:" or "COMMAND SET:".
std::string_view DriverForDeviceId(std::string_view device_id);

}  // namespace printer_app

#endif  // PRINTER_APP_DEVICE_ID_H_
