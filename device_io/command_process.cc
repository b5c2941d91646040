#include "device_io/command_process.h"

#include <string_view>
#include <utility>

#include "device_io/signals.h"

namespace device_io {

CommandProcess& CommandProcess::operator=(CommandProcess&& other) noexcept {
  if (this == &other) return *this;
  Forget();
  child_ = std::move(other.child_);
  return *this;
}

bool CommandProcess::Start(const char* command, OwnedFd& input, Reason* why) {
  std::string_view text = command;
  if (text.find_first_not_of(" \t") == std::string_view::npos) {
    SetText(why, "empty command");
    return false;
  }
  const char* const argv[] = {"sh", "-c", command, nullptr};
  // What a shell would give it, and nothing that a read of the terminal
  // could stop for good. Nothing is blocked where a device is opened, so
  // the mask it inherits is empty.
  ChildStart start{.path = "/bin/sh",
                   .argv = const_cast<char* const*>(argv),
                   .own_group = true,
                   .signals = &kShellCommandSignals};
  // In place: the one held before goes once the new one runs.
  pid_t before = child_.started() ? child_.pid() : -1;
  if (!child_.Start(start, input, why)) return false;
  if (before > 0) CommandEnded(before);
  CommandStarted(child_.pid());
  return true;
}

bool CommandProcess::HasEnded(const ScreenWake* wake) {
  if (!child_.HasEnded(wake)) return false;
  CommandEnded(child_.pid());
  return true;
}

bool CommandProcess::Wait(const WaitNotice& notice, const ScreenWake* wake,
                          Reason& reason) {
  if (!child_.Wait(notice, wake, reason)) return false;
  CommandEnded(child_.pid());
  return true;
}

bool CommandProcess::EndedBadly() const {
  return child_.ended() && (child_.status() != 0 || child_.Unread() > 0);
}

void CommandProcess::EndedReason(std::size_t unsent, Reason& reason) const {
  std::size_t lost = unsent + child_.Unread();
  if (child_.status() != 0 || lost == 0) {
    reason.SetWaitStatus(child_.status());
    return;
  }
  reason.Set("command ended without taking ");
  reason.AppendNumber(lost);
  reason.Append(lost == 1 ? " byte" : " bytes");
}

void CommandProcess::Forget() {
  if (child_.started()) CommandEnded(child_.pid());
}

}  // namespace device_io
