// A text of at most Capacity characters held in place, always ended by a
// NUL so that it can be handed to the system as it stands: a host, a port,
// a name, a reason, a line for the standard error.
#ifndef DEVICE_IO_BOUNDED_TEXT_H_
#define DEVICE_IO_BOUNDED_TEXT_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace device_io {

template <std::size_t Capacity>
class BoundedText {
 public:
  // Only what is in use is ever read, so the rest is left as it comes:
  // zero-filling the buffers would cost every run more than all else it
  // does.
  constexpr BoundedText() { chars_[0] = '\0'; }
  constexpr explicit BoundedText(std::string_view text) { Append(text); }
  // For a text worked out as the program is built, which a constant must
  // hold whole: every character set.
  struct Constant {};
  constexpr explicit BoundedText(Constant) : chars_{} {}

  static constexpr std::size_t capacity() { return Capacity; }
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr std::string_view view() const { return {chars_.data(), size_}; }
  constexpr const char* c_str() const { return chars_.data(); }

  constexpr void Clear() {
    size_ = 0;
    chars_[0] = '\0';
  }
  // As much of text as fits; false when some of it was left out.
  constexpr bool Append(std::string_view text) {
    std::size_t room = Capacity - size_;
    std::size_t count = text.size() < room ? text.size() : room;
    for (std::size_t i = 0; i < count; ++i) chars_[size_ + i] = text[i];
    size_ += count;
    chars_[size_] = '\0';
    return count == text.size();
  }
  constexpr bool Assign(std::string_view text) {
    Clear();
    return Append(text);
  }
  // The decimal digits of value.
  constexpr bool AppendNumber(unsigned long long value) {
    std::array<char, 20> digits{};
    std::size_t count = 0;
    do {
      digits[digits.size() - ++count] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    return Append({digits.data() + digits.size() - count, count});
  }

 private:
  std::array<char, Capacity + 1> chars_;
  std::size_t size_ = 0;
};

}  // namespace device_io

#endif  // DEVICE_IO_BOUNDED_TEXT_H_
