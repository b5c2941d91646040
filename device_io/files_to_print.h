// Files sent to a printer as they are, after settings or codes, in the
// same job: each opened and checked before the printer is opened, then
// sent whole (document_copy.h: the system's own copy where both ends allow
// it, else one buffer).
#ifndef DEVICE_IO_FILES_TO_PRINT_H_
#define DEVICE_IO_FILES_TO_PRINT_H_

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "device_io/binding.h"
#include "device_io/descriptor.h"
#include "device_io/device.h"
#include "device_io/document_copy.h"
#include "device_io/reason.h"

namespace device_io {

// A file as the system knows it, to tell a file to print that is the
// printer's own.
struct FileIdentity {
  bool known = false;
  dev_t device = 0;
  ino_t inode = 0;

  bool operator==(const FileIdentity& other) const {
    return known && other.known && device == other.device &&
           inode == other.inode;
  }
};

// The file descriptor fd is, or the file at path.
FileIdentity IdentityOf(int fd);
FileIdentity IdentityOf(const char* path);
// The file a bound name will write, when it is one there is already: the
// standard output's for "-" and for a console without its terminal, a
// path's; none for a command or a network printer.
FileIdentity IdentityOfBound(const BoundName& bound);

// Whether the document open on fd can be read at all, as every file to
// print is checked before anything is sent: false, and why, for a
// directory, a descriptor open for writing only, or a regular file whose
// first read fails. Nothing of it is read away.
bool DocumentCanBeRead(int fd, Reason* why);

// A file to print as messages name it: "standard input" for "-".
constexpr std::string_view ShownFileName(std::string_view name) {
  return name == kStandardStreamName ? "standard input" : name;
}

class FilesToPrint {
 public:
  static constexpr std::size_t kCapacity = 128;

  FilesToPrint() = default;
  FilesToPrint(const FilesToPrint&) = delete;
  FilesToPrint& operator=(const FilesToPrint&) = delete;
  ~FilesToPrint();

  // Opens name ("-": the standard input) and checks it: one that cannot
  // be read, a directory, or the printer's own file (printer) is refused.
  // False, and why.
  bool Add(const char* name, const FileIdentity& printer, Reason* why);
  std::size_t size() const { return count_; }
  // The name as messages give it: "standard input" for "-".
  std::string_view shown_name(std::size_t index) const;

  using Outcome = Sent;
  // Sends file index whole to device; why says what failed.
  Outcome Send(std::size_t index, Device& device, Reason* why);

 private:
  // Left as they are past count_: a table set up entry by entry would
  // cost every start of velmark its hundreds of instructions. Each file
  // opened here is ours until the table goes (the standard input is the
  // shell's).
  struct File {
    const char* name;
    int fd;
    bool ours;
  };
  std::array<File, kCapacity> files_;
  std::size_t count_ = 0;
};

}  // namespace device_io

#endif  // DEVICE_IO_FILES_TO_PRINT_H_
