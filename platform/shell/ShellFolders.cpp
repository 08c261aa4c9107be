/*
 * Presents the user's session as a tree of folders and answers questions about it from the live
 * file system. A folder object holds an absolute identifier list and a copy of the session's
 * places. Its methods join a child's relative list to that list, turn the result into a path and
 * then ask the kernel, so answers can change between calls. The list's last payload decides the
 * treatment: a virtual node is answered largely from the list and the places, a path segment from
 * file data. Icon kinds are chosen from the same payloads and serve as indexes into two image
 * lists drawn in code.
 */
#include "platform/shell/ShellFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gdi/Shapes.h"
#include "platform/runtime/SysUtils.h"

namespace {

constexpr char kVirtual = 'V', kSegment = 'F';

// An unset variable and an empty one both come back as "", so callers need only one test.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Copies the stream until it ends instead of asking for the size first, because files under /proc
// report a size of zero. A file that cannot be opened reads as "", which the parsers here take as
// no entries.
std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A malformed list or an index past the end gives "", which matches no node name.
std::string Payload(const TItemIdList& list, size_t index) {
  const auto payloads = ItemIdPayloads(list);
  return payloads && index < payloads->size() ? (*payloads)[index] : std::string();
}

// The payload of a one-item list; "" for anything else.
std::string OnlyPayload(const TItemIdList& relative) {
  const auto payloads = ItemIdPayloads(relative);
  return payloads && payloads->size() == 1 ? payloads->front() : std::string();
}

// Mount points of real devices other than "/", from the kernel's table.
std::vector<std::string> DeviceMounts() {
  std::vector<std::string> mounts;
  std::istringstream table(ReadTextFile("/proc/self/mounts"));
  std::string device, point, rest;
  while (table >> device >> point && std::getline(table, rest)) {
    // The kernel writes blanks and other special characters in a mount point as backslash escapes.
    // Such points are skipped, since the raw text is not the real path and ParseDisplayName would
    // turn the backslash into a separator.
    if (device.rfind("/dev/", 0) != 0 || point == "/" || point.find("\\") != std::string::npos) continue;
    // These are plain prefix tests, so "/boot/efi" is dropped along with "/boot".
    if (point.rfind("/proc", 0) == 0 || point.rfind("/sys", 0) == 0 || point.rfind("/dev", 0) == 0) continue;
    if (point.rfind("/etc/", 0) == 0 || point.rfind("/boot", 0) == 0) continue;
    mounts.push_back(point);
  }
  return mounts;
}

// Follows links, so a link to a directory counts as a directory; a path that cannot be reached
// does not.
bool IsDirectory(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace

TShellPlaces CurrentShellPlaces() {
  TShellPlaces places;
  places.Home = Env("HOME");
  while (places.Home.size() > 1 && places.Home.back() == '/') places.Home.pop_back();
  const std::string dataHome = Env("XDG_DATA_HOME");
  // A relative value is ignored like an unset one, so the default under home applies.
  places.DataHome = !dataHome.empty() && dataHome[0] == '/' ? dataHome : places.Home + "/.local/share";
  const std::string configHome = Env("XDG_CONFIG_HOME");
  const std::string config = !configHome.empty() && configHome[0] == '/' ? configHome : places.Home + "/.config";
  places.UserDirs = ParseUserDirs(ReadTextFile(config + "/user-dirs.dirs"), places.Home);
  return places;
}

std::optional<TShellFindData> ShellFindData(const std::string& path) {
  struct stat s {};
  // stat follows links, so a link whose target is gone gives nullopt although the link itself
  // exists.
  if (path.empty() || stat(path.c_str(), &s) != 0) return std::nullopt;
  TShellFindData data;
  data.Directory = S_ISDIR(s.st_mode);
  data.Size = data.Directory ? 0 : static_cast<uint64_t>(s.st_size);
  data.Modified = static_cast<int64_t>(s.st_mtime);
  // Without a slash, find_last_of gives npos and adding 1 wraps to 0, so the whole text is the
  // name. A path ending in "/" has an empty name and is not hidden.
  const std::string name = path.substr(path.find_last_of('/') + 1);
  data.Hidden = !name.empty() && name[0] == '.';
  // Asks the kernel instead of reading the mode bits, so a read-only mount counts too.
  data.ReadOnly = access(path.c_str(), W_OK) != 0;
  // A second call is needed because the first one described the target; only lstat sees the link
  // itself.
  struct stat l {};
  data.Link = lstat(path.c_str(), &l) == 0 && S_ISLNK(l.st_mode);
  return data;
}

// Folds a list that names nothing and a node without a path into the same "". A caller that must
// tell them apart needs ItemIdListPath.
std::string SHGetPathFromIDList(const TItemIdList& absolute, const TShellPlaces& places) {
  return ItemIdListPath(absolute, places).value_or("");
}

TShellFolderInterface::TShellFolderInterface(TItemIdList absolute, TShellPlaces places)
    : FAbsolute(std::move(absolute)), FPlaces(std::move(places)) {}

std::string TShellFolderInterface::Path() const { return SHGetPathFromIDList(FAbsolute, FPlaces); }

// The item count picks one of three sources: no items is the desktop, the single item "VComputer"
// is the computer, and the rest are read as directories. The first two hold only folders, so a
// request without SHCONTF_FOLDERS gives an empty result there, not nullopt.
std::optional<std::vector<TItemIdList>> TShellFolderInterface::EnumObjects(uint32_t flags) const {
  const bool folders = flags & SHCONTF_FOLDERS, files = flags & SHCONTF_NONFOLDERS,
             hidden = flags & SHCONTF_INCLUDEHIDDEN;
  std::vector<TItemIdList> children;
  const int32_t count = ItemIdCount(FAbsolute);
  if (count == 0) {
    // The desktop: home, the user folders that exist and are not home itself, then the computer.
    if (!folders) return children;
    children.push_back(MakeItemIdList({"VHome"}));
    for (const auto& [name, path] : FPlaces.UserDirs)
      if (path != FPlaces.Home && IsDirectory(path))
        children.push_back(MakeItemIdList({std::string(1, kVirtual) + name}));
    children.push_back(MakeItemIdList({"VComputer"}));
    return children;
  }
  if (count == 1 && Payload(FAbsolute, 0) == "VComputer") {
    if (!folders) return children;
    children.push_back(MakeItemIdList({"V/"}));
    for (const std::string& mount : DeviceMounts()) {
      // A mount at "/mnt/disk" parses to VComputer, V/, Fmnt, Fdisk. Without the first item, three
      // items remain, so this child is a relative list of more than one item, which
      // GetDisplayNameOf shows as a whole path.
      const auto list = ParseDisplayName(mount);
      if (!list) continue;
      TItemIdList relative = *list;
      // Relative to the computer: everything after its own item.
      const auto payloads = ItemIdPayloads(relative);
      children.push_back(MakeItemIdList(std::vector<std::string>(payloads->begin() + 1, payloads->end())));
    }
    return children;
  }
  const auto path = ItemIdListPath(FAbsolute, FPlaces);
  // Nullopt here means the list names nothing or has no path; an empty directory gives an empty
  // vector instead.
  if (!path || path->empty()) return std::nullopt;
  std::error_code error;
  // The error_code forms keep a folder that is missing or may not be read from throwing. Entries
  // come in no specified order; CompareIDs supplies the order by name.
  std::filesystem::directory_iterator it(*path, error), end;
  if (error) return std::nullopt;
  for (; it != end; it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (!hidden && !name.empty() && name[0] == '.') continue;
    // A separate error variable keeps one entry's failure from ending the loop. A link without a
    // target fails the test, counts as no folder and is listed among the files.
    std::error_code typeError;
    const bool folder = it->is_directory(typeError);
    if (folder ? !folders : !files) continue;
    children.push_back(MakeItemIdList({std::string(1, kSegment) + name}));
  }
  return children;
}

std::string TShellFolderInterface::GetDisplayNameOf(const TItemIdList& relative, uint32_t flags) const {
  const TItemIdList absolute = JoinItemIdLists(FAbsolute, relative);
  // Nodes without a path, such as Desktop and Computer, fall through to their shown names below.
  if (flags & SHGDN_FORPARSING) {
    const std::string path = SHGetPathFromIDList(absolute, FPlaces);
    if (!path.empty()) return path;
  }
  const auto payloads = ItemIdPayloads(absolute);
  if (!payloads || payloads->empty()) return "Desktop";
  // A child several levels down, such as a mount point below the computer, is shown by its full
  // path because its last name alone would not say where it is.
  if (ItemIdCount(relative) > 1) return SHGetPathFromIDList(absolute, FPlaces);
  const std::string& last = payloads->back();
  const std::string name = last.substr(1);
  // The shown name can differ from the name on disk, because CleanDisplayName may drop characters.
  // File operations must use the payload or the parsing name.
  if (last[0] == kSegment) return CleanDisplayName(name);
  if (name == "Home" || name == "Computer" || name == "/") return name;
  const auto dir = FPlaces.UserDirs.find(name);
  // A user folder shows the last part of its real path, not its key: DESKTOP mapped to
  // "/home/u/Schreibtisch" is shown as "Schreibtisch".
  if (dir != FPlaces.UserDirs.end()) return dir->second.substr(dir->second.find_last_of('/') + 1);
  return name;
}

uint32_t TShellFolderInterface::GetAttributesOf(const TItemIdList& relative) const {
  const TItemIdList absolute = JoinItemIdLists(FAbsolute, relative);
  const auto payloads = ItemIdPayloads(absolute);
  if (!payloads) return 0;
  // Virtual nodes, "/" among them, are answered without touching the disk and get no rename, move
  // or delete bits. Only those with a path can take drops.
  if (payloads->empty() || payloads->back()[0] == kVirtual) {
    const std::string path = SHGetPathFromIDList(absolute, FPlaces);
    uint32_t bits = SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
    if (!path.empty()) bits |= SFGAO_FILESYSTEM | SFGAO_DROPTARGET;
    return bits;
  }
  const std::string path = SHGetPathFromIDList(absolute, FPlaces);
  const auto data = ShellFindData(path);
  if (!data) return 0;
  uint32_t bits = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK | SFGAO_CANRENAME | SFGAO_CANDELETE |
                  SFGAO_HASPROPSHEET;
  // SFGAO_HASSUBFOLDER is set for every directory without looking inside, which saves a directory
  // read per item; a folder that has it may turn out to hold no subfolders.
  if (data->Directory) bits |= SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR | SFGAO_DROPTARGET;
  if (data->Hidden) bits |= SFGAO_HIDDEN;
  if (data->ReadOnly) bits |= SFGAO_READONLY;
  if (data->Link) bits |= SFGAO_LINK;
  return bits;
}

// Compares the shown names, so the order agrees with what the user sees even where
// CleanDisplayName changed a name.
int TShellFolderInterface::CompareIDs(const TItemIdList& a, const TItemIdList& b) const {
  return CompareShellNames(GetDisplayNameOf(a, SHGDN_INFOLDER), GetDisplayNameOf(b, SHGDN_INFOLDER));
}

std::optional<TItemIdList> TShellFolderInterface::SetNameOf(const TItemIdList& relative,
                                                            const std::string& newName) const {
  const std::string payload = OnlyPayload(relative);
  // Only a single path segment can be renamed; virtual nodes and lists of several items are
  // refused before the disk is touched.
  if (payload.empty() || payload[0] != kSegment) return std::nullopt;
  if (newName.empty() || newName == "." || newName == ".." || newName.find('/') != std::string::npos)
    return std::nullopt;
  const std::string folder = Path();
  if (folder.empty()) return std::nullopt;
  // The root already ends in a slash, so adding another would give "//name".
  const std::string base = folder == "/" ? folder : folder + "/";
  const std::string target = base + newName;
  struct stat s {};
  // rename would silently replace an existing file, so a taken name is refused first. lstat also
  // finds a link without a target, which stat would miss. Renaming an item to its present name is
  // refused by the same test.
  if (lstat(target.c_str(), &s) == 0) return std::nullopt;
  if (std::rename((base + payload.substr(1)).c_str(), target.c_str()) != 0) return std::nullopt;
  // Only the relative list is renewed; absolute lists that contain the old name still hold it and
  // must be rebuilt by their owner.
  return MakeItemIdList({std::string(1, kSegment) + newName});
}

std::unique_ptr<TShellFolderInterface> TShellFolderInterface::BindToObject(const TItemIdList& relative) const {
  // Attributes of 0 for an unreachable child lack the folder bit as well, so this one test covers
  // both cases.
  if (!(GetAttributesOf(relative) & SFGAO_FOLDER)) return nullptr;
  return std::make_unique<TShellFolderInterface>(JoinItemIdLists(FAbsolute, relative), FPlaces);
}

// ---- icons -------------------------------------------------------------------------------------

TShellIconKind ShellIconKindOf(const TItemIdList& absolute, const TShellPlaces& places) {
  const auto payloads = ItemIdPayloads(absolute);
  // A malformed list gets the desktop icon too, since it has no last item to judge by.
  if (!payloads || payloads->empty()) return sikDesktop;
  const std::string& last = payloads->back();
  if (last == "VComputer") return sikComputer;
  if (last == "V/") return sikDrive;
  if (last == "VHome") return sikHome;
  // Must come after the exact names above, which start with the same kind byte.
  if (last[0] == kVirtual) return sikFolder;
  const std::string path = SHGetPathFromIDList(absolute, places);
  if (IsDirectory(path)) {
    // Only a folder can be a device's mount point; the kernel's table is read for folders alone,
    // not for each of a folder's thousands of files.
    if (payloads->size() > 2 && (*payloads)[0] == "VComputer") {
      // This comparison needs the path spelled as in the kernel's table. A mount point reached
      // through Home or a user folder keeps the plain folder icon.
      for (const std::string& mount : DeviceMounts())
        if (mount == path) return sikDrive;
    }
    return sikFolder;
  }
  // The last dot is sought in the whole path. For "/home/u.x/readme" the text is ".x/readme",
  // which matches no extension below, so the result is still sikFile.
  const std::string ext =
      LowerCase(path.substr(path.find_last_of('.') == std::string::npos ? path.size() : path.find_last_of('.')));
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".png" || ext == ".bmp" || ext == ".gif") return sikImage;
  if (ext == ".htm" || ext == ".html" || ext == ".txt" || ext == ".pdf") return sikDocument;
  return sikFile;
}

namespace {

// The icons, drawn by us in a 16-unit grid scaled to the list's size; 0 is transparent.
class TShellImageList final : public TImageListPictures {
 public:
  // Draws every kind up front, so DrawImage only copies pixels. FSize must be set before Draw
  // runs, because it gives the buffer size and the scale.
  explicit TShellImageList(int32_t size) : FSize(size) {
    for (int32_t kind = 0; kind < sikCount; ++kind)
      FIcons[static_cast<size_t>(kind)] = Draw(static_cast<TShellIconKind>(kind));
  }
  int32_t ImageWidth() const override { return FSize; }
  int32_t ImageHeight() const override { return FSize; }
  int32_t ImageCount() const override { return sikCount; }
  void DrawImage(HDC dc, int32_t index, int32_t x, int32_t y) override {
    if (index < 0 || index >= sikCount) return;
    const std::vector<COLORREF>& icon = FIcons[static_cast<size_t>(index)];
    // Pixels are stored row by row. A value of 0 is skipped so the background shows through, and
    // the marker bit is masked off before the colour reaches SetPixel.
    for (int32_t row = 0; row < FSize; ++row)
      for (int32_t col = 0; col < FSize; ++col)
        if (const COLORREF c = icon[static_cast<size_t>(row * FSize + col)])
          SetPixel(dc, x + col, y + row, c & 0xFFFFFF);
  }

