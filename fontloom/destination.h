// The output destination: the handle everything is sent to, opening a
// device or file by name, and sending bytes.
#ifndef FONTLOOM_DESTINATION_H_
#define FONTLOOM_DESTINATION_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform.h"

namespace fontloom {

constexpr std::string_view kDefaultDestination = "PRN";

class Destination {
 public:
  explicit Destination(Platform& platform) : platform_(platform) {}

  // The handle (> 0) or the negated error number of the last open.
  int out_handle() const { return out_handle_; }

  // Opens name as the new destination; closing the old one is the
  // caller's task.
  int open_destination(std::string_view name);
  // True when every byte went out.
  bool send_bytes(const std::uint8_t* bytes, std::uint16_t count);
  bool send_bytes(std::string_view bytes);
  // Sends the file to print readied as index, whole.
  bool print_file(std::size_t index);
  // Before a switch, and at the end of the run, so that a command is
  // waited for and nothing sent is lost.
  void close_destination();

 private:
  Platform& platform_;
  int out_handle_ = 0;  // nothing usable before the first open
};

}  // namespace fontloom

#endif  // FONTLOOM_DESTINATION_H_
