/*
 * Keeps trees of menu items and shows them as a bar, as drop-down lists and as popup windows,
 * which it draws and drives itself. OpenMenu holds the bar or popup now in use, and
 * MenuLoopMessage sends keys and characters there while it is set. From there they pass to the
 * innermost list with a selection, whose Choose opens a submenu or runs the item through Click.
 * Shortcuts and command numbers reach Click without any window, by a search of the tree. Menus are
 * closed before an item runs, because its handler may free the menu or its windows.
 */
#include "platform/classlib/Menus.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/ImgList.h"

namespace {

constexpr int32_t kItemPadding = 8;
constexpr int32_t kImageColumn = 22;
constexpr int32_t kSeparatorHeight = 8;

// Measures on a bitmap's canvas: a control's canvas has a device context only while it paints.
int32_t TextWidth(TCanvas* canvas, const std::string& text) {
  TBitmap measure;
  measure.Canvas()->Font()->Assign(canvas->Font());
  return measure.Canvas()->TextWidth(StripHotkey(text));
}

constexpr int32_t kArrowWidth = 8;

// ShowAt, ItemRect and RowAt all add up heights from here, so the window size, the drawing and the
// mouse hits agree.
int32_t RowHeight(const TMenuItem* item) { return item->IsLine() ? kSeparatorHeight : kMenuRowHeight; }

// The menu that is open: a bar in menu mode or a popup menu's window.
struct TOpenMenu {
  TMenuBar* Bar = nullptr;
  TMenuWindow* Popup = nullptr;
  bool MenuKeyDown = false;  // Alt or F10 went down while the menu was open
};

// One state for the whole program. Whoever opens a menu calls CloseMenus first, and a window or
// bar being destroyed clears the state if it is named there, so the menu loop finds no freed
// pointer.
TOpenMenu& OpenMenu() {
  static TOpenMenu open;
  return open;
}

bool IsMenuKey(uintptr_t key) { return key == VK_MENU || key == VK_LMENU || key == VK_RMENU || key == VK_F10; }

// The visible item whose caption marks this letter, or nullptr.
TMenuItem* ItemWithHotkey(const std::vector<TMenuItem*>& items, char key) {
  // The typed letter is raised to upper case to match what GetHotkey answers. When two items mark
  // the same letter, the first one wins.
  char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  for (TMenuItem* item : items)
    if (GetHotkey(item->Caption()) == wanted) return item;
  return nullptr;
}

// A small arrow pointing right, centred on (x, y): an item with a submenu.
void DrawSubMenuArrow(TCanvas* c, int32_t x, int32_t y) {
  // Four upright strokes of length 7, 5, 3 and 1: each starts one pixel lower and ends one pixel
  // higher than the one to its left.
  for (int32_t i = 0; i < 4; ++i) {
    c->MoveTo(x + i, y - 3 + i);
    c->LineTo(x + i, y + 4 - i);
  }
}

}  // namespace

// ---- TMenuItem

namespace {
uint32_t NextMenuCommand() {
  // Counting starts at 1, and the one counter serves all menus, so DispatchCommand can find an
  // item by its number alone.
  static uint32_t next = 0;
  return ++next;
}
}  // namespace

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FCommand(NextMenuCommand()) {}

// The bitmap is made on first request, so ask HasBitmap when only its presence matters; that makes
// nothing.
TBitmap* TMenuItem::Bitmap() {
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return FBitmap.get();
}

bool TMenuItem::HasBitmap() const { return FBitmap && !FBitmap->Empty(); }

// Shows a separator only between two visible items, and overwrites whatever visibility separators
// had before. For line, Open, line, line, Exit, line only the second line stays: the first and the
// last are at the ends and the third follows another line. Hidden items are passed over, so the
// lines around them count as neighbours.
void TMenuItem::RethinkLines() {
  bool lastWasLine = true;  // a line at the start is redundant
  TMenuItem* lastLine = nullptr;
  for (TMenuItem* item : FItems) {
    if (item->IsLine()) {
      item->FVisible = !lastWasLine;
      if (item->FVisible) lastLine = item;
      lastWasLine = true;
    } else if (item->FVisible) {
      lastWasLine = false;
      lastLine = nullptr;
    }
  }
  if (lastLine) lastLine->FVisible = false;  // nor at the end
}

