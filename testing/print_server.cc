#include "testing/print_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "testing/exec_image.h"
#include "testing/fake_printer.h"

namespace printer_testing {
namespace {

using internal::Clock;

// The ids cupsd is switched to when the tests run as root; otherwise it keeps those of the caller.
constexpr uid_t kPlainUser = 65534;
constexpr gid_t kPlainGroup = 65534;

// Variables through which a CUPS client or the server would take
// settings from outside the test: the server to ask and how, the folders
// of the installation, a default destination, systemd's sockets.
const std::vector<std::string> kCupsVariables = {
    "CUPS_SERVER",
    "CUPS_ENCRYPTION",
    "CUPS_USER",
    "CUPS_ANYROOT",
    "CUPS_EXPIREDCERTS",
    "CUPS_VALIDATECERTS",
    "CUPS_GSSSERVICENAME",
    "IPP_PORT",
    "CUPS_SERVERROOT",
    "CUPS_STATEDIR",
    "CUPS_DATADIR",
    "CUPS_SERVERBIN",
    "CUPS_CACHEDIR",
    "CUPS_REQUESTROOT",
    "CUPS_DOCROOT",
    "LPDEST",
    "PRINTER",
    "LISTEN_FDS",
    "LISTEN_PID",
    "LISTEN_FDNAMES",
    "NOTIFY_SOCKET",
};

// The folder CUPS keeps its backends, filters and helpers in.
std::string server_bin() {
  // The first folder that has a backend folder in it wins; an empty result means that neither has
  // one.
  for (const char* folder : {"/usr/lib/cups", "/usr/libexec/cups"}) {
    if (exists(std::string(folder) + "/backend")) return folder;
  }
  return "";
}

bool running_as_root() { return geteuid() == 0; }

// The user cupsd runs as, and the files it uses belong to.
uid_t server_uid() { return running_as_root() ? kPlainUser : geteuid(); }
gid_t server_gid() { return running_as_root() ? kPlainGroup : getegid(); }

// An id without an entry in the user database is given as its number in text.
std::string user_name(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry != nullptr ? entry->pw_name : std::to_string(uid);
}
std::string group_name(gid_t gid) {
  const group* entry = getgrgid(gid);
  return entry != nullptr ? entry->gr_name : std::to_string(gid);
}

// Whether the user the server runs as may execute path.
bool server_may_execute(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // access() answers for the calling user, which is right only when cupsd runs as that user. For
  // root it would answer for root, so the execute bit for others is read instead.
  if (!running_as_root()) return access(path.c_str(), X_OK) == 0;
  return (info.st_mode & S_IXOTH) != 0;
}

// Changes A to Z alone, so the result does not depend on the locale and other bytes stay as they
// are.
std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return text;
}

// Walks back from the end, counting newlines. For "a\nb\nc\n" and 2 it steps over the final
// newline, counts the one before c and the one before b, and returns "b\nc\n". A text with fewer
// lines is returned whole.
std::string last_lines(const std::string& text, std::size_t lines) {
  std::size_t from = text.size();
  // A last line without its newline counts as one too.
  if (from > 0 && text[from - 1] == '\n') --from;
  for (std::size_t seen = 0; from > 0; --from) {
    if (text[from - 1] == '\n' && ++seen == lines) break;
  }
  return text.substr(from);
}

// A socket bound to a port of 127.0.0.1 that the kernel chose, not
// listening, that another socket with SO_REUSEADDR may still bind and
// listen on; -1 when there is none.
int reserve_port(std::string& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port in address is still 0, which asks the kernel to choose one, and getsockname() then
  // tells which. SO_REUSEADDR has to be set before bind(), and on both sockets, for cupsd to share
  // the port.
  if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return -1;
  }
  port = std::to_string(ntohs(address.sin_port));
  return fd;
}

// True when something accepts a connection on 127.0.0.1:port now.
bool accepts(const std::string& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
  int result;
  do {
    result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  // The connection was only a probe: nothing is sent on it, and cupsd sees a client that leaves at
  // once.
  close(fd);
  return result == 0;
}

}  // namespace

