#include "platform/runtime/Kernel.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <langinfo.h>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <locale.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

BOOL GetComputerName(char* buffer, DWORD* size) {
  if (!size) return FALSE;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return FALSE;
  const DWORD length = static_cast<DWORD>(strnlen(host, MAX_COMPUTERNAME_LENGTH));
  if (!buffer || *size < length + 1) {
    *size = length + 1;
    return FALSE;
  }
  std::memcpy(buffer, host, length);
  buffer[length] = '\0';
  *size = length;
  return TRUE;
}

BOOL SetComputerName(const char*) { return FALSE; }

UINT GetWindowsDirectory(char*, UINT) { return 0; }

UINT GetSystemDirectory(char*, UINT) { return 0; }

std::string GetOperatingSystemName() {
  utsname name{};
  if (uname(&name) != 0) return "Unknown";
  return std::string(name.sysname) + " " + name.release;
}

std::string GetOperatingSystemRelease() {
  utsname name{};
  return uname(&name) == 0 ? name.release : "";
}

std::string GetOperatingSystemBuild() {
  utsname name{};
  return uname(&name) == 0 ? name.version : "";
}

namespace {

// One field of the account the process acts for, read into a buffer of this call's own: the
// lookup without a buffer of its own hands every thread one shared entry, which a lookup in
// another thread (a report's delivery runs in a thread of its own) overwrites under the reader.
std::string AccountField(char* passwd::*field) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 1024);
  passwd entry{};
  passwd* found = nullptr;
  int error = 0;
  while ((error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (error != 0 || !found || !(found->*field)) return "";
  return found->*field;
}

}  // namespace

std::string GetUserLoginName() { return AccountField(&passwd::pw_name); }

std::string GetUserFullName() {
  const std::string comment = AccountField(&passwd::pw_gecos);
  return comment.substr(0, comment.find(','));
}

std::string GetUserHomeFolder() { return AccountField(&passwd::pw_dir); }

namespace {
std::string LocaleItem(nl_item item) {
  locale_t locale = newlocale(LC_ALL_MASK, "", nullptr);
  if (!locale) return "";
  const std::string text = nl_langinfo_l(item, locale);
  freelocale(locale);
  return text;
}

// The gateway of the default route through `adapter`, from the kernel's routing table.
std::string DefaultGateway(const std::string& adapter) {
  std::ifstream in("/proc/net/route");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name, destination, via;
    if (fields >> name >> destination >> via && name == adapter && destination == "00000000") {
      in_addr a{static_cast<in_addr_t>(std::strtoul(via.c_str(), nullptr, 16))};
      char text[INET_ADDRSTRLEN] = {};
      return inet_ntop(AF_INET, &a, text, sizeof text) ? text : "";
    }
  }
  return "";
}
}  // namespace

std::string GetLocaleLanguage() { return LocaleItem(_NL_IDENTIFICATION_LANGUAGE); }
std::string GetLocaleCharset() { return LocaleItem(CODESET); }

namespace {

template <typename T>
bool ReadAt(const uint8_t* data, size_t size, size_t at, T& value) {
  if (at > size || sizeof value > size - at) return false;
  std::memcpy(&value, data + at, sizeof value);
  return true;
}

constexpr size_t Aligned4(size_t n) { return (n + 3) & ~size_t(3); }

// The valid lifetime of an address the kernel keeps for good.
constexpr uint32_t kForever = 0xFFFFFFFF;

// The kernel's answer to a request for every IPv4 address, as it sent it; empty when the
// routing socket cannot be had.
std::vector<uint8_t> RequestIPv4AddressDump() {
  std::vector<uint8_t> dump;
  const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
  if (fd < 0) return dump;
  // The kernel answers at once; the limit only keeps a broken socket from holding a report.
  const timeval limit{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  struct {
    nlmsghdr Header;
    ifaddrmsg Message;
  } request{};
  request.Header.nlmsg_len = sizeof request;
  request.Header.nlmsg_type = RTM_GETADDR;
  request.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.Header.nlmsg_seq = 1;
  request.Message.ifa_family = AF_INET;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
    close(fd);
    return dump;
  }
  std::vector<uint8_t> chunk(32768);
  // A machine of many addresses answers in several parts; the last one says it is done.
  for (int parts = 0; parts < 1024; ++parts) {
    const ssize_t got = recv(fd, chunk.data(), chunk.size(), 0);
    if (got <= 0) break;
    dump.insert(dump.end(), chunk.begin(), chunk.begin() + got);
    bool done = false;
    for (size_t at = 0; at + sizeof(nlmsghdr) <= static_cast<size_t>(got);) {
      nlmsghdr header;
      std::memcpy(&header, chunk.data() + at, sizeof header);
      if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR) done = true;
      if (header.nlmsg_len < sizeof header) break;
      at += Aligned4(header.nlmsg_len);
    }
    if (done) break;
  }
  close(fd);
  return dump;
}

}  // namespace

