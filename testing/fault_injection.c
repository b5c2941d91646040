// Loaded with LD_PRELOAD, makes chosen calls of a program fail, so that
// the tests can see what it does when a write is cut short, a close
// reports EIO or a fork finds no memory.
//
//   FAULT_INJECT="write:3:EINTR,close:1+:EIO,send:2:short"
//   FAULT_PROGRAM=velmark
//
// Each rule names a call, which one of them to fail counted from 1 (N+:
// that one and every one after it), and an errno name (or number); short,
// for write, send and splice, does the call with half the bytes, rounded
// up; skip does not make the call and says it succeeded (not for connect,
// close, fork or signalfd, whose success a skip cannot give); late=MS,
// for write, fork and tcdrain, makes the call, then waits MS milliseconds
// before it returns (in the parent, for fork), as a slow system would (a
// serial port that is slow to send what it holds, for tcdrain); slow=MS,
// for copy (copy_file_range, which the programs make through syscall(2)),
// waits MS milliseconds for each MiB the call moved, as a slow disk would.
// A parallel port's status lines (lpstatus, below) have a rule of their
// own.
// Calls are counted per kind: open64, __open_2, openat and the other
// entry points of the hardened build count as open, __read_chk as read,
// __poll_chk as poll, lseek64 as lseek, and the ioctl TCSBRK with a
// nonzero argument (what the programs make for it) as tcdrain. Only a
// process whose name (argv[0]
// without its folder) is FAULT_PROGRAM is affected, when it is set, and
// only one whose executable (/proc/self/exe: its whole path when
// FAULT_EXECUTABLE holds a '/', else its file name) is FAULT_EXECUTABLE,
// when that is set: a print server runs a backend with a URI as argv[0].
// A rule applies to that process itself: what it forks, and the commands
// it starts, run as usual. A rule written "child/CALL:N:ERROR" applies
// instead to every process it forks (and they fork), from the fork until
// it runs another program, each counting its own calls from its fork. A
// close that fails has released the descriptor all the same, as Linux
// does, and a connect that fails with EINTR or EINPROGRESS has begun the
// connection, as those errors say. Rules that cannot be read end the
// program at start-up with status 125 and a line on its standard error.
//
// The wrappers may run in signal handlers and in forked children: they
// count with atomics and call nothing but the C library's
// async-signal-safe functions. The next definitions are looked up at
// load time, before main, and again lazily if a call comes before that.
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

// Not from <sys/socket.h>: its C declarations of connect take a
// transparent union, which a definition cannot repeat.
struct sockaddr;
ssize_t send(int fd, const void* bytes, size_t count, int flags);
int connect(int fd, const struct sockaddr* address, socklen_t size);
// The hardened build's entry points, declared by the headers only there.
ssize_t __read_chk(int fd, void* bytes, size_t count, size_t size);
int __poll_chk(struct pollfd* fds, nfds_t count, int timeout, size_t size);
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int folder, const char* path, int flags);

enum call {
  kWrite,
  kSend,
  kRead,
  kPoll,
  kOpen,
  kConnect,
  kClose,
  kTcsetattr,
  kFork,
  kWaitpid,
  kCopy,  // copy_file_range, made through syscall(2)
  kSplice,
  kPipe2,
  kDup2,
  kSignalfd,
  kLseek,
  kSetgroups,
  kSetgid,
  kSetuid,
  kTcdrain,  // ioctl(TCSBRK) with a nonzero argument, as tcdrain makes it
  kLpStatus,  // ioctl's LPGETSTATUS
  kCalls
};
static const char* const kCallNames[kCalls] = {
    "write",     "send",  "read",      "poll",   "open",   "connect", "close",
    "tcsetattr", "fork",  "waitpid",   "copy",   "splice", "pipe2",   "dup2",
    "signalfd",  "lseek", "setgroups", "setgid", "setuid", "tcdrain",
    "lpstatus"};

