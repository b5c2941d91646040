/*
 * Carries out one run of a print backend: the device listing, the usage line or a job. RunBackend
 * picks by argc and hands a job to a Job object, whose steps return kBackendOk to go on or the
 * exit status to end with. The steps share its fields, so their order is fixed: the queue's URI
 * names the printer's backend, which is started and left waiting before root is given up and the
 * job's own data is read. Only then is it let run, and SendCopies feeds it the codes and the
 * document.
 */
#include "print_backend/job_run.h"

#include <fcntl.h>
#include <unistd.h>

#include "device_io/descriptor.h"
#include "device_io/diagnostic.h"
#include "print_backend/device_uri.h"
#include "print_backend/job_options.h"

namespace print_backend {
namespace {

// One job's run, step by step; each step's fault ends it with the
// server's status for that fault.
class Job {
 public:
  // codes, system and argv are only referred to and must outlive the Job. argv_[1] to argv_[5]
  // have to exist, and argv_[6] when Run is told there is a file; RunBackend's check of argc sees
  // to that.
  Job(JobCodes& codes, JobSystem& system, char** argv)
      : codes_(codes), system_(system), argv_(argv) {}

  // A fault in the first two steps returns at once, since nothing has been started yet. Once
  // StartPrinter has succeeded a process is waiting, so each way out has to abandon it or, after
  // it was let run, finish it.
  int Run(bool with_file) {
    if (int status = ReadQueue(); status != kBackendOk) return status;
    if (int status = FindPrinter(); status != kBackendOk) return status;
    if (int status = StartPrinter(); status != kBackendOk) return status;
    // The rest is the job's, and read without root.
    if (int status = ReadJob(with_file); status != kBackendOk) {
      system_.AbandonPrinterBackend();
      return status;
    }
    if (Reason why; !system_.LetPrinterBackendRun(why)) {
      system_.AbandonPrinterBackend();
      SayError(why.view());
      return kBackendFailed;
    }
    return SendCopies();
  }

 private:
  void SayError(std::string_view text) {
    device_io::DiagnosticLine line("ERROR");
    line.Text(": ").Text(text);
    system_.WriteStandardError(line.Finish());
  }

  // "ERROR: what 'typed'detail in wherename", with what came from
  // outside escaped.
  void SayRefusal(Refusal& why, std::string_view where,
                  std::string_view name = {}) {
    // Adds to the caller's refusal, so why cannot be used again for another line. "unknown word
    // 'dub'" becomes "unknown word 'dub' in the job's option velmark".
    why.Text(" in ").Text(where).Text(name);
    unix_front_end::RefusalText text;
    unix_front_end::RenderRefusal("ERROR", why, "", text);
    system_.WriteStandardError(text.view());
  }

  // The fault and the URI, shown so that no credentials are: the form
  // that takes them safely, when the printer's URI holds them.
  void SayUriFault(UriFault fault, std::string_view queue_uri) {
    if (fault == UriFault::kPrinterHasCredentials) {
      WithOwnCredentials(codes_.name(), uri_, shown_);
    } else {
      HideCredentials(queue_uri, shown_);
    }
    device_io::DiagnosticLine line("ERROR");
    line.Text(": ").Text(UriFaultText(fault)).Text(" ").Quoted(shown_.view());
    if (fault == UriFault::kCredentialsOutOfPlace) {
      line.Text(": they go in this backend's own URI, as ")
          .Text(codes_.name())
          .Text("://USER:PASSWORD@/")
          .Text(codes_.parts_form())
          .Text("/URI, percent-encoded");
    }
    system_.WriteStandardError(line.Finish());
  }

  // A variable that is set but empty counts as not set, so that an empty folder never goes into a
  // path.
  const char* Variable(const char* name, const char* otherwise) {
    const char* value = system_.Variable(name);
    return value != nullptr && *value != '\0' ? value : otherwise;
  }

