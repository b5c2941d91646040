#include "printer_app/drivers.h"

namespace printer_app {

const Driver* FindDriver(std::string_view name) {
  for (const Driver& driver : kDrivers) {
    if (driver.name == name) return &driver;
  }
  return nullptr;
}

}  // namespace printer_app
