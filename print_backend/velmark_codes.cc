#include "print_backend/velmark_codes.h"

#include <cstdint>
#include <span>

#include "device_io/ascii.h"
#include "device_io/bounded_text.h"
#include "velmark/run_codes.h"

namespace print_backend {
namespace {

// " (native, escp)": the sets a queue may name, from velmark's table.
constexpr auto kSetNames = [] {
  device_io::BoundedText<128> text{device_io::BoundedText<128>::Constant{}};
  text.Clear();
  text.Append(" (");
  for (std::size_t i = 0; i < velmark::kCommandSets.size(); ++i) {
    if (i > 0) text.Append(", ");
    text.Append(velmark::kCommandSets[i].name);
  }
  text.Append(")");
  return text;
}();

// velmark's run with the job's pipe in the printer's place.
class JobSink final : public velmark::CodeSink {
 public:
  explicit JobSink(ByteSink& sink) : sink_(sink) {}
  bool Take(std::span<const std::uint8_t> bytes) override {
    return sink_.Send(
        {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  }

 private:
  ByteSink& sink_;
};

// The unknown words as typed: as many as a refusal lists.
class UnknownWords final : public velmark::UnknownWordSink {
 public:
  void Take(std::size_t, std::string_view word) override {
    if (listed_ < words_.size()) words_[listed_++] = word;
  }
  std::span<const std::string_view> listed() const {
    return {words_.data(), listed_};
  }

 private:
  std::array<std::string_view, Refusal::kMaxListed> words_;
  std::size_t listed_ = 0;
};

}  // namespace

std::string_view VelmarkCodes::device_line() const {
  return "network velmark \"Unknown\" \"velmark: a dot-matrix printer's modes "
         "ahead of every job\"\n";
}

bool VelmarkCodes::TakeQueue(const DeviceUri& uri, Refusal& why) {
  std::string_view faulty;
  ItemFault fault = set_.Add(uri.parts[0], true, &faulty);
  bool known = false;
  if (fault == ItemFault::kNone && set_.size() == 1) {
    for (const velmark::CommandSet& set : velmark::kCommandSets) {
      if (device_io::SameIgnoringAsciiCase(set_[0], set.name)) {
        command_set_ = set.id;
        known = true;
      }
    }
  }
  if (!known) {
    // As typed, unless it is one item that is none.
    std::string_view shown = set_.size() == 1 ? set_[0] : uri.parts[0];
    why.Text("unknown command set ").Typed(shown).Text(kSetNames.view());
    return false;
  }
  return TakeWords(uri.parts[1], true, why);
}

bool VelmarkCodes::TakeJob(std::string_view option, Refusal& why) {
  return TakeWords(option, false, why);
}

bool VelmarkCodes::TakeWords(std::string_view list, bool decode, Refusal& why) {
  std::string_view faulty;
  ItemFault fault = words_.Add(list, decode, &faulty);
  if (fault != ItemFault::kNone) {
    why.Text(ItemFaultText(fault)).Text(" ").Typed(faulty);
    return false;
  }
  for (std::size_t i = 0; i < words_.size(); ++i)
    word_texts_[i] = words_.c_str(i);
  // Checked as velmark's run reads them, before any is sent: every
  // unknown one named.
  UnknownWords unknown;
  velmark::WordCheck check =
      velmark::CheckWords({word_texts_.data(), words_.size()}, &unknown);
  switch (check.fault) {
    case velmark::WordCheck::Fault::kNone:
      return true;
    case velmark::WordCheck::Fault::kUnknownWord:
      why.Text(check.unknownCount == 1 ? "unknown word " : "unknown words ")
          .TypedList(unknown.listed(), check.unknownCount);
      return false;
    case velmark::WordCheck::Fault::kTooLong:
      why.Text("the words are longer than 255 characters");
      return false;
  }
  return false;
}

bool VelmarkCodes::Send(ByteSink& sink) {
  // As velmark -q -e SET WORDS... sends them to its printer.
  JobSink job(sink);
  return velmark::SendRunCodes(command_set_,
                               {word_texts_.data(), words_.size()}, job);
}

}  // namespace print_backend
