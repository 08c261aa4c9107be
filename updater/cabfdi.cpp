#include "updater/cabfdi.h"

#include <mspack.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Unicode.h"

namespace {

constexpr const char* kSeparators = "/\\";

// Cabinet names use "\"; names without the UTF-8 flag are single-byte text, taken as Latin-1.
std::string EntryName(const mscabd_file& file) {
  std::string name;
  for (const char* p = file.filename; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '\\')
      name += '/';
    else if (c < 0x80 || (file.attribs & MSCAB_ATTRIB_UTF_NAME))
      name += static_cast<char>(c);
    else
      AppendUtf8(name, c);
  }
  return name;
}

// A name that stays inside the target folder: relative, no drive, no ".." part.
bool IsSafeEntry(const std::string& name) {
  if (name.empty() || name[0] == '/' || (name.size() > 1 && name[1] == ':')) return false;
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t end = std::min(name.find('/', pos), name.size());
    if (name.compare(pos, end - pos, "..") == 0 && end - pos == 2) return false;
    pos = end + 1;
  }
  return true;
}

// Cabinets store local date and time, as DOS did.
void SetFileTime(const std::string& path, const mscabd_file& file) {
  std::tm t{};
  t.tm_year = file.date_y - 1900;
  t.tm_mon = file.date_m - 1;
  t.tm_mday = file.date_d;
  t.tm_hour = file.time_h;
  t.tm_min = file.time_m;
  t.tm_sec = file.time_s;
  t.tm_isdst = -1;
  std::time_t when = std::mktime(&t);
  if (when == -1) return;
  FileSetDate(path, when);
}

struct TCabinet {
  mscab_decompressor* Decompressor = mspack_create_cab_decompressor(nullptr);
  mscabd_cabinet* Cabinet = nullptr;
  ~TCabinet() {
    if (Cabinet) Decompressor->close(Decompressor, Cabinet);
    if (Decompressor) mspack_destroy_cab_decompressor(Decompressor);
  }
};

// A folder of the extraction's own beside its targets (on their file system, so that moving a
// member into place is a rename); removed with whatever is left in it.
class TStagingFolder {
 public:
  explicit TStagingFolder(const std::string& beside) {
    try {
      FPath = CreateTempDir(".nupd-", beside);
    } catch (const Exception&) {
    }
  }
  ~TStagingFolder() {
    std::error_code error;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, error);
  }
  TStagingFolder(const TStagingFolder&) = delete;
  TStagingFolder& operator=(const TStagingFolder&) = delete;
  bool Valid() const { return !FPath.empty(); }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

// Puts staged members in place one after the other and, unless committed, takes every step back:
// new files go, replaced ones return (kept under a second name in the staging folder meanwhile),
// folders made for members go again.
class TPlacement {
 public:
  explicit TPlacement(const TStagingFolder& stage) : FStage(stage) {}
  ~TPlacement() {
    if (FCommitted) return;
    std::error_code error;
    for (auto step = FSteps.rbegin(); step != FSteps.rend(); ++step) {
      if (step->Backup.empty())
        std::filesystem::remove(step->Target, error);
      else
        MoveFileEx(step->Backup, step->Target, MOVEFILE_REPLACE_EXISTING);
    }
    for (auto folder = FFolders.rbegin(); folder != FFolders.rend(); ++folder) RemoveDir(*folder);
  }
  TPlacement(const TPlacement&) = delete;
  TPlacement& operator=(const TPlacement&) = delete;

  bool Place(const std::string& staged, const std::string& target) {
    if (!MakeFolders(CabExtractDir(target))) return false;
    TStep step{target, {}};
    std::error_code error;
    const auto status = std::filesystem::symlink_status(target, error);
    if (std::filesystem::is_regular_file(status)) {
      step.Backup = FStage / ("old-" + std::to_string(FSteps.size()));
      std::filesystem::create_hard_link(target, step.Backup, error);
      if (error) return false;
    } else if (std::filesystem::exists(status)) {
      return false;  // a folder, or something else that is no file, stands where the member goes
    }
    FSteps.push_back(step);
    // The replaced file's permissions pass to the member, so a program stays runnable.
    return ReplaceFile(target, staged);
  }
  void Commit() { FCommitted = true; }

