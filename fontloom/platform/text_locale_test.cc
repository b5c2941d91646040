/*
 * Runs a table of variable combinations through locale_is_utf8, passing the values directly so
 * that the process's own environment plays no part.
 */
#include "platform/text_locale.h"

#include <gtest/gtest.h>

namespace fontloom {
namespace {

TEST(TextLocaleTest, FirstVariableSetDecides) {
  // The variables stand in order of precedence: "C" in an earlier one beats "C.UTF-8" in a later
  // one, as a name without a codeset still decides.
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "en_US.utf8", true},
      {nullptr, nullptr, "de_DE.UTF-8@euro", true},
      {nullptr, nullptr, "en_US", false},  // ISO 8859-1 there
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "en_US.ISO-8859-15", false},
      {nullptr, nullptr, "en_US.UTF-16", false},
      {"C", nullptr, "C.UTF-8", false},
      {nullptr, "C", "C.UTF-8", false},
      {"", "", "C.UTF-8", true},  // empty counts as unset
      {"C.UTF-8", "C", "C", true},
      {nullptr, "fr_FR.UTF-8", "C", true},
  };
  for (const Case& c : cases) {
    // Null is shown as a dash, as a null char pointer must not be streamed.
    EXPECT_EQ(locale_is_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-")
        << " " << (c.lang ? c.lang : "-");
  }
}

}  // namespace
}  // namespace fontloom
