// What a job sends, from its options and the printer's defaults: the
// codes of the programs' cores ahead of each copy, how its text is laid
// out, and what ends it.
#ifndef PRINTER_APP_JOB_PLAN_H_
#define PRINTER_APP_JOB_PLAN_H_

#include <string>
#include <string_view>

#include "printer_app/drivers.h"
#include "printer_app/job_options.h"
#include "printer_app/text_conversion.h"

namespace printer_app {

// What the server gives of a job besides the vendor options.
struct JobBasics {
  std::string_view quality = "normal";  // print-quality's keyword
  int copies = 1;
  int media_width = 21590;  // hundredths of millimetres
  int media_length = 27940;
};

struct JobPlan {
  std::string raw_codes;   // ahead of a document in the printer's language
  std::string text_codes;  // ahead of a text document
  // Ahead of a picture's pages, on a printer that prints them: velmark's
  // codes and the page length (ESC C, in lines), or fontloom's reset and
  // copies.
  std::string raster_codes;
  TextLayout layout;        // of a text document
  std::string end;          // after the last copy
  int passes = 1;           // how often the codes and the document are sent
  int pcl_level = 4;        // the LaserJet's: 4 or 5
  bool pjl_status = false;  // the LaserJet's status asked in PJL
};

// ESC/P's own set-up of a text job, after velmark's codes: the character
// table of code page 437, which also keeps a 9-pin printer from printing
// bytes 128-255 as italics, and the page length in lines.
inline constexpr std::string_view kEscpCodePage437 = "\x1bt\x01";
inline constexpr char kEscpPageLength[] =
    "\x1b"
    "C";

// The lines of a page of length hundredths of millimetres at lpi lines
// per inch: floor(length in inches x lpi).
int LinesPerPage(int length, int lpi);

// False, and why, when a value is not supported or a core refuses it.
bool MakeJobPlan(const Driver& driver, const OptionValues& values,
                 const JobBasics& basics, JobPlan& plan, std::string& why);

}  // namespace printer_app

#endif  // PRINTER_APP_JOB_PLAN_H_
