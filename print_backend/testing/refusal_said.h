// What a refusal of the backends' codes says, as the server's line shows
// it after "ERROR: ": the tests of both codes compare it whole.
#ifndef PRINT_BACKEND_TESTING_REFUSAL_SAID_H_
#define PRINT_BACKEND_TESTING_REFUSAL_SAID_H_

#include <string>

#include "print_backend/job_codes.h"

namespace print_backend::test {

inline std::string Said(const Refusal& why) {
  unix_front_end::RefusalText text;
  unix_front_end::RenderRefusal("ERROR", why, "", text);
  std::string line(text.view());
  return line.substr(7, line.size() - 8);
}

}  // namespace print_backend::test

#endif  // PRINT_BACKEND_TESTING_REFUSAL_SAID_H_