bool IsAccel(uint32_t key, const std::string& caption) {
  const char hot = GetHotkey(caption);
  // The range test comes before the conversion, so a larger key code cannot be cut down to a
  // matching letter.
  return hot != 0 && key < 256 && hot == static_cast<char>(std::toupper(static_cast<int>(key)));
}

TMenuItem::~TMenuItem() {
  FComponentState.Include(csDestroying);
  // An open list may show this item or its children: it closes rather than show a freed item.
  CloseMenus();
  SetAction(nullptr);
  for (TMenuItem* item : FItems) {
    // The link is cut before the delete, since a child that still had its parent would call Remove
    // and change FItems during this loop. Children with an owner live on without a parent.
    item->FParent = nullptr;
    // Items that belong to no component belong to their parent item.
    if (!item->Owner()) delete item;
  }
  FItems.clear();
  if (FParent) FParent->Remove(this);
}

// Only the root item's FMenu is read, so an item in a branch that is not attached to a menu finds
// none.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  return root->FMenu;
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int32_t index, TMenuItem* item) {
  // An item has one parent at a time; it must be removed from the old one before it can be
  // inserted elsewhere.
  if (item->FParent) throw EMenuError("Menu inserted twice");
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  int32_t i = IndexOf(item);
  if (i < 0) throw EMenuError("Sub-menu is not in menu");
  FItems.erase(FItems.begin() + i);
  item->FParent = nullptr;
}

// The item is only unlinked, not freed: the caller still has to deal with it. Clear, by contrast,
// deletes what it removes.
void TMenuItem::Delete(int32_t index) {
  if (index < 0 || index >= Count()) throw EMenuError("Menu index out of range");
  Remove(FItems[static_cast<size_t>(index)]);
}

void TMenuItem::Clear() {
  while (!FItems.empty()) {
    TMenuItem* item = FItems.back();
    Remove(item);
    delete item;
  }
}

int32_t TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  // The old parent is left first, as Insert refuses an item that has one. A parent that is neither
  // a menu nor an item leaves this item unattached.
  if (FParent) FParent->Remove(this);
  if (auto* menu = dynamic_cast<TMenu*>(parent))
    menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent))
    item->Add(this);
}

// Top-level items name the menu itself, not its hidden root item, which matches what
// SetParentComponent takes. Deeper items name their parent item.
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && !FParent->FParent)
    if (TMenu* menu = FParent->GetParentMenu(); menu && menu->Items() == FParent) return menu;
  return FParent;
}

void TMenuItem::SetAction(TBasicAction* action) { LinkAction(this, this, FAction, action); }

// Copies the action's state into the item. A null action only cuts the link: the caption, shortcut
// and other copied values stay as they are. An action that is not a TCustomAction supplies just
// its handler.
void TMenuItem::ActionChanged(TBasicAction* action) {
  if (!action) {
    FAction = nullptr;
    return;
  }
  TakeOnExecute(OnClick, action);
  auto* a = dynamic_cast<TCustomAction*>(action);
  if (!a) return;
  FCaption = a->Caption();
  Hint = a->Hint();
  FShortCut = a->ShortCut();
  FEnabled = a->Enabled();
  FChecked = a->Checked();
  FVisible = a->Visible();
  FImageIndex = a->ImageIndex();
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FAction) FAction = nullptr;
}

void TMenuItem::Click() {
  if (FEnabled) ClickThroughAction(FAction, OnClick, this);
}

// Searches depth first, so an item is tried before its children and the earlier branch wins.
// Children of a disabled item are still searched, and visibility plays no part.
TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut) {
  for (TMenuItem* item : FItems) {
    // An item that only opens its list would run nothing: the key goes on to the items below it
    // and, when none has it, to the form's actions.
    const bool runsSomething = item->Count() == 0 || item->FAction || item->OnClick;
    if (item->FShortCut == shortCut && item->FEnabled && runsSomething) return item;
    if (TMenuItem* found = item->FindShortCut(shortCut)) return found;
  }
  return nullptr;
}

// ---- TMenu

// The root item has no owner: it knows its menu so that its items find the menu's images.
TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) { FItems->FMenu = this; }

// The root has no owner, so the menu frees it; its destructor then frees the items that have no
// owner either.
TMenu::~TMenu() { delete FItems; }

void TMenu::SetImages(TCustomImageList* images) { SetReference(FImages, images); }

void TMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FImages) FImages = nullptr;
}

