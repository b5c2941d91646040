#include "device_io/socket_address.h"

namespace device_io {
namespace {

bool ParsePort(std::string_view text, SocketAddress& address, Reason* why) {
  if (text.empty()) {
    SetText(why, "empty port");
    return false;
  }
  constexpr std::string_view kInvalid =
      "invalid port, not a number from 1 to 65535";
  // Compared after each digit, so value never passes 655359: for 74636 it is 7463, then 74636, and
  // is refused there.
  unsigned long value = 0;
  for (char c : text) {
    // Digits alone: no sign, no blank, and no number that wraps around.
    if (c < '0' || c > '9' ||
        (value = value * 10 + unsigned(c - '0')) > 65535) {
      SetText(why, kInvalid);
      return false;
    }
  }
  if (value == 0) {
    SetText(why, kInvalid);
    return false;
  }
  address.port.Clear();
  address.port.AppendNumber(value);
  return true;
}

}  // namespace

bool IsSocketName(std::string_view text) {
  return text.starts_with(kSocketPrefix);
}

bool ParseSocketAddress(std::string_view text, SocketAddress& address,
                        Reason* why) {
  if (text.ends_with('/')) text.remove_suffix(1);
  std::string_view host, port = kDefaultSocketPort;
  if (text.starts_with('[')) {
    std::size_t end = text.find(']');
    if (end == std::string_view::npos) {
      SetText(why, "unclosed bracket in the printer's address");
      return false;
    }
    host = {text.data() + 1, end - 1};
    std::string_view rest{text.data() + end + 1, text.size() - end - 1};
    if (!rest.empty()) {
      if (!rest.starts_with(':')) {
        SetText(why, "text after the closing bracket is no port");
        return false;
      }
      port = {rest.data() + 1, rest.size() - 1};
      if (port.empty()) {
        SetText(why, "empty port");
        return false;
      }
    }
  } else if (std::size_t colon = text.find(':');
             colon != std::string_view::npos &&
             text.find(':', colon + 1) == std::string_view::npos) {
    // Just one colon, so "p:1" is cut at index 1. With two or more, as in 2001:db8::7, the colons
    // are the address's own and the default port stands.
    host = {text.data(), colon};
    port = {text.data() + colon + 1, text.size() - colon - 1};
    if (port.empty()) {
      SetText(why, "empty port");
      return false;
    }
  } else {
    host = text;  // a name, or an IPv6 address without a port
  }
  if (host.empty()) {
    SetText(why, "no printer host given");
    return false;
  }
  if (host.size() > kMaxHostLength) {
    SetText(why, "host name too long");
    return false;
  }
  // Stored before the port is checked, so address is to be used only after true.
  address.host.Assign(host);
  return ParsePort(port, address, why);
}

}  // namespace device_io
