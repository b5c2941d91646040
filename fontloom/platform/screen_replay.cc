#include "platform/screen_replay.h"

#include <algorithm>

#include "characters.h"
#include "screen_codes.h"

namespace fontloom {

namespace {

// The bell, and the last byte of each sequence looked for: a table, as
// every byte of the screen is looked at.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> special{};
  for (char c :
       {kBell[0], kClearScreen.back(), kClearStatusRow.back(), kRubOut.back()})
    special[static_cast<unsigned char>(c)] = true;
  return special;
}();

constexpr bool is_special(char c) {
  return kSpecial[static_cast<unsigned char>(c)];
}

}  // namespace

void ScreenReplay::remember(std::string_view bytes) {
  while (!bytes.empty()) {
    // Plain text is copied as it stands, up to the next byte that might
    // end a sequence.
    std::size_t run = 0;
    while (run < bytes.size() && !is_special(bytes[run])) ++run;
    append({bytes.data(), run});
    if (run == bytes.size()) return;
    char c = bytes[run];
    bytes.remove_prefix(run + 1);
    // A bell is left out, which a redraw would ring again.
    if (c == kBell[0]) continue;
    append({&c, 1});
    take_sequence_end();
  }
}

void ScreenReplay::append(std::string_view text) {
  if (count_ + text.size() > copy_.size()) drop_reports_over();
  std::size_t count = std::min(text.size(), copy_.size() - count_);
  std::copy_n(text.data(), count, copy_.data() + count_);
  count_ += count;
}

bool ScreenReplay::ends_with(std::string_view sequence) const {
  return count_ >= sequence.size() &&
         std::string_view(copy_.data() + count_ - sequence.size(),
                          sequence.size()) == sequence;
}

void ScreenReplay::take_sequence_end() {
  if (ends_with(kClearScreen)) {
    // All before it is gone from the screen.
    std::copy_n(copy_.data() + count_ - kClearScreen.size(),
                kClearScreen.size(), copy_.data());
    count_ = kClearScreen.size();
    first_report_ = last_report_ = kNoReport;
  } else if (ends_with(kClearStatusRow)) {
    std::size_t start = count_ - kClearStatusRow.size();
    if (first_report_ == kNoReport) first_report_ = start;
    last_report_ = start;
  } else if (ends_with(kRubOut) && last_report_ != kNoReport &&
             count_ - kRubOut.size() > last_report_) {
    // Typing and rubbing out leave only the line as it stands, so that
    // the report under way stays short however long the editing.
    count_ -= kRubOut.size();
    std::string_view report(copy_.data() + last_report_, count_ - last_report_);
    count_ = last_report_ + characters_of(report, utf8_).last_start;
  }
}

void ScreenReplay::drop_reports_over() {
  // Reports that are over left the screen as it was before them: the full
  // screen stays, and the report under way.
  if (first_report_ == kNoReport || last_report_ == first_report_) return;
  std::size_t kept = count_ - last_report_;
  std::copy_n(copy_.data() + last_report_, kept, copy_.data() + first_report_);
  count_ = first_report_ + kept;
  last_report_ = first_report_;
}

}  // namespace fontloom
