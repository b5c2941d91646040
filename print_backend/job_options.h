// A job's options as the server hands them to a backend: name=value
// pairs, space-separated, with quotes and backslashes as libcups reads
// them. Only our own option is looked for; the rest are the server's.
#ifndef PRINT_BACKEND_JOB_OPTIONS_H_
#define PRINT_BACKEND_JOB_OPTIONS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device_io/bounded_text.h"

namespace print_backend {

// Room for an option's value: the longest the words or settings of a job
// can be, and more, so that a longer one is refused for what it holds.
constexpr std::size_t kOptionCapacity = 8192;
using OptionValue = device_io::BoundedText<kOptionCapacity>;

enum class OptionFound : std::uint8_t { kAbsent, kFound, kTooLong };

// The value of option name (the last one given) in options.
OptionFound FindJobOption(const char* options, const char* name,
                          OptionValue& value);

}  // namespace print_backend

#endif  // PRINT_BACKEND_JOB_OPTIONS_H_
