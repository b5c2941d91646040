// The one case fold of velmark's words and command-set names: ASCII only,
// so that no locale can change what a word means.
#ifndef VELMARK_ASCII_CASE_H_
#define VELMARK_ASCII_CASE_H_

namespace velmark {

constexpr char LowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace velmark

#endif  // VELMARK_ASCII_CASE_H_