 private:
  static constexpr COLORREF kOpaque = 0x1000000;  // marks a drawn pixel, so that black is not "transparent"
  // Red sits in the low byte, as COLORREF wants: Rgb(240, 200, 80) gives 0x150C8F0 with the marker
  // bit.
  static COLORREF Rgb(int r, int g, int b) { return kOpaque | static_cast<COLORREF>(r | (g << 8) | (b << 16)); }

  // A box in 16-unit coordinates [left, right) x [top, bottom), filled, with an outline colour.
  void Box(std::vector<COLORREF>& icon, int l, int t, int r, int b, COLORREF fill, COLORREF line) const {
    // One grid unit is 1 pixel at size 16 and 2 at size 32. The integer division means a size
    // should be a multiple of 16 to fill the whole image.
    const int s = FSize / 16;
    for (int y = t * s; y < b * s; ++y)
      for (int x = l * s; x < r * s; ++x) {
        // The outline is one unit thick and lies inside the box, so a box one or two units high or
        // wide is all outline and its fill never shows.
        const bool edge = y < t * s + s || y >= b * s - s || x < l * s + s || x >= r * s - s;
        icon[static_cast<size_t>(y * FSize + x)] = edge ? line : fill;
      }
  }

  std::vector<COLORREF> Draw(TShellIconKind kind) const {
    std::vector<COLORREF> icon(static_cast<size_t>(FSize * FSize), 0);
    const COLORREF dark = Rgb(64, 64, 64), paper = Rgb(255, 255, 255), folder = Rgb(240, 200, 80),
                   folderLine = Rgb(160, 120, 20), blue = Rgb(70, 110, 190), green = Rgb(80, 160, 90);
    switch (kind) {
      case sikFolder:
      case sikHome:
        Box(icon, 1, 3, 7, 6, folder, folderLine);
        // Later boxes paint over earlier ones, so the body covers the lower edge of the tab and
        // joins the two into one shape.
        Box(icon, 1, 5, 15, 14, folder, folderLine);
        if (kind == sikHome) Box(icon, 6, 8, 10, 12, blue, blue);
        break;
      case sikDesktop:
        Box(icon, 1, 2, 15, 12, blue, dark);
        Box(icon, 6, 12, 10, 15, dark, dark);
        break;
      case sikComputer:
        Box(icon, 2, 2, 14, 10, Rgb(180, 210, 240), dark);
        Box(icon, 1, 11, 15, 15, Rgb(200, 200, 200), dark);
        break;
      case sikDrive:
        Box(icon, 1, 6, 15, 12, Rgb(200, 200, 200), dark);
        Box(icon, 11, 8, 13, 10, green, green);
        break;
      case sikImage:
      case sikDocument:
      case sikFile:
      // Listed only to complete the switch; the constructor stops before this value.
      case sikCount:
        Box(icon, 3, 1, 13, 15, paper, dark);
        if (kind == sikImage) Box(icon, 5, 5, 11, 11, green, blue);
        // The loop runs for 4, 7 and 10, giving three lines of text on the page.
        if (kind == sikDocument)
          for (int line = 4; line < 13; line += 3) Box(icon, 5, line, 11, line + 1, blue, blue);
        break;
    }
    return icon;
  }

  int32_t FSize;
  std::array<std::vector<COLORREF>, sikCount> FIcons;
};

}  // namespace

HIMAGELIST ShellSystemImageList(bool small) {
  // The first call draws both sizes, whichever is asked for. Later calls return the same pointers,
  // and the lists are never deleted, so handles stay valid until the process ends.
  static auto* smallList = new TShellImageList(16);
  static auto* largeList = new TShellImageList(32);
  return small ? smallList : largeList;
}
