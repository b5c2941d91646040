/*
 * Parses argument lists given as plain strings and compares the outcome, whole complaint texts
 * included, with tables of cases; the later tests check the joining of words and the help text.
 * Parse copies what the tests need out of the CommandLine, whose views do not outlast the call,
 * and renders a refusal without the escaping the real output gets. In the tables of arguments,
 * Shown labels a failed row.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "command_text.h"
#include "testing/program_run.h"
#include "velmark/testing/expected_output.h"
#include "velmark/testing/memory_device_system.h"

namespace velmark {
namespace {

// An owning copy of what the tests compare: the CommandLine itself points into an array that lives
// only as long as one call of Parse.
struct Parsed {
  Request request = Request::kRun;
  CommandSetId set = kNativeSet;
  std::vector<std::string> words;
  std::string complaint;  // as a plain rendering of the refusal shows it
  bool quiet = false;
  bool strict = false;
  bool output_named = false;
  std::string output;
  std::vector<std::string> files;
};

Parsed Parse(const std::vector<std::string>& arguments,
             const std::string& variable = "") {
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments)
    pointers.push_back(argument.c_str());
  CommandLine line = ParseCommandLine(pointers, variable);
  Parsed parsed;
  parsed.request = line.request;
  parsed.set = line.command_set;
  for (const char* word : line.words) parsed.words.emplace_back(word);
  parsed.quiet = line.quiet;
  parsed.strict = line.strict;
  parsed.output_named = line.output_named;
  // output is null while no -o was met, and a std::string cannot be made from null, so the flag is
  // asked first.
  parsed.output = line.output_named ? line.output : "";
  for (const char* file : line.print_files()) parsed.files.emplace_back(file);
  // complaint stays empty for any other request; the test of accepted lines relies on that.
  if (line.request == Request::kRefused) {
    const Refusal& refusal = line.refusal;
    parsed.complaint = "velmark: ";
    for (std::size_t i = 0; i < refusal.size(); ++i) {
      const Refusal::Piece& piece = refusal.piece(i);
      std::string shown(refusal.shown(piece));
      // Typed text gets quotes but no escapes here: a\nb keeps its line break, where RenderRefusal
      // would show it escaped.
      parsed.complaint +=
          piece.kind == Refusal::Kind::kTyped ? "'" + shown + "'" : shown;
    }
    parsed.complaint += "\n";
    // The usage is appended only for refusals that ask for it, so the tables also check which ones
    // do.
    if (refusal.with_usage) {
      UsageText usage;
      FormatUsage(usage);
      parsed.complaint += usage.view();
    }
  }
  return parsed;
}

// Labels a row with the variable as well as the arguments, since some rows differ in nothing else,
// such as -h with and without bogus.
std::string Shown(const std::vector<std::string>& arguments,
                  const std::string& variable) {
  return "[" + variable + "]" + printer_testing::shown_arguments(arguments);
}

// Follows the choice of set from its default through -e to the variable. With -e escp -e Native
// the second overwrites the first, whatever the case of its letters; with -e native a variable of
// bogus does no harm, since it is not looked up once an option has named a set.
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

// Letters and arguments are taken from the left and the first that ends the reading decides: -hx
// gives help because x is never reached, -xh is refused because x comes first. Help also wins over
// a bogus variable, which is looked up only once the options are done.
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

// Compares the complaint in full. Where the line has the wrong form, such as an unknown option or
// a missing value, the usage follows; where only a value is unknown, as in -e x, it does not. -e
// without a value gets both the names of the sets and the usage.
TEST(CommandLineTest, RefusalsSayWhatWasWrong) {
  // The names in table order, as EndWithSetNames adds them, with the line end that Parse puts
  // after every refusal.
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
      // What was typed, as it was: the platform shows it escaped.
      {{"-e", "a\nb"}, "", "velmark: unknown command set 'a\nb'" + sets},
      {{"-qx"}, "", "velmark: unknown option '-x'\n" + kUsage},
      {{"-qe"}, "", "velmark: option '-e' needs a command set" + sets + kUsage},
      {{"-o"}, "", "velmark: option '-o' needs a destination\n" + kUsage},
      {{"--output"},
       "",
       "velmark: option '--output' needs a destination\n" + kUsage},
      {{"-p"}, "", "velmark: option '-p' needs a file\n" + kUsage},
      {{"-q", "--print"},
       "",
       "velmark: option '--print' needs a file\n" + kUsage},
      {{"--quiet=yes"}, "", "velmark: unknown option '--quiet=yes'\n" + kUsage},
      {{"--strict=yes"},
       "",
       "velmark: unknown option '--strict=yes'\n" + kUsage},
      {{"-p", ""}, "", "velmark: file to print '': no name given\n"},
      {{"-p", "-", "-p", "a", "--print=-"},
       "",
       "velmark: file to print '-': standard input is read once only\n"},
  };
  // The last two rows are refused by the file list that Take adds to, not by the option reader: an
  // empty name, and a second "-" after the first was taken.
  for (const Case& c : cases) {
    Parsed parsed = Parse(c.arguments, c.variable);
    std::string shown = Shown(c.arguments, c.variable);
    EXPECT_EQ(parsed.request, Request::kRefused) << shown;
    // The row for "escp " shows that names are compared whole: a trailing blank is enough to make
    // one unknown.
    EXPECT_EQ(parsed.complaint, c.complaint) << shown;
  }
}

// Options without a value can share an argument with one that takes the rest of it: -qo- is -q and
// then -o with the value "-". -p collects while -o replaces, so -o a -o b leaves only b.
TEST(CommandLineTest, OutputFilesQuietAndStrictAreTakenBeforeTheFirstWord) {
  struct Case {
    std::vector<std::string> arguments;
    bool quiet;
    std::string output;  // empty: none named
    std::vector<std::string> files;
    std::vector<std::string> words;
    bool strict = false;
  } cases[] = {
      {{"-q", "pica"}, true, "", {}, {"pica"}},
      {{"--quiet"}, true, "", {}, {}},
      {{"-o", "out.prn", "elite"}, false, "out.prn", {}, {"elite"}},
      {{"-oout.prn"}, false, "out.prn", {}, {}},
      {{"--output=-"}, false, "-", {}, {}},
      {{"--output", "socket://p:9100"}, false, "socket://p:9100", {}, {}},
      // The last -o wins; -p adds in order, and "-" once.
      {{"-o", "a", "-o", "b"}, false, "b", {}, {}},
      {{"-p", "a", "--print=b", "-pc", "--print", "-", "x"},
       false,
       "",
       {"a", "b", "c", "-"},
       {"x"}},
      {{"-qo-", "-pdoc", "pica"}, true, "-", {"doc"}, {"pica"}},
      {{"-qp", "doc"}, true, "", {"doc"}, {}},
      {{"-S", "pica"}, false, "", {}, {"pica"}, true},
      {{"--strict"}, false, "", {}, {}, true},
      {{"-qS", "x"}, true, "", {}, {"x"}, true},
      // After the first word, they are words.
      {{"pica", "-q", "-o", "x"}, false, "", {}, {"pica", "-q", "-o", "x"}},
      {{"--", "-p", "x"}, false, "", {}, {"-p", "x"}},
      {{"pica", "-S"}, false, "", {}, {"pica", "-S"}},
  };
  for (const Case& c : cases) {
    Parsed parsed = Parse(c.arguments);
    std::string shown = Shown(c.arguments, "");
    EXPECT_EQ(parsed.request, Request::kRun) << shown;
    EXPECT_EQ(parsed.quiet, c.quiet) << shown;
    EXPECT_EQ(parsed.strict, c.strict) << shown;
    // An empty output in a row stands for no -o at all, so whether one was named follows from the
    // text.
    EXPECT_EQ(parsed.output_named, !c.output.empty()) << shown;
    EXPECT_EQ(parsed.output, c.output) << shown;
    EXPECT_EQ(parsed.files, c.files) << shown;
    EXPECT_EQ(parsed.words, c.words) << shown;
  }
  // More files than a run holds are refused, not cut short.
  std::vector<std::string> many;
  // The bound is inclusive, which makes one file more than the capacity, each as two arguments.
  for (std::size_t i = 0; i <= kMaxPrintFiles; ++i) {
    many.push_back("-p");
    many.push_back("f" + std::to_string(i));
  }
  EXPECT_EQ(Parse(many).complaint, "velmark: more than " +
                                       std::to_string(kMaxPrintFiles) +
                                       " files to print\n");
  // Dropping the last -p and its name leaves exactly kMaxPrintFiles, the largest number accepted.
  many.resize(many.size() - 2);
  EXPECT_EQ(Parse(many).files.size(), kMaxPrintFiles);
}

// The limit of 255 counts the joining blanks: 254 characters and an empty word make 254 + 1 = 255
// and fit, 255 and an empty word make 256 and do not. Empty words still get their blank, so "",
// pica, "" becomes " pica ", and blanks inside a word stay as they are.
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
    // After a refusal the content of text is left open and not compared.
    if (c.fits) {
      EXPECT_EQ(text.view(), c.text);
    }
  }
}

// getline takes the line ends off, and a final one adds no empty line.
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
  // Searching backwards from position 0 can match only there, so this tests for a prefix.
  EXPECT_EQ(text.rfind(kUsage, 0), 0u) << text;
  ASSERT_TRUE(text.ends_with("velmark(1).\n")) << text;  // nothing cut off
  std::vector<std::string> lines = Lines(text);
  // Lines are held to 79 characters, so a table text that is too long or wrapped badly shows up
  // here.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;

  // Each wanted line begins with the first text and holds the second,
  // and they come in this order.
  const std::pair<std::string, std::string> wanted[] = {
      {"  -e, --emulation=SET", "command set SET"},
      {"  -o, --output=DEST", "not lpt1"},
      {"  -p, --print=FILE", "send FILE unchanged"},
      {"  -q, --quiet", "standard error"},
      {"  -S, --strict", "unknown word"},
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
  // at moves only forward and stays on the line found, so an entry that stands above the one
  // before it in the help is not found.
  std::size_t at = 0;
  for (const auto& [start, holds] : wanted) {
    while (at < lines.size() && lines[at].rfind(start, 0) != 0) ++at;
    // Has to be an ASSERT: past the last line, lines[at] below would read out of range.
    ASSERT_LT(at, lines.size()) << "no line '" << start << "' in order\n"
                                << text;
    EXPECT_NE(lines[at].find(holds), std::string::npos) << lines[at];
  }
}

}  // namespace
}  // namespace velmark
