// Makes one call of each entry point named on its command line, in order,
// and reports on its standard output how each went: "write 10", "open
// ok", "close EIO". The tests of the fault injection library run it under
// the library. Its reports go out by the system call itself, so that they
// are neither counted nor failed.
//
//   fault_probe write=9 __read_chk open64 close child-write
//
// child-CALL makes the call in a child forked for it, grandchild-CALL in
// a child of that child, and exec-CALL in a child that runs the probe
// again for the call.
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

ssize_t __read_chk(int fd, void* bytes, size_t count, size_t size);
int __poll_chk(struct pollfd* fds, nfds_t count, int timeout, size_t size);
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int folder, const char* path, int flags);

// What a report's entry is shown after: "child-" in a child made for it.
static const char* shown_prefix = "";

static void report(const char* entry, const char* outcome) {
  char line[256];
  int size =
      snprintf(line, sizeof line, "%s%s %s\n", shown_prefix, entry, outcome);
  if (size > 0) syscall(SYS_write, 1, line, (size_t)size);
}

static const char* error_name(int error) {
  switch (error) {
    case EINTR:
      return "EINTR";
    case EIO:
      return "EIO";
    case EAGAIN:
      return "EAGAIN";
    case EACCES:
      return "EACCES";
    case ENOSPC:
      return "ENOSPC";
    case EPIPE:
      return "EPIPE";
    case ECHILD:
      return "ECHILD";
    case ENOMEM:
      return "ENOMEM";
    case ECONNREFUSED:
      return "ECONNREFUSED";
    case ETIMEDOUT:
      return "ETIMEDOUT";
    case EINPROGRESS:
      return "EINPROGRESS";
    case EMFILE:
      return "EMFILE";
    case EBADF:
      return "EBADF";
    case ESPIPE:
      return "ESPIPE";
    case EPERM:
      return "EPERM";
    case ENOTTY:
      return "ENOTTY";
    default:
      return strerror(error);
  }
}

// "ok", the count, or the errno's name.
static void report_result(const char* entry, long result, int count_it) {
  char text[32];
  if (result < 0) {
    report(entry, error_name(errno));
  } else if (count_it) {
    snprintf(text, sizeof text, "%ld", result);
    report(entry, text);
  } else {
    report(entry, "ok");
  }
}

// Closes by the system call, which the library does not count.
static void raw_close(int fd) {
  if (fd >= 0) syscall(SYS_close, fd);
}

// A connected pair of sockets: send's bytes have somewhere to go.
static int sockets[2] = {-1, -1};
// A listening socket on 127.0.0.1 for connect.
static struct sockaddr_in listening;

