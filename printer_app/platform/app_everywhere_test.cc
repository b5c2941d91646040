// The printers as IPP Everywhere printers: Debian's ipptool runs its own
// ipp-everywhere.test, unchanged, against a LaserJet and a 24-pin ESC/P
// printer of an instance; and a print server's driverless queue in front
// of each prints a text and a picture, which reach the printer as its own
// raster graphics.
#include <cups/cups.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "printer_app/raster/testing/escp_bit_image_decoder.h"
#include "printer_app/raster/testing/pcl_raster_decoder.h"
#include "printer_app/testing/app_instance.h"
#include "printer_app/testing/sample_pictures.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/print_server.h"
#include "testing/program_run.h"

namespace printer_app::test {
namespace {

namespace fs = std::filesystem;
using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::TemporaryFolder;

constexpr const char* kSuiteFolder = "/usr/share/cups/ipptool";

// Where the installed program of that name is, or empty.
std::string Installed(const std::string& name) {
  for (const char* folder : {"/usr/bin", "/usr/sbin", "/bin"}) {
    std::string path = std::string(folder) + "/" + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// What a printer lists of PWG raster: its resolutions (dpi) and types.
struct RasterLists {
  std::set<int> resolutions;
  std::set<std::string> types;
};

RasterLists RasterListsOf(const AppInstance& app, const std::string& printer) {
  RasterLists lists;
  http_t* http = httpConnect2("localhost", app.port(), nullptr, AF_UNSPEC,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
  if (http == nullptr) return lists;
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               app.printer_uri(printer).c_str());
  static const char* const wanted[] = {
      "pwg-raster-document-resolution-supported",
      "pwg-raster-document-type-supported"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                "requested-attributes", 2, nullptr, wanted);
  ipp_t* answer =
      cupsDoRequest(http, request, ("/ipp/print/" + printer).c_str());
  if (ipp_attribute_t* resolutions =
          ippFindAttribute(answer, wanted[0], IPP_TAG_RESOLUTION)) {
    for (int i = 0; i < ippGetCount(resolutions); ++i) {
      int y = 0;
      ipp_res_t units;
      int x = ippGetResolution(resolutions, i, &y, &units);
      if (x == y && units == IPP_RES_PER_INCH) lists.resolutions.insert(x);
    }
  }
  if (ipp_attribute_t* types =
          ippFindAttribute(answer, wanted[1], IPP_TAG_KEYWORD)) {
    for (int i = 0; i < ippGetCount(types); ++i)
      lists.types.insert(ippGetString(types, i, nullptr));
  }
  ippDelete(answer);
  httpClose(http);
  return lists;
}

// A page of PostScript with the sample's frame, bar and a line of text,
// at width by height points; in colour where colour is.
std::string SamplePostScript(int width, int height, bool colour) {
  std::string w = std::to_string(width), h = std::to_string(height);
  return "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 " + w + " " + h +
         "\n<< /PageSize [" + w + " " + h + "] >> setpagedevice\n" +
         "2 setlinewidth 72 72 " + std::to_string(width - 144) + " " +
         std::to_string(height - 144) + " rectstroke\n" +
         (colour ? "0.8 0.1 0.1 setrgbcolor" : "0.5 setgray") + " 72 " +
         std::to_string(height / 2) + " " + std::to_string(width - 144) +
         " 24 rectfill\n0 setgray /Helvetica findfont 18 scalefont setfont\n" +
         "90 " + std::to_string(height - 110) +
         " moveto (A page for the suite) show\nshowpage\n";
}

// Makes the documents ipp-1.1.test names beside itself (Debian ships
// none): the PostScript by hand, the PDF and JPEG from it by Ghostscript.
::testing::AssertionResult MakeSuiteDocuments(const std::string& folder) {
  struct Page {
    const char* name;
    int width, height;
  };
  for (Page page :
       {Page{"document-a4", 595, 842}, Page{"document-letter", 612, 792}}) {
    std::string ps = folder + "/" + page.name + ".ps";
    if (!printer_testing::write_file(
            ps, SamplePostScript(page.width, page.height, false)))
      return ::testing::AssertionFailure() << "cannot write " << ps;
    printer_testing::RunResult pdf = printer_testing::run_program(
        {Installed("gs"),
         {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
          "-sOutputFile=" + folder + "/" + page.name + ".pdf", ps}});
    if (pdf.status != 0)
      return ::testing::AssertionFailure() << "gs pdfwrite: " << pdf.err;
  }
  // 4 by 6 inches, at 50 dpi: small, and a picture all the same.
  std::string picture = folder + "/picture.ps";
  if (!printer_testing::write_file(picture, SamplePostScript(288, 432, true)))
    return ::testing::AssertionFailure() << "cannot write " << picture;
  for (auto [device, name] :
       {std::pair{"jpeg", "color.jpg"}, std::pair{"jpeggray", "gray.jpg"}}) {
    printer_testing::RunResult jpeg = printer_testing::run_program(
        {Installed("gs"),
         {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-r50",
          std::string("-sDEVICE=") + device,
          "-sOutputFile=" + folder + "/" + name, picture}});
    if (jpeg.status != 0)
      return ::testing::AssertionFailure()
             << "gs " << device << ": " << jpeg.err;
  }
  return ::testing::AssertionSuccess();
}

// Makes every PWG raster sample the suite names
// (pwg-raster-samples-RESdpi/TYPE/DOC-TYPE-RESdpi.pwg): a real one for the
// resolutions and types that lists holds, each document on its paper
// ("document-" ones of two pages), and an empty file for every other.
// ipptool reads each FILE's name as it parses the suite and stops where
// one is not there, before any SKIP-IF-MISSING is looked at; the suite
// then skips the empty ones itself, by the printer's own lists.
::testing::AssertionResult MakePwgSamples(const std::string& folder,
                                          const RasterLists& lists,
                                          std::size_t& real) {
  std::string suite =
      printer_testing::read_file(folder + "/ipp-everywhere.test");
  static const std::regex sample(
      "pwg-raster-samples-([0-9]+)dpi/([a-z0-9-]+)/"
      "(color\\.jpg-4x6|gray\\.jpg-4x6|document-a4|document-letter|"
      "onepage-a4|onepage-letter)-[a-z0-9-]+\\.pwg");
  std::set<std::string> made;
  real = 0;
  for (std::sregex_iterator it(suite.begin(), suite.end(), sample), end;
       it != end; ++it) {
    const std::smatch& name = *it;
    if (!made.insert(name.str()).second) continue;
    std::string path = folder + "/" + name.str();
    fs::create_directories(fs::path(path).parent_path());
    int dpi = std::stoi(name[1]);
    std::string type = name[2];
    for (char& c : type) c = c == '-' ? '_' : c;
    if (!lists.resolutions.contains(dpi) || !lists.types.contains(type)) {
      if (!printer_testing::write_file(path, ""))
        return ::testing::AssertionFailure() << "cannot write " << path;
      continue;
    }
    std::string document = name[3];
    std::string media = document.ends_with("4x6")  ? "na_index-4x6_4x6in"
                        : document.ends_with("a4") ? "iso_a4_210x297mm"
                                                   : "na_letter_8.5x11in";
    int pages = document.starts_with("document-") ? 2 : 1;
    std::string error = WritePwgRaster(path, media, type, dpi, pages);
    if (!error.empty())
      return ::testing::AssertionFailure() << path << ": " << error;
    ++real;
  }
  if (made.empty())
    return ::testing::AssertionFailure() << "the suite names no samples";
  return ::testing::AssertionSuccess();
}

class EverywhereTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Installed("ipptool").empty())
      GTEST_SKIP() << "ipptool is not installed (Debian's cups-ipp-utils)";
    if (Installed("gs").empty())
      GTEST_SKIP() << "gs is not installed (Debian's ghostscript)";
    if (!fs::exists(std::string(kSuiteFolder) + "/ipp-everywhere.test"))
      GTEST_SKIP() << "no " << kSuiteFolder << "/ipp-everywhere.test";
    ASSERT_TRUE(app_.start());
  }

