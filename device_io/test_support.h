// What the device tests share: a temporary folder, files read whole, and a
// child process run as a plain user when the tests run as root.
#ifndef DEVICE_IO_TEST_SUPPORT_H_
#define DEVICE_IO_TEST_SUPPORT_H_

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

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
inline std::string InChildProcess(const std::function<std::string()>& body,
                                  bool as_plain_user = false) {
  int ends[2];
  if (pipe(ends) != 0) return "pipe failed";
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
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

}  // namespace device_io::test

#endif  // DEVICE_IO_TEST_SUPPORT_H_
