// The check of a job's options before anything of it is printed: libpappl
// takes any value of a vendor option, so a value the printer does not
// support is refused here, with client-error-attributes-or-values-not-
// supported and the attribute in the unsupported-attributes group. The
// printer's defaults are held to the same values.
#ifndef PRINTER_APP_JOB_CHECK_H_
#define PRINTER_APP_JOB_CHECK_H_

#include <pappl/pappl.h>

#include <string>

namespace printer_app {

// Whether attribute, a job's NAME or a printer's NAME-default, has a value
// the driver's printers support; false, and why, when not. Attributes
// that are not the driver's options are none of this check's.
bool AttributeSupported(const char* driver_name, ipp_attribute_t* attribute,
                        std::string& why);

// The operation callback: true when it answered the request (a refusal),
// false to let libpappl go on with it.
bool CheckRequest(pappl_client_t* client, void* context);

}  // namespace printer_app

#endif  // PRINTER_APP_JOB_CHECK_H_