enum entry {
  kWriteEntry,
  kSendEntry,
  kReadEntry,
  kReadChkEntry,
  kPollEntry,
  kPollChkEntry,
  kOpenEntry,
  kOpen64Entry,
  kOpen2Entry,
  kOpen64_2Entry,
  kOpenatEntry,
  kOpenat64Entry,
  kOpenat2Entry,
  kConnectEntry,
  kCloseEntry,
  kTcsetattrEntry,
  kForkEntry,
  kWaitpidEntry,
  kSyscallEntry,
  kSpliceEntry,
  kPipe2Entry,
  kDup2Entry,
  kSignalfdEntry,
  kLseekEntry,
  kLseek64Entry,
  kSetgroupsEntry,
  kSetgidEntry,
  kSetuidEntry,
  kIoctlEntry,
  kTcdrainEntry,
  kEntries
};
static const char* const kEntryNames[kEntries] = {
    "write",      "send",     "read",       "__read_chk", "poll",
    "__poll_chk", "open",     "open64",     "__open_2",   "__open64_2",
    "openat",     "openat64", "__openat_2", "connect",    "close",
    "tcsetattr",  "fork",     "waitpid",    "syscall",    "splice",
    "pipe2",      "dup2",     "signalfd",   "lseek",      "lseek64",
    "setgroups",  "setgid",   "setuid",     "ioctl",      "tcdrain"};

enum { kMaxRules = 32 };
struct rule {
  enum call call;
  int in_child;  // in the processes forked, not the process itself
  unsigned long nth;
  int onwards;         // every call from the nth on
  int shorten;         // a short write rather than a failure
  int skip;            // no call, and success
  unsigned long late;  // milliseconds to wait after the call
  unsigned long slow;  // milliseconds to wait for each MiB it moved
  int error;
  int lp_status;         // lpstatus: the lines it reads, or -1
  char while_file[256];  // lpstatus: only while this file exists
};
static struct rule rules[kMaxRules];
static int rule_count;
static int active;   // the rules apply to this program
static pid_t owner;  // the process they apply to
// A process forked from it (or from one of those), which its child rules
// apply to until it runs another program; 0 in the process itself.
static pid_t forked;
static unsigned long counts[kCalls];  // this process's own
static void* next[kEntries];

static void say(const char* text) { syscall(SYS_write, 2, text, strlen(text)); }

static void refuse(const char* rules_text, const char* why) {
  say("fault injection: FAULT_INJECT=\"");
  say(rules_text);
  say("\": ");
  say(why);
  say("\n");
  _exit(125);
}

static void* next_definition(enum entry entry) {
  void* found = __atomic_load_n(&next[entry], __ATOMIC_ACQUIRE);
  if (found == NULL) {
    found = dlsym(RTLD_NEXT, kEntryNames[entry]);
    __atomic_store_n(&next[entry], found, __ATOMIC_RELEASE);
  }
  return found;
}

// What to do with this call; *error is the errno of a failure, or the
// milliseconds of a late return.
enum verdict { kPass, kFail, kShort, kSkip, kLate, kSlow, kStatus };
static enum verdict judge(enum call call, int* error) {
  if (!__atomic_load_n(&active, __ATOMIC_ACQUIRE)) return kPass;
  pid_t self = (pid_t)syscall(SYS_getpid);
  int in_child = self == forked;
  if (self != owner && !in_child) return kPass;
  unsigned long n = __atomic_add_fetch(&counts[call], 1, __ATOMIC_RELAXED);
  for (int i = 0; i < rule_count; ++i) {
    const struct rule* r = &rules[i];
    if (r->call != call || r->in_child != in_child ||
        !(n == r->nth || (r->onwards && n > r->nth)))
      continue;
    if (r->lp_status >= 0) {
      if (r->while_file[0] != '\0' &&
          syscall(SYS_faccessat, AT_FDCWD, r->while_file, F_OK, 0) != 0)
        continue;
      *error = r->lp_status;
      return kStatus;
    }
    if (r->shorten) return kShort;
    if (r->skip) return kSkip;
    if (r->late > 0) {
      *error = (int)r->late;
      return kLate;
    }
    if (r->slow > 0) {
      *error = (int)r->slow;
      return kSlow;
    }
    *error = r->error;
    return kFail;
  }
  return kPass;
}

