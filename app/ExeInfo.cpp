/*
 * Reads a program's version resource into string fields when the component is built, and answers
 * for the machine and its folders by asking the system at each call. ReadVersionInfo fetches the
 * whole block, takes the fixed numbers from it, then uses the first translation to form the path
 * of each string. If the block or the translation cannot be had, the strings keep their
 * placeholder. StaticProperties publishes the strings by name on top of the properties of
 * TComponent.
 */
#include "app/ExeInfo.h"

#include <vector>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Kernel.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Version.h"

namespace {

constexpr char kNotRead[] = "Updated at run-time";
// Days from the file-time epoch (1601-01-01) to the date-time epoch (1899-12-30).
constexpr double kFileTimeDateDelta = 109205;
// File times count 100-nanosecond ticks: 86,400 seconds of 10,000,000 ticks each.
constexpr double kFileTimeTicksPerDay = 864000000000.0;

// A missing or empty entry gives an empty string, so after a successful read no field still holds
// the placeholder. The value is copied out, as it points into the block.
std::string QueryString(const std::vector<char>& block, const std::string& path) {
  const void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValue(block.data(), path, &value, &length) || length == 0) return "";
  return static_cast<const char*>(value);
}

// On success the system call returns the length without the terminator; when the buffer is too
// small it returns the size needed. A length that does not fit therefore means there is no path to
// use.
std::string FolderFrom(UINT (*ask)(char*, UINT)) {
  char buffer[261] = {};
  const UINT length = ask(buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return "";
  return IncludeTrailingPathDelimiter(std::string(buffer, length));
}

}  // namespace

TExeInfo::TExeInfo(TComponent* owner) : TComponent(owner) {
  for (std::string* s : {&CompanyName, &FileDescription, &FileVersion, &InternalName, &LegalCopyright, &LegalTradeMark,
                         &OriginalFileName, &ProductName, &ProductVersion, &Comments})
    *s = kNotRead;
  // A virtual call in a constructor runs this class's own ReadVersionInfo, even when a derived
  // class overrides it. In the designer the placeholders stay.
  if (!ComponentState().Contains(csDesigning)) ReadVersionInfo();
}

// Returns a reference to one shared string, so another path must be assigned before a TExeInfo is
// constructed to have effect on it.
std::string& TExeInfo::ProgramFile() {
  // On Linux this link leads to the running executable, whatever its name or folder.
  static std::string file = "/proc/self/exe";
  return file;
}

void TExeInfo::ReadVersionInfo() {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(ProgramFile(), &handle);
  if (size == 0) return;
  std::vector<char> block(size);
  if (!GetFileVersionInfo(ProgramFile(), handle, size, block.data())) return;
  const void* value = nullptr;
  UINT length = 0;
  // The pointer leads into block and is valid only as long as that lives; the length is checked
  // before the structure is read.
  if (VerQueryValue(block.data(), "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // The mask tells which flag bits are valid; the others are dropped.
    FileFlags = fixed->dwFileFlags & fixed->dwFileFlagsMask;
    FileOS = fixed->dwFileOS;
    FileType = fixed->dwFileType;
    // The high half is widened to 64 bits before the shift, which would not fit in 32. A tick
    // count of 109207 days becomes the date 2, which is 1 January 1900.
    const uint64_t ticks = (uint64_t{fixed->dwFileDateMS} << 32) | fixed->dwFileDateLS;
    FileDate = static_cast<double>(ticks) / kFileTimeTicksPerDay - kFileTimeDateDelta;
  }
  // A translation is two 16-bit words, language and code page, hence the 4 bytes. Only the first
  // pair is used.
  if (!VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return;
  const auto* translation = static_cast<const WORD*>(value);
  // Words 0x0409 and 0x04B0 give the folder 040904B0, in four hexadecimal digits each.
  const std::string prefix = Format("\\StringFileInfo\\%.4X%.4X\\", {translation[0], translation[1]});
  // The resource key is LegalTradeMarks, while the field and the published property are named
  // LegalTradeMark.
  const std::pair<const char*, std::string*> keys[] = {
      {"CompanyName", &CompanyName},           {"FileDescription", &FileDescription},
      {"FileVersion", &FileVersion},           {"InternalName", &InternalName},
      {"LegalCopyright", &LegalCopyright},     {"LegalTradeMarks", &LegalTradeMark},
      {"OriginalFileName", &OriginalFileName}, {"ProductName", &ProductName},
      {"ProductVersion", &ProductVersion},     {"Comments", &Comments}};
  for (const auto& [key, field] : keys) *field = QueryString(block, prefix + key);
}

std::string TExeInfo::ComputerName() const {
  char buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof buffer;
  // On success the call has changed size to the number of characters without the terminator.
  return ::GetComputerName(buffer, &size) ? std::string(buffer, size) : "";
}

void TExeInfo::SetComputerName(const std::string& value) {
  // Only what fits the system's name buffer is handed on; nothing is written past it.
  char buffer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // std::string::copy adds no terminator; the zeroed buffer is one byte longer than the copy and
  // supplies it.
  value.copy(buffer, MAX_COMPUTERNAME_LENGTH);
  ::SetComputerName(buffer);
}

// The real system is named rather than a Windows version: the name is for people to read.
std::string TExeInfo::GetOSName() const { return GetOperatingSystemName(); }

std::string TExeInfo::WindowsDir() const { return FolderFrom(GetWindowsDirectory); }

std::string TExeInfo::SystemDir() const { return FolderFrom(GetSystemDirectory); }

std::string TExeInfo::TempDir() const { return GetTempDir(); }

std::string TExeInfo::Version() const {
  const uint32_t v = ComponentVersion();
  // One byte a part, highest first: 0x01020001 splits into 1, 2, 0 and 1.
  return Format("%d.%d.%d.%d", {v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF});
}

const TPropertyTable& TExeInfo::StaticProperties() {
  using C = TExeInfo;
  // Built at the first call and kept. Writing ComputerName through the table goes on to the
  // system, while writing one of the version strings only sets its field.
  static const TPropertyTable table = TPropertyTable(&TComponent::StaticProperties())
                                          .String<C>("CompanyName", &C::CompanyName, &C::CompanyName)
                                          .String<C>("FileDescription", &C::FileDescription, &C::FileDescription)
                                          .String<C>("FileVersion", &C::FileVersion, &C::FileVersion)
                                          .String<C>("InternalName", &C::InternalName, &C::InternalName)
                                          .String<C>("LegalCopyright", &C::LegalCopyright, &C::LegalCopyright)
                                          .String<C>("LegalTradeMark", &C::LegalTradeMark, &C::LegalTradeMark)
                                          .String<C>("OriginalFileName", &C::OriginalFileName, &C::OriginalFileName)
                                          .String<C>("ProductName", &C::ProductName, &C::ProductName)
                                          .String<C>("ProductVersion", &C::ProductVersion, &C::ProductVersion)
                                          .String<C>("Comments", &C::Comments, &C::Comments)
                                          .String<C>("ComputerName", &C::ComputerName, &C::SetComputerName)
                                          .String<C>("OSName", &C::OSName, &C::SetOSName)
                                          .String<C>("WindowsDir", &C::WindowsDir, &C::SetWindowsDir)
                                          .String<C>("SystemDir", &C::SystemDir, &C::SetSystemDir)
                                          .String<C>("TempDir", &C::TempDir, &C::SetTempDir)
                                          .String<C>("Version", &C::Version, &C::SetVersion);
  return table;
}

void RegisterExeInfoClasses() { RegisterClasses<TExeInfo>(); }
