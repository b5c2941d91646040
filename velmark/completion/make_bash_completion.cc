// Writes velmark's bash completion from its tables of options, command sets
// and words, so that the completion and the program can never disagree.
#include <cstdio>
#include <string_view>

#include "command_line.h"
#include "function_table.h"

namespace {

void Put(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

// The options' spellings joined by separator; with_argument picks those
// that take an argument, or those that do not.
void PutOptions(std::FILE* out, bool with_argument,
                std::string_view separator) {
  std::string_view between = "";
  for (const velmark::Option& option : velmark::kOptions) {
    if (option.argument.empty() == with_argument) continue;
    Put(out, between);
    std::fprintf(out, "-%c%.*s--%.*s", option.letter,
                 static_cast<int>(separator.size()), separator.data(),
                 static_cast<int>(option.name.size()), option.name.data());
    between = separator;
  }
}

}  // namespace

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
  Put(out,
      "# bash completion for velmark: its options before the first word, the\n"
      "# command sets after -e, and its function words, in any case\n"
      "_velmark()\n"
      "{\n"
      "    local words=\"");
  std::string_view separator = "";
  for (const velmark::FunctionContents& row : velmark::kFunctionContents) {
    for (std::string_view word : row.words) {
      if (word.empty()) continue;
      Put(out, separator);
      Put(out, word);
      separator = " ";
    }
  }
  Put(out, "\"\n    local sets=\"");
  separator = "";
  for (const velmark::CommandSet& set : velmark::kCommandSets) {
    Put(out, separator);
    Put(out, set.name);
    separator = " ";
  }
  Put(out, "\"\n    local options=\"");
  PutOptions(out, true, " ");
  Put(out, " ");
  PutOptions(out, false, " ");
  Put(out,
      " --\"\n"
      "    COMPREPLY=()\n"
      "    local current=${COMP_WORDS[COMP_CWORD]}\n"
      "    # Where the words so far leave the current one: among the options,\n"
      "    # after an option that takes a set, or among the words.\n"
      "    local i place=options\n"
      "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "        case $place:${COMP_WORDS[i]} in\n"
      "        set:=) ;;  # --emulation=SET, split at the '='\n"
      "        set:*) place=options ;;\n"
      "        options:");
  PutOptions(out, true, "|options:");
  Put(out,
      ") place=set ;;\n"
      "        options:");
  PutOptions(out, false, "|options:");
  Put(out,
      ") return ;;  # nothing follows them\n"
      "        options:--) place=words; break ;;\n"
      "        options:-*) ;;\n"
      "        *) place=words; break ;;  # the first word\n"
      "        esac\n"
      "    done\n"
      "    local typed\n"
      "    case $place:$current in\n"
      "    set:=) COMPREPLY=($(compgen -W \"$sets\")) ;;\n"
      "    set:*) COMPREPLY=($(compgen -W \"$sets\" -- \"${current,,}\")) "
      ";;\n");
  // A set joined to its option: --emulation=SET and -eSET.
  for (const velmark::Option& option : velmark::kOptions) {
    if (option.argument.empty()) continue;
    int size = static_cast<int>(option.name.size());
    const char* name = option.name.data();
    std::fprintf(out,
                 "    options:--%.*s=*)\n"
                 "        typed=${current#--%.*s=}\n"
                 "        COMPREPLY=($(compgen -P --%.*s= -W \"$sets\" -- "
                 "\"${typed,,}\")) ;;\n"
                 "    options:-%c?*)\n"
                 "        typed=${current#-%c}\n"
                 "        COMPREPLY=($(compgen -P -%c -W \"$sets\" -- "
                 "\"${typed,,}\")) ;;\n",
                 size, name, size, name, size, name, option.letter,
                 option.letter, option.letter);
  }
  Put(out,
      "    options:-*) COMPREPLY=($(compgen -W \"$options\" -- \"$current\")) "
      ";;\n"
      "    *) COMPREPLY=($(compgen -W \"$words\" -- \"${current,,}\")) ;;\n"
      "    esac\n"
      "}\n"
      "complete -F _velmark velmark\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
