#include "print_backend/device_uri.h"

#include <gtest/gtest.h>

#include <string>

namespace print_backend {
namespace {

TEST(DeviceUriTest, PartsAndThePrinterUriByteForByte) {
  struct Case {
    std::string uri, scheme;
    std::size_t parts;
    std::string credentials, first, second, printer, printer_scheme;
  } cases[] = {
      {"velmark:/escp/compressed,8lpi/socket://192.0.2.7:9100", "velmark", 2,
       "", "escp", "compressed,8lpi", "socket://192.0.2.7:9100", "socket"},
      {"velmark:/native/elite/parallel:/dev/lp0", "velmark", 2, "", "native",
       "elite", "parallel:/dev/lp0", "parallel"},
      {"velmark:/escp//usb://Maker/Model?serial=A1@2", "velmark", 2, "", "escp",
       "", "usb://Maker/Model?serial=A1@2", "usb"},
      {"fontloom:/a:c,copies=2/socket://192.0.2.8", "fontloom", 1, "",
       "a:c,copies=2", "", "socket://192.0.2.8", "socket"},
      {"fontloom:/page-length=66,left-margin=5/lpd://host/queue", "fontloom", 1,
       "", "page-length=66,left-margin=5", "", "lpd://host/queue", "lpd"},
      // No credentials in what stands after the two slashes: an empty
      // first part, as always.
      {"fontloom://x-my.back+end:%20/a b", "fontloom", 1, "", "", "",
       "x-my.back+end:%20/a b", "x-my.back+end"},
      {"fontloom://socket://h", "fontloom", 1, "", "", "", "socket://h",
       "socket"},
      // The printer's credentials in our own authority, still encoded;
      // and the URI as the server shows such a queue.
      {"velmark://user:secret@/escp/elite/ipp://host/x", "velmark", 2,
       "user:secret", "escp", "elite", "ipp://host/x", "ipp"},
      {"velmark:///escp/elite/ipp://host/x", "velmark", 2, "", "escp", "elite",
       "ipp://host/x", "ipp"},
      {"fontloom://us%40er:p%2Fss!$&'()*+,;=-._~@/a:a/smb://h/q", "fontloom", 1,
       "us%40er:p%2Fss!$&'()*+,;=-._~", "a:a", "", "smb://h/q", "smb"},
      {"velmark://@/escp//socket://h", "velmark", 2, "", "escp", "",
       "socket://h", "socket"},
  };
  for (const Case& c : cases) {
    DeviceUri parsed;
    ASSERT_EQ(ParseDeviceUri(c.uri, c.scheme, c.parts, parsed), UriFault::kNone)
        << c.uri;
    EXPECT_EQ(parsed.credentials, c.credentials) << c.uri;
    EXPECT_EQ(parsed.parts[0], c.first) << c.uri;
    EXPECT_EQ(parsed.parts[1], c.second) << c.uri;
    EXPECT_EQ(parsed.printer, c.printer) << c.uri;
    EXPECT_EQ(parsed.printer_scheme, c.printer_scheme) << c.uri;
  }
}

TEST(DeviceUriTest, BadUrisAreRefusedForWhatIsWrong) {
  struct Case {
    std::string uri;
    std::size_t parts;
    UriFault fault;
  } cases[] = {
      {"", 2, UriFault::kNotOurs},
      {"velmark", 2, UriFault::kNotOurs},
      {"velmark:", 2, UriFault::kNotOurs},
      {"fontloom:/escp/elite/socket://h", 2, UriFault::kNotOurs},
      {"Velmark:/escp/elite/socket://h", 2, UriFault::kNotOurs},
      {"velmark:/escp", 2, UriFault::kNoPrinter},
      {"velmark:/escp/elite", 2, UriFault::kNoPrinter},
      {"velmark:/escp/elite/", 2, UriFault::kNoPrinter},
      {"velmark://", 2, UriFault::kNoPrinter},
      {"velmark://u:p@", 2, UriFault::kNoPrinter},
      {"velmark:/escp/elite/socket", 2, UriFault::kBadScheme},
      {"velmark:/escp/elite/:x", 2, UriFault::kBadScheme},
      {"velmark:/escp/elite/9p://h", 2, UriFault::kBadScheme},
      {"velmark:/escp/elite/so_cket://h", 2, UriFault::kBadScheme},
      {"velmark:/escp/elite/../x:y", 2, UriFault::kBadScheme},
      {"velmark:/escp/elite/" + std::string(kSchemeCapacity + 1, 'a') + ":x", 2,
       UriFault::kBadScheme},
      {"velmark:/escp/elite/ipp//user:secret@host/", 2, UriFault::kBadScheme},
      {"velmark:/escp/elite/velmark:/escp/elite/socket://h", 2,
       UriFault::kPrinterIsOurs},
      {"velmark:/escp/elite/VELMARK:/escp/elite/socket://h", 2,
       UriFault::kPrinterIsOurs},
      {"velmark:/escp/elite/FONTLOOM:/a:a/socket://h", 2,
       UriFault::kPrinterIsTheOther},
      {"velmark:/native//fontloom:/a:a/socket://h", 2,
       UriFault::kPrinterIsTheOther},
      // Credentials where the server shows them: with a host in our
      // authority, or bytes that credentials cannot hold there; or in
      // the parts.
      {"velmark://user:secret@host/escp/elite/socket://h", 2,
       UriFault::kCredentialsOutOfPlace},
      {"velmark://user:se cret@/escp/elite/socket://h", 2,
       UriFault::kCredentialsOutOfPlace},
      {"velmark://user:secret%4@/escp/elite/socket://h", 2,
       UriFault::kCredentialsOutOfPlace},
      {"velmark://us@er:secret@/escp/elite/socket://h", 2,
       UriFault::kCredentialsOutOfPlace},
      {"velmark:/user:secret@/elite/socket://h", 2,
       UriFault::kCredentialsOutOfPlace},
      {"velmark:/escp/user:secret%40/socket://h", 2,
       UriFault::kCredentialsOutOfPlace},
      // In the printer's URI itself, however it is written.
      {"velmark:/escp/elite/ipp://user:secret@host/x", 2,
       UriFault::kPrinterHasCredentials},
      {"velmark:/escp/elite/smb://user@host/x", 2,
       UriFault::kPrinterHasCredentials},
      {"velmark:/escp/elite/ipp:/user:secret@host/x", 2,
       UriFault::kPrinterHasCredentials},
      {"velmark://a:b@/escp/elite/ipp://user:secret@host/x", 2,
       UriFault::kPrinterHasCredentials},
      {"velmark://user:secret@/escp/elite/parallel:/dev/lp0", 2,
       UriFault::kNoHostForCredentials},
  };
  for (const Case& c : cases) {
    DeviceUri parsed;
    EXPECT_EQ(ParseDeviceUri(c.uri, "velmark", c.parts, parsed), c.fault)
        << c.uri;
    EXPECT_FALSE(UriFaultText(c.fault).empty());
  }
}

TEST(DeviceUriTest, WhatCouldBeCredentialsIsNeverShown) {
  struct Case {
    std::string uri, shown;
  } cases[] = {
      {"socket://192.0.2.7:9100", "socket://192.0.2.7:9100"},
      {"velmark://user:secret@/escp/elite/ipp://host/x",
       "velmark://***@/escp/elite/ipp://host/x"},
      {"velmark://u:p@/escp//ipp://v:q@h/",
       "velmark://***@/escp//ipp://***@h/"},
      // However malformed: a slash missing, a slash in the password, all
      // slashes missing, an '@' in the password.
      {"velmark:/escp/elite/ipp//user:secret@host/",
       "velmark:/escp/elite/ipp//***@host/"},
      {"velmark:/escp/elite/ipp:/us/er:se/cret@host/",
       "velmark:/escp/elite/ipp:/***@host/"},
      {"velmark:/user:secret@/escp/x", "velmark:/***@/escp/x"},
      {"ipp:user:secret@host", "***@host"},
      {"lpd://user:p@ss@host/q", "lpd://***@***@host/q"},
  };
  for (const Case& c : cases) {
    ShownUri shown;
    HideCredentials(c.uri, shown);
    EXPECT_EQ(shown.view(), c.shown) << c.uri;
  }
}

TEST(DeviceUriTest, APrintersCredentialsMoveIntoTheQueuesOwnAuthority) {
  struct Case {
    std::string uri, scheme;
    std::size_t parts;
    std::string form;
  } cases[] = {
      {"velmark:/escp/elite/ipp://user:secret@host/printers/q", "velmark", 2,
       "velmark://USER:PASSWORD@/escp/elite/ipp://host/printers/q"},
      {"velmark://a:b@/escp//smb://user@host", "velmark", 2,
       "velmark://USER:PASSWORD@/escp//smb://host"},
      {"velmark:/escp/elite/ipp:/user:secret@host/x", "velmark", 2,
       "velmark://USER:PASSWORD@/escp/elite/ipp:/host/x"},
      {"fontloom:/a:c/lpd://a@b@host?x=@", "fontloom", 1,
       "fontloom://USER:PASSWORD@/a:c/lpd://host?x=@"},
      {"fontloom://lpd://user:secret@h/q", "fontloom", 1,
       "fontloom://USER:PASSWORD@//lpd://h/q"},
  };
  for (const Case& c : cases) {
    DeviceUri parsed;
    ASSERT_EQ(ParseDeviceUri(c.uri, c.scheme, c.parts, parsed),
              UriFault::kPrinterHasCredentials)
        << c.uri;
    ShownUri shown;
    WithOwnCredentials(c.scheme, parsed, shown);
    EXPECT_EQ(shown.view(), c.form) << c.uri;
  }
}

TEST(DeviceUriTest, CredentialsGoAfterThePrintersScheme) {
  EXPECT_EQ(CredentialsPlace("ipp://host/x"), 6u);
  EXPECT_EQ(CredentialsPlace("socket://[::1]:9100"), 9u);
  EXPECT_EQ(CredentialsPlace("parallel:/dev/lp0"), std::string_view::npos);
  EXPECT_EQ(CredentialsPlace("serial:ttyS0"), std::string_view::npos);
}

}  // namespace
}  // namespace print_backend
