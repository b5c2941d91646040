// Pictures through the built application: PWG raster and PNG jobs as a
// client sends them, read back from the printer's bytes by the tests' own
// decoders, dot for dot; and the pictures a printer cannot print, refused
// or ended with a message, nothing of them printed.
#include <cups/cups.h>

#include <string>
#include <vector>

#include "printer_app/raster/testing/bitmap.h"
#include "printer_app/raster/testing/escp_bit_image_decoder.h"
#include "printer_app/raster/testing/pcl_raster_decoder.h"
#include "printer_app/raster/testing/test_page.h"
#include "printer_app/testing/app_instance.h"
#include "printer_app/testing/expected_jobs.h"
#include "printer_app/testing/pwg_raster.h"
#include "printer_app/testing/sample_pictures.h"
#include "testing/fake_printer.h"
#include "testing/files.h"

namespace printer_app::test {
namespace {

using printer_testing::TemporaryFolder;
using raster::testing::Bitmap;
using raster::testing::Crop;
using raster::testing::DecodeEscpBitImages;
using raster::testing::DecodePclRaster;
using raster::testing::Difference;
using raster::testing::EscpHead;
using raster::testing::MakeTestPage;

// Drives a running application instance end to end: a test adds a printer whose device is a
// temporary file, submits a raster or PNG job over IPP, waits for the job's end, then decodes what
// the device file holds and compares it with the bitmaps sent. The fixture holds the instance and
// the folder that its helpers share, and a device file must be emptied between jobs whose output
// is checked separately. The last test puts a fake network printer in the file's place, since it
// needs a device that stalls or resets.
constexpr char kLetter[] = "na_letter_8.5x11in";

// What a picture job on a velmark ESC/P printer starts with: the printer's
// default codes, then the form's length, 66 lines of 1/6 inch.
std::string EscpPictureStart() {
  // The 66 goes out as one byte, not as two digits, and makes 11 inches, the length of letter. ESC
  // and C are separate literals because C is a hex digit, which "\x1bC" would take into the
  // escape.
  return EscpRun(Escp("pica") + Escp("6lpi")) + "\x1b" + "C" + char{66};
}

// googletest builds a new fixture for each test, so every test has its own instance and folder,
// and printer names such as "lj" and "e24" can be used again without clashing.
class PictureTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test's body from running, so the tests can take a started
  // instance for granted.
  void SetUp() override { ASSERT_TRUE(app_.start()); }

  // A printer of driver printing to a file of its own.
  std::string AddPrinter(const std::string& name, const std::string& driver) {
    std::string device = files_.path(name + ".out");
    // Created empty ahead of any job, so that a test can read the file and find "" when nothing
    // was printed.
    printer_testing::write_file(device, "");
    // EXPECT, not ASSERT, because googletest's fatal assertions can't be used in a function that
    // returns a value; Print and SquarePng are bound by the same rule.
    EXPECT_TRUE(app_.add_printer(name, driver, "file://" + device));
    return device;
  }

  // The job's end, once it has ended.
  JobEnd Print(const std::string& printer, const std::string& format,
               const std::string& file,
               const std::function<void(ipp_t*)>& attributes = {}) {
    IppAnswer answer = app_.print_job(printer, format, file, attributes);
    EXPECT_EQ(answer.status, IPP_STATUS_OK) << cupsLastErrorString();
    JobEnd end;
    // Without a job id there is nothing to wait for; the caller then gets a default JobEnd, after
    // the failure has been recorded above.
    if (answer.job_id > 0) {
      EXPECT_TRUE(app_.wait_for_job_end(printer, answer.job_id, end));
    }
    return end;
  }

  // Writes all pages under the one header, so each bitmap has to have that header's width and
  // height. A name used twice in a test overwrites the earlier file.
  std::string Raster(const std::string& name, const cups_page_header2_t& header,
                     const std::vector<Bitmap>& pages) {
    std::string path = files_.path(name);
    WritePwgRaster(path, header, pages);
    return path;
  }

