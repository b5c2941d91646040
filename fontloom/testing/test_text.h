// The test text as the destination receives it, the screen's control
// sequences and the usage, written out for the tests on their own instead
// of taken from the program's texts.
#ifndef FONTLOOM_TESTING_TEST_TEXT_H_
#define FONTLOOM_TESTING_TEST_TEXT_H_

#include <string>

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

}  // namespace fontloom::test

#endif  // FONTLOOM_TESTING_TEST_TEXT_H_
