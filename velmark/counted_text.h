// A text of at most Capacity characters held in place, with its length.
#ifndef VELMARK_COUNTED_TEXT_H_
#define VELMARK_COUNTED_TEXT_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace velmark {

template <std::size_t Capacity>
class CountedText {
 public:
  constexpr CountedText() = default;

  static constexpr std::size_t capacity() { return Capacity; }
  constexpr std::size_t size() const { return length_; }
  constexpr bool empty() const { return length_ == 0; }
  constexpr std::string_view view() const { return {chars_.data(), length_}; }

  constexpr void Clear() { length_ = 0; }

  // Appends as much of text as fits; false when some of it did not fit.
  constexpr bool Append(std::string_view text) {
    bool fits = text.size() <= Capacity - length_;
    std::size_t count = fits ? text.size() : Capacity - length_;
    for (std::size_t i = 0; i < count; ++i) chars_[length_ + i] = text[i];
    length_ += count;
    return fits;
  }

  constexpr bool Assign(std::string_view text) {
    Clear();
    return Append(text);
  }

 private:
  std::array<char, Capacity> chars_{};
  std::size_t length_ = 0;
};

// A text of at most Capacity characters that stays where it is: one of
// velmark's constant texts, cut to the capacity, seen in place rather than
// copied. The function table's texts live for the whole run.
template <std::size_t Capacity>
class ConstantText {
 public:
  static constexpr std::size_t capacity() { return Capacity; }
  constexpr std::string_view view() const { return text_; }

  // False, and the text cut, when it is longer than Capacity.
  constexpr bool Assign(std::string_view text) {
    bool fits = text.size() <= Capacity;
    text_ = {text.data(), fits ? text.size() : Capacity};
    return fits;
  }

 private:
  std::string_view text_;
};

}  // namespace velmark

#endif  // VELMARK_COUNTED_TEXT_H_