bool TMenu::IsShortCut(TShortCut shortCut) {
  // Zero stands for an item without a shortcut, so searching for it would match the first such
  // item.
  if (shortCut == 0) return false;
  TMenuItem* item = FItems->FindShortCut(shortCut);
  if (!item) return false;
  // An item linked to an action asks the action first: a disabled action takes no key.
  if (auto* a = dynamic_cast<TCustomAction*>(item->Action())) {
    // Update may change the action's enabled state, so it has to run before the test.
    a->Update();
    if (!a->Enabled()) return false;
  }
  // Click comes last and nothing of the menu is used after it, as the handler may free it.
  item->Click();
  return true;
}

namespace {
TMenuItem* FindCommand(TMenuItem* parent, uint32_t command) {
  for (int32_t i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (item->Command() == command) return item;
    if (TMenuItem* found = FindCommand(item, command)) return found;
  }
  return nullptr;
}
}  // namespace

// The answer tells whether the command belongs to this menu, not whether it ran: a disabled item
// is found too, but its Click does nothing.
bool TMenu::DispatchCommand(uint32_t command) {
  TMenuItem* item = FindCommand(FItems, command);
  if (!item) return false;
  item->Click();
  return true;
}

// ---- TPopupMenu

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y) {
  CloseMenus();
  // The handler runs before ShowAt measures the items, so it may still add, hide or rename them.
  if (OnPopup) OnPopup(this);
  if (!FWindow) FWindow = std::make_unique<TMenuWindow>(Items(), nullptr, nullptr);
  FWindow->ShowAt(Items(), x, y, false);
  OpenMenu().Popup = FWindow.get();
}

void TPopupMenu::ClosePopup() {
  if (!FWindow) return;
  // When this popup is the open one, CloseMenus also clears the shared state; closing just the
  // window would leave the menu loop taking keys for a hidden list.
  if (OpenMenu().Popup == FWindow.get())
    CloseMenus();
  else
    FWindow->Close();
}

HWND TPopupMenu::PopupHandle() const { return FWindow && FWindow->HandleAllocated() ? FWindow->Handle() : nullptr; }

// ---- TMenuWindow

TMenuWindow::TMenuWindow(TMenuItem* items, TMenuWindow* parentMenu, TMenuBar* bar)
    : TCustomControl(nullptr), FItems(items), FParentMenu(parentMenu), FBar(bar) {
  SetVisible(false);
  SetColor(clMenu);
  ControlStyle &= ~csClickEvents;
}

TMenuWindow::~TMenuWindow() {
  // Clears the shared state so that the menu loop does not go on to use this window.
  if (OpenMenu().Popup == this) OpenMenu() = {};
}

void TMenuWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // A popup window without a parent is placed in screen coordinates. WS_EX_NOACTIVATE keeps the
  // form's window active while the list is up, which is why keys have to be picked out of the
  // message loop.
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  params.WndParent = nullptr;
  params.ClassStyle |= CS_DROPSHADOW;
}

// Rows are positions in this list, so FSelected here counts visible items only. The bar's
// FSelected, in contrast, is an index among all its items, hidden ones included.
std::vector<TMenuItem*> TMenuWindow::VisibleItems() const {
  std::vector<TMenuItem*> out;
  for (int32_t i = 0; i < FItems->Count(); ++i)
    if (FItems->Items(i)->Visible()) out.push_back(FItems->Items(i));
  return out;
}

TCustomImageList* TMenuWindow::Images() const {
  TMenu* menu = FItems->GetParentMenu();
  return menu ? menu->Images() : nullptr;
}

void TMenuWindow::ShowAt(TMenuItem* items, int x, int y, bool selectFirst) {
  CloseSubMenu();
  FItems = items;
  FSelected = -1;
  HandleNeeded();
  // At least 120 wide, and the 2 is one pixel above the first row and one below the last.
  int32_t width = 120, height = 2;
  for (TMenuItem* item : VisibleItems()) {
    int32_t keys = TextWidth(Canvas(), ShortCutToText(item->ShortCut())) + (item->Count() > 0 ? kArrowWidth : 0);
    // A caption 40 wide with shortcut text 50 wide needs 22 + 40 + 24 + 50 = 136, which beats the
    // minimum of 120. The borders are added after the loop because SetBounds takes the outer size.
    width = std::max(width, kImageColumn + TextWidth(Canvas(), item->Caption()) + 3 * kItemPadding + keys);
    height += RowHeight(item);
  }
  width += 2 * GetSystemMetrics(SM_CXBORDER);
  height += 2 * GetSystemMetrics(SM_CYBORDER);
  // A submenu with no room on the right opens to the left of its parent.
  if (FParentMenu && x + width > GetSystemMetrics(SM_CXSCREEN)) x = FParentMenu->Left() - width;
  SetBounds(x, y, width, height);
  if (selectFirst) MoveSelection(1);
  SetVisible(true);
  Invalidate();
}

