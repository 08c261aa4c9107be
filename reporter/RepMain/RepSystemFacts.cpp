// The facts of the report's header, read from the running system: each provider returns its
// text, empty (or a fixed fallback) when the fact cannot be had, and never raises.
#include "reporter/RepMain/RepSystemFacts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "platform/gdi/DeviceContext.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Kernel.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/User.h"
#include "reporter/RepLogFile.h"
#include "reporter/RepMain/RepExceptionRecord.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepObjects.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReportText.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepUtilities.h"

namespace {

// Collects the facts of a report's header: small parsers read values from files under /proc, /sys
// and /etc, and the text functions bring each one into its display form. GatherHeaderValues runs
// the providers one after another through Guarded, so a failing provider leaves just its own row
// empty. RefreshProcessList and RefreshModuleList bring the registries made at start-up up to date
// and do nothing when these are absent. The process list is left sorted by id, which the binary
// search in ProcessListIndex relies on.
const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The value of the first line of a text file that starts with key (up to its separator).
std::string FileValue(const std::string& file, const std::string& key, char separator) {
  std::ifstream in(file);
  std::string line;
  // A file that cannot be opened yields no line, so it ends in the same empty text as a missing
  // key.
  while (std::getline(in, line))
    if (line.starts_with(key)) {
      const size_t at = line.find(separator, key.size());
      // Only blanks may stand between key and separator: "model name" matches "model name : X",
      // but a key "model" would not, and the search goes on with the next line.
      if (at != std::string::npos && Trim(line.substr(key.size(), at - key.size())).empty())
        return Trim(line.substr(at + 1));
    }
  return "";
}

std::string ReadWholeLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

uint64_t KiloBytesValue(const std::string& file, const std::string& key) {
  const std::string value = FileValue(file, key, ':');
  // The conversion stops at the first character that is no digit, so "2048 kB" gives 2048. A
  // missing value gives 0.
  return value.empty() ? 0 : std::strtoull(value.c_str(), nullptr, 10);
}

std::string MegaBytesText(uint64_t kiloBytes) {
  // Rounds to the nearest whole number, halves upwards: 1536 kilobytes are 1.5 and show as "2 Mb".
  return std::to_string(static_cast<uint64_t>(std::llround(static_cast<double>(kiloBytes) / 1024.0))) + " Mb";
}

std::string GigaBytesText(double bytes) { return FormatFloat("0.##", bytes / 1073741824.0) + " Gb"; }

// The index is the capability's bit number in the kernel's masks, from 0 for CAP_CHOWN to 40 for
// CAP_CHECKPOINT_RESTORE. An entry inserted or moved would misname the bits behind it.
const char* const kCapabilityNames[] = {"CAP_CHOWN",
                                        "CAP_DAC_OVERRIDE",
                                        "CAP_DAC_READ_SEARCH",
                                        "CAP_FOWNER",
                                        "CAP_FSETID",
                                        "CAP_KILL",
                                        "CAP_SETGID",
                                        "CAP_SETUID",
                                        "CAP_SETPCAP",
                                        "CAP_LINUX_IMMUTABLE",
                                        "CAP_NET_BIND_SERVICE",
                                        "CAP_NET_BROADCAST",
                                        "CAP_NET_ADMIN",
                                        "CAP_NET_RAW",
                                        "CAP_IPC_LOCK",
                                        "CAP_IPC_OWNER",
                                        "CAP_SYS_MODULE",
                                        "CAP_SYS_RAWIO",
                                        "CAP_SYS_CHROOT",
                                        "CAP_SYS_PTRACE",
                                        "CAP_SYS_PACCT",
                                        "CAP_SYS_ADMIN",
                                        "CAP_SYS_BOOT",
                                        "CAP_SYS_NICE",
                                        "CAP_SYS_RESOURCE",
                                        "CAP_SYS_TIME",
                                        "CAP_SYS_TTY_CONFIG",
                                        "CAP_MKNOD",
                                        "CAP_LEASE",
                                        "CAP_AUDIT_WRITE",
                                        "CAP_AUDIT_CONTROL",
                                        "CAP_SETFCAP",
                                        "CAP_MAC_OVERRIDE",
                                        "CAP_MAC_ADMIN",
                                        "CAP_SYSLOG",
                                        "CAP_WAKE_ALARM",
                                        "CAP_BLOCK_SUSPEND",
                                        "CAP_AUDIT_READ",
                                        "CAP_PERFMON",
                                        "CAP_BPF",
                                        "CAP_CHECKPOINT_RESTORE"};

// Catches whatever the provider throws, C++ runtime failures included, and turns it into an empty
// text.
template <typename F>
std::string Guarded(F provider) {
  try {
    return provider();
  } catch (...) {
    return "";
  }
}

}  // namespace

