// A queue's device URI: our scheme, the credentials for the printer in
// our own authority, the parts that say what to set, and the printer's
// own device URI after them, e.g.
// velmark:/escp/compressed,8lpi/socket://192.0.2.7:9100 or
// velmark://USER:PASSWORD@/escp/elite/ipp://host/printers/q.
#ifndef PRINT_BACKEND_DEVICE_URI_H_
#define PRINT_BACKEND_DEVICE_URI_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device_io/bounded_text.h"

namespace print_backend {

// The schemes of our own backends, which a printer's URI may not name:
// a queue would run one of us again, or under the other.
inline constexpr std::array<std::string_view, 2> kOurSchemes = {"velmark",
                                                                "fontloom"};

// The longest scheme taken: the name of a file in the backend folder.
constexpr std::size_t kSchemeCapacity = 64;

enum class UriFault : std::uint8_t {
  kNone,
  kNotOurs,            // it does not start with SCHEME:/
  kNoPrinter,          // no printer's URI after the parts
  kBadScheme,          // the printer's URI has no scheme, or a bad one
  kPrinterIsOurs,      // the printer's URI is this backend's own
  kPrinterIsTheOther,  // the printer's URI is the other of our backends
  // Credentials where the server would show them: in our authority with
  // a host after them or with bytes that credentials cannot have, or in
  // the parts (where no word or setting has an '@').
  kCredentialsOutOfPlace,
  kPrinterHasCredentials,  // the printer's URI holds credentials itself
  kNoHostForCredentials,   // credentials, and no authority in the printer's
};

struct DeviceUri {
  // USER:PASSWORD of our own authority, still encoded: for the printer's
  // URI, which is a URI too. Empty: none.
  std::string_view credentials;
  // The parts between the slashes, as given (still encoded).
  std::array<std::string_view, 2> parts{};
  std::string_view printer;         // byte for byte
  std::string_view printer_scheme;  // the part before its first ':'
};

// Reads SCHEME:/PART/.../PRINTER, or SCHEME://CREDENTIALS@/PART/.../PRINTER
// (SCHEME:///... when the server shows it), with part_count (1 or 2)
// parts.
UriFault ParseDeviceUri(std::string_view uri, std::string_view scheme,
                        std::size_t part_count, DeviceUri& parsed);

// What a fault says, before the URI it quotes.
std::string_view UriFaultText(UriFault fault);

// True for [A-Za-z][A-Za-z0-9+.-]*, at most kSchemeCapacity long.
bool IsScheme(std::string_view text);

// Where credentials go in a printer's URI: after its "SCHEME://"; npos
// when it has no authority.
std::size_t CredentialsPlace(std::string_view printer_uri);

// uri without the credentials of its authority ("user:password@"), as
// the server shows a printer's URI. Returns the length written into out,
// which is as long as uri.
std::size_t WithoutCredentials(std::string_view uri, char* out);

// A URI as our messages show it, whatever it holds.
using ShownUri = device_io::BoundedText<8192>;

// uri with what stands before each '@' (back to the "//" or ":/" before
// it, an earlier '@' or the start) shown as "***": whatever of a URI,
// however malformed, could be a password is never shown.
void HideCredentials(std::string_view uri, ShownUri& shown);

// The form a queue takes its printer's credentials in:
// SCHEME://USER:PASSWORD@/, the parts as the queue's URI has them, and
// the printer's URI without its credentials.
void WithOwnCredentials(std::string_view scheme, const DeviceUri& parsed,
                        ShownUri& shown);

}  // namespace print_backend

#endif  // PRINT_BACKEND_DEVICE_URI_H_
