#include "platform/runtime/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Kernel.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/SysUtils.h"

namespace {

// ---- The tree of one root ----

struct RegValue {
  std::string Name;
  bool IsInteger = false;
  std::string Text;
  int32_t Number = 0;
};

// Children and values are keyed by their names folded to lower case, so lookups ignore case while
// the names keep the case they were created with.
struct RegNode {
  std::string Name;
  std::map<std::string, RegValue> Values;
  std::map<std::string, std::unique_ptr<RegNode>> SubKeys;
};

std::string Fold(const std::string& name) { return LowerCase(name); }

RegNode* FindNode(RegNode& root, const std::vector<std::string>& path) {
  RegNode* node = &root;
  for (const std::string& name : path) {
    auto child = node->SubKeys.find(Fold(name));
    if (child == node->SubKeys.end()) return nullptr;
    node = child->second.get();
  }
  return node;
}

// Keys nest at most this deep, as on Windows; deeper ones are never made, so the file (which
// names every key by its whole path) and the walks over the tree stay small.
constexpr size_t MaxKeyDepth = 512;

// Nothing for a path deeper than MaxKeyDepth.
RegNode* MakeNode(RegNode& root, const std::vector<std::string>& path) {
  if (path.size() > MaxKeyDepth) return nullptr;
  RegNode* node = &root;
  for (const std::string& name : path) {
    auto& child = node->SubKeys[Fold(name)];
    if (!child) {
      child = std::make_unique<RegNode>();
      child->Name = name;
    }
    node = child.get();
  }
  return node;
}

// ---- The file of one root ----
// A header line, then for every key a line "[path]" followed by its values, "s name=text" or
// "i name=number", and a closing "end" line, so a cut-off file is told from a complete one.
// Names, texts and path parts are percent-encoded wherever a byte could break the line structure.

constexpr std::string_view FileHeader = "tarvolin registry 1";
constexpr std::string_view FileTrailer = "end";

bool NeedsEncoding(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '%' || c == '=' || c == '[' || c == ']' || c == '\\';
}

std::string Encode(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (!NeedsEncoding(c)) {
      out += static_cast<char>(c);
      continue;
    }
    out += '%';
    out += Hex[c >> 4];
    out += Hex[c & 15];
  }
  return out;
}

std::optional<std::string> Decode(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c != '%') {
      if (NeedsEncoding(c)) return std::nullopt;
      out += static_cast<char>(c);
      continue;
    }
    unsigned value = 0;
    if (text.size() - i < 3) return std::nullopt;
    auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (error != std::errc() || end != text.data() + i + 3) return std::nullopt;
    out += static_cast<char>(value);
    i += 2;
  }
  return out;
}

void WriteNode(const RegNode& node, const std::string& path, std::string& out) {
  out += '[' + path + "]\n";
  for (const auto& [folded, value] : node.Values) {
    out += value.IsInteger ? "i " : "s ";
    out += Encode(value.Name) + '=';
    out += value.IsInteger ? std::to_string(value.Number) : Encode(value.Text);
    out += '\n';
  }
  for (const auto& [folded, child] : node.SubKeys)
    WriteNode(*child, path.empty() ? Encode(child->Name) : path + '\\' + Encode(child->Name), out);
}

std::string Serialize(const RegNode& root) {
  std::string out(FileHeader);
  out += '\n';
  WriteNode(root, "", out);
  out += FileTrailer;
  out += '\n';
  return out;
}

std::optional<std::vector<std::string>> ParsePath(std::string_view text) {
  std::vector<std::string> path;
  while (!text.empty()) {
    size_t slash = text.find('\\');
    auto part = Decode(text.substr(0, slash));
    if (!part || part->empty()) return std::nullopt;
    path.push_back(std::move(*part));
    if (slash == std::string_view::npos) break;
    text.remove_prefix(slash + 1);
  }
  return path;
}

std::optional<RegValue> ParseValue(std::string_view line) {
  if (line.size() < 2 || (line[0] != 's' && line[0] != 'i') || line[1] != ' ') return std::nullopt;
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  auto name = Decode(line.substr(2, equals - 2));
  std::string_view data = line.substr(equals + 1);
  if (!name) return std::nullopt;
  RegValue value{*name, false, {}, 0};
  if (line[0] == 's') {
    auto text = Decode(data);
    if (!text) return std::nullopt;
    value.Text = std::move(*text);
    return value;
  }
  value.IsInteger = true;
  auto [end, error] = std::from_chars(data.data(), data.data() + data.size(), value.Number);
  if (error != std::errc() || end != data.data() + data.size()) return std::nullopt;
  return value;
}