std::string Rfc822DateText(double dateTime) {
  uint16_t y, m, d, h, n, s, ms;
  DecodeDate(dateTime, y, m, d);
  DecodeTime(dateTime, h, n, s, ms);
  // The zone of that date, so a summer date carries the summer offset.
  std::tm local{};
  // The tm structure counts years from 1900 and months from 0, so July 2024 is stored as 124 and
  // 6. The -1 in tm_isdst lets mktime find out whether summer time applied.
  local.tm_year = y - 1900, local.tm_mon = m - 1, local.tm_mday = d;
  local.tm_hour = h, local.tm_min = n, local.tm_sec = s, local.tm_isdst = -1;
  // Called for its effect on the structure: it fills in tm_gmtoff, the offset in seconds east of
  // UTC, which becomes minutes below.
  std::mktime(&local);
  const long offset = local.tm_gmtoff / 60;
  // The sign is printed apart from the digits, so both parts must come from the magnitude: an
  // offset of -210 minutes gives 3 hours and 30 minutes, written "-0330".
  const long magnitude = offset < 0 ? -offset : offset;
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02ld%02ld", offset < 0 ? '-' : '+', magnitude / 60 % 100, magnitude % 60);
  return Format("%s, %d %s %d %0.2d:%0.2d:%0.2d %s",
                {kDays[DayOfWeek(dateTime) - 1], int32_t(d), kMonths[m - 1], int32_t(y), int32_t(h), int32_t(n),
                 int32_t(s), std::string(zone)});
}

std::string IpAddressText(const std::string& address) {
  // An absent address still gets the full width, which keeps the columns of NetworkTextsOf
  // aligned.
  if (address.empty()) return "000.000.000.000";
  std::string out, part;
  std::stringstream in(address);
  while (std::getline(in, part, '.')) {
    if (!out.empty()) out += ".";
    out += std::string(part.size() < 3 ? 3 - part.size() : 0, '0') + part;
  }
  return out;
}

std::string SizeInKbText(uint64_t bytes) {
  // Zero counts as an unknown size and gives no text, whereas 1 to 511 bytes round down to "0 Kb".
  if (bytes == 0) return "";
  return std::to_string(static_cast<uint64_t>(std::llround(static_cast<double>(bytes) / 1024.0))) + " Kb";
}

std::string VersionPrefixText(const std::string& version) {
  const size_t first = version.find('.');
  const size_t second = first == std::string::npos ? first : version.find('.', first + 1);
  return second == std::string::npos ? version : version.substr(0, second + 1) + "x";
}

int32_t PriorityClassOf(int32_t nice, int32_t policy) {
  // The real-time policies as /proc numbers them: 1 first in, first out; 2 round robin.
  if (policy == 1 || policy == 2) return 256;
  // The tests run from the lowest nice value up, so their order sets the ranges: below -10 gives
  // 128, -10 to -1 gives 32768, 0 gives 32, 1 to 9 gives 16384, and 10 upwards gives 64. A
  // real-time policy has already been answered above, whatever the nice value.
  if (nice < -10) return 128;
  if (nice < 0) return 32768;
  if (nice == 0) return 32;
  if (nice <= 9) return 16384;
  return 64;
}

bool DebuggerAttached() { return IsDebuggerPresent(); }

