// The seam between a print job's run and the system: what the server set
// (its variables, its settings, our user), the printer's own backend, the
// job's document, and the server's channels for our lines. PosixJobSystem
// is the system itself; the tests' stand-in records what the run asked of
// it, in order, so that the run's rules are tested without a fork or root.
#ifndef PRINT_BACKEND_JOB_SYSTEM_H_
#define PRINT_BACKEND_JOB_SYSTEM_H_

#include <cstdint>
#include <string_view>

#include "print_backend/delivery.h"
#include "print_backend/job_codes.h"
#include "print_backend/server_settings.h"

namespace print_backend {

enum class DocumentFault : std::uint8_t { kNone, kNotOpened, kNotReadable };

class JobSystem : public ByteSink {
 public:
  // The variable's value, or nullptr when it is unset.
  virtual const char* Variable(const char* name) = 0;
  virtual bool RunningAsRoot() = 0;
  // As server_settings.h's own.
  virtual BackendFound FindPrinterBackend(std::string_view server_bin,
                                          std::string_view scheme,
                                          bool running_as_root,
                                          BackendFile& backend,
                                          Reason& why) = 0;
  virtual bool ReadServerUser(std::string_view server_root, ServerUser& user,
                              Reason& why) = 0;

  // The printer's backend started, held at its gate; false, and why.
  virtual bool StartPrinterBackend(const PrinterRun& run, Reason& why) = 0;
  // Root given up for the server's user and group; false when it is not.
  virtual bool GiveUpRoot(const ServerUser& user) = 0;
  // The printer's backend let go without having run.
  virtual void AbandonPrinterBackend() = 0;
  // The job's file (nullptr: the standard input, which is the document
  // then), opened and checked as the programs check a file to print
  // before anything is sent; the fault, and why.
  virtual DocumentFault OpenDocument(const char* path, Reason& why) = 0;
  // Back to the document's start, for its next copy.
  virtual bool RewindDocument() = 0;
  // The printer's backend let run; false, and why, when it could not be
  // told to (it is then to be let go).
  virtual bool LetPrinterBackendRun(Reason& why) = 0;
  // ByteSink's Send: bytes for the printer's backend, as Delivery's.
  // The document, whole; false, and why, when it cannot be read.
  virtual bool SendDocument(Reason& why) = 0;
  virtual bool Cancelled() = 0;
  // Its input ended, and its end waited for: the job's exit status.
  virtual int FinishPrinterBackend(Reason& why) = 0;

  virtual void WriteStandardOutput(std::string_view text) = 0;
  virtual void WriteStandardError(std::string_view text) = 0;

 protected:
  ~JobSystem() = default;
};

}  // namespace print_backend

#endif  // PRINT_BACKEND_JOB_SYSTEM_H_