 private:
  struct TStep {
    std::string Target, Backup;  // Backup is empty for a member that replaced nothing
  };
  bool MakeFolders(const std::string& folder) {
    if (folder.empty() || CabIsDirectory(folder)) return true;
    const std::string parent = CabExtractDir(folder);
    if (!parent.empty() && parent != folder && !MakeFolders(parent)) return false;
    if (!CreateDir(folder)) return CabIsDirectory(folder);
    FFolders.push_back(folder);
    return true;
  }
  const TStagingFolder& FStage;
  std::vector<TStep> FSteps;
  std::vector<std::string> FFolders;
  bool FCommitted = false;
};

}  // namespace

int ExtractCabinet(const std::string& CabFile, const std::string& TargetDir) {
  if (!FileExists(CabFile)) return -1;
  TCabinet cab;
  if (!cab.Decompressor) return -1;
  cab.Cabinet = cab.Decompressor->open(cab.Decompressor, const_cast<char*>(CabFile.c_str()));
  if (!cab.Cabinet) return -1;
  std::vector<std::pair<mscabd_file*, std::string>> entries;
  for (mscabd_file* file = cab.Cabinet->files; file; file = file->next) {
    std::string name = EntryName(*file);
    if (!IsSafeEntry(name)) return -1;
    entries.emplace_back(file, name);
  }
  const std::string folder = TargetDir.empty() ? "." : CabRemoveTrailingSlash(TargetDir);
  const std::string root = TargetDir.empty() ? std::string() : folder + "/";
  if (!CabForceDirs(folder)) return -1;
  // Every member is unpacked whole before any takes its place: a damaged one leaves the old set
  // of files as it was, never a mix of old and new.
  TStagingFolder stage(folder);
  if (!stage.Valid()) return -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string staged = stage / std::to_string(i);
    if (cab.Decompressor->extract(cab.Decompressor, entries[i].first, const_cast<char*>(staged.c_str())) !=
        MSPACK_ERR_OK)
      return -1;
    SetFileTime(staged, *entries[i].first);
  }
  TPlacement placement(stage);
  for (size_t i = 0; i < entries.size(); ++i)
    if (!placement.Place(stage / std::to_string(i), root + entries[i].second)) return -1;
  placement.Commit();
  return 0;
}

std::string CabFullPathName(const std::string& Path) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(Path, error);
  if (!error) return resolved.string();
  // A name that does not exist yet: resolve it against the current folder.
  if (!Path.empty() && Path[0] == '/') return Path;
  const std::string cwd = GetCurrentDir();
  return cwd.empty() ? Path : cwd + "/" + Path;
}

std::string CabRemoveTrailingSlash(const std::string& Path) {
  if (!Path.empty() && (Path.back() == '/' || Path.back() == '\\')) return Path.substr(0, Path.size() - 1);
  return Path;
}

std::string CabExtractDir(const std::string& Path) {
  size_t pos = Path.find_last_of(kSeparators);
  return pos == std::string::npos ? std::string() : Path.substr(0, pos);
}

std::string CabExtractName(const std::string& Path) {
  size_t pos = Path.find_last_of(kSeparators);
  return pos == std::string::npos ? Path : Path.substr(pos + 1);
}

bool CabIsDirectory(const std::string& Path) { return DirectoryExists(Path); }

bool CabForceDirs(const std::string& Path) {
  std::string dir = CabRemoveTrailingSlash(Path);
  if (dir.size() <= 2 || CabIsDirectory(dir)) return true;
  std::string parent = CabExtractDir(dir);
  if (parent == dir) return true;
  if (!parent.empty() && !CabForceDirs(parent)) return false;
  return CreateDir(dir) || CabIsDirectory(dir);
}
