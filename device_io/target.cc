#include "device_io/target.h"

#include "device_io/socket_address.h"

namespace device_io {

namespace {

// substr would bring in the C++ library's throw for a text too short,
// which these never are.
Target After(TargetKind kind, std::string_view text, std::size_t prefix) {
  text.remove_prefix(prefix);
  return {kind, text};
}

}  // namespace

Target ParseTarget(std::string_view text, Dash dash) {
  if (text.starts_with('|')) return After(TargetKind::kCommand, text, 1);
  if (IsSocketName(text))
    return After(TargetKind::kSocket, text, kSocketPrefix.size());
  if (dash == Dash::kStandardOutput && text == kStandardStreamName)
    return {TargetKind::kStandardOutput, text};
  return {TargetKind::kPath, text};
}

}  // namespace device_io
