#include "device_io/wait_notice.h"

#include <errno.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>

#include "device_io/bounded_text.h"
#include "device_io/descriptor.h"
#include "device_io/diagnostic.h"
#include "device_io/signals.h"
#include "device_io/wait_listener.h"

namespace device_io {
namespace {

enum class Form { kNone, kStandardError, kScreen, kPrintServer, kListener };

Form form = Form::kNone;
std::string_view program_name;
int screen_fd = -1;
WaitListener* (*listener_of_thread)() = nullptr;
BoundedText<256> screen_bytes;
BoundedText<256> screen_answer_bytes;
// Each kind of wait with its text, in the order of WaitKind.
struct WaitRow {
  WaitKind kind;
  std::string_view text;
};
constexpr auto kWaits = std::to_array<WaitRow>({
    {WaitKind::kData, "waiting for the printer to take the data"},
    {WaitKind::kCommandEnd, "waiting for the command to end"},
    {WaitKind::kAnswer, "waiting for the printer to answer"},
});
constexpr bool InOrder() {
  for (std::size_t i = 0; i < kWaits.size(); ++i)
    if (static_cast<std::size_t>(kWaits[i].kind) != i) return false;
  return true;
}
static_assert(InOrder(), "kWaits holds each WaitKind in its place");

// Each kind once a run on the standard error; a handler may set them.
volatile sig_atomic_t line_said[kWaits.size()] = {};

volatile sig_atomic_t& LineSaid(WaitKind kind) {
  return line_said[static_cast<std::size_t>(kind)];
}

// A wait the print server has been told of, until it is told it is over.
volatile sig_atomic_t server_told = 0;

constexpr std::string_view kOfflineReport = "STATE: +offline-report\n";
constexpr std::string_view kOnlineAgain = "STATE: -offline-report\n";

// What the timer's handler is to say: set before armed is, and formatted
// by the handler itself (formatting is plain work on its own stack), so
// that a write that does not stall costs no formatting at all.
std::string_view armed_name;
std::string_view armed_binding;
WaitKind armed_kind = WaitKind::kData;
volatile sig_atomic_t armed = 0;

// The kernel's own timer, by its number: the C library's timer functions
// would be two more calls to look up at every start.
int timer_id = -1;
bool timer_ready = false;

void SayNotice(std::string_view name, std::string_view binding, WaitKind kind);

bool ReadyTimer() {
  if (timer_ready) return true;
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = WaitNoticeSignal();
  // Its handler restarts what the signal interrupts, which is what a wait
  // that goes on needs.
  timer_ready =
      NoticeTimerHandled() &&
      syscall(SYS_timer_create, CLOCK_MONOTONIC, &event, &timer_id) == 0;
  return timer_ready;
}

void SetTimer(long milliseconds) {
  itimerspec when{};
  when.it_value.tv_sec = milliseconds / 1000;
  when.it_value.tv_nsec = (milliseconds % 1000) * 1'000'000;
  syscall(SYS_timer_settime, timer_id, 0, &when, nullptr);
}

}  // namespace

std::string_view WaitText(WaitKind kind) {
  return kWaits[static_cast<std::size_t>(kind)].text;
}

// The last real-time signal: the C library takes the first ones for its
// own, and SIGRTMAX, a call into it, is this constant.
int WaitNoticeSignal() { return _NSIG - 1; }

void OnNoticeTimer(int) {
  if (!armed) return;
  int saved_errno = errno;
  armed = 0;
  std::atomic_signal_fence(std::memory_order_acquire);
  SayNotice(armed_name, armed_binding, armed_kind);
  errno = saved_errno;
}

void SayWaitsOnStandardError(std::string_view program) {
  form = Form::kStandardError;
  program_name = program;
}

void SayWaitsOnScreen(int fd, std::string_view bytes,
                      std::string_view answer_bytes) {
  form = Form::kScreen;
  screen_fd = fd;
  screen_bytes.Assign(bytes);
  screen_answer_bytes.Assign(answer_bytes);
}

void SayWaitsToPrintServer() { form = Form::kPrintServer; }

bool SayWaitOver() {
  if (form != Form::kPrintServer || !server_told) return false;
  server_told = 0;
  WriteFully(STDERR_FILENO, kOnlineAgain.data(), kOnlineAgain.size(), nullptr);
  return true;
}

void SayWaitsThrough(WaitListener* (*listener)()) {
  form = Form::kListener;
  listener_of_thread = listener;
}

bool WaitNotice::wanted() const {
  if (form == Form::kListener) return listener_of_thread() != nullptr;
  return form == Form::kScreen ||
         (form == Form::kStandardError && !LineSaid(kind_)) ||
         (form == Form::kPrintServer && !server_told);
}

namespace {

// Says the notice, once in a run on the standard error; safe in a handler.
void SayNotice(std::string_view name, std::string_view binding, WaitKind kind) {
  if (form == Form::kScreen) {
    const BoundedText<256>& bytes =
        kind == WaitKind::kAnswer ? screen_answer_bytes : screen_bytes;
    WriteFully(screen_fd, bytes.c_str(), bytes.size(), nullptr);
    return;
  }
  if (form == Form::kPrintServer) {
    if (server_told) return;
    server_told = 1;
    WriteFully(STDERR_FILENO, kOfflineReport.data(), kOfflineReport.size(),
               nullptr);
    DiagnosticLine line("INFO");
    if (!name.empty()) line.Field(name);
    if (!binding.empty()) line.Field(binding);
    std::string_view text = line.Field(WaitText(kind)).Finish();
    WriteFully(STDERR_FILENO, text.data(), text.size(), nullptr);
    return;
  }
  if (form != Form::kStandardError || LineSaid(kind)) return;
  LineSaid(kind) = 1;
  DiagnosticLine line(program_name);
  line.Field(name);
  if (!binding.empty()) line.Field(binding);
  std::string_view text = line.Field(WaitText(kind)).Finish();
  WriteFully(STDERR_FILENO, text.data(), text.size(), nullptr);
}

}  // namespace

void WaitNotice::Say() const {
  if (form == Form::kListener) {
    if (WaitListener* listener = listener_of_thread()) {
      listener->Say(name_, binding_, kind_);
    }
    return;
  }
  SayNotice(name_, binding_, kind_);
}

void WaitNotice::Arm() const {
  if (form == Form::kListener) {
    if (WaitListener* listener = listener_of_thread()) {
      listener->Arm(name_, binding_, kind_);
    }
    return;
  }
  if (!wanted() || !ReadyTimer()) return;
  armed = 0;
  armed_name = name_;
  armed_binding = binding_;
  armed_kind = kind_;
  std::atomic_signal_fence(std::memory_order_release);
  armed = 1;
  SetTimer(kStallMilliseconds);
}

void WaitNotice::Disarm() const {
  if (form == Form::kListener) {
    if (WaitListener* listener = listener_of_thread()) listener->Disarm();
    return;
  }
  if (!armed) return;
  armed = 0;
  SetTimer(0);
}

}  // namespace device_io
