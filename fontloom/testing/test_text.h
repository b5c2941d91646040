// fontloom's oracle for its tests and its fuzzer: the test text as the
// destination receives it, the bytes of every menu item, the screen's
// control sequences and the usage, written out here on their own instead
// of taken from the program's tables.
#ifndef FONTLOOM_TESTING_TEST_TEXT_H_
#define FONTLOOM_TESTING_TEST_TEXT_H_

#include <map>
#include <string>
#include <utility>

namespace fontloom::test {

inline const std::string kCls = "\x1b[2J\x1b[H";
inline const std::string kPromptRow = "\x1b[13;1H\x1b[0K";
inline const std::string kStatusRow = "\x1b[14;1H\x1b[0K";

inline const std::string kUsage =
    "usage: fontloom [-o DEST] [-s SETTING[,SETTING...]]... [-p FILE]...\n"
    "       fontloom -h | -V\n";

inline const std::string kTestText =
    "This is a test of the Font/Format that you selected\r\n"
    "Take note of the <V> selection on the page parameter menu\r\n"
    "It can be used to store the result of your Font/Format selections\r\n"
    "in a file.  A simple COPY <filename> <device> statement could\r\n"
    "then be used to send the stored information to the LaserJet.\r\n"
    "This would allow you to call frequently used Font/Format\r\n"
    "files outside this utility\r\n\f";

// The selections of menus A and B, A to E.
inline const std::string kMenuASequences[] = {
    "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s1b3T",
    "\x1b&l0O\x1b(8U\x1b(s0p10h12v1s-1b3T",
    "\x1b&l1O\x1b(8U\x1b(s0p16.66h8.5v0s-1b0T",
    "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s0b3T",
    "\x1b&l1O\x1b(8U\x1b(s0p10h12v0s0b3T",
};
inline const std::string kMenuBSequences[] = {
    "\x1b&l0O\x1b(0U\x1b(s1p14.4v0s1b4T", "\x1b&l0O\x1b(0U\x1b(s1p10v0s0b5T",
    "\x1b&l0O\x1b(0U\x1b(s1p10v0s1b5T",   "\x1b&l0O\x1b(0U\x1b(s1p10v1s0b5T",
    "\x1b&l0O\x1b(0U\x1b(s1p8.0v0s-1b5T",
};

// Menu P's value items by key: the bytes around the value.
inline const std::map<int, std::pair<std::string, std::string>> kValueItems{
    {'A', {"\x1b&l", "P"}}, {'B', {"\x1b&l", "F"}}, {'C', {"\x1b&l", "E"}},
    {'D', {"\x1b&a", "L"}}, {'E', {"\x1b&a", "M"}}, {'G', {"\x1b&l", "D"}},
    {'H', {"\x1b&l", "C"}}, {'K', {"\x1b&p", "X"}}, {'P', {"\x1b&l", "X"}},
    {'R', {"\x1b&l", "H"}}, {'U', {"\x1b&k", "G"}},
};
// Its fixed items by key: what they send.
inline const std::map<int, std::string> kFixedItems{
    {'F',
     "\x1b"
     "9"},
    {'I', "\x1bY"},
    {'J', "\x1bZ"},
    {'L', "\x1b&l1L"},
    {'M', "\x1b&l0L"},
    {'N', "\x1b&s0C"},
    {'O', "\x1b&s1C"},
    {'S',
     "\x1b"
     "E"},
    {'T', "\x1bz"},
};

}  // namespace fontloom::test

#endif  // FONTLOOM_TESTING_TEST_TEXT_H_
