#include "print_backend/device_uri.h"

#include "device_io/ascii.h"
#include "print_backend/items.h"

namespace print_backend {
namespace {

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A URI's credentials (its userinfo): unreserved characters, the
// sub-delimiters and ':', and the rest percent-encoded.
bool IsCredentials(std::string_view text) {
  constexpr std::string_view kMarks = "-._~!$&'()*+,;=:";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size() || !IsHexDigit(text[i + 1]) ||
          !IsHexDigit(text[i + 2]))
        return false;
      i += 2;
    } else if (!IsLetter(c) && !IsDigit(c) &&
               kMarks.find(c) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// An '@', as typed or percent-encoded: what no word or setting has, and
// credentials do.
bool HoldsAt(std::string_view text) {
  return text.find('@') != std::string_view::npos ||
         text.find("%40") != std::string_view::npos;
}

// Where a printer's URI has its authority, or what stands in its place
// in one that lacks the slashes: after "SCHEME:" and any slashes, up to
// its path, query or fragment.
struct Authority {
  std::size_t from;
  std::string_view text;
};
Authority AuthorityOf(std::string_view printer, std::size_t scheme_size) {
  std::size_t from = scheme_size + 1;
  while (from < printer.size() && printer[from] == '/') ++from;
  std::string_view rest = Slice(printer, from);
  return {from, Slice(rest, 0, rest.find_first_of("/?#"))};
}

}  // namespace

bool IsScheme(std::string_view text) {
  if (text.empty() || text.size() > kSchemeCapacity || !IsLetter(text[0]))
    return false;
  for (char c : text) {
    if (!IsLetter(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.')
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
  // SCHEME://CREDENTIALS@/... or SCHEME:///...: an authority that holds
  // credentials alone, which the server hides from everyone. Any other
  // SCHEME://... has an empty first part, as it always had.
  if (!rest.empty() && rest[0] == '/') {
    std::size_t end = rest.find('/', 1);
    std::string_view authority =
        Slice(rest, 1, end == std::string_view::npos ? end : end - 1);
    if (authority.empty() || authority.find('@') != std::string_view::npos) {
      if (!authority.empty() &&
          (authority.back() != '@' ||
           !IsCredentials(Slice(authority, 0, authority.size() - 1))))
        return UriFault::kCredentialsOutOfPlace;
      if (end == std::string_view::npos) return UriFault::kNoPrinter;
      parsed.credentials = Slice(authority, 0, authority.size() - 1);
      rest = Slice(rest, end + 1);
    }
  }
  for (std::size_t i = 0; i < part_count && i < parsed.parts.size(); ++i) {
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return UriFault::kNoPrinter;
    parsed.parts[i] = Slice(rest, 0, slash);
    if (HoldsAt(parsed.parts[i])) return UriFault::kCredentialsOutOfPlace;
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
      return ours == scheme ? UriFault::kPrinterIsOurs
                            : UriFault::kPrinterIsTheOther;
  }
  if (AuthorityOf(rest, colon).text.find('@') != std::string_view::npos)
    return UriFault::kPrinterHasCredentials;
  if (!parsed.credentials.empty() &&
      CredentialsPlace(rest) == std::string_view::npos)
    return UriFault::kNoHostForCredentials;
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
    case UriFault::kPrinterIsTheOther:
      return "velmark's and fontloom's backends are never each other's "
             "printer's backend:";
    case UriFault::kCredentialsOutOfPlace:
      return "credentials out of place in";
    case UriFault::kPrinterHasCredentials:
      return "the printer's device URI holds credentials, which the server "
             "shows to every user; give them in this backend's own URI:";
    case UriFault::kNoHostForCredentials:
      return "credentials for a printer's device URI without a host in";
  }
  return "";
}

std::size_t CredentialsPlace(std::string_view printer_uri) {
  std::size_t colon = printer_uri.find(':');
  if (colon == std::string_view::npos || Slice(printer_uri, colon, 3) != "://")
    return std::string_view::npos;
  return colon + 3;
}

void HideCredentials(std::string_view uri, ShownUri& shown) {
  shown.Clear();
  std::size_t from = 0;  // what is still to be shown
  for (std::size_t at = uri.find('@'); at != std::string_view::npos;
       at = uri.find('@', at + 1)) {
    // Back to the authority's start: after "//", or after ":/" in a URI
    // that lacks a slash.
    std::size_t start = at;
    while (start > from && !(start >= 2 && uri[start - 1] == '/' &&
                             (uri[start - 2] == '/' || uri[start - 2] == ':')))
      --start;
    shown.Append(Slice(uri, from, start - from));
    shown.Append("***@");
    from = at + 1;
  }
  shown.Append(Slice(uri, from));
}

void WithOwnCredentials(std::string_view scheme, const DeviceUri& parsed,
                        ShownUri& shown) {
  shown.Assign(scheme);
  shown.Append("://USER:PASSWORD@/");
  // The parts, their slashes included, as the queue's URI has them.
  shown.Append({parsed.parts[0].data(),
                static_cast<std::size_t>(parsed.printer.data() -
                                         parsed.parts[0].data())});
  std::string_view printer = parsed.printer;
  Authority authority = AuthorityOf(printer, parsed.printer_scheme.size());
  std::size_t at = authority.text.rfind('@');
  if (at == std::string_view::npos) {
    shown.Append(printer);
    return;
  }
  shown.Append(Slice(printer, 0, authority.from));
  shown.Append(Slice(printer, authority.from + at + 1));
}

}  // namespace print_backend
