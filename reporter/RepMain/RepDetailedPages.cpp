// The pages of the expanded detailed dialog: General, Assembler and CPU as coloured rich text,
// Call Stack, Modules and Processes as owner-drawn lists whose column widths each user keeps
// in "ZuroriZod.ini", with the call stack's thread and leak groups opened and closed by signs.
#include "reporter/RepMain/RepDetailedPages.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Mailslots.h"
#include "platform/runtime/Modules.h"
#include "platform/runtime/Processes.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/DCGuards.h"
#include "platform/user/ReportControls.h"
#include "reporter/RepMain/RepDetailedDialog.h"
#include "reporter/RepMain/RepDetailedRtf.h"
#include "reporter/RepMain/RepDialogs.h"
#include "reporter/RepMain/RepListViewItems.h"
#include "reporter/RepMain/RepLookup.h"
#include "reporter/RepMain/RepModuleInfo.h"
#include "reporter/RepMain/RepRegistry.h"
#include "reporter/RepMain/RepReport.h"
#include "reporter/RepMain/RepReportText.h"
#include "reporter/RepMain/RepStartup.h"
#include "reporter/RepMain/RepSystemFacts.h"
#include "reporter/RepMain/RepUtilities.h"

// ---- The pages ----

namespace {

// Control ids that the rich-text pages and the list pages have in common, so SetHeading and
// PageColours serve both kinds.
constexpr int kHeadingItem = 102, kContentItem = 103;

std::string Text(int32_t index) { return ReportOptions().GetExpandedText(index); }

// A column's width when the user has kept none. This program's addresses and handles have 16
// digits, which no fixed width fits in every font: those columns are measured (kAddressWidth,
// kIndentedAddressWidth for rows that nested groups indent).
constexpr int32_t kAddressWidth = -1, kIndentedAddressWidth = -2;

// Heading is an index for Text(), Key the name in the "Coordinates" section, and Width a default
// in pixels or one of the two negative markers. Align 1 puts the text to the right, anything else
// to the left.
struct TColumnDef {
  int32_t Heading;
  const char* Key;
  int32_t Width;
  int Align;
};

// The order is a contract: AddCallStackRows fills its cells in it, and ActivateSourceRow reads
// cells 0 and 2 to 5 by number.
const TColumnDef kStackColumns[] = {{92, "Col0", kIndentedAddressWidth, 0},
                                    {93, "Col1", 92, 0},
                                    {94, "Col2", 126, 0},
                                    {95, "Col3", 126, 0},
                                    {96, "Col4", 200, 0},
                                    {97, "Col5", 61, 1}};
// Modified and Path keep their widths under each other's keys.
const TColumnDef kModuleColumns[] = {{126, "ColMod0", kAddressWidth, 0},
                                     {127, "ColMod1", 96, 0},
                                     {128, "ColMod2", 175, 0},
                                     {129, "ColMod3", 50, 1},
                                     {130, "ColMod4", 54, 1},
                                     {131, "ColMod6", 80, 0},
                                     {132, "ColMod5", 712, 0}};
// Same order as the cells of AddProcessRows; a column moved here has to move there too.
const TColumnDef kProcessColumns[] = {{133, "ColPro0", 48, 0}, {134, "ColPro1", 134, 0}, {135, "ColPro2", 232, 0},
                                      {136, "ColPro3", 56, 1}, {137, "ColPro4", 57, 1},  {138, "ColPro5", 47, 1},
                                      {139, "ColPro6", 52, 1}, {140, "ColPro7", 330, 0}};

// The one page that exists at a time.
TListViewItems* gPageRows = nullptr;
// Set while a page is being created and read again when it is destroyed, so a page must be gone
// before the next one calls UseColumns; otherwise its widths would be saved under the other page's
// keys.
const TColumnDef* gColumns = nullptr;
size_t gColumnCount = 0;

// The array's length is deduced from the argument, so the pointer and the count cannot disagree.
template <size_t N>
void UseColumns(const TColumnDef (&columns)[N]) {
  gColumns = columns;
  gColumnCount = N;
}

void SetHeading(HWND page, int32_t text) {
  SetDlgItemText(page, kHeadingItem, Text(text).c_str());
  SendMessage(GetDlgItem(page, kHeadingItem), WM_SETFONT, reinterpret_cast<WPARAM>(ReporterDialogs().DialogBodyFont),
              FALSE);
}

// A dialog procedure answers the WM_CTLCOLOR messages with the brush itself as its return value;
// FALSE leaves the colours to the default handling.
INT_PTR PageColours(HWND page, UINT msg, WPARAM wParam, LPARAM lParam, bool richText) {
  HDC dc = reinterpret_cast<HDC>(wParam);
  if (msg == WM_CTLCOLORDLG) return OwnLookOn() ? reinterpret_cast<INT_PTR>(DetailedDialogBrush()) : FALSE;
  // The text control stays black on white whatever OwnLookOn says, matching the background that
  // RichTextPage gives it.
  if (richText && reinterpret_cast<HWND>(lParam) == GetDlgItem(page, kContentItem)) {
    SetBkMode(dc, OPAQUE);
    SetTextColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<INT_PTR>(DetailedWhiteBrush());
  }
  if (reinterpret_cast<HWND>(lParam) == GetDlgItem(page, kHeadingItem)) {
    // Transparent text lets the dialog's brush show behind the heading instead of a box in the
    // device context's background colour.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    return OwnLookOn() ? reinterpret_cast<INT_PTR>(DetailedDialogBrush()) : FALSE;
  }
  return FALSE;
}

TRtfLook PageLook(HWND page) {
  TReporterDialogs& d = ReporterDialogs();
  TRtfLook look;
  look.Charset = GetDefaultCharset();
  look.FaceName = d.DialogFixedFace;
  look.FontSize = d.DialogFontSize;
  // CpuTabRtf splits its titles at column 37 and sets a tab stop at this width times 15, so the
  // measure is 37 characters of the page's fixed font. With characters 7 pixels wide it is 259,
  // and the stop lies at 3885.
  look.TitleColumnWidth = TextWidth(page, d.DialogFixedFont, std::string(37, '-'));
  return look;
}

// A page is created with the report its dialog shows as its parameter.
const TReport& PageReport(LPARAM initParam) { return *reinterpret_cast<const TReport*>(initParam); }

// Body of the three rich-text pages: `text` picks the report's member to show and `build` colours
// it. The report can be taken from lParam in WM_INITDIALOG only; in other messages lParam means
// something else.
INT_PTR RichTextPage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam, int32_t heading,
                     std::string (*build)(const std::string&, const TRtfLook&), std::string TReport::*text) {
  if (IsUserActivity(msg, true)) ResetAutoClose();
  switch (msg) {
    case WM_INITDIALOG: {
      HWND edit = GetDlgItem(page, kContentItem);
      SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(ReporterDialogs().DialogFixedFont), FALSE);
      // The built string is a temporary, which is enough because RichEditSetRtf streams it in
      // through SendMessage and is done with it on return.
      RichEditSetRtf(edit, build(PageReport(lParam).*text, PageLook(page)));
      RichEditSetBackground(edit, RGB(255, 255, 255));
      SetHeading(page, heading);
      // FALSE keeps the dialog manager from moving the keyboard focus to a control of the page.
      return FALSE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      return PageColours(page, msg, wParam, lParam, true);
    default:
      return FALSE;
  }
}

