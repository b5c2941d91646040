/*
 * Answers IPP requests that ask for something the printer's driver does not support, and leaves
 * the rest to libpappl. CheckRequest first turns away pictures sent to a text printer, then walks
 * the job's or the printer's attributes and puts each through AttributeSupported, which looks it
 * up in the options table. Refused attributes are gathered in a message of their own, so one reply
 * can name them all.
 */
#include "printer_app/job_check.h"

#include <string_view>

#include "printer_app/drivers.h"
#include "printer_app/job_options.h"

namespace printer_app {
namespace {

// The attribute's value as the options table reads it.
bool ValueText(ipp_attribute_t* attribute, std::string& value) {
  // An option holds one value, so a list is refused. Here and for other value tags value stays
  // empty, and the reason reads "NAME= is not supported".
  if (ippGetCount(attribute) != 1) return false;
  switch (ippGetValueTag(attribute)) {
    case IPP_TAG_KEYWORD:
    case IPP_TAG_NAME:
    case IPP_TAG_TEXT:
      value = ippGetString(attribute, 0, nullptr);
      return true;
    case IPP_TAG_BOOLEAN:
      value = ippGetBoolean(attribute, 0) ? "true" : "false";
      return true;
    case IPP_TAG_INTEGER:
      value = std::to_string(ippGetInteger(attribute, 0));
      return true;
    default:
      return false;
  }
}

bool IsJobCreation(ipp_op_t operation) {
  return operation == IPP_OP_PRINT_JOB || operation == IPP_OP_PRINT_URI ||
         operation == IPP_OP_CREATE_JOB || operation == IPP_OP_VALIDATE_JOB ||
         operation == IPP_OP_SET_JOB_ATTRIBUTES;
}

// A picture's format (PWG and Apple raster, JPEG, PNG), which a text
// printer does not print.
bool IsPictureFormat(ipp_t* request) {
  ipp_attribute_t* format =
      ippFindAttribute(request, "document-format", IPP_TAG_MIMETYPE);
  const char* value =
      format != nullptr ? ippGetString(format, 0, nullptr) : nullptr;
  return value != nullptr && std::string_view(value).starts_with("image/");
}

// A picture sent to a printer that prints text only is refused as it is
// sent: libpappl lists the raster formats for every printer.
bool RefusedPicture(pappl_client_t* client, const char* driver_name,
                    ipp_op_t operation) {
  const Driver* driver = FindDriver(driver_name != nullptr ? driver_name : "");
  if (driver == nullptr || driver->graphics != Graphics::kNone) return false;
  // Create-Job brings no document, so for a job made that way the format is looked at when
  // Send-Document arrives.
  if (operation != IPP_OP_PRINT_JOB && operation != IPP_OP_SEND_DOCUMENT &&
      operation != IPP_OP_VALIDATE_JOB)
    return false;
  ipp_t* request = papplClientGetRequest(client);
  if (!IsPictureFormat(request)) return false;
  papplClientRespondIPP(
      client, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED,
      "This printer prints text only, not pictures (%s).",
      ippGetString(
          ippFindAttribute(request, "document-format", IPP_TAG_MIMETYPE), 0,
          nullptr));
  return true;
}

}  // namespace

bool AttributeSupported(const char* driver_name, ipp_attribute_t* attribute,
                        std::string& why) {
  const Driver* driver = FindDriver(driver_name != nullptr ? driver_name : "");
  const char* attribute_name = ippGetName(attribute);
  if (driver == nullptr || attribute_name == nullptr) return true;
  std::string_view name = attribute_name;
  constexpr std::string_view kDefault = "-default";
  // "velmark-pitch-default" is looked up as "velmark-pitch", so a default and a job's option share
  // one row of the table.
  if (name.size() > kDefault.size() &&
      name.substr(name.size() - kDefault.size()) == kDefault)
    name.remove_suffix(kDefault.size());
  std::string value;
  if (name == "print-quality" && driver->family == Family::kVelmark) {
    return true;  // IPP's own enum, which libpappl checks
  }
  const VendorOption* option = FindOption(name);
  // An option of the other family passes too: fontloom-font sent to a velmark printer is not
  // refused here.
  if (option == nullptr || option->family != driver->family) return true;
  if (ValueText(attribute, value) && IsSupported(*option, value)) return true;
  // Uses the name as it was sent, with any "-default", not the shortened one.
  why = std::string(attribute_name) + "=" + value + " is not supported";
  return false;
}

bool CheckRequest(pappl_client_t* client, void*) {
  pappl_printer_t* printer = papplClientGetPrinter(client);
  if (printer == nullptr) return false;
  ipp_op_t operation = papplClientGetOperation(client);
  const char* driver_name = papplPrinterGetDriverName(printer);
  if (RefusedPicture(client, driver_name, operation)) return true;
  bool defaults = operation == IPP_OP_SET_PRINTER_ATTRIBUTES;
  if (!IsJobCreation(operation) && !defaults) return false;
  ipp_t* request = papplClientGetRequest(client);
  // Set-Printer-Attributes carries its values in the printer group, job requests in the job group;
  // attributes of other groups are skipped.
  ipp_tag_t group = defaults ? IPP_TAG_PRINTER : IPP_TAG_JOB;
  std::string why, first_why;
  ipp_t* unsupported = nullptr;
  // The position of this walk is kept inside request, so a call to ippFindAttribute on request
  // within the loop would lose the place.
  for (ipp_attribute_t* attribute = ippFirstAttribute(request);
       attribute != nullptr; attribute = ippNextAttribute(request)) {
    if (ippGetGroupTag(attribute) != group) continue;
    if (AttributeSupported(driver_name, attribute, why)) continue;
    if (unsupported == nullptr) {
      unsupported = ippNew();
      // The message has room for one reason, the first; later refusals overwrite why but still
      // join the list.
      first_why = why;
    }
    ippCopyAttribute(unsupported, attribute, 0);
  }
  if (unsupported == nullptr) return false;
  // Passed through "%s" because the reason holds the client's own text, where a percent sign would
  // be read as a format.
  papplClientRespondIPP(client, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, "%s",
                        first_why.c_str());
  ipp_t* response = papplClientGetResponse(client);
  for (ipp_attribute_t* attribute = ippFirstAttribute(unsupported);
       attribute != nullptr; attribute = ippNextAttribute(unsupported)) {
    // A full copy, so it outlives the deletion of unsupported below. It arrives still marked with
    // its job or printer group, hence the change of group.
    ipp_attribute_t* copy = ippCopyAttribute(response, attribute, 0);
    ippSetGroupTag(response, &copy, IPP_TAG_UNSUPPORTED_GROUP);
  }
  ippDelete(unsupported);
  return true;
}

}  // namespace printer_app
