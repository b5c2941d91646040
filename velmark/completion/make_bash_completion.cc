// Writes velmark's bash completion from its tables of options, command sets
// and words, and the device names, so that the completion and the program
// can never disagree.
#include <string_view>

#include "command_line.h"
#include "completion/bash_script.h"
#include "function_table.h"

namespace {

constexpr std::string_view kStart =
    "# bash completion for velmark: its options before the first word, the\n"
    "# command sets after -e, device names and files after -o, files after\n"
    "# -p, and its function words, in any case\n"
    "_velmark()\n"
    "{\n";

// Walks the words before the current one and keeps in place what the next one is read as. The
// first matching case wins, so a lone = is passed over before the general cases could take it for
// the value: after --output = the value is still to come.
constexpr std::string_view kPlaceLoop =
    "    COMPREPLY=()\n"
    "    local current=${COMP_WORDS[COMP_CWORD]}\n"
    "    # Where the words so far leave the current one: among the options,\n"
    "    # after an option that takes a value, or among the words.\n"
    "    local i place=options\n"
    "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
    "        case $place:${COMP_WORDS[i]} in\n"
    "        set:= | output:= | file:=) ;;  # --output=DEST, split at '='\n"
    "        set:* | output:* | file:*) place=options ;;\n";

// These cases follow the generated ones, which options:-* would otherwise match first; options:--
// stands before it for the same reason. A current word that is = alone is emptied, so that every
// value is offered after it.
constexpr std::string_view kPlaceLoopEnd =
    "        options:--) place=words; break ;;\n"
    "        options:-*) ;;\n"
    "        *) place=words; break ;;  # the first word\n"
    "        esac\n"
    "    done\n"
    "    [ \"$place:$current\" = \"${place}:=\" ] && current=\n";

constexpr std::string_view kReplies =
    "    case $place in\n"
    "    set) COMPREPLY=($(compgen -P \"$prefix\" -W \"$sets\" -- "
    "\"${current,,}\")) ;;\n";

// Options are matched in the case typed, as -S and -V are capitals; words are lowered first, so PI
// finds pica.
constexpr std::string_view kEnd =
    "    options)\n"
    "        if [[ $current == -* ]]; then\n"
    "            COMPREPLY=($(compgen -W \"$options\" -- \"$current\"))\n"
    "        else\n"
    "            COMPREPLY=($(compgen -W \"$words\" -- \"${current,,}\"))\n"
    "        fi ;;\n"
    "    *) COMPREPLY=($(compgen -W \"$words\" -- \"${current,,}\")) ;;\n"
    "    esac\n"
    "}\n"
    "complete -F _velmark velmark\n";

}  // namespace

int main(int argc, char** argv) {
  completion::BashScript script(argc, argv);
  if (!script.ready()) return 2;
  script.put(kStart).list("words");
  for (const velmark::FunctionContents& row : velmark::kFunctionContents) {
    for (std::string_view word : row.words) {
      if (!word.empty()) script.item(word);
    }
  }
  script.end_list().list("sets");
  for (const velmark::CommandSet& set : velmark::kCommandSets)
    script.item(set.name);
  script.end_list().destinations().options(velmark::kOptions);
  // The calls follow the order of the script: the option cases go inside the case that kPlaceLoop
  // leaves open, and the value replies inside the one kReplies opens and kEnd closes.
  script.put(kPlaceLoop).option_places(velmark::kOptions).put(kPlaceLoopEnd);
  script.joined_values(velmark::kOptions).put(kReplies).value_replies();
  script.put(kEnd);
  return script.close();
}
