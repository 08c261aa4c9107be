/*
 * Fetches an update control file, decides from its dates, checksums, sizes or versions whether a
 * newer release exists, and downloads and installs the files it lists. A check runs
 * StartConnection, ConnectHost for FTP, GetControlFile, CheckUpdate and StopConnection; an install
 * reads the entries with ReadFileList, drops the current ones in FilterFileList and passes the
 * rest to DownloadFiles. GetControlFile has to come first, because it sets ControlFilePath, from
 * which CheckUpdate, ReadFileList and the text downloads read. A transfer goes into a temporary
 * file, is checked there and only then replaces its target. The Cancelled flag and the transfer
 * deadline are shared between the read loop and the network callback.
 */
#include "updater/NUpdate/NetUpdate.h"

#include <mspack.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/FilerImpl.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/IniFiles.h"
#include "platform/runtime/Kernel.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/Registry.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysTime.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Version.h"
#include "updater/NUpdate/NuFileTools.h"
#include "updater/NUpdate/NuHost.h"
#include "updater/NuBase64.h"
#include "updater/NuLogin.h"
#include "updater/NuSetupInstall.h"
#include "updater/cabfdi.h"
#include "updater/nucrc32.h"

namespace {

// The pointer is borrowed: nothing here deletes the host, so whoever registers one must keep it
// alive or call NuSetHost with null first. Callers test it for null before each use.
TNetUpdateHost*& HostSlot() {
  static TNetUpdateHost* host = nullptr;
  return host;
}

// One name serves the whole process, so several components share one log. The default holds no
// separator, which makes NuLogFilePath place it in the documents folder.
std::string& LogName() {
  static std::string name = "NUPDATE.LOG";
  return name;
}

// Empty until NuGetTempDir first needs the folder; from then on every caller in the process gets
// the same one.
std::string& TempDirSlot() {
  static std::string dir;
  return dir;
}

// A decimal integer with nothing else around it.
bool ParseInt(const std::string& text, long long& value) {
  // errno is cleared first because strtoll tells an overflow only through it, and a value left
  // from an earlier call would look like one. " 42 " gives 42, while "42a" and a number past 64
  // bits give false. On empty text value is not written at all, so a caller may use it only after
  // true.
  std::string t = Trim(text);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(t.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// Stands for "no date known". As it is early, a control file with a real date counts as newer than
// it, and two unknown dates compare equal, which CheckUpdate takes as up to date.
TDateTime Base1980() { return EncodeDate(1980, 1, 1); }

// The modification time of a file as local date and time; false when it does not exist.
bool FileDateTime(const std::string& path, TDateTime& date) {
  // On false date keeps what the caller put in, so GetLastUpdateDate can pass its 1980 default and
  // need not test the result.
  int64_t age = FileAge(path);
  if (age == -1) return false;
  date = FileDateToDateTime(age);
  return true;
}

// A folder that holds path, for files made beside it.
std::string FolderOf(const std::string& path) {
  // A bare file name has no folder part; "." then names the current folder, where such a file
  // lies.
  std::string dir = ExtractFileDir(path);
  return dir.empty() ? "." : dir;
}

// Registry values that cannot be read or written count as empty: the update goes on without them.
std::string ReadRegistryText(TRegistry& registry, const std::string& name) {
  try {
    return registry.ReadString(name);
  } catch (const Exception&) {
    return {};
  }
}

void WriteRegistryText(TRegistry& registry, const std::string& name, const std::string& value) {
  try {
    registry.WriteString(name, value);
  } catch (const Exception&) {
  }
}

// Splits text at sep into numbers; false when a part is not a number.
bool SplitNumbers(const std::string& text, char sep, std::vector<long long>& numbers) {
  // "24.12.2023" split at '.' gives 24, 12 and 2023. An empty part in the middle, as in
  // "24..2023", fails, but a separator at the very end adds no part, so "24.12." gives two
  // numbers. After false the list may hold the parts read so far.
  numbers.clear();
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, sep)) {
    long long value;
    if (!ParseInt(part, value)) return false;
    numbers.push_back(value);
  }
  return !numbers.empty();
}

// ---- the control file ----

// The control file's local copy; a copy that cannot be read reads as empty.
class TControlFile {
 public:
  // The fallback is an empty file in memory, so readers need no error path: lookups give their
  // defaults, LastFileSection gives 0 and CheckUpdate finds no reason to update.
  explicit TControlFile(const std::string& path) {
    try {
      FIni = std::make_unique<TMemIniFile>(path);
    } catch (const Exception&) {
      FIni = std::make_unique<TMemIniFile>();
    }
  }
  std::string ReadString(const std::string& section, const std::string& key) {
    return FIni->ReadString(section, key, "");
  }
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) {
    return FIni->ReadInteger(section, key, def);
  }
  // The highest n of the sections [file<n>] present, up to kMaxFiles; 0 when there is none.
  int32_t LastFileSection() {
    // The cap keeps a single section with a huge number from making ReadFileList build a huge
    // list. The result is the highest number, not a count: with file1, file2 and file12 present it
    // is 12.
    constexpr int32_t kMaxFiles = 10000;
    TStringList sections;
    FIni->ReadSections(sections);
    int32_t last = 0;
    for (int32_t i = 0; i < sections.Count(); ++i) {
      const std::string& name = sections.Strings(i);
      // Only the names "file" + a number in decimal, as the entries are looked up.
      if (name.size() < 5 || name.size() > 9 || !SameText(name.substr(0, 4), "file") || name[4] == '0') continue;
      if (!std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
      // At most five digits are left here, nine characters less the four of "file", so stoi cannot
      // overflow. Names with a leading zero were dropped above because ReadFileList looks up
      // "file7", not "file07".
      const int32_t n = std::stoi(name.substr(4));
      if (n <= kMaxFiles) last = std::max(last, n);
    }
    return last;
  }

 private:
  std::unique_ptr<TMemIniFile> FIni;
};

// Creates an empty temporary file "NUPD..." in folder; empty on failure.
std::string NewTempFile(const std::string& folder) {
  try {
    // TempFolder gives an empty folder when TempDirectory is unset; that means the current folder
    // here.
    return CreateTempFile("NUPD", IncludeTrailingPathDelimiter(folder.empty() ? "." : folder));
  } catch (const Exception&) {
    return {};
  }
}

// A transfer's name must be a plain file name: anything else could point out of the folder.
bool IsPlainFileName(const std::string& name) {
  // FileNameFromURL cuts at the last separator, but this test is still needed: an address ending
  // in "/" leaves an empty name, one ending in "/.." leaves "..", and an OnFileNameFromURL handler
  // may return a name with a "/" in it.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A byte count as the 32-bit numbers of the progress event.
int32_t Clamp32(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// A folder with "." and ".." resolved and links followed as far as it exists, without a final "/".
std::filesystem::path ResolvedFolder(const std::string& folder) {
  std::error_code error;
  if (folder.empty()) return {};
  std::filesystem::path path = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, error), error);
  if (error) return {};
  // With the last "/" gone, "/opt/app/" and "/opt/app" become the same text, which
  // TargetFolderAllowed relies on when it compares folders as strings.
  std::string text = ExcludeTrailingPathDelimiter(path.lexically_normal().string());
  return text.empty() ? "/" : text;
}

// Closes the request on each early return of DownloadFile. Code that closes the handle itself must
// set Handle to null afterwards, or it would be closed a second time here.
struct TRequestCloser {
  HINTERNET Handle;
  ~TRequestCloser() {
    if (Handle) InternetCloseHandle(Handle);
  }
};

}  // namespace

// ---- host and unit state ----

void NuSetHost(TNetUpdateHost* host) { HostSlot() = host; }
TNetUpdateHost* NuHost() { return HostSlot(); }

void NUpdateInitialization() { RegisterClasses<TNetUpdate, TNetUpdateUtility>(); }

// The path is cleared whether or not the folder could be removed, so a later NuGetTempDir makes a
// new folder instead of returning this one.
void NUpdateFinalization() {
  std::string& dir = TempDirSlot();
  if (!dir.empty()) RemoveDir(dir);
  dir.clear();
  LogName().clear();
}

// ---- unit functions ----

std::string NuAddBackslash(const std::string& Path) {
  // The separator added is "/". An empty path stays empty, because "/" would turn "no folder
  // given" into the root folder.
  if (Path.empty() || Path.back() == '/') return Path;
  return Path + "/";
}

// The folder is made on first use and made anew if it has vanished since. The result ends in "/",
// so callers append a file name directly; it is empty when no folder could be made.
std::string NuGetTempDir() {
  std::string& dir = TempDirSlot();
  if (dir.empty() || !DirectoryExists(dir)) {
    try {
      dir = CreateTempDir("nupdate-");
    } catch (const Exception&) {
      return {};
    }
  }
  return NuAddBackslash(dir);
}

// XDG_DOCUMENTS_DIR comes first, then Documents under HOME, and either counts only when the folder
// exists. On an empty result the log falls back to the current folder and ExpandMacros leaves
// {DOC} as it stands.
std::string NuGetPersonalFolder() {
  const char* documents = std::getenv("XDG_DOCUMENTS_DIR");
  if (documents && NuIsDirectory(documents)) return documents;
  const char* home = std::getenv("HOME");
  if (home && *home && NuIsDirectory(std::string(home) + "/Documents")) return std::string(home) + "/Documents";
  return {};
}

// The two characters backslash and n become one carriage return, without a line feed. A backslash
// before anything else, or as the last character, is copied unchanged.
std::string NuExpandNewlines(const std::string& Text) {
  std::string out;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '\\' && i + 1 < Text.size() && Text[i + 1] == 'n') {
      out += '\r';
      ++i;
    } else {
      out += Text[i];
    }
  }
  return out;
}

// The position counts from 1 so that 0 can mean "not found": "chunked" in "gzip, Chunked" gives 7.
// Case is ignored, and an empty Part is found at 1.
int32_t NuContainsText(const std::string& Part, const std::string& Whole) {
  size_t pos = UpperCase(Whole).find(UpperCase(Part));
  return pos == std::string::npos ? 0 : static_cast<int32_t>(pos + 1);
}

bool NuIsDirectory(const std::string& Path) { return !Path.empty() && DirectoryExists(Path); }

