/*
 * Builds, reads and cuts byte-encoded identifier lists and translates between them, file paths and
 * root names, using only its arguments. ParseDisplayName turns a path into a list and
 * ItemIdListPath turns a list back into a path, while ItemIdPayloads checks the encoding on the
 * way in. The editing functions walk the items through one lenient helper and so rely on lists
 * that are already well formed. User folders come from the parsed user-dirs text, and
 * RootItemIdList combines them with the path parser.
 */
#include "platform/shell/ShellNamespace.h"

#include <array>
#include <stdexcept>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr char kVirtual = 'V', kSegment = 'F';
const std::string kComputer = "Computer", kHome = "Home";

// The caller must make sure that at + 1 is inside the list.
uint16_t CountAt(const TItemIdList& list, size_t at) { return static_cast<uint16_t>(list[at] | (list[at + 1] << 8)); }

// Offsets of the items of a well-formed list.
std::vector<size_t> ItemOffsets(const TItemIdList& list) {
  // Payloads "V/" and "Ftmp" have counts 4 and 6, so the offsets are 0 and 4 and the terminator is
  // at 10. It does not check that the last item fits in the list; bytes from elsewhere should pass
  // through ItemIdPayloads first.
  std::vector<size_t> offsets;
  for (size_t at = 0; at + 1 < list.size();) {
    const uint16_t count = CountAt(list, at);
    // Zero is the terminator. Stopping at it also keeps the loop from standing still, since a zero
    // count would never advance the offset.
    if (count < 2) break;
    offsets.push_back(at);
    at += count;
  }
  return offsets;
}

std::string Virtual(const std::string& name) { return std::string(1, kVirtual) + name; }
std::string Segment(const std::string& name) { return std::string(1, kSegment) + name; }

}  // namespace

// ---- identifier lists --------------------------------------------------------------------------

TItemIdList EmptyItemIdList() { return TItemIdList{0, 0}; }

TItemIdList MakeItemIdList(const std::vector<std::string>& payloads) {
  TItemIdList list;
  for (const std::string& payload : payloads) {
    // The count covers its own two bytes, so 65533 payload bytes give 65535, the largest value 16
    // bits can hold. One more would wrap to 0 and read as the terminator.
    if (payload.size() > 0xFFFF - 2) throw std::length_error("identifier list item too long");
    const auto count = static_cast<uint16_t>(payload.size() + 2);
    list.push_back(static_cast<uint8_t>(count & 0xFF));
    list.push_back(static_cast<uint8_t>(count >> 8));
    list.insert(list.end(), payload.begin(), payload.end());
  }
  list.push_back(0);
  list.push_back(0);
  return list;
}

std::optional<std::vector<std::string>> ItemIdPayloads(std::span<const uint8_t> bytes) {
  std::vector<std::string> payloads;
  size_t at = 0;
  while (true) {
    // Running out of bytes before a zero count means the terminator is missing. An empty list
    // still has one and gives an empty vector, not nullopt.
    if (at + 2 > bytes.size()) return std::nullopt;
    const size_t count = bytes[at] | (bytes[at + 1] << 8);
    if (count == 0) return payloads;
    // The check above ensures at is within the bytes, so the subtraction cannot wrap. A count of 2
    // is allowed and gives an empty payload.
    if (count < 2 || count > bytes.size() - at) return std::nullopt;
    payloads.emplace_back(reinterpret_cast<const char*>(bytes.data() + at + 2), count - 2);
    at += count;
  }
}

int32_t ItemIdCount(const TItemIdList& list) { return static_cast<int32_t>(ItemOffsets(list).size()); }

size_t ItemIdListSize(const TItemIdList& list) {
  // Starts at 2 for the terminator, so the result leaves out bytes that may follow it.
  size_t size = 2;
  for (size_t at : ItemOffsets(list)) size += CountAt(list, at);
  return size;
}

TItemIdList JoinItemIdLists(const TItemIdList& first, const TItemIdList& second) {
  // The first list's terminator is dropped, or readers would stop there and never see the second
  // list. "VComputer" takes 11 bytes without it and "V/" takes 6 with it, so the joined list has
  // 17. An empty list on either side adds no items.
  TItemIdList joined(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(ItemIdListSize(first) - 2));
  joined.insert(joined.end(), second.begin(), second.begin() + static_cast<std::ptrdiff_t>(ItemIdListSize(second)));
  return joined;
}

TItemIdList LastItemIdCopy(const TItemIdList& list) {
  const std::vector<size_t> offsets = ItemOffsets(list);
  if (offsets.empty()) return EmptyItemIdList();
  const size_t at = offsets.back();
  TItemIdList last(list.begin() + static_cast<std::ptrdiff_t>(at),
                   list.begin() + static_cast<std::ptrdiff_t>(at + CountAt(list, at)));
  last.push_back(0);
  last.push_back(0);
  return last;
}

