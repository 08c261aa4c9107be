// The pure core of our shell namespace for Linux: identifier lists (byte-counted items ended by
// a zero count), the tree they name (Desktop, then Home, the user's XDG folders, Computer with
// "/" below it), the user-dirs.dirs file, named root folders and display-name rules. Nothing here
// touches the file system: callers pass in what they read through the runtime layer.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// ---- identifier lists --------------------------------------------------------------------------

// One item: a 16-bit little-endian byte count that includes itself, then the payload. A list is
// its items followed by two zero bytes. Payloads made here start with a kind byte:
// 'V' a virtual node of the tree (its name follows), 'F' a path segment (its name follows).
using TItemIdList = std::vector<uint8_t>;

// The empty list (the desktop): just the terminator.
TItemIdList EmptyItemIdList();
// A list of the given payloads; a payload longer than 65533 bytes raises std::length_error.
TItemIdList MakeItemIdList(const std::vector<std::string>& payloads);
// The payloads of a list read from bytes; nullopt when a count is below 2, runs past the end, or
// the terminator is missing. Bytes after the terminator are ignored.
std::optional<std::vector<std::string>> ItemIdPayloads(std::span<const uint8_t> bytes);
int32_t ItemIdCount(const TItemIdList& list);
// The items' byte counts plus 2.
size_t ItemIdListSize(const TItemIdList& list);
TItemIdList JoinItemIdLists(const TItemIdList& first, const TItemIdList& second);
// The last item alone; the empty list for an empty one.
TItemIdList LastItemIdCopy(const TItemIdList& list);
// Drops the last item; an empty list stays empty.
void CutLastItemId(TItemIdList& list);
// The proper prefixes front to back with 0, 1, ..., n - 1 items; empty for an empty list.
std::vector<TItemIdList> ItemIdPrefixList(const TItemIdList& list);

// ---- the tree ----------------------------------------------------------------------------------

// What the tree needs of the user's setting: the home folder and the XDG user folders.
struct TShellPlaces {
  std::string Home;                             // without a trailing "/"
  std::string DataHome;                         // $XDG_DATA_HOME or Home/.local/share
  std::map<std::string, std::string> UserDirs;  // "DESKTOP" -> "/home/u/Desktop"
};

// An absolute path as the list Computer, "/", then one item per segment; "\\" counts as "/" and
// a drive letter ("C:") as "/". Nullopt for a relative or empty path.
std::optional<TItemIdList> ParseDisplayName(const std::string& path);
// The file-system path a list names ("" for Desktop and Computer); Home and the user folders are
// virtual nodes whose paths come from the places. Nullopt for a list that names nothing.
std::optional<std::string> ItemIdListPath(const TItemIdList& list, const TShellPlaces& places);

// ---- user-dirs.dirs ----------------------------------------------------------------------------

// Lines XDG_<NAME>_DIR="<value>", where the value is "$HOME", "$HOME/..." or an absolute path,
// with backslash escapes inside the quotes. Comments, blank and malformed lines are skipped.
// The keys are <NAME> ("DESKTOP", "DOCUMENTS"...).
std::map<std::string, std::string> ParseUserDirs(const std::string& text, const std::string& home);

// ---- named roots -------------------------------------------------------------------------------

enum TRootFolder {
  rfDesktop,
  rfMyComputer,
  rfNetwork,
  rfRecycleBin,
  rfAppData,
  rfCommonDesktopDirectory,
  rfCommonPrograms,
  rfCommonStartMenu,
  rfCommonStartup,
  rfControlPanel,
  rfDesktopDirectory,
  rfFavorites,
  rfFonts,
  rfInternet,
  rfPersonal,
  rfPrinters,
  rfPrintHood,
  rfPrograms,
  rfRecent,
  rfSendTo,
  rfStartMenu,
  rfStartup,
  rfTemplates
};
// The folder a name denotes (letter case ignored), or nullopt when the text is no such name.
std::optional<TRootFolder> RootFolderByName(const std::string& text);
// The list of a root text: a root name that maps here (Desktop, Computer, the desktop folder,
// documents, application data, templates, the desktop Trash) or an absolute path. Anything else
// raises EShellPath "Error setting path: \"<text>\"".
TItemIdList RootItemIdList(const std::string& text, const TShellPlaces& places);

// ---- names -------------------------------------------------------------------------------------

// A shown name of two characters or more that starts with "?" and a digit loses every "?".
std::string CleanDisplayName(const std::string& name);
// Names compared as a user reads them: letter case ignored, then the bytes; -1, 0 or 1.
int CompareShellNames(const std::string& a, const std::string& b);