void TMenuWindow::Close() {
  CloseSubMenu();
  FSelected = -1;
  const bool wasOpen = Visible();
  SetVisible(false);
  // The choice is taken out and cleared before the callback, so it cannot be reported again at a
  // later close.
  TMenuItem* chosen = std::exchange(FChosen, nullptr);
  // Only a root window that was really open reports, so a repeated Close stays silent. A null item
  // means that nothing was chosen.
  if (wasOpen && !FParentMenu && OnClosed) {
    auto closed = OnClosed;  // the handler may free this window
    closed(chosen);
  }
}

// The range is checked on each call because items may have been hidden since the row was selected.
TMenuItem* TMenuWindow::Selected() const {
  auto items = VisibleItems();
  return FSelected >= 0 && FSelected < static_cast<int32_t>(items.size()) ? items[static_cast<size_t>(FSelected)]
                                                                          : nullptr;
}

// A closed submenu window is kept for reuse, so it counts as open only while it is visible.
TMenuWindow* TMenuWindow::SubMenu() const { return FSubMenu && FSubMenu->Visible() ? FSubMenu.get() : nullptr; }

// Starts at 1 to match the pixel ShowAt leaves at the top. An item that is hidden or not in this
// list gives an empty rectangle.
TRect TMenuWindow::ItemRect(const TMenuItem* item) const {
  int32_t top = 1;
  for (TMenuItem* i : VisibleItems()) {
    if (i == item) return Rect(0, top, ClientWidth(), top + RowHeight(i));
    top += RowHeight(i);
  }
  return {};
}

// Answers -1 for the pixel above the first row and for anything below the last.
int32_t TMenuWindow::RowAt(int32_t y) const {
  int32_t top = 1, row = 0;
  for (TMenuItem* item : VisibleItems()) {
    if (y >= top && y < top + RowHeight(item)) return row;
    top += RowHeight(item);
    ++row;
  }
  return -1;
}

void TMenuWindow::Select(int32_t row) {
  if (row == FSelected) return;
  FSelected = row;
  Invalidate();
}

void TMenuWindow::MoveSelection(int32_t step) {
  auto items = VisibleItems();
  auto n = static_cast<int32_t>(items.size());
  // With nothing selected, the start lies just outside the list: with three rows, going down
  // begins at -1 and lands on 0, going up begins at 3 and lands on 2.
  int32_t start = FSelected >= 0 ? FSelected : (step > 0 ? -1 : n);
  for (int32_t i = 1; i <= n; ++i) {
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: one up from row 0 of 3 gives (-1 + 3) % 3 = 2. Separators are skipped, disabled items
    // are not, and a list of separators alone keeps its selection.
    int32_t row = ((start + step * i) % n + n) % n;
    if (items[static_cast<size_t>(row)]->IsLine()) continue;
    CloseSubMenu();
    Select(row);
    return;
  }
}

void TMenuWindow::OpenSubMenu(bool selectFirst) {
  TMenuItem* item = Selected();
  if (!item || item->Count() == 0 || !item->Enabled()) return;
  // Each mouse move over the row comes here, so a list already open for this item is left alone.
  // The keyboard only gives it a first selection if it has none.
  if (SubMenu() && FSubMenu->FItems == item) {
    if (selectFirst && FSubMenu->FSelected < 0) FSubMenu->MoveSelection(1);
    return;
  }
  if (!FSubMenu) FSubMenu = std::make_unique<TMenuWindow>(item, this, FBar);
  // Beside this window, its first row level with the item's row.
  TPoint row = ClientToScreen({0, ItemRect(item).top});
  // ShowAt takes the outer corner, while the first row starts below the border and one more pixel.
  // With row.y at 100 and a border of 1 the window goes to 98, its client area starts at 99 and
  // its first row at 100.
  FSubMenu->ShowAt(item, Left() + Width(), row.y - 1 - GetSystemMetrics(SM_CYBORDER), selectFirst);
}

void TMenuWindow::CloseSubMenu() {
  if (FSubMenu) FSubMenu->Close();
}