std::string PrivatePrintServer::program_path(const std::string& name) {
  const char* path = getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  // The system's folders come last, so that cupsd is found even when a plain user's PATH lacks the
  // sbin folders, while an earlier match in PATH still wins.
  folders += ":/usr/sbin:/usr/bin:/sbin:/bin";
  std::stringstream list(folders);
  for (std::string folder; std::getline(list, folder, ':');) {
    // In PATH an empty entry stands for the current folder, which is not searched here.
    if (folder.empty()) continue;
    std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// Gives the first missing piece as a sentence to show, or an empty string when the daemon, the
// clients and the socket backend are all there.
std::string PrivatePrintServer::unavailable() {
  if (program_path("cupsd").empty())
    return "cupsd is not installed (Debian's cups-daemon)";
  for (const char* client : {"lp", "lpadmin", "lpstat"}) {
    if (program_path(client).empty())
      return std::string(client) + " is not installed (Debian's cups-client)";
  }
  std::string bin = server_bin();
  if (bin.empty()) return "CUPS has no folder of backends here";
  if (!server_may_execute(bin + "/backend/socket"))
    return "CUPS's socket backend is not installed for " +
           user_name(server_uid()) + " to run (Debian's cups)";
  return "";
}

PrivatePrintServer::PrivatePrintServer(const PrintServerOptions& options)
    : options_(options) {}

PrivatePrintServer::~PrivatePrintServer() {
  ::testing::AssertionResult stopped = stop();
  // A destructor cannot return the result, so a server that had to be killed is recorded as a
  // failure of the running test.
  if (!stopped) ADD_FAILURE() << stopped.message();
  // The reservation outlives stop(), so the port stays taken until here or until the next start().
  if (port_reservation_ >= 0) close(port_reservation_);
}

::testing::AssertionResult PrivatePrintServer::failure(
    const std::string& what) const {
  return ::testing::AssertionFailure() << what << "\nThe end of cupsd's log:\n"
                                       << log_tail();
}

std::string PrivatePrintServer::log_tail(std::size_t lines) const {
  // cupsd.out holds what the child wrote to its standard output and error, which may be the only
  // trace when cupsd ends before it opens error_log. It is shown whole; only error_log is cut to
  // the last lines.
  std::string output = read_file(folder_.path("log/cupsd.out"));
  std::string log = last_lines(read_file(folder_.path("log/error_log")), lines);
  return (output.empty() ? "" : "(its output) " + output + "\n") + log;
}

bool PrivatePrintServer::write_configuration(const std::string& port) {
  std::string root = folder_.path();
  std::string user = user_name(server_uid()), group = group_name(server_gid());
  // Every path the server writes to is in the test's folder. The @SYSTEM
  // group, which CUPS wants to exist, is the server's own group: the
  // machine may have no lpadmin. No certificates are made: the clients
  // connect in plain text on 127.0.0.1.
  std::string files;
  // Each pair becomes one line of cups-files.conf. The ErrorLog path has to stay the one
  // log_tail() reads, and the folders named here are those start() creates.
  for (const auto& [directive, value] :
       {std::pair<const char*, std::string>{"ServerRoot", root + "/conf"},
        {"RequestRoot", root + "/spool"},
        {"CacheDir", root + "/cache"},
        {"StateDir", root + "/state"},
        {"TempDir", root + "/tmp"},
        {"ErrorLog", root + "/log/error_log"},
        {"AccessLog", root + "/log/access_log"},
        {"PageLog", root + "/log/page_log"},
        {"Printcap", root + "/state/printcap"},
        {"ServerKeychain", root + "/conf/ssl"},
        {"CreateSelfSignedCerts", "no"},
        {"User", user},
        {"Group", group},
        {"SystemGroup", group}})
    files += std::string(directive) + " " + value + "\n";
  // Without this line cupsd uses the folder built into it. With backends of the test's own it is
  // sent to the one make_server_bin() has filled by then.
  if (!options_.backends.empty()) files += "ServerBin " + root + "/bin\n";
  // Reached on 127.0.0.1 alone, sharing and browsing nothing (so neither
  // avahi nor a network), and open to its own clients without
  // authentication, which would need the machine's own certificates.
  std::string server =
      "Listen 127.0.0.1:" + port +
      "\n"
      "LogLevel debug\n"
      "Browsing No\n"
      "BrowseLocalProtocols none\n"
      "DefaultShared No\n"
      "WebInterface No\n" +
      (options_.job_kill_delay_seconds > 0
           ? "JobKillDelay " + std::to_string(options_.job_kill_delay_seconds) +
                 "\n"
           : std::string()) +
      "<Policy default>\n"
      "  JobPrivateAccess all\n"
      "  JobPrivateValues none\n"
      "  SubscriptionPrivateAccess all\n"
      "  SubscriptionPrivateValues none\n"
      "  <Limit All>\n"
      "    Order allow,deny\n"
      "    Allow from 127.0.0.1\n"
      "  </Limit>\n"
      "</Policy>\n";
  // Paths and identities go into cups-files.conf, addresses and access rules into cupsd.conf;
  // start() hands cupsd both by name.
  return write_file(folder_.path("conf/cups-files.conf"), files) &&
         write_file(folder_.path("conf/cupsd.conf"), server);
}

bool PrivatePrintServer::make_server_bin(std::string& why) {
  namespace fs = std::filesystem;
  std::string machine = server_bin();
  std::error_code error;
  fs::create_directories(folder_.path("bin/backend"), error);
  // The machine's own, each by a link; the backends one by one, so that
  // ours go beside them.
  for (const fs::directory_entry& entry :
       fs::directory_iterator(machine, error)) {
    std::string name = entry.path().filename();
    // This one is a real folder rather than a link, because files put through a link would land in
    // the machine's own backend folder.
    if (name == "backend") continue;
    fs::create_symlink(entry.path(), folder_.path("bin/" + name), error);
    if (error) break;
  }
  for (const fs::directory_entry& entry :
       fs::directory_iterator(machine + "/backend", error)) {
    if (error) break;
    std::string name = entry.path().filename();
    fs::create_symlink(entry.path(), folder_.path("bin/backend/" + name),
                       error);
    if (error) break;
  }
  for (const auto& [binary, scheme] : options_.backends) {
    if (error) break;
    std::string copy = folder_.path("bin/backend/" + scheme);
    // The name may already be a link to the machine's backend for the same scheme, and copy_file()
    // without an option to overwrite would fail on it. remove() takes away the link, not its
    // target, and a name that does not exist is no error.
    fs::remove(copy, error);
    fs::copy_file(binary, copy, error);
    if (error) break;
    // The server, not root here, runs it as itself.
    fs::permissions(copy, fs::perms(0755), error);
  }
  if (error)
    why = "cannot make the server's folder of binaries: " + error.message();
  return !error;
}

::testing::AssertionResult PrivatePrintServer::start() {
  // Starting a server that already runs changes nothing, so its port and its queues stay.
  if (running()) return ::testing::AssertionSuccess();
  if (folder_.path().empty())
    return ::testing::AssertionFailure() << "no temporary folder for cupsd";
  namespace fs = std::filesystem;
  std::string cupsd = program_path("cupsd");
  if (cupsd.empty())
    return ::testing::AssertionFailure() << "cupsd is not installed";
  std::error_code error;
  // create_directories() accepts folders that exist already, so a start() after a stop() passes
  // here and keeps what they hold.
  for (const char* name :
       {"conf", "spool", "cache", "state", "log", "tmp", "home"}) {
    fs::create_directories(folder_.path(name), error);
    if (error)
      return ::testing::AssertionFailure()
             << "cannot make " << folder_.path(name) << ": " << error.message();
  }
  std::string port;
  // A restart gives up the old port and asks for another, so host_ may differ from one run to the
  // next.
  if (port_reservation_ >= 0) close(port_reservation_);
  port_reservation_ = reserve_port(port);
  if (port_reservation_ < 0)
    return ::testing::AssertionFailure()
           << "no free port on 127.0.0.1: " << strerror(errno);
  std::string why;
  if (!options_.backends.empty() && !make_server_bin(why))
    return ::testing::AssertionFailure() << why;
  if (!write_configuration(port))
    return ::testing::AssertionFailure()
           << "cannot write cupsd's configuration in " << folder_.path("conf");
  // Client calls pass this after -h, and wait_until_listening() cuts the port back out of it after
  // the last colon.
  host_ = "127.0.0.1:" + port;
  if (running_as_root()) {
    // The server's user must reach its folder, and own what it writes.
    fs::permissions(folder_.path(), fs::perms(0755), error);
    // The folders and both configuration files have to exist by now, since what root creates after
    // this walk stays root's. The iterator does not enter linked folders and lchown() changes a
    // link itself, so the machine's files linked under bin keep their owner.
    for (fs::recursive_directory_iterator entry(folder_.path(), error), end;
         !error && entry != end; entry.increment(error)) {
      if (entry->path().filename() == "home") continue;  // the client's
      if (lchown(entry->path().c_str(), kPlainUser, kPlainGroup) != 0)
        return ::testing::AssertionFailure()
               << "chown " << entry->path() << ": " << strerror(errno);
    }
    if (error)
      return ::testing::AssertionFailure()
             << "cannot give cupsd its folder: " << error.message();
  }

  // -f keeps cupsd in the foreground. If it went into the background, pid_ would name a process
  // that ends at once, and neither the waiting nor stop() would concern the real server.
  Program program{.binary = cupsd,
                  .arguments = {"-f", "-c", folder_.path("conf/cupsd.conf"),
                                "-s", folder_.path("conf/cups-files.conf")},
                  .set = {{"LC_ALL", "C"}, {"TMPDIR", folder_.path("tmp")}},
                  .unset = kCupsVariables};
  // The image, the output path and the two values below are prepared before fork(), because the
  // child may not safely allocate memory if another thread held a lock at that moment.
  internal::ExecImage image(program);
  std::string output = folder_.path("log/cupsd.out");
  bool drop_root = running_as_root();
  pid_t parent = getpid();
  pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    sigset_t none;
    // Blocked signals stay blocked across exec. A SIGTERM blocked in the tests would otherwise
    // never reach cupsd, and stop() would run into its deadline.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // An ignored signal stays ignored across exec as well, so the default is put back for cupsd
    // and its backends.
    signal(SIGPIPE, SIG_DFL);
    int in = open("/dev/null", O_RDONLY);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(out, 2) < 0)
      _exit(127);
    // A group of its own, so that its backends can be ended with it.
    setpgid(0, 0);
    // The order matters: once setuid() has given up root, changing the groups would be refused.
    if (drop_root && (setgroups(0, nullptr) != 0 || setgid(kPlainGroup) != 0 ||
                      setuid(kPlainUser) != 0)) {
      internal::report_start_failure(2, "setuid");
      _exit(127);
    }
    // Ends with the tests even when they are killed; set after setuid,
    // which clears it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl() took effect, no signal would come for it. The child then
    // has a new parent, which shows here.
    if (getppid() != parent) _exit(127);
    // Descriptors the tests hold without close-on-exec, such as one end of a pipe, would otherwise
    // stay open as long as cupsd runs.
    close_range(3, ~0U, 0);
    image.exec();
    internal::report_start_failure(2, "execve");
    _exit(127);
  }
  if (child < 0)
    return ::testing::AssertionFailure() << "fork: " << strerror(errno);
  setpgid(child, child);  // so that it holds before a stop, too
  pid_ = child;
  pidfd_ = internal::open_pidfd(child);
  return wait_until_listening();
}

