// Delivery through the server's own backend of the printer's URI: found
// in the server's backend folder, started as the server would start it,
// fed the job through a pipe, and waited for; ended when the job is
// cancelled, and killed when it will not end.
#ifndef PRINT_BACKEND_DELIVERY_H_
#define PRINT_BACKEND_DELIVERY_H_

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "print_backend/job_codes.h"
#include "print_backend/server_settings.h"

namespace print_backend {

// The printer's backend's run: its arguments as the server gives them,
// with the printer's URI in argv[0] (without credentials) and
// DEVICE_URI, and one copy.
struct PrinterRun {
  const PrinterBackend* backend = nullptr;
  ServerUser user;
  bool change_user = false;  // not as_root, and we are root
  std::string_view printer_uri;
  std::array<const char*, 5> job_arguments{};  // job, user, title, -, options
};

class Delivery final : public ByteSink {
 public:
  // Blocks SIGTERM and SIGCHLD, to be seen among the events of the job.
  Delivery();
  ~Delivery();
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

  // Starts the printer's backend, waiting for Go() before it is run;
  // false, and why, when it cannot be.
  bool Prepare(const PrinterRun& run, Message& why);
  // Lets the printer's backend run, or, when the job is refused, end
  // without having been run.
  void Go();
  void Abandon();

  // ByteSink: false once the job is cancelled or the backend has ended.
  bool Send(std::string_view bytes) override;
  // The document, from fd: whole, or until Send fails; false, and why,
  // when it cannot be read.
  bool SendDocument(int fd, Message& why);

  // Ends the backend's input and waits for its end; the job's status.
  int Finish(Message& why);

  bool cancelled() const { return cancelled_; }

 private:
  // Waits for fd to be writable (or readable, with reading), or for a
  // signal; false when the job is cancelled or the backend has ended.
  bool Wait(int fd, bool reading);
  void TakeSignals();
  void EndInput();
  // Ends the input and takes back what the backend has not read of it.
  void TakeBackInput();
  std::size_t Unread() const;
  void WaitForEnd();

  int signals_ = -1;  // a signalfd for SIGTERM and SIGCHLD
  int go_ = -1;       // the write end of the pipe the backend waits on,
                      // held until we end
  int input_ = -1;    // the write end of the backend's standard input
  int unread_ = -1;   // its read end, kept to see what was not read
  pid_t child_ = -1;
  bool ended_ = false;
  int wait_status_ = 0;
  bool cancelled_ = false;
  bool untaken_ = false;  // the backend ended before taking everything
};

// The document's buffer.
constexpr std::size_t kDocumentBuffer = 128 * 1024;

}  // namespace print_backend

#endif  // PRINT_BACKEND_DELIVERY_H_
