#include "platform/posix_platform.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "characters.h"
#include "device_io/binding.h"
#include "device_io/diagnostic.h"
#include "platform/terminal.h"
#include "platform/text_locale.h"

namespace fontloom {
namespace {

constexpr int kKeys = STDIN_FILENO;
constexpr int kScreen = STDOUT_FILENO;
constexpr long kPauseNanoseconds = 500'000'000;  // one pause, half a second

constexpr std::array<device_io::DeviceDefault, 11> kDevices{{
    {"CON", "CON", "/dev/tty", true},
    {"PRN", "LPT1", "/dev/lp0"},  // the other name of LPT1
    {"LPT1", "LPT1", "/dev/lp0"},
    {"LPT2", "LPT2", "/dev/lp1"},
    {"LPT3", "LPT3", "/dev/lp2"},
    {"AUX", "COM1", "/dev/ttyS0"},  // the other name of COM1
    {"COM1", "COM1", "/dev/ttyS0"},
    {"COM2", "COM2", "/dev/ttyS1"},
    {"COM3", "COM3", "/dev/ttyS2"},
    {"COM4", "COM4", "/dev/ttyS3"},
    {"NUL", "NUL", "/dev/null"},
}};

constexpr std::string_view kClearScreenStart = "\x1b[2J";
constexpr std::string_view kStatusRowStart = "\x1b[14;1H";
// What the console writes to rub out the character typed last, and to
// refuse a key.
constexpr std::string_view kRubOut = "\b \b";
constexpr std::string_view kBell = "\a";

template <std::size_t N>
void copy_name(std::string_view name, std::array<char, N>& into) {
  std::size_t size = name.size() < N ? name.size() : N - 1;
  for (std::size_t i = 0; i < size; ++i) into[i] = name[i];
  into[size] = '\0';
}

}  // namespace

PosixPlatform::PosixPlatform()
    : keys_from_terminal_(isatty(kKeys) == 1), utf8_(environment_is_utf8()) {}

void PosixPlatform::write_screen(std::string_view bytes) {
  remember(bytes);
  while (!bytes.empty()) {
    if (screen_count_ == screen_.size()) flush_screen();
    std::size_t count = std::min(bytes.size(), screen_.size() - screen_count_);
    std::copy_n(bytes.data(), count, screen_.data() + screen_count_);
    screen_count_ += count;
    bytes.remove_prefix(count);
  }
}

void PosixPlatform::flush_screen() {
  // Nothing can be done about a screen that is gone.
  device_io::WriteFully(kScreen, screen_.data(), screen_count_, nullptr);
  screen_count_ = 0;
}

void PosixPlatform::remember(std::string_view bytes) {
  // Typing and rubbing out leave only the line as it stands, so that the
  // report under way stays short however long the editing: a rubbed-out
  // character goes, and so does a bell, which a redraw would ring again.
  if (bytes == kBell) return;
  if (bytes == kRubOut && last_report_ != kNoReport &&
      replay_count_ > last_report_) {
    std::string_view report(replay_.data() + last_report_,
                            replay_count_ - last_report_);
    replay_count_ = last_report_ + characters_of(report, utf8_).last_start;
    return;
  }
  if (std::size_t clear = bytes.rfind(kClearScreenStart);
      clear != std::string_view::npos) {
    bytes.remove_prefix(clear);
    replay_count_ = 0;
    first_report_ = last_report_ = kNoReport;
  }
  bool report_starts = bytes.find(kStatusRowStart) != std::string_view::npos;
  if (replay_count_ + bytes.size() > replay_.size() &&
      first_report_ != kNoReport) {
    // Reports that are over left the screen as it was before them: the
    // full screen stays, and the report under way, if any.
    std::size_t keep_from = report_starts ? replay_count_ : last_report_;
    std::size_t kept = replay_count_ - keep_from;
    std::copy_n(replay_.data() + keep_from, kept,
                replay_.data() + first_report_);
    replay_count_ = first_report_ + kept;
    last_report_ = first_report_;
  }
  if (report_starts) {
    if (first_report_ == kNoReport) first_report_ = replay_count_;
    last_report_ = replay_count_;
  }
  std::size_t count = std::min(bytes.size(), replay_.size() - replay_count_);
  std::copy_n(bytes.data(), count, replay_.data() + replay_count_);
  replay_count_ += count;
}

void PosixPlatform::redraw_if_resumed() {
  if (!take_resumed()) return;
  // What waits to be written is in the replay as well.
  screen_count_ = 0;
  device_io::WriteFully(kScreen, replay_.data(), replay_count_, nullptr);
}

int PosixPlatform::read_byte() {
  flush_screen();
  for (;;) {
    redraw_if_resumed();
    unsigned char byte = 0;
    ssize_t got = read(kKeys, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    // 0 is the end of input; an error (EIO from a terminal that has hung
    // up) ends it too, never to be read again.
    return kEndOfInput;
  }
}

int PosixPlatform::read_following_byte() {
  if (!keys_from_terminal_) return read_byte();
  flush_screen();
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    redraw_if_resumed();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long waited = (now.tv_sec - start.tv_sec) * 1000 +
                  (now.tv_nsec - start.tv_nsec) / 1'000'000;
    if (waited >= kEscapeDelayMilliseconds) return kNoFollowingByte;
    pollfd keys{kKeys, POLLIN, 0};
    int ready =
        poll(&keys, 1, kEscapeDelayMilliseconds - static_cast<int>(waited));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return kNoFollowingByte;
    return read_byte();  // a byte, or the end of input
  }
}

void PosixPlatform::pause() {
  flush_screen();
  timespec left{0, kPauseNanoseconds};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) redraw_if_resumed();
}

