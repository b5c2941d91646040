// The application's drivers, one row each: which program's core makes a
// printer's codes, in which command set, and what a person reads of it.
#ifndef PRINTER_APP_DRIVERS_H_
#define PRINTER_APP_DRIVERS_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "printer_app/character_sets.h"
#include "velmark/function_table.h"

namespace printer_app {

// Whose codes a printer gets.
enum class Family : std::uint8_t { kVelmark, kFontloom };

inline constexpr std::string_view kNativeDriver = "velmark-native";
inline constexpr std::string_view kEscp9PinDriver = "velmark-escp-9pin";
inline constexpr std::string_view kEscp24PinDriver = "velmark-escp-24pin";
inline constexpr std::string_view kLaserJetDriver = "fontloom-laserjet";

struct Driver {
  std::string_view name;
  std::string_view description;  // what "drivers" and the web page show
  std::string_view make_and_model;
  Family family;
  velmark::CommandSetId command_set;  // velmark's drivers only
  CharacterSet characters;  // of a text job; the LaserJet's is its font's
  int resolution_x;         // dots per inch, for the pictures to come
  int resolution_y;
};

inline constexpr auto kDrivers = std::to_array<Driver>({
    {kNativeDriver,
     "Dot-matrix printer in its native command set (velmark's codes)",
     "Dot-matrix printer (native command set)", Family::kVelmark,
     velmark::kNativeSet, CharacterSet::kAscii, 60, 72},
    {kEscp9PinDriver, "9-pin ESC/P dot-matrix printer (velmark's codes)",
     "9-pin ESC/P dot-matrix printer", Family::kVelmark, velmark::kEscpSet,
     CharacterSet::kCodePage437, 120, 72},
    {kEscp24PinDriver, "24-pin ESC/P dot-matrix printer (velmark's codes)",
     "24-pin ESC/P dot-matrix printer", Family::kVelmark, velmark::kEscpSet,
     CharacterSet::kCodePage437, 180, 180},
    {kLaserJetDriver, "HP LaserJet or another PCL printer (fontloom's codes)",
     "HP LaserJet (PCL)", Family::kFontloom, velmark::kNativeSet,
     CharacterSet::kRoman8, 150, 150},
});

// The row of the driver called name, or nullptr.
const Driver* FindDriver(std::string_view name);

}  // namespace printer_app

#endif  // PRINTER_APP_DRIVERS_H_