// What is left of the path after its last "/" is cut counts as present when it has at most two
// characters, such as "." or "..", and the disk is not looked at.
bool NuForceDirs(const std::string& Path) {
  std::string dir = ExcludeTrailingPathDelimiter(Path);
  return dir.size() <= 2 || NuIsDirectory(dir) || ForceDirectories(dir);
}

// An attribute value of -1 means that the file could not be queried; it must not be masked and
// written back as if it were a set of flags.
void NuClearReadOnly(const std::string& FileName) {
  const int32_t attr = FileGetAttr(FileName);
  if (attr != -1) FileSetAttr(FileName, attr & ~faReadOnly);
}

bool NuIsVistaOrLater() { return true; }

TNuVersion NuStrToVersion(const std::string& Text) {
  TNuVersion v;
  char sep = Text.find(',') != std::string::npos ? ',' : Text.find('.') != std::string::npos ? '.' : '\0';
  // Wraps a number into 16 bits, so that an oversized part cannot spill into its neighbour: 65537
  // gives 1 and -1 gives 65535. Adding 65536 before the second remainder keeps negative input from
  // staying negative.
  auto word = [](long long n) { return static_cast<int32_t>(static_cast<uint32_t>(n % 65536 + 65536) % 65536); };
  auto number = [&](const std::string& part, int32_t& value) {
    long long n;
    bool ok = ParseInt(part, n) && Trim(part) == part;
    value = ok ? word(n) : 0;  // a part that is no number contributes 0
    return ok;
  };
  int32_t p1, p2, p3, p4;
  if (!sep) {
    if (number(Text, p1)) v = {p1 << 16, 0};
    return v;
  }
  // After a part that is no number the remaining text is no longer split but read as one number,
  // which fails if it still holds a separator. "1.x.3.4" therefore gives 1.0.0.0.
  size_t at = Text.find(sep);
  bool ok1 = number(Text.substr(0, at), p1);
  std::string rest = Text.substr(at + 1);
  at = rest.find(sep);
  if (at == std::string::npos || !ok1) {
    number(rest, p2);
    return {p1 << 16 | p2, 0};
  }
  bool ok2 = number(rest.substr(0, at), p2);
  v.High = p1 << 16 | p2;
  rest = rest.substr(at + 1);
  at = rest.find(sep);
  if (at == std::string::npos || !ok2) {
    number(rest, p3);
    v.Low = p3 << 16;
    return v;
  }
  number(rest.substr(0, at), p3);
  if (number(rest.substr(at + 1), p4)) v.Low = p3 << 16 | p4;
  return v;
}

// The halves are made unsigned before shifting; a negative half would otherwise keep its sign and
// print negative parts. A half of -1 prints as 65535.65535.
std::string NuVersionToStr(const TNuVersion& Version) {
  auto high = static_cast<uint32_t>(Version.High), low = static_cast<uint32_t>(Version.Low);
  return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." + std::to_string(low >> 16) + "." +
         std::to_string(low & 0xFFFF);
}

// The sum starts at 0xFFFFFFFF, one below zero, and wraps at 32 bits: bytes 1, 2 and 3 give 5, not
// 6. An empty file gives -1, the same as one that cannot be read, and -1 in a control file means
// that no checksum is stated.
int32_t NuFileByteSum(const std::string& FileName) {
  uint32_t sum = 0xFFFFFFFFu;
  const bool read = NuReadFileBlocks(FileName, [&sum](const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) sum += data[i];
  });
  return read ? static_cast<int32_t>(sum) : -1;
}

int32_t NuGetFileSize(const std::string& FileName) {
  try {
    // Sharing denies nothing to others, so the size of a file in use can be read as well.
    TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
    return static_cast<int32_t>(static_cast<uint32_t>(file.Size() & 0xFFFFFFFF));
  } catch (const EFileStreamError&) {
    return -1;
  }
}

// The value is made so that text after the macro can start with its own separator: "/opt/app"
// becomes "/opt/app/.", and "{APP}/lang" then reads "/opt/app/./lang", which is the same folder. A
// path with a drive letter just loses its last separator.
std::string NuMacroDirValue(const std::string& Dir) {
  std::string value = NuAddBackslash(Dir);
  if (value.size() > 3 && value[1] == ':') {
    value.pop_back();
  } else {
    value += '.';
  }
  return value;
}

std::string NuNativePath(const std::string& Path) {
  std::string out = Path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

void NuSetLogFileName(const std::string& Name) { LogName() = Name; }

// A name with a separator or a colon is taken as a path and used as it stands. A bare name goes
// into the documents folder, or into the current folder when there is none.
std::string NuLogFilePath() {
  const std::string& name = LogName();
  if (name.find_first_of("\\/:") != std::string::npos) return name;
  std::string folder = NuGetPersonalFolder();
  return folder.empty() ? name : folder + "/" + name;
}

bool NuWriteLog(const std::string& Line) {
  std::ofstream file(NuLogFilePath(), std::ios::binary | std::ios::app);
  file << Line << "\r\n";
  // Without this flush a failed write would show only when the stream closes, after the result
  // below has been taken.
  file.flush();
  return static_cast<bool>(file);
}

// ReplaceFile takes the target first and this function the source first, so the order is turned
// round here; passing the arguments straight through would overwrite the new file with the old
// one.
bool NuReplaceFile(const std::string& Source, const std::string& Target) { return ReplaceFile(Target, Source); }

// Unpacks a file in the SZDD format of the old COMPRESS tool, whose names end in "_": "setup.ex_"
// with the header's character "e" becomes "setup.exe". A file that does not open as SZDD, or whose
// name needs no completion, is left untouched, so callers may pass any download.
void NuExpandFile(const std::string& FileName) {
  msszdd_decompressor* lz = mspack_create_szdd_decompressor(nullptr);
  if (!lz) return;
  msszddd_header* header = lz->open(lz, const_cast<char*>(FileName.c_str()));
  std::string expanded = FileName;
  // The header's character completes a file name: a separator or a dot there could name another
  // folder or a hidden file, so only letters and digits are taken.
  if (header && !expanded.empty() && expanded.back() == '_' &&
      std::isalnum(static_cast<unsigned char>(header->missing_char))) {
    char missing = header->missing_char;
    // The completed character follows the case of the extension: with ".ex_" it is made lower
    // case, with ".EX_" it stays as the header gives it.
    std::string ext = ExtractFileExt(FileName);
    bool lower =
        std::any_of(ext.begin(), ext.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); });
    expanded.back() = lower ? static_cast<char>(std::tolower(missing)) : missing;
  }
  if (header && expanded != FileName) {
    // The data is unpacked into a temporary file in the same folder first, so a damaged archive
    // leaves no half-written file under the final name.
    std::string temp = NewTempFile(FolderOf(FileName));
    bool ok = !temp.empty() && lz->extract(lz, header, const_cast<char*>(temp.c_str())) == MSPACK_ERR_OK &&
              NuReplaceFile(temp, expanded);
    // Exactly one of the two goes: after success the compressed file, after failure the temporary
    // one, and the compressed file then stays.
    if (ok)
      std::remove(FileName.c_str());
    else if (!temp.empty())
      std::remove(temp.c_str());
  }
  // The header belongs to the decompressor that opened it, so it must be closed before that is
  // destroyed.
  if (header) lz->close(lz, header);
  mspack_destroy_szdd_decompressor(lz);
}

bool ExecuteAndWait(const std::string& CommandLine, bool ShowWindow, bool ShowAnimation,
                    const std::string& StatusCaption, const std::string& StatusMessage) {
  (void)ShowWindow;  // the started program's windows are its own business here
  // Stays null when no animation is asked for or no Application exists, and the waiting loop then
  // pumps no messages. As a unique_ptr it takes the window down on each way out, a failed start
  // included.
  std::unique_ptr<TForm> status;
  if (ShowAnimation && Application) {
    // The status window: the file-copy animation and the message, while the program runs.
    status.reset(new TForm(Application));
    status->SetBorderStyle(bsDialog);
    status->SetBorderIcons(0);
    status->SetPosition(poScreenCenter);
    status->SetBounds(0, 0, 300, 170);
    status->SetCaption(StatusCaption);
    // The form owns the controls created with it, so releasing the form frees them; they need no
    // deletion of their own.
    auto* animation = new TAnimate(status.get());
    animation->SetParent(status.get());
    animation->SetLeft(10);
    animation->SetTop(10);
    animation->SetCommonAVI(aviCopyFile);
    auto* message = new TLabel(status.get());
    message->SetParent(status.get());
    message->SetLeft(10);
    message->SetTop(animation->Top() + animation->Height() + 8);
    message->SetCaption(StatusMessage);
    status->Show();
    status->Update();
    animation->SetActive(true);
  }
  TProcessInformation process;
  if (!CreateProcess(SplitCommandLine(CommandLine), process)) return false;
  // Paint and timer messages keep flowing while the program runs: the animation moves.
  while (!WaitForProcess(process, 50))
    if (status) Application->ProcessMessages();
  if (process.ExitCode == 0) return true;
  // The exit code is handed on through the last error, moved up by 8192 to keep it apart from
  // small system codes: exit code 3 gives 8195. A program that did not start leaves the error as
  // CreateProcess set it.
  SetLastError(8192 + process.ExitCode);
  return false;
}

TNuVersion GetFileVersion(const std::string& FileName) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSize(FileName, &handle);
  // Size 0 means that there is no version resource. This and the failures below return a default
  // TNuVersion.
  if (size == 0) return {};
  std::vector<char> block(size);
  const void* value = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfo(FileName, handle, size, block.data()) ||
      !VerQueryValue(block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
    return {};
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  // The MS half holds the first two parts of the version and the LS half the last two, the packing
  // NuStrToVersion makes, so NeedsUpdate can compare both directly.
  return {static_cast<int32_t>(fixed->dwFileVersionMS), static_cast<int32_t>(fixed->dwFileVersionLS)};
}

// ---- file list ----

TFileList::TFileList() : TCollection(CollectionItemClass<TFileDescription>()) {}

// Adds up the entries before ActiveIndex, which DownloadFiles sets to the entry in work. Entries
// that were skipped or failed on the way count as completed too. The bound by Count covers an
// index left over from a longer list.
int32_t TFileList::CompletedSize() const {
  int32_t size = 0;
  for (int32_t i = 0; i < ActiveIndex && i < Count(); ++i) size += GetItem(i)->FileSize;
  return size;
}

