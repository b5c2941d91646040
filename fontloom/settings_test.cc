// Each setting against what its menu item sends, as an interactive session
// through the in-memory platform gives it, and as the model of the menus,
// with bytes of its own, says: the keys of the menus, not the program's own
// tables, say what the bytes must be.
#include "settings.h"

#include <gtest/gtest.h>

#include <string>

#include "batch_run.h"
#include "fontloom/testing/memory_platform.h"
#include "fontloom/testing/menu_model.h"
#include "main_program.h"

namespace fontloom {
namespace {

// What PRN holds after the keys, typed in the menus.
std::string typed_in_the_menus(const std::string& keys) {
  MemoryPlatform platform(keys);
  run_fontloom(platform);
  return platform.contents["PRN"];
}

// What PRN holds after a run without the screen of the one setting.
std::string sent_by_the_setting(const std::string& text) {
  ChosenSetting chosen;
  EXPECT_EQ(read_setting(text, chosen), SettingFault::kNone) << text;
  BatchStep step{false, chosen, 0};
  MemoryPlatform platform;
  run_batch(platform, "PRN", {&step, 1});
  return platform.contents["PRN"];
}

TEST(SettingsTest, EachSendsWhatItsMenuItemSends) {
  struct Case {
    std::string setting;
    std::string keys;  // from the banner, to the quit
  } cases[] = {
      {"a:a", "maaqqq"},
      {"A:B", "mabqqq"},
      {"a:c", "macqqq"},
      {"a:D", "madqqq"},
      {"a:e", "maeqqq"},
      {"b:a", "mbaqqq"},
      {"b:b", "mbbqqq"},
      {"B:c", "mbcqqq"},
      {"b:d", "mbdqqq"},
      {"b:e", "mbeqqq"},
      {"page-length=66", "mpa66\rqqq"},
      {"text-length=60", "mpb60\rqqq"},
      {"top-margin=+3", "mpc+3\rqqq"},
      {"left-margin=.5", "mpd.5\rqqq"},
      {"right-margin=-10.0", "mpe-10.0\rqqq"},
      {"clear-margins", "mpfqqq"},
      {"line-spacing=8", "mpg8\rqqq"},
      {"motion-index=7.5", "mph7.5\rqqq"},
      {"display-functions=on", "mpiqqq"},
      {"display-functions=OFF", "mpjqqq"},
      {"transparent=12", "mpk12\rqqq"},
      {"perforation-skip=on", "mplqqq"},
      {"perforation-skip=off", "mpmqqq"},
      {"wrap=on", "mpnqqq"},
      {"Wrap=Off", "mpoqqq"},
      {"copies=2", "mpp2\rqqq"},
      {"paper-feed=3", "mpr3\rqqq"},
      {"reset", "mpsqqq"},
      {"self-test", "mptqqq"},
      {"line-termination=0", "mpu0\rqqq"},
      {"test-page", "tq"},
      {"TEST-PAGE", "matqqq"},
      {"copies=" + std::string(199, '9'),
       "mpp" + std::string(199, '9') + "\rqqq"},
  };
  for (const Case& c : cases) {
    std::string menus = typed_in_the_menus(c.keys);
    ASSERT_FALSE(menus.empty()) << c.keys;
    EXPECT_EQ(menus, test::MenuModel({}, {"PRN"}).run(c.keys)["PRN"]) << c.keys;
    EXPECT_EQ(sent_by_the_setting(c.setting), menus) << c.setting;
  }
}

TEST(SettingsTest, EveryNameInTheTableIsCovered) {
  // Each name, in full and with its value, reads as itself.
  for (const Setting& setting : kSettings) {
    std::string text(setting.name);
    if (setting.kind == SettingKind::kValue) text += "=1";
    if (setting.kind == SettingKind::kSwitch) text += "=on";
    ChosenSetting chosen;
    EXPECT_EQ(read_setting(text, chosen), SettingFault::kNone) << text;
    EXPECT_EQ(chosen.setting, &setting) << text;
  }
}

TEST(SettingsTest, ValuesAreCheckedUnlikeTypedOnes) {
  struct Case {
    std::string text;
    SettingFault fault;
  } cases[] = {
      {"copies=1", SettingFault::kNone},
      {"copies=+1", SettingFault::kNone},
      {"copies=-1.5", SettingFault::kNone},
      {"copies=.5", SettingFault::kNone},
      {"copies=10.25", SettingFault::kNone},
      {"copies=" + std::string(200, '1'), SettingFault::kNone},
      {"copies=+" + std::string(199, '1'), SettingFault::kNone},
      {"copies=+" + std::string(200, '1'), SettingFault::kTooLong},
      {"copies", SettingFault::kMissingValue},
      {"copies=", SettingFault::kMissingValue},
      {"copies=x", SettingFault::kNotANumber},
      {"copies=.", SettingFault::kNotANumber},
      // digits[.digits]: a point has digits after it.
      {"copies=-1.", SettingFault::kNotANumber},
      {"page-length=1.", SettingFault::kNotANumber},
      {"copies=+.", SettingFault::kNotANumber},
      {"copies=+", SettingFault::kNotANumber},
      {"copies=1e3", SettingFault::kNotANumber},
      {"copies=1.2.3", SettingFault::kNotANumber},
      {"copies= 1", SettingFault::kNotANumber},
      {"copies=1\x1b", SettingFault::kNotANumber},
      {"copies=1=2", SettingFault::kNotANumber},
      {"wrap=yes", SettingFault::kNotOnOrOff},
      {"wrap", SettingFault::kMissingValue},
      {"wrap=", SettingFault::kMissingValue},
      {"reset=1", SettingFault::kTakesNoValue},
      {"reset=", SettingFault::kTakesNoValue},
      {"a:a=1", SettingFault::kTakesNoValue},
      {"test-page=x", SettingFault::kTakesNoValue},
      {"", SettingFault::kUnknown},
      {"a:f", SettingFault::kUnknown},
      {"copy=1", SettingFault::kUnknown},
      {"page_length=66", SettingFault::kUnknown},
      {"=1", SettingFault::kUnknown},
  };
  for (const Case& c : cases) {
    ChosenSetting chosen;
    EXPECT_EQ(read_setting(c.text, chosen), c.fault) << c.text;
  }
}

}  // namespace
}  // namespace fontloom
