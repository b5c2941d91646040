/*
 * Reports that a printer keeps its thread waiting, and runs a check while it does. A thread-local
 * pointer leads device_io from the waiting thread to its DeviceWaits. Say reports a wait directly,
 * while Arm and Disarm enclose a blocking write that a watcher thread times. The state both
 * threads use is guarded by mutex_, but the callbacks run with it released.
 */
#include "printer_app/device_waits.h"

#include <chrono>
#include <utility>

#include "device_io/poll_wait.h"

namespace printer_app {
namespace {

// One slot for each thread: a DeviceWaits has to be made and destroyed on the thread whose waits
// it reports, and a second one there would take the first one's place.
thread_local DeviceWaits* waits_of_thread = nullptr;

device_io::WaitListener* ListenerOfThread() { return waits_of_thread; }

}  // namespace

std::string WaitLine(std::string_view name, std::string_view binding,
                     device_io::WaitKind kind) {
  std::string line(name);
  if (!binding.empty()) {
    line += ": ";
    line += binding;
  }
  line += ": ";
  line += device_io::WaitText(kind);
  return line;
}

void DeviceWaits::SayWaitsOfDevices() {
  device_io::SayWaitsThrough(ListenerOfThread);
}

DeviceWaits::DeviceWaits(DeviceWaits::Sayer say) : say_(std::move(say)) {
  waits_of_thread = this;
}

DeviceWaits::~DeviceWaits() {
  waits_of_thread = nullptr;
  {
    // Set under the lock, so the watcher cannot miss it between testing stopping_ and going to
    // sleep. The join then keeps the members alive until Watch has returned.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void DeviceWaits::Say(std::string_view name, std::string_view binding,
                      device_io::WaitKind kind) {
  std::string line;
  StallCheck check;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    check = check_;
    bool& said = said_[static_cast<std::size_t>(kind)];
    if (!said) line = WaitLine(name, binding, kind);
    said = true;
  }
  if (!line.empty()) say_(line);
  if (check) check();
}

void DeviceWaits::SetStallCheck(StallCheck check) {
  // Not to be called from a check the watcher is running: checking_ stays true until that check
  // returns, so the wait would never end.
  std::unique_lock<std::mutex> lock(mutex_);
  // Not while the watcher runs the last one: what it reads may go next.
  changed_.wait(lock, [this] { return !checking_; });
  check_ = std::move(check);
}

void DeviceWaits::Arm(std::string_view name, std::string_view binding,
                      device_io::WaitKind kind) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // This kind has been said and there is no check to run, so the watcher would have nothing to
    // do.
    if (said_[static_cast<std::size_t>(kind)] && !check_) return;
    armed_ = true;
    due_ = device_io::NowMilliseconds() + device_io::kStallMilliseconds;
    // Only views are kept: the caller's texts must stay valid until Disarm.
    armed_name_ = name;
    armed_binding_ = binding;
    armed_kind_ = kind;
    if (!watcher_.joinable()) watcher_ = std::thread([this] { Watch(); });
  }
  changed_.notify_all();
}

void DeviceWaits::Disarm() {
  std::lock_guard<std::mutex> lock(mutex_);
  // No notify is needed: the watcher finds armed_ false when it next wakes, and waits again.
  armed_ = false;
}

void DeviceWaits::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    if (!armed_) {
      changed_.wait(lock);
      continue;
    }
    // Woken early (disarmed, armed again, stopping): looked at again.
    if (int left = device_io::MillisecondsLeft(due_); left > 0) {
      changed_.wait_for(lock, std::chrono::milliseconds(left));
      continue;
    }
    // Still stalled: checked again a while later.
    StallCheck check = check_;
    // Without a check one report is enough and the watch ends here. This is set before the lock is
    // released, so a Disarm that comes during the callbacks is not overwritten.
    armed_ = static_cast<bool>(check);
    due_ = device_io::NowMilliseconds() + kStallCheckMilliseconds;
    bool& said = said_[static_cast<std::size_t>(armed_kind_)];
    std::string line;
    if (!said) line = WaitLine(armed_name_, armed_binding_, armed_kind_);
    said = true;
    checking_ = static_cast<bool>(check);
    // Released for the callbacks, so that the writing thread can Disarm without waiting for them.
    // line and check are copies and need no lock.
    lock.unlock();
    if (!line.empty()) say_(line);
    if (check) check();
    lock.lock();
    checking_ = false;
    changed_.notify_all();
  }
}

}  // namespace printer_app
