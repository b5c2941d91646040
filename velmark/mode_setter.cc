/*
 * Carries out one run: opens the console and the printer, lets RunCodes drive the codes and words
 * through the Steps callbacks, sends the files, then closes whichever channels were opened. A step
 * returns false to stop the run, and Fail has by then stored what went wrong and where in
 * failure_, except for a file that could not be read. ReportFailure turns failure_ into text, and
 * reported_ keeps it to one report.
 */
#include "mode_setter.h"

#include "shown_word.h"

namespace velmark {

RunEnd ModeSetter::Run(const RunChoice& choice) {
  commandSet_ = choice.commandSet;
  quiet_ = choice.quiet;
  printFiles_ = choice.printFiles;
  words_ = choice.words;
  if (!RunAllSteps() && !fileFailed_) ReportFailure();
  CloseChannels();
  // Read only after CloseChannels, which can itself report a failure; a report outranks a file
  // that could not be read.
  if (reported_) return RunEnd::kReported;
  return fileFailed_ ? RunEnd::kFileFailed : RunEnd::kDone;
}

bool ModeSetter::RunAllSteps() {
  // The step is set before each attempt because Fail copies it into the report; RunCodes moves it
  // on while the codes and words go out.
  steps_.step = Step::kOpenConsole;
  if (!quiet_ && !console_.Open(kConsoleName))
    return FailChannel(console_, Check::kConsoleOpen);
  steps_.step = Step::kOpenPrinter;
  if (!printer_.Open(kPrinterName))
    return FailChannel(printer_, Check::kPrinterOpen);
  listShown_ = false;
  if (!RunCodes(commandSet_, words_, table_, steps_)) return false;
  steps_.step = Step::kSendFiles;
  if (printFiles_ && !SendFiles()) return false;
  steps_.step = Step::kCloseChannels;
  return true;
}

bool ModeSetter::SendFiles() {
  // The codes go first, then each file through the system's own copy.
  printer_.Flush();
  // Flush gives no result here, so the channel is asked. Codes left in the buffer would reach the
  // printer after the files.
  if (!Checked(printer_, Check::kPrinterBlock)) return false;
  FailureReason why;
  switch (system_.SendFiles(printer_.handle(), why)) {
    case FilesSent::kSent:
      return true;
    case FilesSent::kReadFailed:
      fileFailed_ = true;
      return false;
    case FilesSent::kWriteFailed:
      // The system wrote to the handle directly, so the channel must be told of the failure;
      // FailChannel reads the reason and the code back from it.
      printer_.RecordFailure(why.view());
      return FailChannel(printer_, Check::kPrinterFiles);
  }
  return true;
}

bool ModeSetter::PrinterBytes(std::span<const std::uint8_t> bytes) {
  printer_.WriteBytes(bytes);
  return Checked(printer_, Check::kPrinterBlock);
}

bool ModeSetter::KnownWord(const FunctionEntry& entry) {
  if (quiet_) return true;
  return ConsoleText(entry.message.view()) && ConsoleLineEnd();
}

bool ModeSetter::UnknownWord(std::string_view word) {
  bool ok = ReportInvalidWord(word);
  // Written and cleared word by word, so quietText_ never holds more than one word's report, with
  // the list at most once.
  WriteQuietText();
  return ok;
}

void ModeSetter::Failed(std::string_view message, std::uint16_t errorCode,
                        std::uint16_t status, Check check) {
  if (check == Check::kCommandText)
    system_.WriteStandardError(
        "velmark: the words are longer than 255 characters\n");
  Fail(message, errorCode, status, check);
}

bool ModeSetter::ReportInvalidWord(std::string_view word) {
  ShownWord shown;
  ShowWord(word, shown);
  if (!ConsoleLineEnd() || !ConsoleText("'") || !ConsoleText(shown.view()) ||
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
    // Counts back from the last row: with 16 words, k = 1 shows row 15, clear, and k = 16 shows
    // row 0, 10cpi.
    std::string_view word =
        table_.words[static_cast<std::size_t>(table_.wordCount - k)]
            .word.view();
    if (!ConsoleText(word)) return false;
    // From the start of a column, a word of 8 to 15 characters needs two tabs to reach the next
    // one and a shorter word three.
    bool ok = k % 3 == 0 ? ConsoleLineEnd()
                         : ConsoleText(word.size() < 8 ? "\t\t\t" : "\t\t");
    if (!ok) return false;
  }
  // Ends a row left short: 16 words fill five rows and put one word in a sixth.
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
  failure_.place.step = steps_.step;
  failure_.place.check = check;
  failure_.place.word = steps_.wordsTaken;
  // Takes the count as it is now, buffered bytes included: tab stops sent after the failure are
  // not in it.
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
  // Set again because a run that stopped early left its own step here, and a failed close must
  // name this one.
  steps_.step = Step::kCloseChannels;
  struct Closing {
    Channel& channel;
    Check check;
  };
  // The one opened last first. Once a report is out, nothing more is.
  for (Closing closing : {Closing{printer_, Check::kPrinterClose},
                          Closing{console_, Check::kConsoleClose}}) {
    if (!closing.channel.isOpen()) continue;
    // Closing hands on what is still buffered, so a refused write may first show here.
    closing.channel.Close();
    if (!reported_ && closing.channel.failed()) {
      FailChannel(closing.channel, closing.check);
      ReportFailure();
    }
  }
}

}  // namespace velmark
