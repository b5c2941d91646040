// A queue's device URI: our scheme, the parts that say what to set, and
// the printer's own device URI after them, e.g.
// velmark:/escp/compressed,8lpi/socket://192.0.2.7:9100.
#ifndef PRINT_BACKEND_DEVICE_URI_H_
#define PRINT_BACKEND_DEVICE_URI_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace print_backend {

// The schemes of our own backends, which a printer's URI may not name:
// a queue would run us again, without end.
inline constexpr std::array<std::string_view, 2> kOurSchemes = {"velmark",
                                                                "fontloom"};

// The longest scheme taken: the name of a file in the backend folder.
constexpr std::size_t kSchemeCapacity = 64;

enum class UriFault : std::uint8_t {
  kNone,
  kNotOurs,        // it does not start with SCHEME:/
  kNoPrinter,      // no printer's URI after the parts
  kBadScheme,      // the printer's URI has no scheme, or a bad one
  kPrinterIsOurs,  // the printer's URI is one of ours
};

struct DeviceUri {
  // The parts between the slashes, as given (still encoded).
  std::array<std::string_view, 2> parts{};
  std::string_view printer;         // byte for byte
  std::string_view printer_scheme;  // the part before its first ':'
};

// Reads SCHEME:/PART/.../PRINTER with part_count (1 or 2) parts.
UriFault ParseDeviceUri(std::string_view uri, std::string_view scheme,
                        std::size_t part_count, DeviceUri& parsed);

// What a fault says, after "ERROR: ".
std::string_view UriFaultText(UriFault fault);

// True for [A-Za-z][A-Za-z0-9+.-]*, at most kSchemeCapacity long.
bool IsScheme(std::string_view text);

// uri without the credentials of its authority ("user:password@"), as
// the server shows a printer's URI: what a backend's argv[0] is. Returns
// the length written into out, which is as long as uri.
std::size_t WithoutCredentials(std::string_view uri, char* out);

}  // namespace print_backend

#endif  // PRINT_BACKEND_DEVICE_URI_H_
