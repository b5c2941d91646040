// fontloom's codes for a queue: the settings of its URI and of a job's
// option fontloom=SETTING,..., each sent as the menus send it
// (fontloom's send_setting).
#ifndef PRINT_BACKEND_FONTLOOM_CODES_H_
#define PRINT_BACKEND_FONTLOOM_CODES_H_

#include <array>
#include <cstddef>

#include "fontloom/settings.h"
#include "print_backend/items.h"
#include "print_backend/job_codes.h"

namespace print_backend {

class FontloomCodes final : public JobCodes {
 public:
  std::string_view name() const override { return "fontloom"; }
  std::size_t uri_parts() const override { return 1; }
  std::string_view parts_form() const override { return "SETTINGS"; }
  std::string_view device_line() const override;
  bool TakeQueue(const DeviceUri& uri, Refusal& why) override;
  bool TakeJob(std::string_view option, Refusal& why) override;
  bool Send(ByteSink& sink) override;

 private:
  bool TakeSettings(std::string_view list, bool decode, Refusal& why);

  Items settings_;
  std::array<fontloom::ChosenSetting, Items::kCapacity> chosen_{};
};

}  // namespace print_backend

#endif  // PRINT_BACKEND_FONTLOOM_CODES_H_