// The default width of a column of 16-digit addresses in the list's font, with room for the
// indent of a nested group's rows when `indented`.
int32_t AddressColumnWidth(HWND list, bool indented) {
  // A null window stands for the whole screen, which is enough for measuring text.
  TWindowDC screen(nullptr);
  // WM_GETFONT gives null for a control that was never given a font, hence the stock font below.
  // ListPage sets the list's font before it adds columns, so the measure fits the font the rows
  // use.
  HFONT font = reinterpret_cast<HFONT>(SendMessage(list, WM_GETFONT, 0, 0));
  TSelectedObject selected(screen, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  // Hexadecimal: the letters count as digits, and are wider than the figures in most faces.
  int32_t widest = 0;
  for (const char digit : std::string("0123456789ABCDEF")) {
    SIZE size{};
    GetTextExtentPoint32(screen, &digit, 1, &size);
    widest = std::max(widest, static_cast<int32_t>(size.cx));
  }
  // Stays 0 for a column without nested groups. With a widest digit of 7 pixels the result is then
  // 20 + 0 + 16 * 7 + 2 = 134.
  int32_t indent = 0;
  // Called for the width it stores in `indent`; its return value is not needed here.
  if (indented) IndentBlanks(screen, indent);
  // The row's picture and its margin before the text, 2 pixels after it (as the rows draw).
  return 20 + indent + 16 * widest + 2;
}

void AddColumns(HWND list) {
  for (size_t i = 0; i < gColumnCount; ++i) {
    const TColumnDef& c = gColumns[i];
    // The column structure takes a pointer to writable text, so the heading is a local copy that
    // lives until the insert message has returned.
    std::string heading = Text(c.Heading);
    LVCOLUMN column;
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = c.Align == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    // A negative width is a marker, not a size: it is replaced by a measured one before anything
    // is read or stored.
    const int32_t width = c.Width >= 0 ? c.Width : AddressColumnWidth(list, c.Width == kIndentedAddressWidth);
    // The default is given twice: as text for a key that is absent, and as a number for a stored
    // value that does not parse.
    column.cx = StrToIntDef(ReadIniString(kDialogIniFile, "Coordinates", c.Key, std::to_string(width)), width);
    column.pszText = heading.data();
    column.iSubItem = static_cast<int>(i);
    SendMessage(list, LVM_INSERTCOLUMN, i, reinterpret_cast<LPARAM>(&column));
  }
}

// Counterpart of AddColumns, with the same keys. It asks the control for the widths, so the list
// window must still exist.
void SaveColumns(HWND list) {
  for (size_t i = 0; i < gColumnCount; ++i)
    WriteIniString(kDialogIniFile, "Coordinates", gColumns[i].Key,
                   std::to_string(SendMessage(list, LVM_GETCOLUMNWIDTH, i, 0)));
}

// Walks the stack once and puts a header row before each run of items that belong together.
// Without a stack the page stays empty.
void AddCallStackRows(const TReport& r) {
  const TZuroriZodStackList* stack = r.CurrentCallStack.get();
  if (!stack) return;
  bool first = true;
  uint32_t thread = 0;
  uint8_t live = 0;
  for (int32_t k = 0; k < stack->Count(); ++k) {
    const TCallStackItem& item = stack->Items(k);
    if (!StackItemListed(item, ReportOptions())) continue;
    // Leaves these items out even though StackItemListed accepted them, unless they are exception
    // items.
    if (!item.ExceptionItem && item.Module && item.Module->ModuleKind == 1 && item.DetailLevel == 3) continue;
    // Compared with the last item that got a row, since skipped items never reach the assignments
    // at the end of the loop. An item with ExceptionItem 1 opens a group of its own even when
    // thread and LiveStack are unchanged.
    if (first || item.ThreadId != thread || item.LiveStack != live || item.ExceptionItem == 1) {
      // An empty row without a picture sets a LiveStack 1 group apart from the one before; the
      // first group needs none.
      if (!first && item.LiveStack == 1) gPageRows->AddRow(std::vector<std::string>(6), "", false, 0, -1);
      // The header's cells are empty and its text is passed separately. The number combines both
      // flags: LiveStack 1 alone gives 1, ExceptionItem 1 alone gives 2, both give 3.
      gPageRows->AddRow(std::vector<std::string>(6), StackGroupHeader(item, false), true,
                        item.LiveStack + 2 * item.ExceptionItem, -1);
    }
    // Picture 3 stands for detail level 4 and for module kinds above 3. Otherwise kinds 0 and 3
    // take picture 0, kind 1 takes 2 and kind 2 takes 1; an item without a module counts as kind
    // 0.
    int32_t bmp = 3;
    if (item.DetailLevel != 4) {
      const uint8_t kind = item.Module ? item.Module->ModuleKind : 0;
      bmp = kind == 0 || kind == 3 ? 0 : kind == 1 ? 2 : kind == 2 ? 1 : 3;
    }
    const std::string module = item.DetailLevel == 0 || !item.Module ? "" : ExtractFileName(item.Module->Name);
    // Padded to 16 digits, the length AddressColumnWidth allows for and ActivateSourceRow parses
    // back.
    gPageRows->AddRow({IntToHex(static_cast<int64_t>(item.Address), 16), module, item.UnitName, item.ClassName,
                       item.ProcedureName, LineCellText(item)},
                      "", false, 0, bmp);
    thread = item.ThreadId;
    live = item.LiveStack;
    first = false;
  }
}

// The program's picture for a program file (no extension here), the library's for the rest:
// this system has no packages.
int32_t ModuleBitmapKind(const std::string& name) {
  // Upper case makes the comparison ignore case: "tool.exe" and "tool" give 2, "tool.dll" gives 0.
  const std::string ext = UpperCase(ExtractFileExt(name));
  return ext.empty() || ext == ".EXE" ? 2 : 0;
}

// The rows come from the module registry; the report parameter is there only to match the
// signature ListPage calls.
void AddModuleRows(const TReport&) {
  TZuroriZodModulesList* modules = ModulesRegistry();
  if (!modules) return;
  for (int32_t i = 0; i < modules->Count(); ++i) {
    const TZuroriZodModuleInfo* m = modules->Items(i);
    gPageRows->AddRow({IntToHex(static_cast<int64_t>(m->Handle), 16), ExtractFileName(m->Name), m->Description,
                       VersionPrefixText(m->Version), SizeInKbText(m->Size), ReportDateText(m->FileWriteTime),
                       DisplayPathText(m->Name)},
                      "", false, 0, ModuleBitmapKind(m->Name));
  }
}

// Reads the process registry, not the report, and gives each row picture 2.
void AddProcessRows(const TReport&) {
  const TZuroriZodProcessesList* processes = ProcessesRegistry();
  if (!processes) return;
  for (const TZuroriZodProcessInfo& p : *processes)
    gPageRows->AddRow({std::to_string(p.ProcessId), ExtractFileName(p.Name), p.Description,
                       VersionPrefixText(p.Version), SizeInKbText(p.Memory), PriorityClassText(p.Priority),
                       ThreadCountText(p.ThreadCount), DisplayPathText(p.Name)},
                      "", false, 0, 2);
}

// Body of the three list pages. `setColumns` chooses the column table and `addRows` fills the
// list; both run only in WM_INITDIALOG, in that order.
INT_PTR ListPage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam, int32_t heading, void (*setColumns)(),
                 void (*addRows)(const TReport&)) {
  if (IsUserActivity(msg, true)) ResetAutoClose();
  HWND list = GetDlgItem(page, kContentItem);
  switch (msg) {
    case WM_INITDIALOG:
      // Has to come before AddColumns, which reads the table chosen here.
      setColumns();
      // Normally null already, as WM_DESTROY leaves it, and deleting null does nothing.
      delete gPageRows;
      gPageRows = new TListViewItems(list);
      // Must precede AddColumns, which measures address columns in the list's current font.
      SendMessage(list, WM_SETFONT, reinterpret_cast<WPARAM>(ReporterDialogs().DialogListFont), FALSE);
      SetHeading(page, heading);
      AddColumns(list);
      SendMessage(list, LVM_SETTEXTBKCOLOR, 0, RGB(255, 255, 255));
      SendMessage(list, LVM_SETBKCOLOR, 0, RGB(255, 255, 255));
      SendMessage(list, LVM_SETTEXTCOLOR, 0, RGB(0, 0, 0));
      // The first value is the mask of styles to change, so other extended styles stay as they
      // are.
      SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
      // Painting is off while the rows go in, so a long list is drawn once and not after each
      // insertion.
      SendMessage(list, WM_SETREDRAW, FALSE, 0);
      addRows(PageReport(lParam));
      SendMessage(list, WM_SETREDRAW, TRUE, 0);
      return FALSE;
    case WM_DRAWITEM:
      // The list can ask for drawing while no rows object exists; the message still counts as
      // handled.
      if (gPageRows) gPageRows->DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_DESTROY:
      delete gPageRows;
      // Null makes later draw and notify messages skip the rows that were just deleted.
      gPageRows = nullptr;
      // A parent gets WM_DESTROY before its child windows are destroyed, so the list can still
      // report its widths.
      SaveColumns(list);
      return FALSE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      // Only the heading and the dialog are coloured here; the list got its colours by messages at
      // creation.
      return PageColours(page, msg, wParam, lParam, false);
    default:
      return FALSE;
  }
}