// FileSize is what the control file states under "filesize"; an entry without it adds 0, so the
// total can be lower than what is really transferred.
int32_t TFileList::TotalSize() const {
  int32_t size = 0;
  for (int32_t i = 0; i < Count(); ++i) size += GetItem(i)->FileSize;
  return size;
}

// ---- published properties ----

const TPropertyTable& TLastURLEntry::StaticProperties() {
  using C = TLastURLEntry;
  // The table is a function-local static, built on the first call and shared by all instances. It
  // starts from the parent class's table, so inherited properties are kept. The tables below work
  // the same way.
  static const TPropertyTable table =
      TPropertyTable(&TPersistent::StaticProperties())
          .Boolean<C>("Save", &C::Save, &C::Save, false)
          .String<C>("Key", &C::Key, &C::Key)
          .String<C>("Section", &C::Section, &C::Section)
          .Enum<C>("RegRoot", &C::RegRoot, &C::RegRoot, {"lurLOCALUSER", "lurLOCALMACHINE"}, lurLOCALUSER);
  return table;
}

const TPropertyTable& TPostUpdateInfo::StaticProperties() {
  using C = TPostUpdateInfo;
  static const TPropertyTable table = TPropertyTable(&TPersistent::StaticProperties())
                                          .String<C>("Server", &C::Server, &C::Server)
                                          .String<C>("Action", &C::Action, &C::Action)
                                          .String<C>("Data", &C::Data, &C::Data)
                                          .Boolean<C>("Enabled", &C::Enabled, &C::Enabled, false);
  return table;
}

const TPropertyTable& TNetUpdateUtility::StaticProperties() {
  using C = TNetUpdateUtility;
  static const TPropertyTable table = TPropertyTable(&TComponent::StaticProperties())
                                          .Boolean<C>("ShowWindow", &C::ShowWindow, &C::ShowWindow, false)
                                          .Boolean<C>("ShowAnimation", &C::ShowAnimation, &C::ShowAnimation, false)
                                          .String<C>("StatusMessage", &C::StatusMessage, &C::StatusMessage)
                                          .String<C>("StatusCaption", &C::StatusCaption, &C::StatusCaption);
  return table;
}

const TPropertyTable& TNetUpdate::StaticProperties() {
  using C = TNetUpdate;
  // The separators are single characters but are published as strings. Setting an empty string
  // stores the zero character, and of a longer string only the first character counts.
  auto charGet = [](char C::*field) { return [field](C& c) { return std::string(1, c.*field); }; };
  auto charSet = [](char C::*field) {
    return [field](C& c, const std::string& v) { c.*field = v.empty() ? '\0' : v[0]; };
  };
  // Most properties bind to their field directly. LogFileName and Utility go through setters,
  // because a value loaded from a form must also reach the unit's log name and the free
  // notification.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .String<C>("URL", &C::URL, &C::URL)
          .Enum<C>("UpdateType", &C::UpdateType, &C::UpdateType, {"ftpUpdate", "httpUpdate", "fileUpdate"}, httpUpdate)
          .Enum<C>("UpdateConnect", &C::UpdateConnect, &C::UpdateConnect,
                   {"nucNoConnect", "nucConnectPrompt", "nucConnectSilent", "nucConnectPromptHangup",
                    "nucConnectSilentHangup", "nucNone"},
                   nucNoConnect)
          .Enum<C>("UpdateUpdate", &C::UpdateUpdate, &C::UpdateUpdate, {"nuuPromptOnce", "nuuPromptAll", "nuuSilent"},
                   nuuPromptOnce)
          .Enum<C>("VersionCheck", &C::VersionCheck, &C::VersionCheck, {"vcUpdateOnly", "vcAlways"}, vcUpdateOnly)
          .Enum<C>("Authenticate", &C::Authenticate, &C::Authenticate, {"waAlways", "waAuto", "waNever"}, waNever)
          .String<C>("UserID", &C::UserID, &C::UserID)
          .String<C>("Password", &C::Password, &C::Password)
          .String<C>("Host", &C::Host, &C::Host)
          .Integer<C>("Port", &C::Port, &C::Port, 21)
          .String<C>("FTPDirectory", &C::FTPDirectory, &C::FTPDirectory)
          .Boolean<C>("FTPPassive", &C::FTPPassive, &C::FTPPassive, false)
          .String<C>("Proxy", &C::Proxy, &C::Proxy)
          .String<C>("ProxyUserID", &C::ProxyUserID, &C::ProxyUserID)
          .String<C>("ProxyPassword", &C::ProxyPassword, &C::ProxyPassword)
          .String<C>("Agent", &C::Agent, &C::Agent)
          .Integer<C>("TimeOut", &C::TimeOut, &C::TimeOut, 0)
          .Boolean<C>("HTTPKeepAliveAuthentication", &C::HTTPKeepAliveAuthentication, &C::HTTPKeepAliveAuthentication,
                      false)
          .Boolean<C>("ExistingConnection", &C::ExistingConnection, &C::ExistingConnection, false)
          .String<C>("Signature", &C::Signature, &C::Signature)
          .Boolean<C>("SignatureCheck", &C::SignatureCheck, &C::SignatureCheck, false)
          .String<C>("DateFormat", &C::DateFormat, &C::DateFormat)
          .String<C>("DateSeparator", charGet(&C::DateSeparator), charSet(&C::DateSeparator))
          .String<C>("TimeFormat", &C::TimeFormat, &C::TimeFormat)
          .String<C>("TimeSeparator", charGet(&C::TimeSeparator), charSet(&C::TimeSeparator))
          .Boolean<C>("UseCRC32", &C::UseCRC32, &C::UseCRC32, false)
          .Boolean<C>("UseWinTempDir", &C::UseWinTempDir, &C::UseWinTempDir, true)
          .String<C>("TempDirectory", &C::TempDirectory, &C::TempDirectory)
          .Boolean<C>("ExtractCAB", &C::ExtractCAB, &C::ExtractCAB, false)
          .Boolean<C>("ApplyPatch", &C::ApplyPatch, &C::ApplyPatch, false)
          .Boolean<C>("KeepIntermediateFiles", &C::KeepIntermediateFiles, &C::KeepIntermediateFiles, false)
          .String<C>("LanguageID", &C::LanguageID, &C::LanguageID)
          .Boolean<C>("Logging", &C::Logging, &C::Logging, false)
          .String<C>("LogFileName", &C::LogFileName, &C::SetLogFileName)
          .Object<C>("LastURLEntry", [](C& c) { return c.LastURLEntry(); })
          .Object<C>("PostUpdateInfo", [](C& c) { return c.PostUpdateInfo(); })
          .Reference<C, TNetUpdateUtility>("Utility", &C::Utility, &C::SetUtility)
          .Boolean<C>("ForceUpdate", &C::ForceUpdate, &C::ForceUpdate, false)
          .String<C>("Version", &C::Version, &C::SetVersion)
          .Event<C>("OnFileProgress", &C::OnFileProgress)
          .Event<C>("OnFileDownloaded", &C::OnFileDownloaded)
          .Event<C>("OnFileVersionCheck", &C::OnFileVersionCheck)
          .Event<C>("OnProgress", &C::OnProgress)
          .Event<C>("OnProgressCancel", &C::OnProgressCancel)
          .Event<C>("OnStatus", &C::OnStatus)
          .Event<C>("OnThreadUpdateDone", &C::OnThreadUpdateDone)
          .Event<C>("OnAppRestart", &C::OnAppRestart)
          .Event<C>("OnAppDoClose", &C::OnAppDoClose)
          .Event<C>("OnCustomValidate", &C::OnCustomValidate)
          .Event<C>("OnCustomProcess", &C::OnCustomProcess)
          .Event<C>("OnProcessPostResult", &C::OnProcessPostResult)
          .Event<C>("OnBeforePost", &C::OnBeforePost)
          .Event<C>("OnGetFileList", &C::OnGetFileList)
          .Event<C>("OnConvertPrefix", &C::OnConvertPrefix)
          .Event<C>("OnSetAppParams", &C::OnSetAppParams)
          .Event<C>("OnDownloadedWhatsNew", &C::OnDownloadedWhatsNew)
          .Event<C>("OnDownloadedEULA", &C::OnDownloadedEULA)
          .Event<C>("OnBeforeFileDownload", &C::OnBeforeFileDownload)
          .Event<C>("OnFileNameFromURL", &C::OnFileNameFromURL)
          .Event<C>("OnSuccess", &C::OnSuccess);
  return table;
}

// ---- the component ----

TNetUpdate::TNetUpdate(TComponent* owner) : TComponent(owner) {
  Files.PropName = "Files";
  // The log name is shared by the process, so the component created last, or whose LogFileName was
  // set last, names the log for all of them.
  NuSetLogFileName(FLogFileName);
}

TNetUpdate::~TNetUpdate() {
  // Handles still open are closed without reports: whoever listens may be gone already.
  if (Connection && Connection != Session) InternetCloseHandle(Connection);
  // For HTTP, StartConnection makes Connection the same handle as Session; the comparison above
  // keeps that handle from being closed twice. A separate FTP connection is closed before the
  // session it was opened from.
  if (Session) InternetCloseHandle(Session);
  if (!ControlFilePath.empty()) std::remove(ControlFilePath.c_str());
  // Without this the utility would later notify a component that no longer exists.
  if (FUtility) FUtility->RemoveFreeNotification(this);
}

void TNetUpdate::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Reached when the utility is destroyed first, thanks to the FreeNotification in SetUtility.
  // Dropping the pointer keeps InstallFile and the destructor from using a dead object.
  if (operation == opRemove && component == FUtility) FUtility = nullptr;
}

void TNetUpdate::SetLogFileName(const std::string& Value) {
  FLogFileName = Value;
  NuSetLogFileName(Value);
}

void TNetUpdate::SetUtility(TNetUpdateUtility* Value) {
  if (FUtility == Value) return;
  // The old utility is told first that this component no longer listens; otherwise its later
  // destruction would still call Notification here.
  if (FUtility) FUtility->RemoveFreeNotification(this);
  FUtility = Value;
  if (FUtility) FUtility->FreeNotification(this);
}

// ---- status and log ----

void TNetUpdate::DoStatus(int32_t Id, const std::string& Text, int32_t StatusCode, int32_t ErrCode) {
  // The text is built once and given to both the log and the event, so they show the same message.
  const std::string message = NuStatusMessage(Id, Text);
  // A log that cannot be written must not stop the update: the line is dropped.
  if (Logging) NuWriteLog(NuStatusLogLine(Id, message, StatusCode, ErrCode, Now()));
  if (OnStatus) OnStatus(this, message, StatusCode, ErrCode);
}

