#include "print_backend/delivery.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include "device_io/poll_wait.h"
#include "device_io/signals.h"
#include "print_backend/device_uri.h"
#include "print_backend/items.h"

namespace print_backend {
namespace {

using device_io::Copied;

// A backend still there this long after a cancel is killed.
constexpr int kEndMilliseconds = 5000;
// The pipe to the backend, as large as the system lets it be: fewer
// wake-ups of either side.
constexpr int kPipeSize = 1024 * 1024;

}  // namespace

Delivery::Delivery() : events_(device_io::SignalEventsDescriptor()) {
  if (!events_.is_open()) events_error_ = errno;
  // A printer that stops taking the data is said as the server's own
  // backends say it: the printer's state.
  device_io::SayWaitsToPrintServer();
}

bool Delivery::Prepare(const PrinterRun& run, Reason& why) {
  if (!GiveArguments(run, why)) return false;
  // Run as the server runs a backend: in the job's process group, so that
  // the server's cancel reaches it, with the signals at their defaults
  // and only the server's descriptors.
  device_io::ChildStart start{
      .path = run.backend->path.c_str(),
      .argv = const_cast<char* const*>(argv_.data()),
      .gated = true,
      .signals = &device_io::kPrintServerBackendSignals,
      .in_child = PreparePrinterProcess,
      .context = &process_,
      .start_failed = SayPrinterNotRun,
      .exec_failed_status = kBackendFailed,
      .only_descriptors_below = 5,
      .pipe_size = kPipeSize,
      // Its end is seen by SIGCHLD, where there is no pidfd.
      .keep_reader_unwatched = true};
  Reason reason;
  if (!events_.is_open()) reason.SetErrno(events_error_);
  if (!events_.is_open() || !printer_.Start(start, input_, &reason)) {
    why.Set("cannot start the printer's backend: ");
    why.Append(reason.view());
    return false;
  }
  // The read end stays blocking: the backend's standard input is the same
  // open file.
  fcntl(input_.get(), F_SETFL, O_NONBLOCK);
  return true;
}

bool Delivery::GiveArguments(const PrinterRun& run, Reason& why) {
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe there.
  argv0_.Assign(run.printer_uri);
  device_uri_.Assign("DEVICE_URI=");
  // The queue's credentials go where the printer's URI would hold them,
  // which the queue's check has found.
  std::size_t place = run.credentials.empty()
                          ? run.printer_uri.size()
                          : CredentialsPlace(run.printer_uri);
  bool fits = place <= run.printer_uri.size() &&
              device_uri_.Append(Slice(run.printer_uri, 0, place));
  if (fits && !run.credentials.empty())
    fits = device_uri_.Append(run.credentials) && device_uri_.Append("@");
  fits = fits && device_uri_.Append(Slice(run.printer_uri, place)) &&
         argv0_.size() == run.printer_uri.size();
  if (!fits) {
    why.Set("the printer's device URI is too long");
    return false;
  }
  // Its environment is ours, with this DEVICE_URI in place of the
  // queue's.
  if (getenv("DEVICE_URI") == nullptr) {
    why.Set("no DEVICE_URI for the printer's backend");
    return false;
  }
  argv_ = {argv0_.c_str(),
           run.job_arguments[0],
           run.job_arguments[1],
           run.job_arguments[2],
           "1",
           run.job_arguments[4],
           nullptr};
  not_run_.Assign("ERROR: cannot run the printer's backend ");
  not_run_.Append(run.backend->path.view());
  process_ = {.from_root = run.from_root,
              .user = run.user,
              .root_only = run.backend->as_root,
              .device_uri = device_uri_.c_str(),
              .not_run_line = not_run_.view()};
  return true;
}

bool Delivery::Go(Reason& why) {
  Reason reason;
  if (printer_.Go(&reason)) return true;
  why.Set("cannot start the printer's backend: ");
  why.Append(reason.view());
  return false;
}

bool Delivery::PrinterGone() const {
  return printer_.ended() || printer_.wait_error() != 0;
}

void Delivery::Abandon() {
  input_.Reset();
  printer_.Abandon();
}

void Delivery::TakeEvents() {
  if (device_io::TakeArrivedSignals(events_.get()) &
      device_io::SignalBit(SIGTERM))
    cancelled_ = true;
  printer_.HasEnded(nullptr);
}

bool Delivery::WaitFor(int fd, short events) {
  std::array<pollfd, 3> fds{{{events_.get(), POLLIN, 0},
                             {fd, events, 0},
                             {printer_.watch_fd(), POLLIN, 0}}};
  // The backend takes the data as the printer does: a wait for room in
  // its pipe that lasts is the printer's, and said.
  const bool for_printer = fd == input_.get();
  const device_io::WaitNotice notice("", "", device_io::WaitKind::kData);
  const long long started = device_io::NowMilliseconds();
  // What came with fd's readiness is taken first: a wait that ends with
  // the backend's end too is its end.
  for (bool ready = false;; ready = fds[1].revents != 0) {
    TakeEvents();
    if (cancelled_) return false;
    // Every wait is for the backend to take more: one that has ended
    // did not take the whole job, whatever it has left in the pipe.
    if (PrinterGone()) {
      untaken_ = true;
      return false;
    }
    if (ready) {
      // The printer's state says so, rather than the wait it no longer
      // has (which would stand until its backend says more).
      if (for_printer && device_io::SayWaitOver())
        SayToServer("INFO: the printer takes the data again\n");
      return true;
    }
    int polled = for_printer
                     ? device_io::PollWithNotice(fds.data(), fds.size(),
                                                 device_io::kNoDeadline, notice,
                                                 nullptr, started)
                     : device_io::PollUntil(fds.data(), fds.size(),
                                            device_io::kNoDeadline);
    if (polled < 0) return false;
  }
}

bool Delivery::WaitUntilWritable(void* delivery, Reason*) {
  Delivery& self = *static_cast<Delivery*>(delivery);
  return self.WaitFor(self.input_.get(), POLLOUT);
}

bool Delivery::WaitUntilReadableFor(void* delivery, int in, Reason*) {
  return static_cast<Delivery*>(delivery)->WaitFor(in, POLLIN);
}

void Delivery::Refused(void* delivery, int, Reason*) {
  // The backend closed its input: whatever it says of its end, it did
  // not take the job.
  static_cast<Delivery*>(delivery)->untaken_ = true;
}

bool Delivery::Write(const void* bytes, std::size_t count, Reason* why) {
  // A cancel that has come is seen before anything more goes.
  TakeEvents();
  if (cancelled_ || !input_.is_open()) return false;
  device_io::WritableWait wait{WaitUntilWritable, this};
  Reason reason;
  if (device_io::WriteFully(input_.get(), bytes, count, &reason, &wait))
    return true;
  if (cancelled_) return false;
  untaken_ = true;
  // A write that failed, not a wait that ended: ours to tell.
  if (reason.error() != 0 && failure_.empty()) {
    failure_.Set("cannot write to the printer's backend: ");
    failure_.Append(reason.view());
  }
  if (why != nullptr) *why = reason;
  return false;
}

bool Delivery::Send(std::string_view bytes) {
  return Write(bytes.data(), bytes.size(), nullptr);
}

Copied Delivery::CopyFrom(int in, Reason* why) {
  TakeEvents();
  if (cancelled_ || !input_.is_open()) return Copied::kFailed;
  // The document's pages go into the pipe as they are, uncopied; where
  // the system cannot splice from it, through the buffer.
  device_io::StreamSide side{input_.get(), WaitUntilWritable, Refused, this,
                             WaitUntilReadableFor};
  return device_io::SpliceToPipe(in, side, why);
}

Delivery::ReadWait Delivery::WaitUntilReadable(int in, Reason*) {
  return WaitFor(in, POLLIN) ? ReadWait::kReadable : ReadWait::kStopped;
}

bool Delivery::SendDocument(int fd, Reason& why) {
  Reason reason;
  switch (device_io::SendDocument(fd, *this, &reason)) {
    case device_io::Sent::kSent:
    case device_io::Sent::kWriteFailed:
      // Cut short by a cancel, or by the backend's end: the job's end
      // tells which.
      return true;
    case device_io::Sent::kReadFailed:
      why.Set("cannot read the document: ");
      why.Append(reason.view());
      return false;
  }
  return true;
}

void Delivery::WaitForEnd() {
  long long deadline = device_io::kNoDeadline;
  for (;;) {
    TakeEvents();
    if (PrinterGone()) return;
    if (cancelled_ && deadline == device_io::kNoDeadline) {
      // Its input ends at once: what it has not read is taken back.
      EndInput();
      deadline = device_io::NowMilliseconds() + kEndMilliseconds;
    }
    if (deadline != device_io::kNoDeadline &&
        device_io::MillisecondsLeft(deadline) == 0) {
      SayToServer(
          "DEBUG: the printer's backend did not end after the cancel, and "
          "is killed\n");
      // Else it runs as root and we no longer do: its guard kills it as
      // we end, at once.
      if (printer_.Signal(SIGKILL)) printer_.Reap();
      return;
    }
    std::array<pollfd, 2> fds{
        {{events_.get(), POLLIN, 0}, {printer_.watch_fd(), POLLIN, 0}}};
    device_io::PollUntil(fds.data(), fds.size(), deadline);
  }
}

void Delivery::EndInput() {
  if (cancelled_) printer_.TakeBackUnread();
  input_.Reset();
  if (cancelled_) printer_.DiscardUnread();
}

int Delivery::Finish(Reason& why) {
  TakeEvents();
  EndInput();
  // Whatever became of a wait the server was told of, ours are over.
  (void)device_io::SayWaitOver();
  WaitForEnd();
  if (cancelled_) return kBackendFailed;
  if (!printer_.ended()) {
    why.SetErrno(printer_.wait_error());
    Reason reason = why;
    why.Set("cannot wait for the printer's backend: ");
    why.Append(reason.view());
    return kBackendFailed;
  }
  if (!failure_.empty()) {
    why = failure_;
    return kBackendFailed;
  }
  int status = printer_.status();
  if (WIFSIGNALED(status)) {
    why.Set("the printer's backend was ended by signal ");
    why.AppendNumber(static_cast<unsigned>(WTERMSIG(status)));
    return kBackendFailed;
  }
  int exit_status = WEXITSTATUS(status);
  if (exit_status == 0 && (untaken_ || printer_.Unread() > 0)) {
    why.Set("the printer's backend ended without taking the whole job");
    return kBackendFailed;
  }
  return exit_status;
}

}  // namespace print_backend
