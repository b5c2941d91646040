// fontloom: sends HP PCL font and page settings to a LaserJet, or stores
// them in a file, from ANSI-terminal menus.
#include <signal.h>

#include "main_program.h"
#include "platform/posix_platform.h"
#include "platform/terminal.h"

int main() {
  // A destination command that dies must be a failed send, not our end.
  signal(SIGPIPE, SIG_IGN);
  // Before anything is drawn, so that keys typed ahead are never echoed.
  fontloom::EnterRawMode();
  fontloom::PosixPlatform platform;
  int status = fontloom::run_fontloom(platform);
  platform.FlushScreen();
  fontloom::RestoreTerminal();
  return status;
}
