/*
 * Looks up rows of the constant driver table, so the pointers and spans returned stay valid for
 * the whole program.
 */
#include "printer_app/drivers.h"

namespace printer_app {

const Driver* FindDriver(std::string_view name) {
  for (const Driver& driver : kDrivers) {
    if (driver.name == name) return &driver;
  }
  return nullptr;
}

std::span<const Media> MediaOf(const Driver& driver) {
  if (driver.family == Family::kFontloom) return kLaserJetMedia;
  return kDotMatrixMedia;
}

}  // namespace printer_app