void TNetUpdate::GetOSVersion(std::string& Text) {
  // The real system's release ("Linux 6.1.0-18-amd64" gives "6.1"), not the Windows the
  // platform answers version questions as.
  const std::string name = GetOperatingSystemName();
  const size_t blank = name.find(' ');
  const std::string release = blank == std::string::npos ? "" : name.substr(blank + 1);
  // Takes digits and a single dot, and stops at the second dot or at any other character: of
  // "6.1.0-18-amd64" the part "6.1" is left. A system name without a blank gives no number at all.
  size_t end = 0;
  int dots = 0;
  while (end < release.size() &&
         (std::isdigit(static_cast<unsigned char>(release[end])) || (release[end] == '.' && ++dots < 2)))
    ++end;
  Text = release.substr(0, end) + (NuIsVistaOrLater() ? "(Vista)" : "");
}

void TNetUpdate::GetCompilerName(std::string& Text) { Text = std::string("C++ ") + __VERSION__; }

void TNetUpdate::GetIEVersion(std::string& Text) { Text = "(not found)"; }

void TNetUpdate::GetInstalledIDEs(std::string& Text) { Text.clear(); }

// ---- macros, dates ----

std::string TNetUpdate::ExpandMacros(const std::string& Text) {
  // OnConvertPrefix sees the text before the built-in names, so an application can resolve
  // prefixes of its own or override these. Names in braces are matched without regard to case.
  // With /opt/app as the current folder, "{app}/lang" becomes "/opt/app/./lang".
  std::string text = Text;
  if (OnConvertPrefix) OnConvertPrefix(this, text);
  size_t pos = 0;
  while ((pos = text.find('{', pos)) != std::string::npos) {
    size_t close = text.find('}', pos + 1);
    // A brace that is never closed ends the expansion, and the rest of the text stays as it is.
    if (close == std::string::npos) break;
    std::string dir;
    GetMacroDir(UpperCase(text.substr(pos + 1, close - pos - 1)), dir);
    if (dir.empty()) {
      // An unknown name, or one whose folder is not available, keeps its braces. The search must
      // move past it, or it would find the same brace again without end.
      pos = close + 1;
      continue;
    }
    text.replace(pos, close - pos + 1, dir);
    // Scanning goes on after the folder: a folder whose name holds braces must not expand again.
    pos += dir.size();
  }
  return text;
}

// Name has to be in upper case already. APP is the current folder at the moment of the call, not
// the folder of the program file, so a program that changes its current folder also changes what
// {APP} means and which targets TargetFolderAllowed accepts.
void TNetUpdate::GetMacroDir(const std::string& Name, std::string& Dir) {
  Dir.clear();
  if (Name == "APP") {
    Dir = GetCurrentDir();
  } else if (Name == "TMP") {
    Dir = NuGetTempDir();
  } else if (Name == "DOC") {
    Dir = NuGetPersonalFolder();
  }
  if (!Dir.empty()) Dir = NuMacroDirValue(Dir);
}

TDateTime TNetUpdate::ParseDateTime(const std::string& DateText, const std::string& TimeText) const {
  // The fallback for a date that cannot be read. A valid time is still added to it, so the result
  // is then some time on 1 January 1980.
  TDateTime result = Base1980();
  // Day, month and year stand in the order in which DateFormat names them.
  std::string format = UpperCase(DateFormat);
  // Sorting the letters by their position gives the field order: "dd/mm/yyyy" finds D at 0, M at 3
  // and Y at 6, "mm/dd/yyyy" puts M first. A letter that is missing has the position npos and
  // sorts last, so "dd.mm" still reads day and month from a two-part date.
  std::vector<std::pair<size_t, char>> order;
  for (char field : {'D', 'M', 'Y'}) order.emplace_back(format.find(field), field);
  std::sort(order.begin(), order.end());
  std::vector<long long> parts;
  if (SplitNumbers(Trim(DateText), DateSeparator, parts) && (parts.size() == 3 || parts.size() == 2)) {
    // The year starts at -1 to tell "not given" from a year 0, which as a two-digit year means
    // 2000. Day and month start at 0, so a two-part date that leaves one of them out fails the
    // range check below.
    long long d = 0, m = 0, y = -1;
    for (size_t i = 0; i < parts.size(); ++i) {
      char field = order[i].second;
      (field == 'D' ? d : field == 'M' ? m : y) = parts[i];
    }
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    if (y < 0) y = t.tm_year + 1900;         // no year: this year
    if (y < 100) y += y < 50 ? 2000 : 1900;  // two digits: 1950 to 2049
    // The ranges are checked before the casts to 16 bits; a year of 65537 would otherwise wrap to
    // 1 and look valid.
    if (d >= 1 && d <= 31 && m >= 1 && m <= 12 && y >= 1 && y <= 9999) {
      try {
        result = EncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d));
      } catch (const EConvertError&) {
        // no such day: the date stays at its start
      }
    }
  }
  std::vector<long long> time;
  if (!Trim(TimeText).empty() && SplitNumbers(Trim(TimeText), TimeSeparator, time) && time.size() >= 2 &&
      time.size() <= 3) {
    // Seconds are optional. "14:30" gives (14 * 3600 + 30 * 60) / 86400, about 0.604 of a day. A
    // time with a number out of range is ignored, which leaves midnight.
    long long h = time[0], n = time[1], s = time.size() == 3 ? time[2] : 0;
    if (h >= 0 && h < 24 && n >= 0 && n < 60 && s >= 0 && s < 60) result += (h * 3600 + n * 60 + s) / 86400.0;
  }
  return result;
}