struct error_name {
  const char* name;
  int code;
};
static const struct error_name kErrors[] = {
    {"EPERM", EPERM},
    {"ENOENT", ENOENT},
    {"ESRCH", ESRCH},
    {"EINTR", EINTR},
    {"EIO", EIO},
    {"ENXIO", ENXIO},
    {"E2BIG", E2BIG},
    {"EBADF", EBADF},
    {"ECHILD", ECHILD},
    {"EAGAIN", EAGAIN},
    {"EWOULDBLOCK", EWOULDBLOCK},
    {"ENOMEM", ENOMEM},
    {"EACCES", EACCES},
    {"EFAULT", EFAULT},
    {"EBUSY", EBUSY},
    {"EEXIST", EEXIST},
    {"ENODEV", ENODEV},
    {"ENOTDIR", ENOTDIR},
    {"EISDIR", EISDIR},
    {"EINVAL", EINVAL},
    {"ENFILE", ENFILE},
    {"EMFILE", EMFILE},
    {"ENOTTY", ENOTTY},
    {"ETXTBSY", ETXTBSY},
    {"EFBIG", EFBIG},
    {"ENOSPC", ENOSPC},
    {"ESPIPE", ESPIPE},
    {"EROFS", EROFS},
    {"EPIPE", EPIPE},
    {"ENAMETOOLONG", ENAMETOOLONG},
    {"ENOSYS", ENOSYS},
    {"ELOOP", ELOOP},
    {"EDQUOT", EDQUOT},
    {"ENOBUFS", ENOBUFS},
    {"EADDRNOTAVAIL", EADDRNOTAVAIL},
    {"ENETDOWN", ENETDOWN},
    {"ENETUNREACH", ENETUNREACH},
    {"ECONNABORTED", ECONNABORTED},
    {"ECONNRESET", ECONNRESET},
    {"ENOTCONN", ENOTCONN},
    {"ETIMEDOUT", ETIMEDOUT},
    {"ECONNREFUSED", ECONNREFUSED},
    {"EHOSTUNREACH", EHOSTUNREACH},
    {"EALREADY", EALREADY},
    {"EINPROGRESS", EINPROGRESS},
};

// A field of a rule: the text from *at up to the next stop character.
static size_t field(const char* at, char stop) {
  size_t size = 0;
  while (at[size] != '\0' && at[size] != stop && at[size] != ',') ++size;
  return size;
}

static int same(const char* text, size_t size, const char* word) {
  return strlen(word) == size && strncmp(text, word, size) == 0;
}

static int number(const char* text, size_t size, unsigned long* value) {
  if (size == 0 || size > 9) return 0;
  *value = 0;
  for (size_t i = 0; i < size; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    *value = *value * 10 + (unsigned long)(text[i] - '0');
  }
  return 1;
}

// A parallel port's status lines, as a printer in each state drives them
// (linux/lp.h's bits: 0x80 not busy, 0x40 ACK, 0x20 paper out, 0x10
// selected, 0x08 no error): out of paper and off line, the error line is
// low too.
struct lp_state {
  const char* name;
  int lines;
};
static const struct lp_state kLpStates[] = {
    {"paper-out", 0x30},
    {"offline", 0x40},
    {"error", 0x50},
};

// lpstatus:N:STATE[@FILE]: LPGETSTATUS reads the lines of STATE, on any
// descriptor, the port's own as a FIFO's; with @FILE only while FILE
// exists, so that a test puts the paper back by removing it. Otherwise
// the call is made.
static void read_lp_status(const char* text, const char* at, size_t size,
                           struct rule* r) {
  size_t state = 0;
  while (state < size && at[state] != '@') ++state;
  for (size_t i = 0; i < sizeof kLpStates / sizeof kLpStates[0]; ++i) {
    if (same(at, state, kLpStates[i].name)) r->lp_status = kLpStates[i].lines;
  }
  if (r->lp_status < 0)
    refuse(text, "lpstatus takes paper-out, offline or error");
  if (state == size) return;
  size_t file = size - state - 1;
  if (file == 0 || file >= sizeof r->while_file)
    refuse(text, "lpstatus's @FILE is empty or too long");
  memcpy(r->while_file, at + state + 1, file);
  r->while_file[file] = '\0';
}

