/*
 * Turns the arguments and the value of the environment variable into a CommandLine, and writes the
 * usage and help from the same option table the parser reads. The option reader hands over one
 * option at a time; Take applies it and says whether to go on, and what follows the options
 * becomes the words. A refusal is built in the result itself. The environment variable is looked
 * at last, so that a set named by -e or a request for help makes its value irrelevant.
 */
#include "command_line.h"

#include "device_io/ascii.h"
#include "unix_front_end/help.h"

namespace velmark {
namespace {

// The index of the matching row becomes the id, so kCommandSets must keep the order of
// CommandSetId. On no match id is left as it was.
bool FindCommandSet(std::string_view name, CommandSetId& id) {
  for (std::size_t i = 0; i < kCommandSets.size(); ++i) {
    if (device_io::SameIgnoringAsciiCase(name, kCommandSets[i].name)) {
      id = static_cast<CommandSetId>(i);
      return true;
    }
  }
  return false;
}

// The end of a refusal about a set's name: the names there are.
void EndWithSetNames(Refusal& refusal) {
  refusal.Text(" (");
  for (std::size_t i = 0; i < kCommandSets.size(); ++i) {
    if (i > 0) refusal.Text(", ");
    refusal.Text(kCommandSets[i].name);
  }
  refusal.Text(")");
}
// EndWithSetNames adds 2n + 1 pieces for n sets: n names, n - 1 separators and two brackets. That
// leaves four for the text before them; Refusal drops pieces beyond its room without a word.
static_assert(5 + 2 * kCommandSetCount <= Refusal::kMaxPieces,
              "a refusal holds the names of every set");

// What one option does; false once the reading has ended.
bool Take(unix_front_end::OptionReader& reader, CommandLine& line,
          bool& set_named) {
  switch (reader.option().letter) {
    case 'h':
      line.request = Request::kHelp;
      return false;
    case 'V':
      line.request = Request::kVersion;
      return false;
    case 'q':
      line.quiet = true;
      return true;
    case 'S':
      line.strict = true;
      return true;
    case 'e':
      if (!FindCommandSet(reader.value(), line.command_set)) {
        line.refusal.Text("unknown command set ").Typed(reader.value());
        EndWithSetNames(line.refusal);
        line.request = Request::kRefused;
        return false;
      }
      set_named = true;
      return true;
    case 'o':
      line.output_named = true;
      line.output = reader.value();
      return true;
    default:  // 'p'
      if (line.files.Add(reader.value(), line.refusal)) return true;
      line.request = Request::kRefused;
      return false;
  }
}

}  // namespace

CommandLine ParseCommandLine(std::span<const char* const> arguments,
                             std::string_view emulation) {
  CommandLine line;
  unix_front_end::OptionReader reader(kOptions, arguments);
  bool set_named = false;
  for (;;) {
    switch (reader.Next(line.refusal)) {
      case unix_front_end::Met::kOption:
        if (Take(reader, line, set_named)) continue;
        // Help and the version return here, before the environment variable could refuse the run.
        if (line.request != Request::kRefused) return line;
        break;
      case unix_front_end::Met::kNoValue:
        if (reader.option().letter == 'e') EndWithSetNames(line.refusal);
        [[fallthrough]];
      case unix_front_end::Met::kRefused:
        line.request = Request::kRefused;
        break;
      case unix_front_end::Met::kOperand:
      case unix_front_end::Met::kEnd:
        line.words = reader.rest();
        break;
    }
    // Only the continue above reads on; a break in the switch lands here and ends the loop.
    break;
  }
  if (line.request == Request::kRefused) return line;
  if (!set_named && !emulation.empty() &&
      !FindCommandSet(emulation, line.command_set)) {
    line.request = Request::kRefused;
    line.refusal.Text("VELMARK_EMULATION: unknown command set ")
        .Typed(emulation);
    EndWithSetNames(line.refusal);
  }
  return line;
}

namespace {

template <typename Text>
auto Appender(Text& text) {
  // text is held by reference, so it must outlive the function returned.
  return [&text](std::string_view piece) { text.Append(piece); };
}

}  // namespace

void FormatUsage(UsageText& text) {
  auto write = Appender(text);
  unix_front_end::WriteUsage(write, "velmark", kOptions, "[WORD...]");
}

void FormatHelp(HelpText& text) {
  UsageText usage;
  FormatUsage(usage);
  text.Append(usage.view());
  auto write = Appender(text);
  write(
      "\n"
      "Resets a dot-matrix printer and sets its tab stops every 8 columns,\n"
      "and sends the codes of each WORD and confirms it on the terminal.\n"
      "\n"
      "Options, before the first word:\n");
  unix_front_end::WriteOptionLines(write, kOptions, 21);
  write(
      "\n"
      "Command sets, named in any case; without -e, VELMARK_EMULATION "
      "names it:\n");
  for (const CommandSet& set : kCommandSets)
    unix_front_end::WriteHelpLine(write, set.name, 8, set.purpose);
  write(
      "\n"
      "Words, in any case and shortened to any leading part; of several that\n"
      "begin alike, the one lower in this list wins:\n");
  for (const FunctionContents& row : kFunctionContents) {
    device_io::BoundedText<40> column;
    for (std::string_view word : row.words) {
      // Unused places in a row are empty and get no comma.
      if (word.empty()) continue;
      if (!column.empty()) column.Append(", ");
      column.Append(word);
    }
    unix_front_end::WriteHelpLine(write, column.view(), 24, row.message);
  }
  write(
      "\n"
      "DEVICE_LPT1 and DEVICE_CON bind the printer and the console; see "
      "velmark(1).\n");
}

}  // namespace velmark
