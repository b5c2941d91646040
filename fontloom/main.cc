// fontloom: sends HP PCL font and page settings to a LaserJet, or stores
// them in a file: from ANSI-terminal menus, or from its command line.
#include <unistd.h>

#include <span>
#include <string_view>

#include "batch_run.h"
#include "command_line.h"
#include "device_io/binding.h"
#include "device_io/bounded_text.h"
#include "device_io/diagnostic.h"
#include "device_io/signals.h"
#include "device_io/standard_descriptors.h"
#include "main_program.h"
#include "platform/posix_platform.h"
#include "platform/terminal.h"
#include "unix_front_end/refusal.h"

namespace {

// The help, the version or the usage, gathered and written whole.
class Text {
 public:
  void operator()(std::string_view piece) { text_.Append(piece); }
  void write_to(int fd) const {
    device_io::WriteFully(fd, text_.c_str(), text_.size(), nullptr);
  }
  std::string_view view() const { return text_.view(); }

 private:
  device_io::BoundedText<8192> text_;
};

int refuse(const fontloom::Refusal& refusal) {
  Text usage;
  if (refusal.with_usage) fontloom::write_usage(usage);
  unix_front_end::RefusalText text;
  unix_front_end::RenderRefusal("fontloom", refusal, usage.view(), text);
  device_io::WriteStandardError(text.view());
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
    fontloom::Refusal refusal;
    if (!unix_front_end::CheckOutput(line.output, refusal))
      _exit(refuse(refusal));
    if (!line.batch() && line.output == device_io::kStandardStreamName) {
      refusal.Text("output ")
          .Typed(line.output)
          .Text(": standard output is the screen");
      _exit(refuse(refusal));
    }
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
