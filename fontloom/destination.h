// The output destination: the handle everything is sent to, opening a
// device or file by name, sending bytes, and the dialogue that switches it.
#ifndef FONTLOOM_DESTINATION_H_
#define FONTLOOM_DESTINATION_H_

#include <cstdint>
#include <string_view>

#include "console.h"
#include "platform.h"

namespace fontloom {

constexpr std::string_view kDefaultDestination = "PRN";

class Destination {
 public:
  Destination(Platform& platform, Console& console)
      : platform_(platform), console_(console) {}

  // The handle (> 0) or the negated error number of the last open.
  int out_handle() const { return out_handle_; }

  int open_destination(std::string_view name);
  // True when every byte went out.
  bool send_bytes(const std::uint8_t* bytes, std::uint16_t count);
  bool send_bytes(std::string_view bytes);
  // Menu P's item V: asks for a name and switches to it, else back to PRN.
  void choose_destination(LineBuffer& line);
  // At the end of the run, so that a command is waited for and nothing
  // sent is lost.
  void close_destination();

 private:
  Platform& platform_;
  Console& console_;
  int out_handle_ = 0;  // nothing usable before the first open
};

}  // namespace fontloom

#endif  // FONTLOOM_DESTINATION_H_
