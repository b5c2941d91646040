// Runs the generated completion in bash and checks what it offers against
// the word table, the options and the command sets.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "function_table.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace {

// A folder of files for the completion to offer, made once.
const std::string& Folder() {
  static const printer_testing::TemporaryFolder folder(
      {"report.txt", "rep.pcl", "prn-notes"});
  return folder.path();
}

// What the completion offers for the last of typed, the ones before it
// typed already, in a folder of three files.
std::vector<std::string> Offered(const std::vector<std::string>& typed) {
  std::string command =
      "cd '" + Folder() +
      "' && bash -c 'source \"" VELMARK_COMPLETION
      "\"; COMP_WORDS=(velmark \"$@\"); COMP_CWORD=$#; _velmark; "
      "printf \"%s\\n\" \"${COMPREPLY[@]}\"' bash";
  for (const std::string& word : typed) command += " '" + word + "'";
  std::vector<std::string> offered = printer_testing::output_lines(command);
  return offered;
}

std::vector<std::string> Offered(const std::string& typed) {
  return Offered(std::vector<std::string>{typed});
}

TEST(VelmarkCompletionTest, OffersExactlyTheWordTable) {
  std::vector<std::string> table;
  for (const velmark::FunctionContents& row : velmark::kFunctionContents) {
    for (std::string_view word : row.words) {
      if (!word.empty()) table.emplace_back(word);
    }
  }
  ASSERT_EQ(table.size(), 16u);
  EXPECT_EQ(Offered(""), table);
}

TEST(VelmarkCompletionTest, CompletesLeadingPartsInAnyCase) {
  EXPECT_EQ(Offered("c"), (std::vector<std::string>{
                              "compressed", "correspondence", "clear"}));
  EXPECT_EQ(Offered("PI"), (std::vector<std::string>{"pica"}));
  EXPECT_EQ(Offered("1"),
            (std::vector<std::string>{"10cpi", "12cpi", "17cpi"}));
  EXPECT_EQ(Offered("x"), std::vector<std::string>{});
}

using Words = std::vector<std::string>;

const Words kOptions{"-e", "--emulation", "-o", "--output", "-p", "--print",
                     "-q", "--quiet",     "-S", "--strict", "-h", "--help",
                     "-V", "--version",   "--"};

Words Sorted(Words words) {
  std::sort(words.begin(), words.end());
  return words;
}

TEST(VelmarkCompletionTest, OffersDevicesAndFilesAfterOutputFilesAfterPrint) {
  const Words files{"prn-notes", "rep.pcl", "report.txt"};
  struct Case {
    Words line;
    Words offered;  // in any order
  } cases[] = {
      {{"-o", "re"}, {"rep.pcl", "report.txt"}},
      {{"-o", "p"}, {"prn", "prn-notes"}},
      {{"-o", "PR"}, {"prn"}},
      {{"-o", "lpt"}, {"lpt1", "lpt2", "lpt3"}},
      {{"-o", "so"}, {"socket://"}},
      {{"--output", "=", "co"}, {"con", "com1", "com2", "com3", "com4"}},
      {{"--output=nu"}, {"--output=nul"}},
      {{"-onu"}, {"-onul"}},
      {{"-p", "rep"}, {"rep.pcl", "report.txt"}},
      {{"-p", ""}, files},
      {{"--print=rep."}, {"--print=rep.pcl"}},
      {{"-prep."}, {"-prep.pcl"}},
      // A value taken, the options go on; a word ends them.
      {{"-o", "x", "-"}, kOptions},
      {{"-p", "report.txt", "el"}, {"elite"}},
      {{"pica", "-o", ""}, Offered("")},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& word : c.line) shown += " '" + word + "'";
    EXPECT_EQ(Sorted(Offered(c.line)), Sorted(c.offered)) << shown;
  }
}

TEST(VelmarkCompletionTest, OffersOptionsAndSetsBeforeTheFirstWordOnly) {
  const Words every_word = Offered("");
  const Words sets{"native", "escp"};
  struct Case {
    Words line;  // the last one is being typed
    Words offered;
  } cases[] = {
      {{"-"}, kOptions},
      {{"--"},
       {"--emulation", "--output", "--print", "--quiet", "--strict", "--help",
        "--version", "--"}},
      {{"--s"}, {"--strict"}},
      {{"--e"}, {"--emulation"}},
      {{"-e", ""}, sets},
      {{"-e", "E"}, {"escp"}},
      {{"-e", "x"}, {}},
      {{"--emulation", ""}, sets},
      // bash splits --emulation=SET at the '=' unless told not to.
      {{"--emulation", "="}, sets},
      {{"--emulation", "=", "N"}, {"native"}},
      {{"--emulation=N"}, {"--emulation=native"}},
      {{"--emulation="}, {"--emulation=native", "--emulation=escp"}},
      {{"-eE"}, {"-eescp"}},
      {{"-e", "escp", ""}, every_word},
      {{"-e", "escp", "EL"}, {"elite"}},
      {{"--emulation", "=", "escp", "-"}, kOptions},
      {{"-q", "-"}, kOptions},
      {{"-q", "p"}, {"pica"}},
      {{"-e", "escp", "--", "p"}, {"pica"}},
      // After the first word, or after --, only words.
      {{"pica", "-"}, {}},
      {{"pica", "c"}, {"compressed", "correspondence", "clear"}},
      {{"pica", "-e", ""}, every_word},
      {{"--", "-"}, {}},
      {{"--", ""}, every_word},
      // Nothing follows help or the version.
      {{"-h", ""}, {}},
      {{"--version", "p"}, {}},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& word : c.line) shown += " '" + word + "'";
    EXPECT_EQ(Offered(c.line), c.offered) << shown;
  }
}

}  // namespace
