#include "command_line.h"

#include "ascii_case.h"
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

// text from index from on, from at most text's size. Unlike substr, which
// can throw, it needs nothing of the C++ library.
std::string_view Tail(std::string_view text, std::size_t from) {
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

// Refuses the command line: "velmark: what 'typed'".
Refusal& Refuse(CommandLine& line, std::string_view what,
                std::string_view typed) {
  line.request = Request::kRefused;
  line.refusal = Refusal{};
  line.refusal.what = what;
  line.refusal.quotes_typed = true;
  line.refusal.typed = typed;
  return line.refusal;
}

// The end of a refusal about a set's name: the names there are.
void EndWithSetNames(Refusal& refusal) {
  refusal.detail.Append(" (");
  AppendSetNames(refusal.detail, ", ");
  refusal.detail.Append(")");
}

// Reads the command line from arguments_[next_] on.
class Reader {
 public:
  Reader(std::span<const char* const> arguments, CommandLine& line)
      : arguments_(arguments), line_(line) {}

  // False once the reading has ended: a word, "--", or what ends it.
  bool ReadOption() {
    if (next_ == arguments_.size()) return false;
    const char* argument = arguments_[next_];
    std::string_view text = argument;
    if (text.empty() || text[0] != '-') return false;
    ++next_;
    if (text == "--") return false;
    if (text.starts_with("--")) return ReadLong(argument);
    if (text.size() == 1) {
      Refuse(line_, "unknown option ", text).with_usage = true;
      return false;
    }
    // Letters may share one argument, as in -qVe; -e takes the rest of it.
    for (std::size_t at = 1; at < text.size(); ++at) {
      const Option* option = FindOption(text[at]);
      if (option == nullptr) {
        Refuse(line_, "unknown option ", {}).letter = text[at];
        line_.refusal.with_usage = true;
        return false;
      }
      if (!option->argument.empty()) {
        const char* rest = argument + at + 1;
        return TakeOption(*option, {}, text[at], *rest != '\0', rest);
      }
      if (!TakeOption(*option, {}, text[at], false, "")) return false;
    }
    return true;
  }

  std::size_t next() const { return next_; }
  bool set_named() const { return set_named_; }

 private:
  bool ReadLong(const char* argument) {
    std::string_view text = argument;
    std::size_t equals = text.find('=');
    bool joined = equals != std::string_view::npos;
    if (!joined) equals = text.size();
    std::string_view spelled(text.data(), equals);
    const Option* option = FindOption(Tail(spelled, 2));
    if (option == nullptr || (joined && option->argument.empty())) {
      Refuse(line_, "unknown option ", text).with_usage = true;
      return false;
    }
    return TakeOption(*option, spelled, 0, joined,
                      joined ? argument + equals + 1 : "");
  }

  // spelled, or else "-" and letter, is the option as typed, for a
  // message; value is what followed it in the same argument, when joined.
  bool TakeOption(const Option& option, std::string_view spelled, char letter,
                  bool joined, const char* value) {
    switch (option.letter) {
      case 'h':
        line_.request = Request::kHelp;
        return false;
      case 'V':
        line_.request = Request::kVersion;
        return false;
      case 'q':
        line_.quiet = true;
        return true;
      default:
        break;
    }
    if (!joined) {
      if (next_ == arguments_.size()) {
        Refusal& refusal = Refuse(line_, "option ", spelled);
        refusal.letter = letter;
        refusal.detail.Append(" needs ");
        refusal.detail.Append(option.wanted);
        if (option.letter == 'e') EndWithSetNames(refusal);
        refusal.with_usage = true;
        return false;
      }
      value = arguments_[next_++];
    }
    switch (option.letter) {
      case 'e':
        if (!FindCommandSet(value, line_.command_set)) {
          EndWithSetNames(Refuse(line_, "unknown command set ", value));
          return false;
        }
        set_named_ = true;
        return true;
      case 'o':
        line_.output_named = true;
        line_.output = value;
        return true;
      default:  // 'p'
        return AddFile(value);
    }
  }

  bool AddFile(const char* file) {
    std::string_view name = file;
    if (name.empty()) {
      Refuse(line_, "file to print ", name).detail.Append(": no name given");
      return false;
    }
    if (name == kStandardStream) {
      if (standard_input_named_) {
        Refuse(line_, "file to print ", name)
            .detail.Append(": standard input is read once only");
        return false;
      }
      standard_input_named_ = true;
    }
    if (line_.file_count == line_.files.size()) {
      Refusal& refusal = Refuse(line_, "more than 128 files to print", {});
      refusal.quotes_typed = false;
      return false;
    }
    line_.files[line_.file_count++] = file;
    return true;
  }

  std::span<const char* const> arguments_;
  CommandLine& line_;
  std::size_t next_ = 0;
  bool set_named_ = false;
  bool standard_input_named_ = false;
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
    EndWithSetNames(
        Refuse(line, "VELMARK_EMULATION: unknown command set ", emulation));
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

void FormatUsage(UsageText& text) {
  text.Assign(kUsageStart);
  for (const Option& option : kOptions) {
    if (option.usage.empty()) continue;
    text.Append(option.usage);
    text.Append(" ");
  }
  text.Append("[WORD...]\n");
  text.Append(kUsageIndent);
  std::string_view separator = "";
  for (const Option& option : kOptions) {
    if (!option.usage.empty()) continue;
    text.Append(separator);
    text.Append("-");
    text.Append({&option.letter, 1});
    separator = " | ";
  }
  text.Append("\n");
}

namespace {

// A line of the help: indented, column and blanks up to width, then what
// it is for; each further line of purpose indented to the same place.
void AppendHelpLine(HelpText& text, std::string_view column, std::size_t width,
                    std::string_view purpose) {
  text.Append("  ");
  text.Append(column);
  for (std::size_t i = column.size(); i < width; ++i) text.Append(" ");
  for (std::size_t end; (end = purpose.find('\n')) != std::string_view::npos;) {
    text.Append({purpose.data(), end + 1});
    for (std::size_t i = 0; i < width + 2; ++i) text.Append(" ");
    purpose = Tail(purpose, end + 1);
  }
  text.Append(purpose);
  text.Append("\n");
}

}  // namespace

void FormatHelp(HelpText& text) {
  UsageText usage;
  FormatUsage(usage);
  text.Assign(usage.view());
  text.Append(
      "\n"
      "Resets a dot-matrix printer and sets its tab stops every 8 columns,\n"
      "and sends the codes of each WORD and confirms it on the terminal.\n"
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
