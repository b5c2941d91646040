#include "device_io/wait_notice.h"

#include <errno.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include "device_io/bounded_text.h"
#include "device_io/device.h"
#include "device_io/diagnostic.h"

namespace device_io {
namespace {

enum class Form { kNone, kStandardError, kScreen };

Form form = Form::kNone;
std::string_view program_name;
int screen_fd = -1;
BoundedText<256> screen_bytes;
// Once a run on the standard error; a handler may set it.
volatile sig_atomic_t line_said = 0;

// What the timer's handler writes, complete before armed is set.
BoundedText<DiagnosticLine::kCapacity> armed_text;
volatile sig_atomic_t armed_fd = -1;
volatile sig_atomic_t armed = 0;

timer_t timer{};
bool timer_ready = false;

constexpr std::string_view WaitText(WaitKind kind) {
  return kind == WaitKind::kData ? "waiting for the printer to take the data"
                                 : "waiting for the command to end";
}

void OnTimer(int, siginfo_t* info, void*) {
  if (info->si_code != SI_TIMER || !armed) return;
  int saved_errno = errno;
  armed = 0;
  if (form == Form::kStandardError) {
    if (line_said) {
      errno = saved_errno;
      return;
    }
    line_said = 1;
  }
  WriteFully(armed_fd, armed_text.c_str(), armed_text.size(), nullptr);
  errno = saved_errno;
}

bool ReadyTimer() {
  if (timer_ready) return true;
  struct sigaction action {};
  action.sa_sigaction = OnTimer;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = WaitNoticeSignal();
  timer_ready = sigaction(WaitNoticeSignal(), &action, nullptr) == 0 &&
                timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
  return timer_ready;
}

void SetTimer(long milliseconds) {
  itimerspec when{};
  when.it_value.tv_sec = milliseconds / 1000;
  when.it_value.tv_nsec = (milliseconds % 1000) * 1'000'000;
  timer_settime(timer, 0, &when, nullptr);
}

}  // namespace

int WaitNoticeSignal() { return SIGRTMAX; }

void SayWaitsOnStandardError(std::string_view program) {
  form = Form::kStandardError;
  program_name = program;
}

void SayWaitsOnScreen(int fd, std::string_view bytes) {
  form = Form::kScreen;
  screen_fd = fd;
  screen_bytes.Assign(bytes);
}

bool WaitNotice::wanted() const {
  return form == Form::kScreen || (form == Form::kStandardError && !line_said);
}

namespace {

// The notice as it is to be written, and where.
int Prepare(std::string_view name, std::string_view binding, WaitKind kind,
            BoundedText<DiagnosticLine::kCapacity>& text) {
  if (form == Form::kScreen) {
    text.Assign(screen_bytes.view());
    return screen_fd;
  }
  DiagnosticLine line(program_name);
  line.Field(name);
  if (!binding.empty()) line.Field(binding);
  text.Assign(line.Field(WaitText(kind)).Finish());
  return STDERR_FILENO;
}

}  // namespace

void WaitNotice::Say() const {
  if (!wanted()) return;
  if (form == Form::kStandardError) line_said = 1;
  BoundedText<DiagnosticLine::kCapacity> text;
  int fd = Prepare(name_, binding_, kind_, text);
  WriteFully(fd, text.c_str(), text.size(), nullptr);
}

void WaitNotice::Arm() const {
  if (!wanted() || !ReadyTimer()) return;
  armed = 0;
  armed_fd = Prepare(name_, binding_, kind_, armed_text);
  armed = 1;
  SetTimer(kStallMilliseconds);
}

void WaitNotice::Disarm() const {
  if (!armed) return;
  armed = 0;
  SetTimer(0);
}

}  // namespace device_io
