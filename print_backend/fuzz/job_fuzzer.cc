// The queue's device URI and the job's options, as a backend reads them:
// the first line is DEVICE_URI, the rest OPTIONS. Whatever they hold, the
// reading ends with the codes or a refusal, within its buffers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "print_backend/device_uri.h"
#include "print_backend/fontloom_codes.h"
#include "print_backend/job_options.h"
#include "print_backend/velmark_codes.h"

namespace {

class Counted final : public print_backend::ByteSink {
 public:
  bool Send(std::string_view bytes) override {
    size += bytes.size();
    return true;
  }
  std::size_t size = 0;
};

void Read(print_backend::JobCodes& codes, std::string_view uri,
          const std::string& options) {
  print_backend::DeviceUri parsed;
  print_backend::UriFault fault = print_backend::ParseDeviceUri(
      uri, codes.name(), codes.uri_parts(), parsed);
  // However malformed, what a refusal shows of the URI has nothing
  // before an '@' but what stands for hidden credentials.
  static print_backend::ShownUri shown;
  if (fault == print_backend::UriFault::kPrinterHasCredentials) {
    print_backend::WithOwnCredentials(codes.name(), parsed, shown);
  } else {
    print_backend::HideCredentials(uri, shown);
    std::string_view text = shown.view();
    for (std::size_t at = text.find('@'); at != std::string_view::npos;
         at = text.find('@', at + 1)) {
      if (!text.substr(0, at).ends_with("***")) __builtin_trap();
    }
  }
  if (fault != print_backend::UriFault::kNone) return;
  // Each refusal rendered whole, as the server's line shows it.
  print_backend::Refusal why;
  unix_front_end::RefusalText text;
  if (!codes.TakeQueue(parsed, why)) {
    unix_front_end::RenderRefusal("ERROR", why, "", text);
    return;
  }
  static print_backend::OptionValue value;
  std::string name(codes.name());
  if (print_backend::FindJobOption(options.c_str(), name.c_str(), value) ==
          print_backend::OptionFound::kFound &&
      !codes.TakeJob(value.view(), why)) {
    unix_front_end::RenderRefusal("ERROR", why, "", text);
    return;
  }
  Counted sink;
  codes.Send(sink);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t end = input.find('\n');
  std::string_view uri = input.substr(0, end);
  std::string options(end == std::string_view::npos ? std::string_view{}
                                                    : input.substr(end + 1));
  // As the server hands them over: C strings.
  options = options.substr(0, options.find('\0'));
  // Each input from fresh codes, as each job is.
  print_backend::VelmarkCodes velmark;
  print_backend::FontloomCodes fontloom;
  Read(velmark, uri, options);
  Read(fontloom, uri, options);
  return 0;
}
