// The printers as IPP Everywhere printers: Debian's ipptool runs its own
// ipp-everywhere.test, unchanged, against a LaserJet and a 24-pin ESC/P
// printer of an instance; and a print server's driverless queue in front
// of each prints a text and a picture, which reach the printer as its own
// raster graphics.
#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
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
#include "printer_app/testing/expected_jobs.h"
#include "printer_app/testing/pwg_raster.h"
#include "printer_app/testing/sample_pictures.h"
#include "testing/files.h"
#include "testing/print_server.h"
#include "testing/program_run.h"

namespace printer_app::test {
namespace {

namespace fs = std::filesystem;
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
    cups_page_header2_t header = PwgPageHeader(media, type, dpi, dpi);
    if (!WritePwgRaster(
            path, header,
            std::vector(static_cast<std::size_t>(pages), SamplePage(header))))
      return ::testing::AssertionFailure() << "cannot write " << path;
    ++real;
  }
  if (made.empty())
    return ::testing::AssertionFailure() << "the suite names no samples";
  return ::testing::AssertionSuccess();
}

// The printers each test prints to: a LaserJet and a 24-pin ESC/P
// printer.
struct PrinterCase {
  const char* printer;
  const char* driver;
};
constexpr PrinterCase kPrinters[] = {{"laserjet", "fontloom-laserjet"},
                                     {"dotmatrix", "velmark-escp-24pin"}};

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

  // The printer added, its device a file of the test's (set in device),
  // which each job writes over the one before.
  ::testing::AssertionResult AddPrinter(const PrinterCase& each,
                                        std::string& device) {
    device = files_.path(std::string(each.printer) + ".out");
    if (!printer_testing::write_file(device, ""))
      return ::testing::AssertionFailure() << "cannot write " << device;
    return app_.add_printer(each.printer, each.driver, "parallel:" + device);
  }

  AppInstance app_;
  TemporaryFolder files_;
};

