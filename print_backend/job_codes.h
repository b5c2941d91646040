// What a backend puts ahead of each copy of a job: the codes of the
// queue's items and the job's, made by the program's own core.
#ifndef PRINT_BACKEND_JOB_CODES_H_
#define PRINT_BACKEND_JOB_CODES_H_

#include <cstddef>
#include <string_view>

#include "print_backend/device_uri.h"
#include "unix_front_end/refusal.h"

namespace print_backend {

// Why an item or a part is refused, as a command line's refusal is told:
// the pieces of "what 'typed'detail", the typed ones shown escaped.
using unix_front_end::Refusal;

// Takes the bytes for the printer, in order; false once it takes no
// more (the job was cancelled, or the printer's backend ended).
class ByteSink {
 public:
  virtual bool Send(std::string_view bytes) = 0;

 protected:
  ~ByteSink() = default;
};

class JobCodes {
 public:
  // The scheme, and the option a job sets items with.
  virtual std::string_view name() const = 0;
  // How many parts the device URI has before the printer's URI, and
  // what they are called in its form ("SET/WORDS").
  virtual std::size_t uri_parts() const = 0;
  virtual std::string_view parts_form() const = 0;
  // The device list's line, for a run without arguments.
  virtual std::string_view device_line() const = 0;
  // The queue's parts; false, and why, when one is refused.
  virtual bool TakeQueue(const DeviceUri& uri, Refusal& why) = 0;
  // The items of the job's option, after the queue's.
  virtual bool TakeJob(std::string_view option, Refusal& why) = 0;
  // The codes of one copy; false when sink took no more, or when the
  // program's core failed to make them.
  virtual bool Send(ByteSink& sink) = 0;

 protected:
  ~JobCodes() = default;
};

}  // namespace print_backend

#endif  // PRINT_BACKEND_JOB_CODES_H_
