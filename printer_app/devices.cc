#include "printer_app/devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "device_io/device.h"
#include "device_io/poll_wait.h"
#include "printer_app/device_waits.h"
#include "printer_app/printer_status.h"
#include "printer_app/status/parallel_status.h"
#include "printer_app/status/pjl_status.h"

namespace printer_app {
namespace {

// What an open device of ours holds. The mark tells ours from libpappl's,
// whose data is none of ours.
struct OpenDevice {
  static constexpr unsigned kMark = 0x70617070;
  unsigned mark = kMark;
  std::string binding;  // the device URI
  // Declared before device and so destroyed after it: the listener still stands while the device
  // goes.
  std::unique_ptr<DeviceWaits> waits;
  device_io::Device device;
  // Set once FinishDevice has closed the device. From then on writes and status reads are turned
  // away, and CloseDevice does not close it again.
  bool finished = false;
  // Stays set after a failed write or a failed close in FinishDevice, which returns it as the
  // outcome.
  bool failed = false;
  bool parallel = false;  // else an appsocket link
  // Asked before each write; false refuses that write. Empty means no check.
  std::function<bool()> write_check;
  // Kept as long as the device, since a socket may deliver one answer in several pieces.
  status::PjlStatusReader pjl_reader;
};

// Null when the device has no data or the data is not ours; the callers have to handle that.
OpenDevice* Ours(pappl_device_t* device) {
  auto* open = static_cast<OpenDevice*>(papplDeviceGetData(device));
  return open != nullptr && open->mark == OpenDevice::kMark ? open : nullptr;
}

void SayFailure(pappl_device_t* device, const OpenDevice& open,
                const device_io::Reason& why) {
  std::string line = open.binding + ": " + std::string(why.view());
  // Passed through "%s" because a URI may hold percent signs, which must not be read as a format.
  papplDeviceError(device, "%s", line.c_str());
}

std::unique_ptr<OpenDevice> Prepare(pappl_device_t* device, const char* uri) {
  auto open = std::make_unique<OpenDevice>();
  open->binding = uri;
  // DeviceWaits belongs to the thread that makes it, so the device's waits are reported for the
  // thread that opens it. The line is copied to get the ending NUL that "%s" needs.
  open->waits = std::make_unique<DeviceWaits>([device](std::string_view line) {
    std::string text(line);
    papplDeviceError(device, "%s", text.c_str());
  });
  // Said as the programs say a file named as it is: its name, then the
  // wait (libpappl names the device by its job, not its printer).
  open->device.SetLabel(open->binding, {});
  return open;
}

// A URI without a usable path fails with a reason before anything is opened. On failure the
// unique_ptr frees the OpenDevice and libpappl's data is never set; on success release() hands it
// over until CloseDevice.
bool OpenParallel(pappl_device_t* device, const char* uri, const char*) {
  std::string path(ParallelPath(uri));
  auto open = Prepare(device, uri);
  device_io::Reason why;
  if (path.empty()) {
    why.Set("not parallel:/PATH");
  } else if (open->device.OpenPath(path.c_str(), device_io::PathMode::kAppend,
                                   &why)) {
    open->parallel = true;
    papplDeviceSetData(device, open.release());
    return true;
  }
  SayFailure(device, *open, why);
  return false;
}

// Goes as OpenParallel does, but leaves parallel false, which sends later status reads to PJL
// instead of the port's lines.
bool OpenAppSocket(pappl_device_t* device, const char* uri, const char*) {
  std::string_view address = AppSocketAddress(uri);
  auto open = Prepare(device, uri);
  device_io::Reason why;
  if (address.empty()) {
    why.Set("not appsocket://HOST[:PORT]");
  } else if (open->device.OpenSocket(address, &why)) {
    papplDeviceSetData(device, open.release());
    return true;
  }
  SayFailure(device, *open, why);
  return false;
}

void CloseDevice(pappl_device_t* device) {
  std::unique_ptr<OpenDevice> open(Ours(device));
  if (!open) return;
  // Cleared at once, so that no later callback finds the OpenDevice that is freed at the end of
  // this function.
  papplDeviceSetData(device, nullptr);
  // Nothing watches the device as it goes.
  open->waits->SetStallCheck(nullptr);
  // After FinishDevice the descriptor is closed already and any failure has been said.
  if (!open->finished) {
    device_io::Reason why;
    if (!open->device.Close(&why)) SayFailure(device, *open, why);
  }
}

// Answers with the full count or -1, never a part. A write refused by write_check says nothing
// here and leaves failed as it was; a failed device write is said and remembered.
ssize_t WriteDevice(pappl_device_t* device, const void* buffer, size_t bytes) {
  OpenDevice* open = Ours(device);
  if (open == nullptr || open->finished) return -1;
  if (open->write_check && !open->write_check()) return -1;
  device_io::Reason why;
  if (open->device.Write(buffer, bytes, &why))
    return static_cast<ssize_t>(bytes);
  open->failed = true;
  SayFailure(device, *open, why);
  return -1;
}

// Nothing is read through libpappl: a printer's PJL answers are taken straight from the descriptor
// by PjlAnswer.
ssize_t ReadNothing(pappl_device_t*, void*, size_t) { return 0; }

// For appsocket links, whose condition is read through ReadDeviceCondition when a caller names a
// PjlRead.
pappl_preason_t NoStatus(pappl_device_t*) { return PAPPL_PREASON_NONE; }

std::optional<status::PrinterCondition> ParallelCondition(
    const OpenDevice& open) {
  int lines = 0;
  // A descriptor that does not know this request gives no condition at all, which is not the same
  // as a printer without trouble.
  if (ioctl(open.device.fd(), LPGETSTATUS, &lines) < 0) return std::nullopt;
  return status::ParallelPortCondition(lines);
}

// The last whole answer among what the printer has sent, waiting for one
// until deadline (a time of device_io::NowMilliseconds()).
std::optional<status::PrinterCondition> PjlAnswer(OpenDevice& open,
                                                  long long deadline) {
  std::optional<status::PrinterCondition> condition;
  char buffer[1024];
  for (;;) {
    // Never blocks here: the waiting is left to poll below, which the deadline bounds.
    ssize_t got = recv(open.device.fd(), buffer, sizeof(buffer), MSG_DONTWAIT);
    if (got > 0) {
      if (std::optional<status::PjlStatus> read =
              open.pjl_reader.Take({buffer, static_cast<std::size_t>(got)}))
        condition = read->condition;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // Closed by the printer, or a failure the next write will tell.
    if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
    // A deadline of 0 lies in the past, so left is negative and the loop ends as soon as the
    // socket is empty: that reads what is there without waiting.
    long long left = deadline - device_io::NowMilliseconds();
    if (condition || left <= 0) break;
    pollfd readable{open.device.fd(), POLLIN, 0};
    // A timeout or a signal leads back to recv, and left is worked out afresh, so interruptions do
    // not lengthen the wait.
    if (poll(&readable, 1, static_cast<int>(left)) < 0 && errno != EINTR) break;
  }
  return condition;
}

std::optional<status::PrinterCondition> AskPjl(OpenDevice& open) {
  // Whatever came before the request is not its answer.
  PjlAnswer(open, 0);
  std::string_view request = status::kPjlStatusRequest;
  ssize_t sent;
  do {
    // MSG_NOSIGNAL turns a closed connection into an error here instead of a SIGPIPE to the
    // process.
    sent = send(open.device.fd(), request.data(), request.size(),
                MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A printer that takes nothing now is not read either.
  if (sent <= 0) return std::nullopt;
  // Once a part has gone, the rest must follow, or the job's next bytes would run on from half a
  // request. Write may wait for the printer where send did not.
  request.remove_prefix(static_cast<std::size_t>(sent));
  if (!request.empty() &&
      !open.device.Write(request.data(), request.size(), nullptr))
    return std::nullopt;
  return PjlAnswer(open, device_io::NowMilliseconds() + kPjlAnswerMilliseconds);
}

// libpappl's own question (papplDeviceGetStatus): a parallel port's lines.
pappl_preason_t ParallelStatus(pappl_device_t* device) {
  // PjlRead has no effect on a parallel device: its lines are read whatever is passed.
  return StateReason(ReadDeviceCondition(device, PjlRead::kNone));
}

// A USB printer-class device's IEEE 1284 ID: two bytes of length (big
// endian, themselves included), then the ID.
std::string UsbClassDeviceId(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  // The size is also part of the request number below, so the two have to stay the same.
  std::vector<char> buffer(1024);
  // LPIOC_GET_DEVICE_ID of the usblp driver.
  unsigned long request = _IOC(_IOC_READ, 'P', 1, 1024);
  int got = ioctl(fd, request, buffer.data());
  close(fd);
  if (got < 0) return {};
  // Bytes 0x01 0x2C make 300, which is an ID of 298 characters. The casts to unsigned char keep a
  // byte above 0x7F from turning negative.
  std::size_t length =
      static_cast<std::size_t>(static_cast<unsigned char>(buffer[0])) << 8 |
      static_cast<unsigned char>(buffer[1]);
  if (length < 2) return {};
  // A length beyond the buffer is cut to it, leaving at most 1022 characters. The test above keeps
  // the subtraction from going below zero.
  length = std::min(length, buffer.size()) - 2;
  std::string id(buffer.data() + 2, length);
  return id.substr(0, id.find('\0'));
}

// The nodes of folder whose names are prefix and digits.
std::vector<std::string> Nodes(const char* folder, std::string_view prefix) {
  std::vector<std::string> found;
  DIR* dir = opendir(folder);
  // A folder that is not there, as /dev/usb may not be, simply has no nodes.
  if (dir == nullptr) return found;
  while (dirent* entry = readdir(dir)) {
    std::string_view each = entry->d_name;
    // With the prefix "lp", "lp0" and "lp12" are taken; "lp" alone has no digits and "lp0x" has
    // more than digits.
    if (each.size() <= prefix.size() || each.substr(0, prefix.size()) != prefix)
      continue;
    if (!std::all_of(each.begin() + static_cast<long>(prefix.size()),
                     each.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    found.push_back(std::string(folder) + "/" + std::string(each));
  }
  closedir(dir);
  // readdir gives no set order. The sort is by text, so lp10 comes before lp2.
  std::sort(found.begin(), found.end());
  return found;
}

// The callback returns true to end the search, and that is handed on to libpappl. Ports in /dev
// are listed with an empty device ID; those in /dev/usb are opened briefly to read theirs.
bool ListParallel(pappl_device_cb_t cb, void* data, pappl_deverror_cb_t,
                  void*) {
  for (const std::string& path : Nodes("/dev", "lp")) {
    std::string info = "Parallel port " + path;
    std::string uri = "parallel:" + path;
    if (cb(info.c_str(), uri.c_str(), "", data)) return true;
  }
  for (const std::string& path : Nodes("/dev/usb", "lp")) {
    std::string info = "USB printer " + path;
    std::string uri = "parallel:" + path;
    std::string id = UsbClassDeviceId(path);
    if (cb(info.c_str(), uri.c_str(), id.c_str(), data)) return true;
  }
  return false;
}

char* ParallelId(pappl_device_t* device, char* buffer, size_t size) {
  OpenDevice* open = Ours(device);
  if (open == nullptr) return nullptr;
  // Read through a second, short-lived descriptor on the same path, not through the open device's
  // own.
  std::string id = UsbClassDeviceId(std::string(ParallelPath(open->binding)));
  if (id.empty() || size == 0) return nullptr;
  papplCopyString(buffer, id.c_str(), size);
  return buffer;
}

}  // namespace

// "parallel:/dev/lp0" gives "/dev/lp0"; "parallel:dev/lp0" gives nothing, as the path must be
// absolute. The result is a view into uri.
std::string_view ParallelPath(std::string_view uri) {
  std::string_view prefix = "parallel:";
  if (uri.substr(0, prefix.size()) != prefix) return {};
  std::string_view path = uri.substr(prefix.size());
  // parallel:///dev/lp0 names the same path.
  if (path.substr(0, 2) == "//") path.remove_prefix(2);
  if (path.empty() || path[0] != '/') return {};
  return path;
}

std::string_view AppSocketAddress(std::string_view uri) {
  std::string_view prefix = "appsocket://";
  if (uri.substr(0, prefix.size()) != prefix) return {};
  std::string_view address = uri.substr(prefix.size());
  if (!address.empty() && address.back() == '/') address.remove_suffix(1);
  if (address.empty() || address.find('/') != std::string_view::npos) return {};
  return address;
}

void AddDeviceSchemes() {
  // libpappl adds its own schemes (usb, socket, file, dnssd, snmp) only
  // while there are none: asking it about one makes it add them first
  // (not about a file: that one it answers without them).
  papplDeviceIsSupported("socket://localhost");
  // Installs the listener for the whole process, ahead of any device of these schemes.
  DeviceWaits::SayWaitsOfDevices();
  papplDeviceAddScheme(std::string(kParallelScheme).c_str(),
                       PAPPL_DEVTYPE_CUSTOM_LOCAL, ListParallel, OpenParallel,
                       CloseDevice, ReadNothing, WriteDevice, ParallelStatus,
                       ParallelId);
  // No listing callback and no ID callback: these printers are not searched for, only named by
  // their URI.
  papplDeviceAddScheme(std::string(kAppSocketScheme).c_str(),
                       PAPPL_DEVTYPE_CUSTOM_NETWORK, nullptr, OpenAppSocket,
                       CloseDevice, ReadNothing, WriteDevice, NoStatus,
                       nullptr);
}

bool FinishDevice(pappl_device_t* device) {
  // Must come before finished is set: the flush sends libpappl's buffered bytes through
  // WriteDevice, which refuses them afterwards.
  papplDeviceFlush(device);
  OpenDevice* open = Ours(device);
  if (open == nullptr) return true;
  // A repeated call gives the first call's outcome and closes nothing twice.
  if (open->finished) return !open->failed;
  // Taken away before the close, so that the watcher does not read the status of a descriptor that
  // is going. This waits for a check it is running.
  open->waits->SetStallCheck(nullptr);
  open->finished = true;
  open->write_check = nullptr;
  device_io::Reason why;
  if (!open->device.Close(&why)) {
    open->failed = true;
    SayFailure(device, *open, why);
  }
  return !open->failed;
}

}  // namespace printer_app

namespace printer_app {

// Empty means the condition is not known: the device is not ours, is finished or closed, or gave
// no answer. On a socket kAsk sends a request and waits a bounded time, while kListen takes only
// what has already arrived.
std::optional<status::PrinterCondition> ReadDeviceCondition(
    pappl_device_t* device, PjlRead pjl) {
  OpenDevice* open = Ours(device);
  if (open == nullptr || open->finished || !open->device.is_open())
    return std::nullopt;
  if (open->parallel) return ParallelCondition(*open);
  switch (pjl) {
    case PjlRead::kNone:
      return std::nullopt;
    case PjlRead::kAsk:
      return AskPjl(*open);
    case PjlRead::kListen:
      return PjlAnswer(*open, 0);
  }
  return std::nullopt;
}

// Replaces both callbacks, and empty ones remove them. Whatever they use must last until they are
// replaced or the device is finished or closed.
void SetWriteCheck(pappl_device_t* device, std::function<bool()> check,
                   std::function<void()> stalled) {
  OpenDevice* open = Ours(device);
  if (open == nullptr) return;
  open->write_check = std::move(check);
  open->waits->SetStallCheck(std::move(stalled));
}

}  // namespace printer_app
