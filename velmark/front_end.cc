#include "front_end.h"

#include "command_line.h"
#include "mode_setter.h"
#include "run_codes.h"

namespace velmark {

using device_io::SignalStep;

const unix_front_end::Program kProgram = {
    .name = "velmark",
    .write_help = FormatHelp,
    .write_usage = FormatUsage,
    // Its print command is part of its job, as in a shell pipeline: an
    // ending signal is passed on to it, handled from the first command's
    // start, so that a run without one pays nothing for it.
    .signals = {.at_start = SignalStep::kDevices,
                .once_a_command_starts = SignalStep::kEnding,
                .once_a_wait_is_timed = SignalStep::kNoticeTimer,
                .ending_passed_to_commands = true},
};

namespace {

// Each unknown word refused on a line of its own, as typed.
class RefusedWords final : public UnknownWordSink {
 public:
  explicit RefusedWords(FrontEndSystem& system) : system_(system) {}
  void Take(std::size_t, std::string_view word) override {
    unix_front_end::Refusal refusal;
    refusal.Text("unknown word ").Typed(word);
    unix_front_end::RefusalText text;
    unix_front_end::RenderRefusal(kProgram.name, refusal, {}, text);
    system_.WriteStandardError(text.view());
  }

 private:
  FrontEndSystem& system_;
};

}  // namespace

int RunVelmark(FrontEndSystem& system) {
  CommandLine line =
      ParseCommandLine(system.Arguments(), system.Variable(kEmulationVariable));
  int status = 0;
  if (unix_front_end::Answered(kProgram, line.request, line.refusal, system,
                               status))
    return status;
  device_io::BoundName printer;
  if (line.output_named &&
      !unix_front_end::BindOutput(line.output, printer, line.refusal))
    return unix_front_end::Refuse(kProgram, line.refusal, system);
  // Strict, a word the run would not know refuses it: nothing is opened.
  if (line.strict) {
    RefusedWords refused(system);
    if (CheckWords(line.words, &refused).unknownCount > 0)
      return unix_front_end::kUsageStatus;
  }
  if (!system.ReadyDevices(
          {line.output_named ? &printer : nullptr, line.print_files()}))
    return 1;
  ModeSetter run(system);
  switch (run.Run(
      {line.command_set, line.quiet, line.files.size() > 0, line.words})) {
    case RunEnd::kDone:
      return 0;
    case RunEnd::kReported:
    case RunEnd::kFileFailed:
      break;
  }
  return 1;
}

}  // namespace velmark
