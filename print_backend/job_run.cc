#include "print_backend/job_run.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "device_io/diagnostic.h"
#include "print_backend/delivery.h"
#include "print_backend/device_uri.h"
#include "print_backend/job_options.h"

namespace print_backend {
namespace {

// The job's option, held for the run.
OptionValue option;

void WriteOut(std::string_view text) {
  while (!text.empty()) {
    ssize_t done = write(1, text.data(), text.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(done));
  }
}

void SayError(std::string_view text) {
  device_io::DiagnosticLine line("ERROR");
  line.Text(": ").Text(text);
  device_io::WriteStandardError(line.Finish());
}

// "ERROR: what 'typed'detail in where", with what came from outside
// escaped.
void SayRefusal(const Refusal& why, std::string_view where,
                std::string_view name) {
  device_io::DiagnosticLine line("ERROR");
  line.Text(": ").Text(why.what);
  if (why.quoted) line.Text(" ").Quoted(why.typed);
  line.Text(why.detail).Text(" in ").Text(where).Text(name);
  device_io::WriteStandardError(line.Finish());
}

const char* Variable(const char* name, const char* otherwise) {
  const char* value = getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

}  // namespace

std::uint32_t ReadCopies(std::string_view text) {
  if (text.empty() || text.size() > 9) return 0;
  std::uint32_t copies = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    copies = copies * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return copies;
}

void HoldServerChannels() {
  for (int fd : {3, 4}) {
    if (fcntl(fd, F_GETFD) >= 0) continue;
    int held = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (held >= 0 && held != fd) {
      dup3(held, fd, O_CLOEXEC);
      close(held);
    }
  }
}

int RunBackend(JobCodes& codes, int argc, char** argv) {
  if (argc == 1) {
    WriteOut(codes.device_line());
    return kBackendOk;
  }
  if (argc != 6 && argc != 7) {
    device_io::DiagnosticLine line("Usage");
    line.Text(": ")
        .Text(codes.name())
        .Text(" job-id user title copies options [file]");
    device_io::WriteStandardError(line.Finish());
    return kBackendFailed;
  }

  // The queue's faults: it is stopped, with the line as its state.
  const char* queue_uri = getenv("DEVICE_URI");
  if (queue_uri == nullptr) {
    SayError("no DEVICE_URI: the server names the queue's device there");
    return kBackendStop;
  }
  DeviceUri uri;
  UriFault fault =
      ParseDeviceUri(queue_uri, codes.name(), codes.uri_parts(), uri);
  if (fault != UriFault::kNone) {
    // Shown as the server shows a URI: without its credentials.
    static std::array<char, 8192> shown;
    std::string_view text = queue_uri;
    std::size_t size = text.size() <= shown.size()
                           ? WithoutCredentials(text, shown.data())
                           : 0;
    device_io::DiagnosticLine line("ERROR");
    line.Text(": ")
        .Text(UriFaultText(fault))
        .Text(" ")
        .Quoted({shown.data(), size});
    device_io::WriteStandardError(line.Finish());
    return kBackendStop;
  }
  if (!PrinterUriFits(uri.printer)) {
    SayError("the printer's device URI is too long");
    return kBackendStop;
  }
  Refusal why;
  if (!codes.TakeQueue(uri, why)) {
    SayRefusal(why, "the queue's device URI", "");
    return kBackendStop;
  }
  const bool root = geteuid() == 0;
  PrinterBackend backend;
  Message problem;
  if (FindPrinterBackend(Variable("CUPS_SERVERBIN", "/usr/lib/cups"),
                         uri.printer_scheme, root, backend,
                         problem) != BackendFound::kFound) {
    SayError(problem.view());
    return kBackendStop;
  }
  ServerUser user;
  if (root && !ReadServerUser(Variable("CUPS_SERVERROOT", "/etc/cups"), user,
                              problem)) {
    SayError(problem.view());
    return kBackendStop;
  }

  // The printer's backend is started now, as the server would start it,
  // and waits to be let run: the rest is the job's, and read without
  // root.
  Delivery delivery;
  PrinterRun run{
      .backend = &backend,
      .user = user,
      .change_user = root && !backend.as_root,
      .printer_uri = uri.printer,
      .job_arguments = {argv[1], argv[2], argv[3], argv[4], argv[5]}};
  if (!delivery.Prepare(run, problem)) {
    SayError(problem.view());
    return kBackendFailed;
  }
  if (root && !BecomeUser(user)) {
    delivery.Abandon();
    SayError("cannot give up root for the server's user");
    return kBackendFailed;
  }

  // The job's faults: it is cancelled, and the printer left alone.
  std::uint32_t copies = ReadCopies(argv[4]);
  if (copies == 0) {
    delivery.Abandon();
    device_io::DiagnosticLine line("ERROR");
    line.Text(": no number of copies: ").Quoted(argv[4]);
    device_io::WriteStandardError(line.Finish());
    return kBackendCancel;
  }
  device_io::BoundedText<16> name;
  name.Assign(codes.name());
  switch (FindJobOption(argv[5], name.c_str(), option)) {
    case OptionFound::kAbsent:
      break;
    case OptionFound::kTooLong:
      delivery.Abandon();
      SayRefusal({"a value longer than it can be", "", "", false},
                 "the job's option ", codes.name());
      return kBackendCancel;
    case OptionFound::kFound:
      if (!codes.TakeJob(option.view(), why)) {
        delivery.Abandon();
        SayRefusal(why, "the job's option ", codes.name());
        return kBackendCancel;
      }
      break;
  }
  int document = 0;
  if (argc == 7) {
    document = open(argv[6], O_RDONLY | O_CLOEXEC);
    if (document < 0) {
      int error = errno;
      delivery.Abandon();
      device_io::DiagnosticLine line("ERROR");
      line.Text(": cannot open the document ")
          .Quoted(argv[6])
          .Text(": ")
          .Text(strerror(error));
      device_io::WriteStandardError(line.Finish());
      return kBackendFailed;
    }
  } else {
    // From standard input, one copy: it cannot be read again.
    copies = 1;
  }

  delivery.Go();
  bool read_failed = false;
  for (std::uint32_t copy = 0; copy < copies; ++copy) {
    if (copy > 0 && lseek(document, 0, SEEK_SET) != 0) {
      problem.Assign("cannot read the document again for its next copy");
      read_failed = true;
      break;
    }
    // Each copy starts with the codes, so that each prints as the first.
    if (!codes.Send(delivery)) break;
    if (!delivery.SendDocument(document, problem)) {
      read_failed = true;
      break;
    }
    if (delivery.cancelled()) break;
  }
  if (read_failed) {
    SayError(problem.view());
    Message ignored;
    delivery.Finish(ignored);
    return kBackendFailed;
  }
  problem.Clear();
  int status = delivery.Finish(problem);
  if (!problem.empty()) SayError(problem.view());
  return status;
}

}  // namespace print_backend
