// What both programs' completion writers share: the script file they
// write, and the device names, as both programs know them, in lower case.
#ifndef COMPLETION_BASH_SCRIPT_H_
#define COMPLETION_BASH_SCRIPT_H_

#include <cstdio>
#include <string_view>

#include "device_io/binding.h"

namespace completion {

inline void put(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
}

// The script named on the command line, open for writing; null after
// saying what is wrong.
inline std::FILE* open_script(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bash_completion OUTPUT\n");
    return nullptr;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) std::perror(argv[1]);
  return out;
}

// The device names, in lower case as they are typed most (any case names
// the device), then "-" and "socket://", each followed by a blank.
inline void put_destinations(std::FILE* out) {
  for (const device_io::DeviceDefault& device : device_io::kDeviceNames) {
    for (char c : device.name)
      std::fputc(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c, out);
    put(out, " ");
  }
  put(out, "- socket://");
}

// The end of every script: 0 when all of it was written.
inline int close_script(std::FILE* out) {
  return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace completion

#endif  // COMPLETION_BASH_SCRIPT_H_