// Returns at most 255 characters, as the control ends the text with a NUL inside the buffer. The
// buffer starts zeroed, so it reads as empty if nothing is written.
std::string CellText(HWND list, int32_t row, int32_t column) {
  char text[256] = {};
  LVITEM item;
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessage(list, LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return Trim(text);
}

// A row with a line: its position goes to the development environment; false for any other row.
bool ActivateSourceRow(HWND list, int32_t row) {
  // Column 5 holds the line. Group headers and separator rows are added with empty cells, so they
  // end here.
  const std::string lineCell = CellText(list, row, 5);
  if (lineCell.empty()) return false;
  std::string line, offset;
  LineCellPosition(lineCell, line, offset);
  int64_t address = 0;
  // The "$" prefix marks the cell as hexadecimal, as in "$0000000000401000". If the cell does not
  // parse, or no module is found, the compile date sent is 0.
  const TZuroriZodModuleInfo* module = TryStrToInt64("$" + CellText(list, row, 0), address)
                                           ? GetModuleInfoOfAddress(static_cast<uintptr_t>(address))
                                           : nullptr;
  SendSourcePositionToIde(line, CellText(list, row, 2), CellText(list, row, 3), module ? module->CompileDate : 0,
                          offset, CellText(list, row, 4));
  // True means the row had a line cell, not that the message arrived.
  return true;
}

}  // namespace

