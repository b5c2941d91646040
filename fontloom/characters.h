// Characters of typed text, as line editing and the screen count them: in
// UTF-8, one complete, well-formed sequence each, and any other byte one of
// its own; elsewhere one byte each.
#ifndef FONTLOOM_CHARACTERS_H_
#define FONTLOOM_CHARACTERS_H_

#include <cstddef>
#include <string_view>

namespace fontloom {

struct Characters {
  std::size_t count = 0;
  std::size_t last_start = 0;  // where the last one starts
};

Characters characters_of(std::string_view text, bool utf8);

}  // namespace fontloom

#endif  // FONTLOOM_CHARACTERS_H_
