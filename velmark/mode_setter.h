// One run of velmark once its command line is read and its devices are
// readied: open the channels, fill the function table, reset the printer,
// take the command text, then send and confirm each command word in turn,
// and send the files after them.
#ifndef VELMARK_MODE_SETTER_H_
#define VELMARK_MODE_SETTER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "channel.h"
#include "command_text.h"
#include "device_system.h"
#include "failure_report.h"
#include "function_table.h"

namespace velmark {

constexpr std::string_view kConsoleName = "con:";
constexpr std::string_view kPrinterName = "lpt1:";
constexpr std::int16_t kTabInterval = 8;

// What the command line chose for the run.
struct RunChoice {
  CommandSetId commandSet = kNativeSet;
  bool quiet = false;
  bool printFiles = false;  // the files readied go after the codes
  std::span<const char* const> words;
};

// How a run ended.
enum class RunEnd : std::uint8_t {
  kDone,
  kReported,    // a failure report was given
  kFileFailed,  // a file could not be printed; said on the standard error
};

class ModeSetter {
 public:
  explicit ModeSetter(DeviceSystem& system)
      : system_(system), console_(system), printer_(system) {}

  // The whole run; the channels it opened are closed at its end.
  RunEnd Run(const RunChoice& choice);

  const FunctionTable& table() const { return table_; }

 private:
  bool RunSteps();
  bool FillTable();
  bool SendFunction(std::int16_t index);
  // The set's tab stops: its lead, the stops, its end.
  bool SetTabStops(std::int16_t interval);
  bool SendFiles();
  bool PrinterBytes(std::span<const std::uint8_t> bytes);
  bool HandleWord();
  bool ReportInvalidWord();
  bool ShowValidWords();
  // What the console shows; quiet, only what it shows of an unknown word,
  // gathered for the standard error.
  bool ConsoleText(std::string_view text);
  bool ConsoleLineEnd();
  void WriteQuietText();
  // check names the place that looked, for the "PC =" line.
  bool Checked(Channel& channel, Check check);
  bool Fail(std::string_view message, std::uint16_t errorCode,
            std::uint16_t status, Check check);
  bool FailChannel(Channel& channel, Check check);
  void ReportFailure();
  void CloseChannels();

  DeviceSystem& system_;
  Channel console_;
  Channel printer_;
  CommandSetId commandSet_ = kNativeSet;
  bool quiet_ = false;
  bool printFiles_ = false;
  std::span<const char* const> words_;
  CountedText<1024> quietText_;
  FunctionTable table_;
  CommandText commandText_;
  std::size_t commandFront_ = 0;  // what is left starts here
  Word currentWord_;
  bool listShown_ = false;
  Step step_ = Step::kOpenConsole;
  std::uint16_t wordNumber_ = 0;
  Failure failure_;
  bool reported_ = false;
  bool fileFailed_ = false;  // said on the standard error, no report
};

}  // namespace velmark

#endif  // VELMARK_MODE_SETTER_H_
