#include "printer_app/document_kind.h"

namespace printer_app {

bool LooksLikeText(std::string_view head) {
  for (std::size_t i = 0; i < head.size(); ++i) {
    auto byte = static_cast<unsigned char>(head[i]);
    if (byte >= 0x20 && byte != 0x7F) continue;
    switch (byte) {
      case '\t':
      case '\n':
      case '\v':
      case '\f':
      case '\r':
      case '\b':
        continue;
      case 0x1A:  // SUB, the end of a file of old editors
        if (i + 1 == head.size()) continue;
        return false;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace printer_app
