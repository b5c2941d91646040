/*
 * Cuts the codeset out of the deciding locale name and matches it in place, without copying the
 * string.
 */
#include "platform/text_locale.h"

#include <stdlib.h>

#include <string_view>

#include "device_io/ascii.h"

namespace fontloom {

bool locale_is_utf8(const char* lc_all, const char* lc_ctype,
                    const char* lang) {
  const char* chosen = nullptr;
  for (const char* value : {lc_all, lc_ctype, lang}) {
    if (value != nullptr && value[0] != '\0') {
      chosen = value;
      break;
    }
  }
  if (chosen == nullptr) return false;
  std::string_view name = chosen;
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name;
  codeset.remove_prefix(dot + 1);
  if (std::size_t at = codeset.find('@'); at != std::string_view::npos)
    codeset.remove_suffix(codeset.size() - at);
  std::string_view wanted = "UTF8";
  // Counts the letters matched so far: "utf-8" skips its hyphen and ends at 4, while "UTF-16"
  // fails where its 1 meets the 8.
  std::size_t at = 0;
  for (char c : codeset) {
    if (c == '-') continue;
    if (at == wanted.size() || device_io::AsciiUpper(c) != wanted[at])
      return false;
    ++at;
  }
  // A codeset that stops early, such as "UTF" or an empty one, has no mismatch but falls short of
  // 4.
  return at == wanted.size();
}

bool environment_is_utf8() {
  return locale_is_utf8(getenv("LC_ALL"), getenv("LC_CTYPE"), getenv("LANG"));
}

}  // namespace fontloom