std::string AccessViolationText(uintptr_t address, bool write, uintptr_t target, const std::string& ownMessage) {
  const TZuroriZodModuleInfo* module = GetModuleInfoOfAddress(address);
  const std::string access = write ? "Write" : "Read";
  const std::string at = IntToHex(static_cast<int64_t>(address), 16);
  const std::string of = IntToHex(static_cast<int64_t>(target), 16);
  // An address outside the known modules, or in one without a name, gets the wording without the
  // module part.
  if (!module || module->Name.empty()) return "Access violation at address " + at + ". " + access + " of address " + of;
  auto text = [&](const std::string& fileName) {
    return "Access violation at address " + at + " in module '" + ExtractFileName(fileName) + "'. " + access +
           " of address " + of;
  };
  const std::string named = text(module->Name);
  // The same words as the exception's own: name the module as its folder lists it.
  return named == ownMessage ? text(ExpandLongPathName(module->Name)) : named;
}

std::string ExceptionMessageText(const TCheckedObject& object, const TExceptionRecord* record) {
  const Exception* exception = object.AsException();
  if (!exception) return "Unknown error message.";
  std::string message = exception->Message();
  // The text is rebuilt from elements 0 (nonzero for a write) and 1 (the target address) of the
  // exception's information, so at least two parameters must be present. Other exceptions keep
  // their own message.
  if (record && record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
    message = AccessViolationText(record->ExceptionAddress, record->ExceptionInformation[0] != 0,
                                  record->ExceptionInformation[1], message);
  // A full stop is added only where the message does not end in one already.
  return message.ends_with(".") ? message : message + ".";
}

std::string LogonUserText() { return GetUserLoginName(); }

std::string RegisteredOwnerText() { return Trim(GetUserFullName()); }

// Always empty: this system records no organisation for a user or for the machine (its account
// database holds a full name, which the owner's item shows).
std::string RegisteredCompanyText() { return ""; }

std::string PrivilegesText() {
  const std::string permitted = FileValue("/proc/self/status", "CapPrm", ':');
  const std::string effective = FileValue("/proc/self/status", "CapEff", ':');
  // The kernel writes the masks as hexadecimal digits without a prefix, hence the explicit base
  // 16. A status file that cannot be read gives two zero masks and so an empty text.
  const uint64_t prm = std::strtoull(permitted.c_str(), nullptr, 16);
  const uint64_t eff = std::strtoull(effective.c_str(), nullptr, 16);
  std::string text;
  for (size_t bit = 0; bit < 64; ++bit) {
    // Only permitted capabilities are listed, and the effective mask decides between ON and OFF:
    // with CapPrm 3 and CapEff 1, CAP_CHOWN is ON and CAP_DAC_OVERRIDE is OFF.
    if (!(prm >> bit & 1)) continue;
    // A kernel may know capabilities beyond the table; bit 41 would appear as "CAP_41".
    const std::string name = bit < std::size(kCapabilityNames) ? kCapabilityNames[bit] : "CAP_" + std::to_string(bit);
    text += PadRight(name, 31) + ((eff >> bit & 1) ? " - ON" : " - OFF") + "\r\n";
  }
  return text;
}

std::string ForegroundClassText() {
  HWND window = GetForegroundWindow();
  return window ? GetClassName(window).substr(0, 255) : "";
}

std::string ForegroundCaptionText() {
  HWND window = GetForegroundWindow();
  // The caption is cut to 255 bytes first, and the control characters are collapsed in what
  // remains.
  return window ? CollapseControlChars(InternalGetWindowText(window).substr(0, 255)) : "";
}

// A value that cannot be read counts as 0 here, so this item and the next then show "0 Mb" and not
// an empty text.
std::string TotalMemoryText() { return MegaBytesText(KiloBytesValue("/proc/meminfo", "MemTotal")); }
// MemAvailable is the kernel's estimate of what programs can still obtain without swapping. It
// includes caches that can be reclaimed, which MemFree leaves out.
std::string FreeMemoryText() { return MegaBytesText(KiloBytesValue("/proc/meminfo", "MemAvailable")); }

std::string TotalDiskText() {
  uint64_t total = 0;
  // The disk asked about is the one that holds the folder of the own module's file.
  if (!GetDiskFreeSpaceEx(ExtractFilePath(OwnModuleFileName()), nullptr, &total, nullptr)) return "";
  return GigaBytesText(static_cast<double>(total));
}

std::string FreeDiskText() {
  uint64_t available = 0;
  if (!GetDiskFreeSpaceEx(ExtractFilePath(OwnModuleFileName()), &available, nullptr, nullptr)) return "";
  return GigaBytesText(static_cast<double>(available));
}

std::string SystemUpTimeText() {
  const std::string line = ReadWholeLine("/proc/uptime");
  if (line.empty()) return "";
  // The line starts with the seconds since boot, and the conversion stops at the blank before the
  // second number. Dividing by the 86400 seconds of a day gives days, so 129600 seconds become
  // 1.5.
  return FormatElapsedTime(std::strtod(line.c_str(), nullptr) / 86400.0);
}

std::string ProcessorText() {
  std::string name = FileValue("/proc/cpuinfo", "model name", ':');
  // Not every processor architecture reports a model name. Vendor and family then stand in for it,
  // the family only together with a vendor.
  if (name.empty()) {
    const std::string vendor = FileValue("/proc/cpuinfo", "vendor_id", ':');
    const std::string family = FileValue("/proc/cpuinfo", "cpu family", ':');
    name = vendor + (!vendor.empty() && !family.empty() ? " - " + family : "");
  }
  return name.empty() ? "Unknown processor" : name;
}

std::string DisplayModeText() {
  HDC dc = GetDC(nullptr);
  if (!dc) return "";
  const int bits = GetDeviceCaps(dc, BITSPIXEL);
  // The screen's DC is given back before the text is built, so a failure while formatting cannot
  // leave it held.
  ReleaseDC(nullptr, dc);
  return Format("%d x %d, %d bit", {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), bits});
}