::testing::AssertionResult PrivatePrintServer::wait_until_listening() {
  std::string port = host_.substr(host_.rfind(':') + 1);
  auto deadline = internal::deadline_after(options_.deadline_seconds);
  // The reservation does not listen: what accepts there is cupsd.
  while (!accepts(port)) {
    int status = 0;
    // This collects cupsd if it has ended, after which the kernel may give its number to another
    // process. pid_ is therefore cleared at once, so that nothing later signals a stranger.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      if (pidfd_ >= 0) close(pidfd_);
      pidfd_ = -1;
      return failure("cupsd ended before it listened on " + host_ +
                     ", with status " + std::to_string(exit_status_of(status)));
    }
    // pid_ stays set on this path, as cupsd still runs and is left for stop() to end.
    if (Clock::now() >= deadline)
      return failure("cupsd did not listen on " + host_ + " within " +
                     std::to_string(options_.deadline_seconds) + " seconds");
    // A short pause between tries, which its end cuts short.
    pollfd ended{pidfd_, POLLIN, 0};
    // With a pidfd the wait ends as soon as cupsd does; without one poll() watches nothing and
    // just sleeps, 10 ms at most.
    poll(&ended, pidfd_ >= 0 ? 1 : 0,
         std::min(10, internal::milliseconds_until(deadline)));
  }
  // An open port does not yet prove a working scheduler, so a real client asks once. The exact
  // words can be compared because prepare_client() sets LC_ALL to C.
  RunResult answer = run_client("lpstat", {"-r"});
  if (answer.status != 0 || answer.out != "scheduler is running\n")
    return failure("cupsd on " + host_ +
                   " does not answer lpstat -r: " + answer.out + answer.err);
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult PrivatePrintServer::stop() {
  if (!running()) return ::testing::AssertionSuccess();
  // Only cupsd gets this signal, so that it can end its jobs in its own way before the whole group
  // is killed below.
  kill(pid_, SIGTERM);
  auto deadline = internal::deadline_after(options_.deadline_seconds);
  // Its end is waited for without collecting it, so that its process
  // group stays its own while what is left of it is killed.
  bool ended = false;
  while (!ended) {
    // With WNOHANG, waitid() also returns 0 when nothing has ended yet. si_pid, zeroed here, then
    // stays 0, and this tells the two cases apart.
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info,
               WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_) {
      ended = true;
    } else if (Clock::now() >= deadline) {
      break;
    } else {
      pollfd end{pidfd_, POLLIN, 0};
      // A pidfd becomes readable when the process ends, so one wait may last until the deadline.
      // Without it the loop looks again every 5 ms.
      poll(&end, pidfd_ >= 0 ? 1 : 0,
           pidfd_ >= 0 ? internal::milliseconds_until(deadline) : 5);
    }
  }
  // The minus addresses the process group: backends that cupsd left behind, and cupsd itself if
  // the deadline passed. Without it the waitpid() below could block on a server that ignores
  // SIGTERM.
  kill(-pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  if (pidfd_ >= 0) close(pidfd_);
  pidfd_ = -1;
  if (!ended)
    return failure("cupsd did not end within " +
                   std::to_string(options_.deadline_seconds) +
                   " seconds of SIGTERM, and was killed");
  return ::testing::AssertionSuccess();
}

