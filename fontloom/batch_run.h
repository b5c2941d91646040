// A run without the screen: the settings and files of the command line,
// strictly in its order, through one opening of the destination.
#ifndef FONTLOOM_BATCH_RUN_H_
#define FONTLOOM_BATCH_RUN_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "platform.h"
#include "settings.h"
#include "text_blocks.h"

namespace fontloom {

// One step of a run without the screen, in the order of the command line.
struct BatchStep {
  bool is_file;
  ChosenSetting setting;
  std::size_t file;  // the index of the file to print readied
};

// Hands send(bytes) what the menus send for one setting: its sequence, or
// the test text line by line, as T sends it. False as soon as send is.
template <typename Send>
bool send_setting(const ChosenSetting& chosen, Send&& send) {
  if (chosen.setting->kind == SettingKind::kTestPage) {
    for (std::string_view line : text_block(Text::kTestText)) {
      if (!send(line)) return false;
    }
    return true;
  }
  ComposedSequence composed;
  compose_setting(chosen, composed);
  return send(composed.view());
}

// Sends each step as the menus send it (the test page line by line, as
// T does) and each file whole; the first that does not go out ends the
// run. Whether anything failed is the platform's to tell.
void run_batch(Platform& platform, std::string_view destination,
               std::span<const BatchStep> steps);

}  // namespace fontloom

#endif  // FONTLOOM_BATCH_RUN_H_
