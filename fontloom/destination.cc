/*
 * Routes all output through one stored handle, which the platform supplies on opening. Sending and
 * printing reach the platform only while that handle is above 0 and otherwise return false.
 */
#include "destination.h"

namespace fontloom {

int Destination::open_destination(std::string_view name) {
  out_handle_ = platform_.open_for_writing(name);
  return out_handle_;
}

bool Destination::send_bytes(const std::uint8_t* bytes, std::uint16_t count) {
  if (out_handle_ <= 0) return false;
  return platform_.write_bytes(out_handle_, bytes, count);
}

bool Destination::send_bytes(std::string_view bytes) {
  return send_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                    static_cast<std::uint16_t>(bytes.size()));
}

bool Destination::print_file(std::size_t index) {
  if (out_handle_ <= 0) return false;
  return platform_.print_file(out_handle_, index);
}

void Destination::close_destination() {
  if (out_handle_ > 0) platform_.close_handle(out_handle_);
  // With 0 stored, a second close does nothing and sends fail until the next open.
  out_handle_ = 0;
}

}  // namespace fontloom