// Changes the environment of a client, or of a shell that runs one, so that settings from outside
// the test do not reach it. CUPS_SERVERROOT is one of the names the loop erases, so it has to be
// set after the loop.
void PrivatePrintServer::prepare_client(Program& program) const {
  for (const std::string& name : kCupsVariables) {
    program.set.erase(name);
    program.unset.push_back(name);
  }
  // No client.conf, lpoptions or ~/.cups of the machine's; answers in the
  // words the test reads, whatever the user's locale.
  program.set["CUPS_SERVERROOT"] = folder_.path("conf");
  program.set["LC_ALL"] = "C";
  program.set["HOME"] = folder_.path("home");
}

RunResult PrivatePrintServer::run_client(
    const std::string& name, const std::vector<std::string>& args) const {
  // CUPS_SERVER is removed from the environment, so -h is what leads the client to this server and
  // not to the machine's.
  Program program{.binary = program_path(name), .arguments = {"-h", host_}};
  program.arguments.insert(program.arguments.end(), args.begin(), args.end());
  prepare_client(program);
  return run_program(program, {.deadline_seconds = options_.deadline_seconds});
}

QueueResult PrivatePrintServer::add_raw_queue(
    const std::string& queue, const std::string& device_uri) const {
  // -E after -p enables the queue; before it, it would ask for TLS.
  RunResult added =
      run_client("lpadmin", {"-p", queue, "-E", "-v", device_uri, "-m", "raw"});
  QueueResult result;
  result.added = added.status == 0;
  if (!result.added) {
    result.message = "lpadmin -p " + queue + " -m raw ended with status " +
                     std::to_string(added.status) + ": " + added.out +
                     added.err;
    // A refusal of raw queues is told from other failures by that word in what lpadmin printed, in
    // capitals or not. print_job() then skips instead of failing.
    result.raw_refused =
        lower_case(added.out + added.err).find("raw") != std::string::npos;
  }
  return result;
}

