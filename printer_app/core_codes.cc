/*
 * Runs velmark's and fontloom's cores with a string in the printer's place, and looks up messages,
 * sequences and names in their tables. The two functions that make codes hold one mutex from the
 * first check to the last byte. They gather the bytes in a local string and move it into codes
 * only on success, so a failure sets why and leaves codes as it was. The lookups at the end only
 * walk the tables and take no lock.
 */
#include "printer_app/core_codes.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "fontloom/batch_run.h"
#include "fontloom/settings.h"
#include "velmark/run_codes.h"

namespace printer_app {
namespace {

// One caller at a time in the cores.
std::mutex core_mutex;

// Takes whatever it is given, so a run never stops for want of room. It keeps a reference: the
// string has to outlive the sink.
class StringSink final : public velmark::CodeSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool Take(std::span<const std::uint8_t> bytes) override {
    out_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  }

 private:
  std::string& out_;
};

}  // namespace

bool VelmarkRunCodes(velmark::CommandSetId set,
                     std::span<const std::string_view> words,
                     std::string& codes, std::string& why) {
  // The core takes its words as a command line has them.
  std::vector<std::string> texts(words.begin(), words.end());
  // Pointers into texts, which must not change while they are in use. The copies are needed
  // because a string_view does not promise the NUL that ends a C string.
  std::vector<const char*> arguments;
  for (const std::string& text : texts) arguments.push_back(text.c_str());
  // Held over both CheckWords and SendRunCodes, so no other job enters the core between the check
  // and the run.
  std::lock_guard<std::mutex> lock(core_mutex);
  velmark::WordCheck check = velmark::CheckWords(arguments);
  switch (check.fault) {
    case velmark::WordCheck::Fault::kNone:
      break;
    case velmark::WordCheck::Fault::kUnknownWord:
      why = "unknown word '" + texts[check.word] + "'";
      return false;
    case velmark::WordCheck::Fault::kTooLong:
      why = "the words are longer than 255 characters";
      return false;
  }
  std::string made;
  StringSink sink(made);
  if (!velmark::SendRunCodes(set, arguments, sink)) {
    why = "velmark's run failed";
    return false;
  }
  codes = std::move(made);
  return true;
}

bool FontloomSettingCodes(std::span<const std::string_view> settings,
                          std::string& codes, std::string& why) {
  std::lock_guard<std::mutex> lock(core_mutex);
  // Every setting read before any is sent, as fontloom's -s reads them.
  std::vector<fontloom::ChosenSetting> chosen(settings.size());
  // Each setting is read into its own slot of chosen. The first one refused ends the call before a
  // byte is made.
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (fontloom::read_setting(settings[i], chosen[i]) !=
        fontloom::SettingFault::kNone) {
      why = "fontloom does not take the setting '" + std::string(settings[i]) +
            "'";
      return false;
    }
  }
  std::string made;
  for (const fontloom::ChosenSetting& each : chosen) {
    fontloom::send_setting(each, [&](std::string_view bytes) {
      made.append(bytes);
      return true;
    });
  }
  codes = std::move(made);
  return true;
}

std::string_view VelmarkWordMessage(std::string_view word) {
  for (const velmark::FunctionContents& row : velmark::kFunctionContents) {
    for (std::string_view each : row.words) {
      // An empty entry in a row never matches, so an empty word gets no message. The comparison is
      // exact, case included, and the first row that has the word wins.
      if (!each.empty() && each == word) return row.message;
    }
  }
  return {};
}

std::string_view FontloomFontSequence(std::string_view setting) {
  for (const fontloom::Setting& each : fontloom::kSettings) {
    // The kind is tested first: selection is followed for font settings alone.
    if (each.kind == fontloom::SettingKind::kFont && each.name == setting)
      return each.selection->sequence;
  }
  return {};
}

std::span<const std::string_view> FontloomFontSettings() {
  // Filled on the first call, which C++ keeps to one thread while others wait. The list is not
  // changed afterwards, so the returned span stays valid between calls.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> fonts;
    for (const fontloom::Setting& each : fontloom::kSettings) {
      if (each.kind == fontloom::SettingKind::kFont) fonts.push_back(each.name);
    }
    return fonts;
  }();
  return names;
}

}  // namespace printer_app
