// velmark's codes for a queue: the command set and the words of its URI
// and of a job's option velmark=WORD,..., as velmark's own run makes them
// (velmark/run_codes.h).
#ifndef PRINT_BACKEND_VELMARK_CODES_H_
#define PRINT_BACKEND_VELMARK_CODES_H_

#include <array>
#include <cstddef>

#include "print_backend/items.h"
#include "print_backend/job_codes.h"
#include "velmark/function_table.h"

namespace print_backend {

class VelmarkCodes final : public JobCodes {
 public:
  std::string_view name() const override { return "velmark"; }
  std::size_t uri_parts() const override { return 2; }
  std::string_view parts_form() const override { return "SET/WORDS"; }
  std::string_view device_line() const override;
  bool TakeQueue(const DeviceUri& uri, Refusal& why) override;
  bool TakeJob(std::string_view option, Refusal& why) override;
  bool Send(ByteSink& sink) override;

 private:
  bool TakeWords(std::string_view list, bool decode, Refusal& why);

  velmark::CommandSetId command_set_ = velmark::kNativeSet;
  Items set_;
  Items words_;
  // The words as the run takes them: C strings, in the store.
  std::array<const char*, Items::kCapacity> word_texts_{};
};

}  // namespace print_backend

#endif  // PRINT_BACKEND_VELMARK_CODES_H_
