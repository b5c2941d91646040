#include "mode_setter.h"

#include "ascii_case.h"
#include "number_text.h"

namespace velmark {
namespace {

constexpr char kBlank = ' ';

}  // namespace

RunEnd ModeSetter::Run(const RunChoice& choice) {
  commandSet_ = choice.commandSet;
  quiet_ = choice.quiet;
  printFiles_ = choice.printFiles;
  words_ = choice.words;
  if (!RunSteps() && !fileFailed_) ReportFailure();
  CloseChannels();
  if (reported_) return RunEnd::kReported;
  return fileFailed_ ? RunEnd::kFileFailed : RunEnd::kDone;
}

bool ModeSetter::RunSteps() {
  step_ = Step::kOpenConsole;
  if (!quiet_ && !console_.Open(kConsoleName))
    return FailChannel(console_, Check::kConsoleOpen);
  step_ = Step::kOpenPrinter;
  if (!printer_.Open(kPrinterName))
    return FailChannel(printer_, Check::kPrinterOpen);

  step_ = Step::kFillTable;
  table_.functionCount = 0;
  table_.wordCount = 0;
  listShown_ = false;
  if (!FillTable()) return false;

  const CommandSet& set = kCommandSets[commandSet_];
  step_ = Step::kResetPrinter;
  if (!SendFunction(kResetEntry) ||
      (!set.tabsAfterWords && !SetTabStops(kTabInterval)))
    return false;

  step_ = Step::kTakeCommandText;
  if (!JoinWords(words_, commandText_)) {
    system_.WriteStandardError(
        "velmark: the words are longer than 255 characters\n");
    Fail("Parameter retrieval failure", 0, 1, Check::kCommandText);
    // The printer is set up all the same, as after an empty command text.
    step_ = Step::kResetPrinter;
    if (set.tabsAfterWords) SetTabStops(kTabInterval);
    return false;
  }
  // Blanks before the first word are skipped like those between words.
  std::string_view text = commandText_.view();
  commandFront_ = 0;
  while (commandFront_ < text.size() && text[commandFront_] == kBlank)
    ++commandFront_;

  step_ = Step::kHandleWords;
  while (commandFront_ < text.size()) {
    if (!HandleWord()) return false;
  }
  step_ = Step::kResetPrinter;
  if (set.tabsAfterWords && !SetTabStops(kTabInterval)) return false;

  step_ = Step::kSendFiles;
  if (printFiles_ && !SendFiles()) return false;
  step_ = Step::kCloseChannels;
  return true;
}

bool ModeSetter::SendFiles() {
  // The codes go first, then each file through the system's own copy.
  printer_.Flush();
  if (!Checked(printer_, Check::kPrinterBlock)) return false;
  FailureReason why;
  switch (system_.SendFiles(printer_.handle(), why)) {
    case FilesSent::kSent:
      return true;
    case FilesSent::kReadFailed:
      fileFailed_ = true;
      return false;
    case FilesSent::kWriteFailed:
      printer_.RecordFailure(why.view());
      return FailChannel(printer_, Check::kPrinterFiles);
  }
  return true;
}

bool ModeSetter::FillTable() {
  for (const FunctionContents& row : kFunctionContents) {
    std::int16_t index =
        AddFunction(table_, row.codes[commandSet_], row.message);
    if (index == kNoEntry)
      return Fail("Signed Value Out of Range", kSignedValueOutOfRange, 0,
                  Check::kFunctionRow);
    for (std::string_view word : row.words) {
      if (word.empty()) continue;
      if (!AddWord(table_, index, word))
        return Fail("Signed Value Out of Range", kSignedValueOutOfRange, 0,
                    Check::kWordRow);
    }
  }
  return true;
}

bool ModeSetter::PrinterBytes(std::span<const std::uint8_t> bytes) {
  printer_.WriteBytes(bytes);
  return Checked(printer_, Check::kPrinterBlock);
}

bool ModeSetter::SendFunction(std::int16_t index) {
  if (index < 0 || index >= static_cast<std::int16_t>(table_.functions.size()))
    return Fail("Signed Value Out of Range", kSignedValueOutOfRange, 0,
                Check::kFunctionIndex);
  return PrinterBytes(
      table_.functions[static_cast<std::size_t>(index)].code.view());
}

namespace {

// A set's tab set-up for an interval, or the check that refused it.
struct TabSetUp {
  CountedText<80> bytes;
  bool refused = false;
  Check check = Check::kTabStopOverflow;
};

constexpr void AppendCode(CountedText<80>& text,
                          std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) {
    const char c = static_cast<char>(byte);
    text.Append({&c, 1});
  }
}

// The set's lead, the stops, its end: worked out as the program is built
// for the interval every run uses, and as it runs for any other.
constexpr TabSetUp MakeTabSetUp(const CommandSet& set, std::int16_t interval) {
  TabSetUp setup;
  AppendCode(setup.bytes, set.tabsLead.view());
  for (int i = 1; i <= 16; ++i) {
    int product = interval * i;
    if (product < INT16_MIN || product > INT16_MAX) {
      setup.refused = true;
      setup.check = Check::kTabStopOverflow;
      return setup;
    }
    // One byte each, and never NUL, which would end the list; or three
    // digits each, so that 8 goes out as "008".
    bool binary = set.tabStops == TabStopForm::kBinary;
    if (binary ? product < 1 || product > 255 : product < 0 || product > 999) {
      setup.refused = true;
      setup.check = Check::kTabStopRange;
      return setup;
    }
    if (binary) {
      const std::uint8_t stop = static_cast<std::uint8_t>(product);
      AppendCode(setup.bytes, {&stop, 1});
      continue;
    }
    setup.bytes.Append(FormatNumber(static_cast<std::uint32_t>(product),
                                    Radix::kDecimal, 3, Fill::kZeros)
                           .view());
    if (i < 16) setup.bytes.Append(",");
  }
  AppendCode(setup.bytes, set.tabsEnd.view());
  return setup;
}

constexpr auto kTabSetUps = [] {
  std::array<TabSetUp, kCommandSetCount> setups{};
  for (std::size_t i = 0; i < setups.size(); ++i)
    setups[i] = MakeTabSetUp(kCommandSets[i], kTabInterval);
  return setups;
}();

}  // namespace

