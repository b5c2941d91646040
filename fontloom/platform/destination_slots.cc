#include "platform/destination_slots.h"

#include <errno.h>

#include "device_io/binding.h"
#include "device_io/diagnostic.h"

namespace fontloom {

DestinationSlots::Slot* DestinationSlots::find(int handle) {
  for (Slot& slot : slots_) {
    if (handle < 0 ? !slot.device.is_open() : slot.device.fd() == handle)
      return &slot;
  }
  return nullptr;
}

int DestinationSlots::open_descriptor() const {
  for (const Slot& slot : slots_) {
    if (slot.device.is_open()) return slot.device.fd();
  }
  return -1;
}

bool DestinationSlots::bind(std::string_view name, Slot& slot,
                            device_io::BoundName& bound,
                            device_io::Reason& why) {
  // Held as a text the system takes: a name that does not fit is too long
  // for it as well.
  if (!slot.given.Assign(name)) {
    why.SetErrno(ENAMETOOLONG);
    return false;
  }
  // The start's own name binds as it did: "-" can only have been given it
  // where the standard output is allowed.
  if (start_ != nullptr && name == start_->given) {
    bound = *start_;
    return true;
  }
  // Typed at V, "-" is a file of that name: the screen is the standard
  // output.
  return device_io::BindOutputName(slot.given.c_str(), bound, &why,
                                   standard_output_allowed_
                                       ? device_io::Dash::kStandardOutput
                                       : device_io::Dash::kPath);
}

int DestinationSlots::open(std::string_view name) {
  Slot* slot = find(-1);
  if (slot == nullptr) return -EMFILE;
  slot->device.SetScreenWake(wake_);
  device_io::Reason why;
  device_io::BoundName bound;
  bool bound_ok = bind(name, *slot, bound, why);
  // As velmark's -o opens it: a device as bound, a network printer, the
  // standard output, or a file; never a command. Named already while it
  // opens (a network printer may be slow to answer), by texts that
  // outlast the open.
  slot->name = !bound_ok           ? slot->given.view()
               : bound.is_device() ? bound.binding.device->name
                                   : device_io::ShownName(bound);
  slot->target = bound_ok && bound.is_device() ? bound.binding.target : "";
  slot->device.SetLabel(slot->name, slot->target);
  if (!bound_ok || !device_io::OpenBound(bound, slot->device, &why)) {
    if (bound_ok && missing_printer_ == nullptr)
      missing_printer_ = device_io::MissingUnboundPrinter(bound, why);
    keep_failure(*slot, why);
    return why.error() > 0 ? -why.error() : -EIO;
  }
  return slot->device.fd();
}

bool DestinationSlots::write(int handle, const std::uint8_t* bytes,
                             std::size_t count) {
  Slot* slot = find(handle);
  if (slot == nullptr) return false;
  device_io::Reason why;
  if (slot->device.Write(bytes, count, &why)) return true;
  keep_failure(*slot, why);
  return false;
}

bool DestinationSlots::print_file(int handle, device_io::FilesToPrint& files,
                                  std::size_t index) {
  Slot* slot = find(handle);
  if (slot == nullptr) return false;
  device_io::Reason why;
  switch (files.Send(index, slot->device, &why)) {
    case device_io::FilesToPrint::Outcome::kSent:
      return true;
    case device_io::FilesToPrint::Outcome::kReadFailed: {
      device_io::DiagnosticLine line("fontloom");
      failures_.keep(
          line.Field(files.shown_name(index)).Field(why.view()).Finish());
      return false;
    }
    case device_io::FilesToPrint::Outcome::kWriteFailed:
      keep_failure(*slot, why);
      return false;
  }
  return false;
}

void DestinationSlots::close(int handle) {
  Slot* slot = find(handle);
  if (slot == nullptr) return;
  device_io::Reason why;
  if (!slot->device.Close(&why)) keep_failure(*slot, why);
}

void DestinationSlots::keep_failure(const Slot& slot,
                                    const device_io::Reason& why) {
  device_io::DiagnosticLine line("fontloom");
  line.Field(slot.name);
  if (!slot.target.empty()) line.Field(slot.target);
  failures_.keep(line.Field(why.view()).Finish());
}

}  // namespace fontloom
