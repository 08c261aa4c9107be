/*
 * Holds the reporter's common ground: text, file, module and memory helpers first, then the
 * options of a module and their stored form. The table in OptionFields drives reading, writing and
 * copying the options, so its order is the stream format. Loading runs from LoadFromFile through
 * LoadFromStream into ReadStream on a working copy, which Assign then carries over in one update.
 * The stream carries no version of its own: OptionsStreamVersion must be set before a load.
 * InitRepCore has to run before IsInsideIDE gives a real answer. Log file names end in
 * ResolveAccessibleFile, which falls back to the reporter's data folder.
 */
#include "reporter/RepCore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <variant>

#include "platform/runtime/DateTime.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Kernel.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Memory.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Unicode.h"
#include "platform/runtime/WholeFile.h"

namespace fs = std::filesystem;

// ---- Texts and versions ----

namespace {

// Brings a version into a form that plain string comparison orders by number: each part is padded
// with zeros to five characters and missing parts are added up to four. "1.10" becomes
// "00001.00010.00000.00000". An empty version stays empty, which IsNewerVersion takes as unknown.
std::string NormaliseVersion(const std::string& version) {
  if (version.empty()) return "";
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t dot; (dot = version.find('.', start)) != std::string::npos; start = dot + 1)
    parts.push_back(version.substr(start, dot - start));
  // The loop stops at the last dot, so the rest after it is added here; a version without dots
  // becomes a single part.
  parts.push_back(version.substr(start));
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i], suffix;
    const size_t blank = part.find(' ');
    // Words after a blank in the last part, as in "2 beta", are set aside before padding, or they
    // would count towards the five characters and the number would get too few zeros.
    if (i + 1 == parts.size() && blank != std::string::npos) {
      suffix = part.substr(blank);
      part.erase(blank);
    }
    if (part.size() < 5) part.insert(0, 5 - part.size(), '0');
    out += (i ? "." : "") + part + suffix;
  }
  for (size_t n = parts.size(); n < 4; ++n) out += ".00000";
  return out;
}

}  // namespace

// "1.9" against "1.10" compares 00009 with 00010 and gives true, where the raw strings would give
// false. Equal versions, or an empty one on either side, give false.
bool IsNewerVersion(const std::string& oldVersion, const std::string& newVersion) {
  const std::string a = NormaliseVersion(oldVersion), b = NormaliseVersion(newVersion);
  return !a.empty() && !b.empty() && b > a;
}

// Positions count from 1 here and 0 means not found, while std::string counts from 0. Looking for
// "b" in "abcb" from 3 searches from offset 2, finds offset 3 and returns 4. A start below 1 means
// the beginning.
int32_t FindTextFrom(const std::string& part, const std::string& text, int32_t start) {
  const size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
  if (from > text.size()) return 0;
  const size_t at = text.find(part, from);
  return at == std::string::npos ? 0 : static_cast<int32_t>(at + 1);
}

// The search goes on behind the old text in the source, not in the result, so a new text that
// contains the old one is not replaced again: "a" to "aa" in "aba" gives "aabaa".
std::string ReplaceAllText(const std::string& text, const std::string& oldText, const std::string& newText) {
  // An empty old text would be found at the same place for ever.
  if (oldText.empty()) return text;
  std::string out;
  size_t start = 0;
  for (size_t at; (at = text.find(oldText, start)) != std::string::npos; start = at + oldText.size())
    out += text.substr(start, at - start) + newText;
  return out + text.substr(start);
}

// Adds to the list without clearing it. With "a, b,," and a comma, dropping delimiters gives "a"
// and "b", plus one empty piece if addEmpty is set. Keeping them gives "a,", " b," and ",",
// untrimmed, as blanks are then part of the text to preserve.
void SplitByCharSet(const std::string& text, TStrings& list, const std::string& delimiters, bool keepDelimiters,
                    bool addEmpty) {
  const std::string source = keepDelimiters ? text : Trim(text);
  std::string piece;
  for (char c : source) {
    if (delimiters.find(c) == std::string::npos) {
      piece += c;
      continue;
    }
    if (keepDelimiters)
      piece += c;
    else
      piece = Trim(piece);
    if (!piece.empty() || addEmpty) list.Add(piece);
    piece.clear();
  }
  if (!keepDelimiters) piece = Trim(piece);
  // What follows the last delimiter is added just when it holds something; addEmpty has no effect
  // on it.
  if (!piece.empty()) list.Add(piece);
}

// Takes the delimiters first and the text second, the reverse of SplitByCharSet. Leading
// delimiters are skipped and an empty last piece is dropped, but empty pieces between are kept:
// ";;a;;b;" gives "a", "" and "b".
void SplitTrimmed(const std::string& delimiters, const std::string& text, TStrings& list) {
  size_t i = 0;
  while (i < text.size() && delimiters.find(text[i]) != std::string::npos) ++i;
  std::string piece;
  for (; i < text.size(); ++i) {
    if (delimiters.find(text[i]) == std::string::npos) {
      piece += text[i];
      continue;
    }
    list.Add(Trim(piece));
    piece.clear();
  }
  piece = Trim(piece);
  if (!piece.empty()) list.Add(piece);
}

// Returns the bytes needed or written, with the terminating zero counted. A null buffer only
// measures, so a caller can ask for the size first. A two-byte character with a buffer of 2 does
// not fit (0 + 2 + 1 > 2), so just the zero is written and 1 is returned.
size_t Utf8EncodeBuffer(char* buffer, size_t bufferSize, const char16_t* wide, size_t count) {
  std::string out;
  const std::u16string_view text(wide, count);
  for (size_t i = 0; i < text.size();) {
    const TDecodedChar c = DecodeUtf16(text.substr(i));
    // A character that does not fit whole is left out, so no character is ever cut in half,
    // and room for the terminating zero is always kept.
    if (buffer && out.size() + Utf8Length(c.Code) + 1 > bufferSize) break;
    AppendUtf8(out, c.Code);
    i += c.Length;
  }
  if (buffer) {
    // With no room even for the terminating zero nothing may be written, and 0 sets this case
    // apart from an empty text, which returns 1.
    if (bufferSize == 0) return 0;
    out.copy(buffer, out.size());
    buffer[out.size()] = '\0';
  }
  return out.size() + 1;
}

// Our texts are UTF-8 already; only bytes that are not read as Latin-1 characters.
std::string Utf8EncodeText(const std::string& ansi) {
  if (IsValidUtf8(ansi)) return ansi;
  std::u16string wide(ansi.begin(), ansi.end());
  // Where char is signed, the copy above turns byte E9 into FFE9; going through unsigned char
  // makes it 00E9, the Latin-1 character.
  for (size_t i = 0; i < ansi.size(); ++i) wide[i] = static_cast<unsigned char>(ansi[i]);
  // Three bytes for each UTF-16 unit is the upper bound in UTF-8, and one more holds the zero, so
  // the encoder never has to stop early.
  std::string out(3 * wide.size() + 1, '\0');
  const size_t size = Utf8EncodeBuffer(out.data(), out.size(), wide.data(), wide.size());
  // The returned size counts the terminating zero, which a std::string must not hold as text.
  out.resize(size - 1);
  return out;
}

