/*
 * Keeps a check state beside each list item and paints it as a box left of the text. The list
 * box's item data slot holds a pointer to a TCheckItem owned by FStates, and the overridden data
 * methods put the caller's own value inside that record. Records are created on the first write,
 * so an item without one is unchecked and enabled. Mouse and keyboard input both end in Toggle,
 * which changes the state and then fires the event.
 */
#include "platform/classlib/CheckLst.h"

#include <algorithm>

#include "platform/runtime/SysUtils.h"

namespace {

constexpr int32_t kCheckSize = 13;
constexpr int32_t kCheckColumn = kCheckSize + 4;  // the box and the room round it

}  // namespace

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner) {
  SetStyle(lbOwnerDrawFixed);
  SetItemHeight(kCheckSize + 3);
}

// The item height may have been lowered since construction, so it is raised again to at least 16
// pixels, enough for the box and its margin.
void TCheckListBox::CreateWnd() {
  TCustomListBox::CreateWnd();
  SetItemHeight(std::max(ItemHeight(), kCheckSize + 3));
}

// Calls the inherited data methods by qualified name; the overrides here call Item themselves and
// would recurse without end. Returns null for an item that has no record yet, unless create is
// set.
TCheckListBox::TCheckItem* TCheckListBox::Item(int32_t index, bool create) {
  if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
  auto* item = reinterpret_cast<TCheckItem*>(TCustomListBox::GetItemData(index));
  if (!item && create) {
    item = FStates.emplace_back(std::make_unique<TCheckItem>()).get();
    TCustomListBox::SetItemData(index, reinterpret_cast<ULONG_PTR>(item));
  }
  return item;
}

void TCheckListBox::Forget(TCheckItem* item) {
  std::erase_if(FStates, [item](const std::unique_ptr<TCheckItem>& p) { return p.get() == item; });
}

ULONG_PTR TCheckListBox::GetItemData(int32_t index) {
  TCheckItem* item = Item(index, false);
  return item ? item->Data : 0;
}

void TCheckListBox::SetItemData(int32_t index, ULONG_PTR data) { Item(index, true)->Data = data; }

// The record is dropped first, while index still denotes this item; after the deletion it would
// denote the next one.
void TCheckListBox::DeleteString(int32_t index) {
  Forget(Item(index, false));
  TCustomListBox::DeleteString(index);
}

void TCheckListBox::ResetContent() {
  FStates.clear();
  TCustomListBox::ResetContent();
}

bool TCheckListBox::Checked(int32_t index) {
  TCheckItem* item = Item(index, false);
  return item && item->Checked;
}

// Does not fire OnClickCheck; that is left to Toggle.
void TCheckListBox::SetChecked(int32_t index, bool v) {
  Item(index, true)->Checked = v;
  if (HandleAllocated()) Invalidate();
}

bool TCheckListBox::ItemEnabled(int32_t index) {
  TCheckItem* item = Item(index, false);
  return !item || item->Enabled;
}

void TCheckListBox::SetItemEnabled(int32_t index, bool v) {
  Item(index, true)->Enabled = v;
  if (HandleAllocated()) Invalidate();
}

void TCheckListBox::Toggle(int32_t index) {
  // Item would throw on a bad index, but here it is ordinary: Space with nothing selected arrives
  // as a negative index.
  if (index < 0 || index >= Count() || !ItemEnabled(index)) return;
  // The state changes before the event, so a handler calling Checked sees the new value.
  SetChecked(index, !Checked(index));
  ClickCheck();
}

void TCheckListBox::ClickCheck() {
  if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::Dispatch(TMessage& message) {
  TCustomListBox::Dispatch(message);
  // The second of two quick clicks arrives as a double-click message, so both kinds count;
  // otherwise it would be lost.
  if (message.Msg != WM_LBUTTONDOWN && message.Msg != WM_LBUTTONDBLCLK) return;
  TPoint p{message.XPos(), message.YPos()};
  int32_t index = ItemAtPos(p, true);
  if (index >= 0 && p.x - ItemRect(index).left < kCheckColumn) Toggle(index);
}

void TCheckListBox::KeyPress(char& key) {
  TCustomListBox::KeyPress(key);
  if (key != ' ') return;
  Toggle(ItemIndex());
  // Space is consumed even when the item is disabled and nothing was toggled.
  key = 0;
}

void TCheckListBox::DrawCheck(const TRect& box, bool checked, bool enabled) {
  TCanvas* c = Canvas();
  c->Pen()->SetColor(enabled ? clWindowText : clGrayText);
  c->Brush()->SetColor(enabled ? clWindow : clBtnFace);
  c->Brush()->SetStyle(bsSolid);
  c->Rectangle(box);
  if (!checked) return;
  // A tick of three pixels' thickness, from the lower left up to the right.
  int32_t x = box.left + 3, y = box.top + 5;
  // For a box at (0, 0) the first stroke runs from (3, 5) through (5, 7) towards (10, 2); the
  // other two lie one and two pixels lower.
  for (int32_t i = 0; i < 3; ++i) {
    c->MoveTo(x, y + i);
    c->LineTo(x + 2, y + 2 + i);
    c->LineTo(x + 7, y - 3 + i);
  }
}

void TCheckListBox::DrawItem(int32_t index, TRect rect, TOwnerDrawState state) {
  // Saved because DrawCheck changes the brush, while the inherited drawing needs the colours set
  // up for this item. The check column itself is filled with the list's own colour, so a selection
  // highlight starts to its right.
  TColor brush = Canvas()->Brush()->Color();
  TColor font = Canvas()->Font()->Color();
  int32_t top = rect.top + (rect.bottom - rect.top - kCheckSize) / 2;
  TRect column{rect.left, rect.top, rect.left + kCheckColumn, rect.bottom};
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(column);
  DrawCheck({rect.left + 2, top, rect.left + 2 + kCheckSize, top + kCheckSize}, Checked(index), ItemEnabled(index));
  Canvas()->Brush()->SetColor(brush);
  Canvas()->Font()->SetColor(ItemEnabled(index) ? font : clGrayText);
  rect.left += kCheckColumn;
  TCustomListBox::DrawItem(index, rect, state);
}

const TPropertyTable& TCheckListBox::StaticProperties() {
  using C = TCheckListBox;
  static const TPropertyTable table =
      TPropertyTable(&TCustomListBox::StaticProperties()).Event<C>("OnClickCheck", &C::OnClickCheck);
  return table;
}

void RegisterCheckLstClasses() { RegisterClasses<TCheckListBox>(); }
