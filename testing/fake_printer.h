// A network printer's raw port on 127.0.0.1 (or ::1), on a port of its
// own, for one connection, behaving as it is told. Each wait a test makes
// on it ends at a deadline with a failure that says what did not happen.
#ifndef TESTING_FAKE_PRINTER_H_
#define TESTING_FAKE_PRINTER_H_

#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

namespace printer_testing {

enum class PrinterBehaviour {
  kReadAll,  // reads until the sender closes, then closes
  // Reads until the sender closes, then keeps its own side open for
  // hold_seconds (or until the printer goes) before it closes.
  kReadAllStayOpen,
  // Accepts and holds the connection, reading nothing, with a small
  // receive buffer: the sender's writes stall once the buffers are full.
  // Reads on once told to (start_reading), or resets when told to.
  kNeverRead,
  // Never accepts: its backlog is full (of a connection of its own), so
  // that a connect times out.
  kNeverAccept,
  // Reads until told to hang up, or until hang_up_after bytes; then closes
  // its side (an orderly FIN), and reads on, discarding, until the sender
  // closes.
  kHangUp,
  // Reads until told to reset; then resets the connection (RST).
  kReset,
  // Busy with another job: reads nothing for hold_seconds after it
  // accepts, with the small receive buffer of kNeverRead, then as kReadAll.
  kReadLate,
};

struct PrinterOptions {
  int family = AF_INET;  // or AF_INET6, on ::1
  // 0: a port of its own; or this one, as another printer on the other
  // family has it, so that one name reaches both.
  int port = 0;
  double hold_seconds = 1;
  std::size_t hang_up_after = 0;  // 0: only when told
  // A printer that talks back: these bytes are sent (without blocking,
  // what does not fit is dropped) as it accepts, after each read, and once
  // the sender has closed, as a banner and status bytes would be.
  std::string talks_back{};
  // After a connection ends, accepts the next and serves it the same way,
  // as a printer asked for its status on a link of each question's own
  // does; what every connection sent is received, one after another, and
  // the events are the first connection's.
  bool serves_again = false;
  double deadline_seconds = 30;  // for every wait below
};

class FakePrinter {
 public:
  using Behaviour = PrinterBehaviour;

  explicit FakePrinter(Behaviour behaviour, const PrinterOptions& options = {});
  ~FakePrinter();
  FakePrinter(const FakePrinter&) = delete;
  FakePrinter& operator=(const FakePrinter&) = delete;

  // False when it could not listen (a machine without IPv6, say).
  bool ready() const { return port_ != 0; }
  std::string port() const { return std::to_string(port_); }
  // "127.0.0.1:PORT" or "[::1]:PORT", and with "socket://" before it.
  std::string address() const;
  std::string binding() const { return "socket://" + address(); }

  // Everything received, once the sender has closed its side (all of it
  // went out then).
  std::string received();
  // What it has received so far, without waiting.
  std::string received_so_far();
  // True once a connection was accepted.
  bool wait_for_connection();
  // True once it has received count bytes (or more).
  bool wait_for_bytes(std::size_t count);
  // kHangUp: closes its side now (once connected); true once done.
  bool hang_up();
  // kReset, kNeverRead: resets the connection now (once connected); true
  // once the reset has gone out.
  bool reset();
  // kNeverRead: reads from now on, as kReadAll does.
  void start_reading();
  // What it talks back from now on (talks_back's bytes).
  void set_talks_back(std::string bytes);

 private:
  enum class Event { kConnected, kSenderClosed, kHungUp, kReset };
  void serve();
  // Closes peer itself (and sets it to -1) when it resets it.
  void serve_connection(int& peer);
  bool wait_until(Event event, const char* what);
  void note(Event event);
  bool happened(Event event) const;
  void wake();

  Behaviour behaviour_;
  PrinterOptions options_;
  int listener_ = -1;
  int filler_ = -1;  // the connection that fills the backlog
  int wake_ = -1;    // an eventfd: stop, or do what it was told
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> stopping_ = false, hang_up_now_ = false, reset_now_ = false,
                    read_now_ = false;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  unsigned events_ = 0;  // a bit for each Event
  std::string received_;
};

// A port on 127.0.0.1 that was free a moment ago: nothing listens there.
std::string unused_port();

}  // namespace printer_testing

#endif  // TESTING_FAKE_PRINTER_H_
