#include "updater/cabfdi.h"

#include <mspack.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include "platform/runtime/FileUtils.h"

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
    else {
      name += static_cast<char>(0xC0 | (c >> 6));
      name += static_cast<char>(0x80 | (c & 0x3F));
    }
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

// Extracts one entry beside its final name first, so that a failure never leaves a torn file.
bool ExtractEntry(mscab_decompressor* cab, mscabd_file* file, const std::string& target) {
  std::string folder = CabExtractDir(target);
  if (!folder.empty() && !CabIsDirectory(folder) && !CabForceDirs(folder)) return false;
  std::string temp = target + ".nupd-part";
  if (cab->extract(cab, file, const_cast<char*>(temp.c_str())) != MSPACK_ERR_OK) {
    std::remove(temp.c_str());
    return false;
  }
  SetFileTime(temp, *file);
  if (!MoveFileEx(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

struct TCabinet {
  mscab_decompressor* Decompressor = mspack_create_cab_decompressor(nullptr);
  mscabd_cabinet* Cabinet = nullptr;
  ~TCabinet() {
    if (Cabinet) Decompressor->close(Decompressor, Cabinet);
    if (Decompressor) mspack_destroy_cab_decompressor(Decompressor);
  }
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
  std::string root = TargetDir.empty() ? std::string() : CabRemoveTrailingSlash(TargetDir) + "/";
  for (auto& [file, name] : entries)
    if (!ExtractEntry(cab.Decompressor, file, root + name)) return -1;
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
