// fontloom: sends HP PCL font and page settings to a LaserJet, or stores
// them in a file: from ANSI-terminal menus, or from its command line.
#include <unistd.h>

#include "front_end.h"

int main(int argc, char** argv) {
  unix_front_end::Start(fontloom::kProgram);
  int status = fontloom::run_front_end(unix_front_end::ArgumentsOf(argc, argv));
  // Everything went out with write(2) and the destination is closed: there
  // is no stdio buffer or exit handler of ours for exit() to see to.
  _exit(status);
}
