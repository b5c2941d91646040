// Writes fontloom's bash completion from its tables of options and
// settings, and the device names, so that the completion and the program
// can never disagree.
#include <cstdio>
#include <string_view>

#include "command_line.h"
#include "completion/bash_script.h"
#include "settings.h"

namespace {

using completion::put;

// What an option's value is completed from.
std::string_view place_of(const fontloom::Option& option) {
  switch (option.letter) {
    case 'o':
      return "output";
    case 's':
      return "set";
    default:
      return "file";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::FILE* out = completion::open_script(argc, argv);
  if (out == nullptr) return 2;
  put(out,
      "# bash completion for fontloom: its options, the settings after -s\n"
      "# (after a comma too), device names and files after -o, files after\n"
      "# -p. Words are taken from the line itself, as bash would split\n"
      "# \"a:a\" and \"copies=2\" at their ':' and '='.\n"
      "_fontloom()\n"
      "{\n"
      "    local settings=\"");
  std::string_view separator = "";
  for (const fontloom::Setting& setting : fontloom::kSettings) {
    put(out, separator);
    put(out, setting.name);
    if (setting.kind == fontloom::SettingKind::kValue) put(out, "=");
    if (setting.kind == fontloom::SettingKind::kSwitch) {
      put(out, "=on ");
      put(out, setting.name);
      put(out, "=off");
    }
    separator = " ";
  }
  put(out, "\"\n    local devices=\"");
  completion::put_destinations(out);
  put(out, "\"\n    local options=\"");
  for (const fontloom::Option& option : fontloom::kOptions) {
    std::fprintf(out, "-%c --%.*s ", option.letter,
                 static_cast<int>(option.name.size()), option.name.data());
  }
  put(out,
      "--\"\n"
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
      "        output:* | set:* | file:*) place=options ;;\n");
  for (const fontloom::Option& option : fontloom::kOptions) {
    std::fprintf(out, "        options:-%c | options:--%.*s)", option.letter,
                 static_cast<int>(option.name.size()), option.name.data());
    if (option.argument.empty()) {
      put(out, " return ;;  # nothing follows it\n");
    } else {
      std::string_view place = place_of(option);
      std::fprintf(out, " place=%.*s ;;\n", static_cast<int>(place.size()),
                   place.data());
    }
  }
  put(out,
      "        options:--) return ;;  # nothing after it counts\n"
      "        esac\n"
      "    done\n"
      "    local prefix=\n"
      "    case $place:$current in\n");
  for (const fontloom::Option& option : fontloom::kOptions) {
    if (option.argument.empty()) continue;
    std::string_view place = place_of(option);
    int size = static_cast<int>(option.name.size());
    int place_size = static_cast<int>(place.size());
    std::fprintf(out,
                 "    options:--%.*s=*) place=%.*s prefix=--%.*s= ;;\n"
                 "    options:-%c?*) place=%.*s prefix=-%c ;;\n",
                 size, option.name.data(), place_size, place.data(), size,
                 option.name.data(), option.letter, place_size, place.data(),
                 option.letter);
  }
  put(out,
      "    esac\n"
      "    current=${current#\"$prefix\"}\n"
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
      "-- \"${current,,}\")) ;;\n"
      "    output)\n"
      "        compopt -o filenames 2>/dev/null\n"
      "        COMPREPLY=($(compgen -P \"$prefix\" -W \"$devices\" -- "
      "\"${current,,}\")\n"
      "                   $(compgen -P \"$prefix\" -f -- \"$current\")) ;;\n"
      "    file)\n"
      "        compopt -o filenames 2>/dev/null\n"
      "        COMPREPLY=($(compgen -P \"$prefix\" -f -- \"$current\")) ;;\n"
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
      "complete -F _fontloom fontloom\n");
  return completion::close_script(out);
}
