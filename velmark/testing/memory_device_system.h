// An in-memory FrontEndSystem, the core's DeviceSystem with it, for tests:
// every device is a byte string, every hand-on is recorded in order, and
// any step can be made to fail. The arguments, the environment and the
// files to print are what the test sets.
#ifndef VELMARK_TESTING_MEMORY_DEVICE_SYSTEM_H_
#define VELMARK_TESTING_MEMORY_DEVICE_SYSTEM_H_

#include <errno.h>

#include <map>
#include <string>
#include <vector>

#include "front_end.h"

namespace velmark {

class MemoryDeviceSystem : public FrontEndSystem {
 public:
  struct Device {
    std::string bytes;
    std::vector<std::size_t> writes;  // size of each hand-on, in order
    bool closed = false;
  };

  std::vector<std::string> arguments;
  std::map<std::string, std::string> variables;  // the environment
  std::map<std::string, Device> devices;         // by name as opened
  std::string standard_output;
  // "name: reason" for each ExplainFailure, in order.
  std::vector<std::string> explained;
  std::string standard_error;
  std::vector<std::string> events;  // "open con:", "write lpt1: 70", ...

  std::string refuse_open;              // this name cannot be opened
  std::string refuse_write;             // hand-ons to this name fail
  std::string refuse_close;             // closing this name fails
  bool standard_output_broken = false;  // nothing reaches it: EPIPE

  // The files -p may name, by name; any other cannot be read.
  std::map<std::string, std::string> files;
  std::string unreadable_after;  // this file fails once its bytes are read
  // What ReadyDevices was given: the name -o gave, as bound.
  std::string output;
  std::vector<std::string> files_readied;

  bool ReadyDevices(const RunDevices& run) override {
    if (run.printer == nullptr && run.files.empty()) return true;
    events.push_back("ready");
    if (run.printer != nullptr) output = run.printer->given;
    for (const char* file : run.files) {
      if (!files.count(file)) {
        WriteStandardError(std::string("velmark: ") + file + ": unreadable\n");
        return false;
      }
      files_readied.push_back(file);
    }
    return true;
  }
  FilesSent SendFiles(Handle handle, FailureReason& why) override {
    const std::string& key = names_.at(static_cast<std::size_t>(handle));
    for (const std::string& file : files_readied) {
      events.push_back("send " + file + " to " + key);
      if (key == refuse_write) {
        why.Assign("refused to write");
        return FilesSent::kWriteFailed;
      }
      devices[key].bytes += files[file];
      if (file == unreadable_after) {
        WriteStandardError("velmark: " + file + ": read failed\n");
        return FilesSent::kReadFailed;
      }
    }
    return FilesSent::kSent;
  }
  void WriteFailureReport(std::string_view report) override {
    device_io::Reason why;
    WriteStandardOutput(report, why);
  }

  Handle Open(std::string_view name, FailureReason& why) override {
    std::string key(name);
    events.push_back("open " + key);
    if (key == refuse_open) {
      why.Assign("refused to open");
      return kNoHandle;
    }
    names_.push_back(key);
    devices[key];
    return static_cast<Handle>(names_.size() - 1);
  }
  bool Write(Handle handle, const std::uint8_t* bytes, std::size_t count,
             FailureReason& why) override {
    const std::string& key = names_.at(static_cast<std::size_t>(handle));
    events.push_back("write " + key + " " + std::to_string(count));
    if (key == refuse_write) {
      why.Assign("refused to write");
      return false;
    }
    Device& device = devices[key];
    device.bytes.append(reinterpret_cast<const char*>(bytes), count);
    device.writes.push_back(count);
    return true;
  }
  bool Close(Handle handle, FailureReason& why) override {
    const std::string& key = names_.at(static_cast<std::size_t>(handle));
    events.push_back("close " + key);
    devices[key].closed = true;
    if (key != refuse_close) return true;
    why.Assign("refused to close");
    return false;
  }
  void ExplainFailure(std::string_view name, std::string_view reason) override {
    explained.push_back(std::string(name) + " " + std::string(reason));
  }
  void WriteStandardError(std::string_view text) override {
    events.push_back("standard error");
    standard_error.append(text);
  }
  std::span<const char* const> Arguments() override {
    pointers_.clear();
    for (const std::string& argument : arguments)
      pointers_.push_back(argument.c_str());
    return pointers_;
  }
  std::string_view Variable(const char* name) override {
    auto found = variables.find(name);
    return found == variables.end() ? std::string_view() : found->second;
  }
  bool WriteStandardOutput(std::string_view text,
                           device_io::Reason& why) override {
    events.push_back("standard output");
    if (standard_output_broken) {
      why.SetErrno(EPIPE);
      return false;
    }
    standard_output.append(text);
    return true;
  }

 private:
  std::vector<std::string> names_;
  std::vector<const char*> pointers_;  // into arguments
};

}  // namespace velmark

#endif  // VELMARK_TESTING_MEMORY_DEVICE_SYSTEM_H_