TMenuWindow* TMenuWindow::Root() {
  TMenuWindow* root = this;
  while (root->FParentMenu) root = root->FParentMenu;
  return root;
}

TMenuWindow* TMenuWindow::KeyboardWindow() {
  TMenuWindow* sub = SubMenu();
  // A submenu opened by the mouse has no selection yet, so keys stay with its parent until one is
  // made there.
  return sub && sub->FSelected >= 0 ? sub->KeyboardWindow() : this;
}

// Covers this window and the chain of open submenus below it; a hidden window contains nothing,
// whatever its handle.
bool TMenuWindow::ContainsWindow(HWND hwnd) const {
  if (!Visible()) return false;
  if (FHandle && hwnd == FHandle) return true;
  return SubMenu() && SubMenu()->ContainsWindow(hwnd);
}

void TMenuWindow::Choose(TMenuItem* item, bool withKeyboard) {
  if (!item || item->IsLine() || !item->Enabled()) return;
  if (item->Count() > 0) {
    auto items = VisibleItems();
    // OpenSubMenu works on the selected row, so the item is selected first, even when the mouse or
    // a letter picked it.
    Select(static_cast<int32_t>(std::find(items.begin(), items.end(), item) - items.begin()));
    OpenSubMenu(withKeyboard);
    return;
  }
  // The item waits in the root's FChosen because the callback is fired by the root's Close, after
  // the lists are hidden.
  TMenuWindow* root = Root();
  if (root->OnClosed) {
    // The root's close handler runs the item.
    root->FChosen = item;
    if (OpenMenu().Popup == root)
      CloseMenus();
    else
      root->Close();
    return;
  }
  CloseMenus();
  item->Click();  // last: the handler may free this window's menu
}

// True means the key is used up, even if it had no effect, such as Right on a plain item in a
// popup without a bar.
bool TMenuWindow::MenuKey(WORD key) {
  switch (key) {
    case VK_UP:
      MoveSelection(-1);
      return true;
    case VK_DOWN:
      MoveSelection(1);
      return true;
    case VK_RIGHT:
      if (TMenuItem* item = Selected(); item && item->Count() > 0 && item->Enabled())
        OpenSubMenu(true);
      else if (FBar)
        FBar->MoveAndOpen(1);
      return true;
    case VK_LEFT:
      if (FParentMenu)
        FParentMenu->CloseSubMenu();
      else if (FBar)
        FBar->MoveAndOpen(-1);
      return true;
    case VK_RETURN:
      Choose(Selected(), true);
      return true;
    case VK_ESCAPE:
      // Escape goes back one level: a submenu returns to its parent, a bar's list returns to the
      // bar with its item still selected, and a popup closes altogether.
      if (FParentMenu)
        FParentMenu->CloseSubMenu();
      else if (FBar)
        FBar->DropDownEscaped();
      else
        CloseMenus();
      return true;
    default:
      return false;
  }
}

// A letter that no item marks gives nullptr, which Choose ignores.
void TMenuWindow::MenuChar(char key) { Choose(ItemWithHotkey(VisibleItems(), key), true); }

void TMenuWindow::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(clMenu);
  c->FillRect(ClientRect());
  int32_t width = ClientWidth(), row = 0;
  for (TMenuItem* item : VisibleItems()) {
    TRect r = ItemRect(item);
    int32_t h = r.bottom - r.top;
    if (item->IsLine()) {
      c->Pen()->SetColor(clBtnShadow);
      c->MoveTo(2, r.top + h / 2);
      c->LineTo(width - 2, r.top + h / 2);
    } else {
      bool selected = row == FSelected;
      if (selected) {
        c->Brush()->SetColor(clHighlight);
        c->FillRect(r);
      }
      // Being disabled outranks being selected, so such an item keeps its grey text on the
      // highlight.
      TColor text = !item->Enabled() ? clGrayText : selected ? clHighlightText : clMenuText;
      c->Font()->SetColor(text);
      // Text is drawn with a clear brush so that it does not paint over the highlight; the solid
      // menu brush is put back at the end of the row.
      c->Brush()->SetStyle(bsClear);
      int32_t ty = r.top + (h - c->TextHeight("Ag")) / 2;
      if (item->Checked()) c->TextOut(6, ty, "*");
      if (Images() && item->ImageIndex() >= 0) Images()->Draw(c, 3, r.top + 2, item->ImageIndex(), item->Enabled());
      c->TextOut(kImageColumn + kItemPadding, ty, StripHotkey(item->Caption()));
      std::string keys = ShortCutToText(item->ShortCut());
      if (!keys.empty()) c->TextOut(width - kItemPadding - c->TextWidth(keys), ty, keys);
      if (item->Count() > 0) {
        c->Pen()->SetColor(text);
        DrawSubMenuArrow(c, width - kItemPadding - 4, r.top + h / 2);
      }
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(clMenu);
    }
    ++row;
  }
}

