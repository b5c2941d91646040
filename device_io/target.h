// What a device's binding or a name a user typed stands for, read from its
// text in one place, so that opening it, checking it and knowing the file
// it writes never disagree.
#ifndef DEVICE_IO_TARGET_H_
#define DEVICE_IO_TARGET_H_

#include <string_view>

namespace device_io {

// What names a standard stream: the standard output among output names,
// the standard input among the files to print.
inline constexpr std::string_view kStandardStreamName = "-";

enum class TargetKind {
  kPath,     // a device node, a FIFO or a file
  kCommand,  // "|command", fed on its standard input
  kSocket,   // "socket://HOST[:PORT]", a network printer's raw port
  // "-", where an output is named: the standard output.
  kStandardOutput,
};

struct Target {
  TargetKind kind = TargetKind::kPath;
  // The path, the command after its "|", or HOST[:PORT] after the prefix:
  // the text's own end, so a C string's tail is one too.
  std::string_view rest;
};

// Where "-" names the standard output, as among output names, say so;
// elsewhere (a binding) it is a file of that name.
enum class Dash { kPath, kStandardOutput };

// The kind of text and what follows its prefix. A command is found
// wherever it is written: whether one may run is the caller's to say.
Target ParseTarget(std::string_view text, Dash dash = Dash::kPath);

}  // namespace device_io

#endif  // DEVICE_IO_TARGET_H_
