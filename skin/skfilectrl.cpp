/*
 * Turns dialog filters, masks and typed names into the answers a file dialog needs, and lists one
 * folder in a pair of linked controls. The combo box's Change hands the chosen entry's mask to the
 * list box; SetMask there rereads the folder and ends in the list box's own Change, which updates
 * the linked edit and fires OnChange. List box and combo box hold pointers to each other, so
 * SetFileList sets both sides, and the destructors and Notification clear them. The functions at
 * the top touch neither the disk nor the controls.
 */
#include "skin/skfilectrl.h"

#include <algorithm>

#include "platform/classlib/FileDialogs.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Forms.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Cuts the mask at each ";", trims the pieces and drops the blank ones, so "*.txt; ;*.log" gives
// two patterns. An empty mask is one blank piece and gives an empty list.
std::vector<std::string> Patterns(const std::string& mask) {
  std::vector<std::string> patterns;
  size_t at = 0;
  while (at <= mask.size()) {
    size_t end = mask.find(';', at);
    // The last piece runs to the end of the mask; at then becomes size + 1, which ends the loop.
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
  // A dot that opens the last part starts no extension: in "/home/.profile" start and dot are both
  // 6, so the answer is npos. In "/a.b/c" the only dot lies before start, with the same answer.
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
    // For the last mask next is npos, and substr then takes the whole rest; the empty rest that
    // follows holds no bar and ends the loop.
    entry.Mask = rest.substr(0, next);
    rest = next == std::string::npos ? std::string() : rest.substr(next + 1);
    entries.push_back(entry);
  }
  return entries;
}

// The corrected index goes back through the reference, so the caller's selection and the returned
// mask agree. Without entries the index is left as it was.
std::string FilterMask(const std::vector<TskFilterEntry>& entries, int32_t& itemIndex) {
  if (entries.empty()) return "*.*";
  // An index past the end is treated like a missing selection: with three entries both -1 and 7
  // become 2.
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
  // Looked for in the whole mask, not just its first pattern: "*.txt;*.*" gives no extension.
  if (mask.find(".*") != std::string::npos) return "";
  const std::vector<std::string> patterns = Patterns(mask);
  if (patterns.empty()) return "";
  const std::string& first = patterns.front();
  const size_t dot = first.find_last_of('.');
  if (dot == std::string::npos) return "";
  // Taken from the last dot, so "*.tar.gz" gives ".gz".
  const std::string ext = first.substr(dot);
  // A lone dot, or an extension such as ".t?t", names no single extension.
  if (ext.size() < 2 || ext.find_first_of("*?") != std::string::npos) return "";
  return ext;
}

std::string SavedFileName(const std::string& folder, const std::string& typed, const std::string& mask,
                          const std::string& defaultExt) {
  // One slash joins folder and name; a folder that already ends in one, such as the root, gets no
  // second.
  std::string path = !typed.empty() && typed[0] == '/'        ? typed
                     : folder.empty() || folder.back() == '/' ? folder + typed
                                                              : folder + "/" + typed;
  // The dot is looked for in the last part alone, so a folder named "v1.2" does not keep a plain
  // name from getting its extension.
  if (ExtensionDot(path) != std::string::npos) return path;
  const std::string ext = MaskExtension(mask);
  if (!ext.empty()) return path + ext;
  // defaultExt comes without its dot, while MaskExtension's result brings its own.
  return defaultExt.empty() ? path : path + "." + defaultExt;
}

std::string SwapMaskExtension(const std::string& typed, const std::string& mask) {
  const std::string ext = MaskExtension(mask);
  if (ext.empty() || typed.empty()) return typed;
  const size_t dot = ExtensionDot(typed);
  // With "*.log", "report.txt" and "report" both become "report.log", and ".profile" becomes
  // ".profile.log", since its dot counts as part of the name.
  return (dot == std::string::npos ? typed : typed.substr(0, dot)) + ext;
}

std::string NewFolderName(const std::string& base, int32_t counter) {
  return counter > 1 ? base + "(" + std::to_string(counter) + ")" : base;
}

// The direction is worked out while FColumn still holds the previous column, so the order of the
// two lines matters. Clicks on size, size, name give ascending, descending, ascending.
void TskRowOrder::ColumnClick(int32_t column) {
  FDescending = column == FColumn ? !FDescending : false;
  FColumn = column;
}