void TMenuWindow::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_MOUSEMOVE: {
      // The row under the mouse is selected; an item with children opens beside it.
      int32_t row = RowAt(message.YPos());
      TMenuItem* item = row >= 0 ? VisibleItems()[static_cast<size_t>(row)] : nullptr;
      // Over a separator or the edge the selection and any open submenu stay as they were.
      if (!item || item->IsLine()) return;
      // The old submenu belongs to the row being left, so it closes before the selection moves.
      if (row != FSelected) CloseSubMenu();
      Select(row);
      OpenSubMenu(false);
      return;
    }
    // The press is swallowed and the choice made on release, so the button can be held while
    // moving to an item.
    case WM_LBUTTONDOWN:
      return;
    case WM_LBUTTONUP: {
      int32_t row = RowAt(message.YPos());
      // Nothing of this window is used after Choose, as the item's handler may have freed it.
      if (row >= 0) Choose(VisibleItems()[static_cast<size_t>(row)], false);
      return;
    }
    default:
      TCustomControl::Dispatch(message);
  }
}

// ---- TMenuBar

TMenuBar::TMenuBar(TComponent* owner) : TCustomControl(owner) {
  SetAlign(alTop);
  SetHeight(kMenuRowHeight + 2);
  SetColor(clMenu);
  ControlStyle &= ~csClickEvents;
}

TMenuBar::~TMenuBar() {
  if (OpenMenu().Bar == this) OpenMenu() = {};
}

void TMenuBar::SetMenu(TMainMenu* menu) {
  // Menu mode ends while the old menu is still in place. The drop-down is then discarded, since it
  // points at items of that menu, and the free notification tells the bar when the new one goes
  // away.
  ExitMenu();
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = menu;
  FDropDown.reset();
  if (menu) menu->FreeNotification(this);
  Invalidate();
}

void TMenuBar::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == FMenu) {
    ExitMenu();
    FMenu = nullptr;
    FDropDown.reset();
  }
}

// The index counts hidden items too, but they take no width. A hidden or unknown index gives an
// empty rectangle, which IndexAt relies on to skip it.
TRect TMenuBar::ItemRect(int32_t index) {
  int32_t x = 0;
  for (int32_t i = 0; FMenu && i < FMenu->Items()->Count(); ++i) {
    TMenuItem* item = FMenu->Items()->Items(i);
    if (!item->Visible()) continue;
    int32_t w = TextWidth(Canvas(), item->Caption()) + 2 * kItemPadding;
    if (i == index) return Bounds(x, 0, w, Height());
    x += w;
  }
  return {};
}

int32_t TMenuBar::IndexAt(int32_t x) {
  for (int32_t i = 0; FMenu && i < FMenu->Items()->Count(); ++i) {
    TRect r = ItemRect(i);
    if (r.right > r.left && x >= r.left && x < r.right) return i;
  }
  return -1;
}

int32_t TMenuBar::Neighbour(int32_t from, int32_t step) const {
  int32_t n = FMenu ? FMenu->Items()->Count() : 0;
  // Wraps as MoveSelection does, but skips hidden items instead of separators; -1 means that no
  // item is visible.
  int32_t start = from >= 0 ? from : (step > 0 ? -1 : n);
  for (int32_t i = 1; i <= n; ++i) {
    int32_t index = ((start + step * i) % n + n) % n;
    if (FMenu->Items()->Items(index)->Visible()) return index;
  }
  return -1;
}

TMenuWindow* TMenuBar::DropDown() const { return FDropDown && FDropDown->Visible() ? FDropDown.get() : nullptr; }

void TMenuBar::Select(int32_t index) {
  // The first selection makes this bar the open menu, after closing any other. Later ones only
  // move the highlight.
  if (OpenMenu().Bar != this) {
    CloseMenus();
    OpenMenu().Bar = this;
  }
  FSelected = index;
  Invalidate();
}

