/*
 * Runs the application's server as a child process and drives it from outside, by sub-commands,
 * IPP requests and plain HTTP. The port and the folder, both chosen at construction, tie these
 * together: start() hands them to the server, run() names the folder to a sub-command, and Ask()
 * and web_page() connect to the port. start() has to succeed before the server is asked for
 * something, and the file size limit and the faults count only when set before it. The waits poll
 * the same calls a test makes, and failure() adds the end of the log to what went wrong.
 */
#include "printer_app/testing/app_instance.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "testing/fake_printer.h"

namespace printer_app::test {
namespace {

// Probes with a bare TCP connection that is closed at once, so true means that something listens
// on the port, not that a request would succeed.
bool Answers(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool connected =
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return connected;
}

}  // namespace

const std::string& AppBinary() {
  static const std::string binary = PRINTER_SETUP_APP_BINARY;
  return binary;
}

// Only settles the folder's path and the port; no process runs until start().
AppInstance::AppInstance(std::vector<std::string> server_options,
                         bool open_parent)
    : server_options_(std::move(server_options)) {
  // Mode 0711 lets others pass through to a name they know, but not list the folder.
  if (open_parent) chmod(parent_.path().c_str(), 0711);
  folder_ = parent_.path("instance");
  port_ = std::stoi(printer_testing::unused_port());
}

AppInstance::~AppInstance() {
  // The members, the temporary folder among them, are destroyed after this body, so the server has
  // ended before its folder goes. The result of stop() is dropped: a test that cares how the
  // server ends calls stop() itself.
  if (server_) stop();
}

std::string AppInstance::system_uri() const {
  return "ipp://localhost:" + std::to_string(port_) + "/ipp/system";
}

std::string AppInstance::printer_uri(const std::string& printer) const {
  return "ipp://localhost:" + std::to_string(port_) + "/ipp/print/" + printer;
}

// Read anew at each call, which is what lets wait_for_log() poll it. The path is the log-file that
// start() names, beside the instance's folder rather than in it.
std::string AppInstance::log() const {
  return printer_testing::read_file(parent_.path("log"));
}

::testing::AssertionResult AppInstance::failure(const std::string& what) const {
  std::string text = log();
  // Keeps the last 4000 bytes: of a log of 10000, those from 6000 on.
  if (text.size() > 4000) text = text.substr(text.size() - 4000);
  return ::testing::AssertionFailure() << what << "\nthe instance's log:\n"
                                       << text;
}

::testing::AssertionResult AppInstance::start() {
  printer_testing::Program program{
      AppBinary(),
      {"server", "-o", "server-port=" + std::to_string(port_), "-o",
       "spool-directory=" + folder_, "-o", "log-file=" + parent_.path("log"),
       "-o", "log-level=info"}};
  for (const std::string& option : server_options_) {
    program.arguments.push_back("-o");
    program.arguments.push_back(option);
  }
  if (unlimited_) program.file_size_limit = 0;
  program.faults = faults_;
  printer_testing::RunOptions options;
  // Ten minutes, since the server runs on after start() returns, while the test works with it.
  options.deadline_seconds = 600;
  server_ = std::make_unique<printer_testing::RunningProgram>(program, options);
  if (!server_->started()) return failure("the server did not start");
  // The wait also stops when the process is a zombie, so a server that exits early, over a refused
  // option say, is reported without waiting out the deadline. The second Answers() then tells the
  // two outcomes apart.
  if (!printer_testing::eventually([&] {
        return Answers(port_) ||
               printer_testing::process_state(server_->pid()) == 'Z';
      }) ||
      !Answers(port_)) {
    printer_testing::RunResult end = server_->wait_for_end();
    // With server_ empty, pid() gives -1 and stop() has nothing to signal.
    server_.reset();
    return failure("the server does not answer on port " +
                   std::to_string(port_) + "; it ended with " +
                   std::to_string(end.status) + ": " + end.err);
  }
  return ::testing::AssertionSuccess();
}

// Check for -1 before handing this to kill(), which takes -1 as every process the caller may
// signal.
pid_t AppInstance::pid() const { return server_ ? server_->pid() : -1; }

::testing::AssertionResult AppInstance::stop() {
  // No server counts as stopped, so a second stop(), or the destructor after a test's own, does no
  // harm.
  if (!server_) return ::testing::AssertionSuccess();
  kill(server_->pid(), SIGTERM);
  printer_testing::RunResult end = server_->wait_for_end();
  server_.reset();
  // Looked at before the status, which tells something only of a server that ended by itself or by
  // the signal.
  if (end.timed_out) return failure("the server did not end after SIGTERM");
  if (end.status != 0)
    return failure("the server ended with " + std::to_string(end.status) +
                   ": " + end.err);
  return ::testing::AssertionSuccess();
}

printer_testing::RunResult AppInstance::run(
    std::vector<std::string> arguments,
    const printer_testing::RunOptions& options) const {
  // The folder is what leads a sub-command to this instance rather than to another one on the
  // machine.
  arguments.push_back("-o");
  arguments.push_back("spool-directory=" + folder_);
  return printer_testing::run_program({AppBinary(), arguments}, options);
}

::testing::AssertionResult AppInstance::add_printer(
    const std::string& name, const std::string& driver,
    const std::string& device_uri) const {
  printer_testing::RunResult added =
      run({"add", "-d", name, "-m", driver, "-v", device_uri});
  if (added.status != 0)
    return failure("add " + name + " (" + driver + ", " + device_uri +
                   ") ended with " + std::to_string(added.status) + ": " +
                   added.err);
  return ::testing::AssertionSuccess();
}

// Reads the id from the sub-command's output, which has to start with the printer's name and a
// hyphen: for printer "lp", "lp-12" and a newline give 12, as stoi stops at the first character
// that is no digit.
int AppInstance::submit(const std::string& printer, const std::string& file,
                        const std::vector<std::string>& options) const {
  std::vector<std::string> arguments{"submit", "-d", printer};
  for (const std::string& option : options) {
    arguments.push_back("-o");
    arguments.push_back(option);
  }
  arguments.push_back(file);
  printer_testing::RunResult submitted = run(arguments);
  std::string prefix = printer + "-";
  if (submitted.status != 0 || submitted.out.rfind(prefix, 0) != 0) {
    ADD_FAILURE() << failure("submit of " + file + " to " + printer +
                             " ended with " + std::to_string(submitted.status) +
                             ": " + submitted.out + submitted.err)
                         .message();
    return -1;
  }
  return std::stoi(submitted.out.substr(prefix.size()));
}

// The caller owns the response and must ippDelete() it. The request needs no freeing here, since
// cupsDoRequest() and cupsDoFileRequest() free it themselves. The connection is IPv4, as in
// Answers(), and is given up after 30000 ms.
ipp_t* AppInstance::Ask(const std::string& printer, ipp_op_t operation,
                        const std::function<void(ipp_t*)>& add,
                        const std::string& file) const {
  http_t* http = httpConnect2("localhost", port_, nullptr, AF_INET,
                              HTTP_ENCRYPTION_IF_REQUESTED, 1, 30000, nullptr);
  if (http == nullptr) return nullptr;
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               printer_uri(printer).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name",
               nullptr, "root");
  // Called after the operation attributes, so that job attributes it adds follow them, in the
  // order of groups IPP requires.
  add(request);
  std::string resource = "/ipp/print/" + printer;
  ipp_t* response =
      file.empty()
          ? cupsDoRequest(http, request, resource.c_str())
          : cupsDoFileRequest(http, request, resource.c_str(), file.c_str());
  httpClose(http);
  return response;
}

