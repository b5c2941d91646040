// The items of a queue's device URI and of a job's option: the words or
// settings, comma-separated, each held decoded in one store for the job.
#ifndef PRINT_BACKEND_ITEMS_H_
#define PRINT_BACKEND_ITEMS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace print_backend {

// text's part from from, of at most count: substr without its throw,
// which would bring the C++ runtime in.
constexpr std::string_view Slice(std::string_view text, std::size_t from,
                                 std::size_t count = std::string_view::npos) {
  if (from > text.size()) from = text.size();
  std::size_t left = text.size() - from;
  return {text.data() + from, count < left ? count : left};
}

// Why a list of items cannot be taken.
enum class ItemFault : std::uint8_t {
  kNone,
  kBadPercent,  // a '%' without two hexadecimal digits after it
  kBlank,       // a blank (or a NUL) inside an item
  kEmpty,       // nothing between two commas, or around one
  kTooMany,     // more items, or more bytes of them, than a job holds
};

class Items {
 public:
  static constexpr std::size_t kCapacity = 256;
  static constexpr std::size_t kStoreCapacity = 8192;

  std::size_t size() const { return count_; }
  std::string_view operator[](std::size_t index) const { return items_[index]; }
  const std::string_view* begin() const { return items_.data(); }
  const std::string_view* end() const { return items_.data() + count_; }

  // Each item is followed by a NUL in the store.
  const char* c_str(std::size_t index) const { return items_[index].data(); }

  // Adds the comma-separated items of list after those there are; an
  // empty list adds none. With decode, each item's percent-encoding is
  // decoded. On a fault nothing of list is kept, and *faulty is the part
  // of list that is at fault.
  ItemFault Add(std::string_view list, bool decode, std::string_view* faulty);

 private:
  std::array<std::string_view, kCapacity> items_{};
  std::size_t count_ = 0;
  std::array<char, kStoreCapacity> store_{};
  std::size_t used_ = 0;
};

// What a fault says, after "ERROR: ".
std::string_view ItemFaultText(ItemFault fault);

}  // namespace print_backend

#endif  // PRINT_BACKEND_ITEMS_H_
