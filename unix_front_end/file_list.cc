/*
 * Collects the names of the files to print; each refusal returns before the name is stored.
 */
#include "unix_front_end/file_list.h"

namespace unix_front_end {
namespace {

// Built at compile time from kCapacity, so the number in the message follows the limit.
constexpr auto kTooMany = [] {
  device_io::BoundedText<40> text{device_io::BoundedText<40>::Constant{}};
  text.Append("more than ");
  text.AppendNumber(FileList::kCapacity);
  text.Append(" files to print");
  return text;
}();

}  // namespace

bool FileList::Add(const char* file, Refusal& refusal) {
  std::string_view name = file;
  if (name.empty()) {
    refusal.Text("file to print ").Typed(name).Text(": no name given");
    return false;
  }
  if (name == device_io::kStandardStreamName) {
    if (standard_input_named_) {
      refusal.Text("file to print ")
          .Typed(name)
          .Text(": standard input is read once only");
      return false;
    }
    standard_input_named_ = true;
  }
  if (count_ == kCapacity) {
    refusal.Text(kTooMany.view());
    return false;
  }
  // Only the pointer is kept, so the characters must outlive the list.
  files_[count_++] = file;
  return true;
}

}  // namespace unix_front_end
