// What --help shows: libpappl's sub-commands and options, and this
// application's folder, drivers and options.
#ifndef PRINTER_APP_USAGE_H_
#define PRINTER_APP_USAGE_H_

namespace printer_app {

void ShowUsage(void* application);

}  // namespace printer_app

#endif  // PRINTER_APP_USAGE_H_
