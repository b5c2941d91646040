// Feeds arbitrary command texts to velmark's run and checks, as it goes,
// that the printer receives exactly the reset and the codes of the words
// typed, worked out here on its own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "memory_device_system.h"
#include "mode_setter.h"

namespace {

std::string Expected(const std::string& text, int& status) {
  static const std::pair<const char*, const char*> kWords[] = {
      {"10cpi", "\x1e"},
      {"pica", "\x1e"},
      {"12cpi", "\x1c"},
      {"elite", "\x1c"},
      {"17cpi", "\x1d"},
      {"compressed", "\x1d"},
      {"correspondence",
       "\x1b"
       "1"},
      {"letter",
       "\x1b"
       "1"},
      {"dataprocessing",
       "\x1b"
       "0"},
      {"normal", "\x1bI"},
      {"double", "\x1f"},
      {"emphasized", "\x1bT"},
      {"enhanced", "\x1bH"},
      {"6lpi",
       "\x1b"
       "6"},
      {"8lpi",
       "\x1b"
       "8"},
      {"clear", "\x18"},
  };
  std::string printer =
      "\x18\x1b\t\r\x1b\t"
      "008,016,024,032,040,048,056,064,072,080,088,096,104,112,120,128\r";
  if (text.size() > 255) {
    status = 1;
    return printer;
  }
  status = 0;
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) return printer;
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, std::min<std::size_t>(end - at, 15));
    for (char& c : word) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    for (int i = 15; i >= 0; --i) {
      std::string stored = kWords[i].first;
      if (stored.compare(0, word.size(), word) == 0 &&
          stored.size() >= word.size()) {
        printer += kWords[i].second;
        break;
      }
    }
    at = end;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // Each NUL ends an argument, as none can hold one; after "--" all of them
  // are words, which the run joins by blanks.
  velmark::MemoryDeviceSystem system;
  system.arguments = {"--", ""};
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      system.arguments.emplace_back();
    } else {
      system.arguments.back() += static_cast<char>(data[i]);
    }
  }
  std::string text;
  for (std::size_t i = 1; i < system.arguments.size(); ++i)
    text += (i > 1 ? " " : "") + system.arguments[i];
  velmark::ModeSetter run(system);
  int status = run.Run();
  int expected_status = 0;
  std::string expected = Expected(text, expected_status);
  if (status != expected_status || system.devices["lpt1:"].bytes != expected)
    std::abort();
  return 0;
}
