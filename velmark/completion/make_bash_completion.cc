// Writes velmark's bash completion from its tables of options, command sets
// and words, and the device names, so that the completion and the program
// can never disagree.
#include <cstdio>
#include <string_view>

#include "command_line.h"
#include "completion/bash_script.h"
#include "function_table.h"

namespace {

using completion::put;

// What an option's value is completed from, by the name the help gives it.
std::string_view PlaceOf(const velmark::Option& option) {
  if (option.argument == "SET") return "set";
  if (option.argument == "DEST") return "output";
  return "file";
}

// "-e|--emulation", or "-e --emulation" with a blank as separator.
void PutSpellings(std::FILE* out, const velmark::Option& option,
                  std::string_view separator, std::string_view before = "") {
  std::fprintf(out, "%.*s-%c%.*s%.*s--%.*s", static_cast<int>(before.size()),
               before.data(), option.letter, static_cast<int>(separator.size()),
               separator.data(), static_cast<int>(before.size()), before.data(),
               static_cast<int>(option.name.size()), option.name.data());
}

}  // namespace

int main(int argc, char** argv) {
  std::FILE* out = completion::open_script(argc, argv);
  if (out == nullptr) return 2;
  put(out,
      "# bash completion for velmark: its options before the first word, the\n"
      "# command sets after -e, device names and files after -o, files after\n"
      "# -p, and its function words, in any case\n"
      "_velmark()\n"
      "{\n"
      "    local words=\"");
  std::string_view separator = "";
  for (const velmark::FunctionContents& row : velmark::kFunctionContents) {
    for (std::string_view word : row.words) {
      if (word.empty()) continue;
      put(out, separator);
      put(out, word);
      separator = " ";
    }
  }
  put(out, "\"\n    local sets=\"");
  separator = "";
  for (const velmark::CommandSet& set : velmark::kCommandSets) {
    put(out, separator);
    put(out, set.name);
    separator = " ";
  }
  put(out, "\"\n    local devices=\"");
  completion::put_destinations(out);
  put(out, "\"\n    local options=\"");
  for (const velmark::Option& option : velmark::kOptions) {
    PutSpellings(out, option, " ");
    put(out, " ");
  }
  put(out,
      "--\"\n"
      "    COMPREPLY=()\n"
      "    local current=${COMP_WORDS[COMP_CWORD]}\n"
      "    # Where the words so far leave the current one: among the options,\n"
      "    # after an option that takes a value, or among the words.\n"
      "    local i place=options\n"
      "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "        case $place:${COMP_WORDS[i]} in\n"
      "        set:= | output:= | file:=) ;;  # --output=DEST, split at '='\n"
      "        set:* | output:* | file:*) place=options ;;\n");
  for (const velmark::Option& option : velmark::kOptions) {
    put(out, "        ");
    PutSpellings(out, option, " | ", "options:");
    if (option.argument.empty() && option.usage.empty()) {
      put(out, ") return ;;  # nothing follows it\n");
    } else if (option.argument.empty()) {
      put(out, ") ;;\n");
    } else {
      std::string_view place = PlaceOf(option);
      std::fprintf(out, ") place=%.*s ;;\n", static_cast<int>(place.size()),
                   place.data());
    }
  }
  put(out,
      "        options:--) place=words; break ;;\n"
      "        options:-*) ;;\n"
      "        *) place=words; break ;;  # the first word\n"
      "        esac\n"
      "    done\n"
      "    [ \"$place:$current\" = \"${place}:=\" ] && current=\n"
      "    local prefix\n"
      "    case $place:$current in\n");
  // A value joined to its option: --output=DEST and -oDEST.
  for (const velmark::Option& option : velmark::kOptions) {
    if (option.argument.empty()) continue;
    std::string_view place = PlaceOf(option);
    int size = static_cast<int>(option.name.size());
    std::fprintf(out,
                 "    options:--%.*s=*) place=%.*s prefix=--%.*s=; "
                 "current=${current#--%.*s=} ;;\n"
                 "    options:-%c?*) place=%.*s prefix=-%c; "
                 "current=${current#-%c} ;;\n",
                 size, option.name.data(), static_cast<int>(place.size()),
                 place.data(), size, option.name.data(), size,
                 option.name.data(), option.letter,
                 static_cast<int>(place.size()), place.data(), option.letter,
                 option.letter);
  }
  put(out,
      "    esac\n"
      "    case $place in\n"
      "    set) COMPREPLY=($(compgen -P \"$prefix\" -W \"$sets\" -- "
      "\"${current,,}\")) ;;\n"
      "    output)\n"
      "        compopt -o filenames 2>/dev/null\n"
      "        COMPREPLY=($(compgen -P \"$prefix\" -W \"$devices\" -- "
      "\"${current,,}\")\n"
      "                   $(compgen -P \"$prefix\" -f -- \"$current\")) ;;\n"
      "    file)\n"
      "        compopt -o filenames 2>/dev/null\n"
      "        COMPREPLY=($(compgen -P \"$prefix\" -f -- \"$current\")) ;;\n"
      "    options)\n"
      "        if [[ $current == -* ]]; then\n"
      "            COMPREPLY=($(compgen -W \"$options\" -- \"$current\"))\n"
      "        else\n"
      "            COMPREPLY=($(compgen -W \"$words\" -- \"${current,,}\"))\n"
      "        fi ;;\n"
      "    *) COMPREPLY=($(compgen -W \"$words\" -- \"${current,,}\")) ;;\n"
      "    esac\n"
      "}\n"
      "complete -F _velmark velmark\n");
  return completion::close_script(out);
}
