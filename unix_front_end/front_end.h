// What every program's front end does alike: its start, the answer to a
// command line that asks for no run (the help, the version, a refusal),
// and the binding of the destination it names with -o.
#ifndef UNIX_FRONT_END_FRONT_END_H_
#define UNIX_FRONT_END_FRONT_END_H_

#include <cstddef>
#include <span>
#include <string_view>

#include "device_io/binding.h"
#include "device_io/bounded_text.h"
#include "device_io/diagnostic.h"
#include "device_io/reason.h"
#include "device_io/signals.h"
#include "unix_front_end/help.h"
#include "unix_front_end/options.h"
#include "unix_front_end/refusal.h"

namespace unix_front_end {

using HelpText = device_io::BoundedText<4096>;

// The signals of a front end over devices that asks for nothing more.
inline constexpr device_io::SignalPlan kFrontEndSignals = {
    .at_start = device_io::SignalStep::kDevices,
    .once_a_wait_is_timed = device_io::SignalStep::kNoticeTimer};

// A program as its front end presents it.
struct Program {
  // Names its messages, its version line and its wait notices.
  std::string_view name;
  // Each appends the program's text.
  void (*write_help)(HelpText& text) = nullptr;
  void (*write_usage)(UsageText& text) = nullptr;
  // Its signals (device_io/signals.h): by default, as devices need them,
  // and the wait notices' timer once a wait is timed.
  device_io::SignalPlan signals = kFrontEndSignals;
};

// The first call of every front end's main, before anything is read or
// opened: the standard descriptors open (no device may become one), its
// signals' plan started, and the waits a device keeps it in said on the
// standard error until the program says otherwise (a screen).
void Start(const Program& program);

// The arguments a program was started with, its own name left out; a
// program may be started with none at all, not even its name.
std::span<const char* const> ArgumentsOf(int argc, char** argv);

// The standard output and error, each text written whole; a front end
// with a seam of its own for them gives its own. False, and why, when not
// all of text reached the standard output.
struct SystemStreams {
  bool WriteStandardOutput(std::string_view text, device_io::Reason& why);
  void WriteStandardError(std::string_view text);
};

// text on the standard output; a failure, which loses the help or the
// version, is said on the standard error and is exit status 1.
template <typename Streams>
int Show(std::string_view program, std::string_view text, Streams& streams) {
  device_io::Reason why;
  if (streams.WriteStandardOutput(text, why)) return 0;
  device_io::DiagnosticLine line(program);
  streams.WriteStandardError(
      line.Field("standard output").Field(why.view()).Finish());
  return 1;
}

// The refusal on the standard error, the usage after it when the refusal
// wants it; returns kUsageStatus.
template <typename Streams>
int Refuse(const Program& program, const Refusal& refusal, Streams& streams) {
  UsageText usage;
  if (refusal.with_usage) program.write_usage(usage);
  RefusalText text;
  RenderRefusal(program.name, refusal, usage.view(), text);
  streams.WriteStandardError(text.view());
  return kUsageStatus;
}

// A command line that asks for no run, answered: the help or the version
// line on the standard output (status 0, or 1 when it could not be
// written), or the refusal (kUsageStatus). False, and nothing written, when
// it asks for a run.
template <typename Streams>
bool Answered(const Program& program, Request request, const Refusal& refusal,
              Streams& streams, int& status) {
  switch (request) {
    case Request::kRun:
      return false;
    case Request::kHelp: {
      HelpText help;
      program.write_help(help);
      status = Show(program.name, help.view(), streams);
      return true;
    }
    case Request::kVersion: {
      device_io::BoundedText<64> version;
      auto write = [&](std::string_view piece) { version.Append(piece); };
      WriteVersion(write, program.name);
      status = Show(program.name, version.view(), streams);
      return true;
    }
    case Request::kRefused:
      status = Refuse(program, refusal, streams);
      return true;
  }
  return false;
}

// The destination -o names, bound once: "output 'NAME': why" in the
// refusal, and false, when it can be none. name is seen in place.
bool BindOutput(const char* name, device_io::BoundName& bound,
                Refusal& refusal);

}  // namespace unix_front_end

#endif  // UNIX_FRONT_END_FRONT_END_H_
