#include "font_description.h"

namespace fontloom {
namespace {

constexpr char kEscape = '\x1b';

bool is_value_byte(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
}

// The fact a parameter of a command sets: its command's two bytes after
// ESC (the second 0 where it has none), and the parameter's letter in
// lower case.
std::string_view* fact_of(font_facts& facts, char family, char group,
                          char letter) {
  if (family == '&' && group == 'l' && letter == 'o') return &facts.orientation;
  if (family != '(' || group != 's') return nullptr;
  switch (letter) {
    case 'p':
      return &facts.spacing;
    case 'h':
      return &facts.pitch;
    case 'v':
      return &facts.height;
    case 's':
      return &facts.style;
    case 'b':
      return &facts.weight;
    case 't':
      return &facts.typeface;
    default:
      return nullptr;
  }
}

struct named {
  std::string_view value;
  std::string_view name;
};

// The name of value in names, or none.
template <std::size_t N>
std::string_view name_of(std::string_view value, const named (&names)[N]) {
  for (const named& row : names) {
    if (row.value == value) return row.name;
  }
  return {};
}

constexpr named kOrientations[] = {{"0", "portrait"}, {"1", "landscape"}};
constexpr named kTypefaces[] = {{"0", "Line Printer"},
                                {"3", "Courier"},
                                {"4", "Helvetica"},
                                {"5", "Times Roman"}};
constexpr named kSymbolSets[] = {{"8U", "Roman-8"}, {"0U", "USASCII"}};
constexpr named kStyles[] = {{"0", "upright"}, {"1", "italic"}};

std::string_view weight_name(std::string_view weight) {
  if (weight.empty()) return {};
  if (weight[0] == '-') return "light";
  for (char c : weight) {
    if (c >= '1' && c <= '9') return "bold";
  }
  return "medium";
}

// Appends ' ' and the piece: its name, or what and its value.
class pieces {
 public:
  explicit pieces(font_description& text) : text_(text) {}
  void add(std::string_view name, std::string_view what, std::string_view value,
           std::string_view after = {}) {
    if (value.empty()) return;
    if (text_.view().size() > 0) text_.append(" ");
    if (!name.empty()) {
      text_.append(name);
      return;
    }
    text_.append(what);
    text_.append(value);
    text_.append(after);
  }

 private:
  font_description& text_;
};

}  // namespace

font_facts read_font_facts(std::string_view sequence) {
  font_facts facts;
  std::size_t at = 0;
  auto byte = [&](std::size_t i) {
    return i < sequence.size() ? sequence[i] : '\0';
  };
  while (at < sequence.size()) {
    if (sequence[at++] != kEscape) continue;
    // ESC, the command's family ("&", "("), its group letter where it has
    // one, then value and parameter letter pairs: a lower-case letter
    // goes on, a capital one ends the command.
    char family = byte(at++);
    char group = 0;
    if (byte(at) >= 'a' && byte(at) <= 'z') group = byte(at++);
    for (;;) {
      std::size_t value = at;
      while (is_value_byte(byte(at))) ++at;
      char letter = byte(at);
      bool last = letter >= 'A' && letter <= 'Z';
      if (!last && !(letter >= 'a' && letter <= 'z')) break;
      ++at;
      char lower = last ? static_cast<char>(letter + 32) : letter;
      std::string_view given(sequence.data() + value, at - 1 - value);
      if (family == '(' && group == 0) {
        // A symbol set: its value and its letter together.
        facts.symbol_set = {sequence.data() + value, at - value};
      } else if (std::string_view* fact =
                     fact_of(facts, family, group, lower)) {
        *fact = given;
      }
      if (last) break;
    }
  }
  return facts;
}

void font_description::append(std::string_view text) {
  for (char c : text) {
    if (size_ == text_.size()) return;
    text_[size_++] = c;
  }
}

void describe_font(const font_facts& facts, font_description& text) {
  text.clear();
  pieces add(text);
  add.add(name_of(facts.orientation, kOrientations), "orientation ",
          facts.orientation);
  add.add(name_of(facts.typeface, kTypefaces), "typeface ", facts.typeface);
  if (facts.spacing == "1")
    add.add("proportional", "", facts.spacing);
  else
    add.add({}, "", facts.pitch, " cpi");
  add.add({}, "", facts.height, " pt");
  add.add(name_of(facts.style, kStyles), "style ", facts.style);
  add.add(weight_name(facts.weight), "", facts.weight);
  if (!facts.symbol_set.empty() && !text.view().empty()) text.append(",");
  add.add(name_of(facts.symbol_set, kSymbolSets), "symbol set ",
          facts.symbol_set);
}

void describe_font(std::string_view sequence, font_description& text) {
  describe_font(read_font_facts(sequence), text);
}

}  // namespace fontloom