// The tree held in a file's text, or nothing when the text is not a complete registry file.
std::optional<RegNode> Parse(std::string_view text) {
  RegNode root;
  RegNode* node = nullptr;
  bool first = true, ended = false;
  while (!text.empty()) {
    size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) return std::nullopt;  // every line ends with a line break
    std::string_view line = text.substr(0, lineEnd);
    text.remove_prefix(lineEnd + 1);
    if (ended) return std::nullopt;
    if (first) {
      if (line != FileHeader) return std::nullopt;
      first = false;
    } else if (line == FileTrailer) {
      ended = true;
    } else if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      auto path = ParsePath(line.substr(1, line.size() - 2));
      if (!path) return std::nullopt;
      node = MakeNode(root, *path);
      if (!node) return std::nullopt;
    } else {
      auto value = ParseValue(line);
      if (!value || !node) return std::nullopt;
      std::string folded = Fold(value->Name);
      node->Values[folded] = std::move(*value);
    }
  }
  if (!ended) return std::nullopt;
  return root;
}

// ---- Where the files live ----

std::string ConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config";
  // Read into a buffer of its own: the reporter's threads reach the registry too.
  const std::string account = GetUserHomeFolder();
  return (account.empty() ? "/" : account) + "/.config";
}

std::string HiveFileName(HKEY root) {
  if (root == HKEY_CURRENT_USER) return ConfigFolder() + "/tarvolin/registry";
  if (root == HKEY_LOCAL_MACHINE) return ConfigFolder() + "/tarvolin/registry-machine";
  return {};
}

// The file's bytes; empty for a file that is not there, nothing for one that cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& fileName) {
  int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? std::optional<std::string>("") : std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      close(fd);
      return count == 0 ? std::optional(std::move(text)) : std::nullopt;
    }
    text.append(buffer, static_cast<size_t>(count));
  }
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t count = write(fd, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    text.remove_prefix(static_cast<size_t>(count));
  }
  return true;
}

