#include "platform/posix_device_system.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "device_io/diagnostic.h"
#include "device_io/standard_descriptors.h"

namespace velmark {
namespace {

void CopyReason(const device_io::Reason& reason, FailureReason& why) {
  why.Assign(reason.view());
}

// The name as velmark's texts give it: "lpt1" for "lpt1:".
std::string_view DeviceName(std::string_view name) {
  if (name.ends_with(':')) name.remove_suffix(1);
  return name;
}

}  // namespace

PosixDeviceSystem::Named* PosixDeviceSystem::Find(std::string_view name) {
  name = DeviceName(name);
  for (Named& named : named_) {
    if (named.device == name) return &named;
  }
  return nullptr;
}

bool PosixDeviceSystem::ReadyDevices(const RunDevices& devices) {
  printer_named_ = devices.printer != nullptr;
  printer().name =
      printer_named_
          ? *devices.printer
          : device_io::BindDevice(*device_io::FindDevice(printer().device));
  printer().bound = true;
  device_io::FileIdentity identity = device_io::IdentityOfBound(printer().name);
  printer_is_standard_output_ =
      identity == device_io::IdentityOf(STDOUT_FILENO);
  for (const char* name : devices.files) {
    device_io::Reason why;
    if (!files_.Add(name, identity, &why)) {
      SayFileFailure(device_io::ShownFileName(name), why);
      return false;
    }
  }
  return true;
}

void PosixDeviceSystem::SayFileFailure(std::string_view name,
                                       const device_io::Reason& why) {
  device_io::DiagnosticLine line("velmark");
  device_io::WriteStandardError(line.Field(name).Field(why.view()).Finish());
}

DeviceSystem::Handle PosixDeviceSystem::Open(std::string_view name,
                                             FailureReason& why) {
  Named* named = Find(name);
  Handle handle = 0;
  while (handle < static_cast<Handle>(devices_.size()) &&
         devices_[static_cast<std::size_t>(handle)].is_open())
    ++handle;
  if (named == nullptr || handle == static_cast<Handle>(devices_.size())) {
    why.Assign(named == nullptr ? "no such device" : strerror(EMFILE));
    return kNoHandle;
  }
  if (!named->bound) {
    named->name = device_io::BindDevice(*device_io::FindDevice(named->device));
    named->bound = true;
  }
  bool printer = named == &this->printer();
  const device_io::BoundName& bound = named->name;
  device_io::Device& opened = devices_[static_cast<std::size_t>(handle)];
  // The console does not fall back to a standard output the printer has;
  // a printer that is a console without its terminal is that output.
  device_io::OpenOptions options;
  if (printer_is_standard_output_ && !printer)
    options.console_fallback = STDERR_FILENO;
  options.messages_only = !printer;
  // The names are velmark's constants or its arguments, and the bindings
  // live in the environment or the table: all for the whole run.
  named->shown_name =
      printer && printer_named_ ? device_io::ShownName(bound) : named->device;
  named->shown_binding = bound.is_device() ? bound.binding.target : "";
  // Named already while it opens: a network printer may be slow to answer.
  opened.SetLabel(named->shown_name, named->shown_binding);
  device_io::Reason reason;
  bool ok = device_io::OpenBound(bound, opened, &reason, options);
  // A console without its terminal: what it writes, or failed to, is
  // named, not the terminal it could not have.
  if (bound.is_device() && bound.binding.device->console &&
      (ok ? opened.standard_stream() >= 0
          : device_io::ConsoleHasNoTerminal(bound.binding)))
    named->shown_binding = device_io::ShownStreamName(
        ok ? opened.standard_stream() : options.console_fallback);
  if (!ok) {
    // Not there, and nothing bound it: the report is followed by how to
    // bind one.
    if (printer && !printer_named_)
      missing_printer_ = device_io::MissingUnboundPrinter(bound, reason);
    CopyReason(reason, why);
    return kNoHandle;
  }
  opened.SetLabel(named->shown_name, named->shown_binding);
  return handle;
}

bool PosixDeviceSystem::Write(Handle handle, const std::uint8_t* bytes,
                              std::size_t count, FailureReason& why) {
  device_io::Reason reason;
  if (devices_[static_cast<std::size_t>(handle)].Write(bytes, count, &reason))
    return true;
  CopyReason(reason, why);
  return false;
}

FilesSent PosixDeviceSystem::SendFiles(Handle handle, FailureReason& why) {
  device_io::Device& printer = devices_[static_cast<std::size_t>(handle)];
  for (std::size_t i = 0; i < files_.size(); ++i) {
    device_io::Reason reason;
    switch (files_.Send(i, printer, &reason)) {
      case device_io::FilesToPrint::Outcome::kSent:
        break;
      case device_io::FilesToPrint::Outcome::kReadFailed:
        SayFileFailure(files_.shown_name(i), reason);
        return FilesSent::kReadFailed;
      case device_io::FilesToPrint::Outcome::kWriteFailed:
        CopyReason(reason, why);
        return FilesSent::kWriteFailed;
    }
  }
  return FilesSent::kSent;
}

bool PosixDeviceSystem::Close(Handle handle, FailureReason& why) {
  device_io::Reason reason;
  if (devices_[static_cast<std::size_t>(handle)].Close(&reason)) return true;
  CopyReason(reason, why);
  return false;
}

void PosixDeviceSystem::ExplainFailure(std::string_view name,
                                       std::string_view reason) {
  device_io::DiagnosticLine line("velmark");
  // As it was opened, or tried: the core explains no other.
  const Named* named = Find(name);
  if (named == nullptr || named->shown_name.empty()) {
    line.Field(DeviceName(name));
  } else {
    line.Field(named->shown_name);
    if (!named->shown_binding.empty()) line.Field(named->shown_binding);
  }
  device_io::WriteStandardError(line.Field(reason).Finish());
}

void PosixDeviceSystem::WriteStandardError(std::string_view text) {
  device_io::WriteStandardError(text);
}

std::span<const char* const> PosixDeviceSystem::Arguments() {
  return unix_front_end::ArgumentsOf(argc_, argv_);
}

std::string_view PosixDeviceSystem::Variable(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? std::string_view() : value;
}

bool PosixDeviceSystem::WriteStandardOutput(std::string_view text,
                                            device_io::Reason& why) {
  return device_io::WriteStandardOutput(text, why);
}

void PosixDeviceSystem::WriteFailureReport(std::string_view report) {
  device_io::WriteFully(
      printer_is_standard_output_ ? STDERR_FILENO : STDOUT_FILENO,
      report.data(), report.size(), nullptr);
  if (missing_printer_ != nullptr)
    device_io::SayHowToBindThePrinter("velmark", missing_printer_);
}

}  // namespace velmark
