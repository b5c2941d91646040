/*
 * Describes the printers to libpappl from the driver, option and media tables. PapplDrivers offers
 * the list, AutoAddDriver picks a name from a device ID, and FillDriverData fills a named driver's
 * data, hooks in the print, raster and status callbacks and adds a supported and a default
 * attribute for each vendor option. Those defaults are what the print job later reads back.
 * OptionStrings walks the option table to give the web page its text. Many table strings are
 * handed over as bare pointers, so they must be null-terminated and outlast their use.
 */
#include "printer_app/printer_drivers.h"

#include <cstring>
#include <string_view>

#include "fontloom/font_description.h"
#include "printer_app/core_codes.h"
#include "printer_app/device_id.h"
#include "printer_app/drivers.h"
#include "printer_app/everywhere_attributes.h"
#include "printer_app/graphics_page.h"
#include "printer_app/job_options.h"
#include "printer_app/print_job.h"
#include "printer_app/printer_status.h"
#include "printer_app/raster_job.h"

namespace printer_app {
namespace {

// "12 characters per inch set." as "12 characters per inch".
std::string Shortened(std::string_view message) {
  // The longer endings come first: with "." tried first, the sample above would keep its " set".
  for (std::string_view end : {" set.", " selected.", "."}) {
    if (message.size() >= end.size() &&
        message.substr(message.size() - end.size()) == end) {
      message.remove_suffix(end.size());
      break;
    }
  }
  return std::string(message);
}

// What a choice does, in the programs' words.
std::string ChoiceText(const VendorOption& option, const Choice& choice) {
  if (option.name == "fontloom-font") {
    std::string_view setting = choice.items;
    fontloom::font_description text;
    fontloom::describe_font(FontloomFontSequence(setting), text);
    return std::string(setting) + ": " + std::string(text.view());
  }
  if (!choice.shown.empty())
    return std::string(choice.value) + ": " + std::string(choice.shown);
  if (choice.items.empty()) return std::string(choice.value) + ": nothing sent";
  std::string words, what;
  std::string_view items = choice.items;
  // Items are split at commas into two lists: "a,b" gives words "a b", while what holds the
  // message of each, joined by a comma and a space.
  while (!items.empty()) {
    std::size_t comma = items.find(',');
    std::string_view item = items.substr(0, comma);
    if (!words.empty()) {
      words += " ";
      what += ", ";
    }
    words += item;
    std::string_view message = VelmarkWordMessage(item);
    what += message.empty() ? std::string(item) : Shortened(message);
    // Must leave before the next line: npos + 1 wraps to 0, so nothing would be removed and the
    // loop would not end.
    if (comma == std::string_view::npos) break;
    items.remove_prefix(comma + 1);
  }
  return words + ": " + what;
}

// Adds "key" = "text"; on a line of its own. Quotes and backslashes are escaped in text only, so
// key must hold neither.
void AddLine(std::string& strings, std::string_view key,
             std::string_view text) {
  strings += '"';
  strings += key;
  strings += "\" = \"";
  for (char c : text) {
    if (c == '"' || c == '\\') strings += '\\';
    strings += c;
  }
  strings += "\";\n";
}

// Needs at least one entry, since media[0] becomes both the default and the ready media, and no
// more than data->media can hold. The margins must already be in data.
void AddMedia(pappl_pr_driver_data_t* data, const Media* media,
              std::size_t count) {
  data->num_media = static_cast<int>(count);
  for (std::size_t i = 0; i < count; ++i) data->media[i] = media[i].name;
  pappl_media_col_t& col = data->media_default;
  papplCopyString(col.size_name, media[0].name, sizeof(col.size_name));
  col.size_width = media[0].width;
  col.size_length = media[0].length;
  col.left_margin = col.right_margin = data->left_right;
  col.top_margin = col.bottom_margin = data->bottom_top;
  papplCopyString(col.source, "main", sizeof(col.source));
  papplCopyString(col.type, "stationery", sizeof(col.type));
  data->media_ready[0] = col;
}

// The value type written here decides how ReadDefaults in print_job.cc reads a default back: a
// boolean becomes "true" or "false", an integer its digits, a keyword itself.
void AddVendorOptions(const Driver& driver, pappl_pr_driver_data_t* data,
                      ipp_t* attributes) {
  data->num_vendor = 0;
  for (const VendorOption* option : OptionsOf(driver.family)) {
    data->vendor[data->num_vendor++] = option->name.data();
    std::string supported = std::string(option->name) + "-supported";
    std::string fallback = std::string(option->name) + "-default";
    switch (option->kind) {
      case OptionKind::kKeyword: {
        std::vector<const char*> values;
        for (const Choice& choice : option->choices)
          values.push_back(choice.value.data());
        ippAddStrings(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD,
                      supported.c_str(), static_cast<int>(values.size()),
                      nullptr, values.data());
        ippAddString(attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD,
                     fallback.c_str(), nullptr, option->default_value.data());
        break;
      }
      case OptionKind::kBoolean:
        ippAddBoolean(attributes, IPP_TAG_PRINTER, supported.c_str(), 1);
        ippAddBoolean(attributes, IPP_TAG_PRINTER, fallback.c_str(),
                      option->default_value == "true");
        break;
      case OptionKind::kInteger:
        ippAddRange(attributes, IPP_TAG_PRINTER, supported.c_str(),
                    option->lowest, option->highest);
        ippAddInteger(attributes, IPP_TAG_PRINTER, IPP_TAG_INTEGER,
                      fallback.c_str(),
                      std::atoi(option->default_value.data()));
        break;
    }
  }
}

}  // namespace

std::vector<pappl_pr_driver_t> PapplDrivers() {
  std::vector<pappl_pr_driver_t> drivers;
  for (const Driver& driver : kDrivers)
    drivers.push_back(
        {driver.name.data(), driver.description.data(), nullptr, nullptr});
  return drivers;
}

// An unknown name gets text/plain too, so the result is never null.
const char* DriverFormat(const char* driver_name) {
  const Driver* driver = FindDriver(driver_name != nullptr ? driver_name : "");
  // velmark's printers print text; their own codes come as raw data.
  if (driver == nullptr || driver->family == Family::kVelmark)
    return "text/plain";
  return "application/vnd.hp-pcl";
}

std::vector<const char*> DriverFormats() {
  std::vector<const char*> formats;
  for (const Driver& driver : kDrivers) {
    const char* format = DriverFormat(driver.name.data());
    bool seen = false;
    // Compared by content, as equal formats need not share a pointer; the order of first
    // appearance is kept.
    for (const char* each : formats) seen = seen || strcmp(each, format) == 0;
    if (!seen) formats.push_back(format);
  }
  return formats;
}

// An unknown driver returns false before data or attributes are touched. Otherwise the caller
// receives a new ipp_t in *attributes.
bool FillDriverData(pappl_system_t* system, const char* driver_name,
                    const char*, const char*, pappl_pr_driver_data_t* data,
                    ipp_t** attributes, void*) {
  const Driver* driver = FindDriver(driver_name != nullptr ? driver_name : "");
  if (driver == nullptr) {
    papplLog(system, PAPPL_LOGLEVEL_ERROR, "No driver '%s'.",
             driver_name != nullptr ? driver_name : "(null)");
    return false;
  }
  RasterCallbacks raster = PictureCallbacks();
  data->printfile_cb = PrintRawJob;
  data->status_cb = UpdatePrinterStatus;
  data->rstartjob_cb = raster.start_job;
  data->rstartpage_cb = raster.start_page;
  data->rwriteline_cb = raster.write_line;
  data->rendpage_cb = raster.end_page;
  data->rendjob_cb = raster.end_job;
  data->format = DriverFormat(driver_name);
  papplCopyString(data->make_and_model, driver->make_and_model.data(),
                  sizeof(data->make_and_model));
  data->kind = PAPPL_KIND_DOCUMENT;
  data->ppm = driver->family == Family::kFontloom ? 8 : 2;
  data->color_supported = PAPPL_COLOR_MODE_MONOCHROME;
  data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
  data->quality_default = IPP_QUALITY_NORMAL;
  data->raster_types = PAPPL_PWG_RASTER_TYPE_BLACK_1;
  data->force_raster_type = PAPPL_PWG_RASTER_TYPE_BLACK_1;
  data->duplex = PAPPL_DUPLEX_NONE;
  data->sides_supported = PAPPL_SIDES_ONE_SIDED;
  data->sides_default = PAPPL_SIDES_ONE_SIDED;
  // libpappl takes the lowest for draft, the middle one for normal and the
  // highest for high quality, from a list from low to high.
  std::vector<Resolution> resolutions = PictureResolutions(*driver);
  Resolution fallback = DefaultPictureResolution(*driver);
  data->x_default = fallback.x;
  data->y_default = fallback.y;
  data->num_resolution = static_cast<int>(resolutions.size());
  // Entry i of both arrays makes one resolution. The order of PictureResolutions is kept, because
  // quality is matched to a resolution by its place in the list.
  for (std::size_t i = 0; i < resolutions.size(); ++i) {
    data->x_resolution[i] = resolutions[i].x;
    data->y_resolution[i] = resolutions[i].y;
  }
  // Hundredths of a millimetre: 635 is 6.35 mm, a quarter inch (2540 / 4). Set before AddMedia,
  // which copies both margins into the default media.
  data->left_right = 635;
  data->bottom_top = 635;
  data->num_source = 1;
  data->source[0] = "main";
  data->num_type = 1;
  data->type[0] = "stationery";
  std::span<const Media> media = MediaOf(*driver);
  AddMedia(data, media.data(), media.size());
  *attributes = ippNew();
  AddVendorOptions(*driver, data, *attributes);
  // Runs after the fields above are set, so what it writes to data stands.
  FillEverywhereDriverData(data);
  AddEverywhereAttributes(*attributes);
  return true;
}

const char* AutoAddDriver(const char*, const char*, const char* device_id,
                          void*) {
  // A null device ID is looked up as an empty one. An empty name means no match, which the caller
  // is told with a null pointer.
  std::string_view name =
      DriverForDeviceId(device_id != nullptr ? device_id : "");
  return name.empty() ? nullptr : name.data();
}

std::string OptionStrings() {
  std::string strings;
  for (const VendorOption& option : kVendorOptions) {
    AddLine(strings, option.name, option.label);
    // Keys take the form option.value. The whole option table is listed, whichever driver a
    // printer uses; an option with no choices gets just its label.
    for (const Choice& choice : option.choices) {
      AddLine(strings,
              std::string(option.name) + "." + std::string(choice.value),
              ChoiceText(option, choice));
    }
  }
  for (const Media& media : kDotMatrixMedia)
    AddLine(strings, std::string("media.") + media.name, media.label);
  return strings;
}

}  // namespace printer_app
