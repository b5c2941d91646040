// velmark's front end on a Unix command line: reads the options, gives the
// help, the version or the refusal, binds the printer -o names, readies the
// devices, runs the mode setter and says the exit status.
#ifndef VELMARK_FRONT_END_H_
#define VELMARK_FRONT_END_H_

#include <span>
#include <string_view>

#include "device_io/binding.h"
#include "device_system.h"
#include "unix_front_end/front_end.h"

namespace velmark {

// velmark to the shared front end: its texts, and its signals, with a
// print command that is part of its job.
extern const unix_front_end::Program kProgram;

// The devices of a run, as its command line names them.
struct RunDevices {
  // -o's printer, bound; none: lpt1's binding.
  const device_io::BoundName* printer = nullptr;
  std::span<const char* const> files;  // -p, in order
};

// The system as the front end needs it: the core's devices, and what the
// command line is read from and answered on.
class FrontEndSystem : public DeviceSystem {
 public:
  // Opens and checks each file to print against the printer (the one
  // named, or lpt1 as bound), before any device is opened; false, after
  // saying on the standard error what is wrong with one.
  virtual bool ReadyDevices(const RunDevices& devices) = 0;
  // The arguments the program was started with, its own name left out.
  virtual std::span<const char* const> Arguments() = 0;
  // The value of the environment variable name; empty when it is unset.
  virtual std::string_view Variable(const char* name) = 0;
  // Unbuffered, straight to the standard output: help and version. False,
  // and why, when not all of text went out.
  virtual bool WriteStandardOutput(std::string_view text,
                                   device_io::Reason& why) = 0;

 protected:
  ~FrontEndSystem() = default;
};

// The exit status: 0; 1 after a failure report or a file that could not be
// printed; kUsageStatus when the command line or the printer named is
// refused. Help, the version and a refusal open no device.
int RunVelmark(FrontEndSystem& system);

}  // namespace velmark

#endif  // VELMARK_FRONT_END_H_
