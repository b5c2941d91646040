#include "unix_front_end/refusal.h"

namespace unix_front_end {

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
