// A print job's system in memory: what the run asks of it is written down
// in order ("start rec as 65534:65534", "give up root", "open /doc",
// "go", ...), the printer's bytes are kept, and each answer is the
// test's to choose.
#ifndef PRINT_BACKEND_TESTING_MEMORY_JOB_SYSTEM_H_
#define PRINT_BACKEND_TESTING_MEMORY_JOB_SYSTEM_H_

#include <map>
#include <string>
#include <vector>

#include "print_backend/job_system.h"

namespace print_backend::test {

class MemoryJobSystem final : public JobSystem {
 public:
  // The answers.
  std::map<std::string, std::string> variables;
  bool root = false;
  BackendFound found = BackendFound::kFound;
  bool backend_root_only = false;
  bool user_found = true;
  bool start_works = true;
  bool give_up_works = true;
  DocumentFault document_fault = DocumentFault::kNone;
  bool go_works = true;
  bool rewind_works = true;
  std::string document = "document";
  // The copy (from 1) whose document cannot be read; 0: none.
  int read_fails_at = 0;
  // Cancelled once the document has been sent this many times; 0: never.
  int cancelled_after = 0;
  // How many sends of codes the printer's backend takes; -1: all.
  int sends_taken = -1;
  int finish_status = 0;
  std::string finish_reason;

  // What the run did.
  std::vector<std::string> events;
  std::string printed;  // the codes and documents, in order
  std::vector<std::string> printer_arguments;
  std::string out, err;

  const char* Variable(const char* name) override {
    auto found_variable = variables.find(name);
    return found_variable == variables.end() ? nullptr
                                             : found_variable->second.c_str();
  }
  bool RunningAsRoot() override { return root; }
  BackendFound FindPrinterBackend(std::string_view server_bin,
                                  std::string_view scheme, bool as_root,
                                  BackendFile& backend, Reason& why) override {
    events.push_back("find " + std::string(server_bin) + "/backend/" +
                     std::string(scheme) + (as_root ? " as root" : ""));
    backend.path.Assign(scheme);
    backend.as_root = as_root && backend_root_only;
    if (found != BackendFound::kFound) why.Set("no such backend");
    return found;
  }
  bool ReadServerUser(std::string_view server_root, ServerUser& user,
                      Reason& why) override {
    events.push_back("read the server's user in " + std::string(server_root));
    user = {65534, 65534};
    if (!user_found) why.Set("the server's user 'lp' is none here");
    return user_found;
  }
  bool StartPrinterBackend(const PrinterRun& run, Reason& why) override {
    std::string as;
    if (run.from_root)
      as = " as " +
           (run.backend->as_root ? std::string("root")
                                 : std::to_string(run.user.uid)) +
           ":" + std::to_string(run.user.gid);
    for (const char* argument : run.job_arguments)
      printer_arguments.push_back(argument);
    events.push_back(
        "start " + std::string(run.backend->path.view()) + as + " for " +
        std::string(run.printer_uri) +
        (run.credentials.empty()
             ? ""
             : " with credentials " + std::string(run.credentials)));
    if (!start_works) why.Set("cannot start the printer's backend: EAGAIN");
    return start_works;
  }
  bool GiveUpRoot(const ServerUser& user) override {
    events.push_back("give up root for " + std::to_string(user.uid) + ":" +
                     std::to_string(user.gid));
    return give_up_works;
  }
  void AbandonPrinterBackend() override { events.push_back("abandon"); }
  DocumentFault OpenDocument(const char* path, Reason& why) override {
    events.push_back(std::string("open ") +
                     (path != nullptr ? path : "the standard input"));
    if (document_fault == DocumentFault::kNotOpened)
      why.Set("Permission denied");
    if (document_fault == DocumentFault::kNotReadable)
      why.Set("Is a directory");
    return document_fault;
  }
  bool RewindDocument() override {
    events.push_back("rewind");
    return rewind_works;
  }
  bool LetPrinterBackendRun(Reason& why) override {
    events.push_back("go");
    if (!go_works) why.Set("cannot start the printer's backend: EIO");
    return go_works;
  }
  bool Send(std::string_view bytes) override {
    // One "codes" for the codes of one copy, sent in pieces.
    if (events.empty() || events.back() != "codes") events.push_back("codes");
    if (sends_taken == 0) return false;
    if (sends_taken > 0) --sends_taken;
    printed.append(bytes);
    return true;
  }
  bool SendDocument(Reason& why) override {
    ++documents_;
    events.push_back("document");
    if (documents_ == read_fails_at) {
      why.Set("cannot read the document: Input/output error");
      return false;
    }
    printed += document;
    return true;
  }
  bool Cancelled() override {
    return cancelled_after > 0 && documents_ >= cancelled_after;
  }
  int FinishPrinterBackend(Reason& why) override {
    events.push_back("finish");
    why.Set(finish_reason);
    return finish_status;
  }
  void WriteStandardOutput(std::string_view text) override { out += text; }
  void WriteStandardError(std::string_view text) override { err += text; }

 private:
  int documents_ = 0;
};

}  // namespace print_backend::test

#endif  // PRINT_BACKEND_TESTING_MEMORY_JOB_SYSTEM_H_
