// A document sent to a device whole: by the system's own copy where both
// ends allow it, or else through one buffer by reads and the device's
// writes.
#ifndef DEVICE_IO_DOCUMENT_COPY_H_
#define DEVICE_IO_DOCUMENT_COPY_H_

#include <cstddef>

#include "device_io/reason.h"
#include "device_io/wait_notice.h"

namespace device_io {

class Device;

// kNotHere when the ends do not allow the system's copy, before any byte
// went this way: the document is then for reads and writes.
enum class Copied { kAll, kNotHere, kFailed };

// The rest of the regular file open on in, into the regular file out
// (copy_file_range), which must not be open to append. Each call is armed
// with notice, whose stall poll cannot see.
Copied CopyToFile(int in, int out, const WaitNotice& notice, Reason* why);

// The device's side of a copy into a stream: its descriptor, its wait
// until it takes more (false, and why, when it never will: a command that
// has ended), and its failure, told as a write's.
struct StreamSide {
  int fd;
  bool (*wait_until_writable)(void* device, Reason* why);
  void (*failed)(void* device, int error, Reason* why);
  void* device;
};

// The rest of the regular file open on in, into a pipe, a FIFO, a socket
// or a terminal that does not block (sendfile).
Copied SendToStream(int in, const StreamSide& out, Reason* why);

enum class Sent { kSent, kReadFailed, kWriteFailed };
// The document open on in, from where it stands to its end, to device.
Sent SendDocument(int in, Device& device, Reason* why);

}  // namespace device_io

#endif  // DEVICE_IO_DOCUMENT_COPY_H_
