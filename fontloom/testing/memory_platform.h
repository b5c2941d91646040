// An in-memory Platform for tests. Keys come from a string; the screen,
// every pause and every open, send and close go into one transcript in the
// order they happened, and each destination keeps the bytes sent to it.
#ifndef FONTLOOM_TESTING_MEMORY_PLATFORM_H_
#define FONTLOOM_TESTING_MEMORY_PLATFORM_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform.h"

namespace fontloom {

class MemoryPlatform : public Platform {
 public:
  std::string keys;
  std::size_t next_key = 0;
  std::string transcript;
  std::map<std::string, std::string> contents;  // by name as opened
  std::set<std::string> refused;                // names that cannot be opened
  std::set<std::string> failing;                // names whose writes fail
  std::set<std::string> devices{"PRN"};  // appended to; files are truncated
  // Positions in keys before which a terminal would pause: the byte there
  // does not follow an ESC at once.
  std::set<std::size_t> gaps;
  bool utf8 = false;
  int reads = 0;
  std::string wait_notice;         // what the screen shows while a send waits
  std::string answer_notice;       // ... while a printer is slow to answer
  bool screen_refused = false;     // raw mode cannot be had
  std::vector<std::string> files;  // to print, by index

  explicit MemoryPlatform(std::string typed = "") : keys(std::move(typed)) {}

  void write_screen(std::string_view bytes) override { transcript += bytes; }
  int read_byte() override {
    ++reads;
    if (next_key >= keys.size()) return kEndOfInput;
    return static_cast<unsigned char>(keys[next_key++]);
  }
  int read_following_byte() override {
    if (gaps.erase(next_key)) return kNoFollowingByte;
    return read_byte();
  }
  bool text_is_utf8() const override { return utf8; }
  void pause() override { transcript += "<pause>"; }

  int open_for_writing(std::string_view name) override {
    std::string key(name);
    if (refused.count(key)) {
      transcript += "<open " + key + " failed>";
      return -2;
    }
    transcript += "<open " + key + ">";
    if (!devices.count(key))
      contents[key].clear();
    else
      contents[key];
    open_.push_back(key);
    return static_cast<int>(open_.size());
  }
  bool write_bytes(int handle, const std::uint8_t* bytes,
                   std::size_t count) override {
    const std::string& key = name_of(handle);
    if (failing.count(key)) {
      transcript += "<send " + key + " failed>";
      return false;
    }
    transcript += "<sent " + std::to_string(count) + ">";
    contents[key].append(reinterpret_cast<const char*>(bytes), count);
    return true;
  }
  void close_handle(int handle) override {
    transcript += "<close " + name_of(handle) + ">";
    open_[static_cast<std::size_t>(handle - 1)] = "(closed)";
  }
  void show_waits_with(std::string_view bytes,
                       std::string_view answer_bytes) override {
    wait_notice = bytes;
    answer_notice = answer_bytes;
  }
  bool begin_screen() override {
    transcript += "<begin screen>";
    return !screen_refused;
  }
  void end_screen() override { transcript += "<end screen>"; }
  bool print_file(int handle, std::size_t index) override {
    const std::string& key = name_of(handle);
    transcript += "<print " + std::to_string(index) + ">";
    if (failing.count(key) || index >= files.size()) return false;
    contents[key] += files[index];
    return true;
  }

  // The transcript since the last call.
  std::string take_transcript() {
    std::string taken = transcript;
    transcript.clear();
    return taken;
  }

 private:
  const std::string& name_of(int handle) const {
    return open_.at(static_cast<std::size_t>(handle - 1));
  }
  std::vector<std::string> open_;
};

}  // namespace fontloom

#endif  // FONTLOOM_TESTING_MEMORY_PLATFORM_H_
