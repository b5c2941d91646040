// The units of the application that need no server: the guess from a
// device ID, what is text, the fonts' descriptions, the folder's names.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "device_io/poll_wait.h"
#include "printer_app/core_codes.h"
#include "printer_app/device_id.h"
#include "printer_app/device_waits.h"
#include "printer_app/devices.h"
#include "printer_app/document_kind.h"
#include "printer_app/drivers.h"
#include "printer_app/instance_folder.h"
#include "printer_app/job_options.h"
#include "printer_app/printer_drivers.h"
#include "printer_app/testing/expected_jobs.h"

namespace printer_app {
namespace {

// Checks small functions with tables of inputs and results, and DeviceWaits against the real
// clock. In the DeviceWaits tests the callbacks come from a watcher while the test waits, so what
// they share is guarded by a mutex and announced through a condition variable. The 30 seconds
// there limit how long a failing test hangs; they are not the time expected.
TEST(DeviceIdTest, GuessesOnlyFromTheCommandSets) {
  struct Case {
    const char* id;
    std::string_view driver;
  };
  // The key may be CMD or COMMAND SET, in either case and anywhere in the ID, with spaces around a
  // value. ESCPL2 counts as ESC/P but ESCPAGE does not, so comparing the first letters "ESCP"
  // would not do. Where PCL and ESC/P are both named, the LaserJet driver is the guess.
  const std::vector<Case> cases = {
      {"MFG:Hewlett-Packard;MDL:LaserJet II;CMD:PCL;", kLaserJetDriver},
      {"MANUFACTURER:HP;COMMAND SET:PJL,PCL5e;MODEL:LaserJet 4;",
       kLaserJetDriver},
      {"MFG:EPSON;CMD:ESCPL2,BDC,D4;MDL:Stylus;", kEscp24PinDriver},
      {"MFG:EPSON;CMD: ESC/P2 ;MDL:LQ-570;", kEscp24PinDriver},
      {"mfg:epson;cmd:esc/p;mdl:fx-80;", kEscp24PinDriver},
      // A page printer's ESC/Page is no ESC/P.
      {"MFG:EPSON;CMD:ESCPAGE;MDL:EPL-5700;", {}},
      {"MFG:Star;CMD:STAR;MDL:NL-10;", {}},
      {"MFG:HP;MDL:LaserJet;", {}},  // no command sets: no guess
      {"", {}},
      {"CMD:PCL,ESC/P;", kLaserJetDriver},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.id);
    EXPECT_EQ(DriverForDeviceId(each.id), each.driver);
  }
}

TEST(DocumentKindTest, TellsTextFromThePrintersLanguage) {
  EXPECT_TRUE(LooksLikeText("plain text\twith tabs\r\nand lines\f"));
  EXPECT_TRUE(LooksLikeText("caf\xc3\xa9 \xff invalid UTF-8 is text too\n"));
  // 0x1a passes here as the last byte and fails below as the first: its place decides, not its
  // presence.
  EXPECT_TRUE(LooksLikeText("an old editor's end\n\x1a"));
  EXPECT_TRUE(LooksLikeText(""));
  // The literal is split after \x1b because a hex escape takes all the hex digits that follow, and
  // "E" is one.
  EXPECT_FALSE(
      LooksLikeText("\x1b"
                    "E\x1b&l0O PCL"));
  EXPECT_FALSE(LooksLikeText("text, then \x1b@ ESC/P"));
  EXPECT_FALSE(LooksLikeText("\x1c native elite"));
  // The length is given because a plain C string would end at the NUL and leave "nul", which is
  // text. 3 + 1 + 6 bytes make 10.
  EXPECT_FALSE(LooksLikeText(std::string("nul\0inside", 10)));
  EXPECT_FALSE(LooksLikeText("\x1a not at the end"));
}

// The web page names each of fontloom's fonts by what its bytes select,
// as fontloom's help does.
TEST(FontDescriptionTest, TheWebPageNamesEachFontAsFontloomsHelpDoes) {
  const std::string strings = OptionStrings();
  for (const char* line :
       {"\"fontloom-font.a-a\" = \"a:a: portrait Courier 10 cpi 12 pt upright "
        "bold, Roman-8\"",
        "\"fontloom-font.a-c\" = \"a:c: landscape Line Printer 16.66 cpi 8.5 "
        "pt upright light, Roman-8\"",
        "\"fontloom-font.b-a\" = \"b:a: portrait Helvetica proportional 14.4 "
        "pt upright bold, USASCII\""}) {
    // The quotation marks are part of what is sought, so a description with words added before or
    // after it is not found either.
    EXPECT_NE(strings.find(line), std::string::npos) << line;
  }
}

// fontloom-font offers each of fontloom's fonts, in its order, and no
// other: a font added to fontloom, or a choice mistyped, fails here.
TEST(FontDescriptionTest, TheFontChoicesAreFontloomsFonts) {
  std::vector<std::string_view> offered;
  for (const Choice& choice : FindOption("fontloom-font")->choices)
    offered.push_back(choice.items);
  std::span<const std::string_view> fonts = FontloomFontSettings();
  // std::span has no operator==, so the fonts are copied into a vector; comparing vectors checks
  // number and order at once.
  EXPECT_EQ(offered, std::vector<std::string_view>(fonts.begin(), fonts.end()));
}

TEST(InstanceFolderTest, NamesTheFolderAndItsFiles) {
  // 0 gets the system's folder though a home is given. 1000 gets the state folder if its path is
  // absolute, else .local/state under the home.
  EXPECT_EQ(DefaultFolder(0, {"/root", ""}), "/var/spool/printer-setup-app");
  EXPECT_EQ(DefaultFolder(1000, {"/home/ann", ""}),
            "/home/ann/.local/state/printer-setup-app");
  EXPECT_EQ(DefaultFolder(1000, {"/home/ann", "/srv/state"}),
            "/srv/state/printer-setup-app");
  // A relative XDG_STATE_HOME is none.
  EXPECT_EQ(DefaultFolder(1000, {"/home/ann", "state"}),
            "/home/ann/.local/state/printer-setup-app");
  EXPECT_EQ(StateFile("/d"), "/d/printer-setup-app.state");
  // The number is part of the socket's name except for 0, so two users given the same folder have
  // different sockets there, while the state file's name does not depend on the user.
  EXPECT_EQ(SocketFile("/d", 0), "/d/printer-setup-app.sock");
  EXPECT_EQ(SocketFile("/d", 1000), "/d/printer-setup-app1000.sock");
}

TEST(InstanceFolderTest, ReadsTheCommandLineAsLibpapplDoes) {
  struct Case {
    std::vector<const char*> arguments;
    std::string folder;
    std::string sub_command;
  };
  // Letters joined in one argument take their values in the order of the letters: in "-do" x goes
  // to d and the folder to o, in "-od" the other way round. The sub-command is the first word that
  // is no option's value, so "-d server printers" gives "printers". After "--" the "-o" is a plain
  // word and takes no value. With no word at all the sub-command is "submit".
  const std::vector<Case> cases = {
      {{"server", "-o", "server-port=8631 spool-directory=/srv/a"},
       "/srv/a",
       "server"},
      {{"-d", "server", "printers", "-o", "spool-directory=/b"},
       "/b",
       "printers"},
      {{"-do", "x", "spool-directory=/c", "jobs"}, "/c", "jobs"},
      {{"-od", "spool-directory=/c", "x", "jobs"}, "/c", "jobs"},
      {{"submit", "-o", "spool-directory=/d", "--", "-o"}, "/d", "submit"},
      {{"-o", "spool-directory=/e", "file.txt"}, "/e", "file.txt"},
      {{}, "", "submit"},
  };
  for (const Case& each : cases) {
    // argv[0] is the program's name, as in main. Unlike main's, this array has no null pointer at
    // its end, so the functions under test have to stop at the count.
    std::vector<char*> argv{const_cast<char*>("printer-setup-app")};
    for (const char* argument : each.arguments)
      argv.push_back(const_cast<char*>(argument));
    SCOPED_TRACE(testing::PrintToString(each.arguments));
    EXPECT_EQ(FolderOption(static_cast<int>(argv.size()), argv.data()),
              each.folder);
    EXPECT_EQ(SubCommand(static_cast<int>(argv.size()), argv.data()),
              each.sub_command);
  }
}

TEST(DeviceUriTest, ReadsOurSchemes) {
  // One slash or three both lead to an absolute path; a relative path or another scheme gives an
  // empty result. The appsocket address keeps its port and brackets and loses a bare final slash,
  // but a path after the host makes it empty.
  EXPECT_EQ(ParallelPath("parallel:/dev/lp0"), "/dev/lp0");
  EXPECT_EQ(ParallelPath("parallel:///dev/usb/lp1"), "/dev/usb/lp1");
  EXPECT_EQ(ParallelPath("parallel:dev/lp0"), "");
  EXPECT_EQ(ParallelPath("socket://x"), "");
  EXPECT_EQ(AppSocketAddress("appsocket://printer.example"), "printer.example");
  EXPECT_EQ(AppSocketAddress("appsocket://[::1]:9100/"), "[::1]:9100");
  EXPECT_EQ(AppSocketAddress("appsocket://host/path"), "");
  EXPECT_EQ(AppSocketAddress("appsocket://"), "");
}

// A blocking write that lasts (the parallel port's) is said by the
// device's own watcher once it has lasted the stall time, and only then.
TEST(DeviceWaitsTest, ABlockingWaitIsSaidOnceItHasLasted) {
  std::mutex mutex;
  std::condition_variable said;
  std::vector<std::string> lines;
  long long armed = 0, heard = 0;
  {
    // waits lives in a block of its own so that it is destroyed before lines and heard are read
    // without the mutex; no callback may run after that. What the callback uses is declared
    // outside and outlives it.
    DeviceWaits waits([&](std::string_view line) {
      std::lock_guard<std::mutex> lock(mutex);
      heard = device_io::NowMilliseconds();
      lines.emplace_back(line);
      said.notify_all();
    });
    // Taken before Arm, so that the measured time can't come out shorter than the wait the watcher
    // timed.
    armed = device_io::NowMilliseconds();
    waits.Arm("parallel:/dev/lp0", "", device_io::WaitKind::kData);
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is tested under the lock before the first sleep, so a line said between Arm
    // and here is not missed.
    ASSERT_TRUE(said.wait_for(lock, std::chrono::seconds(30), [&] {
      return !lines.empty();
    })) << "the wait was never said";
  }
  EXPECT_EQ(lines, std::vector<std::string>{
                       "parallel:/dev/lp0: waiting for the printer to take "
                       "the data"});
  EXPECT_GE(heard - armed, device_io::kStallMilliseconds);
}

// A blocking write that stays stalled is checked (its printer's status
// read) once it has lasted, and again while it lasts; said only once.
TEST(DeviceWaitsTest, AStalledBlockingWriteIsCheckedAgainWhileItLasts) {
  std::mutex mutex;
  std::condition_variable changed;
  int lines = 0, checks = 0;
  DeviceWaits waits([&](std::string_view) {
    std::lock_guard<std::mutex> lock(mutex);
    ++lines;
    changed.notify_all();
  });
  // Set before Arm, so that the check is in place when the first wait begins.
  waits.SetStallCheck([&] {
    std::lock_guard<std::mutex> lock(mutex);
    ++checks;
    changed.notify_all();
  });
  waits.Arm("parallel:/dev/lp0", "", device_io::WaitKind::kData);
  {
    std::unique_lock<std::mutex> lock(mutex);
    // Three checks show that checking goes on: a single check at the stall time would leave the
    // count at 1.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return checks >= 3; }))
        << "checked " << checks << " times";
    EXPECT_EQ(lines, 1);
  }
  // The block above has released the mutex. The callbacks take it too, so a Disarm that waited for
  // a running callback while the test held it would never return; the unlock before the last
  // Disarm has the same reason.
  waits.Disarm();
  // A later write is watched too, though its wait was said already.
  int before = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Read after Disarm, so that a higher count later comes from the second wait and not from the
    // first.
    before = checks;
  }
  waits.Arm("parallel:/dev/lp0", "", device_io::WaitKind::kData);
  std::unique_lock<std::mutex> lock(mutex);
  ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30),
                               [&] { return checks > before; }));
  EXPECT_EQ(lines, 1);
  lock.unlock();
  waits.Disarm();
}

}  // namespace
}  // namespace printer_app