// Must stay a strict ordering, as std::stable_sort requires: two equal rows answer false both ways
// round.
bool TskRowOrder::Before(const TskFileRow& a, const TskFileRow& b) const {
  // Decided before FDescending is looked at, so folders stay on top in both directions.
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
  // Column 0 and any value without a case arrive here with order 0 and so sort by name.
  if (order == 0) order = AnsiCompareText(a.Name, b.Name);
  // Names that differ only in case get a fixed order from their bytes.
  if (order == 0) order = a.Name.compare(b.Name);
  // The direction also turns the tie-breaks round. Testing for > 0, rather than negating the
  // ascending answer, keeps equal rows from coming before each other.
  return FDescending ? order > 0 : order < 0;
}

void TskRowOrder::Sort(std::vector<TskFileRow>& rows) const {
  std::stable_sort(rows.begin(), rows.end(), [this](const TskFileRow& a, const TskFileRow& b) { return Before(a, b); });
}

void TskFolderHistory::Visit(const std::string& folder) {
  // Compared with the newest entry alone: visits to A, B, A stay three entries, and going back
  // from the last A leads to B.
  if (FFolders.empty() || FFolders.back() != folder) FFolders.push_back(folder);
}

// The folder shown is itself the last entry, so it takes two entries to have somewhere to go. The
// folder answered stays in the list as the new last one, and a Visit to it then adds nothing.
std::optional<std::string> TskFolderHistory::Back() {
  if (FFolders.size() < 2) return std::nullopt;
  FFolders.pop_back();
  return FFolders.back();
}

// ---- the file list box and the filter combo box ------------------------------------------------

namespace {

constexpr const char* SDefaultFilter = "All files (*.*)|*.*";

// Shows the hourglass from the 100th entry on and puts the old cursor back at the end.
class TListingCursor {
 public:
  // Runs on every way out of the listing, an exception included, so the hourglass cannot stay
  // behind.
  ~TListingCursor() {
    if (FSet) Screen->SetCursor(FOld);
  }
  void Entry(int32_t index) {
    // FSet also protects FOld: saving twice would record the hourglass as the cursor to put back.
    if (FSet || index < 100) return;
    FOld = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    FSet = true;
  }

