/*
 * Finds one option's value in a job's option string by letting libcups parse the whole string and
 * then copying the value out before the parsed options are freed.
 */
#include "print_backend/job_options.h"

#include <cups/cups.h>

namespace print_backend {

OptionFound FindJobOption(const char* options, const char* name,
                          OptionValue& value) {
  // An absent option leaves value empty; so does "name=", which is kFound, so the result has to be
  // looked at.
  value.Clear();
  cups_option_t* parsed = nullptr;
  int count = cupsParseOptions(options, 0, &parsed);
  const char* found = cupsGetOption(name, count, parsed);
  OptionFound result = OptionFound::kAbsent;
  // found points into parsed, so value has to be filled before cupsFreeOptions.
  if (found != nullptr)
    result = value.Assign(found) ? OptionFound::kFound : OptionFound::kTooLong;
  cupsFreeOptions(count, parsed);
  return result;
}

}  // namespace print_backend
