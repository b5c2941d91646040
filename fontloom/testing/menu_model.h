// A model of fontloom for tests: what each destination must hold after a
// key stream. It knows the menus, the line editing and the bytes of every
// selection on its own, written out here, not taken from the program's
// tables, so that the two can be checked against each other.
#ifndef FONTLOOM_TESTING_MENU_MODEL_H_
#define FONTLOOM_TESTING_MENU_MODEL_H_

#include <map>
#include <set>
#include <string>

#include "fontloom/testing/test_text.h"

namespace fontloom::test {

// How often part stands in text, the screen's transcript.
inline int occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size()))
    ++count;
  return count;
}

class MenuModel {
 public:
  // Names in refused cannot be opened; sends to names in failing fail;
  // names in devices are appended to, all others are files, emptied when
  // opened.
  MenuModel(std::set<std::string> refused, std::set<std::string> devices,
            std::set<std::string> failing = {})
      : refused_(std::move(refused)),
        devices_(std::move(devices)),
        failing_(std::move(failing)) {}

  // After Run: how many selections were acknowledged, and how many were
  // reported as not sent.
  int acknowledged() const { return acknowledged_; }
  int not_sent() const { return not_sent_; }

  // Runs the whole key stream, to Q or to its end, and returns what each
  // destination that was ever opened holds.
  std::map<std::string, std::string> run(const std::string& keys) {
    keys_ = keys;
    at_ = 0;
    acknowledged_ = not_sent_ = 0;
    open_destination("PRN");
    top_loop();
    return contents_;
  }

 private:
  static constexpr int kEnd = -1;
  static constexpr int kSequence = 256;  // a key's whole control sequence

  bool in_range(std::size_t at, int low, int high) const {
    if (at >= keys_.size()) return false;
    int byte = static_cast<unsigned char>(keys_[at]);
    return byte >= low && byte <= high;
  }

  // One key as keys on a pipe give it: ESC [ (parameters, intermediates,
  // a final byte) and ESC O and one printable byte are one key; an ESC
  // followed by anything else is the Escape key, and what follows is the
  // next key, as is a byte that cuts a sequence short. The end of the keys
  // inside a sequence, or right after an ESC, is the end.
  int read_input() {
    if (at_ >= keys_.size()) return kEnd;
    int byte = static_cast<unsigned char>(keys_[at_++]);
    if (byte != 27) return byte;
    if (at_ >= keys_.size()) return kEnd;
    if (keys_[at_] == 'O') {
      if (++at_ >= keys_.size()) return kEnd;
      if (in_range(at_, 0x20, 0x7E)) ++at_;
      return kSequence;
    }
    if (keys_[at_] != '[') return 27;
    ++at_;
    while (in_range(at_, 0x30, 0x3F)) ++at_;
    while (in_range(at_, 0x20, 0x2F)) ++at_;
    if (at_ >= keys_.size()) return kEnd;
    if (in_range(at_, 0x40, 0x7E)) ++at_;  // else that byte is the next key
    return kSequence;
  }

  int read_key() {
    int key = read_input();
    return key >= 'a' && key <= 'z' ? key - 32 : key;
  }

  // The line as the editor leaves it, a byte being a character; false at
  // the end of the keys.
  bool read_line(std::string& line) {
    line.clear();
    for (;;) {
      int key = read_input();
      if (key == kEnd) return false;
      if (key == '\r' || key == '\n') return true;
      if (key == 8 || key == 127) {
        if (!line.empty()) line.pop_back();
      } else if (key == 21) {
        line.clear();
      } else if (key >= 32 && key < 256 && line.size() < 249) {
        line += static_cast<char>(key);
      }
    }
  }

  void open_destination(const std::string& name) {
    if (refused_.count(name)) {
      current_.clear();
      open_ = false;
      return;
    }
    current_ = name;
    open_ = true;
    if (!devices_.count(name))
      contents_[name].clear();
    else
      contents_[name];
  }

  // One selection, acknowledged or reported as not sent.
  void send(const std::string& bytes) {
    if (!open_ || failing_.count(current_)) {
      ++not_sent_;
      return;
    }
    contents_[current_] += bytes;
    ++acknowledged_;
  }

  void test_text() { send(kTestText); }

  bool top_loop() {
    for (;;) {
      int key = read_key();
      if (key == kEnd || key == 'Q') return false;
      if (key == 'T') test_text();
      if (key == 'M' && !menu_loop()) return false;
    }
  }

  bool menu_loop() {
    for (;;) {
      int key = read_key();
      if (key == kEnd) return false;
      if (key == 'Q') return true;
      if ((key == 'A' || key == 'B') && !font_menu(key == 'A')) return false;
      if (key == 'P' && !page_menu()) return false;
    }
  }

  bool font_menu(bool menu_a) {
    for (;;) {
      int key = read_key();
      if (key == kEnd) return false;
      if (key == 'Q') return true;
      if (key == 'T') test_text();
      if (key >= 'A' && key <= 'E')
        send((menu_a ? kMenuASequences : kMenuBSequences)[key - 'A']);
    }
  }

  bool page_menu() {
    std::string line;
    for (;;) {
      int key = read_key();
      if (key == kEnd) return false;
      if (key == 'Q') return true;
      if (auto value = kValueItems.find(key); value != kValueItems.end()) {
        if (!read_line(line)) return false;
        if (!line.empty())
          send(value->second.first + line.substr(0, 200) +
               value->second.second);
      } else if (auto fixed = kFixedItems.find(key);
                 fixed != kFixedItems.end()) {
        send(fixed->second);
      } else if (key == 'V') {
        if (!read_line(line)) return false;
        if (line.empty()) continue;
        open_destination(line);
        if (!open_) open_destination("PRN");
      }
    }
  }

  std::set<std::string> refused_;
  std::set<std::string> devices_;
  std::set<std::string> failing_;
  int acknowledged_ = 0;
  int not_sent_ = 0;
  std::string keys_;
  std::size_t at_ = 0;
  std::map<std::string, std::string> contents_;
  std::string current_;
  bool open_ = false;
};

}  // namespace fontloom::test

#endif  // FONTLOOM_TESTING_MENU_MODEL_H_
