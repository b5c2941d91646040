// What the device tests, and the programs' binary tests, share: a
// temporary folder, files read whole, a child process run as a plain user
// when the tests run as root, and a network printer's port.
#ifndef DEVICE_IO_TEST_SUPPORT_H_
#define DEVICE_IO_TEST_SUPPORT_H_

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace device_io::test {

inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    char pattern[] = "/tmp/device-io-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::string command = "rm -rf '" + path_ + "'";
    if (system(command.c_str()) != 0) {
    }
  }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Runs body in a child process, as uid 65534 when we are root (root may
// write anywhere), and returns what body returned: its text, through a pipe.
// A body that hangs is ended after 10 seconds and reported as failed.
inline std::string InChildProcess(const std::function<std::string()>& body,
                                  bool as_plain_user = false) {
  int ends[2];
  if (pipe(ends) != 0) return "pipe failed";
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    alarm(10);
    if (as_plain_user && geteuid() == 0 &&
        (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(125);
    std::string text = body();
    if (write(ends[1], text.data(), text.size()) < 0) _exit(124);
    _exit(0);
  }
  close(ends[1]);
  std::string text;
  char buffer[512];
  ssize_t got;
  while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed: " + std::to_string(status);
  return text;
}

// A printer's raw port on 127.0.0.1 (or ::1), on a port of its own.
class Listener {
 public:
  // kCloseEarly: accepts, then, once told to, closes without reading.
  enum class Behaviour { kReadAll, kCloseEarly, kReadAllStayOpen };

  explicit Listener(Behaviour behaviour, int family = AF_INET,
                    int backlog = 8) {
    fd_ = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t size;
    if (family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&address);
      in->sin_family = AF_INET;
      in->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof *in;
    } else {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&address);
      in6->sin6_family = AF_INET6;
      in6->sin6_addr = in6addr_loopback;
      size = sizeof *in6;
    }
    if (fd_ < 0 ||
        bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(fd_, backlog) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(family == AF_INET
                      ? reinterpret_cast<sockaddr_in*>(&address)->sin_port
                      : reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    if (backlog == 0) return;  // never accepts
    thread_ = std::thread([this, behaviour] {
      int peer = accept(fd_, nullptr, nullptr);
      if (peer < 0) return;
      if (behaviour == Behaviour::kCloseEarly) {
        for (int waits = 0; waits < 1000 && !may_close_; ++waits)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        linger reset{1, 0};  // close with a reset, as a printer that gave up
        setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        close(peer);
        closed_ = true;
        return;
      }
      char buffer[4096];
      ssize_t got;
      while ((got = read(peer, buffer, sizeof buffer)) > 0)
        received_.append(buffer, static_cast<std::size_t>(got));
      if (behaviour == Behaviour::kReadAllStayOpen)
        std::this_thread::sleep_for(std::chrono::seconds(1));
      close(peer);
    });
  }
  ~Listener() {
    if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  bool ready() const { return port_ != 0; }
  std::string port() const { return std::to_string(port_); }
  std::string Received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }
  void AllowClose() { may_close_ = true; }
  bool closed() const { return closed_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string received_;
  std::atomic<bool> may_close_ = false;
  std::atomic<bool> closed_ = false;
};

}  // namespace device_io::test

#endif  // DEVICE_IO_TEST_SUPPORT_H_
