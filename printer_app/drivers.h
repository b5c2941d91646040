// The application's drivers, one row each: which program's core makes a
// printer's codes, in which command set, and what a person reads of it.
#ifndef PRINTER_APP_DRIVERS_H_
#define PRINTER_APP_DRIVERS_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "printer_app/character_sets.h"
#include "velmark/function_table.h"

namespace printer_app {

// Whose codes a printer gets.
enum class Family : std::uint8_t { kVelmark, kFontloom };

// How a printer prints pictures: not at all (a text printer), PCL raster,
// or ESC/P bit images of its head.
enum class Graphics : std::uint8_t { kNone, kPclRaster, kEscp9Pin, kEscp24Pin };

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
  Graphics graphics;
  // Dots per inch of its raster (a text printer's too, which libpappl
  // asks of every printer); the LaserJet's default, of PCL 4.
  int resolution_x;
  int resolution_y;
};

inline constexpr auto kDrivers = std::to_array<Driver>({
    {kNativeDriver,
     "Dot-matrix printer in its native command set (velmark's codes)",
     "Dot-matrix printer (native command set)", Family::kVelmark,
     velmark::kNativeSet, CharacterSet::kAscii, Graphics::kNone, 60, 72},
    {kEscp9PinDriver, "9-pin ESC/P dot-matrix printer (velmark's codes)",
     "9-pin ESC/P dot-matrix printer", Family::kVelmark, velmark::kEscpSet,
     CharacterSet::kCodePage437, Graphics::kEscp9Pin, 120, 72},
    {kEscp24PinDriver, "24-pin ESC/P dot-matrix printer (velmark's codes)",
     "24-pin ESC/P dot-matrix printer", Family::kVelmark, velmark::kEscpSet,
     CharacterSet::kCodePage437, Graphics::kEscp24Pin, 180, 180},
    {kLaserJetDriver, "HP LaserJet or another PCL printer (fontloom's codes)",
     "HP LaserJet (PCL)", Family::kFontloom, velmark::kNativeSet,
     CharacterSet::kRoman8, Graphics::kPclRaster, 150, 150},
});

// A paper a printer takes: its PWG name, what the web page calls it, and
// its size in hundredths of millimetres.
struct Media {
  const char* name;
  const char* label;
  int width;
  int length;
};

// Continuous forms of 11 and 12 inches, and cut sheets.
inline constexpr Media kContinuous11 = {"na_continuous-11in_9.5x11in",
                                        "Continuous form, 11 in", 24130, 27940};
inline constexpr Media kContinuous12 = {"na_fanfold-eur_8.5x12in",
                                        "Continuous form, 12 in", 21590, 30480};
inline constexpr Media kLetter = {"na_letter_8.5x11in", "US Letter", 21590,
                                  27940};
inline constexpr Media kA4 = {"iso_a4_210x297mm", "A4", 21000, 29700};

inline constexpr Media kDotMatrixMedia[] = {kContinuous11, kContinuous12,
                                            kLetter, kA4};
inline constexpr Media kLaserJetMedia[] = {kLetter, kA4};

// The papers of the driver's printers, the default first.
std::span<const Media> MediaOf(const Driver& driver);

// The row of the driver called name, or nullptr.
const Driver* FindDriver(std::string_view name);

}  // namespace printer_app

#endif  // PRINTER_APP_DRIVERS_H_
