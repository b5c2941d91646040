#include "device_io/target.h"

#include "device_io/socket_address.h"

namespace device_io {

Target ParseTarget(std::string_view text, Dash dash) {
  if (text.starts_with('|')) return {TargetKind::kCommand, text.substr(1)};
  if (IsSocketName(text))
    return {TargetKind::kSocket, text.substr(kSocketPrefix.size())};
  if (dash == Dash::kStandardOutput && text == kStandardOutputName)
    return {TargetKind::kStandardOutput, text};
  return {TargetKind::kPath, text};
}

}  // namespace device_io
