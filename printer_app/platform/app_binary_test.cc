// printer-setup-app as a site runs it: an instance of the test's own, its
// printers behind fake printers, files, FIFOs and terminals, and jobs sent
// by its sub-commands and over IPP.
#include <cups/cups.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "printer_app/testing/app_instance.h"
#include "printer_app/testing/expected_jobs.h"
#include "testing/fake_printer.h"
#include "testing/files.h"

namespace printer_app::test {
namespace {

using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::TemporaryFolder;

constexpr int kCompleted = IPP_JSTATE_COMPLETED;
constexpr int kAborted = IPP_JSTATE_ABORTED;

// The default dot-matrix job: pica, 6 lines per inch, 11-inch forms.
std::string EscpDefaultCodes() {
  return EscpRun(Escp("pica") + Escp("6lpi")) + EscpTextSetUp(66);
}

// Bytes that wait in a FIFO or a terminal, read without blocking.
std::string Drain(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t got;
  // With O_NONBLOCK an empty FIFO or terminal gives -1, and a FIFO without a writer gives 0; both
  // end the loop. On a blocking descriptor the test could hang. What is read is gone, so a second
  // call returns only newer bytes.
  while ((got = read(fd, buffer, sizeof(buffer))) > 0)
    bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

// A device a printer is added on, and what reached it once the job ended.
class Target {
 public:
  virtual ~Target() = default;
  virtual std::string uri() = 0;
  // To be called after the job's end, as nothing here waits. The file's target returns its whole
  // content again at a second call, the FIFO's and the terminal's only what is new.
  virtual std::string received() = 0;
};

class NetworkTarget final : public Target {
 public:
  explicit NetworkTarget(std::string scheme, PrinterBehaviour behaviour =
                                                 PrinterBehaviour::kReadAll)
      : scheme_(std::move(scheme)), printer_(behaviour) {}
  std::string uri() override { return scheme_ + "://" + printer_.address(); }
  std::string received() override { return printer_.received(); }
  FakePrinter& printer() { return printer_; }

 private:
  std::string scheme_;
  FakePrinter printer_;
};

class FileTarget final : public Target {
 public:
  // Created empty, so that the device exists when the printer is added and received() gives an
  // empty string if nothing was printed.
  FileTarget() { printer_testing::write_file(folder_.path("printer"), ""); }
  std::string uri() override { return "file://" + folder_.path("printer"); }
  std::string received() override {
    return printer_testing::read_file(folder_.path("printer"));
  }

 private:
  TemporaryFolder folder_;
};

class FifoTarget final : public Target {
 public:
  FifoTarget() {
    // The read-only open below returns at once through O_NONBLOCK; a blocking one would wait for a
    // writer, which comes only when the application opens the FIFO. Without a reader, a writer's
    // non-blocking open would fail and a blocking one would wait.
    mkfifo(folder_.path("lp0").c_str(), 0600);
    // Opened by the test first, so that the printer has its reader.
    fd_ = open(folder_.path("lp0").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~FifoTarget() override { close(fd_); }
  std::string uri() override { return "parallel:" + folder_.path("lp0"); }
  // Nothing empties the FIFO while the job runs, so a job must fit in its buffer.
  std::string received() override { return Drain(fd_); }

 private:
  TemporaryFolder folder_;
  int fd_ = -1;
};

class TerminalTarget final : public Target {
 public:
  TerminalTarget() {
    char name[256] = {};
    openpty(&master_, &slave_, name, nullptr, nullptr);
    termios raw{};
    tcgetattr(slave_, &raw);
    // Raw mode turns output processing off. Left on, the terminal would make \r\n of each \n, and
    // the expected \r\n would arrive as \r\r\n.
    cfmakeraw(&raw);
    tcsetattr(slave_, TCSANOW, &raw);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    name_ = name;
  }
  // The test keeps its own slave end open until here: after the last close of a slave, Linux makes
  // reads of the master fail with EIO.
  ~TerminalTarget() override {
    close(slave_);
    close(master_);
  }
  std::string uri() override { return "parallel:" + name_; }
  std::string received() override { return Drain(master_); }

 private:
  int master_ = -1, slave_ = -1;
  std::string name_;
};

// Each test gets an application instance and a folder of its own, so printer names such as dm can
// be used again from test to test.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(app_.start()); }

  // A file of the test's own with text in it.
  std::string File(const std::string& name, const std::string& text) {
    std::string path = files_.path(name);
    printer_testing::write_file(path, text);
    return path;
  }

  // Prints file on printer and waits for the job's end.
  JobEnd Print(const std::string& printer, const std::string& file,
               const std::vector<std::string>& options = {}) {
    JobEnd end;
    // Without an id above 0 there is no job to wait for, and end keeps JobEnd's initial values, so
    // callers have to check the state.
    int id = app_.submit(printer, file, options);
    if (id > 0) {
      EXPECT_TRUE(app_.wait_for_job_end(printer, id, end));
    }
    return end;
  }

  AppInstance app_;
  TemporaryFolder files_;
};

TEST_F(AppTest, ATextJobReachesEveryKindOfDevice) {
  struct Kind {
    const char* what;
    // A function rather than a target, so that a device is opened for its own round only and
    // closed at its end.
    std::function<std::unique_ptr<Target>()> make;
  };
  const std::vector<Kind> kinds = {
      {"libpappl's socket://",
       [] { return std::make_unique<NetworkTarget>("socket"); }},
      {"our appsocket://",
       [] { return std::make_unique<NetworkTarget>("appsocket"); }},
      {"libpappl's file://", [] { return std::make_unique<FileTarget>(); }},
      {"a FIFO behind parallel:",
       [] { return std::make_unique<FifoTarget>(); }},
      {"a terminal behind parallel:",
       [] { return std::make_unique<TerminalTarget>(); }},
  };
  std::string file = File("hello.txt", "Hello\tworld\nsecond line\n");
  int number = 0;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.what);
    std::unique_ptr<Target> target = kind.make();
    std::string printer = "dm" + std::to_string(++number);
    ASSERT_TRUE(app_.add_printer(printer, "velmark-escp-24pin", target->uri()));
    JobEnd end = Print(printer, file);
    EXPECT_EQ(end.state, kCompleted) << end.message;
    // The tab goes to the next column that is a multiple of 8: Hello ends at 5, so three spaces. A
    // line end becomes \r\n, and the last one \r\f, which ejects the form.
    EXPECT_EQ(target->received(),
              EscpDefaultCodes() + "Hello   world\r\nsecond line\r\f");
  }
}

TEST_F(AppTest, EachDriverSendsItsCoresCodesAndItsCharacters) {
  struct Case {
    const char* driver;
    std::string printed;
  };
  // é and ½ and the euro, which no table has.
  std::string text = "caf\xc3\xa9 \xc2\xbd \xe2\x82\xac\n";
  // A character the table lacks gives one question mark, however many bytes it has: the euro's
  // three give one. é is 0x82 in code page 437 and 0xc5 in Roman-8, ½ is 0xab and 0xf8; the ASCII
  // of velmark-native has neither.
  const std::vector<Case> cases = {
      {"velmark-native",
       NativeRun(Native("pica") + Native("6lpi")) + "caf? ? ?\r\f"},
      {"velmark-escp-9pin", EscpDefaultCodes() + "caf\x82 \xab ?\r\f"},
      {"velmark-escp-24pin", EscpDefaultCodes() + "caf\x82 \xab ?\r\f"},
      {"fontloom-laserjet", kDefaultFont + Pcl("6", 'D') + Pcl("66", 'P') +
                                Pcl("3", 'E') + Pcl("60", 'F') + Pcl("1", 'L') +
                                Pcl("1", 'X') + "caf\xc5 \xf8 ?\r\f" +
                                kPclReset},
  };
  std::string file = File("cafe.txt", text);
  for (const Case& each : cases) {
    SCOPED_TRACE(each.driver);
    FileTarget target;
    ASSERT_TRUE(app_.add_printer(each.driver, each.driver, target.uri()));
    EXPECT_EQ(Print(each.driver, file).state, kCompleted);
    EXPECT_EQ(target.received(), each.printed);
  }
}

TEST_F(AppTest, AJobsOwnValuesOverThePrintersDefaults) {
  FileTarget target;
  ASSERT_TRUE(app_.add_printer("dm", "velmark-native", target.uri()));
  printer_testing::RunResult modified = app_.run(
      {"modify", "-d", "dm", "-o",
       "velmark-pitch-default=elite velmark-double-width-default=true"});
  ASSERT_EQ(modified.status, 0) << modified.err;
  std::string file = File("a.txt", "a\n");
  EXPECT_EQ(Print("dm", file, {"velmark-pitch=compressed"}).state, kCompleted);
  EXPECT_EQ(Print("dm", file, {"print-quality=high"}).state, kCompleted);
  // Both jobs follow each other in the file. The first replaces the default elite by its own
  // compressed and keeps the default double width; the second has elite from the default and gets
  // letter from its quality.
  EXPECT_EQ(
      target.received(),
      NativeRun(Native("compressed") + Native("double") + Native("6lpi")) +
          "a\r\f" +
          NativeRun(Native("elite") + Native("letter") + Native("double") +
                    Native("6lpi")) +
          "a\r\f");
}

TEST_F(AppTest, AValueThePrinterDoesNotSupportIsRefusedAndNothingPrinted) {
  FileTarget dot_matrix, laser;
  ASSERT_TRUE(app_.add_printer("dm", "velmark-escp-9pin", dot_matrix.uri()));
  ASSERT_TRUE(app_.add_printer("lj", "fontloom-laserjet", laser.uri()));
  std::string file = File("a.txt", "a\n");
  printer_testing::RunResult refused =
      app_.run({"submit", "-d", "dm", "-o", "velmark-pitch=bogus", file});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("velmark-pitch=bogus is not supported"),
            std::string::npos)
      << refused.err;
  struct Case {
    const char* printer;
    std::function<void(ipp_t*)> attributes;
    const char* unsupported;
  };
  const std::vector<Case> cases = {
      {"dm",
       [](ipp_t* r) {
         ippAddString(r, IPP_TAG_JOB, IPP_TAG_KEYWORD, "velmark-emphasis",
                      nullptr, "underlined");
       },
       "velmark-emphasis"},
      {"lj",
       [](ipp_t* r) {
         ippAddString(r, IPP_TAG_JOB, IPP_TAG_KEYWORD, "fontloom-font", nullptr,
                      "a:a");
       },
       "fontloom-font"},
      {"lj",
       [](ipp_t* r) {
         ippAddInteger(r, IPP_TAG_JOB, IPP_TAG_INTEGER, "fontloom-left-margin",
                       1000);
       },
       "fontloom-left-margin"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.unsupported);
    // Requests sent over IPP show the status and the attribute named as unsupported; a job_id of 0
    // means the answer names no job.
    IppAnswer answer =
        app_.print_job(each.printer, "text/plain", file, each.attributes);
    EXPECT_EQ(answer.status, IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES);
    EXPECT_EQ(answer.unsupported, std::vector<std::string>{each.unsupported});
    EXPECT_EQ(answer.job_id, 0);
  }
  // A default the printer does not support is refused as well.
  printer_testing::RunResult modified =
      app_.run({"modify", "-d", "lj", "-o", "fontloom-font-default=z-z"});
  // The check covers changes to the printer as well as jobs; a bad default let through here would
  // be refused only later, in jobs that did not name the option.
  EXPECT_EQ(modified.status, 1);
  printer_testing::RunResult jobs = app_.run({"jobs", "-d", "dm"});
  EXPECT_EQ(jobs.out, "");
  EXPECT_EQ(dot_matrix.received(), "");
  EXPECT_EQ(laser.received(), "");
}

TEST_F(AppTest, TextIsPrintedAndThePrintersLanguagePassesUnchanged) {
  FileTarget dot_matrix, laser;
  ASSERT_TRUE(app_.add_printer("dm", "velmark-escp-24pin", dot_matrix.uri()));
  ASSERT_TRUE(app_.add_printer("lj", "fontloom-laserjet", laser.uri()));
  // A raw job: text by its bytes, or the printer's own language.
  std::string escp =
      "\x1b"
      "E"
      "bold\x1b"
      "F\n";
  // The literals are cut after \x1b where E or F follows, since a hex escape takes further hex
  // digits as its own.
  std::string pcl =
      "\x1b"
      "E\x1b&l1O"
      "landscape\f";
  std::string text = File("text", "plain\n");
  struct Case {
    const char* printer;
    std::string file;
    std::string format;
    FileTarget* target;
    std::string printed;
  };
  // These are the raw codes, without page length, top margin and text length, which are computed
  // for text jobs only.
  std::string laser_codes =
      kDefaultFont + Pcl("6", 'D') + Pcl("1", 'L') + Pcl("1", 'X');
  // The same octet-stream format ends two ways: plain bytes are laid out as text behind the text
  // codes, while bytes in the printer's language pass unchanged behind the raw codes. Only the
  // LaserJet has a reset after the document.
  const std::vector<Case> cases = {
      {"dm", text, "application/octet-stream", &dot_matrix,
       EscpDefaultCodes() + "plain\r\f"},
      {"dm", File("escp", escp), "application/octet-stream", &dot_matrix,
       EscpRun(Escp("pica") + Escp("6lpi")) + escp},
      {"lj", File("pcl", pcl), "application/vnd.hp-pcl", &laser,
       laser_codes + pcl + kPclReset},
      {"lj", File("pcl2", pcl), "application/octet-stream", &laser,
       laser_codes + pcl + kPclReset},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.format + " to " + each.printer);
    IppAnswer answer =
        app_.print_job(each.printer, each.format, each.file, [](ipp_t*) {});
    ASSERT_EQ(answer.status, IPP_STATUS_OK) << cupsLastErrorString();
    JobEnd end;
    ASSERT_TRUE(app_.wait_for_job_end(each.printer, answer.job_id, end));
    EXPECT_EQ(end.state, kCompleted) << end.message;
    EXPECT_EQ(each.target->received(), each.printed);
    printer_testing::write_file(
        each.target->uri().substr(std::string("file://").size()), "");
  }
}

