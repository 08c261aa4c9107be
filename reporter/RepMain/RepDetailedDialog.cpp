// The detailed exception dialog: compact, it shows the message, the push buttons and the send,
// screenshot and clipboard check boxes; expanded (Details), it is a sizeable window whose tab
// control shows the report's pages. Its geometry and the user's last send and screenshot
// choices carry over to later reports.
#include "reporter/RepMain/RepDetailedDialog.h"

#include <algorithm>

#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "platform/shell/ShellApi.h"
#include "platform/user/DCGuards.h"
#include "platform/user/ReportControls.h"
#include "reporter/RepMain/RepDetailedPages.h"
#include "reporter/RepMain/RepDialogs.h"
#include "reporter/RepMain/RepEvents.h"
#include "reporter/RepMain/RepPipeline.h"
#include "reporter/RepMain/RepReport.h"

namespace {

constexpr UINT_PTR kPaintCheckTimer = 1;
// The ids from kOkButton to kHelpButton must stay consecutive, because InitDialog sets their fonts
// by counting from the first to the last.
constexpr int kMessageItem = 101, kOkButton = 102, kActionButton = 103, kDetailsButton = 104, kHelpButton = 105,
              kTabControl = 1000, kFrameItem = 2000, kSendBox = 3000, kScreenshotBox = 4000, kCopyBox = 5000;
constexpr const char* kSection = "Coordinates";

// State of the one dialog on screen. InitDialog resets it as a whole, and OnDetailedDestroy frees
// the bitmap, the brushes and the tab page it holds, so a second dialog may not open while one is
// up.
struct TDetailed {
  // CheckRowHeight is the strip below the push buttons: 0, 20 or 34 pixels. Layout subtracts it
  // from the client height, and the stored height leaves it out.
  int CheckRowHeight = 0, ButtonWidth = 75;
  RECT Link{0, 0, 0, 0};
  // Set by the mouse-move handler and read by the click handler, which makes no hit test of its
  // own.
  bool LinkHot = false;
  HBITMAP ErrorBitmap = nullptr;
  int ErrorWidth = 0, ErrorHeight = 0;
  HBRUSH DialogBrush = nullptr, WhiteBrush = nullptr;
  // A SavedWidth of 0 means that no expanded size has been recorded, so nothing is stored.
  // ShowState holds a show command: 1 normal, 3 maximised, 6 minimised.
  int SavedWidth = 0, SavedHeight = 0, SavedLeft = 0, SavedTop = 0, ShowState = 1;
  HWND CurrentTabPage = nullptr;
};
TDetailed gDd;

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The count must exceed the threshold: with a threshold of 2 the button first appears at a count
// of 3. An action of 0 hides it whatever the count.
bool ActionButtonShown() {
  const TZuroriZodModuleOptions& o = DialogOptions();
  return o.TerminateButtonAction != 0 && ReportHistory().ReportCount > o.TerminateButtonThreshold;
}

// Reads a stored number; anything that is no number takes the default.
int32_t IniNumber(const char* key, int32_t defaultValue) {
  return StrToIntDef(ReadIniString(kDialogIniFile, kSection, key, std::to_string(defaultValue)), defaultValue);
}

void ApplyDialogPlacement(HWND dialog, const RECT& r) {
  WINDOWPLACEMENT p;
  GetWindowPlacement(dialog, &p);
  p.rcNormalPosition = r;
  SetWindowPlacement(dialog, &p);
}

void ApplyDialogState(HWND dialog, UINT showCmd) {
  WINDOWPLACEMENT p;
  GetWindowPlacement(dialog, &p);
  p.showCmd = showCmd;
  SetWindowPlacement(dialog, &p);
}

UINT ReadDialogPlacement(HWND dialog) {
  WINDOWPLACEMENT p;
  GetWindowPlacement(dialog, &p);
  return p.showCmd;
}

// Stores the height without the check strip, since a later dialog may show other check boxes and
// adds its own strip. A window 502 high with a strip of 34 is stored as 468, which
// LoadDialogGeometry reads back and SwitchDetailedMode enlarges again.
void SaveDialogGeometry() {
  if (gDd.SavedWidth == 0) return;
  // A maximised or minimised window stores its state alone, so the last normal size and place stay
  // in the file to be restored to.
  if (gDd.ShowState == 1) {
    WriteIniString(kDialogIniFile, kSection, "Width", std::to_string(gDd.SavedWidth));
    WriteIniString(kDialogIniFile, kSection, "Height", std::to_string(gDd.SavedHeight - gDd.CheckRowHeight));
    WriteIniString(kDialogIniFile, kSection, "Left", std::to_string(gDd.SavedLeft));
    WriteIniString(kDialogIniFile, kSection, "Top", std::to_string(gDd.SavedTop));
  }
  WriteIniString(kDialogIniFile, kSection, "WindowsState", std::to_string(gDd.ShowState));
}

// A work area set beforehand wins if it has a positive width and height; an empty one falls back
// to the active window's.
RECT DialogArea() {
  const RECT& a = ReporterDialogs().DialogWorkArea;
  return a.right > a.left && a.bottom > a.top ? a : WorkAreaOfActiveWindow();
}

void LayoutTabPage(HWND dialog) {
  HWND tabs = Item(dialog, kTabControl);
  if (!gDd.CurrentTabPage || !tabs) return;
  RECT r;
  GetClientRect(tabs, &r);
  // With FALSE the message turns the control's rectangle into the area inside it, below the tabs.
  // The page is a child of the tab control, so these coordinates fit it as they are.
  SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  r.left -= 3;
  r.top -= 1;
  MoveWindow(gDd.CurrentTabPage, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  MoveWindow(GetDlgItem(gDd.CurrentTabPage, 103), r.left + 3, 20, r.right - r.left - 8, r.bottom - r.top - 24, TRUE);
}

// Takes two kinds of number: zero or above is a tab position, which depends on the tabs present,
// and below zero is a page number negated. With the 0x10 tabs absent, position 2 and the argument
// -4 both give page 4. Zero means the first page either way.
void ShowTabPage(HWND dialog, int32_t index) {
  static const struct {
    const char* Template;
    DLGPROC Proc;
  } pages[] = {{"ZZ_TAB_GENERAL", GeneralTabProc},     {"ZZ_TAB_CALLSTACK", CallStackTabProc},
               {"ZZ_TAB_MODULESLIST", ModulesTabProc}, {"ZZ_TAB_PROCESSESLIST", ProcessesTabProc},
               {"ZZ_TAB_ASSEMBLER", AssemblerTabProc}, {"ZZ_TAB_CPU", CpuTabProc}};
  ResetAutoClose();
  const int32_t page = index < 0 ? -index : TabPageOfIndex(index, DialogOptions().LogFlags);
  // An index that maps to no page returns before the current page is destroyed, so the dialog
  // never loses its page to a bad index.
  if (page < 0 || page > 5) return;
  if (gDd.CurrentTabPage) DestroyWindow(gDd.CurrentTabPage);
  // The page shows the dialog's report.
  gDd.CurrentTabPage = CreateDialogParam(HInstance, pages[page].Template, Item(dialog, kTabControl), pages[page].Proc,
                                         GetWindowLongPtr(dialog, DWLP_USER));
  LayoutTabPage(dialog);
}

void UnflattenButton(HWND dialog, int id) {
  if (OwnLookOn()) return;
  HWND button = Item(dialog, id);
  SetWindowLong(button, GWL_STYLE, GetWindowLong(button, GWL_STYLE) & ~static_cast<LONG>(BS_FLAT));
}

// Switches the window between its two forms: frame style and Details caption first, then contents
// and placement. The caller sets DetailedMode beforehand, because the resizing done here can run
// Layout, which reads it.
void SwitchDetailedMode(HWND dialog, bool expanded) {
  TReporterDialogs& d = ReporterDialogs();
  // A maximised window goes back to normal first; the compact form has no maximise box and its
  // size applies to a normal window.
  if (!expanded) ShowWindow(dialog, SW_SHOWNORMAL);
  for (int id : {kOkButton, kActionButton, kDetailsButton, kHelpButton, kSendBox, kScreenshotBox, kCopyBox})
    UnflattenButton(dialog, id);
  LONG frameBits = WS_THICKFRAME | WS_MAXIMIZEBOX;
  if (!OwnLookOn()) frameBits |= WS_SYSMENU;
  const LONG style = GetWindowLong(dialog, GWL_STYLE);
  SetWindowLong(dialog, GWL_STYLE, expanded ? style | frameBits : style & ~frameBits);
  // Windows caches the frame, so changed style bits take effect on screen through
  // SWP_FRAMECHANGED; position, size and order stay untouched.
  SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  SetDlgItemText(dialog, kDetailsButton, (expanded ? "<< " + DialogText(20) : DialogText(20) + " >>").c_str());
  const RECT area = DialogArea();
  if (expanded) {
    SetDlgItemText(dialog, kMessageItem, DialogText(4).c_str());
    const TDialogGeometry g = LoadDialogGeometry(area, gDd.CheckRowHeight);
    gDd.ShowState = g.ShowState;
    ApplyDialogState(dialog, static_cast<UINT>(g.ShowState));
    ShowWindow(Item(dialog, kTabControl), SW_SHOWNA);
    // Sets the normal rectangle even when the window is maximised, so that restoring it brings
    // back the stored place. The check strip, left out of the stored height, is added here.
    ApplyDialogPlacement(dialog, {g.Left, g.Top, g.Left + g.Width, g.Top + g.Height + gDd.CheckRowHeight});
    return;
  }
  const std::string message = ReportMessageText(DialogReport(dialog));
  SetDlgItemText(dialog, kMessageItem, message.c_str());
  // The margin is both frames, 48 pixels at the left for the error bitmap and 10 at the right.
  // Limiting the text to 640 less the margin keeps the dialog at most 640 wide: with a frame of 4,
  // the margin is 66 and the room 574.
  const int margin = 2 * GetSystemMetrics(SM_CXFRAME) + 58, room = 640 - margin;
  std::vector<std::string> lines;
  {
    std::string text = message;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
  }
  // The check box captions are measured as one more line, so a short message can't make the dialog
  // too narrow for them.
  lines.push_back(DialogText(22) + "    " + DialogText(24));
  int width = 0, height = 0;
  {
    TWindowDC dc(dialog);
    TSelectedObject font(dc,
                         d.DialogBodyFont ? static_cast<HGDIOBJ>(d.DialogBodyFont) : GetStockObject(DEFAULT_GUI_FONT));
    for (std::string line : lines) {
      // An empty string measures zero high; a space gives the blank line its height.
      if (line.empty()) line = " ";
      SIZE size{};
      GetTextExtentPoint32(dc, line.c_str(), static_cast<int>(line.size()), &size);
      // The widest line so far sets the width, with 16 pixels to spare. One wider than the room is
      // counted as wrapped: 700 pixels against a room of 574 gives 716, so (716 - 574) / 574 + 1
      // adds one extra row and the width stops at 574.
      if (size.cx > width) {
        width = size.cx + 16;
        if (width > room) {
          height += ((width - room) / room + 1) * size.cy;
          width = room;
        }
      }
      height += size.cy;
    }
  }
  const int dialogWidth = std::max(340, width + margin);
  MoveWindow(Item(dialog, kMessageItem), 48, 8, dialogWidth - margin, height, TRUE);
  // The fixed part of the dialog's height already holds 39 pixels of message, so just the excess
  // counts: 65 becomes 26, and 39 or less becomes 0.
  height = height > 39 ? height - 39 : 0;
  const int dialogHeight = 2 * GetSystemMetrics(SM_CYFRAME) + height + 86 + GetSystemMetrics(d.CaptionMetric);
  const int left = area.left + (area.right - area.left - dialogWidth) / 2;
  const int top = area.top + (area.bottom - area.top - dialogHeight) / 2;
  ShowWindow(Item(dialog, kTabControl), SW_HIDE);
  ApplyDialogPlacement(dialog, {left, top, left + dialogWidth, top + dialogHeight + gDd.CheckRowHeight});
}

// Places the controls from the client size and notes the geometry to store. With ch 500 and a
// strip of 34, the tabs span 52 to 428, the buttons start at 434, and the check box rows start at
// 468 and 484, ending exactly at 500.
void Layout(HWND dialog, UINT kind, int cw, int ch) {
  TReporterDialogs& d = ReporterDialogs();
  const TReport& r = DialogReport(dialog);
  SetWindowPos(Item(dialog, kTabControl), nullptr, 4, 52, cw - 8, ch - 90 - gDd.CheckRowHeight,
               SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOZORDER);
  // The page repaints itself: only what lies around it is drawn again, so it does not flicker.
  TOwnedObject<HRGN> around(CreateRectRgn(0, 0, cw, ch));
  TOwnedObject<HRGN> page(CreateRectRgn(6, 80, cw - 10, ch - 52 - gDd.CheckRowHeight));
  CombineRgn(around, around, page, RGN_DIFF);
  InvalidateRgn(dialog, around, FALSE);
  // In the compact form the message keeps the size SwitchDetailedMode measured for it.
  if (d.DetailedMode) MoveWindow(Item(dialog, kMessageItem), 48, 8, cw - 56, 42, TRUE);
  gDd.ButtonWidth = 75;
  // The buttons share one width, that of the longest caption plus the width of an "O" as padding,
  // and at least 75.
  for (int t : {17, 18, 19, 20, 21})
    gDd.ButtonWidth =
        std::max(gDd.ButtonWidth, static_cast<int>(TextWidth(nullptr, d.DialogBodyFont, DialogText(t) + "O")));
  const int w = gDd.ButtonWidth;
  const int y = ch - 32 - gDd.CheckRowHeight;
  int okX = (cw - w) / 2;
  const bool action = ActionButtonShown();
  MoveWindow(Item(dialog, kActionButton), 5, y, w, 25, TRUE);
  ShowWindow(Item(dialog, kActionButton), action ? SW_SHOW : SW_HIDE);
  const int helpX = action ? w + 13 : 5;
  // OK is centred unless the help button would reach it. With cw 334, w 75 and the action button
  // shown, OK would start at 129 but help ends at 163, so OK moves to 171.
  if (DialogFlag(9) && helpX + w >= okX) okX = helpX + w + 8;
  MoveWindow(Item(dialog, kHelpButton), helpX, y, w, 25, TRUE);
  MoveWindow(Item(dialog, kOkButton), okX, y, w, 25, TRUE);
  ShowWindow(Item(dialog, kFrameItem), SW_HIDE);
  const int half = (cw - 8) / 2;
  MoveWindow(Item(dialog, kSendBox), 4, y + 34, half, 16, TRUE);
  SetDlgItemText(dialog, kSendBox, DialogText(22).c_str());
  MoveWindow(Item(dialog, kCopyBox), cw - half - 4, y + 34, half, 16, TRUE);
  SetDlgItemText(dialog, kCopyBox, DialogText(24).c_str());
  SetItemFont(dialog, kSendBox, d.DialogBodyFont);
  SetItemFont(dialog, kCopyBox, d.DialogBodyFont);
  const int lw = TextWidth(dialog, d.DialogBoldUnderlineFont, DialogText(25));
  // The link shares the right-hand column with the copy box: it drops by one row of 16 when that
  // box is shown and takes its place otherwise.
  const int linkTop = y + 34 + 16 * d.CopyOptionShown;
  gDd.Link = {cw - 4 - lw, linkTop, cw - 4, linkTop + 13};
  // The link may have moved under the pointer, so the next mouse move has to decide again.
  gDd.LinkHot = false;
  MoveWindow(Item(dialog, kScreenshotBox), 23, y + 50, cw / 2, 16, TRUE);
  SetDlgItemText(dialog, kScreenshotBox, DialogText(23).c_str());
  SetItemFont(dialog, kScreenshotBox, d.DialogBodyFont);
  MoveWindow(Item(dialog, kDetailsButton), cw - w - 5, y, w, 25, TRUE);
  ShowWindow(Item(dialog, kDetailsButton), DialogFlag(3) && !r.DialogReshown ? SW_SHOW : SW_HIDE);
  if (kind == SIZE_MAXIMIZED) {
    gDd.ShowState = 3;
  } else if (kind == SIZE_MINIMIZED) {
    gDd.ShowState = 6;
  } else if (d.DetailedMode) {
    gDd.ShowState = 1;
    RECT wr;
    GetWindowRect(dialog, &wr);
    gDd.SavedWidth = wr.right - wr.left;
    gDd.SavedHeight = wr.bottom - wr.top;
  }
  LayoutTabPage(dialog);
}

// Prepares the dialog in a fixed order: the report is attached first because DialogReport reads
// it, the options shown and the fonts come before the controls that use them, and the sizing comes
// last.
void InitDialog(HWND dialog, LPARAM report) {
  KeepDialogReport(dialog, report);
  TReporterDialogs& d = ReporterDialogs();
  TReport& r = DialogReport(dialog);
  const TZuroriZodModuleOptions& o = DialogOptions();
  // While this is null, WM_SIZE skips Layout, which would otherwise run before the fonts and the
  // strip height exist. It is set again once the controls are ready.
  d.DialogWindow = nullptr;
  gDd = TDetailed{};
  PrepareDialogFrame(dialog, r.DialogKindInUse, false);
  SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
  d.SendOptionShown = (o.MailMethod != 0 || o.WebMethod != 0) && !r.AlreadyLogged && DialogFlag(7);
  d.ScreenshotOptionShown = (o.SendFlags & 0x10) && d.SendOptionShown && DialogFlag(8);
  // Both choices start as yes and are combined with the check boxes when the dialog is destroyed.
  // Cancel clears them, so it wins over a ticked box.
  r.CopyToClipboardChosen = 1;
  r.SendChosen = 1;
  d.CopyOptionShown = DialogFlag(2);
  d.SupportLinkShown = !Trim(o.SupportPage).empty();
  // Send and screenshot stack at the left, copy and link at the right. Two rows on either side
  // need 34 pixels; send and copy alone share one row and need 20.
  if (!d.SendOptionShown && !d.ScreenshotOptionShown && !d.CopyOptionShown && !d.SupportLinkShown)
    gDd.CheckRowHeight = 0;
  else if ((d.SendOptionShown && d.ScreenshotOptionShown) || (d.CopyOptionShown && d.SupportLinkShown))
    gDd.CheckRowHeight = 34;
  else
    gDd.CheckRowHeight = 20;
  SetForegroundWindow(dialog);
  d.DetailedMode = r.DialogReshown || DialogFlag(4);
  gDd.ErrorBitmap = LoadBitmap(HInstance, "ZZ_Error");
  if (gDd.ErrorBitmap) {
    BITMAP info{};
    GetObject(gDd.ErrorBitmap, sizeof info, &info);
    gDd.ErrorWidth = info.bmWidth;
    gDd.ErrorHeight = info.bmHeight;
  }
  gDd.DialogBrush = OwnLookOn() ? CreateSolidBrush(RGB(212, 208, 200)) : CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  gDd.WhiteBrush = CreateSolidBrush(RGB(255, 255, 255));
  CreateDialogFonts(dialog);
  SetItemFont(dialog, kMessageItem, d.DialogBodyFont);
  SetDlgItemText(dialog, kOkButton, DialogText(17).c_str());
  SetDlgItemText(dialog, kActionButton, DialogText(o.TerminateButtonAction == 1 ? 18 : 19).c_str());
  if (DialogFlag(9))
    SetDlgItemText(dialog, kHelpButton, DialogText(21).c_str());
  else
    ShowWindow(Item(dialog, kHelpButton), SW_HIDE);
  for (int id = kOkButton; id <= kHelpButton; ++id) SetItemFont(dialog, id, d.DialogBodyFont);
  CheckDlgButton(dialog, kSendBox, DialogFlag(0) ? BST_CHECKED : BST_UNCHECKED);
  // A screenshot goes out with a sent report, so its box can be changed only while sending is
  // ticked.
  EnableWindow(Item(dialog, kScreenshotBox), Checked(dialog, kSendBox));
  if (!d.SendOptionShown) {
    ShowWindow(Item(dialog, kSendBox), SW_HIDE);
    ShowWindow(Item(dialog, kScreenshotBox), SW_HIDE);
  }
  if (!d.ScreenshotOptionShown) ShowWindow(Item(dialog, kScreenshotBox), SW_HIDE);
  CheckDlgButton(dialog, kScreenshotBox, r.AttachScreenshotChosen && DialogFlag(1) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kCopyBox, BST_UNCHECKED);
  if (!d.CopyOptionShown) ShowWindow(Item(dialog, kCopyBox), SW_HIDE);
  SetWindowText(dialog, DialogText(3).c_str());
  HWND tabs = Item(dialog, kTabControl);
  // The order must match TabPageOfIndex: two fixed tabs, then the pair for flag 0x10, then the
  // pair for 0x20.
  std::vector<int32_t> tabTexts{5, 7};
  if (o.LogFlags & 0x10) tabTexts.insert(tabTexts.end(), {9, 11});
  if (o.LogFlags & 0x20) tabTexts.insert(tabTexts.end(), {13, 15});
  for (size_t i = 0; i < tabTexts.size(); ++i) {
    std::string caption = DialogText(tabTexts[i]);
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = caption.data();
    SendMessage(tabs, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&item));
  }
  SendMessage(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(d.DialogBodyFont), FALSE);
  int32_t page = o.StartPage;
  // A start page whose tab is absent falls back to the first page.
  if (page > 1 &&
      ((!(o.LogFlags & 0x10) && (page == 2 || page == 3)) || (!(o.LogFlags & 0x20) && (page == 4 || page == 5))))
    page = 0;
  if (page > 5) page = 0;
  d.DialogWindow = dialog;
  SetFocus(Item(dialog, kOkButton));
  // Selecting a tab by TCM_SETCURSEL sends no TCN_SELCHANGE, so the page is created here directly,
  // by its page number.
  ShowTabPage(dialog, -page);
  // Without the 0x10 pair the last two pages move up by two: page 5 sits at tab 3.
  const int32_t tab = (page == 4 || page == 5) && !(o.LogFlags & 0x10) ? page - 2 : page;
  SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  SwitchDetailedMode(dialog, d.DetailedMode);
  SetTimer(dialog, kPaintCheckTimer, 1, nullptr);
  StartAutoClose(dialog);
  StartKeepOnTop(dialog);
}

// The dialog's result is 0 whichever way it ends; what the user chose travels in the report's
// fields, completed when WM_DESTROY arrives.
void EndWith(HWND dialog) {
  DialogReport(dialog).DialogKindInUse = 0;
  EndDialog(dialog, 0);
}

void DrawSupportLink(HWND dialog, HDC dc) {
  TReporterDialogs& d = ReporterDialogs();
  if (!d.SupportLinkShown) return;
  TSelectedObject font(dc, d.DialogBoldUnderlineFont);
  SetTextColor(dc, RGB(0, 0, 128));
  if (gDd.LinkHot) SetCursor(LoadCursor(nullptr, IDC_HAND));
  SetBkMode(dc, TRANSPARENT);
  // The text is drawn with a transparent background, so the old link is wiped first; otherwise
  // repeated painting would thicken its edges.
  FillRect(dc, &gDd.Link, gDd.DialogBrush);
  const std::string link = DialogText(25);
  TextOut(dc, gDd.Link.left, gDd.Link.top, link.c_str(), static_cast<int>(link.size()));
  (void)dialog;
}

}  // namespace

