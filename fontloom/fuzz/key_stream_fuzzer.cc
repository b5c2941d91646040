// Feeds arbitrary key streams to fontloom over the in-memory platform and
// checks, as it goes, that every destination holds exactly what the model
// of the menus says for the keys typed, and that the screen acknowledged
// or reported as not sent as many selections as the model says.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fontloom/testing/memory_platform.h"
#include "fontloom/testing/menu_model.h"
#include "main_program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string keys(reinterpret_cast<const char*>(data), size);
  fontloom::MemoryPlatform platform(keys);
  platform.devices = {"PRN", "nul"};
  platform.refused = {"x", "no/such/dir"};
  platform.failing = {"full"};
  fontloom::run_fontloom(platform);
  fontloom::test::MenuModel model(platform.refused, platform.devices,
                                  platform.failing);
  if (platform.contents != model.run(keys)) std::abort();
  if (fontloom::test::occurrences(platform.transcript,
                                  "Acknowledged & sent to device/file\r\n") !=
          model.acknowledged() ||
      fontloom::test::occurrences(platform.transcript,
                                  "Error sending to device/file\r\n") !=
          model.not_sent())
    std::abort();
  return 0;
}
