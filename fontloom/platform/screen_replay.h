// What is on the screen, kept to be drawn again after a stop: everything
// written since the last clear of the screen, that is the full screen and
// then the status row's reports, each of which starts with the status
// row's clearing and leaves it cleared. When the copy fills up, the
// reports that are over go, and the screen as it stands stays. The output
// is taken as a stream: a sequence is known wherever the writes that
// carry it begin and end.
#ifndef FONTLOOM_PLATFORM_SCREEN_REPLAY_H_
#define FONTLOOM_PLATFORM_SCREEN_REPLAY_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace fontloom {

class ScreenReplay {
 public:
  static constexpr std::size_t kCapacity = 8192;

  // utf8: a rubbed-out character is a UTF-8 one, as the console counts.
  explicit ScreenReplay(bool utf8) : utf8_(utf8) {}

  // Takes the next piece of screen output.
  void remember(std::string_view bytes);
  std::string_view view() const { return {copy_.data(), count_}; }

 private:
  static constexpr std::size_t kNoReport = static_cast<std::size_t>(-1);

  void append(std::string_view text);
  bool ends_with(std::string_view sequence) const;
  // What the byte just taken ends, if anything.
  void take_sequence_end();
  void drop_reports_over();

  bool utf8_;
  std::array<char, kCapacity> copy_;
  std::size_t count_ = 0;
  std::size_t first_report_ = kNoReport;
  std::size_t last_report_ = kNoReport;
};

}  // namespace fontloom

#endif  // FONTLOOM_PLATFORM_SCREEN_REPLAY_H_
