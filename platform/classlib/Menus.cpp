#include "platform/classlib/Menus.h"

#include <algorithm>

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

// The plain popup window listing the visible children of one item.
class TMenuWindow : public TCustomControl {
 public:
  CLASS_INFO(TMenuWindow, TCustomControl)
  TMenuWindow(TMenuItem* items, TCustomImageList* images) : TCustomControl(nullptr), FItems(items), FImages(images) {
    SetVisible(false);
    SetColor(clMenu);
    ControlStyle &= ~csClickEvents;
  }

  void ShowAt(int x, int y) {
    HandleNeeded();
    int32_t width = 120, height = 2;
    for (TMenuItem* item : VisibleItems()) {
      width = std::max(width, kImageColumn + TextWidth(Canvas(), item->Caption()) + 2 * kItemPadding +
                                  TextWidth(Canvas(), ShortCutToText(item->ShortCut())) + kItemPadding);
      height += RowHeight(item);
    }
    SetBounds(x, y, width, height);
    ShowWindow(FHandle, SW_SHOW);
    SetVisible(true);
    ::SetFocus(FHandle);
  }

  void Close() {
    SetVisible(false);
    if (FHandle) ShowWindow(FHandle, SW_HIDE);
  }

  std::vector<TMenuItem*> VisibleItems() const {
    std::vector<TMenuItem*> out;
    for (int32_t i = 0; i < FItems->Count(); ++i)
      if (FItems->Items(i)->Visible()) out.push_back(FItems->Items(i));
    return out;
  }

 protected:
  void CreateParams(TCreateParams& params) override {
    TCustomControl::CreateParams(params);
    params.Style = WS_POPUP | WS_BORDER;
    params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    params.WndParent = nullptr;
    params.ClassStyle |= CS_DROPSHADOW;
  }

  void Paint() override {
    TCanvas* c = Canvas();
    c->Brush()->SetColor(clMenu);
    c->FillRect(ClientRect());
    int32_t y = 1, width = ClientWidth();
    for (TMenuItem* item : VisibleItems()) {
      int32_t h = RowHeight(item);
      if (item->IsLine()) {
        c->Pen()->SetColor(clBtnShadow);
        c->MoveTo(2, y + h / 2);
        c->LineTo(width - 2, y + h / 2);
      } else {
        c->Font()->SetColor(item->Enabled() ? clMenuText : clGrayText);
        c->Brush()->SetStyle(bsClear);
        int32_t ty = y + (h - c->TextHeight("Ag")) / 2;
        if (item->Checked()) c->TextOut(6, ty, "*");
        if (FImages && item->ImageIndex() >= 0) FImages->Draw(c, 3, y + 2, item->ImageIndex(), item->Enabled());
        c->TextOut(kImageColumn + kItemPadding, ty, StripHotkey(item->Caption()));
        std::string keys = ShortCutToText(item->ShortCut());
        if (!keys.empty()) c->TextOut(width - kItemPadding - c->TextWidth(keys), ty, keys);
        c->Brush()->SetStyle(bsSolid);
      }
      y += h;
    }
  }

  void Dispatch(TMessage& message) override {
    switch (message.Msg) {
      case WM_LBUTTONUP: {
        TMenuItem* item = ItemAt(message.YPos());
        if (!item || item->IsLine() || !item->Enabled()) return;
        Close();
        item->Click();
        return;
      }
      case WM_KILLFOCUS:
        Close();
        return;
      case WM_KEYDOWN:
        if (message.WParam == VK_ESCAPE) Close();
        return;
      default:
        TCustomControl::Dispatch(message);
    }
  }

 private:
  static int32_t RowHeight(const TMenuItem* item) { return item->IsLine() ? kSeparatorHeight : kMenuRowHeight; }
  TMenuItem* ItemAt(int32_t y) const {
    int32_t top = 1;
    for (TMenuItem* item : VisibleItems()) {
      if (y >= top && y < top + RowHeight(item)) return item;
      top += RowHeight(item);
    }
    return nullptr;
  }

  TMenuItem* FItems;
  TCustomImageList* FImages;
};

}  // namespace

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
  FComponentState.Include(csDestroying);
  SetAction(nullptr);
  for (TMenuItem* item : FItems) {
    item->FParent = nullptr;
    // Items that belong to no component belong to their parent item.
    if (!item->Owner()) delete item;
  }
  FItems.clear();
  if (FParent) FParent->Remove(this);
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  return dynamic_cast<TMenu*>(root->Owner()) && static_cast<TMenu*>(root->Owner())->Items() == root
             ? static_cast<TMenu*>(root->Owner())
             : nullptr;
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int32_t index, TMenuItem* item) {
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
  if (FParent) FParent->Remove(this);
  if (auto* menu = dynamic_cast<TMenu*>(parent))
    menu->Items()->Add(this);
  else if (auto* item = dynamic_cast<TMenuItem*>(parent))
    item->Add(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && !FParent->FParent)
    if (TMenu* menu = FParent->GetParentMenu(); menu && menu->Items() == FParent) return menu;
  return FParent;
}

