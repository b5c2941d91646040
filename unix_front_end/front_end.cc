/*
 * Passes start-up and the standard streams on to device_io, and turns an output name that cannot
 * be bound into a refusal.
 */
#include "unix_front_end/front_end.h"

#include <unistd.h>

#include "device_io/descriptor.h"
#include "device_io/diagnostic.h"
#include "device_io/signals.h"
#include "device_io/standard_descriptors.h"
#include "device_io/wait_notice.h"

namespace unix_front_end {

void Start(const Program& program) {
  device_io::OpenStandardDescriptors();
  device_io::StartSignals(program.signals);
  device_io::SayWaitsOnStandardError(program.name);
}

std::span<const char* const> ArgumentsOf(int argc, char** argv) {
  // With argc 0 there is no name to skip, and argc - 1 would turn into a huge size in the cast.
  if (argc < 1) return {};
  return {argv + 1, static_cast<std::size_t>(argc - 1)};
}

bool SystemStreams::WriteStandardOutput(std::string_view text,
                                        device_io::Reason& why) {
  return device_io::WriteStandardOutput(text, why);
}

void SystemStreams::WriteStandardError(std::string_view text) {
  device_io::WriteStandardError(text);
}

bool BindOutput(const char* name, device_io::BoundName& bound,
                Refusal& refusal) {
  device_io::Reason why;
  if (device_io::BindOutputName(name, bound, &why)) return true;
  // why ends with this call, so Held keeps its text in the refusal instead of pointing at it.
  refusal.Text("output ").Typed(name).Text(": ").Held(why.view());
  return false;
}

}  // namespace unix_front_end