  // A 16 by 16 gray PNG, white with a black square of 8 by 8 in its
  // middle.
  std::string SquarePng() {
    // One byte per pixel, row by row, 255 for white and 0 for black. The first black byte is at 4
    // * 16 + 4 = 68, the last at 11 * 16 + 11 = 187.
    std::vector<std::uint8_t> pixels(16 * 16, 255);
    for (int y = 4; y < 12; ++y)
      for (int x = 4; x < 12; ++x)
        pixels[static_cast<std::size_t>(y * 16 + x)] = 0;
    std::string path = files_.path("square.png");
    EXPECT_EQ(WriteGrayPng(path, 16, 16, pixels), "");
    return path;
  }

  AppInstance app_;
  TemporaryFolder files_;
};

// Goes by iterators, so zero bytes within the graphics are kept, and a char that is negative where
// char is signed becomes the same byte from 128 to 255.
std::vector<std::uint8_t> BytesOf(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST_F(PictureTest, EachPrinterPrintsATestPageDotForDot) {
  struct Case {
    const char* what;
    const char* driver;
    int x_dpi, y_dpi;
    // Also picks the branch of checks below: null means ESC/P, anything else PCL.
    const char* pcl_level;  // the LaserJet's, or none
    // Read for the ESC/P cases alone; the LaserJet rows fill it with a value that nothing uses.
    EscpHead head;
    // In dots at the case's resolution: 300 / 4 = 75, and 150 / 4 = 37.5, taken up to 38.
    unsigned left_skip;  // the LaserJet's logical page: 1/4 inch of letter
  };
  const Case cases[] = {
      {"24-pin ESC/P at 180 dpi", "velmark-escp-24pin", 180, 180, nullptr,
       EscpHead::k24Pin, 0},
      {"9-pin ESC/P at 120 by 72 dpi", "velmark-escp-9pin", 120, 72, nullptr,
       EscpHead::k9Pin, 0},
      {"LaserJet in PCL 4 at 150 dpi", "fontloom-laserjet", 150, 150, "4",
       EscpHead::k24Pin, 38},
      {"LaserJet in PCL 5 at 300 dpi", "fontloom-laserjet", 300, 300, "5",
       EscpHead::k24Pin, 75},
  };
  int n = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    // Each case has a printer of its own, p1 to p4, and with it a device file that holds this one
    // job.
    std::string name = "p" + std::to_string(++n);
    std::string device = AddPrinter(name, each.driver);
    cups_page_header2_t header =
        PwgPageHeader(kLetter, "black_1", each.x_dpi, each.y_dpi);
    Bitmap page = MakeTestPage(header.cupsWidth, header.cupsHeight);
    // A second page, so that each page is seen to start afresh.
    Bitmap second(header.cupsWidth, header.cupsHeight);
    // A line one dot wide down the middle, from the first row to the last, so no row of this page
    // is blank; the check of y_offsets below depends on that.
    second.FillRectangle(header.cupsWidth / 2, 0, 1, header.cupsHeight);
    std::string file = Raster(name + ".pwg", header, {page, second});
    JobEnd end = Print(name, "image/pwg-raster", file, [&](ipp_t* request) {
      if (each.pcl_level != nullptr)
        ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD,
                     "fontloom-pcl-level", nullptr, each.pcl_level);
    });
    ASSERT_EQ(end.state, IPP_JSTATE_COMPLETED) << end.message;
    std::string printed = printer_testing::read_file(device);
    std::vector<Bitmap> expected{page, second};

    if (each.pcl_level == nullptr) {
      std::string start = EscpPictureStart();
      // Fatal, because the substr below would throw if the output were shorter than the start.
      ASSERT_EQ(printed.substr(0, start.size()), start);
      raster::testing::EscpDecoding decoded =
          DecodeEscpBitImages(BytesOf(printed.substr(start.size())), each.head);
      ASSERT_EQ(decoded.error, "");
      ASSERT_EQ(decoded.pages.size(), 2u);
      for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(Difference(expected[i], decoded.pages[i].dots), "")
            << "page " << i + 1;
      continue;
    }
    // The printer's reset and one copy, then each page's size and no top
    // margin, and the reset at the end.
    ASSERT_EQ(printed.substr(0, 7), kPclReset + Pcl("1", 'X'));
    ASSERT_EQ(printed.substr(printed.size() - 2), kPclReset);
    raster::testing::PclDecoding decoded = DecodePclRaster(BytesOf(printed));
    ASSERT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.pages.size(), 2u);
    // The copies command stands once, ahead of the first page, so it shows up in that page's
    // format and not in the second's.
    EXPECT_EQ(decoded.pages[0].page_format, "&l1X&l2A&l0E");
    EXPECT_EQ(decoded.pages[1].page_format, "&l2A&l0E");
    for (std::size_t i = 0; i < 2; ++i) {
      const raster::testing::PclPage& got = decoded.pages[i];
      EXPECT_EQ(got.resolution, static_cast<unsigned>(each.x_dpi));
      // The columns left of the logical page are never sent, so the expected page loses them
      // before the comparison: 38 dots at 150 dpi, 75 at 300.
      Bitmap sent = Crop(expected[i], each.left_skip,
                         expected[i].width() - each.left_skip);
      EXPECT_EQ(Difference(sent, got.dots), "") << "page " << i + 1;
      if (std::string(each.pcl_level) == "4") {
        // Method 0 is PCL's unencoded row data; at level 4 no row may use a compressed method.
        for (int method : got.methods_used) EXPECT_EQ(method, 0);
      } else if (i == 0) {
        // Asked of the test page only: the second page has a black dot in every row, so it has no
        // blank band to skip.
        EXPECT_GT(got.y_offsets, 0u) << "the blank band is skipped";
      }
    }
    // PCL 5 is the smaller by far.
    if (std::string(each.pcl_level) == "5") {
      // Both pages together. Unencoded, a row of 2550 - 75 = 2475 dots takes 310 bytes, and 3300
      // rows on two pages come to about 2 MB, ten times this limit.
      EXPECT_LT(printed.size(), 200u * 1024) << printed.size();
    }
  }
}

