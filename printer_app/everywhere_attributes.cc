/*
 * Supplies the values that describe a printer to libpappl, and corrects libpappl's answers in
 * place. The Mend functions work from attributes already in the response and change nothing where
 * those are absent. Strings are added under IPP_CONST_TAG, with which CUPS keeps the pointer
 * instead of a copy, so they must be literals or otherwise outlive the message.
 */
#include "printer_app/everywhere_attributes.h"

#include <cstring>
#include <string>
#include <vector>

#include "printer_app/drivers.h"

namespace printer_app {
namespace {

// The actions are ignored, since the log is the one place the message goes.
void LogIdentify(pappl_printer_t* printer, pappl_identify_actions_t,
                 const char* message) {
  papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "Identify-Printer: %s",
                  message != nullptr && *message ? message : "(no message)");
}

}  // namespace

void FillEverywhereDriverData(pappl_pr_driver_data_t* data) {
  data->orient_default = IPP_ORIENT_PORTRAIT;
  data->identify_cb = LogIdentify;
  data->identify_default = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
  data->identify_supported = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
}

void AddEverywhereAttributes(ipp_t* attributes) {
  // libpappl takes no "overrides" of pages or documents; a client that
  // sends them has the job printed as a whole.
  static const char* const overrides[] = {"document-number", "pages"};
  ippAddStrings(attributes, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD),
                "overrides-supported", 2, nullptr, overrides);
  ippAddBoolean(attributes, IPP_TAG_PRINTER, "preferred-attributes-supported",
                0);
  ippAddString(attributes, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD),
               "print-rendering-intent-default", nullptr, "auto");
  ippAddString(attributes, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD),
               "print-rendering-intent-supported", nullptr, "auto");
  ippAddString(attributes, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD),
               "pwg-raster-document-sheet-back", nullptr, "normal");
}

void SetEverywhereSupplies(pappl_printer_t* printer) {
  pappl_supply_t kept;
  // Room for one entry is enough, as only the count matters here.
  if (papplPrinterGetSupplies(printer, 1, &kept) > 0) return;
  const char* name = papplPrinterGetDriverName(printer);
  const Driver* driver = name != nullptr ? FindDriver(name) : nullptr;
  // With no driver set, or a name not in kDrivers, there is no family to choose between toner and
  // ribbon, so the printer is left without supplies.
  if (driver == nullptr) return;
  pappl_supply_t supply{};
  supply.color = PAPPL_SUPPLY_COLOR_BLACK;
  supply.is_consumed = true;
  supply.level = -1;  // unknown: none of these printers says
  bool laser = driver->family == Family::kFontloom;
  supply.type =
      laser ? PAPPL_SUPPLY_TYPE_TONER_CARTRIDGE : PAPPL_SUPPLY_TYPE_INK_RIBBON;
  papplCopyString(supply.description, laser ? "Black Toner" : "Black Ribbon",
                  sizeof(supply.description));
  papplPrinterSetSupplies(printer, 1, &supply);
}

void MendPrinterAttributes(ipp_t* response) {
  // Repeats are gathered first and deleted after the walk: the response itself holds the walk's
  // position, which a deletion on the way could disturb.
  std::vector<ipp_attribute_t*> repeated;
  bool seen = false;
  for (ipp_attribute_t* attribute = ippFirstAttribute(response);
       attribute != nullptr; attribute = ippNextAttribute(response)) {
    const char* name = ippGetName(attribute);
    // Separators between attribute groups have no name, and strcmp must not be given null.
    if (name == nullptr ||
        strcmp(name, "printer-strings-languages-supported") != 0)
      continue;
    if (seen) repeated.push_back(attribute);
    seen = true;
  }
  for (ipp_attribute_t* attribute : repeated)
    ippDeleteAttribute(response, attribute);

  // Its up-time counts whole seconds from 0, and a printer is never up
  // for no time at all.
  ipp_attribute_t* up =
      ippFindAttribute(response, "printer-up-time", IPP_TAG_INTEGER);
  if (up != nullptr && ippGetInteger(up, 0) < 1)
    ippSetInteger(response, &up, 0, 1);

  ipp_attribute_t* uris =
      ippFindAttribute(response, "printer-uri-supported", IPP_TAG_URI);
  ipp_attribute_t* security =
      ippFindAttribute(response, "uri-security-supported", IPP_TAG_KEYWORD);
  // The values are derived from the URIs, so both lists must be in the answer; otherwise it stays
  // as it is.
  if (uris == nullptr || security == nullptr) return;
  std::vector<const char*> values;
  for (int i = 0; i < ippGetCount(uris); ++i) {
    const char* uri = ippGetString(uris, i, nullptr);
    values.push_back(uri != nullptr && strncmp(uri, "ipps:", 5) == 0 ? "tls"
                                                                     : "none");
  }
  ippDeleteAttribute(response, security);
  // The array of pointers is copied, so the vector may go at return; the literals it points to
  // remain.
  ippAddStrings(response, IPP_TAG_PRINTER, IPP_CONST_TAG(IPP_TAG_KEYWORD),
                "uri-security-supported", static_cast<int>(values.size()),
                nullptr, values.data());
}

void MendJobAttributes(ipp_t* request, ipp_t* response) {
  ipp_attribute_t* state =
      ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
  // Reasons that are already in the answer are kept, so a second one is never added.
  if (state == nullptr || ippFindAttribute(response, "job-state-reasons",
                                           IPP_TAG_KEYWORD) != nullptr)
    return;
  // IPP_TAG_ZERO matches a value of any type, as job-hold-until may be a keyword or a name. When
  // the request has none, hold is null.
  const char* hold = ippGetString(
      ippFindAttribute(request, "job-hold-until", IPP_TAG_ZERO), 0, nullptr);
  bool held = ippGetInteger(state, 0) == IPP_JSTATE_HELD && hold != nullptr &&
              strcmp(hold, "no-hold") != 0;
  if (!held) return;
  ippAddString(response, IPP_TAG_JOB, IPP_CONST_TAG(IPP_TAG_KEYWORD),
               "job-state-reasons", nullptr, "job-hold-until-specified");
}

}  // namespace printer_app
