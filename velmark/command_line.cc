#include "command_line.h"

#include <initializer_list>

#include "ascii_case.h"
#include "number_text.h"
#include "project_version.h"

namespace velmark {
namespace {

constexpr std::string_view kUsageStart = "usage: velmark ";
constexpr std::string_view kUsageIndent = "       velmark ";

template <std::size_t Capacity>
void AppendSetNames(CountedText<Capacity>& text, std::string_view separator) {
  for (std::size_t i = 0; i < kCommandSets.size(); ++i) {
    if (i > 0) text.Append(separator);
    text.Append(kCommandSets[i].name);
  }
}

// "usage: velmark [-e native|escp] [WORD...]", then a line of the options
// that stand alone: "velmark -h | -V".
template <std::size_t Capacity>
void AppendUsage(CountedText<Capacity>& text) {
  text.Append(kUsageStart);
  for (const Option& option : kOptions) {
    if (option.argument.empty()) continue;
    text.Append("[-");
    text.Append({&option.letter, 1});
    text.Append(" ");
    AppendSetNames(text, "|");
    text.Append("] ");
  }
  text.Append("[WORD...]\n");
  text.Append(kUsageIndent);
  std::string_view separator = "";
  for (const Option& option : kOptions) {
    if (!option.argument.empty()) continue;
    text.Append(separator);
    text.Append("-");
    text.Append({&option.letter, 1});
    separator = " | ";
  }
  text.Append("\n");
}

// What was typed, as a message quotes it: control characters escaped, so
// that it cannot forge a line, and a long one cut short.
void AppendQuoted(Complaint& text, std::string_view typed) {
  constexpr std::size_t kShownLimit = 64;
  text.Append("'");
  std::size_t shown = 0;
  for (char c : typed) {
    auto byte = static_cast<unsigned char>(c);
    // Cut between letters, never inside one of UTF-8.
    if (shown >= kShownLimit && (byte & 0xC0) != 0x80) {
      text.Append("...");
      break;
    }
    if (byte < 0x20 || byte == 0x7f) {
      text.Append("\\x");
      text.Append(FormatNumber(byte, Radix::kLowerHex, 2, Fill::kZeros).view());
      shown += 4;  // \xNN
    } else {
      text.Append({&c, 1});
      ++shown;
    }
  }
  text.Append("'");
}

// Refuses the command line; the complaint starts "velmark: lead'typed'".
Complaint& Refuse(CommandLine& line,
                  std::initializer_list<std::string_view> lead,
                  std::string_view typed) {
  line.request = Request::kRefused;
  line.complaint.Assign("velmark: ");
  for (std::string_view piece : lead) line.complaint.Append(piece);
  AppendQuoted(line.complaint, typed);
  return line.complaint;
}

// The end of a complaint about a set's name: the names there are.
void EndWithSetNames(Complaint& text) {
  text.Append(" (");
  AppendSetNames(text, ", ");
  text.Append(")\n");
}

// The end of a complaint about the form of the command line.
void EndWithUsage(Complaint& text) {
  text.Append("\n");
  AppendUsage(text);
}

// text from index from on, from at most text's size. Unlike substr, which
// can throw, it needs nothing of the C++ library.
std::string_view After(std::string_view text, std::size_t from) {
  return {text.data() + from, text.size() - from};
}

// name is in lower case, as the table gives it.
bool SameIgnoringCase(std::string_view typed, std::string_view name) {
  if (typed.size() != name.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (LowerCase(typed[i]) != name[i]) return false;
  }
  return true;
}

bool FindCommandSet(std::string_view name, CommandSetId& id) {
  for (std::size_t i = 0; i < kCommandSets.size(); ++i) {
    if (SameIgnoringCase(name, kCommandSets[i].name)) {
      id = static_cast<CommandSetId>(i);
      return true;
    }
  }
  return false;
}

const Option* FindOption(char letter) {
  for (const Option& option : kOptions) {
    if (option.letter == letter) return &option;
  }
  return nullptr;
}

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Reads the command line from arguments_[next_] on.
class Reader {
 public:
  Reader(std::span<const char* const> arguments, CommandLine& line)
      : arguments_(arguments), line_(line) {}

  // False once the reading has ended: a word, "--", or what ends it.
  bool ReadOption() {
    if (next_ == arguments_.size()) return false;
    std::string_view argument = arguments_[next_];
    if (argument.empty() || argument[0] != '-') return false;
    ++next_;
    if (argument == "--") return false;
    if (argument.starts_with("--")) return ReadLong(argument);
    if (argument.size() == 1) {
      EndWithUsage(Refuse(line_, {"unknown option "}, argument));
      return false;
    }
    // Letters may share one argument, as in -Ve; -e takes the rest of it.
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const Option* option = FindOption(argument[at]);
      if (option == nullptr) {
        char dash_letter[] = {'-', argument[at]};
        EndWithUsage(Refuse(line_, {"unknown option "}, {dash_letter, 2}));
        return false;
      }
      if (!option->argument.empty()) {
        std::string_view rest = After(argument, at + 1);
        char dash_letter[] = {'-', option->letter};
        return Act(*option, {dash_letter, 2}, !rest.empty(), rest);
      }
      if (!Act(*option, "", false, "")) return false;
    }
    return true;
  }

