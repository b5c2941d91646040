/*
 * Collects a refusal as pieces and later joins them into one diagnostic line, with the usage after
 * it when the refusal asks for that.
 */
#include "unix_front_end/refusal.h"

namespace unix_front_end {

Refusal& Refusal::TypedList(std::span<const std::string_view> listed,
                            std::size_t count) {
  std::size_t shown = listed.size() < kMaxListed ? listed.size() : kMaxListed;
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) Text(", ");
    Typed(listed[i]);
  }
  // count may exceed listed.size(): 2 listed of 5 end in ", and 3 more".
  if (count <= shown) return *this;
  device_io::BoundedText<40> more;
  more.Append(", and ");
  more.AppendNumber(count - shown);
  more.Append(" more");
  // held_ keeps a copy, as more ends with this call; an earlier held text is replaced.
  return Held(more.view());
}

void RenderRefusal(std::string_view program, const Refusal& refusal,
                   std::string_view usage, RefusalText& text) {
  device_io::DiagnosticLine line(program);
  line.Text(": ");
  for (std::size_t i = 0; i < refusal.size(); ++i) {
    const Refusal::Piece& piece = refusal.piece(i);
    if (piece.kind == Refusal::Kind::kTyped)
      line.Quoted(piece.text);
    else
      line.Text(refusal.shown(piece));
  }
  text.Assign(line.Finish());
  if (refusal.with_usage) text.Append(usage);
}

}  // namespace unix_front_end
