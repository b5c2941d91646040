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
#include "unix_front_end/help.h"
#include "unix_front_end/options.h"
#include "unix_front_end/refusal.h"

namespace unix_front_end {

using HelpText = device_io::BoundedText<4096>;

// A program as its front end presents it.
struct Program {
  // Names its messages, its version line and its wait notices.
  std::string_view name;
  // Each appends the program's text.
  void (*write_help)(HelpText& text) = nullptr;
  void (*write_usage)(UsageText& text) = nullptr;
  // The commands it starts for a device are part of its job, as in a shell
  // pipeline: an ending signal is passed on to them, so that a print
  // command cut short cancels its job rather than print part of it.
  bool commands_share_its_end = false;
};

// The first call of every front end's main, before anything is read or
// opened: the standard descriptors open (no device may become one), the
// signals as devices need them, and the waits a device keeps it in said
// on the standard error until the program says otherwise (a screen).
void Start(const Program& program);

// The arguments a program was started with, its own name left out; a
// program may be started with none at all, not even its name.
std::span<const char* const> ArgumentsOf(int argc, char** argv);

// The standard output and error, each text written whole; a front end
// with a seam of its own for them gives its own.
struct SystemStreams {
  void WriteStandardOutput(std::string_view text);
  void WriteStandardError(std::string_view text);
};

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
// line on the standard output (status 0), or the refusal (kUsageStatus).
// False, and nothing written, when it asks for a run.
template <typename Streams>
bool Answered(const Program& program, Request request, const Refusal& refusal,
              Streams& streams, int& status) {
  switch (request) {
    case Request::kRun:
      return false;
    case Request::kHelp: {
      HelpText help;
      program.write_help(help);
      streams.WriteStandardOutput(help.view());
      status = 0;
      return true;
    }
    case Request::kVersion: {
      device_io::BoundedText<64> version;
      auto write = [&](std::string_view piece) { version.Append(piece); };
      WriteVersion(write, program.name);
      streams.WriteStandardOutput(version.view());
      status = 0;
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
