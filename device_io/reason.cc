#include "device_io/reason.h"

#include <string.h>
#include <sys/wait.h>

#include <cstdio>

namespace device_io {

void Reason::Append(std::string_view text) {
  for (char c : text) {
    if (size_ == text_.size()) return;
    text_[size_++] = c;
  }
}

void Reason::Set(std::string_view text) {
  Clear();
  Append(text);
}

void Reason::SetErrno(int error, std::string_view text) {
  Set(text.empty() ? std::string_view(strerror(error)) : text);
  error_ = error;
}

void Reason::SetWaitStatus(int status) {
  std::array<char, 24> number{};
  if (WIFSIGNALED(status)) {
    const char* name = sigabbrev_np(WTERMSIG(status));
    Set("command killed by signal ");
    if (name != nullptr) {
      Append("SIG");
      Append(name);
      return;
    }
    std::snprintf(number.data(), number.size(), "%d", WTERMSIG(status));
  } else {
    Set("command exited with status ");
    std::snprintf(number.data(), number.size(), "%d", WEXITSTATUS(status));
  }
  Append(number.data());
}

}  // namespace device_io