// Skips the pages of absent tabs. With 0x20 alone, position 2 becomes page 4. With neither flag it
// goes from 2 to 4 to 6, past the last page, and ShowTabPage ignores it.
int32_t TabPageOfIndex(int32_t index, uint8_t logFlags) {
  if ((index == 2 || index == 3) && !(logFlags & 0x10)) index += 2;
  if ((index == 4 || index == 5) && !(logFlags & 0x20)) index += 2;
  return index;
}

// Reads the size first, since the default place centres that size: 745 wide in an area of 1920
// gives a left of 587.
TDialogGeometry LoadDialogGeometry(const RECT& area, int32_t checkRowHeight) {
  const int32_t aw = area.right - area.left, ah = area.bottom - area.top;
  TDialogGeometry g;
  g.Width = IniNumber("Width", 745);
  g.Height = IniNumber("Height", 468);
  g.Left = IniNumber("Left", area.left + (aw - g.Width) / 2);
  g.Top = IniNumber("Top", area.top + (ah - g.Height - checkRowHeight) / 2);
  g.ShowState = IniNumber("WindowsState", 1);
  // A stored place that crosses an edge of the area, as after a change of screen, is dropped for
  // the centre; the size is kept.
  if (g.Top < area.top || g.Top + g.Height > area.bottom || g.Left < area.left || g.Left + g.Width > area.right) {
    g.Left = area.left + (aw - g.Width) / 2;
    g.Top = area.top + (ah - g.Height) / 2;
  }
  return g;
}

