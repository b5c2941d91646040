/*
 * Carries out a print job's requests on the real process: environment, effective user, standard
 * streams and the document's descriptor. Starting, feeding and finishing the printer's backend is
 * handed to one Delivery, while settings lookups go to the free functions of the namespace.
 * OpenDocument has to come before SendDocument when the job names a file, because without an open
 * file the standard input is what gets sent.
 */
#include "print_backend/posix_job_system.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "device_io/child_process.h"
#include "device_io/diagnostic.h"
#include "device_io/files_to_print.h"

namespace print_backend {

// The text belongs to the environment, not to the caller, and is null when the variable is unset.
const char* PosixJobSystem::Variable(const char* name) { return getenv(name); }

bool PosixJobSystem::RunningAsRoot() { return geteuid() == 0; }

// The namespace in the call below is needed: the bare name would find this member and call it
// again without end.
BackendFound PosixJobSystem::FindPrinterBackend(std::string_view server_bin,
                                                std::string_view scheme,
                                                bool running_as_root,
                                                BackendFile& backend,
                                                Reason& why) {
  return print_backend::FindPrinterBackend(server_bin, scheme, running_as_root,
                                           backend, why);
}

bool PosixJobSystem::ReadServerUser(std::string_view server_root,
                                    ServerUser& user, Reason& why) {
  return print_backend::ReadServerUser(server_root, user, why);
}

// Only prepares the run; LetPrinterBackendRun is the separate step that calls Go, so a caller can
// act between the two.
bool PosixJobSystem::StartPrinterBackend(const PrinterRun& run, Reason& why) {
  return delivery_.Prepare(run, why);
}

bool PosixJobSystem::GiveUpRoot(const ServerUser& user) {
  return device_io::BecomeUser(user.uid, user.gid);
}

DocumentFault PosixJobSystem::OpenDocument(const char* path, Reason& why) {
  // A null path leaves document_ as it is, so a job without a file is read from the standard
  // input.
  if (path != nullptr) {
    document_.Reset(open(path, O_RDONLY | O_CLOEXEC));
    if (!document_.is_open()) {
      why.SetErrno(errno);
      return DocumentFault::kNotOpened;
    }
  }
  if (!device_io::DocumentCanBeRead(
          document_.is_open() ? document_.get() : STDIN_FILENO, &why))
    return DocumentFault::kNotReadable;
  return DocumentFault::kNone;
}

bool PosixJobSystem::RewindDocument() {
  // The standard input is refused before lseek is tried, so only a document opened by path can be
  // sent from its start again.
  return document_.is_open() && lseek(document_.get(), 0, SEEK_SET) == 0;
}

bool PosixJobSystem::SendDocument(Reason& why) {
  return delivery_.SendDocument(
      document_.is_open() ? document_.get() : STDIN_FILENO, why);
}

void PosixJobSystem::WriteStandardOutput(std::string_view text) {
  device_io::WriteFully(STDOUT_FILENO, text.data(), text.size(), nullptr);
}

void PosixJobSystem::WriteStandardError(std::string_view text) {
  device_io::WriteStandardError(text);
}

}  // namespace print_backend
