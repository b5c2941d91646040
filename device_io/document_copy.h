// A document sent whole, to a device or a print job's pipe: by the
// system's own copy where both ends allow it, or else through one buffer
// by reads and the owner's writes.
#ifndef DEVICE_IO_DOCUMENT_COPY_H_
#define DEVICE_IO_DOCUMENT_COPY_H_

#include <errno.h>
#include <poll.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "device_io/reason.h"
#include "device_io/wait_notice.h"

namespace device_io {

// kNotHere when the ends do not allow the system's copy, before any byte
// went this way: the document is then for reads and writes. kFailed: the
// output took no more; kReadFailed: the document could not be read (told
// apart only where the output fails otherwise, as a pipe does).
enum class Copied { kAll, kNotHere, kFailed, kReadFailed };

// The rest of the regular file open on in, into the regular file out
// (copy_file_range), which must not be open to append. Each call is armed
// with notice, whose stall poll cannot see.
Copied CopyToFile(int in, int out, const WaitNotice& notice, Reason* why);

// The owner's side of a copy into a stream: its descriptor, its wait
// until it takes more (false, and why, when it never will: a command that
// has ended, a job cancelled), and its failure, told as a write's; for a
// splice, also its wait until in has more to read (false, and why, as
// the other).
struct StreamSide {
  int fd;
  bool (*wait_until_writable)(void* owner, Reason* why);
  void (*failed)(void* owner, int error, Reason* why);
  void* owner;
  bool (*wait_until_readable)(void* owner, int in, Reason* why) = nullptr;
};

// The rest of the regular file open on in, into a pipe, a FIFO, a socket
// or a terminal that does not block (sendfile).
Copied SendToStream(int in, const StreamSide& out, Reason* why);

// The rest of what is open on in (a file, a pipe, a socket), into a pipe
// that does not block, page by page, uncopied (splice); the pipe fails
// with EPIPE alone, so any other error is the document's.
Copied SpliceToPipe(int in, const StreamSide& out, Reason* why);

// Where a document goes: a device, a job's pipe.
class DocumentTarget {
 public:
  // The rest of in through the system's own copy, where both ends allow
  // it: kNotHere, before any byte went, when they do not.
  virtual Copied CopyFrom(int in, Reason* why) = 0;
  // Hands every byte on; false, and why, when not all of them went.
  virtual bool Write(const void* bytes, std::size_t count, Reason* why) = 0;
  // in does not block and has nothing yet (a standard input set so):
  // waits until it has, or why not: in failed (the document could not be
  // read), or the target stops the copy (as a write that failed).
  enum class ReadWait { kReadable, kReadFailed, kStopped };
  virtual ReadWait WaitUntilReadable(int in, Reason* why) {
    pollfd readable{in, POLLIN, 0};
    if (poll(&readable, 1, -1) < 0 && errno != EINTR) {
      SetErrno(why, errno);
      return ReadWait::kReadFailed;
    }
    return ReadWait::kReadable;
  }
  // Where in its file the next write lands, for a regular file: the
  // writes through the buffer then end on the buffer's multiples of it,
  // which a file system takes faster (a sixth less work after velmark's
  // 71 bytes of codes). 0 for anything else.
  virtual std::uint64_t OutputOffset() { return 0; }

 protected:
  ~DocumentTarget() = default;
};

enum class Sent { kSent, kReadFailed, kWriteFailed };
// The document open on in, from where it stands to its end, to target,
// through the programs' one buffer.
Sent SendDocument(int in, DocumentTarget& target, Reason* why);
// The same through a buffer of the caller's: for a program whose threads
// send documents side by side (the printer application).
Sent SendDocument(int in, DocumentTarget& target, std::span<char> buffer,
                  Reason* why);

}  // namespace device_io

#endif  // DEVICE_IO_DOCUMENT_COPY_H_
