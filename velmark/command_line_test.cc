#include "command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace velmark {
namespace {

const std::string kUsage =
    "usage: velmark [-e native|escp] [WORD...]\n"
    "       velmark -h | -V\n";

struct Parsed {
  Request request;
  CommandSetId set;
  std::vector<std::string> words;
  std::string complaint;
};

Parsed Parse(const std::vector<std::string>& arguments,
             const std::string& variable = "") {
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments)
    pointers.push_back(argument.c_str());
  CommandLine line = ParseCommandLine(pointers, variable);
  Parsed parsed{
      line.request, line.command_set, {}, std::string(line.complaint.view())};
  for (const char* word : line.words) parsed.words.emplace_back(word);
  return parsed;
}

std::string Shown(const std::vector<std::string>& arguments,
                  const std::string& variable) {
  std::string shown = "[" + variable + "]";
  for (const std::string& argument : arguments) shown += " '" + argument + "'";
  return shown;
}

TEST(CommandLineTest, OptionsBeforeTheFirstWordChooseTheSet) {
  struct Case {
    std::vector<std::string> arguments;
    std::string variable;
    CommandSetId set;
    std::vector<std::string> words;
  } cases[] = {
      {{}, "", kNativeSet, {}},
      {{"pica", "elite"}, "", kNativeSet, {"pica", "elite"}},
      {{"-e", "escp", "pica"}, "", kEscpSet, {"pica"}},
      {{"-eescp", "pica"}, "", kEscpSet, {"pica"}},
      {{"--emulation=escp", "pica"}, "", kEscpSet, {"pica"}},
      {{"--emulation", "escp", "pica"}, "", kEscpSet, {"pica"}},
      {{"-e", "ESCP"}, "", kEscpSet, {}},
      {{"--emulation=EscP"}, "", kEscpSet, {}},
      {{"-e", "escp", "-e", "Native", "x"}, "", kNativeSet, {"x"}},
      // -- ends the options; what follows is words, even "-e".
      {{"--", "-e", "escp"}, "", kNativeSet, {"-e", "escp"}},
      {{"-e", "escp", "--", "--help"}, "", kEscpSet, {"--help"}},
      {{"--", "--"}, "", kNativeSet, {"--"}},
      // After the first word every argument is a word.
      {{"pica", "-e", "escp"}, "", kNativeSet, {"pica", "-e", "escp"}},
      {{"pica", "--help", "-x"}, "", kNativeSet, {"pica", "--help", "-x"}},
      {{"", "-h"}, "", kNativeSet, {"", "-h"}},
      {{" -h"}, "", kNativeSet, {" -h"}},
      // The variable names the set when no option does.
      {{"pica"}, "escp", kEscpSet, {"pica"}},
      {{}, "ESCP", kEscpSet, {}},
      {{"-e", "native"}, "escp", kNativeSet, {}},
      {{"-e", "escp"}, "native", kEscpSet, {}},
      {{"-e", "native", "pica"}, "bogus", kNativeSet, {"pica"}},
      {{"--", "pica"}, "escp", kEscpSet, {"pica"}},
  };
  for (const Case& c : cases) {
    Parsed parsed = Parse(c.arguments, c.variable);
    std::string shown = Shown(c.arguments, c.variable);
    EXPECT_EQ(parsed.request, Request::kRun) << shown;
    EXPECT_EQ(parsed.set, c.set) << shown;
    EXPECT_EQ(parsed.words, c.words) << shown;
    EXPECT_EQ(parsed.complaint, "") << shown;
  }
}

TEST(CommandLineTest, HelpAndVersionEndTheReadingWhereTheyAreMet) {
  struct Case {
    std::vector<std::string> arguments;
    std::string variable;
    Request request;
  } cases[] = {
      {{"-h"}, "", Request::kHelp},
      {{"--help"}, "", Request::kHelp},
      {{"-h", "-x"}, "", Request::kHelp},
      {{"-h", "pica"}, "", Request::kHelp},
      {{"-e", "escp", "-h"}, "", Request::kHelp},
      {{"-hV"}, "", Request::kHelp},
      {{"-hx"}, "", Request::kHelp},
      {{"-h"}, "bogus", Request::kHelp},
      {{"-V"}, "", Request::kVersion},
      {{"--version"}, "", Request::kVersion},
      {{"-Vh"}, "", Request::kVersion},
      {{"-Vx"}, "", Request::kVersion},
      {{"--version", "--help"}, "", Request::kVersion},
      {{"-V"}, "bogus", Request::kVersion},
      // Refused before the help is reached.
      {{"-x", "-h"}, "", Request::kRefused},
      {{"-xh"}, "", Request::kRefused},
      {{"-e", "bogus", "-h"}, "", Request::kRefused},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parse(c.arguments, c.variable).request, c.request)
        << Shown(c.arguments, c.variable);
  }
}

