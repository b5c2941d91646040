/*
 * Runs the whole program against an in-memory system and compares what reached the printer, the
 * console and the standard streams, and in several tests the exact order of events. RunWith makes
 * a run and gathers its results in an Outcome; RunWords does the same for a single text. Expected
 * reports are largely put together from shared pieces such as InvalidWord, kValidWordList and
 * kNativeStart, while some byte sequences, sizes and failure reports are spelled out so that they
 * are checked apart from those pieces.
 */
#include "mode_setter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "front_end.h"
#include "testing/program_run.h"
#include "velmark/testing/expected_output.h"
#include "velmark/testing/memory_device_system.h"

namespace velmark {
namespace {

struct Outcome {
  int status;
  std::string printer;
  std::string console;
  MemoryDeviceSystem system;
};

// Takes the system by value, so the run changes only its own copy and a test can run one system
// again with a few fields changed. Looking up a device that was not opened adds an empty one, so
// its text compares as empty.
Outcome RunWith(MemoryDeviceSystem system) {
  int status = RunVelmark(system);
  return {status, system.devices["lpt1:"].bytes, system.devices["con:"].bytes,
          system};
}

Outcome RunWords(const std::string& text) {
  MemoryDeviceSystem system;
  // One argument holds the whole text, so splitting it at blanks is left to the program.
  system.arguments = {text};
  return RunWith(system);
}

// After the reset, each known word's code and its confirmation; each
// unknown word reported, and the list of words shown once.
TEST(ModeSetterTest, WordsAreSentAndConfirmedOrReportedAfterTheReset) {
  struct Case {
    const char* text;
    std::string printed;  // after the reset
    std::string console;
  } cases[] = {
      {"", "", ""},
      {" ", "", ""},
      {"     ", "", ""},
      {"elite 8lpi",
       "\x1c\x1b"
       "8",
       "12 characters per inch set.\r\n8 lines per inch set.\r\n"},
      {"pica", "\x1e", "10 characters per inch set.\r\n"},
      {"PICA", "\x1e", "10 characters per inch set.\r\n"},
      {"Pica", "\x1e", "10 characters per inch set.\r\n"},
      {"   pica    elite", "\x1e\x1c",
       "10 characters per inch set.\r\n12 characters per inch set.\r\n"},
      {"normal", "\x1bI", "Normal print selected.\r\n"},
      {"c", "\x18", "Printer modes reset to defaults.\r\n"},
      {"d d", "\x1f\x1f",
       "Double width print selected.\r\nDouble width print selected.\r\n"},
      {"co letter dataprocessing emphasized enhanced 6lpi compressed",
       "\x1b"
       "1\x1b"
       "1\x1b"
       "0\x1bT\x1bH\x1b"
       "6\x1d",
       "Correspondence quality print selected.\r\n"
       "Correspondence quality print selected.\r\n"
       "Data processing mode selected.\r\n"
       "Half-dot emphasized print selected.\r\n"
       "Half-dot enhanced print selected.\r\n"
       "6 lines per inch set.\r\n17 characters per inch set.\r\n"},
      {"bogus pica", "\x1e",
       InvalidWord("bogus") + kValidWordList +
           "10 characters per inch set.\r\n"},
      {"x y", "", InvalidWord("x") + kValidWordList + InvalidWord("y")},
      {"BOGUS", "", InvalidWord("bogus") + kValidWordList},
      {"picas", "", InvalidWord("picas") + kValidWordList},
      // Cut to 15 before the lookup; the rest is no word of its own.
      {"abcdefghijklmnopqrstuvwxyz pica", "\x1e",
       InvalidWord("abcdefghijklmno") + kValidWordList +
           "10 characters per inch set.\r\n"},
      {"correspondences", "", InvalidWord("correspondences") + kValidWordList},
      {"pica\telite", "", InvalidWord("pica\telite") + kValidWordList},
      {"\xc9LITE", "", InvalidWord("\xc9lite") + kValidWordList},
      // A control byte typed is shown escaped, the report around it as
      // it is: it can neither retitle nor clear the terminal.
      {"x\x1b]0;pwned\a\x9b", "",
       "\r\n'x\\x1b]0;pwned\\x07\\x9b' is not a valid function.\r\n\r\n" +
           kValidWordList},
  };
  for (const Case& c : cases) {
    Outcome out = RunWords(c.text);
    std::string shown = '"' + std::string(c.text) + '"';
    // An unknown word is reported but is no failure: "bogus pica" ends with status 0 and still
    // sends pica's code.
    EXPECT_EQ(out.status, 0) << shown;
    EXPECT_EQ(out.printer, kNativeStart + c.printed) << shown;
    EXPECT_EQ(out.console, c.console) << shown;
    EXPECT_EQ(out.system.standard_output, "") << shown;
  }
}

TEST(ModeSetterTest, EscpWordsComeBetweenTheResetAndTheTabStops) {
  struct Case {
    const char* word;
    std::string bytes;
    const char* confirms;
  };
  // The empty word comes first: it sends no code and confirms nothing, so the reset and the stops
  // stand side by side.
  std::vector<Case> cases = {{"", "", ""}};
  for (const WordCodes& row : kWordCodes)
    cases.push_back({row.word, row.escp, row.confirms});
  for (const Case& c : cases) {
    MemoryDeviceSystem system;
    system.arguments = {"-e", "escp", c.word};
    Outcome out = RunWith(system);
    EXPECT_EQ(out.status, 0) << c.word;
    EXPECT_EQ(out.printer, kEscpReset + c.bytes + kEscpTabs) << c.word;
    // *c.word is the first character, NUL for the empty word; that case must leave the console
    // empty, without even a line end.
    EXPECT_EQ(out.console, *c.word ? std::string(c.confirms) + "\r\n" : "")
        << c.word;
  }
}

// The whole of an ESC/P run, written out byte by byte: ESC @ resets every
// mode an earlier run left (CAN would not), and the stops come last, so
// that they are measured in the pitch the words leave.
TEST(ModeSetterTest, EscpRunIsTheResetTheWordsThenTheTabStops) {
  // ESC D, sixteen stops from column 8 to 128 in steps of 8, and the 0 that ends the list: 19
  // bytes. Bytes builds it from numbers because a plain literal turned into a std::string would
  // stop at the 0.
  const std::string tabs = Bytes({27, 68, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80,
                                  88, 96, 104, 112, 120, 128, 0});
  // The words are arguments of their own here. The case with clear sends a second ESC @ (27, 64)
  // after compressed, so stops set any earlier would be lost; bogus between the two adds no byte.
  struct Case {
    std::vector<std::string> words;
    std::string printer;
  } cases[] = {
      {{}, Bytes({27, 64}) + tabs},
      {{"elite", "8lpi"}, Bytes({27, 64, 18, 27, 77, 27, 48}) + tabs},
      {{"double", "emphasized"}, Bytes({27, 64, 27, 87, 1, 27, 69}) + tabs},
      {{"compressed", "bogus", "clear"},
       Bytes({27, 64, 27, 80, 15, 27, 64}) + tabs},
      {{"  pica  "}, Bytes({27, 64, 18, 27, 80}) + tabs},
  };
  for (const Case& c : cases) {
    MemoryDeviceSystem system;
    system.arguments = {"-e", "escp"};
    for (const std::string& word : c.words) system.arguments.push_back(word);
    Outcome out = RunWith(system);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.printer, c.printer) << c.words.size();
  }
}

TEST(ModeSetterTest, WordsAndConfirmationsAreTheSameInEverySet) {
  // Every word in full and shortened, and unknown words with their list.
  const char* text =
      "10cpi pica 12cpi elite 17cpi compressed correspondence letter "
      "dataprocessing normal double emphasized enhanced 6lpi 8lpi clear "
      "c co e el d da 1 l x PICA picas";
  // The text is 158 characters, inside the limit of 255, and x and picas are its only unknown
  // words.
  MemoryDeviceSystem system;
  system.arguments = {"-e", "native", text};
  Outcome native = RunWith(system);
  system.arguments = {"-e", "escp", text};
  Outcome escp = RunWith(system);
  EXPECT_EQ(escp.status, native.status);
  EXPECT_EQ(escp.console, native.console);
  // Guards the comparison above: two consoles that both lacked the list would compare equal as
  // well.
  EXPECT_NE(native.console.find(kValidWordList), std::string::npos);
}

// In the last two cases the option and the variable disagree, so only the option's set gives the
// expected bytes. "Native" shows that the name in the variable may carry a capital.
TEST(ModeSetterTest, VariableChoosesTheSetAndAnOptionWinsOverIt) {
  struct Case {
    std::vector<std::string> arguments;
    std::string variable;  // empty: unset
    std::string printer;
  } cases[] = {
      {{"pica"}, "", kNativeStart + "\x1e"},
      {{"pica"}, "escp", kEscpReset + Bytes({18, 27, 80}) + kEscpTabs},
      {{"pica"}, "Native", kNativeStart + "\x1e"},
      {{"-e", "native", "pica"}, "escp", kNativeStart + "\x1e"},
      {{"--emulation=escp", "pica"},
       "native",
       kEscpReset + Bytes({18, 27, 80}) + kEscpTabs},
  };
  for (const Case& c : cases) {
    MemoryDeviceSystem system;
    system.arguments = c.arguments;
    if (!c.variable.empty()) system.variables["VELMARK_EMULATION"] = c.variable;
    Outcome out = RunWith(system);
    EXPECT_EQ(out.status, 0) << c.variable;
    EXPECT_EQ(out.printer, c.printer) << c.variable;
    EXPECT_EQ(out.console, "10 characters per inch set.\r\n") << c.variable;
  }
}

TEST(ModeSetterTest, HelpVersionAndRefusalsOpenNoDevice) {
  // Status 0 goes with text on the standard output, 2 with text on the standard error. --help
  // succeeds although the variable holds bogus, so a wrong set name in the variable does not stand
  // in the way of help.
  struct Case {
    std::vector<std::string> arguments;
    std::string variable;
    int status;
    std::string output_start;
    std::string error_start;
  } cases[] = {
      {{"-h"}, "", 0, "usage: velmark ", ""},
      {{"--help", "pica"}, "bogus", 0, "usage: velmark ", ""},
      {{"-V"}, "", 0, "velmark ", ""},
      {{"--version"}, "", 0, "velmark ", ""},
      {{"-x", "pica"}, "", 2, "", "velmark: unknown option '-x'\nusage: "},
      {{"-e"}, "", 2, "", "velmark: option '-e' needs a command set"},
      {{"-e", "x", "pica"}, "", 2, "", "velmark: unknown command set 'x'"},
      {{"pica"}, "x", 2, "", "velmark: VELMARK_EMULATION: unknown"},
  };
  for (const Case& c : cases) {
    MemoryDeviceSystem system;
    system.arguments = c.arguments;
    if (!c.variable.empty()) system.variables["VELMARK_EMULATION"] = c.variable;
    Outcome out = RunWith(system);
    EXPECT_EQ(out.status, c.status) << c.arguments[0];
    // rfind from position 0 finds the text only at the very start. An empty expected start matches
    // anything, so the comparisons of empty() are what show that the other stream stayed silent.
    EXPECT_EQ(out.system.standard_output.rfind(c.output_start, 0), 0u)
        << out.system.standard_output;
    EXPECT_EQ(out.system.standard_output.empty(), c.output_start.empty());
    EXPECT_EQ(out.system.standard_error.rfind(c.error_start, 0), 0u)
        << out.system.standard_error;
    EXPECT_EQ(out.system.standard_error.empty(), c.error_start.empty());
    // The one thing done: the text written.
    EXPECT_EQ(out.system.events,
              std::vector<std::string>{c.status == 0 ? "standard output"
                                                     : "standard error"});
  }
}

TEST(ModeSetterTest, PrinterGetsItsBytesInOneBlockAtTheEnd) {
  Outcome out = RunWords("elite 8lpi");
  // The native start's 70 bytes, 1 for elite and 2 for 8lpi make 73; the console's 52 are
  // confirmations of 29 and 23 bytes. Both wait in their buffers until the channels close, the
  // printer first.
  EXPECT_EQ(out.printer.size(), 73u);
  EXPECT_EQ(
      out.system.events,
      (std::vector<std::string>{"open con:", "open lpt1:", "write lpt1: 73",
                                "close lpt1:", "write con: 52", "close con:"}));
}

TEST(ModeSetterTest, LongConsoleOutputGoesOutInBlocks) {
  std::string text;
  // The first report with its list takes 230 bytes and each of the other 39 takes 35, 1595 in all:
  // three blocks of 512 and a last one of 59.
  for (int i = 0; i < 40; ++i) text += "zz ";
  Outcome out = RunWords(text);
  std::string expected = InvalidWord("zz") + kValidWordList;
  for (int i = 1; i < 40; ++i) expected += InvalidWord("zz");
  EXPECT_EQ(out.console, expected);
  const auto& writes = out.system.devices["con:"].writes;
  // With a single write the loop below would check nothing, since it leaves out the last block,
  // which may be shorter.
  ASSERT_GE(writes.size(), 2u);
  for (std::size_t i = 0; i + 1 < writes.size(); ++i)
    EXPECT_EQ(writes[i], 512u);
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Every report a run can give, whole: each device that can fail, at each
// point where it can. A report comes once, before the printer gets its
// bytes, and the channels are still closed after it.
TEST(ModeSetterTest, EachFailureGivesItsWholeReportOnce) {
  // The console's block of 512 fills in the tenth report: 230 bytes for the first and 35 for each
  // of the next eight make 510, and the tenth starts with a line end of two. So its report shows
  // FP as A, and pica is never reached.
  const std::string zz_then_pica = Repeated("zz ", 40) + "pica";
  // ESC/P's normal print is 7 bytes: after the 2 of the reset, the 73rd
  // fills the printer's block.
  const std::string normals = "n" + Repeated(" n", 72);
  // What a case leaves out is empty.
  struct Case {
    const char* name = "";
    // Arguments are joined by a blank before they are measured: 200 and 55 characters make 256,
    // one over the limit.
    std::vector<std::string> arguments = {};
    std::string refuse_open = {}, refuse_write = {}, refuse_close = {};
    // PC gives the step and the check that looked, FP the words taken and SP the printer bytes so
    // far, in hexadecimal: 73 words show as 49 and 512 bytes as 200. SP counts buffered bytes too:
    // "words too long" shows 46, which is 70, before those bytes are written.
    std::string report = {};
    std::string standard_error = {};
    // At most one reason, even where two devices are refused: the printer is closed first, and
    // once its failure is reported the console's is passed over.
    std::vector<std::string> explained = {};
    // In "printer block", 72 words make 2 + 72 * 7 = 506 bytes and the 73rd passes 512, so it is
    // not confirmed. The console gets 72 confirmations of 24 bytes, 1728 in all: three blocks of
    // 512 and the 192 written at its close.
    std::string printer = {}, console = {};
    // A failure met in closing is reported right after that channel's close, so the report stands
    // before the console's write when the printer fails and comes last when the console does.
    std::vector<std::string> events = {};
  } cases[] = {
      {.name = "console not opened",
       .arguments = {"pica"},
       .refuse_open = "con:",
       .report = "? Error: Device full error in file con:\r\n"
                 "  Error Code 1003\r\n"
                 "PC =    1:    1, FP =    0, SP =    0\r\n",
       .explained = {"con: refused to open"},
       .events = {"open con:", "standard output"}},
      {.name = "printer not opened",
       .arguments = {"pica"},
       .refuse_open = "lpt1:",
       .report = "? Error: Device full error in file lpt1:\r\n"
                 "  Error Code 1003\r\n"
                 "PC =    2:    2, FP =    0, SP =    0\r\n",
       .explained = {"lpt1: refused to open"},
       .events = {"open con:", "open lpt1:", "standard output", "close con:"}},
      {.name = "words too long",
       .arguments = {std::string(200, 'x'), std::string(55, 'y')},
       .report = "? Error: Parameter retrieval failure\r\n"
                 "  Error Code    0, Status     1\r\n"
                 "PC =    5:    7, FP =    0, SP =   46\r\n",
       .standard_error = "velmark: the words are longer than 255 characters\n",
       .printer = kNativeStart,
       .events = {"open con:", "open lpt1:", "standard error",
                  "standard output", "write lpt1: 70",
                  "close lpt1:", "close con:"}},
      {.name = "words too long, ESC/P",
       .arguments = {"-e", "escp", std::string(256, 'x')},
       .report = "? Error: Parameter retrieval failure\r\n"
                 "  Error Code    0, Status     1\r\n"
                 "PC =    5:    7, FP =    0, SP =    2\r\n",
       .standard_error = "velmark: the words are longer than 255 characters\n",
       // The stops all the same, as a run without words sends them.
       .printer = kEscpReset + kEscpTabs,
       .events = {"open con:", "open lpt1:", "standard error",
                  "standard output", "write lpt1: 21",
                  "close lpt1:", "close con:"}},
      {.name = "console block",
       .arguments = {zz_then_pica},
       .refuse_write = "con:",
       .report = "? Error: Device full error in file con:\r\n"
                 "  Error Code 1008\r\n"
                 "PC =    6:    A, FP =    A, SP =   46\r\n",
       .explained = {"con: refused to write"},
       .printer = kNativeStart,  // pica is never reached
       .events = {"open con:", "open lpt1:", "write con: 512",
                  "standard output", "write lpt1: 70",
                  "close lpt1:", "close con:"}},
      {.name = "printer block",
       .arguments = {"-e", "escp", normals},
       .refuse_write = "lpt1:",
       .report = "? Error: Device full error in file lpt1:\r\n"
                 "  Error Code 1008\r\n"
                 "PC =    6:    9, FP =   49, SP =  200\r\n",
       .explained = {"lpt1: refused to write"},
       .console = Repeated("Normal print selected.\r\n", 72),
       .events = {"open con:", "open lpt1:", "write con: 512", "write con: 512",
                  "write con: 512", "write lpt1: 512", "standard output",
                  "close lpt1:", "write con: 192", "close con:"}},
      {.name = "printer's last block",
       .arguments = {"pica"},
       .refuse_write = "lpt1:",
       .report = "? Error: Device full error in file lpt1:\r\n"
                 "  Error Code 1008\r\n"
                 "PC =    7:    B, FP =    1, SP =   47\r\n",
       .explained = {"lpt1: refused to write"},
       // The console still gets its confirmation after the report.
       .console = "10 characters per inch set.\r\n",
       .events = {"open con:", "open lpt1:", "write lpt1: 71", "close lpt1:",
                  "standard output", "write con: 29", "close con:"}},
      {.name = "printer not closed, console not written",
       .arguments = {"pica"},
       .refuse_write = "con:",
       .refuse_close = "lpt1:",
       .report = "? Error: Device full error in file lpt1:\r\n"
                 "  Error Code 1008\r\n"
                 "PC =    7:    B, FP =    1, SP =   47\r\n",
       // Closed first, and the only one told.
       .explained = {"lpt1: refused to close"},
       .printer = kNativeStart + "\x1e",
       .events = {"open con:", "open lpt1:", "write lpt1: 71", "close lpt1:",
                  "standard output", "write con: 29", "close con:"}},
      {.name = "console's last block",
       .arguments = {"pica"},
       .refuse_write = "con:",
       .report = "? Error: Device full error in file con:\r\n"
                 "  Error Code 1008\r\n"
                 "PC =    7:    C, FP =    1, SP =   47\r\n",
       .explained = {"con: refused to write"},
       .printer = kNativeStart + "\x1e",
       .events = {"open con:", "open lpt1:", "write lpt1: 71", "close lpt1:",
                  "write con: 29", "close con:", "standard output"}},
      {.name = "console not closed",
       .refuse_close = "con:",
       .report = "? Error: Device full error in file con:\r\n"
                 "  Error Code 1008\r\n"
                 "PC =    7:    C, FP =    0, SP =   46\r\n",
       .explained = {"con: refused to close"},
       .printer = kNativeStart,
       .events = {"open con:", "open lpt1:", "write lpt1: 70",
                  "close lpt1:", "close con:", "standard output"}},
  };
  for (const Case& c : cases) {
    MemoryDeviceSystem system;
    system.arguments = c.arguments;
    system.refuse_open = c.refuse_open;
    system.refuse_write = c.refuse_write;
    system.refuse_close = c.refuse_close;
    Outcome out = RunWith(system);
    EXPECT_EQ(out.status, 1) << c.name;
    EXPECT_EQ(out.system.standard_output, c.report) << c.name;
    EXPECT_EQ(out.system.standard_error, c.standard_error) << c.name;
    EXPECT_EQ(out.system.explained, c.explained) << c.name;
    EXPECT_EQ(out.printer, c.printer) << c.name;
    EXPECT_EQ(out.console, c.console) << c.name;
    EXPECT_EQ(out.system.events, c.events) << c.name;
  }
}

// The files of -p follow the codes in the same job: readied before any
// device is opened, sent once the codes are out, and a failure on either
// side stops what comes after it.
TEST(ModeSetterTest, FilesFollowTheCodesAndStopAtAFailure) {
  MemoryDeviceSystem system;
  // Each run below works on a copy of this system as set up so far, so a field set for one run
  // holds for the next until it is set back.
  system.arguments = {"-p", "a", "-p", "b", "pica"};
  system.files = {{"a", "AAA"}, {"b", "BBB"}};
  Outcome sent = RunWith(system);
  EXPECT_EQ(sent.status, 0);
  EXPECT_EQ(sent.printer, kNativeStart + "\x1e" + "AAABBB");
  EXPECT_EQ(sent.console, "10 characters per inch set.\r\n");
  // 71 is the native start's 70 bytes and pica's one. They go out ahead of the first file, while
  // the console's 29 wait until the printer is closed.
  EXPECT_EQ(sent.system.events,
            (std::vector<std::string>{
                "ready", "open con:", "open lpt1:", "write lpt1: 71",
                "send a to lpt1:", "send b to lpt1:", "close lpt1:",
                "write con: 29", "close con:"}));

  // One that cannot be read: nothing is opened.
  system.arguments = {"-p", "a", "-p", "missing", "pica"};
  Outcome unreadable = RunWith(system);
  EXPECT_EQ(unreadable.status, 1);
  // Neither device is opened although a could be read: one missing file is enough to stop the run
  // while the files are readied.
  EXPECT_EQ(unreadable.system.events,
            (std::vector<std::string>{"ready", "standard error"}));
  EXPECT_EQ(unreadable.system.standard_error, "velmark: missing: unreadable\n");

  // A read that fails partway: said by the system, no failure report, and
  // the next file is not sent.
  system.arguments = {"-p", "a", "-p", "b", "pica"};
  system.unreadable_after = "a";
  Outcome cut = RunWith(system);
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.printer, kNativeStart + "\x1e" + "AAA");
  EXPECT_EQ(cut.system.standard_error, "velmark: a: read failed\n");
  // The system has already said what failed, so the run ends with status 1 but adds no failure
  // report.
  EXPECT_EQ(cut.system.standard_output, "");

  // A printer that takes no file: its failure report, once.
  system.unreadable_after = "";
  // The refusal meets the 71 code bytes, which are flushed before the first file, so no file is
  // tried. Closing the printer afterwards must not explain the failure a second time.
  system.refuse_write = "lpt1:";
  Outcome refused = RunWith(system);
  EXPECT_EQ(refused.status, 1);
  EXPECT_TRUE(refused.system.standard_output.starts_with(
      "? Error: Device full error in file lpt1:\r\n"))
      << refused.system.standard_output;
  EXPECT_EQ(refused.system.explained,
            std::vector<std::string>{"lpt1: refused to write"});
}

TEST(ModeSetterTest, OutputRefusedOpensNothingAndQuietOpensNoConsole) {
  MemoryDeviceSystem refusing;
  refusing.arguments = {"-o", "|lpr", "pica"};
  Outcome refused = RunWith(refusing);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.system.events,
            (std::vector<std::string>{"standard error"}));
  EXPECT_EQ(refused.system.output, "");

