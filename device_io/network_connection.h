// A network printer's raw port (AppSocket): the connection within the
// time it is given, the check for a printer that has hung up, and the
// drain at the end that sees every byte taken.
#ifndef DEVICE_IO_NETWORK_CONNECTION_H_
#define DEVICE_IO_NETWORK_CONNECTION_H_

#include <string_view>

#include "device_io/descriptor.h"
#include "device_io/poll_wait.h"
#include "device_io/reason.h"
#include "device_io/wait_notice.h"

namespace device_io {

// How long a network printer may take to accept the connection, and to
// close its side after ours is shut down at the end where the system
// cannot tell that it has acknowledged every byte.
struct Timeouts {
  int connect_milliseconds = 10'000;
  int drain_milliseconds = 10'000;
};

// The time an address is given, from now: an equal share of what is left
// until the deadline among the addresses still to try, so that one that
// never answers (a broken IPv6 route) leaves time for the next; 0 once the
// deadline has passed.
long long ShareOfTimeLeft(long long now, long long deadline,
                          long long addresses_left);

// Connects to "HOST", "HOST:PORT" or "[IPv6]:PORT" (the port defaults to
// 9100) within timeouts.connect_milliseconds, shared among the addresses
// the name has; a wait that lasts is said as notice. The socket, in
// *socket, does not block: its writes are watched by poll.
bool ConnectToPrinter(std::string_view host_and_port, const Timeouts& timeouts,
                      const WaitNotice& notice, const ScreenWake* wake,
                      OwnedFd& socket, Reason* why);

// True, and why, when the printer has reset the connection or closed its
// side; what it says back meanwhile is read and dropped.
bool PrinterHasGone(int socket, const ScreenWake* wake, Reason& reason);

// Shuts our side down and waits until the printer has acknowledged every
// byte (for as long as it takes, saying so); then it is done, whether the
// printer closes its side or keeps it open. False, and why, on an error
// (a reset). A system that cannot count the unacknowledged bytes
// (SIOCOUTQ) waits drain_milliseconds for the printer to close its side
// instead.
bool DrainToPrinter(int socket, int drain_milliseconds,
                    const WaitNotice& notice, const ScreenWake* wake,
                    Reason& reason);

}  // namespace device_io

#endif  // DEVICE_IO_NETWORK_CONNECTION_H_
