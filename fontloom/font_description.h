// What a font/format selection of menus A and B selects, read from its
// HP PCL bytes for a person choosing among them: orientation, typeface,
// fixed pitch or proportional spacing, point size, style, stroke weight
// and symbol set. Plain code on the bytes, in fixed buffers, for any
// front end (the help, a printer application's choices):
//
//   fontloom::font_description text;
//   fontloom::describe_font(selection.sequence, text);
//   text.view();  // "landscape Courier 10 cpi 12 pt upright medium, Roman-8"
#ifndef FONTLOOM_FONT_DESCRIPTION_H_
#define FONTLOOM_FONT_DESCRIPTION_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace fontloom {

// The facts of a sequence's orientation (ESC &l#O), primary symbol set
// (ESC (#U, or another letter) and font (ESC (s...T) commands, each the
// value as the bytes give it (seen in place in the sequence), empty when
// the sequence does not say.
struct font_facts {
  std::string_view orientation;  // "0" portrait, "1" landscape
  std::string_view symbol_set;   // "8U", "0U", ...: value and letter
  std::string_view spacing;      // "0" fixed, "1" proportional
  std::string_view pitch;        // characters per inch
  std::string_view height;       // points
  std::string_view style;        // "0" upright, "1" italic
  std::string_view weight;       // stroke weight: below 0 light, 0 medium
  std::string_view typeface;     // "3" Courier, ...
};

font_facts read_font_facts(std::string_view sequence);

// A description, held in place; one that would be longer is cut.
class font_description {
 public:
  static constexpr std::size_t kCapacity = 128;
  std::string_view view() const { return {text_.data(), size_}; }
  void clear() { size_ = 0; }
  void append(std::string_view text);

 private:
  std::array<char, kCapacity> text_;
  std::size_t size_ = 0;
};

// "portrait Courier 10 cpi 12 pt upright bold, Roman-8": orientation,
// typeface, pitch (fixed spacing) or "proportional", point size, style,
// weight, symbol set; each by name where it has one (typefaces 0 Line
// Printer, 3 Courier, 4 Helvetica, 5 Times Roman; symbol sets 8U Roman-8
// and 0U USASCII), else by its number; what the bytes do not say is left
// out.
void describe_font(const font_facts& facts, font_description& text);
void describe_font(std::string_view sequence, font_description& text);

}  // namespace fontloom

#endif  // FONTLOOM_FONT_DESCRIPTION_H_