bool ModeSetter::SetTabStops(std::int16_t interval) {
  const CommandSet& set = kCommandSets[commandSet_];
  TabSetUp setup = interval == kTabInterval ? kTabSetUps[commandSet_]
                                            : MakeTabSetUp(set, interval);
  if (setup.refused) {
    if (setup.check == Check::kTabStopOverflow)
      return Fail("Signed Math Overflow", kSignedMathOverflow, 0, setup.check);
    return Fail("Signed Value Out of Range", kSignedValueOutOfRange, 0,
                setup.check);
  }
  // The whole set-up in one write to the channel.
  std::string_view bytes = setup.bytes.view();
  return PrinterBytes(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

bool ModeSetter::HandleWord() {
  ++wordNumber_;
  std::string_view text = commandText_.view();
  std::string_view rest(text.data() + commandFront_,
                        text.size() - commandFront_);
  std::size_t n = rest.find(kBlank);
  if (n == std::string_view::npos) n = rest.size();

  currentWord_.Clear();
  for (std::size_t i = 0; i < n && i < kWordCapacity; ++i) {
    char c = LowerCase(rest[i]);
    currentWord_.Append({&c, 1});
  }
  commandFront_ += n;
  while (commandFront_ < text.size() && text[commandFront_] == kBlank)
    ++commandFront_;

  std::int16_t entry = FindWord(table_, currentWord_.view());
  if (entry == kNoEntry) {
    bool ok = ReportInvalidWord();
    WriteQuietText();
    return ok;
  }
  if (!SendFunction(entry)) return false;
  if (quiet_) return true;
  return ConsoleText(table_.functions[static_cast<std::size_t>(entry)]
                         .message.view()) &&
         ConsoleLineEnd();
}

bool ModeSetter::ReportInvalidWord() {
  if (!ConsoleLineEnd() || !ConsoleText("'") ||
      !ConsoleText(currentWord_.view()) ||
      !ConsoleText("' is not a valid function.") || !ConsoleLineEnd() ||
      !ConsoleLineEnd())
    return false;
  if (listShown_) return true;
  listShown_ = true;
  return ShowValidWords();
}

bool ModeSetter::ShowValidWords() {
  if (!ConsoleText("The following are the valid functions:") ||
      !ConsoleLineEnd() || !ConsoleLineEnd())
    return false;
  // Three columns, 24 apart on a console with stops every 8 columns.
  for (std::int16_t k = 1; k <= table_.wordCount; ++k) {
    std::string_view word =
        table_.words[static_cast<std::size_t>(table_.wordCount - k)]
            .word.view();
    if (!ConsoleText(word)) return false;
    bool ok = k % 3 == 0 ? ConsoleLineEnd()
                         : ConsoleText(word.size() < 8 ? "\t\t\t" : "\t\t");
    if (!ok) return false;
  }
  if (table_.wordCount % 3 != 0 && !ConsoleLineEnd()) return false;
  return ConsoleLineEnd();
}

bool ModeSetter::ConsoleText(std::string_view text) {
  if (quiet_) {
    quietText_.Append(text);
    return true;
  }
  console_.WriteText(text);
  return Checked(console_, Check::kConsoleBlock);
}

bool ModeSetter::ConsoleLineEnd() {
  if (quiet_) return ConsoleText("\r\n");
  console_.EndLine();
  return Checked(console_, Check::kConsoleBlock);
}

void ModeSetter::WriteQuietText() {
  if (quietText_.empty()) return;
  system_.WriteStandardError(quietText_.view());
  quietText_.Clear();
}

bool ModeSetter::Checked(Channel& channel, Check check) {
  return !channel.failed() || FailChannel(channel, check);
}

bool ModeSetter::FailChannel(Channel& channel, Check check) {
  system_.ExplainFailure(channel.name(), channel.failureReason());
  CountedText<255> message;
  message.Append(Channel::failureCategory());
  message.Append(" error in file ");
  message.Append(channel.name());
  return Fail(message.view(), channel.failureCode(), 0, check);
}

bool ModeSetter::Fail(std::string_view message, std::uint16_t errorCode,
                      std::uint16_t status, Check check) {
  failure_.message.Assign(message);
  failure_.errorCode = errorCode;
  failure_.status = status;
  failure_.place.step = step_;
  failure_.place.check = check;
  failure_.place.word = wordNumber_;
  failure_.place.printerBytes =
      static_cast<std::uint16_t>(printer_.bytesWritten());
  return false;
}

void ModeSetter::ReportFailure() {
  FailureReport report;
  FormatFailureReport(failure_, report);
  system_.WriteFailureReport(report.view());
  reported_ = true;
}

void ModeSetter::CloseChannels() {
  step_ = Step::kCloseChannels;
  struct Closing {
    Channel& channel;
    Check check;
  };
  // The one opened last first. Once a report is out, nothing more is.
  for (Closing closing : {Closing{printer_, Check::kPrinterClose},
                          Closing{console_, Check::kConsoleClose}}) {
    if (!closing.channel.isOpen()) continue;
    closing.channel.Close();
    if (!reported_ && closing.channel.failed()) {
      FailChannel(closing.channel, closing.check);
      ReportFailure();
    }
  }
}

}  // namespace velmark
