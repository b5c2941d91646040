#include "front_end.h"

#include "command_line.h"
#include "mode_setter.h"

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