// ---- Variables ----

namespace {

bool IsVariableNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

// The environment comes first, so a variable named "date" there hides the built-in one. The
// built-in names ignore letter case; environment names are looked up as given. A variable that is
// set but empty counts as not set, and an unknown name gives an empty text.
std::string GetVariableValue(const std::string& name) {
  if (name.empty()) return "";
  const char* value = std::getenv(name.c_str());
  if (value && *value) return value;
  const std::string lower = LowerCase(name);
  if (lower == "date") return DateToStr(Now());
  if (lower == "time") return TimeToStr(Now());
  if (lower == "cd") return GetCurrentDir();
  return "";
}

// Replaces each %name% by its value in one pass; the value itself is not expanded again. An
// unknown name vanishes, and so does "%%", whose name is empty. In "100% sure" the name ends at
// the blank and not at a percent sign, so the text stays.
std::string ExpandVariables(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '%') {
      size_t j = i + 1;
      while (j < text.size() && IsVariableNameChar(text[j])) ++j;
      if (j < text.size() && text[j] == '%') {
        out += GetVariableValue(text.substr(i + 1, j - i - 1));
        // Goes on behind the closing percent sign, so that it cannot open another variable.
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

// ---- Folders and files ----

std::string GetAppDataFolder() {
  // The first usable place wins: an absolute XDG_DATA_HOME, the usual folder under HOME, a
  // variable AppData, and last the root. A relative XDG_DATA_HOME is passed over, since the folder
  // would then depend on the current one.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
  const std::string appData = GetVariableValue("AppData");
  return appData.empty() ? "/" : appData;
}

std::string GetReporterDataFolder() { return AddTrailingBackslash(GetAppDataFolder()) + "ZuroriZod"; }

std::string GetUserDataFolder() { return GetReporterDataFolder(); }

// An empty path becomes "/", so a caller that means the current folder must not pass an empty one.
std::string AddTrailingBackslash(const std::string& path) {
  return !path.empty() && path.back() == '/' ? path : path + "/";
}

// Takes off one slash at most; "/" becomes an empty path.
std::string RemoveTrailingBackslash(const std::string& path) {
  return !path.empty() && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

bool IsDirectory(const std::string& path) { return DirectoryExists(path); }

// Expands variables, then makes missing parents from the top down by calling itself with the part
// before the last slash. An empty path gives false.
bool ForceFolder(const std::string& path) {
  if (path.empty()) return false;
  const std::string folder = ExpandVariables(RemoveTrailingBackslash(path));
  if (folder.size() <= 2 || IsDirectory(folder)) return true;
  const size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0) ForceFolder(folder.substr(0, slash));
  CreateDir(folder);
  // The disk decides, not the result of CreateDir: a folder that another program made in the same
  // moment counts as success.
  return IsDirectory(folder);
}

namespace {

// Whether the file opens so; a probe leaves no file behind that was not there.
bool Opens(const std::string& name, uint16_t mode) {
  try {
    TFileStream probe(name, mode);
    return true;
  } catch (const EFileStreamError&) {
    return false;
  }
}

}  // namespace

// An existing file is judged by opening it for reading and writing, with others free to share it,
// so a log that another program holds open in a sharing mode is not refused by us.
bool CanWriteFile(const std::string& name) {
  if (FileGetAttr(name) != -1) return Opens(name, fmOpenReadWrite | fmShareDenyNone);
  // A missing file can be written where a file of our own can be made beside it. The name itself
  // is never made: another program may save a file under it meanwhile (two programs logging at
  // once), and the probe would empty that file and remove it.
  const fs::path folder = fs::path(name).parent_path();
  try {
    DeleteFile(CreateTempFile(".probe-", folder.empty() ? "." : folder.string()));
    return true;
  } catch (const EOSError&) {
    return false;
  }
}

bool CanReadFile(const std::string& name) { return Opens(name, fmOpenRead | fmShareDenyNone); }

bool CanAccessFile(const std::string& name, bool readOnly) { return readOnly ? CanReadFile(name) : CanWriteFile(name); }

// Tries the file where it is named, then under its bare name in the reporter's folder. For a
// program "tool", "/var/log/app.log" can so become "tool/app.log" below that folder. The name is
// changed on success alone; on failure it keeps its variables unexpanded. The fallback folder is
// made even when the file is just to be read.
bool ResolveAccessibleFile(std::string& fileName, bool programSubfolder, bool readOnly) {
  const std::string expanded = ExpandVariables(fileName);
  if (CanAccessFile(expanded, readOnly)) {
    fileName = expanded;
    return true;
  }
  std::string folder = GetReporterDataFolder();
  if (!ForceFolder(folder)) return false;
  if (programSubfolder) {
    folder = AddTrailingBackslash(folder) + fs::path(ProgramFileName()).stem().string();
    if (!ForceFolder(folder)) return false;
  }
  const std::string moved = AddTrailingBackslash(folder) + fs::path(expanded).filename().string();
  if (!CanAccessFile(moved, readOnly)) return false;
  fileName = moved;
  return true;
}

// Gives 0 when the attributes cannot be read. Since the result is in local time, it shifts with
// the time zone and should be compared with other local dates.
double GetFileModifiedDate(const std::string& name) {
  TFileAttributeData data;
  if (!GetFileAttributesEx(name, data)) return 0;
  const std::time_t modified = static_cast<std::time_t>(data.Time);
  std::tm local{};
  localtime_r(&modified, &local);
  // Days since 1899-12-30 in local time, at the two-second steps of a DOS time.
  const int64_t localSeconds = data.Time + local.tm_gmtoff;
  // Adding 60 before the second remainder keeps the second positive for times before 1970: -1
  // gives 59, which is odd, so the time becomes -2. Second 37 becomes 36 in the same way.
  const int64_t even = localSeconds - (((localSeconds % 60) + 60) % 60) % 2;
  return 25569.0 + static_cast<double>(even) / 86400.0;
}

namespace {

// The name the folder lists for the entry `name`: the entry of exactly that name, else, on a file
// system that finds names regardless of letter case, the one it finds; false when there is none.
bool ListedName(const std::string& folder, const std::string& name, std::string& listed) {
  TSearchRec search;
  bool found = false;
  for (int32_t result = FindFirst(folder + name, faAnyFile, search); result == 0; result = FindNext(search)) {
    // An exact match ends the search at once, even if a name differing in letter case came up
    // before it. Every way out closes the search.
    if (search.Name == name) {
      listed = name;
      FindClose(search);
      return true;
    }
    // Names that match apart from letter case are not enough on a file system that tells them
    // apart; FileGetAttr confirms that the name as asked for really reaches a file.
    if (!found && SameText(search.Name, name) && FileGetAttr(folder + name) != -1) {
      listed = search.Name;
      found = true;
    }
  }
  FindClose(search);
  return found;
}

}  // namespace

// Rebuilds a path component by component with the names the folders list. A path without a tilde
// comes back untouched, so it is not made absolute either.
std::string ExpandLongPathName(const std::string& path) {
  if (path.find('~') == std::string::npos) return path;
  const std::string full = ExpandFileName(path);
  std::string result = ExtractFileDrive(full);
  size_t at = result.size();
  while (at < full.size()) {
    while (at < full.size() && full[at] == PathDelim) ++at;
    if (at == full.size()) break;
    // No further delimiter gives npos, which the minimum turns into the end of the path for the
    // last component.
    const size_t end = std::min(full.find(PathDelim, at), full.size());
    std::string listed;
    // From the first component that no folder lists, the rest of the path is appended as given, so
    // a file still to be created keeps its name.
    if (!ListedName(IncludeTrailingPathDelimiter(result), full.substr(at, end - at), listed))
      return IncludeTrailingPathDelimiter(result) + full.substr(at);
    result = IncludeTrailingPathDelimiter(result) + listed;
    at = end;
  }
  // The loop drops slashes at the end; this puts one back if the path had it, and gives the root a
  // name when there was no component at all.
  if (result.empty() || full.back() == PathDelim) result = IncludeTrailingPathDelimiter(result);
  return result;
}

std::string ProgramFileName() {
  char name[4096];
  // Built from the returned length, so a length of 0 gives an empty name.
  return std::string(name, GetModuleFileName(nullptr, name, sizeof name));
}

// "tool.vshost.exe" becomes "tool.exe". The text is removed wherever it stands, not just before
// the extension.
std::string StripVsHostSuffix(const std::string& name) { return ReplaceAllText(name, ".vshost", ""); }

namespace {

// A bare file name lives in the user's reporter folder; a file that cannot be written where it
// is named moves there too. Only the reporter's own folder is ever made: a missing folder of a
// named path is not ours to create, so its file moves.
bool ResolveIniFile(std::string& file) {
  // The folder need not exist yet: the first attempt in ResolveAccessibleFile then fails, its
  // fallback makes the folder, and the second attempt comes to the same name.
  if (file.find('/') == std::string::npos) file = AddTrailingBackslash(GetUserDataFolder()) + file;
  return ResolveAccessibleFile(file, false, false);
}

}  // namespace

// Looks for a writable file even though it just reads, so that it reaches the same file as
// WriteIniString. When there is no such file or reading raises an Exception, the default comes
// back.
std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key,
                          const std::string& defaultValue) {
  std::string name = file;
  if (!ResolveIniFile(name)) return defaultValue;
  try {
    // At most 2047 bytes are returned; a default handed back by ReadString is cut too.
    return TIniFile(name).ReadString(section, key, defaultValue).substr(0, 2047);
  } catch (const Exception&) {
    return defaultValue;
  }
}

// Returns false rather than throwing when no writable place is found or writing raises an
// Exception. The temporary object is destroyed before true is returned.
bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
  std::string name = file;
  if (!ResolveIniFile(name)) return false;
  try {
    TIniFile(name).WriteString(section, key, value);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

// A missing key, a missing value, a failure and an empty value all give the same empty text, so a
// caller cannot tell them apart.
std::string ReadRegistryString(HKEY rootKey, const std::string& subKey, const std::string& valueName) {
  try {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(rootKey);
    // One leading backslash is taken off and one put on below, so the key is found whether or not
    // the caller wrote it.
    const std::string key = !subKey.empty() && subKey[0] == '\\' ? subKey.substr(1) : subKey;
    if (!registry.OpenKeyReadOnly("\\" + key) || !registry.ValueExists(valueName)) return "";
    return registry.ReadString(valueName);
  } catch (const Exception&) {
    return "";
  }
}

// Looks the handle up among the modules loaded now. Zero gives an empty name here, while
// ProgramFileName passes null to mean the program itself.
std::string GetModuleFileNameLong(uintptr_t module) {
  if (module == 0) return "";
  for (const TLoadedModule& loaded : EnumProcessModules())
    if (loaded.Handle == module) return loaded.FileName;
  return "";
}

uintptr_t ModuleHandleOfAddress(const void* address) {
  TLoadedModule module;
  return GetModuleOfAddress(address, module) ? module.Handle : 0;
}

// The address of this very function tells which module holds the reporter's code; that may be a
// shared library and not the program.
uintptr_t ReporterModuleHandle() { return ModuleHandleOfAddress(reinterpret_cast<const void*>(&ReporterModuleHandle)); }

namespace {

// Names are compared exactly, so the path must be spelled as the module list spells it. A file
// that is not loaded gives 0.
uintptr_t ModuleHandleOfFile(const std::string& fileName) {
  if (fileName.empty()) return 0;
  for (const TLoadedModule& loaded : EnumProcessModules())
    if (loaded.FileName == fileName) return loaded.Handle;
  return 0;
}

}  // namespace

// ---- Memory and code ----

size_t ReadableBytesAt(const void* address, size_t count) {
  // Counts the readable bytes from the address to the end of the last region looked at, which may
  // be more than asked for. At 1F00 in a region ending at 2000 (hex), a count of 200 finds 100,
  // adds the adjoining region 2000 to 3000 and returns 1100. If the count cannot be reached, the
  // result is 0, not the shorter run.
  TMemoryRegion region;
  if (!VirtualQuery(address, region) || !region.Readable) return 0;
  size_t total = region.End - reinterpret_cast<uintptr_t>(address);
  while (total < count) {
    TMemoryRegion next;
    // The next region must start exactly where the last one ends; a gap would make the run
    // unreadable in the middle.
    if (!VirtualQuery(reinterpret_cast<const void*>(region.End), next) || next.Start != region.End || !next.Readable)
      return 0;
    total += next.End - next.Start;
    region = next;
  }
  return total;
}

bool IsReadableMemory(const void* address, size_t count) { return !IsBadReadPtr(address, count); }

// Reports failure by returning false instead of reading through the pointer, so it suits addresses
// that may not be mapped.
bool CopyMemorySafely(const void* address, void* out, size_t count) { return ReadProcessMemory(address, out, count); }

// An indirect jump through a cell (FF 25 and the cell relative to the next instruction on this
// 64-bit platform) leads to the address stored in the cell. The linker's stubs for calls into
// other modules are such jumps, possibly after an end-branch marker (F3 0F 1E FA) and with a
// branch-bound prefix (F2).
uintptr_t ResolveJumpThunk(uintptr_t address) {
  // The longest form takes 4 + 1 + 6 = 11 bytes, which fits here.
  uint8_t code[13];
  const auto* at0 = reinterpret_cast<const void*>(address);
  // A jump at the very end of readable memory may have fewer than 13 bytes after it, so 6 are
  // tried next. With these the bare jump alone can be recognised; the marker and the prefix need
  // more.
  const size_t got = CopyMemorySafely(at0, code, sizeof code) ? sizeof code : CopyMemorySafely(at0, code, 6) ? 6 : 0;
  size_t at = 0;
  if (got == sizeof code && code[0] == 0xF3 && code[1] == 0x0F && code[2] == 0x1E && code[3] == 0xFA) at = 4;
  if (at + 7 <= got && code[at] == 0xF2) ++at;
  // Whatever is not such a jump is returned as it came, and so is a jump whose cell cannot be
  // read. A caller can therefore pass any code address.
  if (at + 6 > got || code[at] != 0xFF || code[at + 1] != 0x25) return address;
  int32_t displacement;
  std::memcpy(&displacement, code + at + 2, 4);
  // The displacement is signed and counts from the end of the jump. For a stub at 1000 (hex) with
  // marker and prefix, at is 5, so a displacement of 20 gives the cell 102B. The sign must survive
  // the widening, since the cell may lie before the code.
  const uintptr_t cell = address + at + 6 + static_cast<intptr_t>(displacement);
  uintptr_t target;
  if (!CopyMemorySafely(reinterpret_cast<const void*>(cell), &target, sizeof target)) return address;
  // One jump is followed; if the target is itself a stub, the caller has to ask again.
  return target;
}

// ---- Environment ----

namespace {

// False until InitRepCore has run, and not looked up again later.
bool gInsideIDE = false;
TInternalErrorHandler gInternalErrorHandler = nullptr;

}  // namespace

// The whole file name is compared, so one with an extension does not match, while letter case does
// not matter.
bool DetectIDEHost() { return UpperCase(fs::path(ProgramFileName()).filename().string()) == kDevelopmentHostName; }

const char* const kDevelopmentHostName = "ZZSTUDIO";

bool IsInsideIDE() { return gInsideIDE; }

// Includes daylight saving time when it is in force. Zones off the full hour are rounded, halves
// to the even number in the usual rounding mode: +5:30 gives 6 and +4:30 gives 4.
int32_t GetUtcOffsetHours() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int32_t>(std::nearbyint(static_cast<double>(local.tm_gmtoff) / 3600.0));
}

// The name becomes part of a log file name in GetLogFileName, so characters that file names cannot
// hold on common systems turn into underscores.
std::string GetComputerNameSafe() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  if (!GetComputerName(name, &size)) return "";
  std::string safe(name, size);
  // strchr also finds the zero that ends its list, hence the extra test, which leaves a zero
  // character alone.
  for (char& c : safe)
    if (std::strchr("\"*/:<>?\\|", c) && c != '\0') c = '_';
  return safe;
}

// ---- Guarded sections ----

void SetInternalErrorHandler(TInternalErrorHandler handler) { gInternalErrorHandler = handler; }

// Runs the routine and turns what it raises into one kind of report. With a handler set, the
// exception ends here and the caller goes on as if the routine had finished. Without one, a new
// Exception with the section name is thrown and the original type is lost. Exceptions not derived
// from TObject pass straight through. The routine is a plain function pointer, so a lambda must
// not capture anything.
void RunGuardedSection(void (*routine)(), const std::string& sectionName) {
  try {
    routine();
  } catch (const TObject& raised) {
    if (gInternalErrorHandler) {
      gInternalErrorHandler(
          sectionName + " (Address: " + IntToHex(static_cast<int64_t>(reinterpret_cast<uintptr_t>(routine)), 8) + ")");
      return;
    }
    // An object raised without being an Exception has no message to quote and gets the general
    // text.
    const auto* exception = dynamic_cast<const Exception*>(&raised);
    if (!exception) throw Exception("General internal error.");
    throw Exception("Critical error at: \"" + sectionName + "\"\r\nError: \"" + exception->Message() + "\".");
  }
}

void InitRepCore() {
  RunGuardedSection([] { gInsideIDE = DetectIDEHost(); }, "RepCore.Init");
}

void DoneRepCore() {
  RunGuardedSection([] {}, "RepCore.Done");
}

// ---- Module options ----

uint16_t OptionsStreamVersion = kOwnDataVersion;

// Accepts the own hundred and the first version of the next one, both ends included. An own
// version of 6012, for instance, would accept 6000 to 6100.
bool SameReporterGeneration(uint16_t version) {
  const uint16_t generation = kOwnDataVersion - kOwnDataVersion % 100;
  return version >= generation && version <= generation + 100;
}

// Keeps its own copy on the heap, so a filter stays at its address when the list grows. The result
// is the index of the new filter.
int32_t TZuroriZodExceptionsFilters::Add(const TZuroriZodExceptionFilter& filter) {
  FItems.push_back(std::make_unique<TZuroriZodExceptionFilter>(filter));
  FOwner.Changed();
  return Count() - 1;
}

void TZuroriZodExceptionsFilters::Delete(int32_t index) {
  // An index outside the list would erase past its end.
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  // The filters behind it move down by one, so indexes kept by a caller no longer fit.
  FItems.erase(FItems.begin() + index);
  FOwner.Changed();
}

void TZuroriZodExceptionsFilters::Clear() {
  FItems.clear();
  FOwner.Changed();
}

void TZuroriZodExceptionsFilters::Assign(const TZuroriZodExceptionsFilters& source) {
  // Clearing the list would empty the source too if both were the same.
  if (&source == this) return;
  Clear();
  // Clear and each Add report a change. Callers that want it published once must hold an update
  // open, as the options' Assign does.
  for (const auto& item : source.FItems) Add(*item);
}

namespace {

// The same XOR scrambles and restores, so reader and writer share this value; with another one the
// strings in existing streams would come out garbled.
constexpr uint8_t kScrambleKey = 0x4D;
const char* const kDefaultSender = "bugreport@localhost";

std::string DefaultWebPageTemplate() {
  static const char* const lines[] = {"<html>",
                                      "  <head>",
                                      "  </head>",
                                      "  <body TopMargin=10 LeftMargin=10>",
                                      "    <table width=\"100%\" border=\"0\">",
                                      "      <tr>",
                                      "        <td nowrap>",
                                      "          <font face=\"Lucida Console, Courier\" size=\"2\">",
                                      "            <%HTML_TAG%>",
                                      "          </font>",
                                      "        </td>",
                                      "      </tr>",
                                      "    </table>",
                                      "  </body>",
                                      "</html>"};
  std::string text;
  // Breaks stand between the lines, with none before the first or after the last.
  for (const char* line : lines) text += (text.empty() ? "" : "\r\n") + std::string(line);
  return text;
}

// Writes the options stream: little-endian numbers and scrambled strings.
class TOptionsWriter {
 public:
  explicit TOptionsWriter(TStream& stream) : FStream(stream) {}
  void Byte(uint8_t v) { FStream.WriteValue(v); }
  void Word(uint16_t v) { FStream.WriteValue(v); }
  void Int(int32_t v) { FStream.WriteValue(v); }
  void Bytes(const void* data, int32_t count) { FStream.WriteBuffer(data, count); }
  // Takes its own copy, since the text is cut and scrambled in place. The length goes first, in
  // bytes, then the characters with no terminating zero.
  void Str(std::string text) {
    const size_t firstBreak = text.find("\r\n");
    // A line break is dropped when the first one in the text is also its end: "Hello\r\n" is
    // stored as "Hello", but a text with several lines keeps its last break. Such a single line is
    // therefore not read back exactly as it was.
    if (text.size() > 1 && firstBreak != std::string::npos && firstBreak == text.size() - 2) text.resize(firstBreak);
    for (char& c : text) c = static_cast<char>(c ^ kScrambleKey);
    Int(static_cast<int32_t>(text.size()));
    if (!text.empty()) FStream.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  }

