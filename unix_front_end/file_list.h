// The files of -p, in the order given: each is one of the arguments or its
// tail, checked as a name before anything is opened. The device library
// opens and sends them; its limit is the list's.
#ifndef UNIX_FRONT_END_FILE_LIST_H_
#define UNIX_FRONT_END_FILE_LIST_H_

#include <array>
#include <cstddef>
#include <span>

#include "device_io/files_to_print.h"
#include "unix_front_end/refusal.h"

namespace unix_front_end {

class FileList {
 public:
  static constexpr std::size_t kCapacity = device_io::FilesToPrint::kCapacity;

  // False, and the refusal: no name, the standard input twice, or one file
  // more than kCapacity.
  bool Add(const char* name, Refusal& refusal);

  std::size_t size() const { return count_; }
  std::span<const char* const> files() const { return {files_.data(), count_}; }

 private:
  // Left as they come: only those added are read.
  std::array<const char*, kCapacity> files_;
  std::size_t count_ = 0;
  bool standard_input_named_ = false;
};

}  // namespace unix_front_end

#endif  // UNIX_FRONT_END_FILE_LIST_H_