// Both brushes belong to this dialog and are null outside its lifetime; callers must not delete
// them.
HBRUSH DetailedDialogBrush() { return gDd.DialogBrush; }
HBRUSH DetailedWhiteBrush() { return gDd.WhiteBrush; }

namespace {

// The expanded dialog's place, kept while it is not maximised.
INT_PTR OnDetailedMove(HWND dialog) {
  if (ReadDialogPlacement(dialog) == SW_SHOWMAXIMIZED || !ReporterDialogs().DetailedMode) return TRUE;
  RECT wr;
  GetWindowRect(dialog, &wr);
  gDd.SavedLeft = wr.left;
  gDd.SavedTop = wr.top;
  return TRUE;
}

INT_PTR OnDetailedPaint(HWND dialog) {
  // Tells the paint-check timer that the dialog really reached the screen.
  DialogReport(dialog).DialogPainted = 1;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(dialog, &ps);
  DrawBitmapKeyed(dc, gDd.ErrorBitmap, 8, 8, gDd.ErrorWidth, gDd.ErrorHeight);
  DrawSupportLink(dialog, dc);
  EndPaint(dialog, &ps);
  return TRUE;
}

INT_PTR OnDetailedMouseMove(HWND dialog, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  gDd.LinkHot = ReporterDialogs().SupportLinkShown && PtInRect(&gDd.Link, p);
  // Repainting the link is what shows the hand: DrawSupportLink sets the cursor while the link is
  // hot.
  if (gDd.LinkHot) InvalidateRect(dialog, &gDd.Link, FALSE);
  return TRUE;
}

// A click on the support link opens the page, with the dialog no longer on top of it.
INT_PTR OnDetailedLinkClick(HWND dialog) {
  if (!gDd.LinkHot) return TRUE;
  ReporterDialogs().DialogTopMost = 0;
  SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShellExecute(dialog, "open", DialogOptions().SupportPage, "", SW_SHOWMAXIMIZED);
  return TRUE;
}

INT_PTR OnDetailedCaption(HWND dialog, UINT msg, WPARAM wParam) {
  if (!PaintDialogCaption(msg, wParam, DialogText(3), dialog, true)) return FALSE;
  // A dialog procedure's own TRUE just means handled; the message's result goes through
  // DWLP_MSGRESULT. For WM_NCACTIVATE, TRUE lets the activation change go ahead.
  SetWindowLongPtr(dialog, DWLP_MSGRESULT, TRUE);
  return TRUE;
}

INT_PTR OnDetailedStaticColour(WPARAM wParam) {
  if (!OwnLookOn()) return FALSE;
  SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
  SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
  // For the colour messages the returned brush is itself the result, with no DWLP_MSGRESULT
  // needed.
  return reinterpret_cast<INT_PTR>(gDd.DialogBrush);
}

INT_PTR OnDetailedNotify(HWND dialog, LPARAM lParam) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr->idFrom == kTabControl && hdr->code == TCN_SELCHANGE)
    ShowTabPage(dialog, static_cast<int32_t>(SendMessage(Item(dialog, kTabControl), TCM_GETCURSEL, 0, 0)));
  return TRUE;
}

