// Standard input, output and error, open before anything else is.
#ifndef DEVICE_IO_STANDARD_DESCRIPTORS_H_
#define DEVICE_IO_STANDARD_DESCRIPTORS_H_

#include <string_view>

#include "device_io/reason.h"

namespace device_io {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Called
// first thing, so that no device opened later can be given one of them and
// receive what was meant for the screen, standard output or standard error.
void OpenStandardDescriptors();
// True when fd (0, 1 or 2) was closed before OpenStandardDescriptors: it is
// /dev/null now, so a document read from it, or a printer's bytes written
// to it, would be lost without a word.
bool WasClosedAtStart(int fd);
// text on the standard output, whole: false, and why, when not all of it
// went out, or when the standard output was closed at the start (EBADF:
// /dev/null would lose the text without a word).
bool WriteStandardOutput(std::string_view text, Reason& why);

}  // namespace device_io

#endif  // DEVICE_IO_STANDARD_DESCRIPTORS_H_