// Writes a new file beside the old one, makes sure it is on disk, then puts it in the old one's place.
bool WriteWholeFile(const std::string& fileName, std::string_view text) {
  std::string temporary = fileName + ".new";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool written = WriteAll(fd, text) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written || rename(temporary.c_str(), fileName.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  if (int dir = open(ExtractFileDir(fileName).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// The root held in the file; nothing when the file cannot be read, so that it is not overwritten.
std::optional<RegNode> LoadHive(const std::string& fileName) {
  auto text = ReadWholeFile(fileName);
  if (!text) return std::nullopt;
  if (text->empty()) return RegNode{};
  if (auto root = Parse(*text)) return root;
  // Kept for whoever wants to look at it; the program goes on with an empty root.
  std::string aside = fileName + ".damaged";
  if (rename(fileName.c_str(), aside.c_str()) != 0) unlink(fileName.c_str());
  return RegNode{};
}

// One transaction on a root's file: other threads wait on the mutex, other processes on the lock
// file, so no change made in between is lost.
class HiveTransaction {
 public:
  // Only a change makes the folder; a look at a root that was never written leaves no trace.
  HiveTransaction(HKEY root, bool forChange) : FFileName(HiveFileName(root)), FGuard(Mutex()) {
    if (FFileName.empty()) return;
    if (forChange) ForceDirectories(ExtractFileDir(FFileName));
    FLock = open((FFileName + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FLock >= 0) flock(FLock, LOCK_EX);
    if (auto loaded = LoadHive(FFileName)) {
      Root = std::move(*loaded);
      FReadable = true;
    }
  }
  ~HiveTransaction() {
    if (FLock >= 0) close(FLock);
  }
  HiveTransaction(const HiveTransaction&) = delete;
  HiveTransaction& operator=(const HiveTransaction&) = delete;

  bool Valid() const { return !FFileName.empty(); }
  bool Commit() { return Valid() && FReadable && WriteWholeFile(FFileName, Serialize(Root)); }

  RegNode Root;

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  std::string FFileName;
  std::lock_guard<std::mutex> FGuard;
  int FLock = -1;
  bool FReadable = false;
};

std::string JoinPath(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& part : path) text += (text.empty() ? "" : "\\") + part;
  return text;
}

[[noreturn]] void RaiseRegistryError(const char* format, const std::string& name) {
  std::string message(format);
  message.replace(message.find("%s"), 2, name);
  throw ERegistryException(message);
}

}  // namespace

void TRegistry::SetRootKey(HKEY value) {
  CloseKey();
  FRootKey = value;
}

std::vector<std::string> TRegistry::ResolvePath(const std::string& key) const {
  std::vector<std::string> path;
  if (FKeyOpen && !key.starts_with('\\')) path = FKeyPath;
  size_t start = 0;
  while (start <= key.size()) {
    size_t slash = key.find('\\', start);
    if (slash == std::string::npos) slash = key.size();
    if (slash > start) path.push_back(key.substr(start, slash - start));
    start = slash + 1;
  }
  return path;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  std::vector<std::string> path = ResolvePath(key);
  HiveTransaction hive(FRootKey, canCreate);
  if (!hive.Valid()) return false;
  if (!FindNode(hive.Root, path)) {
    if (!canCreate || !(FAccess & KEY_CREATE_SUB_KEY)) return false;
    if (!MakeNode(hive.Root, path) || !hive.Commit()) return false;
  }
  FKeyOpen = true;
  FKeyWritable = (FAccess & KEY_SET_VALUE) != 0;
  FKeyPath = std::move(path);
  FCurrentPath = JoinPath(FKeyPath);
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  uint32_t access = FAccess;
  FAccess = KEY_READ;
  bool opened = OpenKey(key, false);
  FAccess = access;
  return opened;
}

bool TRegistry::CreateKey(const std::string& key) {
  std::vector<std::string> path = ResolvePath(key);
  HiveTransaction hive(FRootKey, true);
  if (hive.Valid() && FindNode(hive.Root, path)) return true;
  if (!MakeNode(hive.Root, path) || !hive.Commit()) RaiseRegistryError("Failed to create key %s", key);
  return true;
}

void TRegistry::CloseKey() {
  FKeyOpen = false;
  FKeyWritable = false;
  FKeyPath.clear();
  FCurrentPath.clear();
}

bool TRegistry::KeyExists(const std::string& key) {
  HiveTransaction hive(FRootKey, false);
  return hive.Valid() && FindNode(hive.Root, ResolvePath(key));
}

bool TRegistry::DeleteKey(const std::string& key) {
  std::vector<std::string> path = ResolvePath(key);
  if (path.empty()) return false;  // the root itself stays
  std::string name = Fold(path.back());
  path.pop_back();
  HiveTransaction hive(FRootKey, true);
  RegNode* parent = hive.Valid() ? FindNode(hive.Root, path) : nullptr;
  if (!parent || parent->SubKeys.erase(name) == 0) return false;
  return hive.Commit();
}

void TRegistry::GetKeyNames(TStrings& strings) {
  strings.Clear();
  if (!FKeyOpen) return;
  HiveTransaction hive(FRootKey, false);
  if (RegNode* node = FindNode(hive.Root, FKeyPath))
    for (const auto& [folded, child] : node->SubKeys) strings.Add(child->Name);
}

void TRegistry::GetValueNames(TStrings& strings) {
  strings.Clear();
  if (!FKeyOpen) return;
  HiveTransaction hive(FRootKey, false);
  if (RegNode* node = FindNode(hive.Root, FKeyPath))
    for (const auto& [folded, value] : node->Values) strings.Add(value.Name);
}

bool TRegistry::ValueExists(const std::string& name) {
  if (!FKeyOpen) return false;
  HiveTransaction hive(FRootKey, false);
  RegNode* node = FindNode(hive.Root, FKeyPath);
  return node && node->Values.contains(Fold(name));
}

bool TRegistry::DeleteValue(const std::string& name) {
  if (!FKeyOpen || !FKeyWritable) return false;
  HiveTransaction hive(FRootKey, true);
  RegNode* node = FindNode(hive.Root, FKeyPath);
  if (!node || node->Values.erase(Fold(name)) == 0) return false;
  return hive.Commit();
}

std::string TRegistry::ReadString(const std::string& name) {
  if (!FKeyOpen) return {};
  HiveTransaction hive(FRootKey, false);
  RegNode* node = FindNode(hive.Root, FKeyPath);
  if (!node) return {};
  auto value = node->Values.find(Fold(name));
  if (value == node->Values.end()) return {};
  if (value->second.IsInteger) RaiseRegistryError("Invalid data type for '%s'", name);
  return value->second.Text;
}

int32_t TRegistry::ReadInteger(const std::string& name) {
  std::optional<RegValue> value;
  if (FKeyOpen) {
    HiveTransaction hive(FRootKey, false);
    if (RegNode* node = FindNode(hive.Root, FKeyPath)) {
      auto found = node->Values.find(Fold(name));
      if (found != node->Values.end()) value = found->second;
    }
  }
  if (!value) RaiseRegistryError("Failed to get data for '%s'", name);
  if (!value->IsInteger) RaiseRegistryError("Invalid data type for '%s'", name);
  return value->Number;
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  if (!WriteValue(name, false, value, 0)) RaiseRegistryError("Failed to set data for '%s'", name);
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  if (!WriteValue(name, true, {}, value)) RaiseRegistryError("Failed to set data for '%s'", name);
}

bool TRegistry::WriteValue(const std::string& name, bool isInteger, const std::string& text, int32_t number) {
  if (!FKeyOpen || !FKeyWritable) return false;
  HiveTransaction hive(FRootKey, true);
  RegNode* node = FindNode(hive.Root, FKeyPath);  // gone when another object deleted the key
  if (!node) return false;
  node->Values[Fold(name)] = RegValue{name, isInteger, text, number};
  return hive.Commit();
}
