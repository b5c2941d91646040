/*
 * Runs ParseSocketAddress over two tables, one of texts it accepts and one of texts it refuses,
 * each row with a fresh address and reason. Accepted rows compare the host and port as stored.
 * Refused rows compare the reason word for word, so a message changed in the parser has to change
 * here as well.
 */
#include "device_io/socket_address.h"

#include <gtest/gtest.h>

#include <string>

namespace device_io {
namespace {

TEST(SocketAddressTest, AddressesAndTheirDefaultPort) {
  // Exactly at the limit. With ":515" the whole text has 257 characters, which shows that the
  // limit counts the host alone.
  std::string longest(kMaxHostLength, 'h');
  struct Case {
    std::string text;
    std::string host, port;  // or else the reason
  } cases[] = {
      {"printer.example", "printer.example", "9100"},
      {"printer.example:9101", "printer.example", "9101"},
      {"printer.example:9101/", "printer.example", "9101"},
      {"printer.example/", "printer.example", "9100"},
      {"10.0.0.7", "10.0.0.7", "9100"},
      {"[2001:db8::7]:9101", "2001:db8::7", "9101"},
      {"[2001:db8::7]", "2001:db8::7", "9100"},
      {"2001:db8::7", "2001:db8::7", "9100"},
      {"p:1", "p", "1"},
      {"p:65535", "p", "65535"},
      {"p:09100", "p", "9100"},
      {longest, longest, "9100"},
      {longest + ":515", longest, "515"},
  };
  for (const Case& c : cases) {
    SocketAddress address;
    Reason why;
    // ASSERT ends the test at the first refused row, since host and port mean nothing after a
    // refusal.
    ASSERT_TRUE(ParseSocketAddress(c.text, address, &why))
        << c.text << ": " << why.view();
    EXPECT_EQ(address.host.view(), c.host) << c.text;
    // Not always the text given: 09100 is expected as 9100, because the parser writes the port
    // anew from its number.
    EXPECT_EQ(address.port.view(), c.port) << c.text;
  }
}

TEST(SocketAddressTest, WhatIsNoAddressIsRefusedBeforeAnyConnection) {
  constexpr std::string_view kInvalidPort =
      "invalid port, not a number from 1 to 65535";
  struct Case {
    std::string text;
    std::string_view reason;
  } cases[] = {
      {"", "no printer host given"},
      {":9100", "no printer host given"},
      {"[]:9100", "no printer host given"},
      {"printer.example:", "empty port"},
      {"[::1]:", "empty port"},
      {"[::1", "unclosed bracket in the printer's address"},
      {"[::1]9100", "text after the closing bracket is no port"},
      {"p:0", kInvalidPort},
      {"p:65536", kInvalidPort},
      // PORT+65536 would wrap round to PORT, another printer's.
      {"p:74636", kInvalidPort},
      {"p:99999999999999999999", kInvalidPort},
      {"p:+9100", kInvalidPort},
      {"p:-1", kInvalidPort},
      {"p: 9100", kInvalidPort},
      {"p:9100x", kInvalidPort},
      {"p:ipp", kInvalidPort},
      {std::string(kMaxHostLength + 1, 'h'), "host name too long"},
      {std::string(300, 'h') + ":9100", "host name too long"},
  };
  for (const Case& c : cases) {
    SocketAddress address;
    Reason why;
    EXPECT_FALSE(ParseSocketAddress(c.text, address, &why)) << c.text;
    EXPECT_EQ(why.view(), c.reason) << c.text;
  }
}

}  // namespace
}  // namespace device_io