std::vector<TIPv4AddressLease> ParseIPv4AddressDump(const uint8_t* data, size_t size) {
  std::vector<TIPv4AddressLease> leases;
  for (size_t at = 0;;) {
    nlmsghdr header;
    if (!ReadAt(data, size, at, header) || header.nlmsg_len < sizeof header || header.nlmsg_len > size - at) break;
    const size_t end = at + header.nlmsg_len;
    ifaddrmsg message;
    if (header.nlmsg_type == RTM_NEWADDR && ReadAt(data, end, at + sizeof header, message) &&
        message.ifa_family == AF_INET) {
      uint32_t flags = message.ifa_flags;
      bool finite = false;
      in_addr local{}, address{};
      bool hasLocal = false, hasAddress = false;
      for (size_t a = at + sizeof header + Aligned4(sizeof message);;) {
        rtattr attribute;
        if (!ReadAt(data, end, a, attribute) || attribute.rta_len < sizeof attribute || attribute.rta_len > end - a)
          break;
        const size_t value = a + Aligned4(sizeof attribute), valueEnd = a + attribute.rta_len;
        if (attribute.rta_type == IFA_LOCAL) hasLocal = ReadAt(data, valueEnd, value, local);
        if (attribute.rta_type == IFA_ADDRESS) hasAddress = ReadAt(data, valueEnd, value, address);
        // The full set of flags, where the message's byte holds only the lower eight.
        if (attribute.rta_type == IFA_FLAGS) ReadAt(data, valueEnd, value, flags);
        ifa_cacheinfo lifetimes;
        if (attribute.rta_type == IFA_CACHEINFO && ReadAt(data, valueEnd, value, lifetimes))
          finite = lifetimes.ifa_valid != kForever;
        a += Aligned4(attribute.rta_len);
      }
      // The address of the interface itself; on a point-to-point link the other is the peer's.
      if (hasLocal || hasAddress) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, hasLocal ? &local : &address, text, sizeof text);
        leases.push_back({message.ifa_index, text, !(flags & IFA_F_PERMANENT) || finite});
      }
    }
    if (Aligned4(header.nlmsg_len) > size - at) break;
    at += Aligned4(header.nlmsg_len);
  }
  return leases;
}

std::vector<TIPv4Adapter> GetIPv4Adapters() {
  std::vector<TIPv4Adapter> adapters;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return adapters;
  const std::vector<uint8_t> dump = RequestIPv4AddressDump();
  std::map<std::pair<uint32_t, std::string>, bool> leased;
  for (const TIPv4AddressLease& lease : ParseIPv4AddressDump(dump.data(), dump.size()))
    leased[{lease.InterfaceIndex, lease.Address}] = lease.Leased;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char address[INET_ADDRSTRLEN] = {}, mask[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, address, sizeof address);
    if (a->ifa_netmask)
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr, mask, sizeof mask);
    // An alias ("eth0:1") is an address of the interface before the colon.
    const std::string name = a->ifa_name;
    const uint32_t index = if_nametoindex(name.substr(0, name.find(':')).c_str());
    const auto lease = leased.find({index, address});
    adapters.push_back({name, address, mask, DefaultGateway(name), lease != leased.end() && lease->second});
  }
  freeifaddrs(list);
  return adapters;
}

namespace {
std::mutex gResolverLock;
std::string gResolverConfig = "/etc/resolv.conf";
}  // namespace

void SetResolverConfigFile(const std::string& path) {
  std::lock_guard guard(gResolverLock);
  gResolverConfig = path;
}

std::vector<std::string> GetDnsServers() {
  std::string path;
  {
    std::lock_guard guard(gResolverLock);
    path = gResolverConfig;
  }
  std::vector<std::string> servers;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word, address;
    in_addr parsed{};
    if (words >> word >> address && word == "nameserver" && address.size() < 16 &&
        inet_pton(AF_INET, address.c_str(), &parsed) == 1)
      servers.push_back(address);
  }
  return servers;
}

namespace {
thread_local DWORD tLastError = 0;
}

void SetLastError(DWORD code) { tLastError = code; }
DWORD GetLastError() { return tLastError; }

namespace {
std::mutex gStatusLock;
std::string gStatusFile = "/proc/self/status";
}  // namespace

void SetProcessStatusFile(const std::string& path) {
  std::lock_guard guard(gStatusLock);
  gStatusFile = path;
}

TThreadTaskState GetThreadTaskState(uint32_t threadId) {
  // Asked at each thread creation, on the creating thread: no allocation and little stack, so
  // that no return address of this work is left where a later copy of that stack would find it.
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%u/stat", threadId);
  const int fd = threadId == 0 ? -1 : open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // The task's folder without its stat file: there, but its state unreadable.
    path[std::strlen(path) - 5] = '\0';
    return threadId != 0 && access(path, F_OK) == 0 ? TThreadTaskState::Unknown : TThreadTaskState::Missing;
  }
  char line[512];
  const ssize_t got = read(fd, line, sizeof line - 1);
  close(fd);
  if (got <= 0) return TThreadTaskState::Unknown;
  line[got] = '\0';
  // The state follows the name, which stands in parentheses and may itself hold ") ".
  const char* name = std::strrchr(line, ')');
  if (!name || name[1] != ' ' || name[2] == '\0') return TThreadTaskState::Unknown;
  const char state = name[2];
  return state == 'Z' || state == 'X' || state == 'x' ? TThreadTaskState::Ended : TThreadTaskState::Running;
}

bool IsDebuggerPresent() {
  std::string path;
  {
    std::lock_guard guard(gStatusLock);
    path = gStatusFile;
  }
  std::ifstream status(path);
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
  return false;
}

void OutputDebugString(const std::string& text) {
  const std::string line = text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}