// FSelected must already be the index of an item; callers set it through Select.
void TMenuBar::OpenDropDown(bool selectFirst) {
  TMenuItem* item = FMenu->Items()->Items(FSelected);
  if (!item->Enabled()) return;
  if (item->Count() == 0) {
    // An item without children is a command of its own, so menu mode is left before it runs.
    ExitMenu();
    item->Click();  // last: the handler may free the menu
    return;
  }
  // One window serves all items of the bar, as ShowAt switches it to the item given.
  if (!FDropDown) FDropDown = std::make_unique<TMenuWindow>(item, nullptr, this);
  TRect r = ItemRect(FSelected);
  TPoint p = ClientToScreen({r.left, r.bottom});
  FDropDown->ShowAt(item, p.x, p.y, selectFirst);
}

void TMenuBar::ExitMenu() {
  // The shared state is cleared before the drop-down closes. When CloseMenus is the caller it is
  // already empty, and the test of FSelected ends a repeated call early.
  if (OpenMenu().Bar == this) OpenMenu() = {};
  if (FSelected < 0) return;
  FSelected = -1;
  if (FDropDown) FDropDown->Close();
  Invalidate();
}

bool TMenuBar::KeyMenu(char key) {
  if (!FMenu || !Showing()) return false;
  // Key 0 is the menu key by itself: it enters menu mode on the first visible item without opening
  // its list, or leaves the mode. A letter selects and opens at once. False means the bar made no
  // use of the key.
  if (key == 0) {
    if (InMenuMode()) {
      ExitMenu();
      return true;
    }
    int32_t first = Neighbour(-1, 1);
    if (first < 0) return false;
    Select(first);
    return true;
  }
  std::vector<TMenuItem*> items;
  for (int32_t i = 0; i < FMenu->Items()->Count(); ++i)
    if (FMenu->Items()->Items(i)->Visible()) items.push_back(FMenu->Items()->Items(i));
  TMenuItem* item = ItemWithHotkey(items, key);
  if (!item) return false;
  // The match comes from the list of visible items, while Select wants the index among all of
  // them.
  Select(FMenu->Items()->IndexOf(item));
  OpenDropDown(true);
  return true;
}

bool TMenuBar::MenuKey(WORD key) {
  // An open list takes the keys first and calls back into the bar for Left, Right and Escape at
  // its top level.
  if (TMenuWindow* list = DropDown()) return list->KeyboardWindow()->MenuKey(key);
  switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
      Select(Neighbour(FSelected, key == VK_RIGHT ? 1 : -1));
      return true;
    case VK_DOWN:
    case VK_UP:
    case VK_RETURN:
      OpenDropDown(true);
      return true;
    case VK_ESCAPE:
      ExitMenu();
      return true;
    default:
      return false;
  }
}

void TMenuBar::MenuChar(char key) {
  if (TMenuWindow* list = DropDown()) {
    list->KeyboardWindow()->MenuChar(key);
    return;
  }
  KeyMenu(key);
}

// Only the list closes: FSelected is kept, so the arrow keys go on moving along the bar.
void TMenuBar::DropDownEscaped() {
  if (FDropDown) FDropDown->Close();
  Invalidate();
}

void TMenuBar::MoveAndOpen(int32_t step) {
  Select(Neighbour(FSelected, step));
  OpenDropDown(true);
}

void TMenuBar::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(clMenu);
  c->FillRect(ClientRect());
  for (int32_t i = 0; FMenu && i < FMenu->Items()->Count(); ++i) {
    TMenuItem* item = FMenu->Items()->Items(i);
    if (!item->Visible()) continue;
    TRect r = ItemRect(i);
    if (i == FSelected) {
      c->Brush()->SetColor(clHighlight);
      c->FillRect(r);
    }
    c->Font()->SetColor(!item->Enabled() ? clGrayText : i == FSelected ? clHighlightText : clMenuText);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(r.left + kItemPadding, (Height() - c->TextHeight("Ag")) / 2, StripHotkey(item->Caption()));
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clMenu);
  }
}

void TMenuBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  // Other buttons and clicks beside the items count as no item and leave the menu as it is.
  int32_t index = button == mbLeft ? IndexAt(x) : -1;
  if (index < 0) return;
  // A second click on the open item closes the menu.
  if (index == FSelected && DropDown()) {
    ExitMenu();
    return;
  }
  Select(index);
  OpenDropDown(false);
}

