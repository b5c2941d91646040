// The case fold of velmark's core, for the words it is given: ASCII only,
// so that no locale can change what a word means. (The command line folds
// the names of command sets with the device library's fold, which the
// core does not include.)
#ifndef VELMARK_ASCII_CASE_H_
#define VELMARK_ASCII_CASE_H_

namespace velmark {

constexpr char LowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace velmark

#endif  // VELMARK_ASCII_CASE_H_
