// What the device library's tests of its units share: the programs'
// SIGPIPE, reasons as text, and descriptors and names to look at.
#ifndef DEVICE_IO_TESTING_DEVICE_TESTS_H_
#define DEVICE_IO_TESTING_DEVICE_TESTS_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "device_io/reason.h"
#include "testing/files.h"

namespace device_io::test {

using Clock = std::chrono::steady_clock;

// As in both programs: a command that has gone is a failed write, not the
// end of the process.
inline const auto kSigpipeIgnored = signal(SIGPIPE, SIG_IGN);

inline std::string ReasonOf(bool ok, const Reason& why) {
  return ok ? "ok" : std::string(why.view());
}

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The lowest descriptor free now: the one the next open would get.
inline int LowestFreeDescriptor() {
  int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd;
}

// For the rest of this process, in a mount namespace of its own, the name
// printer.test on both loopback addresses, by a hosts file of its own:
// empty once it is, or else why it cannot be.
inline std::string NameOnBothFamilies(const std::string& hosts) {
  if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
    return std::string("no mount namespace: ") + strerror(errno);
  // Private before anything is mounted: the machine's own hosts file is
  // never touched.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return std::string("no private mounts: ") + strerror(errno);
  if (!printer_testing::write_file(
          hosts, "127.0.0.1 printer.test\n::1 printer.test\n") ||
      mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
    return std::string("no hosts file of our own: ") + strerror(errno);
  return "";
}

}  // namespace device_io::test

#endif  // DEVICE_IO_TESTING_DEVICE_TESTS_H_