 private:
  TStream& FStream;
};

// Reads the options stream; every count is checked against what the stream still holds.
class TOptionsReader {
 public:
  explicit TOptionsReader(TStream& stream) : FStream(stream) {}
  uint8_t Byte() { return FStream.ReadValue<uint8_t>(); }
  uint16_t Word() { return FStream.ReadValue<uint16_t>(); }
  int32_t Int() { return FStream.ReadValue<int32_t>(); }
  void Bytes(void* out, int32_t count) { FStream.ReadBuffer(out, count); }
  std::string Str() {
    const int32_t count = Int();
    if (count <= 0) return "";
    // Checked before the memory is reserved, or a damaged count could ask for up to two gigabytes.
    if (count > Remaining()) throw EReadError("Stream read error");
    std::string text(static_cast<size_t>(count), '\0');
    FStream.ReadBuffer(text.data(), count);
    for (char& c : text) c = static_cast<char>(c ^ kScrambleKey);
    return text;
  }
  int64_t Remaining() { return FStream.Size() - FStream.Position(); }

 private:
  TStream& FStream;
};

void SetBit(uint16_t& flags, int bit, bool on) {
  flags = static_cast<uint16_t>(on ? flags | (1u << bit) : flags & ~(1u << bit));
}

// Eight fields to a byte, lowest bit first: field 10 is bit 2 of byte 1.
bool MaskBit(const std::array<uint8_t, 6>& mask, int bit) { return (mask[bit / 8] >> (bit % 8)) & 1; }

void SetMaskBit(std::array<uint8_t, 6>& mask, int bit) {
  mask[bit / 8] = static_cast<uint8_t>(mask[bit / 8] | 1 << (bit % 8));
}

// Older masks have fewer fields: the new fields are switched on and the old bits fill the rest.
std::array<uint8_t, 6> WidenFieldMask(const std::array<uint8_t, 6>& old, int oldBytes,
                                      std::initializer_list<int> setBits) {
  std::array<uint8_t, 6> mask{};
  for (int bit : setBits) SetMaskBit(mask, bit);
  int oldBit = 0;
  // These are the fields left for the old bits: with five bytes 48 less 15 new ones is 33, with
  // four bytes 48 less 24 is 24. Bits beyond them in the old bytes are not carried over.
  const int oldUsable = oldBytes == 5 ? 33 : 24;
  for (int bit = 0; bit < 48 && oldBit < oldUsable; ++bit) {
    // A position that is new takes no old bit. With field 5 new, old bits 0 to 4 keep their places
    // and old bit 5 moves to 6. Ahead of the loop just the new fields are set, so the test cannot
    // mistake a copied bit for one.
    if (MaskBit(mask, bit)) continue;
    if (MaskBit(old, oldBit)) SetMaskBit(mask, bit);
    ++oldBit;
  }
  // The fields set above are on; fields after the old ones stay off.
  return mask;
}

// Both ends of a range belong to it.
bool InRanges(int index, std::initializer_list<std::pair<int, int>> ranges) {
  for (const auto& [first, last] : ranges)
    if (index >= first && index <= last) return true;
  return false;
}

// Which texts an older stream holds.
bool TextPresent(int index, uint16_t v) {
  if (v >= 6000) return true;
  // Each older set builds on the newer one by adding texts. The result must match the old stream
  // exactly, because texts are stored without an index: one wrong answer would shift all the
  // strings behind it.
  const bool skipped500 = InRanges(index, {{2, 2},
                                           {11, 14},
                                           {17, 18},
                                           {21, 21},
                                           {26, 36},
                                           {41, 41},
                                           {43, 43},
                                           {51, 60},
                                           {83, 83},
                                           {105, 109},
                                           {113, 113},
                                           {117, 122},
                                           {133, 140},
                                           {146, 157}});
  if (v >= 500) return !skipped500;
  // Texts 17 and 18 go the other way: streams from 500 up to 5999 lack them, but those before 500
  // hold them, so they are taken out of the skipped set here.
  const bool skipped450 = (skipped500 && index != 17 && index != 18) ||
                          InRanges(index, {{25, 25}, {42, 42}, {72, 77}, {84, 91}, {98, 104}, {131, 131}, {144, 145}});
  if (v >= 450) return !skipped450;
  const bool skipped421 =
      skipped450 || InRanges(index, {{9, 10}, {15, 16}, {22, 24}, {47, 48}, {68, 68}, {81, 81}, {110, 157}});
  if (v >= 421) return !skipped421;
  // Version 420 lacks text 19 as well, and versions before it lack both 19 and 20.
  if (v == 420) return !skipped421 && index != 19;
  return !skipped421 && index != 19 && index != 20;
}

using TOptions = TZuroriZodModuleOptions;

// Streams from this version on hold every field as the list below writes it; older ones hold
// fewer, some in other widths, and a few slots since given up.
constexpr uint16_t kListedLayout = 6000;

// Where the exception filters and the texts stand in the stream.
struct TFiltersSlot {
  // Assign compares the member variants to find one field, and a variant can be compared only if
  // each of its alternatives can, even an empty one.
  bool operator==(const TFiltersSlot&) const = default;
};
struct TTextsSlot {
  bool operator==(const TTextsSlot&) const = default;
};
// A slot only older streams hold: it has no field of its own today.
struct TOlderSlot {
  bool operator==(const TOlderSlot&) const = default;
};

using TOptionMember =
    std::variant<uint8_t TOptions::*, uint16_t TOptions::*, int32_t TOptions::*, std::string TOptions::*,
                 std::array<uint8_t, 6> TOptions::*, TFiltersSlot, TTextsSlot, TOlderSlot>;

// One stored option: its field, from which stream version on it is held (until which, for the
// slots given up), and how a stream older than kListedLayout holds it when that differs.
struct TOptionField {
  TOptionMember Member;
  // The first version that holds the field; Until is the first that no longer does.
  uint16_t Since = 0;
  // The highest value also marks the fields still in use: SaveToStream writes those and leaves out
  // the slots given up.
  uint16_t Until = UINT16_MAX;
  // Null means older streams hold the field just as new ones do, and ReadField reads it for them
  // too.
  void (*ReadOlder)(TOptionsReader& r, TOptions& o, uint16_t version) = nullptr;
};

void ReadFilters(TOptionsReader& r, TOptions& o, uint16_t v) {
  // The list read replaces the present one; without this the filters would be added to those
  // already there.
  o.Filters().Clear();
  const int32_t filterCount = r.Int();
  // Every filter takes at least its two string counts.
  if (filterCount < 0 || filterCount > r.Remaining() / 8) throw EReadError("Stream read error");
  for (int32_t i = 0; i < filterCount; ++i) {
    TZuroriZodExceptionFilter f;
    // Older streams have no such byte, and their filters all counted as enabled.
    f.Enabled = v >= kListedLayout ? r.Byte() : 1;
    // The comma operator fixes the order, which argument lists would not; the class stands before
    // the message in the stream.
    f.ExceptionClass = r.Str(), f.MessageText = r.Str();
    if (v >= kListedLayout) {
      f.ScopeKind = r.Byte(), f.DialogMode = r.Byte(), f.HandlerMode = r.Byte(), f.ActionMode = r.Byte();
    } else {
      // Fills in what older streams did not store. A filter with a message text gets dialog mode
      // 2, one without it gets 0.
      f.ScopeKind = 2, f.DialogMode = f.MessageText.empty() ? 0 : 2, f.HandlerMode = 0, f.ActionMode = 0;
    }
    o.Filters().Add(f);
  }
}

// The order of these calls must mirror the one in ReadFilters for streams from kListedLayout on.
void WriteFilters(TOptionsWriter& w, const TOptions& o) {
  w.Int(o.Filters().Count());
  for (int32_t i = 0; i < o.Filters().Count(); ++i) {
    const TZuroriZodExceptionFilter& f = o.Filters().Items(i);
    w.Byte(f.Enabled), w.Str(f.ExceptionClass), w.Str(f.MessageText);
    w.Byte(f.ScopeKind), w.Byte(f.DialogMode), w.Byte(f.HandlerMode), w.Byte(f.ActionMode);
  }
}

void ReadTexts(TOptionsReader& r, TOptions& o, uint16_t v) {
  for (int index = 0; index < kTextCount; ++index) {
    // The extra text stands before number 68 whether or not the version holds 68 itself. It must
    // be read even though it is dropped, or the next texts would each take the one before.
    if (v < kListedLayout && index == 68) r.Str();  // a text older streams held here and no longer used
    // A text the stream lacks keeps the value it had before loading.
    if (TextPresent(index, v)) o.Texts[static_cast<size_t>(index)] = r.Str();
  }
}

// Older masks have fewer bytes and fewer fields.
void ReadOlderFieldMask(TOptionsReader& r, TOptions& o, uint16_t v) {
  std::array<uint8_t, 6> mask{};
  // The bytes the old stream really holds; reading 6 would eat into the next field.
  const int maskBytes = v >= 500 ? 5 : 4;
  r.Bytes(mask.data(), maskBytes);
  if (v >= 500)
    o.ReportFieldMask = WidenFieldMask(mask, 5, {5, 9, 12, 13, 14, 15, 22, 23, 24, 25, 33, 34, 35, 40, 47});
  else
    o.ReportFieldMask = WidenFieldMask(
        mask, 4, {4, 5, 9, 12, 13, 14, 15, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35, 41, 42, 43, 44, 45, 46, 47});
}

// The stream, in order. Reading, writing and Assign all walk this one list.
const std::vector<TOptionField>& OptionFields() {
  using O = TOptions;
  // Moving a line changes the stream format. Some older readers also lean on fields above them,
  // such as the mail method on the mail server. The readers that take a single byte for a flag
  // word leave its upper bits zero, and a new field needs a Since so that older streams are not
  // read for it.
  static const std::vector<TOptionField> fields{
      {&O::LogEnabled},
      {&O::HandlingEnabled},
      {&O::LogFlags},
      {TOlderSlot{}, 0, 500,
       [](TOptionsReader& r, O& o, uint16_t v) {  // whether the dialog was shown, inverted before 450
         // Before 450 a stored 1 becomes 0 and hides the dialog; from 450 on a stored 0 does. A
         // shown dialog leaves DialogKind as it was, since these streams hold no kind.
         const uint8_t shown = static_cast<uint8_t>(r.Byte() ^ (v < 450 ? 1 : 0));
         if (shown == 0) o.DialogKind = 0;
       }},
      {&O::AppendToLog},
      {TOlderSlot{}, 450, 500, [](TOptionsReader& r, O& o, uint16_t) { SetBit(o.SendFlags, 2, r.Byte() != 0); }},
      {TOlderSlot{}, 450, 500, [](TOptionsReader& r, O& o, uint16_t) { SetBit(o.SendFlags, 4, r.Byte() != 0); }},
      {TOlderSlot{}, 450, 500, [](TOptionsReader& r, O& o, uint16_t) { SetBit(o.SendFlags, 0, r.Byte() != 0); }},
      {&O::WriteLogFile, 401},
      {&O::StartPage, 401, UINT16_MAX,
       [](TOptionsReader& r, O& o, uint16_t) {  // page 3 moved to 5
         o.StartPage = r.Byte();
         if (o.StartPage == 3) o.StartPage = 5;
       }},
      {TOlderSlot{}, 403, 500, [](TOptionsReader& r, O& o, uint16_t) { SetBit(o.DialogFlags, 6, r.Byte() != 0); }},
      {&O::FreezeDetection, 420},
      {&O::FreezeSeconds, 420, UINT16_MAX,
       [](TOptionsReader& r, O& o, uint16_t v) {  // milliseconds before 422
         o.FreezeSeconds = r.Int();
         // 60000 becomes 60; parts of a second are cut off.
         if (v < 422) o.FreezeSeconds /= 1000;
       }},
      {TOlderSlot{}, 0, kListedLayout,
       [](TOptionsReader& r, O& o, uint16_t) {  // the freeze message, a text today (never read from these)
         // ReadTexts comes later in the list but leaves number 156 alone for versions below 6000,
         // so the message put here survives. An empty one keeps the present text.
         if (std::string message = r.Str(); !message.empty()) o.Texts[156] = std::move(message);
       }},
      {&O::MailSender, 450},
      {&O::MailServer},
      {&O::MailServerPort, 450},
      {&O::MailUser, 421},
      {&O::MailUserPassword, 421},
      {&O::TerminateButtonAction, 421},
      {TOlderSlot{}, 0, kListedLayout,
       [](TOptionsReader& r, O& o, uint16_t) {  // whether the terminate button was shown
         // Stands behind the action in the stream, so a hidden button overrules the action just
         // read.
         if (r.Byte() == 0) o.TerminateButtonAction = 0;
       }},
      {&O::LogReportLimit},
      {&O::TerminateButtonThreshold},
      {&O::MailRecipients},
      {&O::MailSubject},
      {&O::MailMethod, 0, UINT16_MAX,
       [](TOptionsReader& r, O& o, uint16_t v) {  // before 450 any method meant "by mail"
         o.MailMethod = r.Byte();
         // The server was read further up, so it can decide: without one the method becomes 1,
         // with one 2. A method of 0 stays 0.
         if (v < 450 && o.MailMethod != 0) o.MailMethod = o.MailServer.empty() ? 1 : 2;
       }},
      {&O::ReportFieldMask, 0, UINT16_MAX, ReadOlderFieldMask},
      {TOlderSlot{}, 0, 450, [](TOptionsReader& r, O&, uint16_t) { r.Byte(); }},
      {&O::LogFolder},
      {&O::WebMethod, 500},
      {&O::WebAddress, 500},
      {&O::WebUser, 500},
      {&O::WebUserPassword, 500},
      {&O::WebServerPort, 500},
      {&O::ExtraAttachments, 500},
      {&O::SendFlags, 500, UINT16_MAX,
       [](TOptionsReader& r, O& o, uint16_t) {  // bit 9 meant something else before
         // The slots for bits 0, 2 and 4 further up end at 500, where this field begins, so the
         // whole word cannot overwrite what they set.
         o.SendFlags = r.Word();
         SetBit(o.SendFlags, 9, false);
       }},
      {&O::DialogFlags, 500, UINT16_MAX, [](TOptionsReader& r, O& o, uint16_t) { o.DialogFlags = r.Byte(); }},
      {&O::DialogCloseSeconds, 500},
      {&O::SupportPage, 500},
      {&O::WebPageTemplate, 500},
      {&O::StackFlags, 500, UINT16_MAX,
       [](TOptionsReader& r, O& o, uint16_t) { o.StackFlags = static_cast<uint8_t>(r.Byte() | 16); }},
      {&O::BehaviourFlags, 500, UINT16_MAX, [](TOptionsReader& r, O& o, uint16_t) { o.BehaviourFlags = r.Byte(); }},
      {&O::LeakFlags, kListedLayout},
      {&O::RepeatedErrorAction, 500},
      {&O::RepeatedErrorCount, 500},
      {&O::RepeatedErrorMinutes, 500},
      {&O::BuildFlags, kListedLayout},
      {&O::DialogKind, kListedLayout},
      {&O::ProxyAddress, kListedLayout},
      {&O::ProxyUser, kListedLayout},
      {&O::ProxyUserPassword, kListedLayout},
      {&O::ProxyServerPort, kListedLayout},
      {&O::TrackerUser, kListedLayout},
      {&O::TrackerUserPassword, kListedLayout},
      {&O::TrackerAssignee, kListedLayout},
      {&O::TrackerProjectName, kListedLayout},
      {&O::TrackerCategoryName, kListedLayout},
      {&O::TrackerTrialAccount, kListedLayout},
      {&O::ArchivePassword, kListedLayout},
      {TFiltersSlot{}},
      {&O::MailBody},
      {TTextsSlot{}},
      {&O::TextsLanguage, kListedLayout},
  };
  return fields;
}

// Joins several lambdas into one object whose call is chosen by argument type, as std::visit
// needs. A kind of member added to TOptionMember without a matching lambda fails to compile rather
// than being skipped.
template <typename... F>
struct TOverloaded : F... {
  using F::operator()...;
};
// Spelled out for compilers that do not deduce an aggregate's arguments (the fuzz build's).
template <typename... F>
TOverloaded(F...) -> TOverloaded<F...>;

// The type of the member pointer decides how many bytes are read. The case for TOlderSlot
// satisfies std::visit; ReadStream hands those slots to their ReadOlder instead.
void ReadField(TOptionsReader& r, TOptions& o, const TOptionField& field, uint16_t v) {
  std::visit(
      TOverloaded{[&](uint8_t TOptions::*m) { o.*m = r.Byte(); }, [&](uint16_t TOptions::*m) { o.*m = r.Word(); },
                  [&](int32_t TOptions::*m) { o.*m = r.Int(); }, [&](std::string TOptions::*m) { o.*m = r.Str(); },
                  [&](std::array<uint8_t, 6> TOptions::*m) { r.Bytes((o.*m).data(), 6); },
                  [&](TFiltersSlot) { ReadFilters(r, o, v); }, [&](TTextsSlot) { ReadTexts(r, o, v); },
                  [](TOlderSlot) {}},
      field.Member);
}

// Writes the newest layout whatever OptionsStreamVersion says, so streams of older versions can be
// read but not made.
void WriteField(TOptionsWriter& w, const TOptions& o, const TOptionField& field) {
  std::visit(TOverloaded{[&](uint8_t TOptions::*m) { w.Byte(o.*m); }, [&](uint16_t TOptions::*m) { w.Word(o.*m); },
                         [&](int32_t TOptions::*m) { w.Int(o.*m); }, [&](std::string TOptions::*m) { w.Str(o.*m); },
                         [&](std::array<uint8_t, 6> TOptions::*m) { w.Bytes((o.*m).data(), 6); },
                         [&](TFiltersSlot) { WriteFilters(w, o); },
                         [&](TTextsSlot) {
                           // No count is written; the reader relies on kTextCount, so another
                           // number of texts means another stream layout.
                           for (const std::string& text : o.Texts) w.Str(text);
                         },
                         [](TOlderSlot) {}},
             field.Member);
}

// The filters go through their own Assign because each list owns its items and reports to its own
// options. The generic lambda takes the plain fields, and the exact ones win over it for the
// slots.
void CopyField(TOptions& to, const TOptions& from, const TOptionField& field) {
  std::visit(TOverloaded{[&](TFiltersSlot) { to.Filters().Assign(from.Filters()); },
                         [&](TTextsSlot) { to.Texts = from.Texts; }, [](TOlderSlot) {},
                         [&](auto member) { to.*member = from.*member; }},
             field.Member);
}

}  // namespace

// An empty or unloaded module name gives the handle 0, for which Changed does not publish. The
// working copy in LoadFromStream depends on that.
TZuroriZodModuleOptions::TZuroriZodModuleOptions(const std::string& moduleFileName)
    : OwnerModuleName(moduleFileName),
      OwnerModule(ModuleHandleOfFile(moduleFileName)),
      FFilters(std::make_unique<TZuroriZodExceptionsFilters>(*this)) {
  // Clears the filters among other things, so the list has to exist by now.
  SetDefaults();
  UpdateDepth = 0;
}

// Opens an update that is never closed, so a change reported during destruction is not published.
TZuroriZodModuleOptions::~TZuroriZodModuleOptions() { BeginUpdate(); }

// Publishes just for the module that holds the reporter's code, and not during an update. The test
// for 0 matters on its own: if neither module were found, both handles would be 0 and seem equal.
void TZuroriZodModuleOptions::Changed() {
  if (UpdateDepth <= 0 && OwnerModule != 0 && OwnerModule == ReporterModuleHandle()) PublishShared();
}

void TZuroriZodModuleOptions::SetReporterActive(uint8_t value) {
  ReporterActive = value;
  Changed();
}

void TZuroriZodModuleOptions::SetFreezeDetection(uint8_t value) {
  FreezeDetection = value;
  Changed();
}

// A limit of 0 is stored as 1, while negative values pass unchanged. Reading a stream sets the
// field directly and does not come through here.
void TZuroriZodModuleOptions::SetLogReportLimit(int32_t value) {
  Set(&TZuroriZodModuleOptions::LogReportLimit, value == 0 ? 1 : value);
}

// An index outside the table is ignored without a word, unlike in the filters' Delete, which
// throws.
void TZuroriZodModuleOptions::SetText(int32_t index, const std::string& text) {
  if (index < 0 || index >= kTextCount) return;
  Texts[static_cast<size_t>(index)] = text;
  Changed();
}

// Expanded anew at each call, so a text with %time% shows the time of the call; the stored text
// keeps its variables.
std::string TZuroriZodModuleOptions::GetExpandedText(int32_t index) const {
  if (index < 0 || index >= kTextCount) return "";
  return ExpandVariables(Texts[static_cast<size_t>(index)]);
}

void TZuroriZodModuleOptions::SetDefaults() {
  // Held open across the whole method, as clearing the filters reports a change halfway through.
  // The one report at the end then shows complete defaults.
  BeginUpdate();
  // Log flags 48 are bits 4 and 5. Bit 3, which puts the computer name into the log file name, is
  // off.
  LogEnabled = 0, HandlingEnabled = 1, LogFlags = 48, AppendToLog = 0, WriteLogFile = 1, StartPage = 0;
  FreezeDetection = 0, FreezeSeconds = 60;
  MailSender = kDefaultSender, MailServer.clear(), MailServerPort = 25, MailUser.clear(), MailUserPassword.clear();
  TerminateButtonAction = 2, LogReportLimit = 32, TerminateButtonThreshold = 3;
  MailRecipients.clear(), MailSubject.clear(), MailMethod = 0;
  // Six bytes of ones switch on all 48 report fields.
  ReportFieldMask.fill(0xFF);
  LogFolder.clear(), WebMethod = 0, WebAddress.clear(), WebUser.clear(), WebUserPassword.clear();
  WebServerPort = 0, ExtraAttachments.clear(), SendFlags = 81, DialogFlags = 399, DialogCloseSeconds = 0;
  SupportPage.clear(), WebPageTemplate = DefaultWebPageTemplate();
  StackFlags = 15, BehaviourFlags = 88, LeakFlags = 30, RepeatedErrorAction = 2, RepeatedErrorCount = 10;
  RepeatedErrorMinutes = 1, BuildFlags = 1, DialogKind = 2;
  ProxyAddress.clear(), ProxyUser.clear(), ProxyUserPassword.clear(), ProxyServerPort = 8080;
  TrackerUser.clear(), TrackerUserPassword.clear(), TrackerAssignee.clear(), TrackerProjectName.clear();
  TrackerCategoryName.clear(), TrackerTrialAccount.clear(), ArchivePassword.clear();
  FFilters->Clear();
  MailBody.clear();
  Texts = DefaultTexts();
  TextsLanguage = "English";
  // These and ReporterActive are not in OptionFields, so no stream carries them and each method
  // that handles them must name them.
  ReproduceNotes.clear(), BuildStepBefore.clear(), BuildStepAfterSuccess.clear(), BuildStepAfterFailure.clear();
  ReporterActive = 1;
  EndUpdate();
  Changed();
}

// Copies the settings but not the identity: the owner module and ReporterActive stay as they are.
// Null throws before anything has changed.
void TZuroriZodModuleOptions::Assign(const TZuroriZodModuleOptions* source) {
  if (source == nullptr) throw EConvertError("Impossible to assign nil as TZuroriZodModuleOptions.");
  if (source == this) return;
  BeginUpdate();
  for (const TOptionField& field : OptionFields())
    if (field.Member != TOptionMember(&TZuroriZodModuleOptions::FreezeDetection)) CopyField(*this, *source, field);
  SetFreezeDetection(source->FreezeDetection);  // through the virtual setter, so subclasses see the change
  // Not part of the field list, so the loop above does not reach them.
  BuildStepBefore = source->BuildStepBefore, BuildStepAfterSuccess = source->BuildStepAfterSuccess;
  BuildStepAfterFailure = source->BuildStepAfterFailure;
  ReproduceNotes = source->ReproduceNotes;
  EndUpdate();
  Changed();
}

// Writes the fields in use in list order and no version, so whoever stores the stream must keep
// the version elsewhere for OptionsStreamVersion.
void TZuroriZodModuleOptions::SaveToStream(TStream& stream) const {
  TOptionsWriter w(stream);
  for (const TOptionField& field : OptionFields())
    if (field.Until == UINT16_MAX) WriteField(w, *this, field);
}

void TZuroriZodModuleOptions::SaveToFile(const std::string& fileName) const {
  SaveFileWhole(fileName, [this](TStream& file) { SaveToStream(file); });
}

// OptionsStreamVersion must already fit the file. Others may read the file meanwhile but not write
// it, so it cannot change halfway through.
void TZuroriZodModuleOptions::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

// Read into a copy first: a stream that ends early or holds impossible counts changes nothing.
void TZuroriZodModuleOptions::LoadFromStream(TStream& stream) {
  TZuroriZodModuleOptions scratch("");
  // Starting from the present values lets fields that an older stream lacks keep what they had,
  // instead of falling back to the defaults.
  scratch.Assign(this);
  scratch.ReporterActive = ReporterActive;
  // If this throws, the options are still untouched, but the stream has moved on.
  scratch.ReadStream(stream);
  // Keeps back the report that Assign makes at its end, so the change is published once, below.
  BeginUpdate();
  Assign(&scratch);
  EndUpdate();
  Changed();
}

void TZuroriZodModuleOptions::ReadStream(TStream& stream) {
  const uint16_t v = OptionsStreamVersion;
  TOptionsReader r(stream);
  for (const TOptionField& field : OptionFields()) {
    // The lower end is included and the upper is not: a slot from 450 until 500 is read for 499
    // and no longer for 500. Skipping takes no bytes from the stream.
    if (v < field.Since || v >= field.Until) continue;
    // Streams of the current layout pass over ReadOlder even where one is given, so its
    // conversions cannot alter new values.
    if (v < kListedLayout && field.ReadOlder)
      field.ReadOlder(r, *this, v);
    else
      ReadField(r, *this, field, v);
  }
}

// A log folder that ends in ".elf" is taken as the full file name; otherwise it is the folder, and
// the name comes from the argument. With "/var/log/app" and "/opt/tool.elf" the result is
// "/var/log/app/tool.elf". Without a log folder the file lies beside the one passed in.
std::string TZuroriZodModuleOptions::GetLogFileFor(const std::string& fileName) const {
  std::string result;
  if (LowerCase(fs::path(LogFolder).extension().string()) == ".elf") {
    result = LogFolder;
  } else {
    const std::string folder = LogFolder.empty() ? fs::path(fileName).parent_path().string() : LogFolder;
    result = AddTrailingBackslash(folder) + fs::path(fileName).filename().string();
  }
  // The folder has to be there first, or the file would count as not writable and move to the
  // reporter's folder.
  ForceFolder(fs::path(ExpandVariables(result)).parent_path().string());
  // The fallback uses a subfolder for each program, so equal log names of different programs do
  // not meet. If that fails too, the name is returned as it was built, with its variables still in
  // it.
  ResolveAccessibleFile(result, true, false);
  return result;
}

// An empty argument means the owner module, whose name loses its ".vshost". The extension is then
// replaced: "/opt/tool.exe" gives "/opt/tool.elf". If the log folder names a file itself,
// GetLogFileFor uses that name instead.
std::string TZuroriZodModuleOptions::GetLogFileName(const std::string& moduleFileName) const {
  fs::path name = moduleFileName.empty() ? StripVsHostSuffix(OwnerModuleName) : moduleFileName;
  name.replace_extension(".elf");
  // With bit 3 set, "tool.elf" on a computer named HOST becomes "tool_HOST.elf", which keeps
  // computers apart that log to one shared folder.
  if (LogFlags & 8) name.replace_filename(name.stem().string() + "_" + GetComputerNameSafe() + ".elf");
  return GetLogFileFor(name.string());
}