  std::size_t next() const { return next_; }
  bool set_named() const { return set_named_; }

 private:
  bool ReadLong(std::string_view argument) {
    std::size_t equals = argument.find('=');
    bool joined = equals != std::string_view::npos;
    if (!joined) equals = argument.size();
    std::string_view spelled(argument.data(), equals);
    const Option* option = FindOption(After(spelled, 2));
    if (option == nullptr || (joined && option->argument.empty())) {
      EndWithUsage(Refuse(line_, {"unknown option "}, argument));
      return false;
    }
    return Act(*option, spelled, joined,
               joined ? After(argument, equals + 1) : "");
  }

  // spelled is the option as typed, for a message; value is what followed
  // it in the same argument, when joined.
  bool Act(const Option& option, std::string_view spelled, bool joined,
           std::string_view value) {
    switch (option.letter) {
      case 'h':
        line_.request = Request::kHelp;
        return false;
      case 'V':
        line_.request = Request::kVersion;
        return false;
      default:
        break;
    }
    if (!joined) {
      if (next_ == arguments_.size()) {
        Complaint& text = Refuse(line_, {"option "}, spelled);
        text.Append(" needs a command set");
        EndWithSetNames(text);
        AppendUsage(text);
        return false;
      }
      value = arguments_[next_++];
    }
    if (!FindCommandSet(value, line_.command_set)) {
      EndWithSetNames(Refuse(line_, {"unknown command set "}, value));
      return false;
    }
    set_named_ = true;
    return true;
  }

  std::span<const char* const> arguments_;
  CommandLine& line_;
  std::size_t next_ = 0;
  bool set_named_ = false;
};

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments,
                             std::string_view emulation) {
  CommandLine line;
  Reader reader(arguments, line);
  while (reader.ReadOption()) {
  }
  if (line.request != Request::kRun) return line;
  line.words = arguments.subspan(reader.next());
  if (!reader.set_named() && !emulation.empty() &&
      !FindCommandSet(emulation, line.command_set)) {
    EndWithSetNames(Refuse(line, {kEmulationVariable, ": unknown command set "},
                           emulation));
  }
  return line;
}

bool JoinWords(std::span<const char* const> words, CommandText& text) {
  text.Clear();
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && !text.Append(" ")) return false;
    if (!text.Append(words[i])) return false;
  }
  return true;
}

namespace {

// A line of the help: indented, column and blanks up to width, then what
// it is for.
void AppendHelpLine(HelpText& text, std::string_view column, std::size_t width,
                    std::string_view purpose) {
  text.Append("  ");
  text.Append(column);
  for (std::size_t i = column.size(); i < width; ++i) text.Append(" ");
  text.Append(purpose);
  text.Append("\n");
}

}  // namespace

void FormatHelp(HelpText& text) {
  text.Clear();
  AppendUsage(text);
  text.Append(
      "\n"
      "Resets a dot-matrix printer and sets its tab stops every 8 columns,\n"
      "then sends the codes of each WORD and confirms it on the terminal.\n"
      "\n"
      "Options, before the first word:\n");
  for (const Option& option : kOptions) {
    CountedText<40> column;
    column.Append("-");
    column.Append({&option.letter, 1});
    column.Append(", --");
    column.Append(option.name);
    if (!option.argument.empty()) {
      column.Append("=");
      column.Append(option.argument);
    }
    AppendHelpLine(text, column.view(), 21, option.purpose);
  }
  text.Append(
      "\n"
      "Command sets, named in any case; without -e, VELMARK_EMULATION "
      "names it:\n");
  for (const CommandSet& set : kCommandSets)
    AppendHelpLine(text, set.name, 8, set.purpose);
  text.Append(
      "\n"
      "Words, in any case and shortened to any leading part; of several that\n"
      "begin alike, the one lower in this list wins:\n");
  for (const FunctionContents& row : kFunctionContents) {
    CountedText<40> column;
    for (std::string_view word : row.words) {
      if (word.empty()) continue;
      if (!column.empty()) column.Append(", ");
      column.Append(word);
    }
    AppendHelpLine(text, column.view(), 24, row.message);
  }
  text.Append(
      "\n"
      "DEVICE_LPT1 and DEVICE_CON bind the printer and the console; see "
      "velmark(1).\n");
}

void FormatVersion(VersionLine& line) {
  line.Assign("velmark ");
  line.Append(kProjectVersion);
  line.Append("\n");
}

}  // namespace velmark