TEST(CommandLineTest, RefusalsSayWhatWasWrong) {
  const std::string sets = " (native, escp)\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string variable;
    std::string complaint;
  } cases[] = {
      {{"-x"}, "", "velmark: unknown option '-x'\n" + kUsage},
      {{"-"}, "", "velmark: unknown option '-'\n" + kUsage},
      {{"-", "pica"}, "", "velmark: unknown option '-'\n" + kUsage},
      {{"-xV"}, "", "velmark: unknown option '-x'\n" + kUsage},
      {{"---"}, "", "velmark: unknown option '---'\n" + kUsage},
      {{"--bogus"}, "", "velmark: unknown option '--bogus'\n" + kUsage},
      {{"--emul", "escp"}, "", "velmark: unknown option '--emul'\n" + kUsage},
      {{"--HELP"}, "", "velmark: unknown option '--HELP'\n" + kUsage},
      {{"-H"}, "", "velmark: unknown option '-H'\n" + kUsage},
      {{"--help=yes"}, "", "velmark: unknown option '--help=yes'\n" + kUsage},
      {{"-e"}, "", "velmark: option '-e' needs a command set" + sets + kUsage},
      {{"--emulation"},
       "",
       "velmark: option '--emulation' needs a command set" + sets + kUsage},
      {{"-e", "x"}, "", "velmark: unknown command set 'x'" + sets},
      {{"-ex"}, "", "velmark: unknown command set 'x'" + sets},
      {{"-e", "esc/p"}, "", "velmark: unknown command set 'esc/p'" + sets},
      {{"-e", ""}, "", "velmark: unknown command set ''" + sets},
      {{"--emulation="}, "", "velmark: unknown command set ''" + sets},
      {{"--emulation", "pica"},
       "",
       "velmark: unknown command set 'pica'" + sets},
      {{"-e", "escp", "-e", "x"},
       "",
       "velmark: unknown command set 'x'" + sets},
      {{},
       "bogus",
       "velmark: VELMARK_EMULATION: unknown command set 'bogus'" + sets},
      {{"pica"},
       "escp ",
       "velmark: VELMARK_EMULATION: unknown command set 'escp '" + sets},
      // What was typed cannot forge a line, nor make one endless.
      {{"-e", "a\nvelmark: b\t\x7f"},
       "",
       "velmark: unknown command set 'a\\x0avelmark: b\\x09\\x7f'" + sets},
      {{"--" + std::string(100, 'x')},
       "",
       "velmark: unknown option '--" + std::string(62, 'x') + "...'\n" +
           kUsage},
      {{"-e", std::string(63, 'x') + "\xc3\xa9\xc3\xa9"},
       "",
       "velmark: unknown command set '" + std::string(63, 'x') +
           "\xc3\xa9...'" + sets},
  };
  for (const Case& c : cases) {
    Parsed parsed = Parse(c.arguments, c.variable);
    std::string shown = Shown(c.arguments, c.variable);
    EXPECT_EQ(parsed.request, Request::kRefused) << shown;
    EXPECT_EQ(parsed.complaint, c.complaint) << shown;
  }
}

TEST(CommandLineTest, WordsAreJoinedBySingleBlanksUpTo255Characters) {
  struct Case {
    std::vector<std::string> words;
    bool fits;
    std::string text;
  } cases[] = {
      {{}, true, ""},
      {{"pica"}, true, "pica"},
      {{"pica", "elite"}, true, "pica elite"},
      {{"", "pica", ""}, true, " pica "},
      {{"pica  elite"}, true, "pica  elite"},
      {{std::string(255, 'x')}, true, std::string(255, 'x')},
      {{std::string(254, 'x'), ""}, true, std::string(254, 'x') + " "},
      {{std::string(256, 'x')}, false, ""},
      {{std::string(255, 'x'), ""}, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<const char*> pointers;
    for (const std::string& word : c.words) pointers.push_back(word.c_str());
    CommandText text;
    EXPECT_EQ(JoinWords(pointers, text), c.fits) << c.words.size();
    if (c.fits) {
      EXPECT_EQ(text.view(), c.text);
    }
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(CommandLineTest, HelpShowsUsageOptionsSetsAndEveryWordInOrder) {
  HelpText help;
  FormatHelp(help);
  std::string text(help.view());
  EXPECT_EQ(text.rfind(kUsage, 0), 0u) << text;
  ASSERT_TRUE(text.ends_with("velmark(1).\n")) << text;  // nothing cut off
  std::vector<std::string> lines = Lines(text);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;

  // Each wanted line begins with the first text and holds the second,
  // and they come in this order.
  const std::pair<std::string, std::string> wanted[] = {
      {"  -e, --emulation=SET", "command set SET"},
      {"  -h, --help", "help"},
      {"  -V, --version", "version"},
      {"  native  ", "default"},
      {"  escp    ", "ESC/P"},
      {"  10cpi, pica ", "10 characters per inch set."},
      {"  12cpi, elite ", "12 characters per inch set."},
      {"  17cpi, compressed ", "17 characters per inch set."},
      {"  correspondence, letter ", "Correspondence quality print selected."},
      {"  dataprocessing ", "Data processing mode selected."},
      {"  normal ", "Normal print selected."},
      {"  double ", "Double width print selected."},
      {"  emphasized ", "Half-dot emphasized print selected."},
      {"  enhanced ", "Half-dot enhanced print selected."},
      {"  6lpi ", "6 lines per inch set."},
      {"  8lpi ", "8 lines per inch set."},
      {"  clear ", "Printer modes reset to defaults."},
  };
  std::size_t at = 0;
  for (const auto& [start, holds] : wanted) {
    while (at < lines.size() && lines[at].rfind(start, 0) != 0) ++at;
    ASSERT_LT(at, lines.size()) << "no line '" << start << "' in order\n"
                                << text;
    EXPECT_NE(lines[at].find(holds), std::string::npos) << lines[at];
  }
}

}  // namespace
}  // namespace velmark
