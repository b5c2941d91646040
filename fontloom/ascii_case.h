// Case folding of the ASCII letters alone: keys and codeset names are
// ASCII, whatever the locale says of other bytes.
#ifndef FONTLOOM_ASCII_CASE_H_
#define FONTLOOM_ASCII_CASE_H_

namespace fontloom {

constexpr int upper_case(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

}  // namespace fontloom

#endif  // FONTLOOM_ASCII_CASE_H_
