// The wait notices of the thread that has a device open (the job's): a
// printer that keeps it waiting is said as the programs say it, "NAME:
// BINDING: waiting for the printer to take the data", each kind of wait
// once while the device is open. A blocking write (the parallel port) is
// watched by a thread of the device's own, since no signal of the
// process could tell which job's write it interrupts.
#ifndef PRINTER_APP_DEVICE_WAITS_H_
#define PRINTER_APP_DEVICE_WAITS_H_

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "device_io/wait_listener.h"

namespace printer_app {

class DeviceWaits final : public device_io::WaitListener {
 public:
  // Gets each line once a kind of wait has lasted.
  using Sayer = std::function<void(std::string_view line)>;

  // The calling thread's waits are said through say until this goes.
  explicit DeviceWaits(Sayer say);
  ~DeviceWaits();
  DeviceWaits(const DeviceWaits&) = delete;
  DeviceWaits& operator=(const DeviceWaits&) = delete;

  void Say(std::string_view name, std::string_view binding,
           device_io::WaitKind kind) override;
  void Arm(std::string_view name, std::string_view binding,
           device_io::WaitKind kind) override;
  void Disarm() override;

  // Called whenever a wait has lasted, said or not, and again every
  // kStallCheckMilliseconds while a blocking write stays stalled (from the
  // watcher's thread then): a job reads its printer's status there.
  using StallCheck = std::function<void()>;
  static constexpr int kStallCheckMilliseconds = 500;
  void SetStallCheck(StallCheck check);

  // Says every device's waits through the listener of its thread; once, at
  // start-up.
  static void SayWaitsOfDevices();

 private:
  void Watch();

  Sayer say_;
  StallCheck check_;
  std::array<bool, 3> said_{};  // by WaitKind
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool stopping_ = false;
  bool checking_ = false;  // the watcher runs check_
  long long due_ = 0;      // device_io::NowMilliseconds()'s
  std::string_view armed_name_;
  std::string_view armed_binding_;
  device_io::WaitKind armed_kind_ = device_io::WaitKind::kData;
  std::thread watcher_;
};

// The line a wait is said with.
std::string WaitLine(std::string_view name, std::string_view binding,
                     device_io::WaitKind kind);

}  // namespace printer_app

#endif  // PRINTER_APP_DEVICE_WAITS_H_