TIdeSourceRecord IdeSourceRecord(const std::string& line, const std::string& unit, const std::string& className,
                                 double compileDate, const std::string& offset, const std::string& procedure) {
  // Zeroed first: this supplies the NUL after each name, fills the unused bytes and leaves the
  // first 90 bytes empty.
  TIdeSourceRecord record{};
  auto put = [&record](size_t at, const std::string& text) {
    // Stops at 89 bytes, so a longer name cannot overwrite its own terminator or the next field.
    std::memcpy(record.data() + at, text.data(), std::min<size_t>(text.size(), 89));
  };
  put(90, unit);
  put(180, className);
  put(270, procedure);
  const int32_t lineNumber = StrToIntDef(Trim(line), 0);
  // An absent offset and one that does not parse both become -1, which keeps them apart from a
  // real offset of 0.
  const int32_t offsetNumber = StrToIntDef(Trim(offset.empty() ? "-1" : offset), -1);
  // The numbers follow the four 90-byte fields: 4 bytes at 360, 4 at 364 and 8 at 368, which ends
  // exactly at kIdeSourceRecordSize, 376. They are copied in the machine's own byte order.
  std::memcpy(record.data() + 360, &lineNumber, 4);
  std::memcpy(record.data() + 364, &offsetNumber, 4);
  std::memcpy(record.data() + 368, &compileDate, 8);
  return record;
}

