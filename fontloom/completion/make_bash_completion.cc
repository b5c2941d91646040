// Writes fontloom's bash completion from its tables of options and
// settings, and the device names, so that the completion and the program
// can never disagree.
#include <string_view>

#include "command_line.h"
#include "completion/bash_script.h"
#include "settings.h"

namespace {

// Ends with the function's brace still open, so what main puts next lands inside _fontloom until
// kEnd closes it.
constexpr std::string_view kStart =
    "# bash completion for fontloom: its options, the settings after -s\n"
    "# (after a comma too), device names and files after -o, files after\n"
    "# -p. Words are taken from the line itself, as bash would split\n"
    "# \"a:a\" and \"copies=2\" at their ':' and '='.\n"
    "_fontloom()\n"
    "{\n";

// The words typed so far, from the line itself.
constexpr std::string_view kPlaceLoop =
    "    COMPREPLY=()\n"
    "    local line=${COMP_LINE:0:COMP_POINT}\n"
    "    local -a typed\n"
    "    read -ra typed <<<\"$line\"\n"
    "    local current=\n"
    "    if [[ $line == *[![:space:]] ]]; then\n"
    "        current=${typed[${#typed[@]} - 1]}\n"
    "        unset 'typed[${#typed[@]} - 1]'\n"
    "    fi\n"
    "    # Where the words before leave the current one.\n"
    "    local i place=options\n"
    "    for ((i = 1; i < ${#typed[@]}; i++)); do\n"
    "        case $place:${typed[i]} in\n"
    "        output:* | set:* | file:*) place=options ;;\n";

// Comes after the arms from option_places. A -- that follows -o is that option's value, because
// the output:* arm takes it first; only a -- met while place is options gets here. The return
// leaves COMPREPLY as the empty array set at the start.
constexpr std::string_view kPlaceLoopEnd =
    "        options:--) return ;;  # nothing after it counts\n"
    "        esac\n"
    "    done\n";

// After -s, with the settings before the last comma kept.
constexpr std::string_view kReplies =
    "    case $place in\n"
    "    set)\n"
    "        # The settings before the last comma are kept as typed.\n"
    "        local before=\n"
    "        if [[ $current == *,* ]]; then\n"
    "            before=${current%,*},\n"
    "            current=${current##*,}\n"
    "        fi\n"
    "        compopt -o nospace 2>/dev/null\n"
    "        COMPREPLY=($(compgen -P \"$prefix$before\" -W \"$settings\" "
    "-- \"${current,,}\")) ;;\n";

// Closes the case that kReplies opens. In the trimming below it, a whole of a:a has a after its
// last break, so broken is a: and a reply a:auto becomes auto. With no break character in whole,
// broken is empty and the replies stay as they are. $before is set only in the set arm, hence the
// test of place.
constexpr std::string_view kEnd =
    "    *)\n"
    "        [[ $current == -* ]] &&\n"
    "            COMPREPLY=($(compgen -W \"$options\" -- \"$current\")) ;;\n"
    "    esac\n"
    "    # bash puts a reply in place of what follows the last ':' or '='\n"
    "    # of the word (its COMP_WORDBREAKS): that much goes from each.\n"
    "    local whole=$prefix$current\n"
    "    [[ $place == set ]] && whole=$prefix$before$current\n"
    "    local broken=${whole%\"${whole##*[$COMP_WORDBREAKS]}\"}\n"
    "    [[ -n $broken ]] && COMPREPLY=(\"${COMPREPLY[@]#\"$broken\"}\")\n"
    "    return 0\n"
    "}\n"
    "complete -F _fontloom fontloom\n";

}  // namespace

int main(int argc, char** argv) {
  completion::BashScript script(argc, argv);
  if (!script.ready()) return 2;
  // The list's name has to match $settings in kReplies.
  script.put(kStart).list("settings");
  for (const fontloom::Setting& setting : fontloom::kSettings) {
    script.item(setting.name);
    if (setting.kind == fontloom::SettingKind::kValue) script.more("=");
    // A switch gives two words, name=on and name=off, while a value setting stops at name= for the
    // user to type the rest.
    if (setting.kind == fontloom::SettingKind::kSwitch)
      script.more("=on").item(setting.name).more("=off");
  }
  script.end_list().destinations().options(fontloom::kOptions);
  // These three pieces make up one case statement inside the loop, so option_places may add only
  // whole arms.
  script.put(kPlaceLoop).option_places(fontloom::kOptions).put(kPlaceLoopEnd);
  // bash runs the first arm that matches, so the arms from value_replies have to stand before the
  // *) arm in kEnd.
  script.joined_values(fontloom::kOptions).put(kReplies).value_replies();
  script.put(kEnd);
  return script.close();
}
