// Runs the generated completion in bash and checks what it offers against
// the word table, the options and the command sets.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "function_table.h"

namespace {

// What the completion offers for the last of typed, the ones before it
// typed already.
std::vector<std::string> Offered(const std::vector<std::string>& typed) {
  std::string command =
      "bash -c 'source \"" VELMARK_COMPLETION
      "\"; COMP_WORDS=(velmark \"$@\"); COMP_CWORD=$#; _velmark; "
      "printf \"%s\\n\" \"${COMPREPLY[@]}\"' bash";
  for (const std::string& word : typed) command += " '" + word + "'";
  FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::string> offered;
  char line[256];
  while (pipe != nullptr && fgets(line, sizeof line, pipe) != nullptr) {
    std::string word(line);
    if (!word.empty() && word.back() == '\n') word.pop_back();
    if (!word.empty()) offered.push_back(word);
  }
  if (pipe != nullptr) {
    EXPECT_EQ(pclose(pipe), 0);
  }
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

TEST(VelmarkCompletionTest, OffersOptionsAndSetsBeforeTheFirstWordOnly) {
  const Words every_word = Offered("");
  const Words sets{"native", "escp"};
  struct Case {
    Words line;  // the last one is being typed
    Words offered;
  } cases[] = {
      {{"-"}, {"-e", "--emulation", "-h", "--help", "-V", "--version", "--"}},
      {{"--"}, {"--emulation", "--help", "--version", "--"}},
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
      {{"--emulation", "=", "escp", "-"},
       {"-e", "--emulation", "-h", "--help", "-V", "--version", "--"}},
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