void SendSourcePositionToIde(const std::string& line, const std::string& unit, const std::string& className,
                             double compileDate, const std::string& offset, const std::string& procedure) {
  if (Trim(line).empty()) return;
  SendToIdeMailslot("ZuroriZod", IdeSourceRecord(line, unit, className, compileDate, offset, procedure));
}

void SendToIdeMailslot(const std::string& name, const TIdeSourceRecord& record) {
  // The process that started this one is the candidate; it counts only if it shows the
  // environment's window.
  uint32_t ide = GetParentProcessId();
  if (ProcessHasIdeWindow(ide)) {
    // The environment may bring its editor to the front, where the system lets a process allow it.
    const TLoadedLibrary user32("user32.dll");
    // Looked up at run time and skipped when the entry is absent. It comes before the write so
    // that the permission is in place when the environment reacts to the message.
    if (const auto allow = user32.Entry<BOOL (*)(DWORD)>("AllowSetForegroundWindow")) allow(ide);
  } else {
    // With no environment as parent the slot name ends in 0, as in "ZuroriZod0"; with parent 1234
    // it is "ZuroriZod1234".
    ide = 0;
  }
  WriteMailslot("\\\\.\\mailslot\\" + name + std::to_string(ide), record.data(), record.size());
}

// The number is the heading's text index; the builder and the member pointer are all that
// distinguishes the three rich-text pages.
INT_PTR GeneralTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RichTextPage(page, msg, wParam, lParam, 6, GeneralTabRtf, &TReport::ReportHeaderText);
}

