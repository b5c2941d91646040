// A network printer's address, "socket://HOST[:PORT]", checked before any
// connection is tried: a port that is out of range or not a number would
// otherwise reach another port, or another printer.
#ifndef DEVICE_IO_SOCKET_ADDRESS_H_
#define DEVICE_IO_SOCKET_ADDRESS_H_

#include <cstddef>
#include <string_view>

#include "device_io/bounded_text.h"
#include "device_io/reason.h"

namespace device_io {

inline constexpr std::string_view kSocketPrefix = "socket://";
inline constexpr std::string_view kDefaultSocketPort = "9100";  // AppSocket
// The longest name the DNS has room for.
constexpr std::size_t kMaxHostLength = 253;

struct SocketAddress {
  BoundedText<kMaxHostLength> host;
  BoundedText<5> port;  // digits only, 1 to 65535
};

// Reads "HOST", "HOST:PORT", "[IPv6]" or "[IPv6]:PORT", with or without a
// trailing "/"; an IPv6 address without brackets has no port. False, and
// why, when the text is no printer's address.
bool ParseSocketAddress(std::string_view text, SocketAddress& address,
                        Reason* why);

// Whether text names a network printer: it starts with kSocketPrefix.
bool IsSocketName(std::string_view text);

}  // namespace device_io

#endif  // DEVICE_IO_SOCKET_ADDRESS_H_
