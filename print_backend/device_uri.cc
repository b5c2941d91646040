#include "print_backend/device_uri.h"

#include "device_io/ascii.h"
#include "print_backend/items.h"

namespace print_backend {
namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool IsScheme(std::string_view text) {
  if (text.empty() || text.size() > kSchemeCapacity || !IsLetter(text[0]))
    return false;
  for (char c : text) {
    if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' &&
        c != '.')
      return false;
  }
  return true;
}

UriFault ParseDeviceUri(std::string_view uri, std::string_view scheme,
                        std::size_t part_count, DeviceUri& parsed) {
  parsed = {};
  if (uri.size() < scheme.size() + 2 ||
      Slice(uri, 0, scheme.size()) != scheme ||
      Slice(uri, scheme.size(), 2) != ":/")
    return UriFault::kNotOurs;
  std::string_view rest = Slice(uri, scheme.size() + 2);
  for (std::size_t i = 0; i < part_count && i < parsed.parts.size(); ++i) {
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return UriFault::kNoPrinter;
    parsed.parts[i] = Slice(rest, 0, slash);
    rest = Slice(rest, slash + 1);
  }
  if (rest.empty()) return UriFault::kNoPrinter;
  parsed.printer = rest;
  std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos || !IsScheme(Slice(rest, 0, colon)))
    return UriFault::kBadScheme;
  parsed.printer_scheme = Slice(rest, 0, colon);
  for (std::string_view ours : kOurSchemes) {
    if (device_io::SameIgnoringAsciiCase(parsed.printer_scheme, ours))
      return UriFault::kPrinterIsOurs;
  }
  return UriFault::kNone;
}

std::string_view UriFaultText(UriFault fault) {
  switch (fault) {
    case UriFault::kNone:
      return "";
    case UriFault::kNotOurs:
      return "not a device URI of this backend:";
    case UriFault::kNoPrinter:
      return "no printer's device URI in";
    case UriFault::kBadScheme:
      return "no scheme of a printer's backend in";
    case UriFault::kPrinterIsOurs:
      return "the printer's device URI would run this backend again in";
  }
  return "";
}

std::size_t WithoutCredentials(std::string_view uri, char* out) {
  std::size_t size = 0;
  auto copy = [&](std::string_view part) {
    for (char c : part) out[size++] = c;
  };
  std::size_t authority = uri.find("://");
  if (authority == std::string_view::npos) {
    copy(uri);
    return size;
  }
  authority += 3;
  std::size_t end = uri.find_first_of("/?#", authority);
  if (end == std::string_view::npos) end = uri.size();
  std::size_t at = Slice(uri, authority, end - authority).rfind('@');
  if (at == std::string_view::npos) {
    copy(uri);
    return size;
  }
  copy(Slice(uri, 0, authority));
  copy(Slice(uri, authority + at + 1));
  return size;
}

}  // namespace print_backend
