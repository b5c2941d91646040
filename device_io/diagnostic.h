// One diagnostic line for the standard error: "program: field: field\n".
// Fields come from outside (bindings, typed names, commands, arguments),
// so they are shown exactly as typed and harmless to a terminal: control
// characters escaped (C0, DEL and C1 as UTF-8, as \n or \x1b), and so are
// the backslash (\\) and every byte of no well-formed UTF-8 character
// (\xc3); a long field is shortened in the middle: the line always ends
// with its last field and a newline.
#ifndef DEVICE_IO_DIAGNOSTIC_H_
#define DEVICE_IO_DIAGNOSTIC_H_

#include <cstddef>
#include <string_view>

#include "device_io/bounded_text.h"

namespace device_io {

class DiagnosticLine {
 public:
  // The most a field takes on the line, escapes and the "..." included.
  static constexpr std::size_t kFieldLimit = 200;
  static constexpr std::size_t kMaxFields = 4;
  // Room for the program's name, the fields, one quoted text and a short
  // text of the program's own, and the newline.
  static constexpr std::size_t kCapacity = 1024;

  explicit DiagnosticLine(std::string_view program);

  // ": " and the field, escaped; fields beyond kMaxFields are dropped.
  DiagnosticLine& Field(std::string_view text);
  // The text between apostrophes, escaped and shortened as a field is.
  DiagnosticLine& Quoted(std::string_view text);
  // A text of the program's own, as it is.
  DiagnosticLine& Text(std::string_view text);
  // The whole line, newline included; once.
  std::string_view Finish();

 private:
  // As much of text as fits, leaving room for the newline.
  void Add(std::string_view text);
  void AppendEscaped(std::string_view text);

  BoundedText<kCapacity> line_;
  std::size_t fields_ = 0;
};

// Hands the whole text to the standard error; nothing is done about an
// error there, since there is nowhere left to report it.
void WriteStandardError(std::string_view text);

}  // namespace device_io

#endif  // DEVICE_IO_DIAGNOSTIC_H_
