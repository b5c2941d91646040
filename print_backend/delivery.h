// Delivery through the server's own backend of the printer's URI: started
// as the server would start it (device_io's ChildProcess, at a gate until
// the job may go), fed the job through a pipe, and waited for; ended when
// the job is cancelled, and killed when it will not end.
#ifndef PRINT_BACKEND_DELIVERY_H_
#define PRINT_BACKEND_DELIVERY_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "device_io/child_process.h"
#include "device_io/descriptor.h"
#include "device_io/document_copy.h"
#include "print_backend/backend_process.h"
#include "print_backend/server_settings.h"

namespace print_backend {

// The printer's backend's run: its arguments as the server gives them,
// with the printer's URI in argv[0] and, with the queue's credentials
// put in it, in DEVICE_URI; and one copy.
struct PrinterRun {
  const BackendFile* backend = nullptr;
  // We run as root: it runs as user (root's alone: as root), with
  // user's group.
  bool from_root = false;
  ServerUser user;
  std::string_view printer_uri;                // it holds no credentials
  std::string_view credentials;                // for its authority; empty: none
  std::array<const char*, 5> job_arguments{};  // job, user, title, -, options
};

class Delivery final : public device_io::DocumentTarget {
 public:
  // The job's events, SIGTERM (the server's cancel) and SIGCHLD, to be
  // read among the others, as the backends' signals blocked them
  // (kBackendSignals).
  Delivery();

  // Starts the printer's backend, waiting at its gate before it runs;
  // false, and why, when it cannot be.
  bool Prepare(const PrinterRun& run, Reason& why);
  // Lets the printer's backend run (false, and why, when it cannot be
  // told: Abandon it then), or, when the job is refused, end without
  // having been run.
  bool Go(Reason& why);
  void Abandon();

  // Bytes for the printer's backend: false once the job is cancelled or
  // the backend has ended.
  bool Send(std::string_view bytes);
  // The document, from fd: whole, or until the job is cancelled or the
  // backend has ended; false, and why, when it cannot be read.
  bool SendDocument(int fd, Reason& why);

  // Ends the backend's input and waits for its end; the job's status.
  int Finish(Reason& why);

  bool cancelled() const { return cancelled_; }

  // DocumentTarget: the pipe, by splice or by writes, with the job's waits.
  device_io::Copied CopyFrom(int in, Reason* why) override;
  bool Write(const void* bytes, std::size_t count, Reason* why) override;
  ReadWait WaitUntilReadable(int in, Reason* why) override;

 private:
  // Its arguments, DEVICE_URI and user, made before the fork.
  bool GiveArguments(const PrinterRun& run, Reason& why);
  // Takes what the job's signals and the backend say.
  void TakeEvents();
  // Its input ends; after a cancel, with none of what it has not read.
  void EndInput();
  // Whether the backend has ended, or can no longer be seen to.
  bool PrinterGone() const;
  // Until fd is ready for events, or the job ends: false when it is
  // cancelled, or the backend has ended (which did not take the job).
  bool WaitFor(int fd, short events);
  static bool WaitUntilWritable(void* delivery, Reason* why);
  static bool WaitUntilReadableFor(void* delivery, int in, Reason* why);
  static void Refused(void* delivery, int error, Reason* why);
  void WaitForEnd();

  device_io::OwnedFd events_;  // SIGTERM and SIGCHLD
  int events_error_ = 0;       // why there are none
  device_io::ChildProcess printer_;
  device_io::OwnedFd input_;  // the write end of its standard input
  bool cancelled_ = false;
  bool untaken_ = false;  // the backend ended before taking everything
  Reason failure_;        // a write of ours that failed, the first
  // What its process is given, made before the fork.
  Path argv0_;
  Path device_uri_;
  device_io::BoundedText<Path::capacity() + 64> not_run_;
  std::array<const char*, 7> argv_{};
  PrinterProcess process_;
};

}  // namespace print_backend

#endif  // PRINT_BACKEND_DELIVERY_H_
