/*
 * Splits a comma-separated list into items, decodes each where asked, and copies it with a closing
 * NUL into one fixed store. Add works straight on the object's counts, so a fault found halfway
 * puts both back to where the call began. ItemFaultText then words the fault for the caller's
 * error line.
 */
#include "print_backend/items.h"

namespace print_backend {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ItemFault Items::Add(std::string_view list, bool decode,
                     std::string_view* faulty) {
  if (list.empty()) return ItemFault::kNone;
  const std::size_t first_count = count_, first_used = used_;
  // Bytes already written past first_used stay in store_, but with the counts back no item reaches
  // them and the next Add writes over them.
  auto fail = [&](ItemFault fault, std::string_view part) {
    count_ = first_count;
    used_ = first_used;
    *faulty = part;
    return fault;
  };
  std::size_t from = 0;
  while (true) {
    std::size_t comma = list.find(',', from);
    if (comma == std::string_view::npos) comma = list.size();
    std::string_view item = Slice(list, from, comma - from);
    // After a comma at the very end, from equals list.size(), so one more round runs and finds
    // nothing: "elite," ends here.
    if (item.empty()) return fail(ItemFault::kEmpty, list);
    if (count_ == kCapacity) return fail(ItemFault::kTooMany, list);
    const std::size_t start = used_;
    for (std::size_t i = 0; i < item.size(); ++i) {
      char c = item[i];
      if (decode && c == '%') {
        // In "%4", i + 2 is 2, not below the size of 2, so nothing past the item is read.
        int high = i + 2 < item.size() ? HexValue(item[i + 1]) : -1;
        int low = i + 2 < item.size() ? HexValue(item[i + 2]) : -1;
        if (high < 0 || low < 0) return fail(ItemFault::kBadPercent, item);
        c = static_cast<char>(high * 16 + low);
        i += 2;
      }
      // A blank would split a word on velmark's command text; a NUL ends
      // a text handed to the system.
      if (c == ' ' || c == '\0') return fail(ItemFault::kBlank, item);
      if (used_ == kStoreCapacity) return fail(ItemFault::kTooMany, list);
      store_[used_++] = c;
    }
    // Each held with a NUL after it, so that it can be an argument.
    if (used_ == kStoreCapacity) return fail(ItemFault::kTooMany, list);
    // The view points into this object's own store_, so it holds only while the object stays in
    // place.
    items_[count_++] = std::string_view(store_.data() + start, used_ - start);
    store_[used_++] = '\0';
    if (comma == list.size()) return ItemFault::kNone;
    from = comma + 1;
  }
}

std::string_view ItemFaultText(ItemFault fault) {
  switch (fault) {
    case ItemFault::kNone:
      return "";
    case ItemFault::kBadPercent:
      return "bad percent-encoding in";
    case ItemFault::kBlank:
      return "a blank inside the item";
    case ItemFault::kEmpty:
      return "an empty item in";
    case ItemFault::kTooMany:
      return "too many items in";
  }
  return "";
}

}  // namespace print_backend
