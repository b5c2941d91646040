#include "platform/posix_platform.h"

#include <errno.h>
#include <poll.h>
#include <time.h>

#include <array>

#include "device_io/binding.h"
#include "device_io/diagnostic.h"
#include "device_io/wait_notice.h"
#include "platform/terminal.h"
#include "platform/text_locale.h"

namespace fontloom {
namespace {

constexpr int kKeys = STDIN_FILENO;
constexpr long long kPauseMilliseconds = 500;  // one pause, half a second

long long now_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

PosixPlatform::PosixPlatform(Mode mode, const device_io::BoundName& start)
    : mode_(mode),
      start_(start),
      keys_from_terminal_(isatty(kKeys) == 1),
      utf8_(environment_is_utf8()),
      replay_(utf8_) {
  report_on_ending_signal(&failures_);
  destinations_.wake_screen_with(&screen_wake_);
  destinations_.start_with(&start_);
  if (mode_ == Mode::kBatch) {
    screen_ended_ = true;
    destinations_.allow_standard_output();
  }
}

bool PosixPlatform::ready_files(std::span<const char* const> files) {
  device_io::FileIdentity identity = device_io::IdentityOfBound(start_);
  for (const char* name : files) {
    device_io::Reason why;
    if (files_.Add(name, identity, &why)) continue;
    keep_failure(device_io::ShownFileName(name), why);
    return false;
  }
  return true;
}

bool PosixPlatform::print_file(int handle, std::size_t index) {
  return destinations_.print_file(handle, files_, index);
}

bool PosixPlatform::begin_screen() {
  device_io::Reason why;
  if (enter_raw_mode(why)) {
    // After a stop or a resize, drawn again while a device keeps us
    // waiting too, not only once it lets us go.
    screen_wake_ = {redraw_wake_fd(), redraw_during_wait, this};
    return true;
  }
  device_io::DiagnosticLine line("fontloom");
  failures_.keep(line.Field("standard input")
                     .Field("cannot enter raw mode")
                     .Field(why.view())
                     .Finish());
  return false;
}

void PosixPlatform::write_screen(std::string_view bytes) {
  replay_.remember(bytes);
  output_.write(bytes);
}

bool PosixPlatform::redraw_if_asked() {
  if (!take_redraw()) return false;
  // What waits to be written is in the replay as well.
  output_.discard();
  std::string_view screen = replay_.view();
  device_io::WriteFully(output_.fd(), screen.data(), screen.size(), nullptr);
  return true;
}

bool PosixPlatform::redraw_during_wait(void* platform) {
  return static_cast<PosixPlatform*>(platform)->redraw_if_asked();
}

bool PosixPlatform::wait_for_keys(int timeout_milliseconds) {
  long long deadline = now_milliseconds() + timeout_milliseconds;
  for (;;) {
    redraw_if_asked();
    int left = -1;
    if (timeout_milliseconds >= 0) {
      long long remaining = deadline - now_milliseconds();
      left = remaining < 0 ? 0 : static_cast<int>(remaining);
    }
    // The wake-up too: a resize or a continue is drawn at once, even one
    // that lands just before the poll.
    std::array<pollfd, 2> waits{
        {{kKeys, POLLIN, 0}, {redraw_wake_fd(), POLLIN, 0}}};
    int ready = poll(waits.data(), waits.size(), left);
    if (ready == 0) return false;
    if (ready > 0 && waits[0].revents != 0) return true;
    // A signal or a wake-up goes on waiting; an error is for the read to
    // tell.
    if (ready < 0 && errno != EINTR) return true;
  }
}

int PosixPlatform::read_byte() {
  output_.flush();
  for (;;) {
    // Blocking in read would miss a redraw asked for just before it.
    wait_for_keys(-1);
    unsigned char byte = 0;
    ssize_t got = read(kKeys, &byte, 1);
    if (got == 1) return byte;
    if (got == 0) return kEndOfInput;
    // A signal, or keys on a descriptor without blocking (shared with the
    // shell, so it stays so): waited for again.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    // A terminal that has hung up has ended its input; any other error
    // is one, never to be read again.
    if (!(errno == EIO && keys_from_terminal_)) {
      device_io::Reason why;
      why.SetErrno(errno);
      keep_failure("standard input", why);
    }
    return kEndOfInput;
  }
}

int PosixPlatform::read_following_byte() {
  if (!keys_from_terminal_) return read_byte();
  output_.flush();
  if (!wait_for_keys(kEscapeDelayMilliseconds)) return kNoFollowingByte;
  return read_byte();  // a byte, or the end of input
}

void PosixPlatform::pause() {
  output_.flush();
  long long deadline = now_milliseconds() + kPauseMilliseconds;
  for (;;) {
    redraw_if_asked();
    long long remaining = deadline - now_milliseconds();
    if (remaining <= 0) return;
    pollfd wake{redraw_wake_fd(), POLLIN, 0};
    poll(&wake, 1, static_cast<int>(remaining));
  }
}

int PosixPlatform::open_for_writing(std::string_view name) {
  int handle = destinations_.open(name);
  if (handle > 0) close_on_ending_signal(handle);
  return handle;
}

bool PosixPlatform::write_bytes(int handle, const std::uint8_t* bytes,
                                std::size_t count) {
  // The screen first: a wait's notice goes straight to the terminal.
  output_.flush();
  return destinations_.write(handle, bytes, count);
}

void PosixPlatform::close_handle(int handle) {
  // Waiting for a command can take a while: the screen first.
  output_.flush();
  close_on_ending_signal(-1);
  destinations_.close(handle);
}

void PosixPlatform::show_waits_with(std::string_view bytes,
                                    std::string_view answer_bytes) {
  if (mode_ == Mode::kScreen)
    device_io::SayWaitsOnScreen(output_.fd(), bytes, answer_bytes);
}

void PosixPlatform::end_screen() {
  if (screen_ended_) return;
  screen_ended_ = true;
  screen_wake_ = {};
  output_.flush();
  device_io::Reason why;
  if (!restore_terminal(why)) {
    device_io::DiagnosticLine line("fontloom");
    failures_.keep(line.Field("standard input")
                       .Field("cannot restore the terminal's settings")
                       .Field(why.view())
                       .Finish());
  }
  device_io::SayWaitsOnStandardError("fontloom");
}

int PosixPlatform::finish() {
  end_screen();
  failures_.write_once(STDERR_FILENO);
  return failures_.empty() ? 0 : 1;
}

void PosixPlatform::keep_failure(std::string_view what,
                                 const device_io::Reason& why) {
  device_io::DiagnosticLine line("fontloom");
  failures_.keep(line.Field(what).Field(why.view()).Finish());
}

}  // namespace fontloom