IppAnswer AppInstance::print_job(
    const std::string& printer, const std::string& format,
    const std::string& file,
    const std::function<void(ipp_t*)>& attributes) const {
  IppAnswer answer;
  ipp_t* response = Ask(
      printer, IPP_OP_PRINT_JOB,
      [&](ipp_t* request) {
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE,
                     "document-format", nullptr, format.c_str());
        if (attributes) attributes(request);
      },
      file);
  // cupsLastError() tells of this thread's latest request, so it is read before another one is
  // made. A null response needs no check of its own: the ipp calls below accept it, find nothing
  // in it, and job_id stays 0.
  answer.status = cupsLastError();
  for (ipp_attribute_t* attribute = ippFirstAttribute(response);
       attribute != nullptr; attribute = ippNextAttribute(response)) {
    // The separators between groups are attributes without a name, hence the check for nullptr.
    if (ippGetGroupTag(attribute) == IPP_TAG_UNSUPPORTED_GROUP &&
        ippGetName(attribute) != nullptr)
      answer.unsupported.push_back(ippGetName(attribute));
  }
  if (ipp_attribute_t* id =
          ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
    answer.job_id = ippGetInteger(id, 0);
  ippDelete(response);
  return answer;
}

// The printer's URI and the job-id together name the job. An attribute missing from the answer
// leaves its field at the default, so state 0 means that nothing was learned.
JobEnd AppInstance::job(const std::string& printer, int id) const {
  JobEnd state;
  ipp_t* response =
      Ask(printer, IPP_OP_GET_JOB_ATTRIBUTES, [&](ipp_t* request) {
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id",
                      id);
      });
  if (ipp_attribute_t* attribute =
          ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
    state.state = ippGetInteger(attribute, 0);
  if (ipp_attribute_t* attribute =
          ippFindAttribute(response, "job-state-message", IPP_TAG_TEXT))
    state.message = ippGetString(attribute, 0, nullptr);
  if (ipp_attribute_t* attribute =
          ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD)) {
    // Two values "a" and "b" become "a,b"; a single one has no comma.
    for (int i = 0; i < ippGetCount(attribute); ++i)
      state.reasons +=
          std::string(i > 0 ? "," : "") + ippGetString(attribute, i, nullptr);
  }
  ippDelete(response);
  return state;
}

