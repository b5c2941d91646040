/*
 * Plays the steps in order into one Destination, stopping at the first that reports false.
 */
#include "batch_run.h"

#include "destination.h"

namespace fontloom {
namespace {

bool send_step(Destination& destination, const BatchStep& step) {
  if (step.is_file) return destination.print_file(step.file);
  return send_setting(step.setting, [&](std::string_view bytes) {
    return destination.send_bytes(bytes);
  });
}

}  // namespace

void run_batch(Platform& platform, std::string_view name,
               std::span<const BatchStep> steps) {
  Destination destination(platform);
  // Zero or less leaves before any step, and without the close.
  if (destination.open_destination(name) <= 0) return;
  for (const BatchStep& step : steps) {
    // Breaks instead of returning, so the close below still follows a step that failed.
    if (!send_step(destination, step)) break;
  }
  destination.close_destination();
}

}  // namespace fontloom