std::string DisplayDpiText() {
  HDC dc = GetDC(nullptr);
  if (!dc) return "";
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return std::to_string(dpi);
}

std::string VideoCardText() {
  std::error_code error;
  // The link's target ends in the driver's name, and only that last part is returned. With the
  // error code a missing card or link gives an empty text and no exception.
  const auto driver = std::filesystem::read_symlink("/sys/class/drm/card0/device/driver", error);
  return error ? "" : driver.filename().string();
}

std::string PrinterText() {
  // The print system's own configuration names the default printer and its model.
  std::ifstream in("/etc/cups/printers.conf");
  std::string line, name, model;
  bool inDefault = false;
  while (std::getline(in, line)) {
    if (line.starts_with("<DefaultPrinter ")) {
      // 16 is the length of "<DefaultPrinter ", so "<DefaultPrinter Office>" yields "Office", the
      // six characters before the bracket at position 22.
      name = Trim(line.substr(16, line.find('>') - 16));
      inDefault = true;
    } else if (line.starts_with("</")) {
      // The closing tag ends the default printer's section, so the MakeModel lines of other
      // printers are not taken for its model.
      inDefault = false;
    } else if (inDefault && line.starts_with("MakeModel ")) {
      model = Trim(line.substr(10));
    }
  }
  // Reached without a name when the file cannot be read or marks no printer as default, even if it
  // lists others.
  if (name.empty()) return "";
  return model.empty() ? name : name + " (driver " + model + ")";
}

std::string OsTypeText() {
  std::string name = FileValue("/etc/os-release", "PRETTY_NAME", '=');
  // Takes off one enclosing pair of quotes. The length test keeps a lone quote character from
  // counting as both the opening and the closing one.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return name;
}

std::string OsBuildText() { return GetOperatingSystemRelease(); }

std::string ServicePackText() { return Trim(GetOperatingSystemBuild()); }

std::string SystemLanguageText() { return GetLocaleLanguage(); }

std::string CharsetText() { return GetLocaleCharset(); }

std::array<std::string, 6> NetworkTextsOf(const std::vector<TIPv4Adapter>& adapters,
                                          const std::vector<std::string>& servers) {
  std::array<std::string, 6> texts;
  // Each adapter adds one column to each of the six texts, so the same position in all of them
  // belongs to the same adapter. Without adapters all six stay empty.
  for (const TIPv4Adapter& a : adapters) {
    texts[0] += IpAddressText(a.Address) + " - ";
    texts[1] += IpAddressText(a.Mask) + " - ";
    texts[2] += IpAddressText(a.Gateway) + " - ";
    // The list may hold fewer than two servers; a missing one is passed as an empty address and
    // appears as zeros.
    texts[3] += IpAddressText(servers.size() > 0 ? servers[0] : "") + " - ";
    texts[4] += IpAddressText(servers.size() > 1 ? servers[1] : "") + " - ";
    // As wide as an address, so that the columns of every adapter stand under each other.
    texts[5] += a.Leased ? "ON              - " : "OFF             - ";
  }
  for (std::string& text : texts)
    if (text.ends_with(" - ")) text.resize(text.size() - 3);
  return texts;
}

