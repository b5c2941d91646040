// Bytes for tests to send, compared so that a difference says where it
// is, and text quoted for the shell.
#ifndef TESTING_BYTES_H_
#define TESTING_BYTES_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace printer_testing {

// Bytes that any conversion on the way would change: every byte value,
// NUL, ESC, CR, LF, FF and runs of them, in a sequence that does not
// repeat, so that a piece lost, doubled or moved shows where it is.
std::string bytes_to_print(std::size_t size, unsigned seed = 1);

// Compares long byte strings: on a difference, their sizes and the first
// offset where they differ, with the bytes around it on both sides.
::testing::AssertionResult same_bytes(const std::string& expected,
                                      const std::string& actual);

// text with every whole record taken out, and how many there were: what is
// left of a file that other runs appended their records to.
std::string without_records(const std::string& text, const std::string& record,
                            std::size_t& records);
// How many of text's records stand between bytes of the rest: appended
// while another writer was in the middle of its own, not before it began
// or after it ended.
std::size_t records_between(const std::string& text, const std::string& record);

// text quoted for /bin/sh, as one word.
std::string shell_word(const std::string& text);

}  // namespace printer_testing

#endif  // TESTING_BYTES_H_