void TMenuBar::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  // While a list is open, pointing at another item opens that item's list instead.
  int32_t index = IndexAt(x);
  if (!DropDown() || index < 0 || index == FSelected) return;
  Select(index);
  OpenDropDown(false);
}

// ---- The menu loop

bool MenuLoopMessage(MSG& msg) {
  // True tells the message loop that the message is used up. With no menu open every message
  // passes untouched, and so do mouse moves even while one is.
  TOpenMenu& open = OpenMenu();
  if (!open.Bar && !open.Popup) return false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      if (IsMenuKey(msg.wParam)) {
        // The press is only noted and the menu closes on release, which tells a new press from the
        // release of the key that opened it.
        open.MenuKeyDown = true;
        return true;
      }
      TranslateMessage(&msg);  // letters come back as WM_CHAR
      auto key = static_cast<WORD>(msg.wParam);
      if (open.Bar)
        open.Bar->MenuKey(key);
      else
        open.Popup->KeyboardWindow()->MenuKey(key);
      return true;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Alt or F10 pressed again leaves the menu; the release of the key that opened it does not.
      if (IsMenuKey(msg.wParam) && open.MenuKeyDown) CloseMenus();
      return true;
    case WM_CHAR:
    case WM_SYSCHAR: {
      auto key = static_cast<char>(msg.wParam);
      if (open.Bar)
        open.Bar->MenuChar(key);
      else
        open.Popup->KeyboardWindow()->MenuChar(key);
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN: {
      // Windows of the open menu handle their own clicks; the bar is among them, so that its
      // MouseDown can close the list on a second click.
      bool inside = open.Bar ? msg.hwnd == open.Bar->Handle() ||
                                   (open.Bar->DropDown() && open.Bar->DropDown()->ContainsWindow(msg.hwnd))
                             : open.Popup->ContainsWindow(msg.hwnd);
      if (!inside) CloseMenus();
      // A click outside closes the menu and still reaches the window it was aimed at.
      return false;
    }
    default:
      return false;
  }
}

void CloseMenus() {
  // The state is emptied before anything closes, since a close handler may call CloseMenus again
  // or open another menu; the repeated call then finds nothing to do.
  TOpenMenu open = std::exchange(OpenMenu(), TOpenMenu{});
  if (open.Bar) open.Bar->ExitMenu();
  if (open.Popup) open.Popup->Close();
}

// ---- Published properties

const TPropertyTable& TMenuItem::StaticProperties() {
  using C = TMenuItem;
  // Built once, on top of the inherited table. GroupIndex is cut to eight bits when set, so 256 is
  // stored as 0.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Reference<C, TBasicAction>("Action", &C::Action, &C::SetAction)
          .String<C>("Caption", &C::Caption, &C::SetCaption)
          .Boolean<C>("Checked", &C::Checked, &C::SetChecked, false)
          .Boolean<C>("Enabled", &C::Enabled, &C::SetEnabled, true)
          .Boolean<C>("Default", &C::Default, &C::Default, false)
          .Integer<C>(
              "GroupIndex", [](const C& c) { return static_cast<int64_t>(c.GroupIndex); },
              [](C& c, int64_t v) { c.GroupIndex = static_cast<uint8_t>(v); }, 0)
          .Boolean<C>("RadioItem", &C::RadioItem, &C::RadioItem, false)
          .String<C>("Hint", &C::Hint, &C::Hint)
          .Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1)
          .Integer<C>("ShortCut", &C::ShortCut, &C::SetShortCut, 0)
          .Boolean<C>("Visible", &C::Visible, &C::SetVisible, true)
          .Event<C>("OnClick", &C::OnClick);
  return table;
}

const TPropertyTable& TMenu::StaticProperties() {
  using C = TMenu;
  static const TPropertyTable table = TPropertyTable(&TComponent::StaticProperties())
                                          .Reference<C, TCustomImageList>("Images", &C::Images, &C::SetImages);
  return table;
}

const TPropertyTable& TPopupMenu::StaticProperties() {
  using C = TPopupMenu;
  static const TPropertyTable table = TPropertyTable(&TMenu::StaticProperties())
                                          .Boolean<C>("AutoPopup", &C::AutoPopup, &C::AutoPopup, true)
                                          .Event<C>("OnPopup", &C::OnPopup);
  return table;
}

void RegisterMenuClasses() { RegisterClasses<TMainMenu, TPopupMenu, TMenuItem>(); }