static void read_rules(const char* text) {
  const char* at = text;
  if (*at == '\0') refuse(text, "no rule");
  for (;;) {
    if (rule_count == kMaxRules) refuse(text, "too many rules");
    struct rule* r = &rules[rule_count];
    static const char kChild[] = "child/";
    if (strncmp(at, kChild, sizeof kChild - 1) == 0) {
      r->in_child = 1;
      at += sizeof kChild - 1;
    }
    size_t size = field(at, ':');
    int known = 0;
    for (int call = 0; call < kCalls && !known; ++call) {
      if (same(at, size, kCallNames[call])) {
        r->call = (enum call)call;
        known = 1;
      }
    }
    if (!known) refuse(text, "a rule names a call that is not wrapped");
    at += size;
    if (*at++ != ':') refuse(text, "a rule is not CALL:N:ERROR");
    size = field(at, ':');
    r->onwards = size > 0 && at[size - 1] == '+';
    if (!number(at, size - (size_t)r->onwards, &r->nth) || r->nth == 0)
      refuse(text, "a rule's count is not a number from 1 (or N+)");
    at += size;
    if (*at++ != ':') refuse(text, "a rule is not CALL:N:ERROR");
    size = field(at, ',');
    unsigned long code = 0;
    r->lp_status = -1;
    if (r->call == kLpStatus) {
      read_lp_status(text, at, size, r);
    } else if (same(at, size, "short")) {
      if (r->call != kWrite && r->call != kSend && r->call != kSplice)
        refuse(text, "short is for write, send and splice");
      r->shorten = 1;
    } else if (same(at, size, "skip")) {
      if (r->call == kConnect || r->call == kClose || r->call == kFork ||
          r->call == kCopy || r->call == kSignalfd)
        refuse(text, "skip is not for connect, close, fork, copy or signalfd");
      r->skip = 1;
    } else if (size > 5 && strncmp(at, "late=", 5) == 0) {
      if (r->call != kWrite && r->call != kFork && r->call != kTcdrain)
        refuse(text, "late= is for write, fork and tcdrain");
      if (!number(at + 5, size - 5, &r->late) || r->late == 0)
        refuse(text, "late= takes milliseconds");
    } else if (size > 5 && strncmp(at, "slow=", 5) == 0) {
      if (r->call != kCopy) refuse(text, "slow= is for copy");
      if (!number(at + 5, size - 5, &r->slow) || r->slow == 0)
        refuse(text, "slow= takes milliseconds");
    } else if (number(at, size, &code) && code > 0) {
      r->error = (int)code;
    } else {
      for (size_t i = 0; i < sizeof kErrors / sizeof kErrors[0]; ++i) {
        if (same(at, size, kErrors[i].name)) r->error = kErrors[i].code;
      }
      if (r->error == 0) refuse(text, "a rule's error is not an errno name");
    }
    at += size;
    ++rule_count;
    if (*at == '\0') return;
    if (*at++ != ',' || *at == '\0') refuse(text, "rules are separated by ,");
  }
}

// Whether this process runs the executable named: its whole path, or its
// file name alone.
static int is_executable(const char* name) {
  char path[4096];
  long size = syscall(SYS_readlinkat, AT_FDCWD, "/proc/self/exe", path,
                      sizeof path - 1);
  if (size <= 0) return 0;
  path[size] = '\0';
  const char* file = strrchr(path, '/');
  const char* mine =
      strchr(name, '/') != NULL || file == NULL ? path : file + 1;
  return strcmp(name, mine) == 0;
}

__attribute__((constructor)) static void start(void) {
  for (int entry = 0; entry < kEntries; ++entry)
    next_definition((enum entry)entry);
  const char* text = getenv("FAULT_INJECT");
  const char* program = getenv("FAULT_PROGRAM");
  const char* executable = getenv("FAULT_EXECUTABLE");
  if (text == NULL) return;
  if (program != NULL && *program != '\0' &&
      strcmp(program, program_invocation_short_name) != 0)
    return;
  if (executable != NULL && *executable != '\0' && !is_executable(executable))
    return;
  read_rules(text);
  owner = (pid_t)syscall(SYS_getpid);
  __atomic_store_n(&active, 1, __ATOMIC_RELEASE);
}

