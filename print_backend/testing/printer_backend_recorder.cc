// A printer's backend for the tests, in place of the server's: records
// how it was run (its arguments, DEVICE_URI, its user, groups and umask,
// descriptors 3 and 4, every descriptor it has, its signal mask and the
// signals it ignores, as it was run) in RECORDER_FOLDER (run by a print server, which
// passes on no variable of ours, in the folder that is its URI's path:
// rec://HOST/FOLDER), then takes its standard input as RECORDER_MODE
// says: "read" all of it into received (the default), "exit:N" the same
// and exit N, "unread" nothing and exit 0, "signal" nothing and end by
// SIGKILL, "hang" nothing, deaf to SIGTERM as the server's backends are
// while they print, until it is killed; "deaf" deaf to SIGTERM too, reads
// 64 KiB, says so in started, and reads the rest once there is a file go;
// "take:N" reads N bytes into received, no more, and exits 0; "hup", deaf
// to SIGTERM, reads nothing until its input has no writer left, then
// what is still in the pipe, and exits 0; "drain" reads nothing until
// there is a file go, then what is in the pipe at that moment, and exits
// 0 with the rest of the job unread; "stall", as a printer that stops
// taking the data twice, reads 64 KiB, says so in stalled1, reads 2 MiB
// more once there is a file go1, says so in stalled2, and reads the rest
// once there is a file go2.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

std::string folder;

void write_all(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t done = write(fd, bytes, size);
    if (done <= 0) return;
    bytes += done;
    size -= static_cast<size_t>(done);
  }
}

void write_file(const std::string& name, const std::string& text) {
  std::string path = folder + "/" + name;
  std::string temporary = path + ".part";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return;
  write_all(fd, text.data(), text.size());
  close(fd);
  rename(temporary.c_str(), path.c_str());  // whole, or not there
}

std::string descriptor(int fd) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t size = readlink(link, target, sizeof target - 1);
  return size < 0 ? "closed" : std::string(target, static_cast<size_t>(size));
}

// The value of a line of /proc/self/status, e.g. "SigBlk".
std::string status_line(const std::string& name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(name + ":\t", 0) == 0) return line.substr(name.size() + 2);
  }
  return "";
}

// Its descriptors, in order, but the one that lists them.
std::string descriptors() {
  std::string list;
  DIR* listing = opendir("/proc/self/fd");
  if (listing == nullptr) return "none";
  int own = dirfd(listing);
  std::string found[64];
  int count = 0;
  for (dirent* entry; (entry = readdir(listing)) != nullptr && count < 64;) {
    if (entry->d_name[0] == '.' || atoi(entry->d_name) == own) continue;
    found[count++] = entry->d_name;
  }
  closedir(listing);
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (atoi(found[j].c_str()) < atoi(found[i].c_str()))
        std::swap(found[i], found[j]);
  for (int i = 0; i < count; ++i) list += (i > 0 ? "," : "") + found[i];
  return list;
}

// What the pipe holds now, without waiting for more.
std::string what_is_there() {
  std::string taken;
  char buffer[65536];
  for (int count = 0; ioctl(0, FIONREAD, &count) == 0 && count > 0;) {
    size_t wanted = static_cast<size_t>(count) < sizeof buffer
                        ? static_cast<size_t>(count)
                        : sizeof buffer;
    ssize_t got = read(0, buffer, wanted);
    if (got <= 0) break;
    taken.append(buffer, static_cast<size_t>(got));
  }
  return taken;
}

// The test's own pace, a file it makes; not a wait of the test's.
void wait_for_go(const std::string& name = "go") {
  while (access((folder + "/" + name).c_str(), F_OK) != 0) usleep(10000);
}

// Reads into received until it holds size bytes, or the input ends.
void read_until(std::string& received, size_t size) {
  char buffer[65536];
  while (received.size() < size) {
    size_t left = size - received.size();
    ssize_t got = read(0, buffer, left < sizeof buffer ? left : sizeof buffer);
    if (got <= 0) return;
    received.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* where = getenv("RECORDER_FOLDER");
  if (where != nullptr) {
    folder = where;
  } else if (const char* uri = getenv("DEVICE_URI"); uri != nullptr) {
    std::string text = uri;
    std::size_t authority = text.find("://");
    std::size_t path =
        text.find('/', authority == std::string::npos ? std::string::npos
                                                      : authority + 3);
    if (path != std::string::npos) folder = text.substr(path);
  }
  if (folder.empty()) return 99;
  const char* mode_value = getenv("RECORDER_MODE");
  std::string mode = mode_value != nullptr ? mode_value : "read";
  std::string record;
  for (int i = 0; i < argc; ++i) record += std::string("arg=") + argv[i] + "\n";
  const char* uri = getenv("DEVICE_URI");
  record += std::string("DEVICE_URI=") + (uri != nullptr ? uri : "") + "\n";
  record += "uid=" + std::to_string(getuid()) + "\n";
  record += "gid=" + std::to_string(getgid()) + "\n";
  record += "3=" + descriptor(3) + "\n4=" + descriptor(4) + "\n";
  gid_t groups[64];
  int group_count = getgroups(64, groups);
  record += "groups=";
  for (int i = 0; i < group_count; ++i)
    record += (i > 0 ? "," : "") + std::to_string(groups[i]);
  record += "\numask=" + status_line("Umask") + "\n";
  record += "fds=" + descriptors() + "\n";
  record += "blocked=" + status_line("SigBlk") + "\n";
  record += "ignored=" + status_line("SigIgn") + "\n";
  // Deaf as it was not run, before the test may signal it.
  if (mode == "hang" || mode == "deaf" || mode == "hup")
    signal(SIGTERM, SIG_IGN);
  write_file("pid", std::to_string(getpid()));
  write_file("record", record);
  if (mode == "unread") return 0;
  if (mode == "signal") raise(SIGKILL);
  if (mode == "hang") {
    for (;;) pause();
  }
  std::string received;
  char buffer[65536];
  if (mode.rfind("take:", 0) == 0) {
    read_until(received, strtoul(mode.c_str() + 5, nullptr, 10));
    write_file("received", received);
    return 0;
  }
  if (mode == "hup") {
    pollfd input{0, 0, 0};
    while (poll(&input, 1, -1) >= 0 && (input.revents & POLLHUP) == 0) {
    }
    write_file("received", what_is_there());
    return 0;
  }
  if (mode == "drain") {
    wait_for_go();
    write_file("received", what_is_there());
    return 0;
  }
  if (mode == "stall") {
    read_until(received, 64 * 1024);
    write_file("stalled1", "");
    wait_for_go("go1");
    read_until(received, received.size() + 2 * 1024 * 1024);
    write_file("stalled2", "");
    wait_for_go("go2");
  }
  if (mode == "deaf") {
    while (received.size() < sizeof buffer) {
      ssize_t got = read(0, buffer, sizeof buffer - received.size());
      if (got <= 0) break;
      received.append(buffer, static_cast<size_t>(got));
    }
    write_file("started", "");
    wait_for_go();
  }
  for (;;) {
    ssize_t got = read(0, buffer, sizeof buffer);
    if (got <= 0) break;
    received.append(buffer, static_cast<size_t>(got));
  }
  write_file("received", received);
  if (mode.rfind("exit:", 0) == 0) return atoi(mode.c_str() + 5);
  return 0;
}