TEST_F(AppTest, PagesAsLongAsTheFormsAndTheirFormFeeds) {
  FileTarget target;
  ASSERT_TRUE(app_.add_printer("dm", "velmark-escp-24pin", target.uri()));
  std::string text, page;
  for (int line = 1; line <= 70; ++line) text += "x\n";
  // 65 lines end in \r\n; the 66th ends the form and gets \r\f instead.
  for (int line = 1; line < 66; ++line) page += "x\r\n";
  std::string file = File("long.txt", text);
  EXPECT_EQ(Print("dm", file).state, kCompleted);
  // 70 lines are one full page of 66 and 4 lines on the next.
  EXPECT_EQ(target.received(),
            EscpDefaultCodes() + page + "x\r\f" + "x\r\nx\r\nx\r\nx\r\f");
  printer_testing::write_file(target.uri().substr(7), "");
  // 12-inch forms at 8 lines per inch: 96 lines a page, ESC C 96.
  EXPECT_EQ(Print("dm", file,
                  {"media=na_fanfold-eur_8.5x12in velmark-line-spacing=8lpi"})
                .state,
            kCompleted);
  std::string lines;
  // A page of 96 lines holds all 70, so there is one form feed, at the end.
  for (int line = 1; line < 70; ++line) lines += "x\r\n";
  EXPECT_EQ(target.received(), EscpRun(Escp("pica") + Escp("8lpi")) +
                                   EscpTextSetUp(96) + lines + "x\r\f");
}