  // The queue's faults: it is stopped, with the line as its state.
  int ReadQueue() {
    // Read without the helper above, as there is no default for it; an empty value is not caught
    // here but goes on to the parser.
    const char* queue_uri = system_.Variable("DEVICE_URI");
    if (queue_uri == nullptr) {
      SayError("no DEVICE_URI: the server names the queue's device there");
      return kBackendStop;
    }
    UriFault fault =
        ParseDeviceUri(queue_uri, codes_.name(), codes_.uri_parts(), uri_);
    if (fault != UriFault::kNone) {
      SayUriFault(fault, queue_uri);
      return kBackendStop;
    }
    // The credentials count too, since they are put into the URI that the printer's backend gets:
    // one that fits alone can be too long with them.
    if (!PrinterUriFits(uri_.printer, uri_.credentials)) {
      SayError("the printer's device URI is too long");
      return kBackendStop;
    }
    Refusal why;
    // The queue's items are taken here and the job's later in ReadJob, so the job's come after
    // them.
    if (!codes_.TakeQueue(uri_, why)) {
      SayRefusal(why, "the queue's device URI");
      return kBackendStop;
    }
    return kBackendOk;
  }

  int FindPrinter() {
    // Asked once and kept, because FindPrinter and StartPrinter both have to act on the same
    // answer.
    root_ = system_.RunningAsRoot();
    Reason why;
    if (system_.FindPrinterBackend(Variable("CUPS_SERVERBIN", "/usr/lib/cups"),
                                   uri_.printer_scheme, root_, backend_,
                                   why) != BackendFound::kFound) {
      SayError(why.view());
      return kBackendStop;
    }
    // Without root there is no other user to change to, so user_ is left as it was made and the
    // server's folder is not read.
    if (root_ && !system_.ReadServerUser(
                     Variable("CUPS_SERVERROOT", "/etc/cups"), user_, why)) {
      SayError(why.view());
      return kBackendStop;
    }
    return kBackendOk;
  }

  // The printer's backend is started now, as the server would start it,
  // and waits to be let run; then root goes.
  int StartPrinter() {
    // The file, argv_[6], is not among the arguments: the document's bytes reach the printer's
    // backend from SendCopies instead.
    PrinterRun run{
        .backend = &backend_,
        .from_root = root_,
        .user = user_,
        .printer_uri = uri_.printer,
        .credentials = uri_.credentials,
        .job_arguments = {argv_[1], argv_[2], argv_[3], argv_[4], argv_[5]}};
    Reason why;
    if (!system_.StartPrinterBackend(run, why)) {
      SayError(why.view());
      return kBackendFailed;
    }
    // Root goes only after the start, which may need it to run the printer's backend as another
    // user, or as root. When it cannot be given up, the waiting process is abandoned and the job
    // fails, rather than the rest being read as root.
    if (root_ && !system_.GiveUpRoot(user_)) {
      system_.AbandonPrinterBackend();
      SayError("cannot give up root for the server's user");
      return kBackendFailed;
    }
    return kBackendOk;
  }

  // The job's faults: it is cancelled, and the printer left alone; but a
  // document that cannot be opened fails it.
  int ReadJob(bool with_file) {
    // Checked even when the document comes from standard input, where the number is then set to 1:
    // a "0" cancels the job there as well.
    copies_ = ReadCopies(argv_[4]);
    if (copies_ == 0) {
      device_io::DiagnosticLine line("ERROR");
      line.Text(": no number of copies: ").Quoted(argv_[4]);
      system_.WriteStandardError(line.Finish());
      return kBackendCancel;
    }
    // libcups wants a NUL-ended name, which a string_view does not promise.
    device_io::BoundedText<16> name(codes_.name());
    Refusal why;
    switch (FindJobOption(argv_[5], name.c_str(), option_)) {
      case OptionFound::kAbsent:
        break;
      case OptionFound::kTooLong:
        why.Text("a value longer than it can be");
        SayRefusal(why, "the job's option ", codes_.name());
        return kBackendCancel;
      case OptionFound::kFound:
        // The break leaves the switch once the items are taken; a refusal goes on to the lines
        // below.
        if (codes_.TakeJob(option_.view(), why)) break;
        SayRefusal(why, "the job's option ", codes_.name());
        return kBackendCancel;
    }
    // From standard input, one copy: it cannot be read again.
    if (!with_file) copies_ = 1;
    Reason reason;
    // A null path stands for standard input. Opening comes last, so a job with a bad option is
    // cancelled without its document being touched.
    DocumentFault fault =
        system_.OpenDocument(with_file ? argv_[6] : nullptr, reason);
    if (fault == DocumentFault::kNone) return kBackendOk;
    device_io::DiagnosticLine line("ERROR");
    line.Text(fault == DocumentFault::kNotOpened
                  ? ": cannot open the document"
                  : ": cannot read the document");
    if (with_file) {
      line.Text(" ").Quoted(argv_[6]);
    } else {
      line.Text(" on the standard input");
    }
    system_.WriteStandardError(line.Text(": ").Text(reason.view()).Finish());
    return kBackendFailed;
  }