::testing::AssertionResult PrivatePrintServer::wait_for_completed_jobs(
    const std::string& queue, std::size_t count) const {
  std::string completed, waiting;
  // lpstat starts each job's line with the queue, a dash and a number. The dash in the comparison
  // keeps jobs of "office2" from counting for "office".
  auto count_jobs = [&](const std::string& listing) {
    std::size_t jobs = 0;
    std::stringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with(queue + "-")) ++jobs;
    return jobs;
  };
  // The waiting jobs are asked for only once enough have completed. Both strings live outside the
  // lambda so that the failure message can show the last answers.
  bool done = eventually(
      [&] {
        completed = run_client("lpstat", {"-W", "completed", "-o", queue}).out;
        if (count_jobs(completed) < count) return false;
        waiting = run_client("lpstat", {"-o", queue}).out;
        return count_jobs(waiting) == 0;
      },
      options_.deadline_seconds);
  // The loop above is content with count or more, but this wants the exact number: with count 1
  // and two completed jobs the result is a failure.
  if (done && count_jobs(completed) == count)
    return ::testing::AssertionSuccess();
  return failure("queue " + queue + " does not have " + std::to_string(count) +
                 " completed jobs and none waiting; completed:\n" + completed +
                 "waiting:\n" + waiting);
}

PrivatePrintServer::PipedJob PrivatePrintServer::print_piped(
    const Program& producer, const std::string& queue,
    const std::string& input_file) const {
  std::string status_file = folder_.path("home/producer-status");
  // Builds "{ producer args <input; echo $? >file; } | lp -h host -d queue -o raw". The shell ends
  // with lp's status, the last in the pipe, so the two statuses arrive by separate ways. Each word
  // that comes from outside goes through shell_word().
  std::string command = "{ " + shell_word(producer.binary);
  for (const std::string& argument : producer.arguments)
    command += " " + shell_word(argument);
  // Without an input file the producer reads /dev/null, so it cannot wait for input from the
  // terminal of the tests.
  command += " <" + shell_word(input_file.empty() ? "/dev/null" : input_file);
  // dash has no pipefail: the producer's status goes through a file.
  command += "; echo $? >" + shell_word(status_file) + "; } | " +
             shell_word(program_path("lp")) + " -h " + shell_word(host_) +
             " -d " + shell_word(queue) + " -o raw";
  // The copy keeps the producer's environment settings, which lp shares because one shell runs
  // both.
  Program shell = producer;
  shell.binary = "/bin/sh";
  shell.arguments = {"-c", command};
  prepare_client(shell);
  PipedJob job;
  job.run = run_program(shell, {.deadline_seconds = options_.deadline_seconds});
  std::string status = read_file(status_file);
  // echo ends the number with a newline. Without one the file is missing or unfinished, and
  // std::stoi(), which throws on an empty string, is not called; producer_status keeps its initial
  // value.
  if (status.ends_with("\n")) job.producer_status = std::stoi(status);
  return job;
}