INT_PTR AssemblerTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RichTextPage(page, msg, wParam, lParam, 14, AssemblerTabRtf, &TReport::ReportAssemblerText);
}

INT_PTR CpuTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RichTextPage(page, msg, wParam, lParam, 16, CpuTabRtf, &TReport::ReportCpuText);
}

// A lambda without captures converts to the plain function pointer ListPage expects, and lets
// UseColumns deduce the table's length.
INT_PTR ModulesTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ListPage(
      page, msg, wParam, lParam, 10, [] { UseColumns(kModuleColumns); }, AddModuleRows);
}

INT_PTR ProcessesTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ListPage(
      page, msg, wParam, lParam, 12, [] { UseColumns(kProcessColumns); }, AddProcessRows);
}

// Handles the list's clicks and activations itself and leaves the rest to ListPage. The check for
// gPageRows keeps out notifications that arrive before the rows exist or after they are deleted.
INT_PTR CallStackTabProc(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY && gPageRows) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    HWND list = GetDlgItem(page, kContentItem);
    if (hdr->hwndFrom == list && (hdr->code == NM_CLICK || hdr->code == LVN_ITEMACTIVATE)) {
      // These notifications return before ListPage could reset the timer, so it is done here.
      ResetAutoClose();
      // Searching from -1 finds the first selected row; the result is -1 when nothing is selected,
      // for instance after a click below the last row.
      const int row = static_cast<int>(SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
      if (row >= 0) {
        POINT p;
        // ToggleRow gets the pointer's position in the list's own coordinates, so the screen
        // position has to be converted first.
        GetCursorPos(&p);
        ScreenToClient(list, &p);
        // Activating a row with a source line sends its position to the development
        // environment; activating a group's header opens or closes it, and a click does so on
        // its sign.
        if (hdr->code == NM_CLICK || !ActivateSourceRow(list, row)) gPageRows->ToggleRow(row, p, hdr->code == NM_CLICK);
      }
      return TRUE;
    }
  }
  return ListPage(
      page, msg, wParam, lParam, 8, [] { UseColumns(kStackColumns); }, AddCallStackRows);
}