  // -q: no console; what it would have shown of an unknown word is on
  // standard error.
  MemoryDeviceSystem quiet;
  quiet.arguments = {"-q", "zz", "pica", "yy"};
  Outcome run = RunWith(quiet);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.printer, kNativeStart + "\x1e");
  // Each unknown word makes one write to the standard error, the list going with the first alone.
  // Both come ahead of the printer's write because its 71 bytes stay buffered until the close. The
  // confirmation of pica is dropped, not moved there.
  EXPECT_EQ(run.system.events,
            (std::vector<std::string>{"open lpt1:", "standard error",
                                      "standard error", "write lpt1: 71",
                                      "close lpt1:"}));
  EXPECT_EQ(run.system.standard_error,
            InvalidWord("zz") + kValidWordList + InvalidWord("yy"));
}

TEST(ModeSetterTest, StrictRefusesEveryUnknownWordBeforeAnythingIsOpened) {
  struct Case {
    // "DUB x" is one argument but two words, each refused by itself, and DUB is shown in capitals
    // as typed. It fits no word of the table, as double goes on with o.
    std::vector<std::string> arguments;
    std::string refused;  // on the standard error; none: the run as ever
  } cases[] = {
      {{"-S", "elite", "bogus", "8lpi", "DUB x"},
       "velmark: unknown word 'bogus'\n"
       "velmark: unknown word 'DUB'\n"
       "velmark: unknown word 'x'\n"},
      {{"-q", "--strict", "-p", "doc", "x\x1b", "pica"},
       "velmark: unknown word 'x\\x1b'\n"},
      {{"-S", "-e", "escp", "elite", "8lpi"}, ""},
      {{"-S"}, ""},
      // Not strict: an unknown word is no failure.
      {{"elite", "bogus"}, ""},
  };
  for (const Case& c : cases) {
    MemoryDeviceSystem system;
    system.arguments = c.arguments;
    // The file exists, so a missing document cannot be what stops the case with -p.
    system.files["doc"] = "document";
    Outcome out = RunWith(system);
    std::string shown = printer_testing::shown_arguments(c.arguments);
    if (c.refused.empty()) {
      EXPECT_EQ(out.status, 0) << shown;
      EXPECT_EQ(out.system.standard_error, "") << shown;
      EXPECT_NE(out.printer, "") << shown;
      continue;
    }
    // No usage, no console, no list of words: nothing was opened.
    EXPECT_EQ(out.status, 2) << shown;
    EXPECT_EQ(out.system.standard_error, c.refused) << shown;
    EXPECT_EQ(out.system.standard_output, "") << shown;
    // Each unknown word has a line and a write of its own, so the three lines of the first case
    // make three events. The equal list also shows that no file was readied, as that would add a
    // "ready" event.
    auto lines = static_cast<std::size_t>(
        std::count(c.refused.begin(), c.refused.end(), '\n'));
    EXPECT_EQ(out.system.events,
              std::vector<std::string>(lines, "standard error"))
        << shown;
  }
}

}  // namespace
}  // namespace velmark
