// An instance of printer-setup-app of a test's own: the server on a free
// port of the loopback, with its folder (state, spool, socket and log) in
// a temporary folder, and the sub-commands run against it by that folder.
// Every wait ends at a deadline with a failure that says what did not
// happen and shows the end of the instance's log.
#ifndef PRINTER_APP_TESTING_APP_INSTANCE_H_
#define PRINTER_APP_TESTING_APP_INSTANCE_H_

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/files.h"
#include "testing/program_run.h"

namespace printer_app::test {

// The binary under test.
const std::string& AppBinary();

// What a Print-Job over IPP was answered: its status, the names in its
// unsupported attributes, and the job's id (0: none).
struct IppAnswer {
  ipp_status_t status = IPP_STATUS_ERROR_INTERNAL;
  std::vector<std::string> unsupported;
  int job_id = 0;
};

struct JobEnd {
  int state = 0;  // IPP's job-state: 7 canceled, 8 aborted, 9 completed
  std::string message;
  std::string reasons;
};

class AppInstance {
 public:
  // server_options: more "-o NAME=VALUE" of the server's own. With
  // open_parent, the temporary folder around DIR lets others through, so
  // that DIR's own mode alone keeps them out.
  explicit AppInstance(std::vector<std::string> server_options = {},
                       bool open_parent = false);

  // The server started as it is, without the harness's limit on the size
  // of a file: for jobs larger than that limit (the bench's).
  void lift_file_size_limit() { unlimited_ = true; }
  // FAULT_INJECT rules for the server itself (testing/fault_injection.c),
  // before it is started: a parallel port's status lines, say.
  void set_faults(std::string rules) { faults_ = std::move(rules); }
  ~AppInstance();
  AppInstance(const AppInstance&) = delete;
  AppInstance& operator=(const AppInstance&) = delete;

  // Starts the server and waits until it answers on its port.
  ::testing::AssertionResult start();
  // SIGTERM, and its end waited for.
  ::testing::AssertionResult stop();

  const std::string& folder() const { return folder_; }
  // The server's process, or -1.
  pid_t pid() const;
  int port() const { return port_; }
  std::string system_uri() const;
  std::string printer_uri(const std::string& printer) const;
  std::string log() const;

  // The application run with arguments, then "-o spool-directory=DIR".
  printer_testing::RunResult run(
      std::vector<std::string> arguments,
      const printer_testing::RunOptions& options = {}) const;
  ::testing::AssertionResult add_printer(const std::string& name,
                                         const std::string& driver,
                                         const std::string& device_uri) const;
  // The job's id, or -1 (and a failure noted) when it was not taken.
  int submit(const std::string& printer, const std::string& file,
             const std::vector<std::string>& options = {}) const;
  // A Print-Job of file in format, with the job attributes that
  // attributes adds, without waiting for the job.
  IppAnswer print_job(const std::string& printer, const std::string& format,
                      const std::string& file,
                      const std::function<void(ipp_t*)>& attributes = {}) const;
  // The printer's printer-state-reasons now, over IPP, joined by commas.
  std::string printer_state_reasons(const std::string& printer) const;
  // True once the printer's printer-state-reasons are reasons.
  ::testing::AssertionResult wait_for_printer_reasons(
      const std::string& printer, const std::string& reasons) const;
  // The job's state now, over IPP; 0 when there is no such job.
  JobEnd job(const std::string& printer, int id) const;
  // True once the job has ended (canceled, aborted or completed).
  ::testing::AssertionResult wait_for_job_end(const std::string& printer,
                                              int id, JobEnd& end) const;
  // The web page at path, as the server sent it (status line, headers and
  // body); empty when it did not answer.
  std::string web_page(const std::string& path) const;
  // True once the job's state message or the log holds text.
  ::testing::AssertionResult wait_for_log(const std::string& text) const;

 private:
  ::testing::AssertionResult failure(const std::string& what) const;
  // The answer to operation on printer, its attributes added by add, with
  // file as its document when there is one; nullptr without one.
  ipp_t* Ask(const std::string& printer, ipp_op_t operation,
             const std::function<void(ipp_t*)>& add,
             const std::string& file = {}) const;

  printer_testing::TemporaryFolder parent_;
  std::string folder_;
  std::vector<std::string> server_options_;
  int port_ = 0;
  bool unlimited_ = false;
  std::string faults_;
  std::unique_ptr<printer_testing::RunningProgram> server_;
};

}  // namespace printer_app::test

#endif  // PRINTER_APP_TESTING_APP_INSTANCE_H_