TEST_F(EverywhereTest, TheSuitePassesOnALaserJetAndA24PinPrinter) {
#ifdef PRINTER_TESTS_UNDER_SANITIZERS
  // Slowed by the sanitizers, libpappl 1.3 still prints ipp-1.1's image
  // jobs when the suite's first raster job comes, answers that one busy
  // (it prints a raster stream as it arrives, unspooled), and ipptool's
  // retry then finds no answer. The plain build runs the suite.
  GTEST_SKIP() << "the suite's timing under the sanitizers is libpappl's, "
                  "not the application's: run in the plain build";
#endif
  // The suite, as Debian ships it, in a folder of the test's own, since
  // it names its documents and the suites it includes beside itself.
  std::string suite = files_.path("ipptool");
  fs::copy(kSuiteFolder, suite, fs::copy_options::recursive);
  ASSERT_TRUE(MakeSuiteDocuments(suite));
  std::string text = files_.path("report.txt");
  ASSERT_TRUE(printer_testing::write_file(text, "Total:\t42\n"));

  for (const PrinterCase& each : kPrinters) {
    SCOPED_TRACE(each.driver);
    // The suite's jobs go on after its run, to the end of the test.
    std::string device;
    ASSERT_TRUE(AddPrinter(each, device));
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

// A PNG of a page's proportions, white with a black bar across its
// middle: where the server's filters put it on the page, the bar is in the
// page's middle third.
std::string WriteBarPicture(const std::string& path) {
  constexpr std::size_t kWidth = 170, kHeight = 220;
  std::vector<std::uint8_t> pixels(kWidth * kHeight, 255);
  for (std::size_t y = kHeight / 2 - 10; y < kHeight / 2 + 10; ++y)
    for (std::size_t x = 10; x < kWidth - 10; ++x) pixels[y * kWidth + x] = 0;
  return WriteGrayPng(path, static_cast<int>(kWidth), static_cast<int>(kHeight),
                      pixels);
}

// The rows of a page that hold a black dot, as fractions of its height:
// the first and the last.
struct BlackRows {
  double first = 1, last = 0;
};

BlackRows BlackRowsOf(const raster::testing::Bitmap& dots,
                      std::size_t page_height) {
  BlackRows rows;
  for (std::size_t y = 0; y < dots.height(); ++y) {
    bool black = false;
    for (std::uint8_t byte : dots.Row(y)) black = black || byte != 0;
    if (!black) continue;
    double at = static_cast<double>(y) / static_cast<double>(page_height);
    rows.first = std::min(rows.first, at);
    rows.last = std::max(rows.last, at);
  }
  return rows;
}

class DriverlessQueueTest : public EverywhereTest {
 protected:
  void SetUp() override {
    std::string missing = printer_testing::PrivatePrintServer::unavailable();
    if (!missing.empty()) GTEST_SKIP() << missing;
    EverywhereTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(server_.start());
  }
  void TearDown() override {
    if (server_.running()) {
      EXPECT_TRUE(server_.stop());
    }
  }

  // The file through queue, as lp prints it, until both the server's job
  // and the instance's, each the job_id-th of its queue and printer, have
  // ended; what reached the device, which is then emptied for the next
  // job.
  std::string Print(const std::string& queue, const std::string& printer,
                    int job_id, const std::string& file,
                    const std::string& device) {
    printer_testing::RunResult printed =
        server_.run_client("lp", {"-d", queue, file});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_TRUE(server_.wait_for_completed_jobs(
        queue, static_cast<std::size_t>(job_id)));
    JobEnd end;
    EXPECT_TRUE(app_.wait_for_job_end(printer, job_id, end));
    EXPECT_EQ(end.state, IPP_JSTATE_COMPLETED)
        << end.message << " " << end.reasons << "\n"
        << server_.log_tail();
    std::string bytes = printer_testing::read_file(device);
    printer_testing::write_file(device, "");
    return bytes;
  }

  printer_testing::PrivatePrintServer server_;
};

// What a driverless queue's job reached the device as: PCL raster or ESC/P
// bit images, after the set-up a picture job starts with, read back; the
// rows of its first page that hold black, as fractions of the page.
struct Printed {
  std::string error;  // empty when it was read back
  std::size_t pages = 0;
  BlackRows black;
};

Printed ReadBack(const std::string& driver, const std::string& bytes) {
  Printed printed;
  if (driver == "fontloom-laserjet") {
    // fontloom's reset first; the graphics from the first ESC *.
    if (!bytes.starts_with(kPclReset)) {
      printed.error = "no reset ahead: " + bytes.substr(0, 40);
      return printed;
    }
    std::size_t graphics = bytes.find("\x1b*");
    if (graphics == std::string::npos) {
      printed.error = "no PCL raster graphics";
      return printed;
    }
    auto data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    raster::testing::PclDecoding pages = raster::testing::DecodePclRaster(
        {data + graphics, bytes.size() - graphics});
    printed.error = pages.error;
    printed.pages = pages.pages.size();
    if (!pages.pages.empty()) {
      const raster::testing::PclPage& page = pages.pages[0];
      // 11 inches of letter at the page's resolution.
      printed.black = BlackRowsOf(page.dots, page.resolution * 11);
    }
    return printed;
  }
  // velmark's run of its default words, ESC/P's page length, then the
  // bands.
  std::string start = EscpRun(Escp("pica") + Escp("6lpi"));
  if (!bytes.starts_with(start)) {
    printed.error = "not velmark's codes ahead: " + bytes.substr(0, 40);
    return printed;
  }
  std::size_t bands = start.size();
  if (bytes.compare(bands, 2,
                    "\x1b"
                    "C") == 0)
    bands += 3;
  auto data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  raster::testing::EscpDecoding pages = raster::testing::DecodeEscpBitImages(
      {data + bands, bytes.size() - bands}, raster::testing::EscpHead::k24Pin);
  printed.error = pages.error;
  printed.pages = pages.pages.size();
  if (!pages.pages.empty())  // 11 inches of letter at 180 dpi
    printed.black = BlackRowsOf(pages.pages[0].dots, 180 * 11);
  return printed;
}

TEST_F(DriverlessQueueTest, ATextAndAPictureReachEachPrinterAsItsRaster) {
  std::string text = files_.path("letter.txt");
  ASSERT_TRUE(printer_testing::write_file(
      text, "Dear reader,\nthis line is printed as a picture.\n"));
  std::string picture = files_.path("bar.png");
  ASSERT_EQ(WriteBarPicture(picture), "");

  for (const PrinterCase& each : kPrinters) {
    SCOPED_TRACE(each.driver);
    std::string device;
    ASSERT_TRUE(AddPrinter(each, device));
    std::string queue = std::string(each.printer) + "-everywhere";
    printer_testing::RunResult added = server_.run_client(
        "lpadmin", {"-p", queue, "-v", app_.printer_uri(each.printer), "-m",
                    "everywhere", "-E"});
    ASSERT_EQ(added.status, 0) << added.out << added.err;
    // cupsd makes the queue's PPD from the printer's answers after
    // lpadmin returns; a job before it would go to the printer unfiltered.
    std::string options;
    ASSERT_TRUE(printer_testing::eventually(
        [&] {
          options = server_.run_client("lpoptions", {"-p", queue, "-l"}).out;
          return options.find("PageSize") != std::string::npos;
        },
        60))
        << "the queue has no PPD made from the printer: " << options;

    // The text, at the top of the page; the bar, across its middle.
    Printed letter =
        ReadBack(each.driver, Print(queue, each.printer, 1, text, device));
    EXPECT_EQ(letter.error, "");
    EXPECT_EQ(letter.pages, 1u);
    EXPECT_LT(letter.black.first, 0.25) << "no text near the top";
    EXPECT_LT(letter.black.last, 0.25) << "black below the text";

    Printed bar =
        ReadBack(each.driver, Print(queue, each.printer, 2, picture, device));
    EXPECT_EQ(bar.error, "");
    EXPECT_EQ(bar.pages, 1u);
    EXPECT_GT(bar.black.first, 1.0 / 3) << "black above the bar";
    EXPECT_LT(bar.black.last, 2.0 / 3) << "black below the bar";
    EXPECT_LT(bar.black.first, bar.black.last) << "no bar";
  }
}

}  // namespace
}  // namespace printer_app::test
