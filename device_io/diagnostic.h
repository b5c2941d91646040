// One diagnostic line for the standard error: "program: field: field\n".
// Fields come from outside (bindings, typed names, commands), so control
// characters are shown escaped, and a long field is shortened in the
// middle: the line always ends with its last field and a newline.
#ifndef DEVICE_IO_DIAGNOSTIC_H_
#define DEVICE_IO_DIAGNOSTIC_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace device_io {

class DiagnosticLine {
 public:
  // The most a field takes on the line, escapes and the "..." included.
  static constexpr std::size_t kFieldLimit = 200;
  static constexpr std::size_t kMaxFields = 4;

  explicit DiagnosticLine(std::string_view program);

  // ": " and the field; fields beyond kMaxFields are dropped.
  DiagnosticLine& Field(std::string_view text);
  // The whole line, newline included.
  std::string_view Finish();

 private:
  void Append(std::string_view text);

  std::array<char, 32 + kMaxFields*(kFieldLimit + 2) + 1> line_{};
  std::size_t size_ = 0;
  std::size_t fields_ = 0;
};

// Hands the whole text to the standard error; nothing is done about an
// error there, since there is nowhere left to report it.
void WriteStandardError(std::string_view text);

}  // namespace device_io

#endif  // DEVICE_IO_DIAGNOSTIC_H_
