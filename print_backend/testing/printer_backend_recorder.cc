// A printer's backend for the tests, in place of the server's: records
// how it was run (its arguments, DEVICE_URI, its user, groups and umask,
// descriptors 3 and 4, every descriptor it has, its signal mask and the
// signals it ignores) in RECORDER_FOLDER, then takes its standard input as
// RECORDER_MODE
// says: "read" all of it into received (the default), "exit:N" the same
// and exit N, "unread" nothing and exit 0, "signal" nothing and end by
// SIGKILL, "hang" nothing, deaf to SIGTERM as the server's backends are
// while they print, until it is killed; "deaf" deaf to SIGTERM too, reads
// 64 KiB, says so in started, and reads the rest once there is a file go;
// "take:N" reads N bytes into received, no more, and exits 0.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

}  // namespace

int main(int argc, char** argv) {
  const char* where = getenv("RECORDER_FOLDER");
  if (where == nullptr) return 99;
  folder = where;
  const char* mode_value = getenv("RECORDER_MODE");
  std::string mode = mode_value != nullptr ? mode_value : "read";
  if (mode == "hang" || mode == "deaf") signal(SIGTERM, SIG_IGN);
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
    size_t wanted = strtoul(mode.c_str() + 5, nullptr, 10);
    while (received.size() < wanted) {
      size_t left = wanted - received.size();
      ssize_t got =
          read(0, buffer, left < sizeof buffer ? left : sizeof buffer);
      if (got <= 0) break;
      received.append(buffer, static_cast<size_t>(got));
    }
    write_file("received", received);
    return 0;
  }
  if (mode == "deaf") {
    while (received.size() < sizeof buffer) {
      ssize_t got = read(0, buffer, sizeof buffer - received.size());
      if (got <= 0) break;
      received.append(buffer, static_cast<size_t>(got));
    }
    write_file("started", "");
    // The test's own pace, a file it makes; not a wait of the test's.
    while (access((folder + "/go").c_str(), F_OK) != 0) usleep(10000);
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
