#include "platform/classlib/FileDialogs.h"

#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysUtils.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// A folder's full name without a trailing delimiter ("/" stays).
std::string FolderName(const std::string& path) {
  const std::string full = ExcludeTrailingPathDelimiter(ExpandFileName(path));
  return full.empty() ? std::string(1, PathDelim) : full;
}

}  // namespace

std::vector<TFileFilter> ParseFilter(const std::string& filter) {
  std::vector<TFileFilter> result;
  if (filter.empty()) return result;
  const std::vector<std::string> parts = Split(filter, '|');
  for (size_t i = 0; i < parts.size(); i += 2) {
    TFileFilter choice{parts[i], {}};
    if (i + 1 < parts.size())
      for (const std::string& mask : Split(parts[i + 1], ';'))
        if (!Trim(mask).empty()) choice.Masks.push_back(Trim(mask));
    if (choice.Masks.empty()) choice.Masks.push_back("*");
    result.push_back(std::move(choice));
  }
  return result;
}

bool MatchesFilter(const std::string& name, const TFileFilter& filter) {
  for (const std::string& mask : filter.Masks)
    if (mask == "*" || MatchesFileMask(name, mask)) return true;
  return false;
}

TFileDecision DecideFileName(const std::string& folder, const std::string& typed, const std::string& defaultExt,
                             TOpenOptions options, bool save) {
  const std::string name = Trim(typed);
  if (name.empty()) return {};
  std::string path = name[0] == PathDelim ? name : IncludeTrailingPathDelimiter(folder) + name;
  if (HasWildcard(ExtractFileName(path))) return {TFileAction::Filter, path, {}};
  if (DirectoryExists(path)) return {TFileAction::Navigate, FolderName(path), {}};
  path = ExpandFileName(path);
  if (!defaultExt.empty() && ExtractFileExt(path).empty()) path += "." + defaultExt;
  const std::string shown = ExtractFileName(path);
  const bool mustExist = options & OpenOptionBit(ofFileMustExist);
  if ((mustExist || options & OpenOptionBit(ofPathMustExist)) && !DirectoryExists(ExtractFileDir(path)))
    return {TFileAction::Refuse, path, shown + "\nThe folder does not exist.\nCheck the path and try again."};
  if (mustExist && !FileExists(path))
    return {TFileAction::Refuse, path, shown + "\nFile not found.\nCheck the file name and try again."};
  if (DirectoryExists(path)) return {TFileAction::Navigate, path, {}};
  if (save && options & OpenOptionBit(ofOverwritePrompt) && FileExists(path))
    return {TFileAction::Confirm, path, shown + " already exists.\nDo you want to replace it?"};
  return {TFileAction::Accept, path, {}};
}
