// One run of velmark once its command line is read and its devices are
// readied: open the channels, the run's codes (run_codes.h: the function
// table filled, the printer reset, the command text taken, each word sent)
// to the printer with each word confirmed on the console, and the files
// after them.
#ifndef VELMARK_MODE_SETTER_H_
#define VELMARK_MODE_SETTER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "channel.h"
#include "device_system.h"
#include "failure_report.h"
#include "function_table.h"
#include "run_codes.h"

namespace velmark {

constexpr std::string_view kConsoleName = "con:";
constexpr std::string_view kPrinterName = "lpt1:";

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
  // Its part in the run's codes: the codes to the printer, each word
  // confirmed or reported. (A class of its own, with nothing out of line:
  // ModeSetter itself has no virtual functions, and so no type
  // information for the tests' sanitizer to miss.)
  class Steps final : public RunSteps {
   public:
    explicit Steps(ModeSetter& setter) : setter_(setter) {}
    bool PrinterBytes(std::span<const std::uint8_t> bytes) override {
      return setter_.PrinterBytes(bytes);
    }
    bool KnownWord(const FunctionEntry& entry) override {
      return setter_.KnownWord(entry);
    }
    bool UnknownWord(std::string_view word) override {
      return setter_.UnknownWord(word);
    }
    void Failed(std::string_view message, std::uint16_t errorCode,
                std::uint16_t status, Check check) override {
      setter_.Failed(message, errorCode, status, check);
    }

   private:
    ModeSetter& setter_;
  };

  bool RunAllSteps();
  bool SendFiles();
  bool PrinterBytes(std::span<const std::uint8_t> bytes);
  bool KnownWord(const FunctionEntry& entry);
  bool UnknownWord(std::string_view word);
  void Failed(std::string_view message, std::uint16_t errorCode,
              std::uint16_t status, Check check);
  bool ReportInvalidWord(std::string_view word);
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
  bool listShown_ = false;
  Failure failure_;
  Steps steps_{*this};
  bool reported_ = false;
  bool fileFailed_ = false;  // said on the standard error, no report
};

}  // namespace velmark

#endif  // VELMARK_MODE_SETTER_H_
