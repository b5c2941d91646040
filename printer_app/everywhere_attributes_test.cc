// libpappl 1.3's answers as they are mended: the cases a client on the
// loopback (the suite's) does not reach, from remote clients too.
#include "printer_app/everywhere_attributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace printer_app {
namespace {

// Gathers the values of every attribute called name, not just the first, so a repeated attribute
// shows up as extra values. An absent attribute gives an empty list.
std::vector<std::string> Values(ipp_t* ipp, const char* name) {
  std::vector<std::string> values;
  for (ipp_attribute_t* attribute = ippFirstAttribute(ipp);
       attribute != nullptr; attribute = ippNextAttribute(ipp)) {
    if (ippGetName(attribute) == nullptr ||
        std::string(ippGetName(attribute)) != name)
      continue;
    for (int i = 0; i < ippGetCount(attribute); ++i) {
      // ippGetString gives null for integer and enum values, which are then turned into decimal
      // text, so a printer-up-time of 1 reads as "1".
      const char* text = ippGetString(attribute, i, nullptr);
      values.push_back(
          text != nullptr ? text : std::to_string(ippGetInteger(attribute, i)));
    }
  }
  return values;
}

// Each response starts with the same two security values, "none" and "tls", whatever its URIs are.
// The expected list has one value for each URI, in the URIs' order, so the first and last cases
// must lose a value and the middle one must keep both.
TEST(MendPrinterAttributesTest, TheSecurityOfEachUriAsTheUriIs) {
  struct Case {
    const char* who;
    std::vector<const char*> uris;
    std::vector<std::string> security;
  };
  const Case cases[] = {
      {"on the loopback", {"ipp://localhost:8000/ipp/print/dm"}, {"none"}},
      {"from elsewhere",
       {"ipp://host:8000/ipp/print/dm", "ipps://host:8000/ipp/print/dm"},
       {"none", "tls"}},
      {"with TLS alone", {"ipps://host:8000/ipp/print/dm"}, {"tls"}},
  };
  static const char* const libpappls[] = {"none", "tls"};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.who);
    ipp_t* response = ippNew();
    ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_KEYWORD,
                  "uri-security-supported", 2, nullptr, libpappls);
    ippAddStrings(response, IPP_TAG_PRINTER, IPP_TAG_URI,
                  "printer-uri-supported", static_cast<int>(each.uris.size()),
                  nullptr, each.uris.data());
    MendPrinterAttributes(response);
    EXPECT_EQ(Values(response, "uri-security-supported"), each.security);
    ippDelete(response);
  }
}

// Three copies of the language attribute stand for a printer's later answer, and Values would
// return "en" three times if the repeats stayed. The up-time of 0 must be raised to 1 in the same
// call. There are no URIs here, so the security step is passed over.
TEST(MendPrinterAttributesTest, OneListOfLanguagesAndAPrinterUpAtOnce) {
  ipp_t* response = ippNew();
  for (int copy = 0; copy < 3; ++copy)
    ippAddString(response, IPP_TAG_PRINTER, IPP_TAG_LANGUAGE,
                 "printer-strings-languages-supported", nullptr, "en");
  ippAddInteger(response, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "printer-up-time",
                0);
  MendPrinterAttributes(response);
  EXPECT_EQ(Values(response, "printer-strings-languages-supported"),
            std::vector<std::string>{"en"});
  EXPECT_EQ(Values(response, "printer-up-time"), std::vector<std::string>{"1"});
  ippDelete(response);
}

// The reason is expected only for the job that is both held and asked to be. For the pending jobs
// an empty list shows that no job-state-reasons attribute was added.
TEST(MendJobAttributesTest, AJobHeldAtItsCreationSaysWhy) {
  struct Case {
    const char* hold;  // the request's job-hold-until, or none
    ipp_jstate_t state;
    std::vector<std::string> reasons;
  };
  const Case cases[] = {
      {"indefinite", IPP_JSTATE_HELD, {"job-hold-until-specified"}},
      {"no-hold", IPP_JSTATE_PENDING, {}},
      {nullptr, IPP_JSTATE_PENDING, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.hold != nullptr ? each.hold : "no job-hold-until");
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    // A null hold leaves the attribute out of the request altogether, which differs from sending
    // "no-hold".
    if (each.hold != nullptr)
      ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "job-hold-until",
                   nullptr, each.hold);
    ipp_t* response = ippNew();
    ippAddInteger(response, IPP_TAG_JOB, IPP_TAG_ENUM, "job-state", each.state);
    MendJobAttributes(request, response);
    EXPECT_EQ(Values(response, "job-state-reasons"), each.reasons);
    ippDelete(request);
    ippDelete(response);
  }
}

}  // namespace
}  // namespace printer_app
