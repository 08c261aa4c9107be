#include "skin/skfilectrl.h"

#include <algorithm>

#include "platform/classlib/FileDialogs.h"
#include "platform/runtime/SysUtils.h"

namespace {

std::vector<std::string> Patterns(const std::string& mask) {
  std::vector<std::string> patterns;
  size_t at = 0;
  while (at <= mask.size()) {
    size_t end = mask.find(';', at);
    if (end == std::string::npos) end = mask.size();
    std::string pattern = Trim(mask.substr(at, end - at));
    if (!pattern.empty()) patterns.push_back(pattern);
    at = end + 1;
  }
  return patterns;
}

// The position of the extension's dot in the last part of a path, or npos.
size_t ExtensionDot(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.find_last_of('.');
  return dot == std::string::npos || dot <= start ? std::string::npos : dot;
}

}  // namespace

std::vector<TskFilterEntry> FilterEntries(const std::string& filter) {
  std::vector<TskFilterEntry> entries;
  std::string rest = filter;
  while (true) {
    const size_t bar = rest.find('|');
    if (bar == std::string::npos) break;
    TskFilterEntry entry;
    entry.Description = rest.substr(0, bar);
    rest = rest.substr(bar + 1);
    const size_t next = rest.find('|');
    entry.Mask = rest.substr(0, next);
    rest = next == std::string::npos ? std::string() : rest.substr(next + 1);
    entries.push_back(entry);
  }
  return entries;
}

std::string FilterMask(const std::vector<TskFilterEntry>& entries, int32_t& itemIndex) {
  if (entries.empty()) return "*.*";
  if (itemIndex < 0 || itemIndex >= static_cast<int32_t>(entries.size()))
    itemIndex = static_cast<int32_t>(entries.size()) - 1;
  return entries[static_cast<size_t>(itemIndex)].Mask;
}

bool MaskShows(const std::string& mask, const std::string& name, bool folder) {
  if (folder) return true;
  const std::vector<std::string> patterns = Patterns(mask);
  if (patterns.empty()) return false;
  return MatchesFilter(name, TFileFilter{"", patterns});
}

std::string MaskExtension(const std::string& mask) {
  if (mask.find(".*") != std::string::npos) return "";
  const std::vector<std::string> patterns = Patterns(mask);
  if (patterns.empty()) return "";
  const std::string& first = patterns.front();
  const size_t dot = first.find_last_of('.');
  if (dot == std::string::npos) return "";
  const std::string ext = first.substr(dot);
  if (ext.size() < 2 || ext.find_first_of("*?") != std::string::npos) return "";
  return ext;
}

std::string SavedFileName(const std::string& folder, const std::string& typed, const std::string& mask,
                          const std::string& defaultExt) {
  std::string path = !typed.empty() && typed[0] == '/' ? typed
                     : folder.empty() || folder.back() == '/' ? folder + typed
                                                              : folder + "/" + typed;
  if (ExtensionDot(path) != std::string::npos) return path;
  const std::string ext = MaskExtension(mask);
  if (!ext.empty()) return path + ext;
  return defaultExt.empty() ? path : path + "." + defaultExt;
}

std::string SwapMaskExtension(const std::string& typed, const std::string& mask) {
  const std::string ext = MaskExtension(mask);
  if (ext.empty() || typed.empty()) return typed;
  const size_t dot = ExtensionDot(typed);
  return (dot == std::string::npos ? typed : typed.substr(0, dot)) + ext;
}

std::string NewFolderName(const std::string& base, int32_t counter) {
  return counter > 1 ? base + "(" + std::to_string(counter) + ")" : base;
}

void TskRowOrder::ColumnClick(int32_t column) {
  FDescending = column == FColumn ? !FDescending : false;
  FColumn = column;
}

bool TskRowOrder::Before(const TskFileRow& a, const TskFileRow& b) const {
  if (a.Folder != b.Folder) return a.Folder;
  int order = 0;
  switch (FColumn) {
    case 1:
      order = a.Size < b.Size ? -1 : a.Size > b.Size ? 1 : 0;
      break;
    case 2:
      order = AnsiCompareText(a.Type, b.Type);
      break;
    case 3:
      order = a.Modified < b.Modified ? -1 : a.Modified > b.Modified ? 1 : 0;
      break;
    default:
      break;
  }
  if (order == 0) order = AnsiCompareText(a.Name, b.Name);
  if (order == 0) order = a.Name.compare(b.Name);
  return FDescending ? order > 0 : order < 0;
}

void TskRowOrder::Sort(std::vector<TskFileRow>& rows) const {
  std::stable_sort(rows.begin(), rows.end(), [this](const TskFileRow& a, const TskFileRow& b) { return Before(a, b); });
}

void TskFolderHistory::Visit(const std::string& folder) {
  if (FFolders.empty() || FFolders.back() != folder) FFolders.push_back(folder);
}

std::optional<std::string> TskFolderHistory::Back() {
  if (FFolders.size() < 2) return std::nullopt;
  FFolders.pop_back();
  return FFolders.back();
}
