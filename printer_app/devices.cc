#include "printer_app/devices.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "device_io/device.h"
#include "printer_app/device_waits.h"

namespace printer_app {
namespace {

// What an open device of ours holds. The mark tells ours from libpappl's,
// whose data is none of ours.
struct OpenDevice {
  static constexpr unsigned kMark = 0x70617070;
  unsigned mark = kMark;
  std::string binding;  // the device URI
  std::unique_ptr<DeviceWaits> waits;
  device_io::Device device;
  bool finished = false;
  bool failed = false;
};

OpenDevice* Ours(pappl_device_t* device) {
  auto* open = static_cast<OpenDevice*>(papplDeviceGetData(device));
  return open != nullptr && open->mark == OpenDevice::kMark ? open : nullptr;
}

void SayFailure(pappl_device_t* device, const OpenDevice& open,
                const device_io::Reason& why) {
  std::string line = open.binding + ": " + std::string(why.view());
  papplDeviceError(device, "%s", line.c_str());
}

std::unique_ptr<OpenDevice> Prepare(pappl_device_t* device, const char* uri) {
  auto open = std::make_unique<OpenDevice>();
  open->binding = uri;
  open->waits = std::make_unique<DeviceWaits>([device](std::string_view line) {
    std::string text(line);
    papplDeviceError(device, "%s", text.c_str());
  });
  // Said as the programs say a file named as it is: its name, then the
  // wait (libpappl names the device by its job, not its printer).
  open->device.SetLabel(open->binding, {});
  return open;
}

bool OpenParallel(pappl_device_t* device, const char* uri, const char*) {
  std::string path(ParallelPath(uri));
  auto open = Prepare(device, uri);
  device_io::Reason why;
  if (path.empty()) {
    why.Set("not parallel:/PATH");
  } else if (open->device.OpenPath(path.c_str(), device_io::PathMode::kAppend,
                                   &why)) {
    papplDeviceSetData(device, open.release());
    return true;
  }
  SayFailure(device, *open, why);
  return false;
}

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
  papplDeviceSetData(device, nullptr);
  if (!open->finished) {
    device_io::Reason why;
    if (!open->device.Close(&why)) SayFailure(device, *open, why);
  }
}

ssize_t WriteDevice(pappl_device_t* device, const void* buffer, size_t bytes) {
  OpenDevice* open = Ours(device);
  if (open == nullptr || open->finished) return -1;
  device_io::Reason why;
  if (open->device.Write(buffer, bytes, &why))
    return static_cast<ssize_t>(bytes);
  open->failed = true;
  SayFailure(device, *open, why);
  return -1;
}

ssize_t ReadNothing(pappl_device_t*, void*, size_t) { return 0; }

pappl_preason_t NoStatus(pappl_device_t*) { return PAPPL_PREASON_NONE; }

// A USB printer-class device's IEEE 1284 ID: two bytes of length (big
// endian, themselves included), then the ID.
std::string UsbClassDeviceId(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<char> buffer(1024);
  // LPIOC_GET_DEVICE_ID of the usblp driver.
  unsigned long request = _IOC(_IOC_READ, 'P', 1, 1024);
  int got = ioctl(fd, request, buffer.data());
  close(fd);
  if (got < 0) return {};
  std::size_t length =
      static_cast<std::size_t>(static_cast<unsigned char>(buffer[0])) << 8 |
      static_cast<unsigned char>(buffer[1]);
  if (length < 2) return {};
  length = std::min(length, buffer.size()) - 2;
  std::string id(buffer.data() + 2, length);
  return id.substr(0, id.find('\0'));
}

// The nodes of folder whose names are prefix and digits.
std::vector<std::string> Nodes(const char* folder, std::string_view prefix) {
  std::vector<std::string> found;
  DIR* dir = opendir(folder);
  if (dir == nullptr) return found;
  while (dirent* entry = readdir(dir)) {
    std::string_view each = entry->d_name;
    if (each.size() <= prefix.size() || each.substr(0, prefix.size()) != prefix)
      continue;
    if (!std::all_of(each.begin() + static_cast<long>(prefix.size()),
                     each.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    found.push_back(std::string(folder) + "/" + std::string(each));
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  return found;
}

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
  std::string id = UsbClassDeviceId(std::string(ParallelPath(open->binding)));
  if (id.empty() || size == 0) return nullptr;
  papplCopyString(buffer, id.c_str(), size);
  return buffer;
}

}  // namespace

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
  DeviceWaits::SayWaitsOfDevices();
  papplDeviceAddScheme(std::string(kParallelScheme).c_str(),
                       PAPPL_DEVTYPE_CUSTOM_LOCAL, ListParallel, OpenParallel,
                       CloseDevice, ReadNothing, WriteDevice, NoStatus,
                       ParallelId);
  papplDeviceAddScheme(std::string(kAppSocketScheme).c_str(),
                       PAPPL_DEVTYPE_CUSTOM_NETWORK, nullptr, OpenAppSocket,
                       CloseDevice, ReadNothing, WriteDevice, NoStatus,
                       nullptr);
}

bool FinishDevice(pappl_device_t* device) {
  papplDeviceFlush(device);
  OpenDevice* open = Ours(device);
  if (open == nullptr) return true;
  if (open->finished) return !open->failed;
  open->finished = true;
  device_io::Reason why;
  if (!open->device.Close(&why)) {
    open->failed = true;
    SayFailure(device, *open, why);
  }
  return !open->failed;
}

}  // namespace printer_app
