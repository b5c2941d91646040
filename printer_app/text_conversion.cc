/*
 * Converts UTF-8 text to a printer's bytes and lays it out in lines and pages. Each byte goes from
 * Decode() to Character() and on to the methods that print or move, whose output Emit() gathers
 * for the sink. Half-read sequences, a carriage return and a line's end are held between calls, so
 * Feed() may cut the text anywhere and Finish() must come last.
 */
#include "printer_app/text_conversion.h"

#include <utility>

namespace printer_app {
namespace {

// The range of a sequence's second byte, after its lead: no overlong
// forms, no surrogates, nothing above U+10FFFF.
void SecondByteRange(unsigned char lead, unsigned& low, unsigned& high) {
  low = 0x80;
  high = 0xBF;
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
}

// 0 for a byte that cannot lead: a continuation byte, C0 and C1, which start only overlong forms,
// and F5 upwards.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

TextConversion::TextConversion(const TextLayout& layout, ByteSink sink)
    : layout_(layout), sink_(std::move(sink)) {
  if (layout_.lines_per_page < 1) layout_.lines_per_page = 1;
}

bool TextConversion::Feed(std::string_view text) {
  for (char each : text) {
    if (failed_) return false;
    Decode(static_cast<unsigned char>(each));
  }
  return !failed_;
}

void TextConversion::Decode(unsigned char byte) {
  if (sequence_size_ > 0) {
    unsigned low = 0x80, high = 0xBF;
    if (sequence_size_ == 1) SecondByteRange(sequence_[0], low, high);
    if (byte < low || byte > high) {
      // The sequence so far is cut short: one '?', and the byte starts
      // afresh.
      sequence_size_ = 0;
      Character(0xFFFD);
      // Goes one level deep at most, as sequence_size_ is 0 now.
      Decode(byte);
      return;
    }
    sequence_[sequence_size_++] = byte;
    if (sequence_size_ < sequence_length_) return;
    // Keeps the lead's payload bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t character = sequence_[0] & (0xFF >> (sequence_length_ + 1));
    for (std::size_t i = 1; i < sequence_length_; ++i)
      character = (character << 6) | (sequence_[i] & 0x3F);
    sequence_size_ = 0;
    Character(character);
    return;
  }
  if (byte < 0x80) {
    Character(byte);
    return;
  }
  sequence_length_ = SequenceLength(byte);
  if (sequence_length_ == 0) {
    Character(0xFFFD);
    return;
  }
  sequence_[0] = byte;
  sequence_size_ = 1;
}

void TextConversion::Character(char32_t character) {
  // A carriage return waits for the next character: with a line feed it makes one line end,
  // otherwise it acts alone.
  if (saw_cr_) {
    saw_cr_ = false;
    if (character == '\n') {
      LineFeed();
      return;
    }
    CarriageReturn();
  }
  switch (character) {
    case '\n':
      LineFeed();
      return;
    case '\r':
      saw_cr_ = true;
      return;
    case '\f':
      FormFeed();
      return;
    case '\t':
      // At least one space, so a tab at a stop moves to the next; the first one also ends a
      // pending line, which resets column_ before the test.
      do {
        Printable(' ');
      } while (column_ % kTabColumns != 0);
      return;
    case '\b':
      if (line_pending_) EndLine();
      Emit("\b");
      if (column_ > 0) --column_;
      return;
    default:
      break;
  }
  // The other controls, C0, DEL and C1, print nothing of their own.
  if (character < 0x20 || (character >= 0x7F && character < 0xA0)) {
    Printable(kUnprintable);
    return;
  }
  Printable(PrinterByte(layout_.characters, character));
}

void TextConversion::Printable(char byte) {
  if (line_pending_) EndLine();
  Emit({&byte, 1});
  ++column_;
  page_used_ = true;
}

// Holds the line's end until more follows, because a form feed or the end of the text may take its
// place.
void TextConversion::LineFeed() {
  if (line_pending_) EndLine();
  line_pending_ = true;
  page_used_ = true;
}

// With two lines a page, "a\nb\nc" ends a with CR LF and b with CR FF, and c opens page two.
void TextConversion::EndLine() {
  line_pending_ = false;
  column_ = 0;
  if (++lines_on_page_ >= layout_.lines_per_page) {
    // The page is full: its last line ends with the form feed.
    Emit("\r\f");
    ++pages_;
    lines_on_page_ = 0;
    page_used_ = false;
    return;
  }
  Emit("\r\n");
}

void TextConversion::FormFeed() {
  // A line ended just before is ended by the form feed itself.
  line_pending_ = false;
  column_ = 0;
  Emit("\r\f");
  ++pages_;
  lines_on_page_ = 0;
  page_used_ = false;
}

// Returns to the start of the same line, so what follows overprints it and no line is counted.
void TextConversion::CarriageReturn() {
  if (line_pending_) EndLine();
  Emit("\r");
  column_ = 0;
}

void TextConversion::Emit(std::string_view bytes) {
  // A piece is not split, so it must fit the empty buffer.
  if (out_.size() - out_used_ < bytes.size()) Flush();
  for (char each : bytes) out_[out_used_++] = each;
}

bool TextConversion::Flush() {
  if (out_used_ == 0 || failed_) return !failed_;
  if (!sink_({out_.data(), out_used_})) failed_ = true;
  // Emptied even when the sink fails, so the calling Emit() has room.
  out_used_ = 0;
  return !failed_;
}

bool TextConversion::Finish() {
  if (sequence_size_ > 0) {
    sequence_size_ = 0;
    Character(0xFFFD);
  }
  if (saw_cr_) {
    saw_cr_ = false;
    CarriageReturn();
  }
  // Empty text, or text ending in a form feed, adds no further page.
  if (line_pending_ || page_used_) {
    line_pending_ = false;
    Emit("\r\f");
    ++pages_;
    lines_on_page_ = 0;
    page_used_ = false;
  }
  return Flush();
}

}  // namespace printer_app
