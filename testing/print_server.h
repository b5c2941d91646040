// A print server of the test's own: the machine's cupsd, started in the
// foreground on a free port of 127.0.0.1, with its configuration, spool,
// cache, state, logs and temporary files in a temporary folder, sharing
// and browsing nothing. As root it runs as uid and gid 65534, since cupsd
// runs no job for root. Every wait ends at a deadline with a failure that
// says what did not happen and shows the end of the server's log.
#ifndef TESTING_PRINT_SERVER_H_
#define TESTING_PRINT_SERVER_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "testing/bytes.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace printer_testing {

struct PrintServerOptions {
  double deadline_seconds = 60;  // for its start, its stop and each wait
  // Backends of the tests' own, each a binary and the scheme it serves:
  // copied into a server-binary folder of the server's own, where all
  // else is the machine's. Nothing is installed on the machine.
  std::vector<std::pair<std::string, std::string>> backends{};
  // How long the server waits after its SIGTERM to a job's processes
  // before it kills them; 0, its default.
  int job_kill_delay_seconds = 0;
};

struct QueueResult {
  bool added = false;
  // This CUPS has no raw queues any more: a reason to skip, not a fault.
  bool raw_refused = false;
  std::string message;  // what lpadmin said, when it was not added
};

class PrivatePrintServer {
 public:
  // Why this machine cannot have such a server (cupsd, its clients or its
  // socket backend are not installed); empty when it can.
  static std::string unavailable();
  // Where the installed program of that name is (cupsd, lp, lpadmin,
  // lpstat), also in the system folders a plain user's PATH may lack;
  // empty when it is nowhere.
  static std::string program_path(const std::string& name);

  explicit PrivatePrintServer(const PrintServerOptions& options = {});
  ~PrivatePrintServer();  // stops it, when it runs
  PrivatePrintServer(const PrivatePrintServer&) = delete;
  PrivatePrintServer& operator=(const PrivatePrintServer&) = delete;

  // Starts cupsd and waits until it answers on its port.
  ::testing::AssertionResult start();
  // SIGTERM, then its end is waited for until the deadline; SIGKILL to
  // what is left of it then (a failure).
  ::testing::AssertionResult stop();
  bool running() const { return pid_ > 0; }
  // cupsd's process, and its process group; -1 when it is not running.
  pid_t pid() const { return pid_; }

  // "127.0.0.1:PORT", for a client's -h.
  const std::string& host() const { return host_; }
  // The folder that holds everything of the server's; removed with it.
  const std::string& folder() const { return folder_.path(); }

  // Gives a client of this server an environment in which nothing of
  // the machine's own client settings or default options reaches it.
  void prepare_client(Program& program) const;
  // Runs lp, lpadmin, lpstat and the like with args after -h host().
  RunResult run_client(const std::string& name,
                       const std::vector<std::string>& args) const;

  // Adds queue, enabled and accepting jobs, passing them on unfiltered to
  // device_uri.
  QueueResult add_raw_queue(const std::string& queue,
                            const std::string& device_uri) const;
  // True once queue has count completed jobs and none still to do.
  ::testing::AssertionResult wait_for_completed_jobs(const std::string& queue,
                                                     std::size_t count) const;

  // Runs "PRODUCER | lp -h host() -d queue -o raw" with /bin/sh -c, as a
  // job is printed from a shell: both commands with the producer's
  // environment (and the client's here), the producer's standard input
  // from input_file, or /dev/null.
  struct PipedJob {
    RunResult run;             // lp's exit status; both commands' output
    int producer_status = -1;  // the producer's exit status
  };
  PipedJob print_piped(const Program& producer, const std::string& queue,
                       const std::string& input_file = "") const;

  // The end of the server's error log, for a failure message.
  std::string log_tail(std::size_t lines = 40) const;

  // One job of producer's through a queue of its own, named queue, to a
  // fake network printer: piped into lp, taken ("request id is ..."),
  // with nothing on standard error, completed, and what the printer
  // received exactly expected. A server that makes no raw queue sets
  // *skipped, and the job counts as done.
  ::testing::AssertionResult print_job(
      const Program& producer, const std::string& queue,
      const std::string& expected, std::string* skipped,
      const std::string& input_file = "") const;

 private:
  bool write_configuration(const std::string& port);
  // The server-binary folder with the tests' backends in it; false, and
  // why, when it cannot be made.
  bool make_server_bin(std::string& why);
  ::testing::AssertionResult wait_until_listening();
  ::testing::AssertionResult failure(const std::string& what) const;

  PrintServerOptions options_;
  TemporaryFolder folder_;
  std::string host_;
  // Bound, not listening: keeps the port from being given to anyone else
  // while cupsd, which may bind beside it, listens there.
  int port_reservation_ = -1;
  pid_t pid_ = -1;
  int pidfd_ = -1;
};

// A test with a print server of its own, started before it and stopped
// after; skipped where the machine cannot have one.
class PrintServerTest : public ::testing::Test {
 protected:
  PrintServerTest() = default;
  explicit PrintServerTest(const PrintServerOptions& options)
      : server_(options) {}

  void SetUp() override {
    std::string missing = PrivatePrintServer::unavailable();
    if (!missing.empty()) GTEST_SKIP() << missing;
    ASSERT_TRUE(server_.start());
    ASSERT_FALSE(folder_.path().empty());
  }
  void TearDown() override {
    if (server_.running()) {
      EXPECT_TRUE(server_.stop());
    }
  }

  PrivatePrintServer server_;
  TemporaryFolder folder_;  // the job's files
};

}  // namespace printer_testing

#endif  // TESTING_PRINT_SERVER_H_
