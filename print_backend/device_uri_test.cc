#include "print_backend/device_uri.h"

#include <gtest/gtest.h>

#include <string>

namespace print_backend {
namespace {

TEST(DeviceUriTest, PartsAndThePrinterUriByteForByte) {
  struct Case {
    std::string uri, scheme;
    std::size_t parts;
    std::string first, second, printer, printer_scheme;
  } cases[] = {
      {"velmark:/escp/compressed,8lpi/socket://192.0.2.7:9100", "velmark", 2,
       "escp", "compressed,8lpi", "socket://192.0.2.7:9100", "socket"},
      {"velmark:/native/elite/parallel:/dev/lp0", "velmark", 2, "native",
       "elite", "parallel:/dev/lp0", "parallel"},
      {"velmark:/escp//usb://Maker/Model?serial=A1", "velmark", 2, "escp", "",
       "usb://Maker/Model?serial=A1", "usb"},
      {"fontloom:/a:c,copies=2/socket://192.0.2.8", "fontloom", 1,
       "a:c,copies=2", "", "socket://192.0.2.8", "socket"},
      {"fontloom:/page-length=66,left-margin=5/lpd://host/queue", "fontloom", 1,
       "page-length=66,left-margin=5", "", "lpd://host/queue", "lpd"},
      {"fontloom://x-my.back+end:%20/a b", "fontloom", 1, "", "",
       "x-my.back+end:%20/a b", "x-my.back+end"},
  };
  for (const Case& c : cases) {
    DeviceUri parsed;
    ASSERT_EQ(ParseDeviceUri(c.uri, c.scheme, c.parts, parsed), UriFault::kNone)
        << c.uri;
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
      {"velmark:/escp/elite/socket", 2, UriFault::kBadScheme},
      {"velmark:/escp/elite/:x", 2, UriFault::kBadScheme},
      {"velmark:/escp/elite/9p://h", 2, UriFault::kBadScheme},
      {"velmark:/escp/elite/so_cket://h", 2, UriFault::kBadScheme},
      {"velmark:/escp/elite/../x:y", 2, UriFault::kBadScheme},
      {"velmark:/escp/elite/" + std::string(kSchemeCapacity + 1, 'a') + ":x", 2,
       UriFault::kBadScheme},
      {"velmark:/escp/elite/velmark:/escp/elite/socket://h", 2,
       UriFault::kPrinterIsOurs},
      {"velmark:/escp/elite/FONTLOOM:/a:a/socket://h", 2,
       UriFault::kPrinterIsOurs},
  };
  for (const Case& c : cases) {
    DeviceUri parsed;
    EXPECT_EQ(ParseDeviceUri(c.uri, "velmark", c.parts, parsed), c.fault)
        << c.uri;
    EXPECT_FALSE(UriFaultText(c.fault).empty());
  }
}

TEST(DeviceUriTest, CredentialsAreLeftOutOfWhatIsShown) {
  struct Case {
    std::string uri, shown;
  } cases[] = {
      {"socket://192.0.2.7:9100", "socket://192.0.2.7:9100"},
      {"ipp://user:secret@host/printers/q", "ipp://host/printers/q"},
      {"lpd://a@b@host?x=@", "lpd://host?x=@"},
      {"smb://user@host", "smb://host"},
      {"parallel:/dev/lp0", "parallel:/dev/lp0"},
      {"usb://Maker/Model?serial=A1@2", "usb://Maker/Model?serial=A1@2"},
  };
  for (const Case& c : cases) {
    std::string out(c.uri.size(), '\0');
    out.resize(WithoutCredentials(c.uri, out.data()));
    EXPECT_EQ(out, c.shown) << c.uri;
  }
}

}  // namespace
}  // namespace print_backend
