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

int DestinationSlots::open(std::string_view name) {
  Slot* slot = find(-1);
  if (slot == nullptr) return -EMFILE;
  device_io::Reason why;
  bool opened = false;
  slot->target = {};
  slot->device.SetScreenWake(wake_);
  // Held as a text the system takes: a name that does not fit is too long
  // for it as well.
  if (!slot->name.Assign(name)) {
    why.SetErrno(ENAMETOOLONG);
  } else if (device_io::ParseTarget(name, device_io::Dash::kStandardOutput)
                     .kind == device_io::TargetKind::kStandardOutput &&
             !standard_output_allowed_) {
    // Typed at V, "-" is a file of that name: the screen is the standard
    // output.
    opened = device_io::OpenTypedName(slot->name.c_str(), slot->device, &why);
  } else {
    // Named already while it opens (a network printer may be slow to
    // answer), by texts that outlast the open.
    if (const device_io::DeviceDefault* device =
            device_io::FindDevice(slot->name.c_str()))
      slot->device.SetLabel(device->name, device_io::BindingOf(*device).target);
    else
      slot->device.SetLabel(device_io::ShownOutputName(name), {});
    // As velmark's -o opens it: a device as bound, a network printer, the
    // standard output, or a file; never a command.
    device_io::Binding binding;
    opened = device_io::OpenOutputName(slot->name.c_str(), slot->device, &why,
                                       &binding);
    if (binding.device != nullptr) {
      slot->name.Assign(binding.device->name);
      slot->target = binding.target;
    } else {
      slot->name.Assign(device_io::ShownOutputName(name));
    }
  }
  if (!opened) {
    keep_failure(*slot, why);
    return why.error() > 0 ? -why.error() : -EIO;
  }
  slot->device.SetLabel(slot->name.view(), slot->target);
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
  line.Field(slot.name.view());
  if (!slot.target.empty()) line.Field(slot.target);
  failures_.keep(line.Field(why.view()).Finish());
}

}  // namespace fontloom
