// velmark's backend run by hand as the server runs it, with each call of
// its job made to fail in turn where it matters (FAULT_INJECT, picked by
// the backend's executable, as the server names it by a URI): in our
// process and, by the child/ rules, in the printer's backend's before it
// runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "print_backend/testing/backend_runs.h"
#include "testing/program_run.h"
#include "velmark/testing/expected_output.h"

namespace {

using print_backend::test::BackendRuns;
using printer_testing::Program;
using printer_testing::RunResult;

using BackendFaultTest = BackendRuns;

// ESC/P's reset, elite and its tab stops: the codes of every copy here.
const std::string kCodes =
    velmark::kEscpReset + velmark::Bytes({18, 27, 'M'}) + velmark::kEscpTabs;

TEST_F(BackendFaultTest, EachCallThatFailsEndsTheJobWithItsReason) {
  const std::string file = Document(300 * 1024);
  const std::string document = printer_testing::read_file(file);
  const bool root = geteuid() == 0;
  const std::string cannot_start =
      "ERROR: cannot start the printer's backend: ";
  const std::string not_become =
      "ERROR: cannot become the server's user for the printer's backend: ";
  struct Case {
    std::string faults;
    bool as_root_only;  // a case only root's run has: a change of user
    std::string scheme = "rec";
    std::string copies = "1";
    int status = 1;
    std::string err = "";
    bool ran = true;            // the printer's backend ran
    std::string received = "";  // what it took, when it ran
  } cases[] = {
      // Starting it: our pipes, the job's signals, the fork.
      {"pipe2:1:EMFILE", false, "rec", "1", 1,
       cannot_start + "Too many open files\n", false},
      {"pipe2:2:EMFILE", false, "rec", "1", 1,
       cannot_start + "Too many open files\n", false},
      {"signalfd:1:ENOMEM", false, "rec", "1", 1,
       cannot_start + "Cannot allocate memory\n", false},
      {"fork:1:EAGAIN", false, "rec", "1", 1,
       cannot_start + "Resource temporarily unavailable\n", false},
      // Letting it run: the gate's byte is our first write.
      {"write:1:EIO", false, "rec", "1", 1,
       cannot_start + "Input/output error\n", false},
      // Giving it the job: the codes' first write, every write cut short
      // (a document that cannot be spliced goes through them), the
      // document's splice, and its rewind for the next copy.
      {"write:2:EIO", false, "rec", "1", 1,
       "ERROR: cannot write to the printer's backend: Input/output error\n",
       true, ""},
      {"splice:1:EINVAL,write:1+:short", false, "rec", "2", 0, "", true,
       kCodes + document + kCodes + document},
      {"splice:1:EIO", false, "rec", "1", 1,
       "ERROR: cannot read the document: Input/output error\n", true, kCodes},
      {"lseek:1:ESPIPE", false, "rec", "2", 1,
       "ERROR: cannot read the document again for its next copy\n", true,
       kCodes + document},
      // Its end: a wait interrupted, and one that cannot be made.
      {"waitpid:1:EINTR", false, "rec", "1", 0, "", true, kCodes + document},
      {"waitpid:1+:ECHILD", false, "rec", "1", 1,
       "ERROR: cannot wait for the printer's backend: No child processes\n",
       true, kCodes + document},
      // Root given up for the job: refused, or made and not taken.
      {"setgroups:1:EPERM", true, "rec", "1", 1,
       "ERROR: cannot give up root for the server's user\n", false},
      {"setuid:1:skip", true, "rec", "1", 1,
       "ERROR: cannot give up root for the server's user\n", false},
      // The printer's backend's own change of user, before it runs.
      {"child/setgroups:1:EPERM", true, "rec", "1", 1,
       not_become + "Operation not permitted\n", false},
      {"child/setgid:1:EINVAL", true, "rec", "1", 1,
       not_become + "Invalid argument\n", false},
      {"child/setuid:1:EAGAIN", true, "rec", "1", 1,
       not_become + "Resource temporarily unavailable\n", false},
      {"child/setuid:1:skip", true, "rec", "1", 1,
       not_become + "root could be had back\n", false},
      // A guard's start of a backend that keeps root.
      {"child/fork:1:EAGAIN", true, "rootrec", "1", 1,
       "ERROR: cannot run the printer's backend " +
           folder_.path("bin/backend/rootrec") +
           ": Resource temporarily unavailable\n",
       false},
  };
  if (root) Schemes();  // rootrec
  for (const Case& c : cases) {
    if (c.as_root_only && !root) continue;
    std::filesystem::remove(folder_.path("record/record"));
    std::filesystem::remove(folder_.path("record/received"));
    Program program =
        Backend(VELMARK_BACKEND_BINARY, {"1", "u", "t", c.copies, "", file},
                "velmark:/escp/elite/" + c.scheme + ":/x");
    program.faults = c.faults;
    program.fault_executable = VELMARK_BACKEND_BINARY;
    RunResult run = printer_testing::run_program(program);
    EXPECT_EQ(run.status, c.status) << c.faults << ": " << run.err;
    EXPECT_EQ(run.err, c.err) << c.faults;
    EXPECT_EQ(PrinterBackendRan(), c.ran) << c.faults;
    if (c.ran) {
      EXPECT_TRUE(printer_testing::same_bytes(c.received, Received()))
          << c.faults;
    }
  }
}

}  // namespace