// OK leaves the choices to the check boxes, while Cancel overrides them.
INT_PTR OnDetailedCommand(HWND dialog, WPARAM wParam) {
  TReporterDialogs& d = ReporterDialogs();
  switch (LOWORD(wParam)) {
    case IDCANCEL: {
      TReport& r = DialogReport(dialog);
      r.SendChosen = 0;
      r.ReportDialogCancelled = 1;
      r.CopyToClipboardChosen = 0;
      EndWith(dialog);
      break;
    }
    case kOkButton:
      EndWith(dialog);
      break;
    case kActionButton:
      ReportHistory().PostActionRequested = 1;
      EndWith(dialog);
      break;
    case kDetailsButton:
      // Saved while the window is still expanded: expanding again reads the geometry back from the
      // file.
      if (d.DetailedMode) SaveDialogGeometry();
      d.DetailedMode = !d.DetailedMode;
      InvalidateRect(dialog, nullptr, TRUE);
      SwitchDetailedMode(dialog, d.DetailedMode);
      break;
    case kHelpButton:
      // The custom button closes the dialog only if its handler answers true.
      if (DispatchCustomButtonClick(DialogReport(dialog))) EndWith(dialog);
      break;
    case kSendBox:
      EnableWindow(Item(dialog, kScreenshotBox), Checked(dialog, kSendBox));
      break;
    default:
      break;
  }
  return TRUE;
}

