// Feeds arbitrary key streams to fontloom over the in-memory platform and
// checks, as it goes, that every destination holds exactly what the model
// of the menus says for the keys typed.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "main_program.h"
#include "memory_platform.h"
#include "menu_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string keys(reinterpret_cast<const char*>(data), size);
  fontloom::MemoryPlatform platform(keys);
  platform.devices = {"PRN", "nul"};
  platform.refused = {"x", "no/such/dir"};
  if (fontloom::run_fontloom(platform) != 0) std::abort();
  fontloom::test::MenuModel model(platform.refused, platform.devices);
  if (platform.contents != model.Run(keys)) std::abort();
  return 0;
}