// The name servers are the system's, the same for every adapter.
std::array<std::string, 6> NetworkTexts() { return NetworkTextsOf(GetIPv4Adapters(), GetDnsServers()); }

std::string MainModuleVersionText() {
  const std::vector<TLoadedModule> modules = EnumProcessModules();
  // The first module of the list is taken as the program itself, as in ApplicationNameText.
  const TZuroriZodModuleInfo* info = modules.empty() ? nullptr : GetModuleInfo(modules.front().Handle);
  return info ? info->Version : "";
}

std::string CommandLineParametersOf(const std::string& commandLine) {
  // The program's own word is cut as a word: it is however the user typed it (a bare name found
  // on the search path, a relative path), seldom the program's full file name.
  const std::string line = Trim(commandLine);
  // Without a blank there are no parameters, and the missing position leads to an empty result.
  size_t end = line.find(' ');
  if (line.starts_with("\"")) {
    const size_t quote = line.find('"', 1);
    // A quoted program name may contain blanks, so the cut comes behind its closing quote:
    // "/opt/my app/run" -x gives -x. An unclosed quote leaves no parameters.
    end = quote == std::string::npos ? quote : quote + 1;
  }
  return end == std::string::npos ? "" : Trim(line.substr(end));
}

std::string CommandLineParameters() { return CommandLineParametersOf(GetCommandLineText()); }

std::string CompilationDateText() {
  const TZuroriZodModuleInfo* own = GetModuleInfo(ReporterModuleHandle());
  if (!own || own->CompileDate == 0) return "";
  // The offset is turned from hours into days before it is added, so two hours add 1/12.
  // Rfc822DateText takes its argument as local time. A compile date of 0 was treated as unknown
  // above.
  return Rfc822DateText(own->CompileDate + GetUtcOffsetHours() / 24.0);
}

std::array<std::string, kHeaderItemCount> GatherHeaderValues(const TReport& r) {
  std::array<std::string, kHeaderItemCount> v;
  const TZuroriZodExceptionRecord& record = r.CurrentExceptionRecord;
  const uintptr_t address = record.ExceptionAddress;
  const std::array<std::string, 6> network = NetworkTexts();
  // Runs the provider at once, which is why the lambdas below may capture local variables by
  // reference. A key must be one that HeaderItemRow knows, because its result is used directly as
  // the array index.
  auto set = [&](const char* key, const std::function<std::string()>& provider) {
    v[static_cast<size_t>(HeaderItemRow(key))] = Guarded(provider);
  };
  set("1.1", [] { return Rfc822DateText(ProcessStartTime()); });
  set("1.2", [] { return ApplicationNameText(); });
  set("1.3", [] { return MainModuleVersionText(); });
  set("1.4", [] { return CommandLineParameters(); });
  set("1.5", [] { return CompilationDateText(); });
  set("1.6", [&] { return FormatElapsedTime(r.ReportStartTime - ProcessStartTime()); });
  set("2.1", [&] { return Rfc822DateText(r.ReportStartTime); });
  set("2.2", [&] { return address ? IntToHex(static_cast<int64_t>(address), 16) : std::string(); });
  set("2.3", [&] { return ExceptionModuleText(address); });
  set("2.4", [&] {
    const TZuroriZodModuleInfo* info = GetModuleInfoOfAddress(address);
    return info ? info->Version : std::string();
  });
  // Fetched once and shared by the type and message items, so both describe the same object.
  const TCheckedObject object = r.RecordObject();
  set("2.5", [&] { return ExceptionTypeText(object); });
  set("2.6", [&] { return ExceptionMessageText(object, record.OsExceptionRecord); });
  set("2.7", [&] { return r.ExceptionId; });
  set("2.8", [] { return std::string("1"); });
  set("2.9", [] { return std::string("New"); });
  set("3.1", LogonUserText);
  set("3.2", RegisteredOwnerText);
  set("3.3", [&] { return r.UserEmailText; });
  set("3.4", RegisteredCompanyText);
  set("3.5", PrivilegesText);
  set("4.1", ForegroundClassText);
  set("4.2", ForegroundCaptionText);
  set("4.3", [&] { return r.FocusClassText; });
  set("4.4", [&] { return CollapseControlChars(r.FocusText); });
  set("5.1", [] { return GetComputerNameSafe(); });
  set("5.2", TotalMemoryText);
  set("5.3", FreeMemoryText);
  set("5.4", TotalDiskText);
  set("5.5", FreeDiskText);
  set("5.6", SystemUpTimeText);
  set("5.7", ProcessorText);
  set("5.8", DisplayModeText);
  set("5.9", DisplayDpiText);
  set("5.10", VideoCardText);
  set("5.11", PrinterText);
  set("6.1", OsTypeText);
  set("6.2", OsBuildText);
  set("6.3", ServicePackText);
  set("6.4", SystemLanguageText);
  set("6.5", CharsetText);
  // Rows 7.1 to 7.6 follow the order in NetworkTextsOf: address, mask, gateway, first and second
  // name server, lease. Changing the order there would move texts to the wrong rows.
  for (size_t i = 0; i < network.size(); ++i)
    v[static_cast<size_t>(HeaderItemRow("7." + std::to_string(i + 1)))] = network[i];
  return v;
}

