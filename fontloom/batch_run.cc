#include "batch_run.h"

#include "destination.h"
#include "text_blocks.h"

namespace fontloom {
namespace {

bool send_step(Destination& destination, const BatchStep& step) {
  if (step.is_file) return destination.print_file(step.file);
  if (step.setting.setting->kind == SettingKind::kTestPage) {
    for (std::string_view line : text_block(Text::kTestText)) {
      if (!destination.send_bytes(line)) return false;
    }
    return true;
  }
  ComposedSequence composed;
  compose_setting(step.setting, composed);
  return destination.send_bytes(composed.bytes.data(), composed.count);
}

}  // namespace

void run_batch(Platform& platform, std::string_view name,
               std::span<const BatchStep> steps) {
  Destination destination(platform);
  if (destination.open_destination(name) <= 0) return;
  for (const BatchStep& step : steps) {
    if (!send_step(destination, step)) break;
  }
  destination.close_destination();
}

}  // namespace fontloom
