#include "destination.h"

#include "text_blocks.h"

namespace fontloom {

int Destination::open_destination(std::string_view name) {
  out_handle_ = platform_.Open(name);
  return out_handle_;
}

bool Destination::send_bytes(const std::uint8_t* bytes, std::uint16_t count) {
  if (out_handle_ <= 0) return false;
  return platform_.Write(out_handle_, bytes, count);
}

bool Destination::send_bytes(std::string_view bytes) {
  return send_bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                    static_cast<std::uint16_t>(bytes.size()));
}

void Destination::close_destination() {
  if (out_handle_ > 0) platform_.Close(out_handle_);
  out_handle_ = 0;
}

void Destination::choose_destination(LineBuffer& line) {
  console_.show_block(kDestinationPromptBlock);
  if (!console_.read_line(line) || line.length == 0) return;
  if (out_handle_ > 0) platform_.Close(out_handle_);
  if (open_destination(line.view()) > 0) {
    console_.clear_status_row();
    console_.show_block(kOpenedBlock);
    console_.pause();
    console_.clear_status_row();
    return;
  }
  console_.clear_status_row();
  console_.show_block(kOpenFailedBlock);
  console_.pause();
  console_.clear_status_row();
  open_destination(kDefaultDestination);
}

}  // namespace fontloom