namespace {

// The fields of a /proc stat line after the command's closing parenthesis: field 3 is index 0.
std::vector<std::string> StatFields(const std::string& file) {
  const std::string line = ReadWholeLine(file);
  // The command name may itself contain blanks and parentheses, as in "12 (a) b) S 1", so only the
  // last closing parenthesis marks its end.
  const size_t close = line.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::istringstream in(line.substr(close + 1));
  std::string field;
  while (in >> field) fields.push_back(field);
  return fields;
}

}  // namespace

int32_t ThreadNiceValue(uint32_t threadId) {
  const std::vector<std::string> f = StatFields("/proc/self/task/" + std::to_string(threadId) + "/stat");
  // Index 16 is field 19, the nice value. A thread that has ended has no such file and gets 0, the
  // ordinary priority.
  return f.size() > 16 ? std::atoi(f[16].c_str()) : 0;
}

bool ReadProcessInfo(uint32_t processId, TZuroriZodProcessInfo& info) {
  const std::string folder = "/proc/" + std::to_string(processId);
  const std::vector<std::string> f = StatFields(folder + "/stat");
  // Index 38, the scheduling policy in field 41, is the highest one read below. A process that
  // ended in the meantime gives no fields, and info is then left untouched.
  if (f.size() <= 38) return false;
  info = TZuroriZodProcessInfo{};
  info.ProcessId = processId;
  std::error_code error;
  const auto exe = std::filesystem::read_symlink(folder + "/exe", error);
  // The exe link cannot be read for kernel threads and for many processes of other users; the
  // short command name is used for those.
  info.Name = error ? Trim(ReadWholeLine(folder + "/comm")) : exe.string();
  if (info.Name.empty()) return false;
  // Only a program's full file name says which file to read; the bare command name does not.
  if (!error) FileVersionInfoText(info.Name, info.Description, info.Version);
  info.Priority = PriorityClassOf(std::atoi(f[16].c_str()), std::atoi(f[38].c_str()));
  // The kernel states the resident memory in kilobytes, and the record holds bytes. Kernel threads
  // have no VmRSS line and get 0.
  info.Memory = KiloBytesValue(folder + "/status", "VmRSS") * 1024;
  info.ThreadCount = std::atoi(FileValue(folder + "/status", "Threads", ':').c_str());
  return true;
}

uint32_t ParentProcessId() {
  const std::vector<std::string> f = StatFields("/proc/self/stat");
  // Index 1 is field 4, the parent's id; 0 is returned when the line cannot be read.
  return f.size() > 1 ? static_cast<uint32_t>(std::strtoul(f[1].c_str(), nullptr, 10)) : 0;
}