// A dialog that never painted (no screen to show it on) ends by itself.
INT_PTR OnDetailedTimer(HWND dialog, WPARAM wParam) {
  if (wParam != kPaintCheckTimer) return FALSE;
  // The timer repeats until killed, and this check is meant to happen once.
  KillTimer(dialog, kPaintCheckTimer);
  if (!DialogReport(dialog).DialogPainted) EndWith(dialog);
  return TRUE;
}

// The user's choices go into the report and the options; the dialog's resources are freed.
INT_PTR OnDetailedDestroy(HWND dialog) {
  // The check boxes can still be read here, because a window gets WM_DESTROY before its children
  // are destroyed.
  TReport& r = DialogReport(dialog);
  TReporterDialogs& d = ReporterDialogs();
  KillTimer(dialog, kPaintCheckTimer);
  StopAutoClose(dialog);
  StopKeepOnTop(dialog);
  TZuroriZodModuleOptions& o = DialogOptions();
  r.SendChosen = r.SendChosen && Checked(dialog, kSendBox);
  r.AttachScreenshotChosen = Checked(dialog, kScreenshotBox);
  // Bits 0 and 1 are the send and screenshot defaults of the next dialog; the others are kept.
  // From 0x87, with sending ticked and the screenshot not, the flags become 0x85.
  uint16_t flags = static_cast<uint16_t>(o.DialogFlags & ~3u);
  flags |= static_cast<uint16_t>((r.SendChosen ? 1 : 0) | (r.AttachScreenshotChosen ? 2 : 0));
  o.Set(&TZuroriZodModuleOptions::DialogFlags, flags);
  r.CopyToClipboardChosen = r.CopyToClipboardChosen && Checked(dialog, kCopyBox);
  FreeDialogFonts();
  for (HBRUSH* brush : {&gDd.DialogBrush, &gDd.WhiteBrush})
    if (*brush) DeleteObject(*brush), *brush = nullptr;
  if (gDd.ErrorBitmap) DeleteObject(gDd.ErrorBitmap), gDd.ErrorBitmap = nullptr;
  if (gDd.CurrentTabPage) DestroyWindow(gDd.CurrentTabPage);
  gDd.CurrentTabPage = nullptr;
  // A compact dialog has nothing to save: its expanded geometry was stored when Details was
  // clicked.
  if (d.DetailedMode) SaveDialogGeometry();
  d.DialogWindow = nullptr;
  return TRUE;
}

}  // namespace

