// Runs the generated completion in bash and checks what it offers against
// the word table.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "function_table.h"

namespace {

std::vector<std::string> Offered(const std::string& typed) {
  std::string command =
      "bash -c 'source \"" VELMARK_COMPLETION
      "\"; COMP_WORDS=(velmark \"$1\"); COMP_CWORD=1; _velmark; "
      "printf \"%s\\n\" \"${COMPREPLY[@]}\"' bash '" +
      typed + "'";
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

}  // namespace
