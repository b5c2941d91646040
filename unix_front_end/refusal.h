// A refused command line, "program: " and its pieces: texts of the
// program's own; texts typed, seen in place in the arguments and shown
// quoted; and one reason the system gave, held here. The usage follows
// when the form of the line is at fault.
#ifndef UNIX_FRONT_END_REFUSAL_H_
#define UNIX_FRONT_END_REFUSAL_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "device_io/bounded_text.h"
#include "device_io/diagnostic.h"
#include "device_io/reason.h"

namespace unix_front_end {

class Refusal {
 public:
  enum class Kind : std::uint8_t { kText, kTyped, kHeld };
  struct Piece {
    std::string_view text;
    Kind kind = Kind::kText;
  };
  // Texts typed that a list names, at most; the rest are counted.
  static constexpr std::size_t kMaxListed = 8;
  // Room for a list and a dozen pieces more.
  static constexpr std::size_t kMaxPieces = 2 * kMaxListed + 12;

  Refusal& Text(std::string_view text) { return Add({text, Kind::kText}); }
  Refusal& Typed(std::string_view text) { return Add({text, Kind::kTyped}); }
  // The reason held, as it is.
  Refusal& Held(std::string_view reason) {
    held_.Assign(reason);
    return Add({{}, Kind::kHeld});
  }
  // "'a', 'b'": listed, each typed, of count texts in all; beyond
  // kMaxListed, ", and N more" (held) for the rest.
  Refusal& TypedList(std::span<const std::string_view> listed,
                     std::size_t count);

  std::size_t size() const { return count_; }
  const Piece& piece(std::size_t index) const { return pieces_[index]; }
  // What a piece shows: a held reason is here, not in the piece.
  std::string_view shown(const Piece& piece) const {
    return piece.kind == Kind::kHeld ? held_.view() : piece.text;
  }

  bool with_usage = false;

 private:
  Refusal& Add(Piece piece) {
    if (count_ < pieces_.size()) pieces_[count_++] = piece;
    return *this;
  }

  std::array<Piece, kMaxPieces> pieces_{};
  std::size_t count_ = 0;
  device_io::BoundedText<device_io::Reason::kCapacity> held_;
};

// The usage a refusal may end with.
using UsageText = device_io::BoundedText<512>;
// The line and the usage after it, written whole in one go.
using RefusalText =
    device_io::BoundedText<device_io::DiagnosticLine::kCapacity +
                           UsageText::capacity()>;

// "program: " and the pieces, typed ones quoted and escaped as the device
// library's diagnostics are; then usage, when the refusal wants it.
void RenderRefusal(std::string_view program, const Refusal& refusal,
                   std::string_view usage, RefusalText& text);

}  // namespace unix_front_end

#endif  // UNIX_FRONT_END_REFUSAL_H_
