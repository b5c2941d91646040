// fontloom: sends HP PCL font and page settings to a LaserJet, or stores
// them in a file, from ANSI-terminal menus.
#include <unistd.h>

#include <string_view>

#include "device_io/device.h"
#include "device_io/diagnostic.h"
#include "device_io/signals.h"
#include "device_io/standard_descriptors.h"
#include "main_program.h"
#include "platform/posix_platform.h"
#include "platform/terminal.h"
#include "project_version.h"

namespace {

constexpr std::string_view kUsage =
    "usage: fontloom [--help | --version]\n"
    "\n"
    "Menus on an ANSI terminal (80 columns, 24 rows) that send HP PCL font\n"
    "and page settings to a LaserJet, or store them in a file.\n"
    "\n"
    "At the banner: M opens the menus, T prints a test page, Q quits.\n"
    "Menus A and B send a font, menu P page parameters; its item V names\n"
    "another device or a file to send to.\n"
    "\n"
    "The printer PRN is /dev/lp0 unless DEVICE_LPT1 binds it to a path,\n"
    "to |command or to socket://HOST[:PORT]; every device NAME is bound\n"
    "by DEVICE_NAME in the same way.\n"
    "\n"
    "See fontloom(1).\n";

void write_out(std::string_view text) {
  device_io::WriteFully(STDOUT_FILENO, text.data(), text.size(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: no destination may become a standard
  // descriptor and receive the screen.
  device_io::OpenStandardDescriptors();
  // Any other argument is ignored, as it always was.
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--help") {
      write_out(kUsage);
      return 0;
    }
    if (argument == "--version") {
      write_out("fontloom ");
      write_out(kProjectVersion);
      write_out("\n");
      return 0;
    }
  }
  device_io::PrepareSignalsForDevices();
  // Before anything is drawn, so that keys typed ahead are never echoed.
  device_io::Reason why;
  if (!fontloom::enter_raw_mode(why)) {
    device_io::DiagnosticLine line("fontloom");
    device_io::WriteStandardError(line.Field("standard input")
                                      .Field("cannot enter raw mode")
                                      .Field(why.view())
                                      .Finish());
    _exit(1);
  }
  fontloom::PosixPlatform platform;
  fontloom::run_fontloom(platform);
  // Everything went out with write(2) and the destination is closed:
  // there is no stdio buffer or exit handler of ours for exit() to see to.
  _exit(platform.finish());
}