std::string AppInstance::printer_state_reasons(
    const std::string& printer) const {
  ipp_t* response =
      Ask(printer, IPP_OP_GET_PRINTER_ATTRIBUTES, [](ipp_t* request) {
        // Asks for this one attribute, to keep the answer small when it is polled.
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
                     "requested-attributes", nullptr, "printer-state-reasons");
      });
  std::string reasons;
  if (ipp_attribute_t* attribute = ippFindAttribute(
          response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
    for (int i = 0; i < ippGetCount(attribute); ++i)
      reasons +=
          std::string(i > 0 ? "," : "") + ippGetString(attribute, i, nullptr);
  }
  ippDelete(response);
  return reasons;
}

::testing::AssertionResult AppInstance::wait_for_printer_reasons(
    const std::string& printer, const std::string& reasons) const {
  // Kept outside the lambda so that the failure can show what the last poll saw. The comparison is
  // of the whole string, order included: "a,b" does not match "b,a".
  std::string now;
  if (printer_testing::eventually([&] {
        now = printer_state_reasons(printer);
        return now == reasons;
      }))
    return ::testing::AssertionSuccess();
  return failure("the printer-state-reasons of " + printer + " never were " +
                 reasons + "; they are " + now);
}

::testing::AssertionResult AppInstance::wait_for_job_end(
    const std::string& printer, int id, JobEnd& end) const {
  // The ended states are the highest, 7 to 9, so one comparison covers them, and the 0 of an
  // unanswered request goes on waiting. Success says only that the job ended; the caller reads in
  // end.state how. After a failure end holds the last poll's state.
  if (printer_testing::eventually([&] {
        end = job(printer, id);
        return end.state >= IPP_JSTATE_CANCELED;
      }))
    return ::testing::AssertionSuccess();
  return failure("job " + std::to_string(id) + " of " + printer +
                 " did not end; its state is " + std::to_string(end.state) +
                 " (" + end.message + ")");
}

// Speaks HTTP over a plain socket, so that the status line and the headers stay in the result for
// a test to check.
std::string AppInstance::web_page(const std::string& path) const {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port_));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string page;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ==
      0) {
    // "Connection: close" makes the server close after its answer; without it the read loop below
    // would wait on a connection kept open.
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: localhost:" +
                          std::to_string(port_) +
                          "\r\nConnection: close\r\n\r\n";
    if (write(fd, request.data(), request.size()) ==
        static_cast<ssize_t>(request.size())) {
      char buffer[65536];
      ssize_t got;
      while ((got = read(fd, buffer, sizeof(buffer))) > 0)
        page.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(fd);
  return page;
}

::testing::AssertionResult AppInstance::wait_for_log(
    const std::string& text) const {
  // Searches the whole log, so text written before this call counts too.
  if (printer_testing::eventually(
          [&] { return log().find(text) != std::string::npos; }))
    return ::testing::AssertionSuccess();
  return failure("the log never said '" + text + "'");
}

}  // namespace printer_app::test
