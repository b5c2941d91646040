// Five calls of libpappl 1.3 that this application answers first, each
// for a fault of that release that would otherwise reach its users. All
// are calls libpappl makes through its symbol table, so that the
// executable's own definition is the one taken; each hands on to
// libpappl's.
#include <avahi-client/lookup.h>
#include <dlfcn.h>
#include <pappl/pappl.h>

#include "printer_app/everywhere_attributes.h"
#include "printer_app/job_check.h"
#include "printer_app/raster_job.h"

// libpappl lists DNS-SD printers (for the web page's "Add Printer", and
// "devices") with a browser of the Avahi client it made at start-up, and
// where no Avahi daemon ran then, that client is none, and Avahi's own
// check of it ends the whole server (an assertion). Here: no client, no
// browser, and libpappl lists the other devices, saying "Unable to create
// service browser.".
extern "C" AvahiServiceBrowser* avahi_service_browser_new(
    AvahiClient* client, AvahiIfIndex interface, AvahiProtocol protocol,
    const char* type, const char* domain, AvahiLookupFlags flags,
    AvahiServiceBrowserCallback callback, void* userdata) {
  using Browse =
      AvahiServiceBrowser* (*)(AvahiClient*, AvahiIfIndex, AvahiProtocol,
                               const char*, const char*, AvahiLookupFlags,
                               AvahiServiceBrowserCallback, void*);
  if (client == nullptr) return nullptr;
  static Browse avahi =
      reinterpret_cast<Browse>(dlsym(RTLD_NEXT, "avahi_service_browser_new"));
  if (avahi == nullptr) return nullptr;
  return avahi(client, interface, protocol, type, domain, flags, callback,
               userdata);
}

// libpappl 1.3 calls the system's operation callback only for the
// operations it does not handle itself, and takes any value of a vendor
// option: Print-Job, Create-Job and Set-Printer-Attributes would never
// reach the check. So the check comes first on the way to the printer's
// operations, and libpappl's own processing only after it let them pass.
// Its answers to Get-Printer-Attributes, Print-Job and Create-Job, which
// it sends only after this returns, are mended then (see
// everywhere_attributes.h).
extern "C" void _papplPrinterProcessIPP(pappl_client_t* client) {
  using Process = void (*)(pappl_client_t*);
  static Process pappl =
      reinterpret_cast<Process>(dlsym(RTLD_NEXT, "_papplPrinterProcessIPP"));
  if (printer_app::CheckRequest(client, nullptr)) return;
  if (pappl == nullptr) return;
  pappl(client);
  ipp_t* response = papplClientGetResponse(client);
  if (response == nullptr || ippGetStatusCode(response) != IPP_STATUS_OK)
    return;
  switch (papplClientGetOperation(client)) {
    case IPP_OP_GET_PRINTER_ATTRIBUTES:
      printer_app::MendPrinterAttributes(response);
      break;
    case IPP_OP_PRINT_JOB:
    case IPP_OP_CREATE_JOB:
      printer_app::MendJobAttributes(papplClientGetRequest(client), response);
      break;
    default:
      break;
  }
}

namespace {

void NoteHighestId(pappl_printer_t* printer, void* highest) {
  int& id = *static_cast<int*>(highest);
  if (papplPrinterGetID(printer) > id) id = papplPrinterGetID(printer);
}

}  // namespace

// libpappl 1.3 writes a new printer's printer-id attribute before it
// gives the printer its id, when it is to choose one (Create-Printer, the
// web page's "Add Printer"): every such printer says it is printer 0,
// which nothing finds, so that "delete" and "default" cannot name it.
// The id is chosen here, one above every printer's and the system's next,
// and given to libpappl, which then writes it as it is. The printer made
// is given its supplies (everywhere_attributes.h), which libpappl's
// drivers' data cannot hold.
extern "C" pappl_printer_t* papplPrinterCreate(
    pappl_system_t* system, int printer_id, const char* printer_name,
    const char* driver_name, const char* device_id, const char* device_uri) {
  using Create = pappl_printer_t* (*)(pappl_system_t*, int, const char*,
                                      const char*, const char*, const char*);
  static Create pappl =
      reinterpret_cast<Create>(dlsym(RTLD_NEXT, "papplPrinterCreate"));
  if (pappl == nullptr) return nullptr;
  if (printer_id == 0) {
    int highest = 0;
    papplSystemIteratePrinters(system, NoteHighestId, &highest);
    printer_id = papplSystemGetNextPrinterID(system);
    if (printer_id <= highest) printer_id = highest + 1;
  }
  pappl_printer_t* printer = pappl(system, printer_id, printer_name,
                                   driver_name, device_id, device_uri);
  if (printer != nullptr) printer_app::SetEverywhereSupplies(printer);
  return printer;
}

// libpappl 1.3 describes the rows of a raster stream's one-bit pages with
// the job's resolution and paper rather than the page's own, and takes a
// page whose rows end early as printed: each page's header as it is read,
// and each row that could not be, are noted for the driver
// (raster_job.h).
extern "C" unsigned cupsRasterReadHeader2(cups_raster_t* raster,
                                          cups_page_header2_t* header) {
  using Read = unsigned (*)(cups_raster_t*, cups_page_header2_t*);
  static Read cups =
      reinterpret_cast<Read>(dlsym(RTLD_NEXT, "cupsRasterReadHeader2"));
  if (cups == nullptr) return 0;
  unsigned read = cups(raster, header);
  if (read != 0) printer_app::NoteRasterPageHeader(*header);
  return read;
}

extern "C" unsigned cupsRasterReadPixels(cups_raster_t* raster,
                                         unsigned char* pixels,
                                         unsigned length) {
  using Read = unsigned (*)(cups_raster_t*, unsigned char*, unsigned);
  static Read cups =
      reinterpret_cast<Read>(dlsym(RTLD_NEXT, "cupsRasterReadPixels"));
  if (cups == nullptr) return 0;
  unsigned read = cups(raster, pixels, length);
  if (read < length) printer_app::NoteRasterCutShort();
  return read;
}