void TMenuItem::SetAction(TBasicAction* action) { LinkAction(this, this, FAction, action); }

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

TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut) {
  for (TMenuItem* item : FItems) {
    if (item->FShortCut == shortCut && item->FEnabled) return item;
    if (TMenuItem* found = item->FindShortCut(shortCut)) return found;
  }
  return nullptr;
}

// ---- TMenu

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(nullptr)) {}

TMenu::~TMenu() { delete FItems; }

void TMenu::SetImages(TCustomImageList* images) {
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = images;
  if (images) images->FreeNotification(this);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FImages) FImages = nullptr;
}

bool TMenu::IsShortCut(TShortCut shortCut) {
  if (shortCut == 0) return false;
  TMenuItem* item = FItems->FindShortCut(shortCut);
  if (!item) return false;
  // An item linked to an action asks the action first: a disabled action takes no key.
  if (auto* a = dynamic_cast<TCustomAction*>(item->Action())) {
    a->Update();
    if (!a->Enabled()) return false;
  }
  item->Click();
  return true;
}

// ---- TPopupMenu

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y) {
  if (OnPopup) OnPopup(this);
  if (!FWindow) FWindow = std::make_unique<TMenuWindow>(Items(), Images());
  static_cast<TMenuWindow*>(FWindow.get())->ShowAt(x, y);
}

void TPopupMenu::ClosePopup() {
  if (FWindow) static_cast<TMenuWindow*>(FWindow.get())->Close();
}

HWND TPopupMenu::PopupHandle() const { return FWindow && FWindow->HandleAllocated() ? FWindow->Handle() : nullptr; }

// ---- TMenuBar

TMenuBar::TMenuBar(TComponent* owner) : TCustomControl(owner) {
  SetAlign(alTop);
  SetHeight(kMenuRowHeight + 2);
  SetColor(clMenu);
  ControlStyle &= ~csClickEvents;
}

TMenuBar::~TMenuBar() = default;

void TMenuBar::SetMenu(TMainMenu* menu) {
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = menu;
  FDropDown.reset();
  if (menu) menu->FreeNotification(this);
  Invalidate();
}

void TMenuBar::Notification(TComponent* component, TOperation operation) {
  TCustomControl::Notification(component, operation);
  if (operation == opRemove && component == FMenu) {
    FMenu = nullptr;
    FDropDown.reset();
  }
}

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

void TMenuBar::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(clMenu);
  c->FillRect(ClientRect());
  if (!FMenu) return;
  c->Brush()->SetStyle(bsClear);
  for (int32_t i = 0; i < FMenu->Items()->Count(); ++i) {
    TMenuItem* item = FMenu->Items()->Items(i);
    if (!item->Visible()) continue;
    TRect r = ItemRect(i);
    c->Font()->SetColor(item->Enabled() ? clMenuText : clGrayText);
    c->TextOut(r.left + kItemPadding, (Height() - c->TextHeight("Ag")) / 2, StripHotkey(item->Caption()));
  }
  c->Brush()->SetStyle(bsSolid);
}

void TMenuBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomControl::MouseDown(button, shift, x, y);
  for (int32_t i = 0; FMenu && i < FMenu->Items()->Count(); ++i) {
    TRect r = ItemRect(i);
    if (x < r.left || x >= r.right) continue;
    TMenuItem* item = FMenu->Items()->Items(i);
    if (!item->Enabled()) return;
    if (item->Count() == 0) {
      item->Click();
      return;
    }
    FDropDown = std::make_unique<TMenuWindow>(item, FMenu->Images());
    TPoint p = ClientToScreen({r.left, r.bottom});
    static_cast<TMenuWindow*>(FDropDown.get())->ShowAt(p.x, p.y);
    return;
  }
}

// ---- Published properties

const TPropertyTable& TMenuItem::StaticProperties() {
  using C = TMenuItem;
  static const TPropertyTable table = TPropertyTable(&TComponent::StaticProperties())
                                          .Reference<C, TBasicAction>("Action", &C::Action, &C::SetAction)
                                          .String<C>("Caption", &C::Caption, &C::SetCaption)
                                          .Boolean<C>("Checked", &C::Checked, &C::SetChecked, false)
                                          .Boolean<C>("Enabled", &C::Enabled, &C::SetEnabled, true)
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
  static const TPropertyTable table = TPropertyTable(&TMenu::StaticProperties()).Event<C>("OnPopup", &C::OnPopup);
  return table;
}

void RegisterMenuClasses() { RegisterClasses<TMainMenu, TPopupMenu, TMenuItem>(); }
