// fontloom: sends HP PCL font and page settings to a LaserJet, or stores
// them in a file, from ANSI-terminal menus.
#include <signal.h>

#include "device_io/standard_descriptors.h"
#include "main_program.h"
#include "platform/posix_platform.h"
#include "platform/terminal.h"

int main() {
  // Before anything is opened: no destination may become a standard
  // descriptor and receive the screen.
  device_io::OpenStandardDescriptors();
  // A destination command that dies must be a failed send, not our end.
  signal(SIGPIPE, SIG_IGN);
  // Before anything is drawn, so that keys typed ahead are never echoed.
  fontloom::EnterRawMode();
  static fontloom::PosixPlatform platform;
  fontloom::run_fontloom(platform);
  platform.FlushScreen();
  fontloom::RestoreTerminal();
  // Why anything failed, now that the screen is the terminal's again.
  return platform.ReportFailures() ? 1 : 0;
}
