// fontloom: sends HP PCL font and page settings to a LaserJet, or stores
// them in a file: from ANSI-terminal menus, or from its command line.
#include <unistd.h>

#include <span>
#include <string_view>

#include "batch_run.h"
#include "command_line.h"
#include "device_io/binding.h"
#include "device_io/bounded_text.h"
#include "device_io/device.h"
#include "device_io/diagnostic.h"
#include "device_io/signals.h"
#include "device_io/standard_descriptors.h"
#include "main_program.h"
#include "platform/posix_platform.h"
#include "platform/terminal.h"

namespace {

// The help, the version or the usage, gathered and written whole.
class Text {
 public:
  void operator()(std::string_view piece) { text_.Append(piece); }
  void write_to(int fd) const {
    device_io::WriteFully(fd, text_.c_str(), text_.size(), nullptr);
  }

 private:
  device_io::BoundedText<8192> text_;
};

int refuse(const fontloom::Refusal& refusal) {
  device_io::DiagnosticLine line("fontloom");
  line.Text(": ");
  for (std::size_t i = 0; i < refusal.count; ++i) {
    const fontloom::RefusalPiece& piece = refusal.pieces[i];
    if (piece.typed)
      line.Quoted(piece.text);
    else
      line.Text(piece.text);
  }
  device_io::WriteStandardError(line.Finish());
  if (refusal.with_usage) {
    Text usage;
    fontloom::write_usage(usage);
    usage.write_to(STDERR_FILENO);
  }
  return fontloom::kUsageStatus;
}

// An output name that is none: "fontloom: output 'NAME': why".
int refuse_output(std::string_view name, std::string_view why) {
  device_io::DiagnosticLine line("fontloom");
  device_io::WriteStandardError(
      line.Field("output ").Quoted(name).Text(": ").Text(why).Finish());
  return fontloom::kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: no destination may become a standard
  // descriptor and receive the screen.
  device_io::OpenStandardDescriptors();
  std::span<const char* const> arguments;
  if (argc > 1) arguments = {argv + 1, static_cast<std::size_t>(argc - 1)};
  fontloom::CommandLine line = fontloom::parse_command_line(arguments);
  switch (line.request) {
    case fontloom::Request::kHelp: {
      Text help;
      fontloom::write_help(help);
      help.write_to(STDOUT_FILENO);
      _exit(0);
    }
    case fontloom::Request::kVersion: {
      Text version;
      fontloom::write_version(version);
      version.write_to(STDOUT_FILENO);
      _exit(0);
    }
    case fontloom::Request::kRefused:
      _exit(refuse(line.refusal));
    case fontloom::Request::kRun:
      break;
  }
  if (line.output_named) {
    device_io::Reason why;
    if (!device_io::CheckOutputName(line.output, &why))
      _exit(refuse_output(line.output, why.view()));
    if (!line.batch() && line.output == device_io::kStandardOutputName)
      _exit(refuse_output(line.output, "standard output is the screen"));
  }
  std::string_view destination =
      line.output_named ? line.output : fontloom::kDefaultDestination;
  device_io::PrepareSignalsForDevices();
  if (!line.batch()) {
    fontloom::PosixPlatform platform(fontloom::PosixPlatform::Mode::kScreen);
    fontloom::run_fontloom(platform, destination, line.output_named);
    // Everything went out with write(2) and the destination is closed:
    // there is no stdio buffer or exit handler of ours for exit() to see
    // to.
    _exit(platform.finish());
  }
  fontloom::PosixPlatform platform(fontloom::PosixPlatform::Mode::kBatch);
  fontloom::handle_ending_signals();
  if (platform.ready_files(destination, line.print_files()))
    fontloom::run_batch(platform, destination, line.batch_steps());
  _exit(platform.finish());
}
