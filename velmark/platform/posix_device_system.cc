#include "platform/posix_device_system.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "device_io/diagnostic.h"
#include "device_io/socket_address.h"
#include "unix_front_end/refusal.h"

namespace velmark {
namespace {

constexpr std::string_view kPrinterDevice = "lpt1";

void CopyReason(const device_io::Reason& reason, FailureReason& why) {
  why.Assign(reason.view());
}

// The name as velmark's texts give it: "lpt1" for "lpt1:".
std::string_view DeviceName(std::string_view name) {
  if (name.ends_with(':')) name.remove_suffix(1);
  return name;
}

}  // namespace

device_io::FileIdentity PosixDeviceSystem::PrinterIdentity() const {
  if (output_named_) return device_io::IdentityOfOutputName(output_);
  if (printer_binding_.device == nullptr) return {};
  return device_io::IdentityOfBinding(printer_binding_);
}

Readiness PosixDeviceSystem::ReadyDevices(const RunDevices& devices) {
  output_named_ = devices.output_named;
  output_ = devices.output.data();  // one of the arguments, or its tail
  unix_front_end::Refusal refusal;
  if (output_named_ && !unix_front_end::CheckOutput(devices.output, refusal)) {
    unix_front_end::RefusalText text;
    unix_front_end::RenderRefusal("velmark", refusal, {}, text);
    device_io::WriteStandardError(text.view());
    return Readiness::kRefused;
  }
  const device_io::DeviceDefault* printer =
      output_named_ ? device_io::FindDevice(output_)
                    : device_io::FindDevice(kPrinterDevice);
  if (printer != nullptr) printer_binding_ = device_io::BindingOf(*printer);

  device_io::FileIdentity identity = PrinterIdentity();
  printer_is_standard_output_ =
      identity == device_io::IdentityOf(STDOUT_FILENO);
  for (const char* name : devices.files) {
    device_io::Reason why;
    if (!files_.Add(name, identity, &why)) {
      SayFileFailure(device_io::ShownFileName(name), why);
      return Readiness::kFailed;
    }
  }
  return Readiness::kReady;
}

void PosixDeviceSystem::SayFileFailure(std::string_view name,
                                       const device_io::Reason& why) {
  device_io::DiagnosticLine line("velmark");
  device_io::WriteStandardError(line.Field(name).Field(why.view()).Finish());
}

DeviceSystem::Handle PosixDeviceSystem::Open(std::string_view name,
                                             FailureReason& why) {
  std::string_view device_name = DeviceName(name);
  bool printer = device_name == kPrinterDevice;
  const device_io::DeviceDefault* device = device_io::FindDevice(name);
  Handle handle = 0;
  while (handle < static_cast<Handle>(devices_.size()) &&
         devices_[static_cast<std::size_t>(handle)].is_open())
    ++handle;
  if (device == nullptr || handle == static_cast<Handle>(devices_.size())) {
    why.Assign(device == nullptr ? "no such device" : strerror(EMFILE));
    return kNoHandle;
  }
  device_io::Reason reason;
  device_io::Device& opened = devices_[static_cast<std::size_t>(handle)];
  // The console does not fall back to a standard output the printer has;
  // a printer that is a console without its terminal is that output.
  device_io::OpenOptions options;
  if (printer_is_standard_output_ && !printer)
    options.console_fallback = STDERR_FILENO;
  options.messages_only = !printer;
  // lpt1's binding was looked up already, as the devices were readied.
  device_io::Binding binding = printer && printer_binding_.device == device
                                   ? printer_binding_
                                   : device_io::BindingOf(*device);
  // The names are velmark's constants or its arguments, and the bindings
  // live in the environment or the table: all for the whole run.
  const device_io::Binding& used =
      printer && output_named_ ? printer_binding_ : binding;
  std::string_view shown = used.device != nullptr ? used.target : "";
  std::string_view label_name =
      printer && output_named_ ? PrinterName() : device_name;
  // Named already while it opens: a network printer may be slow to answer.
  opened.SetLabel(label_name, shown);
  bool ok = printer && output_named_
                ? device_io::OpenOutputName(output_, opened, &reason, nullptr,
                                            options)
                : device_io::OpenBinding(binding, opened, &reason, options);
  // A console without its terminal: what it writes, or failed to, is
  // named, not the terminal it could not have.
  if (used.device != nullptr && used.device->console &&
      (ok ? opened.standard_stream() >= 0
          : device_io::ConsoleHasNoTerminal(used))) {
    shown = device_io::ShownStreamName(ok ? opened.standard_stream()
                                          : options.console_fallback);
    (printer ? printer_stream_ : console_stream_) = shown;
  }
  if (!ok) {
    CopyReason(reason, why);
    return kNoHandle;
  }
  opened.SetLabel(label_name, shown);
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

std::string_view PosixDeviceSystem::PrinterName() const {
  return output_named_ ? device_io::ShownOutputName(output_) : kPrinterDevice;
}

void PosixDeviceSystem::ExplainFailure(std::string_view name,
                                       std::string_view reason) {
  name = DeviceName(name);
  device_io::DiagnosticLine line("velmark");
  bool printer = name == kPrinterDevice;
  std::string_view stream = printer ? printer_stream_ : console_stream_;
  if (printer && output_named_) {
    line.Field(PrinterName());
    if (printer_binding_.device != nullptr)
      line.Field(stream.empty() ? printer_binding_.target : stream);
  } else {
    line.Field(name);
    if (const device_io::DeviceDefault* device = device_io::FindDevice(name))
      line.Field(stream.empty() ? device_io::BindingOf(*device).target
                                : stream);
  }
  device_io::WriteStandardError(line.Field(reason).Finish());
}

void PosixDeviceSystem::WriteStandardError(std::string_view text) {
  device_io::WriteStandardError(text);
}

std::span<const char* const> PosixDeviceSystem::Arguments() {
  // A program may be started with no arguments at all, not even its name.
  if (argc_ < 1) return {};
  return {argv_ + 1, static_cast<std::size_t>(argc_ - 1)};
}

std::string_view PosixDeviceSystem::Variable(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? std::string_view() : value;
}

void PosixDeviceSystem::WriteStandardOutput(std::string_view text) {
  device_io::WriteFully(STDOUT_FILENO, text.data(), text.size(), nullptr);
}

void PosixDeviceSystem::WriteFailureReport(std::string_view report) {
  device_io::WriteFully(
      printer_is_standard_output_ ? STDERR_FILENO : STDOUT_FILENO,
      report.data(), report.size(), nullptr);
}

}  // namespace velmark
