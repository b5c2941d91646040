// Whether a raw job's bytes are plain text, to be printed as a screen
// shows it, or in the printer's own language (PCL, ESC/P, the native
// codes), to be passed through unchanged. The server's own sniffing knows
// only the page formats; the printer's language is told here, from the
// start of the document.
#ifndef PRINTER_APP_DOCUMENT_KIND_H_
#define PRINTER_APP_DOCUMENT_KIND_H_

#include <cstddef>
#include <string_view>

namespace printer_app {

// How much of a document's start is looked at.
inline constexpr std::size_t kSniffBytes = 4096;

// True when head, a document's first bytes, has no control code but those
// of plain text (HT, LF, VT, FF, CR, BS, and a final SUB of old editors):
// every printer language starts with one (PCL and ESC/P with ESC, the
// native set with its own controls). Invalid UTF-8 is text all the same,
// its bytes printed as '?'.
bool LooksLikeText(std::string_view head);

}  // namespace printer_app

#endif  // PRINTER_APP_DOCUMENT_KIND_H_