int PosixPlatform::open_for_writing(std::string_view name) {
  OpenDestination* slot = find_destination(-1);
  if (slot == nullptr) return -EMFILE;
  device_io::Reason why;
  bool opened;
  if (const device_io::DeviceDefault* device =
          device_io::FindDevice(kDevices, name)) {
    device_io::Binding binding = device_io::BindingOf(*device);
    copy_name(device->name, slot->name);
    slot->target = binding.target;
    opened = device_io::OpenBinding(binding, slot->device, &why);
  } else {
    // A file, by the name as typed, or a network printer.
    copy_name(name, slot->name);
    slot->target = nullptr;
    if (name.size() >= slot->name.size()) {
      why.SetErrno(ENAMETOOLONG);
      opened = false;
    } else {
      opened = device_io::OpenTypedName(slot->name.data(), slot->device, &why);
    }
  }
  if (!opened) {
    keep_failure(slot->name.data(), slot->target, why);
    return why.error() > 0 ? -why.error() : -EIO;
  }
  close_on_ending_signal(slot->device.fd());
  return slot->device.fd();
}

bool PosixPlatform::write_bytes(int handle, const std::uint8_t* bytes,
                                std::size_t count) {
  OpenDestination* slot = find_destination(handle);
  if (slot == nullptr) return false;
  device_io::Reason why;
  // A command that has ended takes nothing more; better a failed send
  // than an acknowledgement of bytes that go nowhere.
  if (slot->device.Ended(&why) || !slot->device.Write(bytes, count, &why)) {
    keep_failure(slot->name.data(), slot->target, why);
    return false;
  }
  return true;
}

void PosixPlatform::close_handle(int handle) {
  OpenDestination* slot = find_destination(handle);
  if (slot == nullptr) return;
  // Waiting for a command can take a while: the screen first.
  flush_screen();
  close_on_ending_signal(-1);
  device_io::Reason why;
  if (!slot->device.Close(&why))
    keep_failure(slot->name.data(), slot->target, why);
}

PosixPlatform::OpenDestination* PosixPlatform::find_destination(int handle) {
  for (OpenDestination& slot : destinations_) {
    if (handle < 0 ? !slot.device.is_open() : slot.device.fd() == handle)
      return &slot;
  }
  return nullptr;
}

void PosixPlatform::keep_failure(std::string_view name, const char* target,
                                 const device_io::Reason& why) {
  device_io::DiagnosticLine line("fontloom");
  line.Field(name);
  if (target != nullptr) line.Field(target);
  std::string_view text = line.Field(why.view()).Finish();
  for (std::size_t i = 0; i < failure_count_; ++i) {
    if (std::string_view(failures_[i].text.data(), failures_[i].size) == text)
      return;
  }
  if (failure_count_ == failures_.size()) return;
  FailureLine& kept = failures_[failure_count_++];
  for (char c : text) kept.text[kept.size++] = c;
}

bool PosixPlatform::report_failures() const {
  for (std::size_t i = 0; i < failure_count_; ++i)
    device_io::WriteStandardError(
        {failures_[i].text.data(), failures_[i].size});
  return failure_count_ > 0;
}

}  // namespace fontloom