  // A last copy sent, codes not taken and a cancel all end at FinishPrinterBackend, whose status
  // becomes this program's own. Only a document that cannot be read again fails the job whatever
  // that status is.
  int SendCopies() {
    Reason why;
    for (std::uint32_t copy = 0; copy < copies_; ++copy) {
      if (copy > 0 && !system_.RewindDocument()) {
        why.Set("cannot read the document again for its next copy");
        return FailedToRead(why);
      }
      // Each copy starts with the codes, so that each prints as the first.
      if (!codes_.Send(system_)) break;
      if (!system_.SendDocument(why)) return FailedToRead(why);
      if (system_.Cancelled()) break;
    }
    // Only the reason FinishPrinterBackend gives may be told below.
    why.Clear();
    int status = system_.FinishPrinterBackend(why);
    if (!why.empty()) SayError(why.view());
    return status;
  }

  // The printer's backend is already running, so it is finished and not abandoned. Its status and
  // reason are dropped, as the read fault has been told and decides the outcome.
  int FailedToRead(const Reason& why) {
    SayError(why.view());
    Reason ignored;
    system_.FinishPrinterBackend(ignored);
    return kBackendFailed;
  }

  JobCodes& codes_;
  JobSystem& system_;
  char** argv_;
  DeviceUri uri_;
  ShownUri shown_;
  // Says how the run began: it stays true after root was given up.
  bool root_ = false;
  BackendFile backend_;
  ServerUser user_;
  std::uint32_t copies_ = 0;
  OptionValue option_;
};

}  // namespace

// Nine digits at most reach 999999999, which fits 32 bits, while ten could overflow. The length
// counts leading zeros too: "0010" is 10, but "0000000001" is refused. "0" gives 0, the same as
// text that is no number.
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
    // F_GETFD fails only where the descriptor is not open, so a channel the server did open is
    // left alone. 3 is dealt with before 4, so that the open made for 4 does not land on 3.
    if (fcntl(fd, F_GETFD) >= 0) continue;
    device_io::OwnedFd held(open("/dev/null", O_RDONLY | O_CLOEXEC));
    // open gives the lowest free number. With 0 closed it gives 0, which is then copied to fd; the
    // copy needs its own O_CLOEXEC, as a duplicate does not take that flag over.
    if (held.is_open() && held.get() != fd) {
      dup3(held.get(), fd, O_CLOEXEC);
    } else {
      held.Release();  // in its place already
    }
  }
}

int RunBackend(JobCodes& codes, JobSystem& system, int argc, char** argv) {
  if (argc == 1) {
    system.WriteStandardOutput(codes.device_line());
    return kBackendOk;
  }
  // Six is a job whose document comes on standard input, seven one with a file.
  if (argc != 6 && argc != 7) {
    device_io::DiagnosticLine line("Usage");
    line.Text(": ")
        .Text(codes.name())
        .Text(" job-id user title copies options [file]");
    system.WriteStandardError(line.Finish());
    return kBackendFailed;
  }
  Job job(codes, system, argv);
  return job.Run(argc == 7);
}

}  // namespace print_backend