TEST_F(PictureTest, CopiesAreMadeOnceWhetherThePrinterOrTheServerMakesThem) {
  std::string device = AddPrinter("lj", "fontloom-laserjet");
  cups_page_header2_t header = PwgPageHeader(kLetter, "black_1", 150, 150);
  Bitmap page(header.cupsWidth, header.cupsHeight);
  page.FillRectangle(100, 100, 200, 10);
  struct Case {
    const char* what;
    const char* format;
    std::string file;
    // Pages found in the printer's data, not sheets of paper. Both cases end as two sheets: one
    // page printed twice, or two pages printed once. Were both sides to make copies, there would
    // be four.
    std::size_t pages;
    const char* first_page_format;
  };
  const Case cases[] = {
      {"a raster stream: one page, the printer's two copies",
       "image/pwg-raster", Raster("one.pwg", header, {page}), 1,
       "&l2X&l2A&l0E"},
      {"an image: libpappl's two pages, one copy each", "image/png",
       SquarePng(), 2, "&l1X&l2A&l0E"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    // Both cases share one printer, so the file is emptied to leave only this job's pages for the
    // decoder.
    printer_testing::write_file(device, "");
    ASSERT_EQ(Print("lj", each.format, each.file,
                    [](ipp_t* request) {
                      ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER,
                                    "copies", 2);
                    })
                  .state,
              IPP_JSTATE_COMPLETED);
    raster::testing::PclDecoding decoded =
        DecodePclRaster(BytesOf(printer_testing::read_file(device)));
    ASSERT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.pages.size(), each.pages);
    EXPECT_EQ(decoded.pages[0].page_format, each.first_page_format);
    for (const auto& got : decoded.pages) EXPECT_GT(got.dots.BlackDots(), 0u);
  }
  {
    SCOPED_TRACE("a raster stream to a dot-matrix printer, which makes none");
    std::string e24 = AddPrinter("e24", "velmark-escp-24pin");
    cups_page_header2_t at180 = PwgPageHeader(kLetter, "black_1", 180, 180);
    Bitmap first = MakeTestPage(at180.cupsWidth, at180.cupsHeight);
    Bitmap second(at180.cupsWidth, at180.cupsHeight);
    // Differs from the test page, so that the order of the copies can be told below.
    second.FillRectangle(10, 10, 100, 100);
    ASSERT_EQ(Print("e24", "image/pwg-raster",
                    Raster("two.pwg", at180, {first, second}),
                    [](ipp_t* request) {
                      ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER,
                                    "copies", 3);
                    })
                  .state,
              IPP_JSTATE_COMPLETED);
    std::string printed = printer_testing::read_file(e24);
    ASSERT_EQ(printed.substr(0, EscpPictureStart().size()), EscpPictureStart());
    raster::testing::EscpDecoding decoded = DecodeEscpBitImages(
        BytesOf(printed.substr(EscpPictureStart().size())), EscpHead::k24Pin);
    ASSERT_EQ(decoded.error, "");
    // Two pages in three copies. The copies come collated: even indexes hold the first page, odd
    // ones the second, so 0 to 5 read first, second, first, second, first, second.
    ASSERT_EQ(decoded.pages.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_EQ(Difference(i % 2 == 0 ? first : second, decoded.pages[i].dots),
                "")
          << "page " << i + 1;
  }
}

