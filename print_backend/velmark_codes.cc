#include "print_backend/velmark_codes.h"

#include <cstdint>
#include <new>
#include <span>

#include "ascii_case.h"
#include "command_text.h"
#include "device_io/ascii.h"
#include "device_system.h"
#include "mode_setter.h"

namespace print_backend {
namespace {

using velmark::DeviceSystem;

// velmark's run with the printer in its place: every byte the run hands
// the printer goes to the sink, and nothing else is opened or written.
class SinkSystem final : public DeviceSystem {
 public:
  explicit SinkSystem(ByteSink& sink) : sink_(sink) {}

  bool failed() const { return failed_; }

  Handle Open(std::string_view, velmark::FailureReason&) override { return 1; }
  bool Write(Handle, const std::uint8_t* bytes, std::size_t count,
             velmark::FailureReason& why) override {
    if (sink_.Send({reinterpret_cast<const char*>(bytes), count})) return true;
    why.Assign("the job ended");
    failed_ = true;
    return false;
  }
  velmark::FilesSent SendFiles(Handle, velmark::FailureReason&) override {
    return velmark::FilesSent::kSent;
  }
  bool Close(Handle, velmark::FailureReason&) override { return true; }
  void ExplainFailure(std::string_view, std::string_view) override {
    failed_ = true;
  }
  void WriteStandardError(std::string_view) override { failed_ = true; }
  void WriteFailureReport(std::string_view) override { failed_ = true; }

 private:
  ByteSink& sink_;
  bool failed_ = false;
};

}  // namespace

VelmarkCodes::VelmarkCodes() {
  // The table as velmark's run fills it, in both sets alike: the words
  // are the same in each.
  for (const velmark::FunctionContents& row : velmark::kFunctionContents) {
    std::int16_t index = velmark::AddFunction(
        table_, row.codes[velmark::kNativeSet], row.message);
    for (std::string_view word : row.words) {
      if (!word.empty()) velmark::AddWord(table_, index, word);
    }
  }
}

std::string_view VelmarkCodes::device_line() const {
  return "network velmark \"Unknown\" \"velmark: a dot-matrix printer's modes "
         "ahead of every job\"\n";
}

bool VelmarkCodes::TakeQueue(const DeviceUri& uri, Refusal& why) {
  std::string_view faulty;
  ItemFault fault = set_.Add(uri.parts[0], true, &faulty);
  if (fault != ItemFault::kNone || set_.size() != 1) {
    why = {"unknown command set", uri.parts[0], " (native, escp)"};
    return false;
  }
  bool known = false;
  for (std::size_t i = 0; i < velmark::kCommandSets.size(); ++i) {
    if (device_io::SameIgnoringAsciiCase(set_[0],
                                         velmark::kCommandSets[i].name)) {
      command_set_ = static_cast<velmark::CommandSetId>(i);
      known = true;
    }
  }
  if (!known) {
    why = {"unknown command set", set_[0], " (native, escp)"};
    return false;
  }
  return TakeWords(uri.parts[1], true, why);
}

bool VelmarkCodes::TakeJob(std::string_view option, Refusal& why) {
  return TakeWords(option, false, why);
}

bool VelmarkCodes::TakeWords(std::string_view list, bool decode, Refusal& why) {
  const std::size_t first = words_.size();
  std::string_view faulty;
  ItemFault fault = words_.Add(list, decode, &faulty);
  if (fault != ItemFault::kNone) {
    why = {ItemFaultText(fault), faulty, ""};
    return false;
  }
  for (std::size_t i = first; i < words_.size(); ++i) {
    // Folded and cut as velmark's run reads a word.
    velmark::Word word;
    std::string_view typed = words_[i];
    for (std::size_t k = 0; k < typed.size() && k < velmark::kWordCapacity;
         ++k) {
      char c = velmark::LowerCase(typed[k]);
      word.Append({&c, 1});
    }
    if (velmark::FindWord(table_, word.view()) == velmark::kNoEntry) {
      why = {"unknown word", typed, ""};
      return false;
    }
  }
  std::array<const char*, Items::kCapacity> words{};
  for (std::size_t i = 0; i < words_.size(); ++i) words[i] = words_.c_str(i);
  velmark::CommandText text;
  if (!velmark::JoinWords({words.data(), words_.size()}, text)) {
    why = {"the words are longer than 255 characters", "", "", false};
    return false;
  }
  return true;
}

bool VelmarkCodes::Send(ByteSink& sink) {
  // As velmark -q -e SET WORDS... runs: quiet, so that no console is
  // opened.
  static std::array<const char*, Items::kCapacity> words{};
  for (std::size_t i = 0; i < words_.size(); ++i) words[i] = words_.c_str(i);
  SinkSystem system(sink);
  // Some kilobytes of tables and texts: held for the run, not on the stack.
  alignas(velmark::ModeSetter) static unsigned char
      storage[sizeof(velmark::ModeSetter)];
  velmark::ModeSetter* setter = new (storage) velmark::ModeSetter(system);
  velmark::RunEnd end = setter->Run({.commandSet = command_set_,
                                     .quiet = true,
                                     .printFiles = false,
                                     .words = {words.data(), words_.size()}});
  setter->~ModeSetter();
  return end == velmark::RunEnd::kDone && !system.failed();
}

}  // namespace print_backend
