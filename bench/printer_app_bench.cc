// The printer application's figures: a 20-page text job from Print-Job to
// the last byte the printer took, against the same file through velmark's
// backend in a private print server; and the server's memory, idle and
// with a 200 MiB raw job in flight. Run by bench/printer-app.sh; the
// figures are medians of paired runs.
#include <cups/cups.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "printer_app/testing/app_instance.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/print_server.h"

namespace {

using printer_app::test::AppInstance;
using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;

// An odd count, so Median's index 7 / 2 = 3 is the true middle of the sorted times, with three on
// either side.
constexpr int kRuns = 7;

// Seconds on a clock that never steps back. Only the difference of two readings means anything;
// the report multiplies by 1000 for milliseconds.
double Now() {
  return std::chrono::duration<double>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Takes its own copy, so sorting leaves the caller's runs in order. The vector must not be empty:
// values[0] would then be read out of range.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Cuts the six characters of the label off a line such as "VmRSS:   5120 kB"; std::stol skips the
// blanks and stops at the unit, giving 5120. The result is 0 when the process has no status file
// or no such line.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

TEST(PrinterAppBench, TwentyPagesOfText) {
  printer_testing::TemporaryFolder files;
  std::string text;
  // 20 * 66 = 1320 lines, 66 to a page.
  for (int line = 1; line <= 20 * 66; ++line)
    text += "Line " + std::to_string(line) +
            " of the monthly report:\tamounts\tand totals\n";
  std::string file = files.path("report.txt");
  ASSERT_TRUE(printer_testing::write_file(file, text));

  AppInstance app;
  ASSERT_TRUE(app.start());
  // Empty when a private server can run here, else the reason, which the report prints; the
  // application's own figure is measured either way.
  std::string unavailable = printer_testing::PrivatePrintServer::unavailable();
  std::unique_ptr<printer_testing::PrivatePrintServer> server;
  if (unavailable.empty()) {
    server = std::make_unique<printer_testing::PrivatePrintServer>(
        printer_testing::PrintServerOptions{
            .backends = {{VELMARK_BACKEND_BINARY, "velmark"}}});
    ASSERT_TRUE(server->start());
  }
  std::vector<double> ours, backend;
  for (int run = 0; run < kRuns; ++run) {
    // A new printer and a new name for each run, so that received() counts the bytes of one job
    // only.
    FakePrinter printer(PrinterBehaviour::kReadAll);
    std::string name = "dm" + std::to_string(run);
    ASSERT_TRUE(app.add_printer(name, "velmark-escp-24pin",
                                "appsocket://" + printer.address()));
    // The printer is added before the clock starts, and the clock is read again before the size is
    // checked, so neither is timed.
    double start = Now();
    ASSERT_GT(app.print_job(name, "text/plain", file).job_id, 0);
    std::size_t got = printer.received().size();
    ours.push_back(Now() - start);
    ASSERT_GT(got, text.size());
    // Without a server backend stays empty, which is why the report takes its median only under
    // the same condition.
    if (!server) continue;
    FakePrinter queued(PrinterBehaviour::kReadAll);
    std::string queue = "q" + std::to_string(run);
    ASSERT_TRUE(server
                    ->add_raw_queue(
                        queue, "velmark:/escp/pica,6lpi/" + queued.binding())
                    .added);
    // The queue is already set up, as the printer was above, so both times start at handing over
    // the job.
    start = Now();
    ASSERT_EQ(server->run_client("lp", {"-d", queue, "-o", "raw", file}).status,
              0);
    queued.received();
    backend.push_back(Now() - start);
  }
  std::printf(
      "20-page text job, Print-Job to the last byte taken: %.1f ms "
      "(median of %d)\n",
      Median(ours) * 1000, kRuns);
  if (server) {
    // The ratio is ours over the backend's: 30 ms against 20 ms prints 1.50, so above 1 the
    // application is the slower.
    std::printf(
        "the same file, lp to a raw queue through velmark's backend: "
        "%.1f ms; ratio %.2f\n",
        Median(backend) * 1000, Median(ours) / Median(backend));
  } else {
    std::printf("no print server here: %s\n", unavailable.c_str());
  }
}

TEST(PrinterAppBench, MemoryIdleAndWithA200MiBJobInFlight) {
  printer_testing::TemporaryFolder files;
  std::string file = files.path("raw.prn");
  {
    // The printer's own language (an ESC first), passed through.
    std::ofstream out(file, std::ios::binary);
    // 200 copies of a 1 MiB block make 209,715,200 bytes, each copy starting with the ESC.
    std::string block(1 << 20, 'x');
    block[0] = '\x1b';
    for (int i = 0; i < 200; ++i) out << block;
  }
  AppInstance app;
  // The job is spooled whole before it prints: more than the harness's
  // limit on a file.
  app.lift_file_size_limit();
  ASSERT_TRUE(app.start());
  FakePrinter printer(PrinterBehaviour::kReadAll);
  ASSERT_TRUE(app.add_printer("dm", "velmark-escp-24pin",
                              "appsocket://" + printer.address()));
  pid_t pid = app.pid();
  ASSERT_GT(pid, 0);
  long idle = ResidentKiB(pid);
  std::atomic<bool> done = false;
  // Only the watching thread writes this once it has started, and it is read again only after
  // join(), so it needs no atomic as done does.
  long most = idle;
  std::thread watch([&] {
    while (!done) {
      most = std::max(most, ResidentKiB(pid));
      // One sample every 20 ms: a peak shorter than that can go unseen.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  ASSERT_GT(app.print_job("dm", "application/octet-stream", file).job_id, 0);
  std::size_t got = printer.received().size();
  done = true;
  watch.join();
  // Strictly more than the file's own bytes must arrive. A failure here still lets the memory
  // figures print.
  EXPECT_GT(got, 200u << 20) << app.log();
  std::printf(
      "resident memory: %ld KiB idle, at most %ld KiB with a 200 MiB "
      "raw job in flight\n",
      idle, most);
}

}  // namespace