INT_PTR ExceptionDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (IsUserActivity(msg, true)) ResetAutoClose();
  switch (msg) {
    case WM_INITDIALOG:
      InitDialog(dialog, lParam);
      // FALSE keeps the focus InitDialog gave to the OK button; TRUE would let the system choose
      // the control.
      return FALSE;
    case WM_SIZE:
      if (ReporterDialogs().DialogWindow) Layout(dialog, static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_MOVE:
      return OnDetailedMove(dialog);
    case WM_PAINT:
      return OnDetailedPaint(dialog);
    case WM_MOUSEMOVE:
      return OnDetailedMouseMove(dialog, lParam);
    case WM_LBUTTONUP:
      return OnDetailedLinkClick(dialog);
    case WM_NCPAINT:
    case WM_NCACTIVATE:
      return OnDetailedCaption(dialog, msg, wParam);
    case WM_CTLCOLORDLG:
      return OwnLookOn() ? reinterpret_cast<INT_PTR>(gDd.DialogBrush) : FALSE;
    case WM_CTLCOLORSTATIC:
      return OnDetailedStaticColour(wParam);
    case WM_NOTIFY:
      return OnDetailedNotify(dialog, lParam);
    case WM_COMMAND:
      return OnDetailedCommand(dialog, wParam);
    case WM_TIMER:
      return OnDetailedTimer(dialog, wParam);
    case WM_CLOSE:
      // Closing the window counts as OK, not as Cancel: the check boxes still decide.
      EndWith(dialog);
      return TRUE;
    case WM_DESTROY:
      return OnDetailedDestroy(dialog);
    default:
      return FALSE;
  }
}