void CutLastItemId(TItemIdList& list) {
  const std::vector<size_t> offsets = ItemOffsets(list);
  if (offsets.empty()) return;
  // Cutting at the last item's offset removes its bytes and the old terminator together, so a new
  // terminator has to follow.
  list.resize(offsets.back());
  list.push_back(0);
  list.push_back(0);
}

std::vector<TItemIdList> ItemIdPrefixList(const TItemIdList& list) {
  std::vector<TItemIdList> prefixes;
  TItemIdList current = list;
  while (ItemIdCount(current) > 0) {
    CutLastItemId(current);
    // Each pass drops one item and puts the result in front, so three items yield prefixes of 2, 1
    // and 0 items, stored shortest first.
    prefixes.insert(prefixes.begin(), current);
  }
  return prefixes;
}

// ---- the tree ----------------------------------------------------------------------------------

std::optional<TItemIdList> ParseDisplayName(const std::string& path) {
  std::string text = path;
  for (char& c : text)
    if (c == '\\') c = '/';
  // A drive letter stands for the root.
  if (text.size() >= 2 && text[1] == ':' && ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z')) text = text.substr(2);
  // Only a bare drive such as "C:" can be empty here with a path of two characters or more; an
  // empty path stays empty and is refused.
  if (text.empty() && path.size() >= 2) text = "/";
  if (text.empty() || text[0] != '/') return std::nullopt;
  std::vector<std::string> payloads = {Virtual(kComputer), Virtual("/")};
  size_t at = 1;
  // Empty names from doubled or trailing slashes and "." add nothing, so "/a/./b/../c" yields the
  // segments Fa and Fc.
  while (at <= text.size()) {
    size_t end = text.find('/', at);
    if (end == std::string::npos) end = text.size();
    const std::string name = text.substr(at, end - at);
    if (name == "..") {
      // The first two items always stay, so ".." at the root remains at the root. The step is done
      // on the text alone, without regard to links on disk.
      if (payloads.size() > 2) payloads.pop_back();
    } else if (!name.empty() && name != ".") {
      payloads.push_back(Segment(name));
    }
    at = end + 1;
  }
  return MakeItemIdList(payloads);
}

std::optional<std::string> ItemIdListPath(const TItemIdList& list, const TShellPlaces& places) {
  const auto payloads = ItemIdPayloads(list);
  if (!payloads) return std::nullopt;
  std::string path;
  // Becomes true once a node with a real path has been met. From then on only segments are
  // accepted, and before it none are.
  bool inFiles = false;
  for (size_t i = 0; i < payloads->size(); ++i) {
    const std::string& p = (*payloads)[i];
    if (p.empty()) return std::nullopt;
    const std::string name = p.substr(1);
    if (p[0] == kSegment) {
      // Each segment must be one plain name, so a list cannot climb out of its base folder or hide
      // several levels in one item.
      if (!inFiles || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return std::nullopt;
      path += (path == "/" ? "" : "/") + name;
      continue;
    }
    if (p[0] != kVirtual || inFiles) return std::nullopt;
    // Computer alone leaves the path empty, and only "/" may follow it directly. The list
    // VComputer, V/, Ftmp gives "", then "/", then "/tmp".
    if (i == 0 && name == kComputer) continue;
    if (i == 1 && name == "/" && (*payloads)[0] == Virtual(kComputer)) {
      path = "/";
    } else if (i == 0 && name == kHome) {
      path = places.Home;
    } else if (i == 0 && places.UserDirs.count(name)) {
      path = places.UserDirs.at(name);
    } else {
      return std::nullopt;
    }
    inFiles = true;
  }
  return path;
}

// ---- user-dirs.dirs ----------------------------------------------------------------------------

std::map<std::string, std::string> ParseUserDirs(const std::string& text, const std::string& home) {
  std::map<std::string, std::string> dirs;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Moves on before the checks below, so that each continue goes to the next line.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    line = line.substr(start);
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    // "XDG_" and "_DIR" take four characters each, so a longer key leaves at least one character
    // for the name.
    if (key.size() <= 8 || key.rfind("XDG_", 0) != 0 || key.compare(key.size() - 4, 4, "_DIR") != 0) continue;
    const std::string rest = line.substr(equals + 1);
    if (rest.size() < 2 || rest[0] != '"') continue;
    std::string value;
    bool closed = false;
    size_t i = 1;
    for (; i < rest.size(); ++i) {
      if (rest[i] == '\\' && i + 1 < rest.size()) {
        // The character after a backslash is taken as it is, so an escaped quote does not end the
        // value.
        value += rest[++i];
      } else if (rest[i] == '"') {
        closed = true;
        break;
      } else {
        value += rest[i];
      }
    }
    // i still points at the closing quote. Only blanks may follow it, otherwise the line is
    // skipped.
    if (!closed || rest.find_first_not_of(" \t", i + 1) != std::string::npos) continue;
    std::string path;
    if (value == "$HOME") {
      path = home;
    } else if (value.rfind("$HOME/", 0) == 0) {
      // Dropping five characters removes "$HOME" and keeps the slash, so "$HOME/Music" becomes
      // home + "/Music". A value such as "$HOMES/x" matches no form and is skipped.
      path = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      path = value;
    } else {
      continue;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // "XDG_DESKTOP_DIR" has 15 characters, so 7 are taken from position 4: "DESKTOP". A later line
    // with the same key replaces the earlier one.
    dirs[key.substr(4, key.size() - 8)] = path;
  }
  return dirs;
}

// ---- named roots -------------------------------------------------------------------------------

namespace {

// The position of a name is cast to TRootFolder, so the order must match the enum exactly; an
// insertion in one needs the same in the other.
const std::array<const char*, 23> kRootNames = {"rfDesktop",        "rfMyComputer",       "rfNetwork",
                                                "rfRecycleBin",     "rfAppData",          "rfCommonDesktopDirectory",
                                                "rfCommonPrograms", "rfCommonStartMenu",  "rfCommonStartup",
                                                "rfControlPanel",   "rfDesktopDirectory", "rfFavorites",
                                                "rfFonts",          "rfInternet",         "rfPersonal",
                                                "rfPrinters",       "rfPrintHood",        "rfPrograms",
                                                "rfRecent",         "rfSendTo",           "rfStartMenu",
                                                "rfStartup",        "rfTemplates"};

// A user folder as its virtual node, or the folder under home when the file names none.
TItemIdList UserFolder(const TShellPlaces& places, const std::string& name, const std::string& fallback) {
  if (places.UserDirs.count(name)) return MakeItemIdList({Virtual(name)});
  // An empty fallback means home itself. The result is dereferenced unchecked, so Home must be an
  // absolute path or empty for the parse to succeed.
  return fallback.empty() ? MakeItemIdList({Virtual(kHome)}) : *ParseDisplayName(places.Home + "/" + fallback);
}

}  // namespace

std::optional<TRootFolder> RootFolderByName(const std::string& text) {
  for (size_t i = 0; i < kRootNames.size(); ++i)
    if (SameText(text, kRootNames[i])) return static_cast<TRootFolder>(i);
  return std::nullopt;
}

TItemIdList RootItemIdList(const std::string& text, const TShellPlaces& places) {
  // Builds the exception without throwing it, so each failing branch ends in a visible throw.
  const auto fail = [&text]() { return Exception("Error setting path: \"" + text + "\""); };
  // Root names are tried before paths. A known name without a case here raises at once and is not
  // retried as a path.
  if (const auto root = RootFolderByName(text)) {
    switch (*root) {
      case rfDesktop:
        return EmptyItemIdList();
      case rfMyComputer:
        return MakeItemIdList({Virtual(kComputer)});
      case rfDesktopDirectory:
        return UserFolder(places, "DESKTOP", "Desktop");
      case rfPersonal:
        return UserFolder(places, "DOCUMENTS", "");
      case rfTemplates:
        return UserFolder(places, "TEMPLATES", "Templates");
      case rfAppData:
        if (auto list = ParseDisplayName(places.DataHome)) return *list;
        throw fail();
      case rfRecycleBin:
        if (auto list = ParseDisplayName(places.DataHome + "/Trash/files")) return *list;
        throw fail();
      default:
        throw fail();
    }
  }
  if (auto list = ParseDisplayName(text)) return *list;
  throw fail();
}

// ---- names -------------------------------------------------------------------------------------

std::string CleanDisplayName(const std::string& name) {
  // "?1?Report" becomes "1Report", while "?Report" is kept because no digit follows the mark.
  if (name.size() < 2 || name[0] != '?' || name[1] < '0' || name[1] > '9') return name;
  std::string clean;
  for (char c : name)
    if (c != '?') clean += c;
  return clean;
}

int CompareShellNames(const std::string& a, const std::string& b) {
  int order = AnsiCompareText(a, b);
  // Breaks ties between names that differ only in case: "readme" against "README" gives 1, since
  // small letters have higher byte values. The result is 0 only for identical names, so a sort
  // places such pairs the same way each time.
  if (order == 0) order = a.compare(b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}