TEST_F(AppTest, AnEmptyJobAMegabyteLineAndInvalidUtf8EndClearly) {
  NetworkTarget* last = nullptr;
  struct Case {
    const char* what;
    std::string text;
    std::string printed;
  };
  // 2^20 characters with no line end, expected back unbroken: a long line is neither wrapped nor
  // cut.
  std::string megabyte(1 << 20, 'm');
  // Each byte that is not valid UTF-8 gives one question mark: 0xff, 0xfe, and 0xc3, which z
  // cannot continue, and the z is kept. An empty job that is accepted sends the codes alone,
  // without a form feed.
  const std::vector<Case> cases = {
      {"an empty job", "", ""},
      {"a megabyte line", megabyte, megabyte + "\r\f"},
      {"invalid UTF-8", "a\xff\xfe\xc3z\n", "a???z\r\f"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    NetworkTarget target("appsocket");
    last = &target;
    // The index comes from the element's address, which works as each is a reference into cases:
    // p0, p1, p2.
    std::string printer = "p" + std::to_string(&each - cases.data());
    ASSERT_TRUE(app_.add_printer(printer, "velmark-escp-24pin", target.uri()));
    std::string file = File(printer, each.text);
    IppAnswer answer =
        app_.print_job(printer, "text/plain", file, [](ipp_t*) {});
    if (answer.job_id == 0) {
      // Refused as it came: a clear answer too, and nothing printed.
      EXPECT_NE(answer.status, IPP_STATUS_OK);
      continue;
    }
    JobEnd end;
    ASSERT_TRUE(app_.wait_for_job_end(printer, answer.job_id, end));
    EXPECT_EQ(end.state, kCompleted) << end.message;
    EXPECT_EQ(target.received(), EscpDefaultCodes() + each.printed);
  }
  (void)last;
  // And the server is still there.
  EXPECT_EQ(app_.run({"printers"}).status, 0);
}

}  // namespace
}  // namespace printer_app::test
