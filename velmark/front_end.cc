#include "front_end.h"

#include "command_line.h"
#include "mode_setter.h"

namespace velmark {

int RunVelmark(DeviceSystem& system) {
  CommandLine line =
      ParseCommandLine(system.Arguments(), system.Variable(kEmulationVariable));
  switch (line.request) {
    case Request::kHelp: {
      HelpText help;
      FormatHelp(help);
      system.WriteStandardOutput(help.view());
      return 0;
    }
    case Request::kVersion: {
      VersionLine version;
      FormatVersion(version);
      system.WriteStandardOutput(version.view());
      return 0;
    }
    case Request::kRefused: {
      UsageText usage;
      FormatUsage(usage);
      unix_front_end::RefusalText text;
      unix_front_end::RenderRefusal("velmark", line.refusal, usage.view(),
                                    text);
      system.WriteStandardError(text.view());
      return kUsageStatus;
    }
    case Request::kRun:
      break;
  }
  switch (system.ReadyDevices(
      {line.output_named, line.output, line.print_files()})) {
    case Readiness::kReady:
      break;
    case Readiness::kRefused:
      return kUsageStatus;
    case Readiness::kFailed:
      return 1;
  }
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
