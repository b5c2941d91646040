// An in-memory DeviceSystem for tests: every device is a byte string, every
// hand-on is recorded in order, and any step can be made to fail. The
// arguments and the environment are what the test sets.
#ifndef VELMARK_MEMORY_DEVICE_SYSTEM_H_
#define VELMARK_MEMORY_DEVICE_SYSTEM_H_

#include <map>
#include <string>
#include <vector>

#include "device_system.h"

namespace velmark {

class MemoryDeviceSystem : public DeviceSystem {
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

  std::string refuse_open;   // this name cannot be opened
  std::string refuse_write;  // hand-ons to this name fail
  std::string refuse_close;  // closing this name fails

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
  void WriteStandardOutput(std::string_view text) override {
    events.push_back("standard output");
    standard_output.append(text);
  }

 private:
  std::vector<std::string> names_;
  std::vector<const char*> pointers_;  // into arguments
};

}  // namespace velmark

#endif  // VELMARK_MEMORY_DEVICE_SYSTEM_H_