TEST_F(PictureTest, APictureThePrinterCannotPrintEndsClearlyWithNothingOfIt) {
  std::string native = AddPrinter("native", "velmark-native");
  std::string e24 = AddPrinter("e24", "velmark-escp-24pin");
  std::string lj = AddPrinter("lj", "fontloom-laserjet");
  cups_page_header2_t letter = PwgPageHeader(kLetter, "black_1", 180, 180);
  Bitmap page = MakeTestPage(letter.cupsWidth, letter.cupsHeight);
  // Serves three purposes: refused by "native", aborted on "lj", which has no 180 dpi, and printed
  // by "e24" at the end to show that the failures left the server working.
  std::string at180 = Raster("at180.pwg", letter, {page});

  {
    SCOPED_TRACE("a picture to a text printer, refused as it is sent");
    // Calls print_job directly, since the Print helper expects the request to be accepted. Refusal
    // comes with the answer itself, so no job exists and the id is 0.
    IppAnswer answer = app_.print_job("native", "image/pwg-raster", at180);
    EXPECT_EQ(answer.status, IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED);
    EXPECT_EQ(answer.job_id, 0);
    std::string png = SquarePng();
    EXPECT_EQ(app_.print_job("native", "image/png", png).status,
              IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED);
    EXPECT_EQ(printer_testing::read_file(native), "");
  }
  struct Case {
    const char* what;
    const char* printer;
    std::string file;
    // Empty where no wording is required: find("") matches any message. The checks below also use
    // the empty value to recognise the corrupt file.
    std::string message;  // a part of the job's message
  };
  cups_page_header2_t legal =
      PwgPageHeader("na_legal_8.5x14in", "black_1", 180, 180);
  std::string whole = printer_testing::read_file(at180);
  std::string truncated = files_.path("truncated.pwg");
  // The first half keeps the page header and the early rows, so printing can begin before the data
  // runs out.
  printer_testing::write_file(truncated, whole.substr(0, whole.size() / 2));
  std::string corrupt = files_.path("corrupt.pwg");
  // Keeps the four-byte sync word, so the file still opens as a raster, and follows it with enough
  // filler to be read as a whole page header, one that makes no sense.
  printer_testing::write_file(corrupt,
                              whole.substr(0, 4) + std::string(2000, '\x7f'));
  const Case cases[] = {
      {"a resolution the LaserJet does not print at", "lj", at180,
       "a page at 180x180 dpi: this printer prints pictures at 75x75 "
       "150x150 300x300 dpi"},
      {"a page longer than any paper", "e24",
       Raster("legal.pwg", legal,
              {MakeTestPage(legal.cupsWidth, legal.cupsHeight)}),
       "larger than any paper this printer takes"},
      {"a raster cut short", "e24", truncated, "cut short or damaged"},
      {"a raster that is not one", "e24", corrupt, ""},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    std::string device = std::string(each.printer) == "lj" ? lj : e24;
    printer_testing::write_file(device, "");
    JobEnd end = Print(each.printer, "image/pwg-raster", each.file);
    EXPECT_EQ(end.state, IPP_JSTATE_ABORTED);
    EXPECT_NE(end.message.find(each.message), std::string::npos) << end.message;
    std::string printed = printer_testing::read_file(device);
    if (std::string(each.printer) == "lj") {
      raster::testing::PclDecoding decoded = DecodePclRaster(BytesOf(printed));
      // Set-up codes may have gone out, but no row of graphics; with no pages decoded the loop has
      // nothing to check and passes.
      for (const auto& got : decoded.pages) EXPECT_EQ(got.rows_transferred, 0u);
    } else if (std::string(each.what) == "a raster cut short") {
      // What was read before the fault may be printed.
      EXPECT_EQ(printed.substr(0, EscpPictureStart().size()),
                EscpPictureStart());
    } else if (each.message.empty()) {
      // No usable page header was read, so not even the start codes are sent.
      EXPECT_EQ(printed, "");
    } else {
      // The page that is too long is turned down after the start codes, so exactly those are in
      // the file, without a single band.
      EXPECT_EQ(printed, EscpPictureStart());
    }
  }
  // The server still prints.
  printer_testing::write_file(e24, "");
  EXPECT_EQ(Print("e24", "image/pwg-raster", at180).state,
            IPP_JSTATE_COMPLETED);
}