// The next definition of function, as a pointer of its own type (ISO C
// has no cast from dlsym's void*).
#define RESOLVE(entry, function, name)         \
  __typeof__(&function) name;                  \
  void* name##_found = next_definition(entry); \
  if (name##_found == NULL) {                  \
    errno = ENOSYS;                            \
    return -1;                                 \
  }                                            \
  memcpy(&name, &name##_found, sizeof name)

// The verdict on this call, and the errno of a failure.
#define JUDGE(call, name) \
  int name##_error = 0;   \
  enum verdict name##_verdict = judge(call, &name##_error)

// Both, and the failure or the skip returned where there is one.
#define NEXT(entry, function, call, name) \
  RESOLVE(entry, function, name);         \
  JUDGE(call, name);                      \
  if (name##_verdict == kFail) {          \
    errno = name##_error;                 \
    return -1;                            \
  }                                       \
  if (name##_verdict == kSkip) return 0

// Waits the milliseconds of a late return, through any signal, as a
// system call that is slow to come back would; errno is kept.
static void sleep_for(long milliseconds) {
  int saved = errno;
  struct timespec left = {milliseconds / 1000,
                          (long)(milliseconds % 1000) * 1000000L};
  while (syscall(SYS_nanosleep, &left, &left) != 0 && errno == EINTR) {
  }
  errno = saved;
}

static void wait_late(enum verdict verdict, int milliseconds) {
  if (verdict == kLate) sleep_for(milliseconds);
}

static size_t half(size_t count) { return count - count / 2; }

ssize_t write(int fd, const void* bytes, size_t count) {
  NEXT(kWriteEntry, write, kWrite, next_write);
  if (next_write_verdict == kShort) count = half(count);
  ssize_t written = next_write(fd, bytes, count);
  wait_late(next_write_verdict, next_write_error);
  return written;
}

ssize_t send(int fd, const void* bytes, size_t count, int flags) {
  NEXT(kSendEntry, send, kSend, next_send);
  if (next_send_verdict == kShort) count = half(count);
  return next_send(fd, bytes, count, flags);
}

ssize_t read(int fd, void* bytes, size_t count) {
  NEXT(kReadEntry, read, kRead, next_read);
  return next_read(fd, bytes, count);
}

ssize_t __read_chk(int fd, void* bytes, size_t count, size_t size) {
  NEXT(kReadChkEntry, __read_chk, kRead, next_read);
  return next_read(fd, bytes, count, size);
}

int poll(struct pollfd* fds, nfds_t count, int timeout) {
  NEXT(kPollEntry, poll, kPoll, next_poll);
  return next_poll(fds, count, timeout);
}

int __poll_chk(struct pollfd* fds, nfds_t count, int timeout, size_t size) {
  NEXT(kPollChkEntry, __poll_chk, kPoll, next_poll);
  return next_poll(fds, count, timeout, size);
}

// The mode argument is there only when the flags create a file.
#define MODE_OF(flags)                \
  mode_t mode = 0;                    \
  if (__OPEN_NEEDS_MODE(flags)) {     \
    va_list rest;                     \
    va_start(rest, flags);            \
    mode = (mode_t)va_arg(rest, int); \
    va_end(rest);                     \
  }

int open(const char* path, int flags, ...) {
  MODE_OF(flags);
  NEXT(kOpenEntry, open, kOpen, next_open);
  return next_open(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  MODE_OF(flags);
  NEXT(kOpen64Entry, open64, kOpen, next_open);
  return next_open(path, flags, mode);
}

int __open_2(const char* path, int flags) {
  NEXT(kOpen2Entry, __open_2, kOpen, next_open);
  return next_open(path, flags);
}

int __open64_2(const char* path, int flags) {
  NEXT(kOpen64_2Entry, __open64_2, kOpen, next_open);
  return next_open(path, flags);
}

int openat(int folder, const char* path, int flags, ...) {
  MODE_OF(flags);
  NEXT(kOpenatEntry, openat, kOpen, next_open);
  return next_open(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  MODE_OF(flags);
  NEXT(kOpenat64Entry, openat64, kOpen, next_open);
  return next_open(folder, path, flags, mode);
}

int __openat_2(int folder, const char* path, int flags) {
  NEXT(kOpenat2Entry, __openat_2, kOpen, next_open);
  return next_open(folder, path, flags);
}

// A connect that fails with EINTR or EINPROGRESS has begun all the same:
// those errors say the connection goes on without the caller.
int connect(int fd, const struct sockaddr* address, socklen_t size) {
  RESOLVE(kConnectEntry, connect, next_connect);
  JUDGE(kConnect, next_connect);
  if (next_connect_verdict != kFail) return next_connect(fd, address, size);
  if (next_connect_error == EINTR || next_connect_error == EINPROGRESS)
    next_connect(fd, address, size);
  errno = next_connect_error;
  return -1;
}

// Linux releases the descriptor even when close fails, so a failed close
// has closed it too.
int close(int fd) {
  RESOLVE(kCloseEntry, close, next_close);
  JUDGE(kClose, next_close);
  int result = next_close(fd);
  if (next_close_verdict != kFail) return result;
  errno = next_close_error;
  return -1;
}

int tcsetattr(int fd, int when, const struct termios* settings) {
  NEXT(kTcsetattrEntry, tcsetattr, kTcsetattr, next_tcsetattr);
  return next_tcsetattr(fd, when, settings);
}

// A child of the process the rules apply to takes its child rules, and
// counts its own calls from here.
pid_t fork(void) {
  NEXT(kForkEntry, fork, kFork, next_fork);
  pid_t child = next_fork();
  if (child == 0 && __atomic_load_n(&active, __ATOMIC_ACQUIRE)) {
    pid_t self = (pid_t)syscall(SYS_getpid);
    if (owner != self) {
      for (int call = 0; call < kCalls; ++call)
        __atomic_store_n(&counts[call], 0, __ATOMIC_RELAXED);
      forked = self;
    }
  }
  if (child != 0) wait_late(next_fork_verdict, next_fork_error);
  return child;
}

pid_t waitpid(pid_t pid, int* status, int options) {
  NEXT(kWaitpidEntry, waitpid, kWaitpid, next_waitpid);
  return next_waitpid(pid, status, options);
}

ssize_t splice(int in, loff_t* in_offset, int out, loff_t* out_offset,
               size_t count, unsigned int flags) {
  NEXT(kSpliceEntry, splice, kSplice, next_splice);
  if (next_splice_verdict == kShort) count = half(count);
  return next_splice(in, in_offset, out, out_offset, count, flags);
}

int pipe2(int ends[2], int flags) {
  NEXT(kPipe2Entry, pipe2, kPipe2, next_pipe2);
  return next_pipe2(ends, flags);
}

int dup2(int from, int to) {
  NEXT(kDup2Entry, dup2, kDup2, next_dup2);
  return next_dup2(from, to);
}

int signalfd(int fd, const sigset_t* signals, int flags) {
  NEXT(kSignalfdEntry, signalfd, kSignalfd, next_signalfd);
  return next_signalfd(fd, signals, flags);
}

off_t lseek(int fd, off_t offset, int whence) {
  NEXT(kLseekEntry, lseek, kLseek, next_lseek);
  return next_lseek(fd, offset, whence);
}

off64_t lseek64(int fd, off64_t offset, int whence) {
  NEXT(kLseek64Entry, lseek64, kLseek, next_lseek);
  return next_lseek(fd, offset, whence);
}

int setgroups(size_t count, const gid_t* groups) {
  NEXT(kSetgroupsEntry, setgroups, kSetgroups, next_setgroups);
  return next_setgroups(count, groups);
}

int setgid(gid_t group) {
  NEXT(kSetgidEntry, setgid, kSetgid, next_setgid);
  return next_setgid(group);
}

int setuid(uid_t user) {
  NEXT(kSetuidEntry, setuid, kSetuid, next_setuid);
  return next_setuid(user);
}

// A terminal's drain, as tcdrain makes it (TCSBRK with a nonzero
// argument: wait until the output queue is empty), is judged as tcdrain,
// a parallel port's LPGETSTATUS by the lpstatus rules; every other request
// goes through as it came.
int ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  RESOLVE(kIoctlEntry, ioctl, next_ioctl);
  enum { kLpGetStatus = 0x060b };  // linux/lp.h
  if (request == kLpGetStatus) {
    JUDGE(kLpStatus, next_lp);
    if (next_lp_verdict != kStatus) return next_ioctl(fd, request, argument);
    memcpy(argument, &next_lp_error, sizeof next_lp_error);
    return 0;
  }
  if (request != TCSBRK || argument == NULL)
    return next_ioctl(fd, request, argument);
  NEXT(kIoctlEntry, ioctl, kTcdrain, next_drain);
  int result = next_drain(fd, request, argument);
  wait_late(next_drain_verdict, next_drain_error);
  return result;
}

int tcdrain(int fd) {
  NEXT(kTcdrainEntry, tcdrain, kTcdrain, next_tcdrain);
  int result = next_tcdrain(fd);
  wait_late(next_tcdrain_verdict, next_tcdrain_error);
  return result;
}

// The program's own system calls by number: only copy_file_range is
// judged; every other number goes through as it came, the wrapper's own
// calls among them.
long syscall(long number, ...) {
  va_list arguments;
  va_start(arguments, number);
  long a[6];
  for (int i = 0; i < 6; ++i) a[i] = va_arg(arguments, long);
  va_end(arguments);
  RESOLVE(kSyscallEntry, syscall, next_syscall);
  if (number != SYS_copy_file_range)
    return next_syscall(number, a[0], a[1], a[2], a[3], a[4], a[5]);
  NEXT(kSyscallEntry, syscall, kCopy, next_copy);
  long moved = next_syscall(number, a[0], a[1], a[2], a[3], a[4], a[5]);
  // A slow disk: the call takes its time for each MiB it moves.
  if (next_copy_verdict == kSlow && moved > 0)
    sleep_for((long)next_copy_error * ((moved + (1L << 20) - 1) >> 20));
  return moved;
}
