#include "platform/screen_replay.h"

#include <algorithm>

#include "characters.h"

namespace fontloom {
namespace {

constexpr std::string_view kClearScreenStart = "\x1b[2J";
constexpr std::string_view kStatusRowStart = "\x1b[14;1H";
// What the console writes to rub out the character typed last, and to
// refuse a key.
constexpr std::string_view kRubOut = "\b \b";
constexpr std::string_view kBell = "\a";

}  // namespace

void ScreenReplay::remember(std::string_view bytes) {
  // Typing and rubbing out leave only the line as it stands, so that the
  // report under way stays short however long the editing: a rubbed-out
  // character goes, and so does a bell, which a redraw would ring again.
  if (bytes == kBell) return;
  if (bytes == kRubOut && last_report_ != kNoReport && count_ > last_report_) {
    std::string_view report(copy_.data() + last_report_, count_ - last_report_);
    count_ = last_report_ + characters_of(report, utf8_).last_start;
    return;
  }
  if (std::size_t clear = bytes.rfind(kClearScreenStart);
      clear != std::string_view::npos) {
    bytes.remove_prefix(clear);
    count_ = 0;
    first_report_ = last_report_ = kNoReport;
  }
  bool report_starts = bytes.find(kStatusRowStart) != std::string_view::npos;
  if (count_ + bytes.size() > copy_.size() && first_report_ != kNoReport) {
    // Reports that are over left the screen as it was before them: the
    // full screen stays, and the report under way, if any.
    std::size_t keep_from = report_starts ? count_ : last_report_;
    std::size_t kept = count_ - keep_from;
    std::copy_n(copy_.data() + keep_from, kept, copy_.data() + first_report_);
    count_ = first_report_ + kept;
    last_report_ = first_report_;
  }
  if (report_starts) {
    if (first_report_ == kNoReport) first_report_ = count_;
    last_report_ = count_;
  }
  std::size_t count = std::min(bytes.size(), copy_.size() - count_);
  std::copy_n(bytes.data(), count, copy_.data() + count_);
  count_ += count;
}

}  // namespace fontloom
