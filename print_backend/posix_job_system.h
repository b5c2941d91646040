// The job's system itself: the process's environment and user, the
// server's files, the printer's backend by Delivery, the document's file.
#ifndef PRINT_BACKEND_POSIX_JOB_SYSTEM_H_
#define PRINT_BACKEND_POSIX_JOB_SYSTEM_H_

#include "device_io/descriptor.h"
#include "print_backend/delivery.h"
#include "print_backend/job_system.h"

namespace print_backend {

// Joins the JobSystem interface to one Delivery and one document. The short overrides below pass
// straight to delivery_, so a caller of Send or Finish gets Delivery's own answer and reason; the
// others are in the .cc file.
class PosixJobSystem final : public JobSystem {
 public:
  const char* Variable(const char* name) override;
  bool RunningAsRoot() override;
  BackendFound FindPrinterBackend(std::string_view server_bin,
                                  std::string_view scheme, bool running_as_root,
                                  BackendFile& backend, Reason& why) override;
  bool ReadServerUser(std::string_view server_root, ServerUser& user,
                      Reason& why) override;
  bool StartPrinterBackend(const PrinterRun& run, Reason& why) override;
  bool GiveUpRoot(const ServerUser& user) override;
  void AbandonPrinterBackend() override { delivery_.Abandon(); }
  DocumentFault OpenDocument(const char* path, Reason& why) override;
  bool RewindDocument() override;
  bool LetPrinterBackendRun(Reason& why) override { return delivery_.Go(why); }
  bool Send(std::string_view bytes) override { return delivery_.Send(bytes); }
  bool SendDocument(Reason& why) override;
  bool Cancelled() override { return delivery_.cancelled(); }
  int FinishPrinterBackend(Reason& why) override {
    return delivery_.Finish(why);
  }
  void WriteStandardOutput(std::string_view text) override;
  void WriteStandardError(std::string_view text) override;

 private:
  // Shared by the calls that start, feed, poll, finish or abandon the backend, so they all act on
  // the same run.
  Delivery delivery_;
  // A failed open leaves this empty too, so a caller must stop at kNotOpened: going on would send
  // the standard input in the document's place.
  device_io::OwnedFd document_;  // none: the standard input
};

}  // namespace print_backend

#endif  // PRINT_BACKEND_POSIX_JOB_SYSTEM_H_
