#include "printer_app/core_codes.h"

#include <memory>
#include <mutex>
#include <vector>

#include "print_backend/fontloom_codes.h"
#include "print_backend/velmark_codes.h"

namespace printer_app {
namespace {

// One caller at a time in the cores.
std::mutex core_mutex;

class StringSink final : public print_backend::ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  bool Send(std::string_view bytes) override {
    out_.append(bytes);
    return true;
  }

 private:
  std::string& out_;
};

std::string Joined(std::span<const std::string_view> items) {
  std::string list;
  for (std::string_view item : items) {
    if (!list.empty()) list += ',';
    list += item;
  }
  return list;
}

std::string RefusalText(const print_backend::Refusal& why) {
  std::string text;
  for (std::size_t i = 0; i < why.size(); ++i) {
    const print_backend::Refusal::Piece& piece = why.piece(i);
    bool typed = piece.kind == print_backend::Refusal::Kind::kTyped;
    if (typed) text += "'";
    text += why.shown(piece);
    if (typed) text += "'";
  }
  return text;
}

}  // namespace

bool VelmarkRunCodes(CommandSet set, std::span<const std::string_view> words,
                     std::string& codes, std::string& why) {
  std::lock_guard<std::mutex> lock(core_mutex);
  auto velmark = std::make_unique<print_backend::VelmarkCodes>();
  print_backend::DeviceUri uri;
  uri.parts[0] = set == CommandSet::kEscp ? "escp" : "native";
  print_backend::Refusal refusal;
  std::string list = Joined(words);
  if (!velmark->TakeQueue(uri, refusal) || !velmark->TakeJob(list, refusal)) {
    why = RefusalText(refusal);
    return false;
  }
  codes.clear();
  StringSink sink(codes);
  if (!velmark->Send(sink)) {
    why = "velmark's run failed";
    return false;
  }
  return true;
}

bool FontloomSettingCodes(std::span<const std::string_view> settings,
                          std::string& codes, std::string& why) {
  std::lock_guard<std::mutex> lock(core_mutex);
  auto fontloom = std::make_unique<print_backend::FontloomCodes>();
  print_backend::Refusal refusal;
  std::string list = Joined(settings);
  if (!fontloom->TakeJob(list, refusal)) {
    why = RefusalText(refusal);
    return false;
  }
  codes.clear();
  StringSink sink(codes);
  if (!fontloom->Send(sink)) {
    why = "fontloom's settings could not be made";
    return false;
  }
  return true;
}

std::string_view VelmarkWordMessage(std::string_view word) {
  for (const velmark::FunctionContents& row : velmark::kFunctionContents) {
    for (std::string_view each : row.words) {
      if (!each.empty() && each == word) return row.message;
    }
  }
  return {};
}

std::string_view FontloomFontSequence(std::string_view setting) {
  for (const fontloom::Setting& each : fontloom::kSettings) {
    if (each.kind == fontloom::SettingKind::kFont && each.name == setting)
      return each.selection->sequence;
  }
  return {};
}

std::span<const std::string_view> FontloomFontSettings() {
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