::testing::AssertionResult PrivatePrintServer::print_job(
    const Program& producer, const std::string& queue,
    const std::string& expected, std::string* skipped,
    const std::string& input_file) const {
  // The printer comes before the queue, because its address becomes the queue's device.
  FakePrinter printer(PrinterBehaviour::kReadAll, {.deadline_seconds = 120});
  if (!printer.ready()) return failure("no fake printer to print to");
  QueueResult added = add_raw_queue(queue, printer.binding());
  if (added.raw_refused) {
    *skipped = added.message;
    // Reports success although nothing was printed: the caller has to look at skipped, which must
    // point to a string.
    return ::testing::AssertionSuccess();
  }
  if (!added.added) return failure("queue " + queue + ": " + added.message);
  PipedJob job = print_piped(producer, queue, input_file);
  // Both are checked because lp may well accept the shortened output of a producer that failed
  // halfway.
  if (job.producer_status != 0 || job.run.status != 0)
    return failure(queue + ": the producer ended with " +
                   std::to_string(job.producer_status) + ", lp with " +
                   std::to_string(job.run.status) + "; " + job.run.err);
  if (!job.run.out.starts_with("request id is " + queue + "-"))
    return failure(queue + ": lp said " + job.run.out);
  if (!job.run.err.empty())
    return failure(queue + ": on standard error: " + job.run.err);
  ::testing::AssertionResult same = same_bytes(expected, printer.received());
  if (!same) return same << "\n" << log_tail();
  // Exactly one completed job is expected, so each call needs a queue name that has had no job on
  // this server.
  return wait_for_completed_jobs(queue, 1);
}

}  // namespace printer_testing