  AppInstance app_;
  TemporaryFolder files_;
};

TEST_F(EverywhereTest, TheSuitePassesOnALaserJetAndA24PinPrinter) {
  // The suite, as Debian ships it, in a folder of the test's own, since
  // it names its documents and the suites it includes beside itself.
  std::string suite = files_.path("ipptool");
  fs::copy(kSuiteFolder, suite, fs::copy_options::recursive);
  ASSERT_TRUE(MakeSuiteDocuments(suite));
  std::string text = files_.path("report.txt");
  ASSERT_TRUE(printer_testing::write_file(text, "Total:\t42\n"));

  struct Case {
    const char* printer;
    const char* driver;
  };
  for (Case each : {Case{"laserjet", "fontloom-laserjet"},
                    Case{"dotmatrix", "velmark-escp-24pin"}}) {
    SCOPED_TRACE(each.driver);
    // A file for the device: the suite's jobs, each written over the one
    // before, go on after its run, to the end of the test.
    std::string device = files_.path(std::string(each.printer) + ".out");
    ASSERT_TRUE(printer_testing::write_file(device, ""));
    ASSERT_TRUE(
        app_.add_printer(each.printer, each.driver, "parallel:" + device));
    RasterLists lists = RasterListsOf(app_, each.printer);
    ASSERT_FALSE(lists.resolutions.empty() || lists.types.empty())
        << "no PWG raster resolutions or types listed";
    std::size_t real = 0;
    ASSERT_TRUE(MakePwgSamples(suite, lists, real));
    EXPECT_GT(real, 0u) << "no sample of the printer's own lists";

    printer_testing::RunResult run = printer_testing::run_program(
        {Installed("ipptool"),
         {"-V", "2.0", "-t", "-f", text, app_.printer_uri(each.printer),
          suite + "/ipp-everywhere.test"}},
        {.deadline_seconds = 120});
    // Every test ran (ipptool stops a file it cannot read on, and still
    // ends well), and each passed or was skipped by the suite.
    std::string output = run.out + run.err;
    EXPECT_EQ(run.status, 0) << output << "\nThe instance's log:\n"
                             << app_.log();
    EXPECT_EQ(output.find("[FAIL]"), std::string::npos) << output;
    EXPECT_EQ(output.find("ipptool:"), std::string::npos) << output;
    EXPECT_NE(output.find("Print onepage-letter @ 720dpi, srgb-8, gzip"),
              std::string::npos)
        << "the suite did not run to its end:\n"
        << output;
    EXPECT_NE(output.find("[PASS]"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace printer_app::test
