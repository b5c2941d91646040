#include "front_end.h"

#include "batch_run.h"
#include "command_line.h"
#include "main_program.h"
#include "platform/posix_platform.h"

namespace fontloom {
namespace {

using device_io::SignalStep;

template <typename Text>
auto appender(Text& text) {
  return [&text](std::string_view piece) { text.Append(piece); };
}

// The destination the run starts with, bound once: -o's, checked, or PRN.
// False, and the refusal, when it can be none.
bool bind_start(const CommandLine& line, device_io::BoundName& start,
                Refusal& refusal) {
  if (!line.output_named)
    return device_io::BindOutputName(kDefaultDestination.data(), start,
                                     nullptr);
  if (!unix_front_end::BindOutput(line.output, start, refusal)) return false;
  if (!line.batch() &&
      start.target.kind == device_io::TargetKind::kStandardOutput) {
    refusal.Text("output ")
        .Typed(line.output)
        .Text(": standard output is the screen");
    return false;
  }
  return true;
}

// Each unknown setting on a line of its own, then the refusal that ended
// the reading, if any; kUsageStatus.
int refuse_settings(const CommandLine& line,
                    unix_front_end::SystemStreams& streams) {
  for (std::size_t i = 0; i < line.unknown_count; ++i) {
    Refusal unknown;
    unknown.Text("unknown setting ").Typed(line.unknown_settings[i].view());
    unix_front_end::Refuse(kProgram, unknown, streams);
  }
  if (line.refusal.size() > 0)
    unix_front_end::Refuse(kProgram, line.refusal, streams);
  return unix_front_end::kUsageStatus;
}

}  // namespace

const unix_front_end::Program kProgram = {
    .name = "fontloom",
    .write_help =
        [](unix_front_end::HelpText& text) { write_help(appender(text)); },
    .write_usage =
        [](unix_front_end::UsageText& text) { write_usage(appender(text)); },
    // Every way out restores the terminal and says the failures kept, from
    // the start; a stop, a continue and a resize are the screen's once it
    // is taken. An ending signal is not passed on to its commands, which
    // print on what they were given.
    .signals = {.at_start = SignalStep::kDevices | SignalStep::kEnding |
                            SignalStep::kRealTime | SignalStep::kFaults,
                .once_the_screen_is_taken = SignalStep::kScreen,
                .once_a_wait_is_timed = SignalStep::kNoticeTimer},
};

namespace {

// The run's end, as the platform tells it; after its failures, when the
// printer was not there and nothing bound it (no -o either), how to bind
// one.
int finish(PosixPlatform& platform, const CommandLine& line) {
  int status = platform.finish();
  if (!line.output_named && platform.missing_printer() != nullptr)
    device_io::SayHowToBindThePrinter(kProgram.name,
                                      platform.missing_printer());
  return status;
}

}  // namespace

int run_front_end(std::span<const char* const> arguments) {
  CommandLine line = parse_command_line(arguments);
  unix_front_end::SystemStreams streams;
  if (line.unknown_count > 0) return refuse_settings(line, streams);
  int status = 0;
  if (unix_front_end::Answered(kProgram, line.request, line.refusal, streams,
                               status))
    return status;
  device_io::BoundName start;
  if (!bind_start(line, start, line.refusal))
    return unix_front_end::Refuse(kProgram, line.refusal, streams);
  if (!line.batch()) {
    PosixPlatform platform(PosixPlatform::Mode::kScreen, start);
    run_fontloom(platform, start.given, line.output_named);
    return finish(platform, line);
  }
  PosixPlatform platform(PosixPlatform::Mode::kBatch, start);
  if (platform.ready_files(line.print_files()))
    run_batch(platform, start.given, line.batch_steps());
  return finish(platform, line);
}

}  // namespace fontloom
