// Writes velmark's bash completion from its word table, so that the two
// can never disagree.
#include <cstdio>

#include "function_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bash_completion OUTPUT\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out,
               "# bash completion for velmark: its function words, in any "
               "case\n"
               "_velmark()\n"
               "{\n"
               "    local words=\"");
  const char* separator = "";
  for (const velmark::FunctionContents& row : velmark::kFunctionContents) {
    for (std::string_view word : row.words) {
      if (word.empty()) continue;
      std::fprintf(out, "%s%.*s", separator, static_cast<int>(word.size()),
                   word.data());
      separator = " ";
    }
  }
  std::fprintf(out,
               "\"\n"
               "    local current=${COMP_WORDS[COMP_CWORD]}\n"
               "    COMPREPLY=($(compgen -W \"$words\" -- \"${current,,}\"))\n"
               "}\n"
               "complete -F _velmark velmark\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