int32_t ProcessListIndex(const TZuroriZodProcessesList& list, uint32_t processId) {
  // The search needs the list in ascending order of process ids. With ids 1, 40 and 90, looking
  // for 40 gives index 1, while 50 stops at 90, fails the comparison below and gives -1.
  const auto it = std::lower_bound(list.begin(), list.end(), processId,
                                   [](const TZuroriZodProcessInfo& p, uint32_t id) { return p.ProcessId < id; });
  return it != list.end() && it->ProcessId == processId ? static_cast<int32_t>(it - list.begin()) : -1;
}

uint32_t FileSizeByFind(const std::string& fileName) {
  TSearchRec search;
  const bool found = FindFirst(fileName, faAnyFile, search) == 0;
  FindClose(search);
  // The result holds the low 32 bits of the size, and 0 also stands for a file that was not found.
  return found ? static_cast<uint32_t>(search.Size & 0xFFFFFFFF) : 0;
}

void RefreshProcessList() {
  TZuroriZodProcessesList* list = ProcessesRegistry();
  if (!list) return;
  list->clear();
  std::error_code error;
  // With the error code a /proc that cannot be opened leaves the list empty and raises nothing.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Process folders have names of digits only; entries such as "self" or "meminfo" are passed
    // over.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    TZuroriZodProcessInfo info;
    // A process can end between the listing and the reading; it then fails here and is left out.
    if (ReadProcessInfo(static_cast<uint32_t>(std::strtoul(name.c_str(), nullptr, 10)), info)) list->push_back(info);
  }
  // The order in which the folder is listed is not guaranteed, so the order ProcessListIndex needs
  // is made here.
  std::sort(list->begin(), list->end(), [](const auto& a, const auto& b) { return a.ProcessId < b.ProcessId; });
}

void RefreshModuleList() {
  TZuroriZodModulesList* registry = ModulesRegistry();
  if (!registry) return;
  // One look at the loaded modules serves every record: a library that was unloaded has no
  // file name any more.
  const std::vector<TLoadedModule> loaded = EnumProcessModules();
  std::unordered_set<uintptr_t> named;
  for (const TLoadedModule& module : loaded)
    if (!module.FileName.empty()) named.insert(module.Handle);
  // Runs from the end so that a deletion does not shift the entries still to be looked at.
  for (int32_t i = registry->Count() - 1; i >= 0; --i)
    if (!named.contains(registry->Items(i)->Handle)) registry->Delete(i);
  // Set just for the loop below. Exceptions are caught inside each round, so the line that clears
  // the flag is reached even when a module fails.
  RegisteringWithoutDebugData = true;
  for (const TLoadedModule& module : loaded) {
    try {
      GetModuleInfo(module.Handle);
    } catch (...) {
      // a module that cannot be registered is left out; the others still are
    }
  }
  RegisteringWithoutDebugData = false;
  // Comes last, since the loop above may have added records.
  registry->SortByHandle();
}

// ---- The bug id's texts ----

namespace {

std::string WithDescription(const std::string& fileName, const std::string& description) {
  const std::string trimmed = Trim(description);
  // "/opt/app/tool" with the description "Editor" becomes "tool - (Editor)"; a blank description
  // leaves the file name alone.
  return ExtractFileName(fileName) + (trimmed.empty() ? "" : " - (" + trimmed + ")");
}

}  // namespace

std::string ApplicationNameText() {
  const std::vector<TLoadedModule> modules = EnumProcessModules();
  if (modules.empty()) return "";
  const TZuroriZodModuleInfo* info = GetModuleInfo(modules.front().Handle);
  // Without a record for the program, the file name from the loaded module is used, with no
  // description.
  return info ? WithDescription(info->Name, info->Description) : ExtractFileName(modules.front().FileName);
}

std::string ExceptionModuleText(uintptr_t address) {
  const TZuroriZodModuleInfo* info = GetModuleInfoOfAddress(address);
  // An address that belongs to no known module gives an empty text.
  return info ? WithDescription(info->Name, info->Description) : "";
}

std::string ExceptionTypeText(const TCheckedObject& object) {
  if (!object) return "Unknown exception type";
  // This class carries the name of a foreign exception's class, which is shown in place of its
  // own. The check by name must come first, as the static cast below tests nothing itself.
  if (object.InheritsFrom("TActiveXException"))
    return static_cast<const TActiveXException*>(object.Get())->ForeignClassName;
  return object.ClassName();
}
