/*
 * Checks how argument lists become a CommandLine, what is said of those refused, and what the help
 * text holds. parse() runs the reader and flattens its result into strings, so that the tests can
 * compare tables of cases as plain text. The complaint is put together here, from the unknown
 * settings, then the refusal, then the usage. The cases of a table share one loop, so each failure
 * prints its arguments. The checks of the step and file limits are built from kMaxSteps and
 * kMaxPrintFiles and follow a change of either.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontloom/testing/test_text.h"
#include "testing/program_run.h"

namespace fontloom {
namespace {

using test::kUsage;

// Holds copies, not views: CommandLine keeps pointers into the argument strings, which belong to
// the caller.
struct Parsed {
  Request request = Request::kRun;
  std::string output;              // "(none)" when none is named
  std::vector<std::string> steps;  // each setting's name, or "file NAME"
  // Empty for a line that is accepted; otherwise each complaint with its newline, and the usage
  // where the refusal asks for it.
  std::string complaint;
};

Parsed parse(const std::vector<std::string>& arguments) {
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments)
    pointers.push_back(argument.c_str());
  CommandLine line = parse_command_line(pointers);
  Parsed parsed;
  parsed.request = line.request;
  // output stays null until an -o is met, and a std::string must not be made from null.
  parsed.output = line.output_named ? std::string(line.output) : "(none)";
  // A file step holds an index into print_files(), a setting step a pointer to its table row. The
  // name shown is the row's, so B:B comes back as b:b, and the 2 of copies=2 does not show.
  for (const BatchStep& step : line.batch_steps()) {
    parsed.steps.push_back(
        step.is_file ? "file " + std::string(line.print_files()[step.file])
        : step.setting.setting == nullptr
            ? "(unknown)"
            : std::string(step.setting.setting->name));
  }
  // Unknown settings are kept apart from the refusal, which holds the fault that ended the
  // reading. They were met before it, so they come first.
  for (std::size_t i = 0; i < line.unknown_count; ++i) {
    parsed.complaint += "fontloom: unknown setting '" +
                        std::string(line.unknown_settings[i].view()) + "'\n";
  }
  // A line refused for unknown settings alone has an empty refusal; without the size check it
  // would gain a bare "fontloom: " line.
  if (line.request == Request::kRefused && line.refusal.size() > 0) {
    parsed.complaint += "fontloom: ";
    for (std::size_t i = 0; i < line.refusal.size(); ++i) {
      // Quotes go round the typed pieces only, so even an empty name can be seen, as in file to
      // print ''.
      const Refusal::Piece& piece = line.refusal.piece(i);
      std::string shown(line.refusal.shown(piece));
      parsed.complaint +=
          piece.kind == Refusal::Kind::kTyped ? "'" + shown + "'" : shown;
    }
    parsed.complaint += "\n";
    // Set for faults of the options themselves, such as an unknown -x or an -s without its
    // argument; a bad setting gets its line alone.
    if (line.refusal.with_usage) {
      write_usage([&](std::string_view text) { parsed.complaint += text; });
    }
  }
  return parsed;
}

using printer_testing::shown_arguments;

TEST(FontloomCommandLineTest, SettingsAndFilesInTheirOrder) {
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    std::vector<std::string> steps;
  } cases[] = {
      {{}, "(none)", {}},
      {{"x", "word"}, "(none)", {}},  // no option: nothing changes
      {{"-s", "a:a"}, "(none)", {"a:a"}},
      {{"-sa:a,copies=2"}, "(none)", {"a:a", "copies"}},
      {{"--set=B:B", "--set", "reset"}, "(none)", {"b:b", "reset"}},
      {{"-s", "a:a", "-p", "doc", "-s", "reset", "--print=-"},
       "(none)",
       {"a:a", "file doc", "reset", "file -"}},
      {{"-o", "memo.pcl", "-s", "test-page"}, "memo.pcl", {"test-page"}},
      {{"-omemo.pcl"}, "memo.pcl", {}},
      {{"--output=-", "-s", "wrap=off"}, "-", {"wrap"}},
      {{"--output", "socket://p", "-o", "prn"}, "prn", {}},
      // Words anywhere change nothing; after --, nothing does.
      {{"word", "-s", "reset", "other"}, "(none)", {"reset"}},
      {{"-s", "reset", "--", "-s", "a:a", "--bogus", "-"}, "(none)", {"reset"}},
      // -s, -o and -p take the rest of a group.
      {{"-sreset,wrap=on", "-omemo.pcl"}, "memo.pcl", {"reset", "wrap"}},
      {{"-pdoc", "-p-"}, "(none)", {"file doc", "file -"}},
  };
  for (const Case& c : cases) {
    Parsed parsed = parse(c.arguments);
    EXPECT_EQ(parsed.request, Request::kRun) << shown_arguments(c.arguments);
    EXPECT_EQ(parsed.complaint, "") << shown_arguments(c.arguments);
    EXPECT_EQ(parsed.output, c.output) << shown_arguments(c.arguments);
    EXPECT_EQ(parsed.steps, c.steps) << shown_arguments(c.arguments);
  }
}

TEST(FontloomCommandLineTest, HelpAndVersionWhereTheyAreMet) {
  // Whichever is met first decides, and the rest is not read: -hV is help, -Vh the version, and
  // -Vx never gets to the unknown x. A refusal met earlier stands: --bogus ends the reading before
  // -h, while after -s bogus the reading goes on but -V no longer counts.
  struct Case {
    std::vector<std::string> arguments;
    Request request;
  } cases[] = {
      {{"-h"}, Request::kHelp},
      {{"--help"}, Request::kHelp},
      {{"-V"}, Request::kVersion},
      {{"--version", "-h"}, Request::kVersion},
      {{"word", "-h", "--bogus"}, Request::kHelp},
      {{"--bogus", "-h"}, Request::kRefused},
      {{"-s", "bogus", "-V"}, Request::kRefused},
      {{"--", "-h"}, Request::kRun},
      // Letters group as in any Unix tool's options.
      {{"-hV"}, Request::kHelp},
      {{"-Vh"}, Request::kVersion},
      {{"-Vx"}, Request::kVersion},
      {{"-Vs"}, Request::kVersion},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse(c.arguments).request, c.request)
        << shown_arguments(c.arguments);
}

TEST(FontloomCommandLineTest, RefusalsNameWhatIsWrong) {
  // An option is named in the form typed, '--set' or '-s', but of a group only the faulty letter:
  // -qV gives '-q'. An empty piece of a list is an unknown setting, so "a:a,,b:b," has two: one
  // between the commas, one after the last. The 201 digits are one more than a value may have.
  struct Case {
    std::vector<std::string> arguments;
    std::string complaint;
  } cases[] = {
      {{"-x"}, "fontloom: unknown option '-x'\n" + kUsage},
      {{"-"}, "fontloom: unknown option '-'\n" + kUsage},
      {{"--bogus"}, "fontloom: unknown option '--bogus'\n" + kUsage},
      {{"--set"}, "fontloom: option '--set' needs a setting\n" + kUsage},
      {{"-s"}, "fontloom: option '-s' needs a setting\n" + kUsage},
      {{"-o"}, "fontloom: option '-o' needs a destination\n" + kUsage},
      {{"-p"}, "fontloom: option '-p' needs a file\n" + kUsage},
      {{"--help=x"}, "fontloom: unknown option '--help=x'\n" + kUsage},
      {{"-xV"}, "fontloom: unknown option '-x'\n" + kUsage},
      {{"-sreset", "-qV"}, "fontloom: unknown option '-q'\n" + kUsage},
      {{"-s", "copies"}, "fontloom: setting 'copies' needs a value\n"},
      {{"-s", "copies="}, "fontloom: setting 'copies' needs a value\n"},
      {{"-s", "Copies=x2"}, "fontloom: setting 'Copies': no number: 'x2'\n"},
      {{"-s", "wrap=yes"}, "fontloom: setting 'wrap': on or off, not 'yes'\n"},
      {{"-s", "reset=1"}, "fontloom: setting 'reset' takes no value: '1'\n"},
      {{"-s", "a:a,bogus,b:b"}, "fontloom: unknown setting 'bogus'\n"},
      // Every unknown setting, each on its line, as typed, in order; help
      // and the version after one change nothing; a fault of another kind
      // ends the reading, and is said after them.
      {{"-s", "a:f,copy=2", "-h", "-p", "doc", "--set=B:B,Reste", "-V"},
       "fontloom: unknown setting 'a:f'\n"
       "fontloom: unknown setting 'copy'\n"
       "fontloom: unknown setting 'Reste'\n"},
      {{"-s", "bogus", "-s", "copies", "-s", "other"},
       "fontloom: unknown setting 'bogus'\n"
       "fontloom: setting 'copies' needs a value\n"},
      {{"-s", "bogus", "--bogus", "-s", "other"},
       "fontloom: unknown setting 'bogus'\n"
       "fontloom: unknown option '--bogus'\n" +
           kUsage},
      {{"-s", "a:a,,b:b,"},
       "fontloom: unknown setting ''\nfontloom: unknown setting ''\n"},
      {{"-s", ""}, "fontloom: unknown setting ''\n"},
      {{"-s", "a:a,"}, "fontloom: unknown setting ''\n"},
      {{"-s", ",a:a"}, "fontloom: unknown setting ''\n"},
      {{"-s", "copies=" + std::string(201, '1')},
       "fontloom: setting 'copies': a value of at most 200 characters\n"},
      {{"-p", ""}, "fontloom: file to print '': no name given\n"},
      {{"-p", "-", "-p", "-"},
       "fontloom: file to print '-': standard input is read once only\n"},
  };
  for (const Case& c : cases) {
    Parsed parsed = parse(c.arguments);
    EXPECT_EQ(parsed.request, Request::kRefused)
        << shown_arguments(c.arguments);
    // The whole text is compared, so the number of lines and their order count as well.
    EXPECT_EQ(parsed.complaint, c.complaint) << shown_arguments(c.arguments);
  }
  std::vector<std::string> many;
  // The <= makes one file more than fit. take_file adds the file before it asks for a step, so the
  // limit on files is the one told even if the steps run out at the same file.
  for (std::size_t i = 0; i <= kMaxPrintFiles; ++i) {
    many.push_back("-p");
    many.push_back("f" + std::to_string(i));
  }
  EXPECT_EQ(parse(many).complaint, "fontloom: more than " +
                                       std::to_string(kMaxPrintFiles) +
                                       " files to print\n");
  std::string list = "reset";
  // With the first reset this makes 257 settings: 256 fill the steps and the last finds no room.
  for (std::size_t i = 1; i <= kMaxSteps; ++i) list += ",reset";
  EXPECT_EQ(parse({"-s", list}).complaint, "fontloom: more than " +
                                               std::to_string(kMaxSteps) +
                                               " settings and files\n");
  // Unknown ones are held to the same count.
  std::string unknown = "x";
  std::string told;
  for (std::size_t i = 1; i <= kMaxSteps; ++i) unknown += ",x";
  // Again 257 are given but only 256 told. The reader takes a step before it notes an unknown
  // setting, so the step limit also keeps unknown_settings, which has kMaxSteps places, from
  // overflowing.
  for (std::size_t i = 0; i < kMaxSteps; ++i)
    told += "fontloom: unknown setting 'x'\n";
  EXPECT_EQ(parse({"-s", unknown}).complaint, told + "fontloom: more than " +
                                                  std::to_string(kMaxSteps) +
                                                  " settings and files\n");
}

TEST(FontloomCommandLineTest,
     HelpShowsEverySettingWithItsKeyAndBytesAndEachFont) {
  std::string help;
  write_help([&](std::string_view text) { help += text; });
  // rfind from position 0 can match only at the very start, so this asks that the help begin with
  // the usage.
  EXPECT_EQ(help.rfind(kUsage, 0), 0u) << help;
  EXPECT_TRUE(help.ends_with("See fontloom(1).\n")) << help;
  std::size_t start = 0;
  // Measures each line without its newline. Text after the last newline would go unmeasured, but
  // the check above wants the help to end with one.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos;
       start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  // A font's row, then what it selects, a row of its own.
  EXPECT_NE(help.find("\n  b:a                      B A  ESC &l0O ESC (0U ESC "
                      "(s1p14.4v0s1b4T\n"
                      "      portrait Helvetica proportional 14.4 pt upright "
                      "bold, USASCII\n"),
            std::string::npos);
  for (const std::string line :
       {"  a:a                      A A  ESC &l0O ESC (8U ESC (s0p10h12v0s1b3T",
        "      landscape Line Printer 16.66 cpi 8.5 pt upright light, Roman-8",
        "  page-length=#            P A  ESC &l#P",
        "  wrap=on|off              P N  ESC &s0C | O: ESC &s1C",
        "  reset                    P S  ESC E",
        "  test-page                T    the test text, 391 bytes",
        "  -s, --set=SETTING[,...] send each SETTING as its menu item does"})
    EXPECT_NE(help.find("\n" + line + "\n"), std::string::npos) << line;
  // The sentence runs on over the next line of the help, so only its beginning is looked for,
  // without line ends.
  EXPECT_NE(help.find("transparent=N makes the printer take the N bytes"),
            std::string::npos);
}

}  // namespace
}  // namespace fontloom
