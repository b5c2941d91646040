// The text conversion on any bytes: the first byte picks the table and
// the lines of a page, the rest is the text, fed whole and in pieces. The
// printer gets the same bytes either way, no control but CR, LF, FF and
// BS, every LF and FF after a CR, a form feed ending each page and the
// last, and no page longer than its lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "printer_app/text_conversion.h"

namespace {

std::string Convert(std::string_view text,
                    const printer_app::TextLayout& layout, std::size_t piece,
                    int& pages) {
  std::string out;
  printer_app::TextConversion conversion(layout, [&](std::string_view bytes) {
    out.append(bytes);
    return true;
  });
  for (std::size_t at = 0; at < text.size(); at += piece)
    conversion.Feed(text.substr(at, piece));
  conversion.Finish();
  pages = conversion.pages();
  return out;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  printer_app::TextLayout layout;
  layout.characters = static_cast<printer_app::CharacterSet>(data[0] % 3);
  layout.lines_per_page = 1 + (data[0] >> 2) % 8;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  int pages = 0, pages_in_pieces = 0;
  std::string whole = Convert(text, layout, text.size() + 1, pages);
  std::string pieces = Convert(text, layout, 1 + data[0] % 5, pages_in_pieces);
  Check(whole == pieces && pages == pages_in_pieces);

  int form_feeds = 0, lines = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    auto byte = static_cast<unsigned char>(whole[i]);
    Check(byte >= 0x20 || byte == '\r' || byte == '\n' || byte == '\f' ||
          byte == '\b');
    Check(byte != 0x7F);
    if (byte == '\n') {
      Check(i > 0 && whole[i - 1] == '\r');
      Check(++lines < layout.lines_per_page);
    }
    if (byte == '\f') {
      Check(i > 0 && whole[i - 1] == '\r');
      ++form_feeds;
      lines = 0;
    }
  }
  Check(form_feeds == pages);
  // Whatever prints ends with its page's form feed (a backspace or a
  // carriage return after it prints nothing).
  std::size_t last = whole.find_last_not_of("\b\r");
  if (last != std::string::npos)
    Check(last >= 1 && whole[last] == '\f' && whole[last - 1] == '\r');
  return 0;
}
