// velmark's codes for a queue: the command set and the words of its URI
// and of a job's option velmark=WORD,..., sent by velmark's own run.
#ifndef PRINT_BACKEND_VELMARK_CODES_H_
#define PRINT_BACKEND_VELMARK_CODES_H_

#include <array>
#include <cstddef>

#include "function_table.h"
#include "print_backend/items.h"
#include "print_backend/job_codes.h"

namespace print_backend {

class VelmarkCodes final : public JobCodes {
 public:
  VelmarkCodes();

  std::string_view name() const override { return "velmark"; }
  std::size_t uri_parts() const override { return 2; }
  std::string_view device_line() const override;
  bool TakeQueue(const DeviceUri& uri, Refusal& why) override;
  bool TakeJob(std::string_view option, Refusal& why) override;
  bool Send(ByteSink& sink) override;

  velmark::CommandSetId command_set() const { return command_set_; }
  const Items& words() const { return words_; }

 private:
  bool TakeWords(std::string_view list, bool decode, Refusal& why);

  velmark::FunctionTable table_;
  velmark::CommandSetId command_set_ = velmark::kNativeSet;
  Items set_;
  Items words_;
};

}  // namespace print_backend

#endif  // PRINT_BACKEND_VELMARK_CODES_H_