static void probe(const char* entry, size_t count) {
  char bytes[64] = "0123456789abcdefghijklmnopqrstuvwxyz";
  int null = (int)syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDWR);
  if (strcmp(entry, "write") == 0) {
    report_result(entry, write(null, bytes, count), 1);
  } else if (strcmp(entry, "send") == 0) {
    report_result(entry, send(sockets[0], bytes, count, MSG_NOSIGNAL), 1);
  } else if (strcmp(entry, "read") == 0) {
    int zero = (int)syscall(SYS_openat, AT_FDCWD, "/dev/zero", O_RDONLY);
    report_result(entry, read(zero, bytes, count), 1);
    raw_close(zero);
  } else if (strcmp(entry, "__read_chk") == 0) {
    int zero = (int)syscall(SYS_openat, AT_FDCWD, "/dev/zero", O_RDONLY);
    report_result(entry, __read_chk(zero, bytes, count, sizeof bytes), 1);
    raw_close(zero);
  } else if (strcmp(entry, "poll") == 0 || strcmp(entry, "__poll_chk") == 0) {
    struct pollfd ready = {null, POLLOUT, 0};
    int result = entry[0] == 'p' ? poll(&ready, 1, 0)
                                 : __poll_chk(&ready, 1, 0, sizeof ready);
    report_result(entry, result, 1);
  } else if (strncmp(entry, "open", 4) == 0 ||
             strncmp(entry, "__open", 6) == 0) {
    int fd = -1;
    if (strcmp(entry, "open") == 0) fd = open("/dev/null", O_RDONLY);
    if (strcmp(entry, "open64") == 0) fd = open64("/dev/null", O_RDONLY);
    if (strcmp(entry, "__open_2") == 0) fd = __open_2("/dev/null", O_RDONLY);
    if (strcmp(entry, "__open64_2") == 0)
      fd = __open64_2("/dev/null", O_RDONLY);
    if (strcmp(entry, "openat") == 0)
      fd = openat(AT_FDCWD, "/dev/null", O_RDONLY);
    if (strcmp(entry, "openat64") == 0)
      fd = openat64(AT_FDCWD, "/dev/null", O_RDONLY);
    if (strcmp(entry, "__openat_2") == 0)
      fd = __openat_2(AT_FDCWD, "/dev/null", O_RDONLY);
    report_result(entry, fd, 0);
    raw_close(fd);
  } else if (strcmp(entry, "create") == 0 || strcmp(entry, "createat") == 0) {
    // The mode, which only the variadic argument carries, must arrive.
    char path[] = "/tmp/fault-probe-XXXXXX";
    int made = mkstemp(path);
    raw_close(made);
    unlink(path);
    mode_t mask = umask(0);
    int fd = entry[6] == 'a'
                 ? openat(AT_FDCWD, path, O_WRONLY | O_CREAT | O_EXCL, 0640)
                 : open(path, O_WRONLY | O_CREAT | O_EXCL, 0640);
    umask(mask);
    struct stat info;
    char text[16];
    if (fd < 0) {
      report(entry, error_name(errno));
    } else if (fstat(fd, &info) == 0) {
      snprintf(text, sizeof text, "%o", (unsigned)(info.st_mode & 0777));
      report(entry, text);
    }
    raw_close(fd);
    unlink(path);
  } else if (strcmp(entry, "connect") == 0) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int result = connect(fd, (struct sockaddr*)&listening, sizeof listening);
    int error = errno;
    // Whether the connection was made, failed or not.
    struct sockaddr_in peer;
    socklen_t size = sizeof peer;
    int connected = getpeername(fd, (struct sockaddr*)&peer, &size) == 0;
    char text[64];
    snprintf(text, sizeof text, "%s%s", result == 0 ? "ok" : error_name(error),
             connected && result != 0 ? ", connected" : "");
    report(entry, text);
    raw_close(fd);
  } else if (strcmp(entry, "close") == 0) {
    int fd = dup(null);
    int result = close(fd);
    int error = errno;
    // Released even when it failed: the number is free again.
    int again = dup(null);
    errno = error;
    report_result(entry, result, 0);
    if (again != fd) report("close", "left the descriptor open");
    raw_close(again);
  } else if (strcmp(entry, "tcsetattr") == 0) {
    int master = -1, terminal = -1;
    struct termios settings;
    if (openpty(&master, &terminal, NULL, NULL, NULL) != 0 ||
        tcgetattr(terminal, &settings) != 0) {
      report(entry, "no terminal");
    } else {
      report_result(entry, tcsetattr(terminal, TCSANOW, &settings), 0);
    }
    raw_close(master);
    raw_close(terminal);
  } else if (strcmp(entry, "tcdrain") == 0 ||
             strcmp(entry, "ioctl-drain") == 0 ||
             strcmp(entry, "ioctl-get") == 0) {
    // tcdrain, by the C library or by the ioctl the programs make; and an
    // ioctl of another request, which no tcdrain rule counts.
    int master = -1, terminal = -1;
    struct termios settings;
    if (openpty(&master, &terminal, NULL, NULL, NULL) != 0) {
      report(entry, "no terminal");
    } else if (strcmp(entry, "tcdrain") == 0) {
      report_result(entry, tcdrain(terminal), 0);
    } else if (strcmp(entry, "ioctl-drain") == 0) {
      report_result(entry, ioctl(terminal, TCSBRK, 1), 0);
    } else {
      report_result(entry, ioctl(terminal, TCGETS, &settings), 0);
    }
    raw_close(master);
    raw_close(terminal);
  } else if (strcmp(entry, "fork") == 0) {
    pid_t child = fork();
    if (child == 0) _exit(0);
    report_result(entry, child, 0);
    if (child > 0) syscall(SYS_wait4, child, NULL, 0, NULL);
  } else if (strcmp(entry, "waitpid") == 0) {
    pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    pid_t done = waitpid(child, &status, 0);
    report_result(entry, done, 0);
    if (done != child) syscall(SYS_wait4, child, NULL, 0, NULL);
  } else if (strcmp(entry, "splice") == 0) {
    // From a pipe that holds the bytes, into /dev/null.
    int ends[2];
    syscall(SYS_pipe2, ends, 0);
    syscall(SYS_write, ends[1], bytes, count);
    report_result(entry, splice(ends[0], NULL, null, NULL, count, 0), 1);
    raw_close(ends[0]);
    raw_close(ends[1]);
  } else if (strcmp(entry, "pipe2") == 0) {
    int ends[2] = {-1, -1};
    report_result(entry, pipe2(ends, O_CLOEXEC), 0);
    raw_close(ends[0]);
    raw_close(ends[1]);
  } else if (strcmp(entry, "dup2") == 0) {
    int spare = (int)syscall(SYS_dup, null);
    report_result(entry, dup2(null, spare), 0);
    raw_close(spare);
  } else if (strcmp(entry, "signalfd") == 0) {
    sigset_t none;
    sigemptyset(&none);
    int fd = signalfd(-1, &none, SFD_CLOEXEC);
    report_result(entry, fd, 0);
    raw_close(fd);
  } else if (strcmp(entry, "lpstatus") == 0) {
    // A parallel port's status lines (LPGETSTATUS), asked of /dev/null.
    int lines = 0;
    if (ioctl(null, 0x060b, &lines) < 0) {
      report(entry, error_name(errno));
    } else {
      char text[16];
      snprintf(text, sizeof text, "0x%02x", lines);
      report(entry, text);
    }
  } else if (strcmp(entry, "lseek") == 0 || strcmp(entry, "lseek64") == 0) {
    long result = entry[5] == '6' ? (long)lseek64(null, 0, SEEK_SET)
                                  : (long)lseek(null, 0, SEEK_SET);
    report_result(entry, result, 1);
  } else if (strcmp(entry, "setgroups") == 0) {
    // The groups it has: only root may set them, even so.
    gid_t groups[64];
    int size = getgroups(64, groups);
    report_result(entry, setgroups(size < 0 ? 0 : (size_t)size, groups), 0);
  } else if (strcmp(entry, "setgid") == 0) {
    report_result(entry, setgid(getgid()), 0);
  } else if (strcmp(entry, "setuid") == 0) {
    report_result(entry, setuid(getuid()), 0);
  } else if (strncmp(entry, "child-", 6) == 0 ||
             strncmp(entry, "grandchild-", 11) == 0) {
    // In a child, or in its child; the report is the call's.
    int grand = entry[0] == 'g';
    pid_t child = fork();
    if (child == 0) {
      shown_prefix = grand ? "grandchild-" : "child-";
      if (grand) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
          probe(entry + 11, count);
          _exit(0);
        }
        syscall(SYS_wait4, grandchild, NULL, 0, NULL);
      } else {
        probe(entry + 6, count);
      }
      _exit(0);
    }
    syscall(SYS_wait4, child, NULL, 0, NULL);
  } else if (strncmp(entry, "exec-", 5) == 0) {
    // The probe run again, by a child, for the one call.
    pid_t child = fork();
    if (child == 0) {
      char self[4096];
      long size = syscall(SYS_readlinkat, AT_FDCWD, "/proc/self/exe", self,
                          sizeof self - 1);
      if (size > 0) {
        self[size] = '\0';
        // Its reports say where they come from.
        char* const arguments[] = {self, "--exec", (char*)entry + 5, NULL};
        execv(self, arguments);
      }
      _exit(1);
    }
    syscall(SYS_wait4, child, NULL, 0, NULL);
  } else {
    report(entry, "unknown");
  }
  raw_close(null);
}

int main(int argc, char** argv) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  socklen_t size = sizeof listening;
  listening.sin_family = AF_INET;
  listening.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0 || listener < 0 ||
      bind(listener, (struct sockaddr*)&listening, sizeof listening) != 0 ||
      listen(listener, 64) != 0 ||
      getsockname(listener, (struct sockaddr*)&listening, &size) != 0) {
    report("setup", strerror(errno));
    return 1;
  }
  int first = 1;
  if (argc > 1 && strcmp(argv[1], "--exec") == 0) {
    shown_prefix = "exec-";
    first = 2;
  }
  for (int i = first; i < argc; ++i) {
    // ENTRY or ENTRY=COUNT, the bytes to write, send or read.
    char* equals = strchr(argv[i], '=');
    size_t count = 10;
    if (equals != NULL) {
      *equals = '\0';
      count = (size_t)strtoul(equals + 1, NULL, 10);
    }
    probe(argv[i], count);
  }
  return 0;
}