TEST_F(PictureTest, APrinterThatStallsMidBandGetsEveryBandOnceOrEndsTheJob) {
  // An image, spooled (a raster stream is printed as it is received, and
  // its answer waits for the printer), in more copies of a page full of
  // bands than every buffer between the server and the printer holds.
  std::string file = SquarePng();
  for (auto behaviour : {printer_testing::PrinterBehaviour::kNeverRead,
                         printer_testing::PrinterBehaviour::kReset}) {
    bool stalls = behaviour == printer_testing::PrinterBehaviour::kNeverRead;
    SCOPED_TRACE(stalls ? "a printer that stalls, then reads on"
                        : "a printer that resets mid-band");
    std::string name = stalls ? "stall" : "reset";
    printer_testing::FakePrinter printer(behaviour);
    ASSERT_TRUE(app_.add_printer(name, "velmark-escp-24pin",
                                 "appsocket://" + printer.address()));
    // Not the Print helper, which waits for the job's end: a stalled job can't end until
    // start_reading() is called further down.
    IppAnswer answer =
        app_.print_job(name, "image/png", file, [](ipp_t* request) {
          ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", 24);
        });
    ASSERT_GT(answer.job_id, 0) << cupsLastErrorString();
    if (stalls) {
      // The log line shows that the data has really backed up. Only then is the job's state
      // checked, and only after that does the printer read on; reading sooner would let the job
      // finish without a stall.
      EXPECT_TRUE(
          app_.wait_for_log("appsocket://" + printer.address() +
                            ": waiting for the printer to take the data"));
      EXPECT_EQ(app_.job(name, answer.job_id).state, IPP_JSTATE_PROCESSING);
      printer.start_reading();
    } else {
      // Waits for 64 KiB so that the reset falls while graphics are under way, not before the job
      // has sent anything.
      ASSERT_TRUE(printer.wait_for_bytes(65536));
      ASSERT_TRUE(printer.reset());
    }
    JobEnd end;
    ASSERT_TRUE(app_.wait_for_job_end(name, answer.job_id, end));
    if (!stalls) {
      EXPECT_EQ(end.state, IPP_JSTATE_ABORTED) << end.message;
      // An aborted job has no complete output to compare.
      continue;
    }
    EXPECT_EQ(end.state, IPP_JSTATE_COMPLETED) << end.message;
    std::string printed = printer.received();
    ASSERT_EQ(printed.substr(0, EscpPictureStart().size()), EscpPictureStart());
    raster::testing::EscpDecoding decoded = DecodeEscpBitImages(
        BytesOf(printed.substr(EscpPictureStart().size())), EscpHead::k24Pin);
    ASSERT_EQ(decoded.error, "");
    ASSERT_EQ(decoded.pages.size(), 24u);
    // Keeps the comparison below from passing on 24 blank pages. The PNG has only 64 black pixels,
    // so this many dots also means it was scaled up to the page.
    EXPECT_GT(decoded.pages[0].dots.BlackDots(), 100000u);
    // The copies are of one image, so a band lost, repeated or torn at the stall would make its
    // page differ from the first.
    for (const auto& each : decoded.pages)
      EXPECT_EQ(Difference(decoded.pages[0].dots, each.dots), "");
  }
}

}  // namespace
}  // namespace printer_app::test
