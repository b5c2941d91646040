// The wait notices of a program with threads (the printer application):
// each thread that writes to a device has its waits said by a listener of
// its own, never by the process-wide timer signal and once-per-run flags
// of the programs, which one thread's wait would take from another's.
#ifndef DEVICE_IO_WAIT_LISTENER_H_
#define DEVICE_IO_WAIT_LISTENER_H_

#include <string_view>

#include "device_io/wait_notice.h"

namespace device_io {

class WaitListener {
 public:
  // The wait has lasted: say it now. Called where the wait is, never in a
  // signal handler.
  virtual void Say(std::string_view name, std::string_view binding,
                   WaitKind kind) = 0;
  // Around a blocking call whose stall poll cannot see: say it after
  // kStallMilliseconds, unless Disarm comes first. The names are seen in
  // place until Disarm.
  virtual void Arm(std::string_view name, std::string_view binding,
                   WaitKind kind) = 0;
  virtual void Disarm() = 0;

 protected:
  ~WaitListener() = default;
};

// From now on every notice goes to listener_of_thread(), the calling
// thread's listener (nullptr: that thread's waits are not said). Set once,
// before the threads start.
void SayWaitsThrough(WaitListener* (*listener_of_thread)());

}  // namespace device_io

#endif  // DEVICE_IO_WAIT_LISTENER_H_
