/*
 * Writes the help to standard output in three parts: fixed text on sub-commands and options, a
 * line for each entry of kDrivers, and fixed text on device URIs. A driver added to kDrivers shows
 * up by itself, while a changed sub-command, option or URI form has to be edited here by hand.
 */
#include "printer_app/usage.h"

#include <cstdio>

#include "printer_app/drivers.h"

namespace printer_app {

// The argument is not used, so a null pointer will do.
void ShowUsage(void*) {
  std::fputs(
      "Usage: printer-setup-app SUB-COMMAND [OPTIONS] [FILE]\n"
      "       printer-setup-app --help | --version\n"
      "\n"
      "Sub-commands:\n"
      "  add            Add a printer (-d NAME -m DRIVER -v DEVICE-URI).\n"
      "  autoadd        Add the printers found on USB.\n"
      "  cancel         Cancel a job (-j JOB-ID) or every job (-a).\n"
      "  default        Show or set (-d NAME) the default printer.\n"
      "  delete         Delete a printer (-d NAME).\n"
      "  devices        List the devices found.\n"
      "  drivers        List the drivers.\n"
      "  jobs           List the jobs.\n"
      "  modify         Change a printer (-d NAME, -o NAME-default=VALUE).\n"
      "  options        List a printer's options.\n"
      "  pause          Stop a printer.\n"
      "  printers       List the printers.\n"
      "  resume         Start a stopped printer.\n"
      "  server         Run the server in the foreground.\n"
      "  shutdown       End the server.\n"
      "  status         Show the server's, a printer's or a job's state.\n"
      "  submit         Print a file (- or none: standard input).\n"
      "\n"
      "Options:\n"
      "  -a             Every job (cancel).\n"
      "  -d PRINTER     The printer.\n"
      "  -h HOST        The server's host name (server).\n"
      "  -j JOB-ID      The job (cancel).\n"
      "  -m DRIVER      The driver, or auto (add).\n"
      "  -n COPIES      Copies (submit).\n"
      "  -o NAME=VALUE  An option (add, modify, server, submit).\n"
      "  -t TITLE       The job's title (submit).\n"
      "  -u URI         The server, ipp://HOST:PORT/ipp/system.\n"
      "  -v DEVICE-URI  The printer's device (add).\n"
      "\n"
      "  -o spool-directory=DIR  the instance's folder: its state, spool and\n"
      "                 socket, for the server and every sub-command.\n"
      "\n"
      "Drivers:\n",
      stdout);
  for (const Driver& driver : kDrivers) {
    // The name is padded to 20 columns, so descriptions line up at column 23, counted from 0; a
    // longer name is not cut and pushes its description to the right. %s reads up to a NUL, so
    // both data() pointers must lead to NUL-terminated text, as a view of a whole literal does.
    std::printf("  %-20s %s\n", driver.name.data(), driver.description.data());
  }
  std::fputs(
      "\nDevices: parallel:/dev/lp0, parallel:/dev/usb/lp0,\n"
      "appsocket://HOST[:PORT], socket://HOST[:PORT], usb://..., "
      "file:///PATH.\n"
      "See printer-setup-app(1).\n",
      stdout);
}

}  // namespace printer_app
