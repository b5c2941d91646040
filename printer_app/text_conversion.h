// A text job as a user sees it on a screen, in the bytes a printer prints
// it with: each line ended by CR LF, tabs expanded to the next multiple of
// 8 columns, the characters in the printer's table (what it lacks as '?'),
// and pages of a given number of lines, each ended by a form feed, so
// that the last line of a page is ended by its form feed alone and the
// paper never runs a page further than the text.
#ifndef PRINTER_APP_TEXT_CONVERSION_H_
#define PRINTER_APP_TEXT_CONVERSION_H_

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

#include "printer_app/character_sets.h"

namespace printer_app {

struct TextLayout {
  CharacterSet characters = CharacterSet::kAscii;
  int lines_per_page = 66;  // at least 1
};

inline constexpr int kTabColumns = 8;

// Takes the converted bytes in order; false once it takes no more (the
// job was cancelled, or the printer failed).
using ByteSink = std::function<bool(std::string_view)>;

// Reads UTF-8 (US-ASCII is UTF-8) in pieces of any size, a character's
// bytes split among them or not; an invalid sequence prints as one '?'.
class TextConversion {
 public:
  TextConversion(const TextLayout& layout, ByteSink sink);

  // False once the sink took no more: nothing more is sent.
  bool Feed(std::string_view text);
  // Ends the text: the last page gets its form feed. Call once.
  bool Finish();

  // Form feeds sent so far: the pages printed.
  int pages() const { return pages_; }

 private:
  void Decode(unsigned char byte);
  void Character(char32_t character);
  void Printable(char byte);
  void LineFeed();
  void EndLine();
  void FormFeed();
  void CarriageReturn();
  void Emit(std::string_view bytes);
  bool Flush();

  TextLayout layout_;
  ByteSink sink_;
  // A character's bytes so far, and how many it takes.
  std::array<unsigned char, 4> sequence_{};
  std::size_t sequence_size_ = 0;
  std::size_t sequence_length_ = 0;
  bool saw_cr_ = false;        // a CR that may start CR LF
  bool line_pending_ = false;  // a line ended, its end not yet sent
  bool page_used_ = false;     // the page has something to feed out
  int lines_on_page_ = 0;
  std::size_t column_ = 0;
  int pages_ = 0;
  bool failed_ = false;
  std::array<char, 64 * 1024> out_{};
  std::size_t out_used_ = 0;
};

}  // namespace printer_app

#endif  // PRINTER_APP_TEXT_CONVERSION_H_
