#include "platform/runtime/Kernel.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <langinfo.h>
#include <locale.h>
#include <net/if.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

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

std::string GetUserLoginName() {
  const passwd* entry = getpwuid(geteuid());
  return entry && entry->pw_name ? entry->pw_name : "";
}

std::string GetUserFullName() {
  const passwd* entry = getpwuid(geteuid());
  if (!entry || !entry->pw_gecos) return "";
  const std::string comment = entry->pw_gecos;
  return comment.substr(0, comment.find(','));
}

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

std::vector<TIPv4Adapter> GetIPv4Adapters() {
  std::vector<TIPv4Adapter> adapters;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return adapters;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char address[INET_ADDRSTRLEN] = {}, mask[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, address, sizeof address);
    if (a->ifa_netmask)
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr, mask, sizeof mask);
    adapters.push_back({a->ifa_name, address, mask, DefaultGateway(a->ifa_name)});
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
