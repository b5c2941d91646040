#include "front_end.h"

#include "command_line.h"
#include "mode_setter.h"

namespace velmark {

const unix_front_end::Program kProgram = {
    .name = "velmark",
    .write_help = FormatHelp,
    .write_usage = FormatUsage,
    .commands_share_its_end = true,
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
