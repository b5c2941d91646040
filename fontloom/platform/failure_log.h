// The failures kept for the standard error, one line each and each line
// once: written when the terminal is the user's again, at the end of the
// run, or by the handler of a signal that ends it, which may come at any
// moment. So an entry is complete before it is counted, and the handler
// never reads half of one.
#ifndef FONTLOOM_PLATFORM_FAILURE_LOG_H_
#define FONTLOOM_PLATFORM_FAILURE_LOG_H_

#include <signal.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "device_io/bounded_text.h"
#include "device_io/diagnostic.h"

namespace fontloom {

class FailureLog {
 public:
  static constexpr std::size_t kCapacity = 16;

  // Keeps line unless it is kept already; a full log keeps no more.
  void keep(std::string_view line);
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return static_cast<std::size_t>(count_); }
  std::string_view line(std::size_t index) const {
    return lines_[index].view();
  }
  // Writes every line kept to fd, the first time it is asked to; safe in a
  // signal handler.
  void write_once(int fd);

 private:
  std::array<device_io::BoundedText<device_io::DiagnosticLine::kCapacity>,
             kCapacity>
      lines_;
  volatile sig_atomic_t count_ = 0;
  volatile sig_atomic_t written_ = 0;
};

}  // namespace fontloom

#endif  // FONTLOOM_PLATFORM_FAILURE_LOG_H_
