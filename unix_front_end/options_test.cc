/*
 * Runs OptionReader over whole command lines and compares everything it met, in order, with the
 * expected lines. Read turns each step into a string: it calls Next until the end or a refusal, so
 * one comparison covers the options, their values, the operands and what follows "--". The later
 * tests lay out the usage and the help from the same table, and check how a refusal is put
 * together, including the one BindOutput fills in.
 */
#include "unix_front_end/options.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "testing/program_run.h"
#include "unix_front_end/front_end.h"
#include "unix_front_end/help.h"

namespace unix_front_end {
namespace {

// The rows with a usage part go on the first usage line, and the two without stand alone on the
// second. The line break in the purpose of -o makes the help indent a further line.
constexpr auto kTable = std::to_array<Option>({
    {'o', "output", "DEST", "a destination", "[-o DEST]",
     "send to DEST\nor to standard output"},
    {'q', "quiet", "", "", "[-q]", "say nothing"},
    {'h', "help", "", "", "", "show this help"},
    {'V', "version", "", "", "", "show the version"},
});

// What the reader meets, one line for each: "-o=VALUE" as spelled, "x"
// for an operand, "end: rest..." and "refused: line".
std::vector<std::string> Read(const std::vector<std::string>& arguments) {
  // The reader sees its arguments in place, so these pointers and the strings behind them must
  // last until Read returns.
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments)
    pointers.push_back(argument.c_str());
  OptionReader reader(kTable, pointers);
  std::vector<std::string> met;
  for (;;) {
    // New for each step, so that a refusal holds only what this call of Next put in it.
    Refusal refusal;
    switch (reader.Next(refusal)) {
      case Met::kOption:
        met.push_back(std::string(reader.spelled()) +
                      (reader.option().takes_value()
                           ? "=" + std::string(reader.value())
                           : ""));
        // Goes on with the loop around the switch; only the end and the refusals leave it.
        continue;
      case Met::kOperand:
        met.push_back(reader.operand());
        continue;
      case Met::kEnd: {
        std::string end = "end:";
        for (const char* rest : reader.rest()) end += std::string(" ") + rest;
        met.push_back(end);
        return met;
      }
      case Met::kRefused:
      // TakeValue has already written the whole refusal for a missing value, so both kinds are
      // rendered alike.
      case Met::kNoValue: {
        RefusalText text;
        RenderRefusal("prog", refusal, "(usage)\n", text);
        met.push_back("refused: " + std::string(text.view()));
        return met;
      }
    }
  }
}

using Met_ = std::vector<std::string>;

// An option without a value lets its group go on, and one with a value takes all that is left:
// "-qofile" is -q, then -o with "file". A value that is the next argument is taken whatever it
// looks like, even "-q", "--" or an empty one. "--output=" has an empty value of its own and takes
// no further argument.
TEST(OptionReaderTest, ReadsLettersGroupedJoinedAndLong) {
  struct Case {
    std::vector<std::string> arguments;
    Met_ met;
  } cases[] = {
      {{}, {"end:"}},
      {{"-q"}, {"-q", "end:"}},
      {{"-qVh"}, {"-q", "-V", "-h", "end:"}},
      {{"-qofile", "x"}, {"-q", "-o=file", "x", "end:"}},
      {{"-qo", "file"}, {"-q", "-o=file", "end:"}},
      {{"-o", "-q"}, {"-o=-q", "end:"}},
      {{"-o", ""}, {"-o=", "end:"}},
      {{"-oq"}, {"-o=q", "end:"}},
      {{"--output=a=b"}, {"--output=a=b", "end:"}},
      {{"--output="}, {"--output=", "end:"}},
      {{"--output", "--"}, {"--output=--", "end:"}},
      {{"--quiet", "--help"}, {"--quiet", "--help", "end:"}},
      // Operands are handed on where they are met.
      {{"x", "-q", "y"}, {"x", "-q", "y", "end:"}},
      {{""}, {"", "end:"}},
      // "--" ends the options; the rest is the program's.
      {{"-q", "--", "-q", "--"}, {"-q", "end: -q --"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Read(c.arguments), c.met)
        << printer_testing::shown_arguments(c.arguments);
}

// Letters before the wrong one have already been met, so "-qx" gives -q and then the refusal. Long
// names must match whole and in case, so "--out" is not taken for --output. "--quiet=1" is refused
// because -q takes no value, and it is shown with its "=1".
TEST(OptionReaderTest, RefusesWhatIsNoOptionOfTheTable) {
  const std::string usage = "(usage)\n";
  struct Case {
    std::vector<std::string> arguments;
    Met_ met;
  } cases[] = {
      {{"-"}, {"refused: prog: unknown option '-'\n" + usage}},
      {{"-x"}, {"refused: prog: unknown option '-x'\n" + usage}},
      {{"-qx"}, {"-q", "refused: prog: unknown option '-x'\n" + usage}},
      {{"-q\x1b"}, {"-q", "refused: prog: unknown option '-\\x1b'\n" + usage}},
      {{"---"}, {"refused: prog: unknown option '---'\n" + usage}},
      {{"--out"}, {"refused: prog: unknown option '--out'\n" + usage}},
      {{"--Quiet"}, {"refused: prog: unknown option '--Quiet'\n" + usage}},
      {{"--quiet=1"}, {"refused: prog: unknown option '--quiet=1'\n" + usage}},
      {{"-o"}, {"refused: prog: option '-o' needs a destination\n" + usage}},
      {{"-qo"},
       {"-q", "refused: prog: option '-o' needs a destination\n" + usage}},
      {{"--output"},
       {"refused: prog: option '--output' needs a destination\n" + usage}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Read(c.arguments), c.met)
        << printer_testing::shown_arguments(c.arguments);
}

// "-o, --output=DEST" is 17 characters, so a width of 18 leaves one blank before the text. Further
// lines are indented by 20, the width and the two blanks that begin each line.
TEST(OptionReaderTest, HelpIsLaidOutFromTheTable) {
  std::string text;
  auto write = [&](std::string_view piece) { text += piece; };
  WriteUsage(write, "prog", kTable, "[WORD...]");
  WriteOptionLines(write, kTable, 18);
  EXPECT_EQ(text,
            "usage: prog [-o DEST] [-q] [WORD...]\n"
            "       prog -h | -V\n"
            "  -o, --output=DEST send to DEST\n"
            "                    or to standard output\n"
            "  -q, --quiet       say nothing\n"
            "  -h, --help        show this help\n"
            "  -V, --version     show the version\n");
}

TEST(RefusalTest, HeldReasonIsShownAndTheUsageOnlyWhenWanted) {
  Refusal refusal;
  std::string reason = "no such thing";
  refusal.Text("output ").Typed("x\ny").Text(": ").Held(reason);
  reason = "changed";  // held, not seen in place
  RefusalText text;
  RenderRefusal("prog", refusal, "(usage)\n", text);
  EXPECT_EQ(text.view(), "prog: output 'x\\ny': no such thing\n");
  refusal.with_usage = true;
  // The same text is rendered into again, and the line must appear once, not after the earlier
  // one.
  RenderRefusal("prog", refusal, "(usage)\n", text);
  EXPECT_EQ(text.view(), "prog: output 'x\\ny': no such thing\n(usage)\n");
}

// A name that can be bound leaves the refusal empty and is kept as given. One that cannot is
// quoted in the refusal, followed by the library's own reason; the usage is left out, as
// BindOutput does not ask for it.
TEST(RefusalTest, AnOutputNameIsCheckedAsTheDeviceLibraryOpensIt) {
  for (const char* name : {"memo.pcl", "-", "lpt1", "socket://host"}) {
    Refusal refusal;
    device_io::BoundName bound;
    EXPECT_TRUE(BindOutput(name, bound, refusal)) << name;
    EXPECT_EQ(refusal.size(), 0u) << name;
    EXPECT_STREQ(bound.given, name);
  }
  Refusal refusal;
  device_io::BoundName bound;
  ASSERT_FALSE(BindOutput("|lpr", bound, refusal));
  RefusalText text;
  RenderRefusal("prog", refusal, "(usage)\n", text);
  EXPECT_EQ(text.view(),
            "prog: output '|lpr': a command is bound to a device with its "
            "DEVICE_ variable\n");
}

}  // namespace
}  // namespace unix_front_end