bool TNetUpdate::OpenLastURLKey(TRegistry& Registry, bool Writing) {
  // Save is tested for writing only: a stored date may be read with Save off, while ReadLastURL
  // tests Save itself.
  if (FLastURLEntry.Key.empty() || FLastURLEntry.Section.empty() || (Writing && !FLastURLEntry.Save)) return false;
  Registry.SetRootKey(FLastURLEntry.RegRoot == lurLOCALMACHINE ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
  try {
    // The section is opened relative to the key just opened, so the order matters. Only writing
    // allows a missing section to be created.
    return Registry.OpenKey(FLastURLEntry.Key, true) && Registry.OpenKey(FLastURLEntry.Section, Writing);
  } catch (const Exception&) {
    return false;
  }
}

// With Key and Section set, the registry alone decides: if it holds no readable date the result is
// 1 January 1980, and the file is not asked. Otherwise the modification time of DateCheckFile
// counts, which CheckUpdate must have set before the call.
TDateTime TNetUpdate::GetLastUpdateDate() {
  TDateTime date = Base1980();
  if (!FLastURLEntry.Key.empty() && !FLastURLEntry.Section.empty()) {
    TRegistry registry;
    std::string lastDate, lastTime;
    if (OpenLastURLKey(registry, false)) {
      lastDate = ReadRegistryText(registry, "LastDate");
      lastTime = ReadRegistryText(registry, "LastTime");
    }
    TDateTime part;
    // A stored time counts only together with a readable date. The texts come from DateToStr and
    // TimeToStr in SaveLastUpdateDate, so both sides depend on the same format settings.
    if (!lastDate.empty() && TryStrToDate(lastDate, part)) {
      date = part;
      if (!lastTime.empty() && TryStrToTime(lastTime, part)) date += part;
    }
    LastDateFromRegistry = true;
    return date;
  }
  if (!DateCheckFile.empty() && FileExists(DateCheckFile)) FileDateTime(DateCheckFile, date);
  return date;
}

void TNetUpdate::SaveLastUpdateDate(TDateTime Date) {
  TRegistry registry;
  // With Save off, or without a Key and Section, nothing is stored and the call does nothing.
  if (!OpenLastURLKey(registry, true)) return;
  WriteRegistryText(registry, "LastDate", DateToStr(Date));
  if (Frac(Date) != 0) WriteRegistryText(registry, "LastTime", TimeToStr(Date));
}

std::string TNetUpdate::ReadLastURL() {
  TRegistry registry;
  if (!FLastURLEntry.Save || !OpenLastURLKey(registry, false)) return {};
  return ReadRegistryText(registry, "LastURL");
}

void TNetUpdate::SaveLastURL(const std::string& Address) {
  TRegistry registry;
  if (OpenLastURLKey(registry, true)) WriteRegistryText(registry, "LastURL", Address);
}

// ---- control file and decisions ----

void TNetUpdate::GetControlFileURL(std::string& Address) {
  // A remembered address goes before the URL property, so a server that has moved is found again;
  // ReadLastURL gives an empty text when Save is off. Macros are expanded last and thus work in
  // both.
  Address = ReadLastURL();
  if (Address.empty()) Address = URL;
  Address = ExpandMacros(Address);
}

// Returns 0 when the control file is there and accepted, 4 when it could not be downloaded and 5
// when its signature text differs. In the last case the application fields are still filled, so a
// caller must test the result before going on.
int32_t TNetUpdate::GetControlFile() {
  std::string address;
  GetControlFileURL(address);
  if (!DownloadFile(Connection, address, NuGetTempDir(), false)) {
    Report(925, "", 2);
    return 4;
  }
  Report(926, "", 3);
  // FileNameFromURL is asked again for the name the download was stored under; a handler of
  // OnFileNameFromURL must therefore answer the same way each time.
  ControlFilePath = NuGetTempDir() + FileNameFromURL(address);
  TControlFile ini(ControlFilePath);
  int32_t result = 0;
  if (SignatureCheck && ini.ReadString("update", "signature") != Signature) {
    Report(927, "", 11, 4);
    result = 5;
  }
  AppUpdate = ini.ReadInteger("application", "appupdate", 0) == 1;
  AppName = NuNativePath(ExpandMacros(ini.ReadString("application", "appname")));
  AppParams = ini.ReadString("application", "appparam");
  // Without a program name there is nothing to restart, whatever "appupdate" says.
  if (AppName.empty()) AppUpdate = false;
  if (OnSetAppParams) OnSetAppParams(this, AppParams);
  if (AppParams.empty()) AppParams = " ";
  AppComps = ExpandMacros(ini.ReadString("application", "appcomps"));
  SilentRestart = ini.ReadInteger("application", "silentrestart", 0) == 1;
  return result;
}

// Returns 7 for "nothing new" and otherwise the reason: 6 a later date, 8 unconditional, 9 size,
// 10 checksum, 11 version, 12 the application's own check. The date is asked first; each further
// test runs only while the result is still 7.
int32_t TNetUpdate::CheckUpdate() {
  TControlFile ini(ControlFilePath);
  int32_t result = 7;
  UpdateDescription = ini.ReadString("update", "descr");
  std::string date = ini.ReadString("update", "date");
  if (!date.empty()) {
    Report(928, "", 3);
    ControlDate = ParseDateTime(date, ini.ReadString("update", "time"));
    DateCheckFile = NuNativePath(ExpandMacros(ini.ReadString("update", "localversion")));
    LastUpdateDate = GetLastUpdateDate();
    // Equal dates count as up to date. A control date that cannot be read is 1 January 1980 and so
    // does not lead to an update by itself.
    if (LastUpdateDate >= ControlDate) {
      Report(930, "", 4);
    } else {
      Report(929, DateToStr(ControlDate), 5);
      result = 6;
    }
  }
  if (!ini.ReadString("update", "unconditional").empty() && result == 7) result = 8;
  if (result == 7) {
    std::string nv = ini.ReadString("update", "newversion");
    int32_t ns = ini.ReadInteger("update", "newsize", 0);
    std::string lv = NuNativePath(ExpandMacros(ini.ReadString("update", "localversion")));
    int32_t nc = ini.ReadInteger("update", "newchecksum", -1);
    // These tests need a local file to compare with. If several values are stated, the checksum
    // goes before the size and the size before the version, the same order as in NeedsUpdate.
    if ((!nv.empty() || ns > 0 || nc != -1) && !lv.empty()) {
      if (nc != -1) {
        result = 10;
        Report(931, "", 3);
      } else if (ns > 0) {
        result = 9;
        Report(932, "", 3);
      } else {
        result = 11;
        Report(933, "", 3);
      }
      if (NeedsUpdate(nv, lv, ns, nc)) {
        Report(929, nv, 5);
      } else {
        Report(930, "", 4);
        result = 7;
      }
    }
    NewVersionText = nv;
    LocalVersionText = lv;
  }
  if (OnCustomValidate) {
    // The handler starts from the result so far and has the last word: it can turn "nothing new"
    // into 12 and any other reason into 7.
    bool allow = result != 7;
    OnCustomValidate(this, ini.ReadString("custom", "validatemsg"), ini.ReadString("custom", "validateparam"), allow);
    result = allow ? 12 : 7;
  }
  return result;
}

// Both texts are in and out: only a completed version comparison replaces them with version
// numbers, so callers that still need the path must pass copies. An entry that states no version,
// size or checksum always needs the update.
bool TNetUpdate::NeedsUpdate(std::string& NewVersion, std::string& LocalFile, int32_t NewSize, int32_t NewChecksum) {
  if (NewVersion.empty() && NewSize == 0 && NewChecksum == -1) return true;
  if (LocalFile.empty() && VersionCheck == vcUpdateOnly) return true;
  if (!FileExists(LocalFile) && VersionCheck == vcAlways) return true;
  if (NewChecksum != -1) {
    // The checksum in the control file must have been made by the method UseCRC32 selects. A
    // checksum has no order, so any difference counts as newer.
    int32_t sum = UseCRC32 ? NuFileCRC(LocalFile) : NuFileByteSum(LocalFile);
    Report(944, "Checksum compare of " + LocalFile + ":" + std::to_string(sum) + ":" + std::to_string(NewChecksum), 3);
    return sum != NewChecksum;
  }
  if (NewSize > 0) {
    int32_t size = NuGetFileSize(LocalFile);
    // Under vcUpdateOnly a local file that is missing or empty does not call for an update by
    // size; under vcAlways it does.
    return size != NewSize && (size > 0 || VersionCheck == vcAlways);
  }
  TNuVersion local = GetFileVersion(LocalFile), wanted = NuStrToVersion(NewVersion);
  Report(944,
         "Version compare of " + LocalFile + ":" + NuVersionToStr(local) + " with " + NewVersion + ":" +
             NuVersionToStr(wanted),
         3);
  // A half of -1 stands for "no version". An unknown wanted version never leads to an update, and
  // an unknown local one does only under vcAlways.
  if (wanted.High == -1 || wanted.Low == -1) return false;
  if ((local.High == -1 || local.Low == -1) && VersionCheck == vcUpdateOnly) return false;
  LocalFile = NuVersionToStr(local);
  NewVersion = NuVersionToStr(wanted);
  // The halves are compared as numbers, the upper one first, so 1.10 is newer than 1.9: 65546
  // against 65545. As text it would be the other way round.
  return wanted.High != local.High ? wanted.High > local.High : wanted.Low > local.Low;
}

bool TNetUpdate::NewVersionAvailable() {
  bool result = false;
  // Leaving without StopConnection is right here, since a result other than 0 means that no
  // session was opened.
  if (StartConnection() != 0) return false;
  if (UpdateType == ftpUpdate && ConnectHost() == -1) ReportInternetError();
  if ((Connection || UpdateType == fileUpdate) && GetControlFile() == 0) {
    result = CheckUpdate() != 7;
    if (result && OnDownloadedWhatsNew) {
      // The text has to be fetched before StopConnection, which closes the connection and deletes
      // the control file that names its address.
      if (auto text = GetWhatsNew()) {
        int32_t res = 1;
        OnDownloadedWhatsNew(this, text.get(), res);
      }
    }
  }
  StopConnection();
  return result;
}

// Cancel arrives with the caller's present state and the handler may change it. The transfer loops
// store the outcome in Cancelled, so a cancel also ends the transfers that follow.
void TNetUpdate::DoProgressCancel(bool& Cancel) {
  if (OnProgressCancel) OnProgressCancel(this, Cancel);
  if (Cancel) Report(964, "", 0);
}

void TNetUpdate::DoFileDownloaded(const std::string& FileName) {
  if (OnFileDownloaded) OnFileDownloaded(this, FileName);
}

// ---- connection ----

bool TNetUpdate::IsConnected() {
  // An update served from this machine needs no network, so the loopback address counts as
  // connected.
  return URL.find("127.0.0.1") != std::string::npos || InternetGetConnectedState(nullptr, 0);
}

void TNetUpdate::SetConnectTimeout(int32_t Milliseconds) {
  InternetSetOption(Session, INTERNET_OPTION_CONNECT_TIMEOUT, static_cast<DWORD>(Milliseconds));
}

// Returns 0 when the caller may go on, 1 when the machine is offline and connecting is not
// allowed, and 2 when no session could be opened. 0 does not promise a connection: for file
// updates and nucNone the handles stay null, and FTP gets its connection later from ConnectHost.
int32_t TNetUpdate::StartConnection() {
  Session = nullptr;
  Connection = nullptr;
  if (UpdateType == fileUpdate) return 0;
  Report(918, "", 3);
  if (UpdateConnect == nucNone) return 0;
  if (!IsConnected()) {
    if (UpdateConnect == nucNoConnect) return 1;
    // Dialling is left to the system: a missing dialler counts as success.
    bool prompt = UpdateConnect == nucConnectPrompt || UpdateConnect == nucConnectPromptHangup;
    Report(prompt ? 919 : 920, "", 3);
    // Remembered so that StopConnection reports the hang-up only when connecting was asked for
    // here.
    Dialled = true;
  }
  Report(921, "", 3);
  // With no proxy named, the system's own proxy settings are used.
  Session = InternetOpen(Agent, Proxy.empty() ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_PROXY, Proxy, "", 0);
  if (!Session) {
    Report(922, "", 1);
    return 2;
  }
  InternetSetStatusCallback(Session, &TNetUpdate::TransferCallback);
  // Without a time-out of its own the connection waits as long as the program's default, not the
  // network library's five minutes: nothing can be cancelled before the wizard opens.
  SetConnectTimeout(TimeOut > 0 ? TimeOut : NuDefaultConnectTimeOut);
  // HTTP requests are opened straight on the session. Code that closes handles must keep in mind
  // that both names then mean one handle.
  if (UpdateType == httpUpdate) Connection = Session;
  ConnectionOpen = true;
  return 0;
}

// The FTP connection is closed before the session it belongs to; for HTTP Connection is only
// cleared, as closing the session closes that same handle.
int32_t TNetUpdate::StopConnection() {
  if (UpdateType != fileUpdate) {
    if (UpdateType == ftpUpdate && Connection) {
      InternetCloseHandle(Connection);
      Report(954, "", 3);
    }
    Connection = nullptr;
    if (Session) {
      InternetCloseHandle(Session);
      Report(949, "", 3);
      Session = nullptr;
    }
    if (Dialled && (UpdateConnect == nucConnectPromptHangup || UpdateConnect == nucConnectSilentHangup))
      Report(955, "", 3);
  }
  // The local copy goes for every update type, so whatever reads the control file, such as
  // ReadFileList or GetEULA, has to run before this.
  if (!ControlFilePath.empty()) std::remove(ControlFilePath.c_str());
  ConnectionOpen = false;
  return 0;
}

int32_t TNetUpdate::ConnectHost() {
  // A new connection starts in the server's default folder, so OpenRequest must change to
  // FTPDirectory again.
  FTPDirSet = false;
  Report(923, Host, 3);
  // User and password are sent only when both are set; otherwise both go out empty. The
  // component's address is passed along as the context by which TransferCallback finds it.
  bool login = !UserID.empty() && !Password.empty();
  Connection =
      InternetConnect(Session, Host, static_cast<INTERNET_PORT>(Port), login ? UserID : "", login ? Password : "",
                      INTERNET_SERVICE_FTP, FTPPassive ? INTERNET_FLAG_PASSIVE : 0, reinterpret_cast<DWORD_PTR>(this));
  return Connection ? 0 : -1;
}

void TNetUpdate::ReportInternetError() {
  DWORD code = InternetGetLastError();
  if (code == 0) return;
  std::string text = InternetErrorMessage(code).substr(0, 1024);
  // Here the server sent an answer of its own, and its text says more than the general one. An
  // empty answer is not reported at all.
  if (code == ERROR_INTERNET_EXTENDED_ERROR) {
    DWORD error;
    InternetGetLastResponseInfo(error, text);
    text = Trim(text);
    if (text.empty()) return;
  }
  Report(976, text, 1, static_cast<int32_t>(code));
  // A message box appears only when no OnStatus handler could show the error, the update is not
  // silent and a host is registered.
  if (!OnStatus && UpdateUpdate != nuuSilent && NuHost()) NuHost()->ShowMessage(text, TNetUpdateHost::mkError);
}

// ---- transfers ----

std::string TNetUpdate::FileNameFromURL(const std::string& Address) {
  // Cutting at "?" too finds the name in a query: "get.php?setup.zip" gives "setup.zip". An
  // address without any of the three characters is the name itself.
  size_t pos = Address.find_last_of("/\\?");
  std::string name = pos == std::string::npos ? Address : Address.substr(pos + 1);
  if (OnFileNameFromURL) {
    std::string given = name;
    OnFileNameFromURL(this, given, name);
  }
  return name;
}

// Takes what stands between "://" and the first slash of either kind; a port stays part of the
// result.
std::string TNetUpdate::HostFromURL(const std::string& Address) {
  std::string host = Address;
  size_t scheme = host.find("://");
  if (scheme != std::string::npos) host = host.substr(scheme + 3);
  host = host.substr(0, host.find('/'));
  return host.substr(0, host.find('\\'));
}

std::string TNetUpdate::AddProxyCredentials(const std::string& Address, const std::string& User,
                                            const std::string& Pass) {
  if (Address.size() >= 7 && SameText(Address.substr(0, 7), "http://") && !User.empty())
    return "http://" + User + ":" + Pass + "@" + Address.substr(7);
  return Address;
}

std::string TNetUpdate::TempFolder() const { return UseWinTempDir ? NuGetTempDir() : NuAddBackslash(TempDirectory); }

bool TNetUpdate::Login(const std::string& Address) {
  // The dialog works on copies, so cancelling it leaves UserID and Password as they were. After it
  // is accepted, OpenRequest builds its header from the new values.
  std::string user = UserID, password = Password;
  if (!NuLoginDialog("Connect to " + HostFromURL(Address), user, password)) {
    Report(956, "Authentication cancelled", 0, 0);
    return false;
  }
  UserID = user;
  Password = password;
  return true;
}

// Opens the request of one transfer and learns the size it announces and whether the server
// announces the body's end at all (a length, the last chunk, an FTP size); nullptr when it failed
// (everything is reported then).
HINTERNET TNetUpdate::OpenRequest(HINTERNET Handle, const std::string& Address, const std::string& Name, int64_t& Size,
                                  bool& Announced) {
  Size = 0;
  Announced = false;
  auto context = reinterpret_cast<DWORD_PTR>(this);
  if (UpdateType == ftpUpdate) {
    // Done once per connection, since the server keeps its current folder between transfers. A
    // failed change is reported but does not stop the transfer, and it is not tried again on this
    // connection.
    if (!FTPDirectory.empty() && !FTPDirSet) {
      std::string dir = ExpandMacros(FTPDirectory);
      Report(974, dir, 3);
      if (!FtpSetCurrentDirectory(Handle, dir)) Report(975, dir, 3, 8);
      FTPDirSet = true;
    }
    WIN32_FIND_DATAA found;
    // The listing serves only to learn the size. When the server gives none, Size stays 0,
    // Announced stays false and the file is requested all the same.
    if (HINTERNET find =
            FtpFindFirstFile(Handle, Name, found, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, context)) {
      // Both halves are needed past 4 GB: high 1 and low 5 mean 4294967301 bytes.
      Size = static_cast<int64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
      Announced = true;
      InternetCloseHandle(find);
    }
    return FtpOpenFile(Handle, Name, GENERIC_READ, FTP_TRANSFER_TYPE_BINARY, context);
  }
  // These flags go round the caches; a stored copy of the control file would hide a new release.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;
  if (HTTPKeepAliveAuthentication) flags |= INTERNET_FLAG_KEEP_CONNECTION;
  if (ExistingConnection) flags |= INTERNET_FLAG_EXISTING_CONNECT;
  // Runs again only after a 401 under waAuto, when the user has entered new credentials. The
  // header is therefore built inside the loop. A cancelled login ends it.
  for (;;) {
    std::string header;
    if (!UserID.empty() || !Password.empty())
      header = "Authorization: Basic " + NuEncodeBase64(UserID + ":" + Password) + "\r\n\r\n";
    HINTERNET request = InternetOpenUrl(Handle, Address, header, flags, context);
    if (!request) return nullptr;
    // Stays 0 when the status cannot be read, and the request is then treated as good.
    DWORD status = 0;
    HttpQueryInfo(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, status);
    if (status == 401 && Authenticate == waAuto) {
      InternetCloseHandle(request);
      if (!Login(Address)) return nullptr;
      continue;
    }
    // Also catches a 401 when Authenticate is not waAuto, and redirections that reach this point
    // unfollowed.
    if (status >= 300) {
      InternetCloseHandle(request);
      Report(916, std::to_string(status), 6, static_cast<int32_t>(status));
      return nullptr;
    }
    // The length as text: as a 32-bit number a length past 4 GB would read as a small one.
    std::string length, encoding;
    long long value = 0;
    if (HttpQueryInfo(request, HTTP_QUERY_CONTENT_LENGTH, length) && ParseInt(length, value) && value >= 0) {
      Size = value;
      Announced = true;
    }
    if (HttpQueryInfo(request, HTTP_QUERY_TRANSFER_ENCODING, encoding) && NuContainsText("chunked", encoding) > 0)
      Announced = true;
    return request;
  }
}

void TNetUpdate::TransferCallback(HINTERNET Handle, DWORD_PTR Context, DWORD, void*, DWORD) {
  // Keeps the message loop live while the network layer waits, and ends a cancelled transfer
  // or one whose time is up.
  if (NuHost()) NuHost()->ProcessMessages();
  auto* self = reinterpret_cast<TNetUpdate*>(Context);
  // Closing the handle makes the waiting network call fail; ReceiveToFile then reads the flags to
  // tell a cancel or a time-out from a real error. A call that carries no context has no
  // component, hence the null test.
  if (self && (self->Cancelled || self->TransferExpired())) InternetCloseHandle(Handle);
}

void TNetUpdate::StartTransferClock() {
  FTransferExpired = false;
  // The limit counts in milliseconds, and 0 means no limit. DownloadFile starts the clock before
  // it opens the request, so connecting counts as well as reading.
  FTransferDeadline = DownloadTimeLimit > 0 ? GetTickCount64() + DownloadTimeLimit : 0;
}

bool TNetUpdate::TransferExpired() {
  // Once set, the flag stays until StartTransferClock clears it. So the code after a failed call
  // can still see that time was the reason, even if the callback was the first to notice.
  if (FTransferDeadline != 0 && GetTickCount64() >= FTransferDeadline) FTransferExpired = true;
  return FTransferExpired;
}

// Reads the request into TempName, taking at most Limit bytes; Received counts what arrived.
TNetUpdate::TTransferEnd TNetUpdate::ReceiveToFile(HINTERNET Request, const std::string& Target, int64_t Size,
                                                   int64_t Limit, const std::string& TempName, int64_t& Received) {
  std::ofstream out(TempName, std::ios::binary | std::ios::trunc);
  TTransferEnd end = out ? TTransferEnd::Complete : TTransferEnd::Failed;
  // A cancel from an earlier transfer still holds, and the loop below is then not entered.
  bool cancel = Cancelled;
  Received = 0;
  char block[4096];
  // Any value above 0 lets the loop start; a successful read of 0 bytes marks the end of the body.
  DWORD read = 1;
  while (read > 0 && !cancel && end == TTransferEnd::Complete) {
    if (NuHost()) NuHost()->ProcessMessages();
    if (TransferExpired()) {
      end = TTransferEnd::TooLong;
    } else if (!InternetReadFile(Request, block, sizeof block, read)) {
      // The callback may have closed the handle, so a failed read is first matched with the time
      // limit and the cancel flag and counts as an error only when neither explains it.
      end = FTransferExpired ? TTransferEnd::TooLong : Cancelled ? TTransferEnd::Cancelled : TTransferEnd::Failed;
      cancel = Cancelled;
    } else if (Received + read > Limit) {
      // Tested before writing, so the temporary file never grows past Limit, even when the server
      // announced no size or a wrong one.
      end = TTransferEnd::TooLarge;
    } else {
      out.write(block, read);
      if (!out) end = TTransferEnd::Failed;
      Received += read;
      if (OnFileProgress) OnFileProgress(this, Target, Clamp32(Received), Clamp32(Size));
      cancel = Cancelled;
      DoProgressCancel(cancel);
    }
  }
  // Closed before the last test of the stream, because the final bytes are written only now and a
  // full disk may show only here.
  out.close();
  Cancelled = cancel;
  if (end == TTransferEnd::Complete && (cancel || !out)) end = cancel ? TTransferEnd::Cancelled : TTransferEnd::Failed;
  return end;
}

// Compares the received bytes with the announced size, then with the control file's size and
// checksum, and reports the first mismatch: error 10 for a size, 11 for a checksum. An
// ExpectedSize of 0 and an ExpectedChecksum of -1 mean that nothing is stated.
bool TNetUpdate::CheckReceived(const std::string& Address, const std::string& File, int64_t Received, int64_t Size,
                               bool Announced, int32_t ExpectedSize, int32_t ExpectedChecksum) {
  auto mismatch = [&](int32_t id, int32_t error, const std::string& got, const std::string& wanted) {
    Report(id, Address + " (" + got + ", " + wanted + " expected)", 2, error);
    return false;
  };
  // An announced size of 0 is not compared, since Size is also 0 when the body comes in chunks
  // without a length.
  if (Announced && Size > 0 && Received != Size)
    return mismatch(978, 10, std::to_string(Received) + " bytes", std::to_string(Size));
  if (ExpectedSize > 0 && Received != ExpectedSize)
    return mismatch(978, 10, std::to_string(Received) + " bytes", std::to_string(ExpectedSize));
  if (ExpectedChecksum != -1) {
    const int32_t sum = UseCRC32 ? NuFileCRC(File) : NuFileByteSum(File);
    if (sum != ExpectedChecksum) return mismatch(979, 11, std::to_string(sum), std::to_string(ExpectedChecksum));
  }
  // A connection that closes is the only end such a body has, and a cut one closes too.
  if (!Announced && ExpectedSize <= 0 && ExpectedChecksum == -1) {
    Report(977, Address, 2, 9);
    return false;
  }
  return true;
}

bool TNetUpdate::ReplaceTarget(const std::string& TempName, const std::string& Target) {
  if (NuReplaceFile(TempName, Target)) return true;
  // A read-only target can make the first try fail, so the attribute is cleared and the move tried
  // once more. It is left alone while there is no need.
  NuClearReadOnly(Target);
  if (NuReplaceFile(TempName, Target)) return true;
  Report(973, TempName + " to " + Target, 19, 7);
  // Written to the log even when Logging is off.
  NuWriteLog("Unable to rename file " + TempName + " to " + Target);
  // The source is deleted after a failed move. InstallFile passes the downloaded file itself here,
  // so that download is gone too and has to be fetched again.
  std::remove(TempName.c_str());
  return false;
}

void TNetUpdate::ExpandDownloaded(const std::string& Target, const std::string& TargetFolder) {
  // The extension is compared in upper case, so ".cab" counts too. Other files go to NuExpandFile,
  // which leaves them alone unless they are SZDD files.
  if (UpperCase(ExtractFileExt(Target)) == ".CAB") {
    Report(965, Target, 3);
    ExtractCabinet(Target, TargetFolder);
    if (!KeepIntermediateFiles) std::remove(Target.c_str());
  } else {
    NuExpandFile(Target);
  }
}

bool TNetUpdate::DownloadFile(HINTERNET Handle, const std::string& Address, const std::string& TargetFolder,
                              bool Expand, int32_t ExpectedSize, int32_t ExpectedChecksum) {
  Report(915, Address, 3);
  std::string name = FileNameFromURL(Address);
  if (UpdateType == fileUpdate) {
    // For a file update a TargetFolder without a final "/" is the full name of the target file,
    // while an empty one or one ending in "/" gets the source's name added.
    bool folder = TargetFolder.empty() || TargetFolder.back() == '/';
    std::string target = folder ? TargetFolder + name : TargetFolder;
    if (!CopyLocalFile(NuNativePath(Address), target)) return false;
    DoFileDownloaded(target);
    if (Expand) ExpandDownloaded(target, CabExtractDir(target));
    return true;
  }
  // From here on address may carry the proxy credentials; the reports below use Address, which
  // does not.
  std::string address = AddProxyCredentials(Address, ProxyUserID, ProxyPassword);
  if (UpdateType == httpUpdate && Authenticate == waAlways && (UserID.empty() || Password.empty()) && !Login(address))
    return false;
  name = FileNameFromURL(address);
  if (!IsPlainFileName(name)) {
    Report(917, Address, 2, 1);
    return false;
  }
  const auto tooLong = [&] {
    Report(981, Address + " (more than " + std::to_string(DownloadTimeLimit) + " ms)", 2, 13);
  };
  int64_t size = 0;
  bool announced = false;
  StartTransferClock();
  TRequestCloser request{OpenRequest(Handle, address, name, size, announced)};
  // No request can have three reasons, tested in this order: the time ran out, the user cancelled,
  // or the network failed. The first two must come first, because closing the handle in the
  // callback also looks like a network failure.
  if (!request.Handle) {
    StopTransferClock();
    if (FTransferExpired) {
      tooLong();
      return false;
    }
    if (Cancelled) return false;
    const DWORD error = InternetGetLastError();
    if (error != 0) {
      ReportInternetError();
      // Only the server's own answer says that the file is not there; a connection that failed
      // or timed out says nothing about it.
      if (error == ERROR_INTERNET_EXTENDED_ERROR) Report(917, Address, 2, 1);
    }
    return false;
  }
  // What the control file states bounds the download, else the limit; a longer announced body
  // is refused before a byte of it is read.
  const int64_t limit = ExpectedSize > 0 ? std::min<int64_t>(ExpectedSize, DownloadSizeLimit) : DownloadSizeLimit;
  const auto tooLarge = [&] { Report(980, Address + " (more than " + std::to_string(limit) + " bytes)", 2, 12); };
  if (size > limit) {
    StopTransferClock();
    tooLarge();
    return false;
  }
  // Joined without a separator, so for network transfers TargetFolder has to be empty or end in
  // "/", as NuGetTempDir and the stored TargetDir do.
  std::string target = TargetFolder + name;
  std::string temp = NewTempFile(TempFolder());
  if (temp.empty()) {
    StopTransferClock();
    return false;
  }
  int64_t received = 0;
  const TTransferEnd end = ReceiveToFile(request.Handle, target, size, limit, temp, received);
  StopTransferClock();
  if (end == TTransferEnd::Failed) ReportInternetError();  // before closing, which clears the error
  if (end == TTransferEnd::TooLarge) tooLarge();
  if (end == TTransferEnd::TooLong) tooLong();
  InternetCloseHandle(request.Handle);
  // Cleared because the request has just been closed by hand; the closer would otherwise close it
  // again on return.
  request.Handle = nullptr;
  // A download that is incomplete, or not the file the control file describes, never replaces
  // the file in place.
  bool complete = end == TTransferEnd::Complete && received > 0 &&
                  CheckReceived(Address, temp, received, size, announced, ExpectedSize, ExpectedChecksum);
  // A body of no bytes counts as incomplete too, even when the server announced exactly that.
  if (!complete) {
    if (std::remove(temp.c_str()) != 0) NuWriteLog("Unable to delete file " + temp);
    return false;
  }
  const bool replaced = ReplaceTarget(temp, target);
  DoFileDownloaded(target);  // also when the old file could not be deleted or the new one moved
  if (!replaced) return false;
  if (Expand) ExpandDownloaded(target, TargetFolder);
  return true;
}

bool TNetUpdate::CopyLocalFile(const std::string& Source, const std::string& Dest) {
  // The comparison is by text only, so it catches the same spelling of a path and not two names of
  // one file.
  if (Source == Dest) {
    Report(912, Source, 10, 3);
    return false;
  }
  // Only a regular file is copied: a pipe or a device named as the source is no file to update from.
  std::unique_ptr<TFileStream> in;
  try {
    in = std::make_unique<TFileStream>(Source, fmOpenRead | fmShareDenyNone);
  } catch (const EFileStreamError&) {
    Report(913, Source, 2, 1);
    return false;
  }
  const int64_t size = in->Size();
  // An empty source would replace a good file with nothing.
  if (size <= 0) {
    Report(914, Source, 10, 2);
    return false;
  }
  if (size > DownloadSizeLimit) {
    Report(980, Source + " (more than " + std::to_string(DownloadSizeLimit) + " bytes)", 2, 12);
    return false;
  }
  std::string temp = NewTempFile(TempFolder());
  if (temp.empty()) return false;
  std::ofstream out(temp, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(16384);
  bool cancel = Cancelled, failed = !out;
  int64_t count = 0;
  while (!cancel && !failed && count < size) {
    // Reads no more than the size taken at the start. A source that grows meanwhile is copied up
    // to that size; one that shrinks ends the loop early, and the count then differs and the copy
    // is dropped.
    const int32_t got = in->Read(buffer.data(), static_cast<int32_t>(std::min<int64_t>(size - count, 16384)));
    if (got <= 0) break;
    out.write(buffer.data(), got);
    failed = !out;
    count += got;
    if (OnFileProgress) OnFileProgress(this, Source, Clamp32(count), Clamp32(size));
    DoProgressCancel(cancel);
    if (NuHost()) NuHost()->ProcessMessages();
  }
  // Closing writes out the last bytes, so the stream must be tested after it and not before.
  out.close();
  Cancelled = cancel;
  if (cancel || failed || !out || count != size) {
    std::remove(temp.c_str());
    return false;
  }
  return ReplaceTarget(temp, Dest);
}

// ---- file list ----

int32_t TNetUpdate::ReadFileList() {
  Files.Clear();
  TControlFile ini(ControlFilePath);
  // Entries go no further than their sections do: a count beyond them, or beyond any sane number
  // of files, would only make the list grow.
  int32_t count = std::clamp(ini.ReadInteger("files", "count", 0), 0, ini.LastFileSection());
  if (count > 0) Report(943, "", 3);
  // Sections count from 1. A number missing between others still adds an entry, filled with the
  // defaults below.
  for (int32_t n = 1; n <= count; ++n) {
    std::string section = "file" + std::to_string(n);
    TFileDescription* e = Files.Add();
    e->Compressed = ini.ReadInteger(section, "compressed", 0) == 1;
    // The defaults -1 for the checksum and 0 for the size are the values NeedsUpdate takes as "not
    // stated".
    e->NewCheckSum = ini.ReadInteger(section, "newchecksum", -1);
    e->NewSize = ini.ReadInteger(section, "newsize", 0);
    e->URL = ExpandMacros(ini.ReadString(section, "url"));
    std::string target = NuNativePath(ExpandMacros(ini.ReadString(section, "targetdir")));
    // Kept with a final "/", which InstallFile relies on when it compares this folder with the
    // download folder and appends file names.
    e->TargetDir = NuAddBackslash(target);
    e->LocalVersion = NuNativePath(ExpandMacros(ini.ReadString(section, "localversion")));
    e->NewVersion = ini.ReadString(section, "newversion");
    e->Description = ini.ReadString(section, "descr");
    e->NewCustomVer = ini.ReadString(section, "customversion");
    e->FileSize = ini.ReadInteger(section, "filesize", 0);
    e->NewDate = ini.ReadString(section, "date");
    e->NewTime = ini.ReadString(section, "time");
    e->Mandatory = ini.ReadInteger(section, "mandatory", 0) == 1;
    // Unlike the other switches this one is on unless the control file turns it off.
    e->Preselect = ini.ReadInteger(section, "preselect", 1) == 1;
    e->Hidden = ini.ReadInteger(section, "hidden", 0) == 1;
  }
  return count;
}

bool TNetUpdate::EntryIsCurrent(TFileDescription& e) {
  // When an entry names both a local file and a date, the date alone decides, and a missing file
  // is not current. Version, size and checksum are then not looked at.
  if (!e.LocalVersion.empty() && !e.NewDate.empty()) {
    TDateTime wanted = ParseDateTime(e.NewDate, e.NewTime), local;
    return FileExists(e.LocalVersion) && FileDateTime(e.LocalVersion, local) && local >= wanted;
  }
  // Copies, because NeedsUpdate overwrites both texts with version numbers, while the entry's own
  // path and version are needed later by DownloadFiles.
  std::string nv = e.NewVersion, lv = e.LocalVersion;
  if (!NeedsUpdate(nv, lv, e.NewSize, e.NewCheckSum)) {
    Report(930, "", 0, 0);
    return true;
  }
  // The handler is asked only after NeedsUpdate found the entry outdated, so it can drop the entry
  // but not bring back one already found current.
  bool isNew = true;
  if (OnFileVersionCheck && !e.NewCustomVer.empty()) OnFileVersionCheck(this, e.NewCustomVer, lv, isNew);
  return !isNew;
}

int32_t TNetUpdate::FilterFileList() {
  // The index moves on only when the entry stays: deleting entry 2 moves entry 3 into its place,
  // and a step forward would skip it.
  for (int32_t i = 0; i < Files.Count();) {
    TFileDescription& e = *Files.GetItem(i);
    Report(971,
           e.URL + "[" + e.LocalVersion + ",nv=" + e.NewVersion + ",nd=" + e.NewDate +
               ",ns=" + std::to_string(e.NewSize) + ",nc=" + std::to_string(e.NewCheckSum) + "]",
           0, 0);
    if (EntryIsCurrent(e))
      Files.Delete(i);
    else
      ++i;
  }
  if (OnGetFileList) {
    TStringList lines;
    // The handler gets one line per entry and drops an entry by emptying its line. An entry
    // without a description starts with an empty line, so it is dropped unless the handler fills
    // it.
    for (int32_t i = 0; i < Files.Count(); ++i) lines.Add(Files.GetItem(i)->Description);
    OnGetFileList(this, &lines);
    for (int32_t i = 0; i < Files.Count() && i < lines.Count();) {
      if (lines.Strings(i).empty()) {
        Files.Delete(i);
        // Both lists lose the same index, so line and entry keep matching.
        lines.Delete(i);
      } else {
        ++i;
      }
    }
  }
  // -1 tells the caller that nothing is left to download.
  return Files.Count() == 0 ? -1 : 0;
}

// The list may be split by commas, semicolons or both: "a.dll;b.dll,c.dll" has three items. Only
// the file name of an item counts, without its folder and without regard to case.
bool TNetUpdate::IsAppComponent(const std::string& Name) const {
  std::stringstream in(AppComps);
  std::string item;
  while (std::getline(in, item, ',')) {
    std::stringstream parts(item);
    std::string part;
    while (std::getline(parts, part, ';'))
      if (!Trim(part).empty() && SameText(ExtractFileName(NuNativePath(Trim(part))), Name)) return true;
  }
  return false;
}

int32_t TNetUpdate::DownloadFiles() {
  // A local copy, so that a yes under nuuPromptOnce can switch the rest of this run to silent
  // without changing the property.
  int mode = UpdateUpdate;
  int32_t result = 0;
  for (int32_t i = 0; i < Files.Count(); ++i) {
    TFileDescription& e = *Files.GetItem(i);
    // Without a host nobody can answer, which counts as no: nuuPromptAll then skips each entry,
    // and nuuPromptOnce ends the run with result 0 before anything is downloaded.
    if (mode == nuuPromptAll && !(NuHost() && NuHost()->Confirm(LoadStr(909) + FileNameFromURL(e.URL)))) continue;
    if (mode == nuuPromptOnce && !(NuHost() && NuHost()->Confirm(LoadStr(910)))) return result;
    if (mode == nuuPromptOnce) mode = nuuSilent;
    std::string address = e.URL;
    std::string name = FileNameFromURL(address);
    Files.ActiveIndex = i;
    if (OnBeforeFileDownload) OnBeforeFileDownload(this, i + 1, e.Description, address);
    // The control file comes from the server: where it may put files is not its choice alone.
    if (!e.TargetDir.empty() && !TargetFolderAllowed(e.TargetDir)) {
      Report(982, e.TargetDir, 2, 14);
      result = -1;
      // A file that was not installed leaves the set incomplete, so the application update is
      // called off, while the remaining entries are still processed. The failures below do the
      // same.
      AppUpdate = false;
      continue;
    }
    if (!e.TargetDir.empty() && !NuIsDirectory(e.TargetDir)) NuForceDirs(e.TargetDir);
    // Through the temporary folder the file is moved to its target by InstallFile; otherwise it is
    // downloaded straight into the target folder.
    std::string folder = UseWinTempDir ? NuGetTempDir() : e.TargetDir;
    std::string ext = UpperCase(ExtractFileExt(name));
    // The control file's size and checksum describe the installed file: they can only be
    // checked on a download that is that file itself.
    bool same = !e.Compressed && ext != ".CAB" && ext != ".PAT" && !e.LocalVersion.empty() &&
                SameText(ExtractFileName(e.LocalVersion), name);
    if (!DownloadFile(Connection, address, folder, false, same ? e.NewSize : 0, same ? e.NewCheckSum : -1)) {
      result = -1;
      Report(946, address, 2);
      AppUpdate = false;
    } else if (IsAppComponent(name)) {
      // The running application's own files are only noted here and stay in the download folder,
      // without being installed.
      AppComponentLoaded = true;
      Report(962, name, 0);
    } else if (!InstallFile(e, folder, name)) {
      result = -1;
      AppUpdate = false;
    }
  }
  return result;
}

bool TNetUpdate::TargetFolderAllowed(const std::string& Folder) {
  // Resolving comes before comparing, so ".." parts and links are followed to the real folder. A
  // target that cannot be resolved gives an empty text and is refused.
  const std::string target = ResolvedFolder(Folder).string();
  if (target.empty()) return false;
  for (const char* macro : {"APP", "DOC", "TMP"}) {
    std::string dir;
    GetMacroDir(macro, dir);
    if (dir.empty()) continue;
    const std::string root = ResolvedFolder(dir).string();
    if (root.empty()) continue;
    // The final "/" makes the prefix end at a folder name: with the root "/opt/app",
    // "/opt/app/lang" is inside while "/opt/app2" is not.
    const std::string inside = IncludeTrailingPathDelimiter(root);
    if (target == root || target.compare(0, inside.size(), inside) == 0) return true;
  }
  return false;
}

bool TNetUpdate::InstallFile(TFileDescription& e, const std::string& Folder, const std::string& Name) {
  std::string ext = UpperCase(ExtractFileExt(Name));
  std::string source = NuAddBackslash(Folder) + Name;
  // Cabinets and patches are only input for the steps below, so they stay in the download folder;
  // other files move to their target. source follows the file, so that the later steps find it in
  // its new place.
  if (ext != ".CAB" && ext != ".PAT" && !e.TargetDir.empty() && NuAddBackslash(Folder) != e.TargetDir) {
    if (!ReplaceTarget(source, e.TargetDir + Name)) return false;
    source = e.TargetDir + Name;
  }
  // ExtractCAB also switches the unpacking of single compressed files, and the entry itself has to
  // be marked as compressed.
  if (ext != ".CAB" && ExtractCAB && e.Compressed) {
    // Without a target folder the file is expanded in the current folder; with one, in place.
    if (e.TargetDir.empty() && source != Name) {
      if (!ReplaceTarget(source, Name)) return false;
      source = Name;
    }
    NuExpandFile(source);
  }
  if (ext == ".CAB" && ExtractCAB && e.Compressed) {
    if (ExtractCabinet(source, e.TargetDir) == -1) {
      Report(947, source, 8);
      // A refused cabinet is of no further use, kept files or not.
      std::remove(source.c_str());
      return false;
    }
    if (!KeepIntermediateFiles) std::remove(source.c_str());
  }
  // The patch is applied to the file LocalVersion names; an entry without one leaves the patch
  // unused in the download folder.
  if (ext == ".PAT" && ApplyPatch && !e.LocalVersion.empty()) {
    if (FUtility && !FileExists("patcher.exe")) ExtractPatcher();
    std::string command = Logging ? "patcher.exe -v " + Name + " " + e.LocalVersion + ">> NUPDATE.LOG"
                                  : "patcher.exe " + Name + " " + e.LocalVersion;
    Report(18, "Exec: " + command, 3);
    ExecuteAndWait(command, FUtility ? FUtility->ShowWindow : true, FUtility && FUtility->ShowAnimation,
                   FUtility ? FUtility->StatusCaption : "", FUtility ? FUtility->StatusMessage : "");
    if (!KeepIntermediateFiles) std::remove(source.c_str());
  }
  return true;
}

void TNetUpdate::ExtractPatcher() {
  HRSRC resource = FindResource(HInstance, "UTIL", RT_RCDATA);
  // A program without this resource writes nothing here.
  if (!resource) return;
  std::string path = UseWinTempDir ? NuGetTempDir() + "patcher.exe" : GetCurrentDir() + "/patcher.exe";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(LockResource(LoadResource(HInstance, resource))),
            SizeofResource(HInstance, resource));
}

// ---- texts ----

std::unique_ptr<TStringList> TNetUpdate::DownloadTextList(const std::string& Address) {
  // Returns null both when the download fails and when the file cannot be read, so callers have
  // one case to test. The connection must still be open.
  if (!DownloadFile(Connection, Address, NuGetTempDir(), false)) return nullptr;
  std::string path = NuGetTempDir() + FileNameFromURL(Address);
  auto lines = std::make_unique<TStringList>();
  try {
    lines->LoadFromFile(path);
  } catch (const Exception&) {
    lines = nullptr;
  }
  // The lines are in memory by now, so the downloaded file goes whether or not it could be read.
  std::remove(path.c_str());
  return lines;
}

std::unique_ptr<TStringList> TNetUpdate::GetWhatsNew() {
  // The language is part of the section name: with LanguageID "DE" the section is "whatsnewDE",
  // with an empty one "whatsnew". If the language's own section is missing the plain one is not
  // tried, and the result is null.
  std::string address = TControlFile(ControlFilePath).ReadString("whatsnew" + LanguageID, "file");
  if (address.empty()) return nullptr;
  // Index 0 tells the handler that this is a text and not one of the listed files, which
  // DownloadFiles numbers from 1.
  if (OnBeforeFileDownload) OnBeforeFileDownload(this, 0, address, address);
  Report(937, "", 12);
  return DownloadTextList(address);
}

std::unique_ptr<TStringList> TNetUpdate::GetEULA() {
  // Works like GetWhatsNew with the "eula" section, so it too needs the control file and has to
  // run before StopConnection.
  std::string address = TControlFile(ControlFilePath).ReadString("eula" + LanguageID, "file");
  if (address.empty()) return nullptr;
  Report(939, "", 13);
  return DownloadTextList(address);
}