 private:
  bool FSet = false;
  TCursor FOld = crDefault;
};

bool HasWildcards(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

// No folder is read here; CreateWnd does that once the window exists.
TskSkinFileListBox::TskSkinFileListBox(TComponent* owner) : TskSkinListBox(owner), FDirectory(GetCurrentDir()) {
  SetWidth(145);
  SetSorted(true);
}

TskSkinFileListBox::~TskSkinFileListBox() {
  if (FFilterCombo) FFilterCombo->FFileList = nullptr;
}

void TskSkinFileListBox::SetDirectory(const std::string& value) {
  if (AnsiLowerCase(value) == AnsiLowerCase(FDirectory)) return;
  // A value that does not start with the delimiter is taken from the folder shown: "docs" in
  // "/home" becomes "/home/docs".
  const std::string path =
      !value.empty() && value[0] == PathDelim ? value : IncludeTrailingPathDelimiter(FDirectory) + value;
  // Tested before FDirectory changes, so a failed call leaves the folder and its list as they
  // were.
  if (!DirectoryExists(path)) throw EInOutError("Directory not found: \"" + value + "\"", 3);
  FDirectory = ExcludeTrailingPathDelimiter(ExpandFileName(path));
  // When stripping the delimiter leaves nothing, the folder was the root.
  if (FDirectory.empty()) FDirectory = "/";
  ReadFileNames();
}

void TskSkinFileListBox::SetMask(const std::string& value) {
  if (value == FMask) return;
  FMask = value;
  ReadFileNames();
}

void TskSkinFileListBox::SetFileType(TskFileType value) {
  if (value == FFileType) return;
  FFileType = value;
  ReadFileNames();
}

void TskSkinFileListBox::SetFileEdit(TCustomEdit* value) {
  SetReference(FFileEdit, value);
  // Fills the new edit at once with the selected name or the mask; OnChange fires too, although
  // the selection has not moved.
  Change();
}

// Rebuilds the list with one search per pattern of the mask, then runs Change so that FLastIndex
// and the linked edit follow the new contents.
void TskSkinFileListBox::ReadFileNames() {
  if (!DirectoryExists(FDirectory)) throw EInOutError("Directory not found: \"" + FDirectory + "\"", 3);
  int32_t attributes = 0;
  // Bit i of the file type becomes attribute 1 << i, so skftDirectory, bit 4, gives 16. skftNormal
  // is no search attribute and is kept apart in normal.
  for (int bit = skftReadOnly; bit <= skftArchive; ++bit)
    if (FFileType & (1u << bit)) attributes |= 1 << bit;
  const bool normal = (FFileType & FileAttrBit(skftNormal)) != 0;
  TListingCursor cursor;
  Items()->BeginUpdate();
  Items()->Clear();
  size_t at = 0;
  while (at <= FMask.size()) {
    size_t end = FMask.find(';', at);
    if (end == std::string::npos) end = FMask.size();
    const std::string pattern = Trim(FMask.substr(at, end - at));
    // Moves on before the test for a blank pattern; otherwise continue would meet the same piece
    // for ever.
    at = end + 1;
    if (pattern.empty()) continue;
    TSearchRec found;
    for (int32_t r = FindFirst(IncludeTrailingPathDelimiter(FDirectory) + pattern, attributes, found); r == 0;
         r = FindNext(found)) {
      // The requested attributes widen a search and do not narrow it, so plain files turn up as
      // well. Without skftNormal an entry stays only if it has one of those attributes.
      if (!normal && (found.Attr & attributes) == 0) continue;
      const bool folder = (found.Attr & faDirectory) != 0;
      cursor.Entry(Items()->Add(folder ? "[" + found.Name + "]" : found.Name));
    }
    FindClose(found);
  }
  Items()->EndUpdate();
  Change();
}

std::string TskSkinFileListBox::GetFileName() {
  const int32_t index = ItemIndex();
  if (index < 0) return "";
  return IncludeTrailingPathDelimiter(FDirectory) + Items()->Strings(index);
}

// The steps build on each other: the folder is changed first, because the name is then looked up
// in it, and a selection is made only in the list that this folder and the mask produced.
void TskSkinFileListBox::SetFileName(const std::string& path) {
  if (path.empty() || AnsiLowerCase(GetFileName()) == AnsiLowerCase(path)) return;
  std::string folder, name;
  // A text wholly in brackets is a folder to show, the form in which the list holds folders; no
  // name is left to select.
  if (path.size() >= 2 && path.front() == '[' && path.back() == ']') {
    folder = path.substr(1, path.size() - 2);
  } else {
    const size_t slash = path.find_last_of(PathDelim);
    // A slash at position 0 gives "/", since an empty folder here means staying where the list is.
    folder = slash == std::string::npos ? "" : (slash == 0 ? "/" : path.substr(0, slash));
    name = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  if (!folder.empty()) SetDirectory(folder);
  // A name that is neither a pattern nor a file is a folder to go into.
  if (!name.empty() && !HasWildcards(name) && !FileExists(IncludeTrailingPathDelimiter(FDirectory) + name) &&
      DirectoryExists(IncludeTrailingPathDelimiter(FDirectory) + name)) {
    SetDirectory(name);
    name.clear();
  }
  if (name.empty()) return;
  if (HasWildcards(name)) {
    SetMask(name);
    return;
  }
  SetItemIndex(Items()->IndexOf(name));
  // The file is there but the mask keeps it out of the list. Its own name becomes the mask, and
  // the reread list can then select it.
  if (ItemIndex() < 0 && FileExists(IncludeTrailingPathDelimiter(FDirectory) + name)) {
    SetMask(name);
    SetItemIndex(Items()->IndexOf(name));
  }
  Change();
}

void TskSkinFileListBox::CreateWnd() {
  TskSkinListBox::CreateWnd();
  ReadFileNames();
}

void TskSkinFileListBox::Change() {
  // Remembered before the edit and OnChange are served; ListBoxClick compares with it to tell
  // whether a click moved the selection.
  FLastIndex = ItemIndex();
  if (FFileEdit) {
    FFileEdit->SetText(FLastIndex >= 0 ? Items()->Strings(FLastIndex) : FMask);
    FFileEdit->SelectAll();
  }
  if (OnChange) OnChange(this);
}

void TskSkinFileListBox::ListBoxClick() {
  TskSkinListBox::ListBoxClick();
  if (ItemIndex() != FLastIndex) Change();
}

void TskSkinFileListBox::Notification(TComponent* component, TOperation operation) {
  TskSkinListBox::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FFileEdit) FFileEdit = nullptr;
  if (component == FFilterCombo) FFilterCombo = nullptr;
}

TskSkinFilterComboBox::TskSkinFilterComboBox(TComponent* owner) : TskSkinComboBox(owner), FFilter(SDefaultFilter) {
  BuildLists();
}

TskSkinFilterComboBox::~TskSkinFilterComboBox() {
  if (FFileList) FFileList->FFilterCombo = nullptr;
}

void TskSkinFilterComboBox::SetFilter(const std::string& value) {
  if (AnsiLowerCase(value) == AnsiLowerCase(FFilter)) return;
  FFilter = value;
  // The masks must be rebuilt before Change, which reads them through GetMask.
  BuildLists();
  Change();
}

// Entry i of the items and FMasks[i] belong together, so both lists are cleared and filled in
// step.
void TskSkinFilterComboBox::BuildLists() {
  Items()->Clear();
  FMasks.clear();
  for (const TskFilterEntry& entry : FilterEntries(FFilter)) {
    Items()->Add(entry.Description);
    FMasks.push_back(entry.Mask);
  }
  if (!FMasks.empty()) ListBox()->SetItemIndex(0);
}

std::string TskSkinFilterComboBox::GetMask() {
  if (FMasks.empty()) return "*.*";
  if (ItemIndex() < 0) ListBox()->SetItemIndex(static_cast<int32_t>(FMasks.size()) - 1);
  // Clamped at both ends, so a selection of -1 or past the last mask cannot index outside FMasks.
  const int32_t index = std::min(ItemIndex(), static_cast<int32_t>(FMasks.size()) - 1);
  return FMasks[static_cast<size_t>(std::max(index, 0))];
}

// The old list box loses its pointer to this combo box before FFileList is replaced. The mask is
// not handed over here; the next Change does that.
void TskSkinFilterComboBox::SetFileList(TskSkinFileListBox* value) {
  if (FFileList) FFileList->FFilterCombo = nullptr;
  SetReference(FFileList, value);
  if (FFileList) FFileList->FFilterCombo = this;
}

void TskSkinFilterComboBox::Change() {
  // Runs before the inherited Change, so the list already shows the new mask by then.
  if (FFileList) FFileList->SetMask(GetMask());
  TskSkinComboBox::Change();
}

void TskSkinFilterComboBox::Notification(TComponent* component, TOperation operation) {
  TskSkinComboBox::Notification(component, operation);
  if (operation == opRemove && component == FFileList) FFileList = nullptr;
}

const TPropertyTable& TskSkinFileListBox::StaticProperties() {
  using C = TskSkinFileListBox;
  // The names must keep the order of TskFileAttr, because bit i takes the i-th name. The default
  // given matches the initial value of FFileType.
  static const TPropertyTable table = TPropertyTable(&TskSkinCustomListBox::StaticProperties())
                                          .String<C>("Mask", &C::Mask, &C::SetMask)
                                          .Set<C>("FileType", &C::FileType, &C::SetFileType,
                                                  {"skftReadOnly", "skftHidden", "skftSystem", "skftVolumeID",
                                                   "skftDirectory", "skftArchive", "skftNormal"},
                                                  FileAttrBit(skftNormal))
                                          .Reference<C, TCustomEdit>("FileEdit", &C::FileEdit, &C::SetFileEdit)
                                          .Event<C>("OnChange", &C::OnChange);
  return table;
}

const TPropertyTable& TskSkinFilterComboBox::StaticProperties() {
  using C = TskSkinFilterComboBox;
  static const TPropertyTable table = TPropertyTable(&TskSkinCustomComboBox::StaticProperties())
                                          .String<C>("Filter", &C::Filter, &C::SetFilter)
                                          .Reference<C, TskSkinFileListBox>("FileList", &C::FileList, &C::SetFileList);
  return table;
}

void RegisterFileCtrlClasses() { RegisterClasses<TskSkinFileListBox, TskSkinFilterComboBox>(); }
