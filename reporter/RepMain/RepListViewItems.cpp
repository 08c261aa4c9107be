// The owner-drawn rows of the detailed dialog's list pages: measured columns, groups opened and
// closed by their sign, each row drawn with its picture, indent and colours.
#include "reporter/RepMain/RepListViewItems.h"

#include <algorithm>

#include "platform/gdi/GdiGuards.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/DCGuards.h"
#include "reporter/RepMain/RepDialogs.h"

namespace {

// Each row of a list lives as a TListRow in FRows, and its item in the control carries a pointer
// to it in lParam. AddRow works out the nesting from the rows before it and appends an item;
// ToggleRow inserts or deletes items while the row objects stay; DrawItem paints the row its item
// points to. Alignment, indent width and bold font are measured once, at the first AddRow, so the
// list's columns and font must be set before that.
constexpr int kImageSize = 16, kSignSize = 13;
constexpr COLORREF kSelectedBack = RGB(204, 218, 241), kUnselectedBack = RGB(255, 255, 255),
                   kFocusSelected = RGB(49, 106, 197), kFocusOther = RGB(152, 181, 226),
                   kHeaderLine = RGB(123, 164, 224), kSeparator = RGB(206, 203, 194);

// The four row pictures, 16 x 16, as the list's small images: they give the rows their height.
class TRowPictures final : public TImageListPictures {
 public:
  explicit TRowPictures(const std::vector<HBITMAP>& images) : FImages(images) {}
  int32_t ImageWidth() const override { return kImageSize; }
  int32_t ImageHeight() const override { return kImageSize; }
  int32_t ImageCount() const override { return static_cast<int32_t>(FImages.size()); }
  void DrawImage(HDC dc, int32_t index, int32_t x, int32_t y) override {
    DrawBitmapKeyed(dc, FImages[static_cast<size_t>(index)], x, y, kImageSize, kImageSize);
  }

 private:
  // A reference, not a copy: the bitmaps stay with TListViewItems, whose destructor takes the
  // pictures out of the list before it frees them.
  const std::vector<HBITMAP>& FImages;
};

// An empty or inverted box, as a very narrow list gives once the indent is taken off, draws
// nothing.
void FillBox(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  TOwnedObject<HBRUSH> brush(CreateSolidBrush(colour));
  FillRect(dc, &r, brush);
}

}  // namespace

// With blanks 4 pixels wide the loop measures 4, 8, 12 and 16, and gives four blanks and a width
// of 16. The limit of 64 blanks ends it when measuring fails and the width stays 0.
std::string IndentBlanks(HDC dc, int32_t& width) {
  std::string blanks;
  SIZE size{};
  do {
    blanks += ' ';
    GetTextExtentPoint32(dc, blanks.c_str(), static_cast<int>(blanks.size()), &size);
  } while (size.cx < 14 && blanks.size() < 64);
  width = size.cx;
  return blanks;
}

bool HitsExpandSign(bool first, int32_t step, POINT p) {
  const int32_t s = first ? 0 : step;
  return s + 2 <= p.x && p.x <= s + 12 && 2 <= p.y && p.y <= 12;
}

// ---- Owner-drawn rows ----

TListViewItems::TListViewItems(HWND list) : FList(list) {
  // The order fixes what a row's Bmp means, 0 to 3. A picture that fails to load still takes its
  // place, so the later ones keep their numbers.
  for (const char* name : {"ZZ_DLL", "ZZ_PACKAGE", "ZZ_PROGRAM", "ZZ_SOURCE"})
    FImages.push_back(LoadBitmap(HInstance, name));
  FPlus = LoadBitmap(HInstance, "ZZ_PLUS");
  FMinus = LoadBitmap(HInstance, "ZZ_MINUS");
  SendMessage(FList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(new TRowPictures(FImages)));
}

TListViewItems::~TListViewItems() {
  // Setting no image list returns the old one, the only pointer to the pictures made in the
  // constructor. The list window must therefore still exist when this object goes.
  auto* pictures = reinterpret_cast<TRowPictures*>(SendMessage(FList, LVM_SETIMAGELIST, LVSIL_SMALL, 0));
  delete pictures;
  for (HBITMAP b : FImages)
    if (b) DeleteObject(b);
  for (HBITMAP b : {FPlus, FMinus})
    if (b) DeleteObject(b);
  if (FBoldFont) DeleteObject(FBoldFont);
}

void TListViewItems::MeasureColumns() {
  FMeasured = true;
  HWND header = reinterpret_cast<HWND>(SendMessage(FList, LVM_GETHEADER, 0, 0));
  const int count = header ? static_cast<int>(SendMessage(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  // Alignments are kept for at most 16 columns; DrawItem draws cells past them left-aligned.
  FAlign.assign(static_cast<size_t>(std::clamp(count, 0, 16)), DT_LEFT);
  for (size_t i = 0; i < FAlign.size(); ++i) {
    LVCOLUMN column;
    column.mask = LVCF_FMT;
    if (!SendMessage(FList, LVM_GETCOLUMN, i, reinterpret_cast<LPARAM>(&column))) continue;
    const int align = column.fmt & LVCFMT_JUSTIFYMASK;
    FAlign[i] = align == LVCFMT_RIGHT ? DT_RIGHT : align == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
  }
  HFONT font = reinterpret_cast<HFONT>(SendMessage(FList, WM_GETFONT, 0, 0));
  TWindowDC screen(nullptr);
  // The blanks must be measured in the font the list draws with, else the indent in the text and
  // FStep would not agree.
  TSelectedObject selected(screen, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  FSpaces = IndentBlanks(screen, FStep);
  LOGFONT lf{};
  GetObject(font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
  lf.lfWeight = 700;
  FBoldFont = CreateFontIndirect(&lf);
}

void TListViewItems::AddRow(const std::vector<std::string>& cells, const std::string& header, bool hasChildren,
                            int32_t param, int32_t bmp) {
  if (!FMeasured) MeasureColumns();
  auto row = std::make_unique<TListRow>();
  row->Cells = cells;
  row->Bmp = bmp;
  row->HasChildren = hasChildren;
  std::string joined;
  for (const std::string& c : cells) joined += c;
  row->Empty = !hasChildren && Trim(joined).empty();
  row->Param = param;
  // A parent row goes one level deeper and only an empty row returns to level 0. After parent A
  // and its rows, a parent B with no empty row between is at level 2, so B and its rows are
  // indented; deeper levels still get a single step.
  if (hasChildren)
    ++FLevel;
  else if (row->Empty)
    FLevel = 0;
  if (!row->Empty && FLevel > 1 && !row->Cells.empty()) {
    row->Cells[0] = FSpaces + row->Cells[0];
    row->IndentStep = 1;
  }
  row->Header = header;
  // An empty row breaks the chain, so the row after it has no PrevRow and counts as first when its
  // sign is tested.
  row->PrevRow = FLastRow;
  FLastRow = row->Empty ? nullptr : row.get();
  FRows.push_back(std::move(row));
  // The item keeps the row's bare address; it stays valid while FRows grows because the vector
  // moves only the owning pointers.
  ShowRow(FRows.back().get(), -1);
}

// A negative index appends. The first cell is the item's own text and the others are set as
// sub-items at the position the control returned.
void TListViewItems::ShowRow(TListRow* row, int32_t index) {
  if (row->Cells.empty()) return;
  LVITEM item;
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = index < 0 ? static_cast<int>(SendMessage(FList, LVM_GETITEMCOUNT, 0, 0)) : index;
  item.pszText = row->Cells[0].data();
  item.iImage = row->Bmp;
  item.lParam = reinterpret_cast<LPARAM>(row);
  const int at = static_cast<int>(SendMessage(FList, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
  for (size_t c = 1; c < row->Cells.size(); ++c) {
    LVITEM sub;
    sub.iSubItem = static_cast<int>(c);
    sub.pszText = row->Cells[c].data();
    SendMessage(FList, LVM_SETITEMTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&sub));
  }
}

TListRow* TListViewItems::RowOfItem(int32_t index) const {
  LVITEM item;
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (!SendMessage(FList, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
  return reinterpret_cast<TListRow*>(item.lParam);
}

void TListViewItems::ToggleRow(int32_t index, POINT point, bool signOnly) {
  RECT bounds{};
  // The message reads the wanted part of the item from `left` before it writes the rectangle
  // there.
  bounds.left = LVIR_BOUNDS;
  if (!SendMessage(FList, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&bounds))) return;
  point.x -= bounds.left;
  point.y -= bounds.top;
  TListRow* row = RowOfItem(index);
  if (!row || !row->HasChildren) return;
  if (signOnly && !HitsExpandSign(row->PrevRow == nullptr, FStep, point)) return;
  row->Expanded = !row->Expanded;
  SendMessage(FList, WM_SETREDRAW, FALSE, 0);
  {
    // Turns drawing on again even when inserting a row throws; the inner block ends before the
    // list is invalidated, so that happens with drawing on.
    struct TRedraw {
      HWND List;
      ~TRedraw() { SendMessage(List, WM_SETREDRAW, TRUE, 0); }
    } redraw{FList};
    size_t i = 0;
    while (i < FRows.size() && FRows[i].get() != row) ++i;
    // The control's position of the next child. For a parent at item 4 with three children,
    // opening inserts at 5, 6 and 7, while closing deletes item 5 three times, as each deletion
    // moves the next one up.
    int32_t c = index + 1;
    for (++i; i < FRows.size() && !FRows[i]->Empty; ++i) {
      TListRow& r = *FRows[i];
      // A row already hidden by a closed nested group has no item, so there is nothing to delete
      // for it.
      const bool was = r.Visible;
      r.Visible = row->Expanded;
      if (r.Visible) {
        ShowRow(&r, c++);
        // A nested group runs to the same empty row as the group around it, so all rows after its
        // closed parent stay hidden.
        if (r.HasChildren && !r.Expanded) break;
      } else if (was) {
        SendMessage(FList, LVM_DELETEITEM, static_cast<WPARAM>(c), 0);
      }
    }
  }
  InvalidateRect(FList, nullptr, FALSE);
}

bool TListViewItems::DrawItem(const DRAWITEMSTRUCT& d) {
  HDC dc = d.hDC;
  TListRow* row = RowOfItem(static_cast<int32_t>(d.itemID));
  if (!row) return true;
  SetBkMode(dc, TRANSPARENT);
  const int indent = FStep * row->IndentStep;
  const bool selected = d.itemState & ODS_SELECTED;
  RECT r = d.rcItem;
  FillBox(dc, {r.left + indent + 2, r.top, r.right, r.bottom}, selected ? kSelectedBack : kUnselectedBack);
  const COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
  if (row->HasChildren) {
    COLORREF colour = RGB(96, 96, 96);
    if (row->Param == 1)
      colour = RGB(0, 0, 128);
    else if (row->Param == 3)
      colour = RGB(128, 0, 0);
    else if (row->Param == 0)
      r.left += FStep;
    FillBox(dc, {r.left + 2, r.bottom - 2, r.right, r.bottom}, kHeaderLine);
    TSelectedObject font(dc, FBoldFont ? static_cast<HGDIOBJ>(FBoldFont) : GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, colour);
    RECT text{r.left + 15, r.top - 1, r.right, r.bottom};
    DrawText(dc, row->Header.c_str(), -1, &text, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    DrawBitmapKeyed(dc, row->Expanded ? FMinus : FPlus, r.left + 1, r.top + 1, kSignSize, kSignSize);
  } else {
    if (row->Bmp >= 0 && row->Bmp < static_cast<int32_t>(FImages.size()))
      DrawBitmapKeyed(dc, FImages[static_cast<size_t>(row->Bmp)], r.left + indent + 2, r.top, kImageSize, kImageSize);
    if (!row->Empty) FillBox(dc, {r.left + indent + 2, r.bottom - 1, r.right, r.bottom}, kSeparator);
    int x = r.left;
    for (size_t i = 0; i < row->Cells.size(); ++i) {
      // The first cell leaves 20 pixels for the picture; a nested row's indent is already in its
      // text as blanks. With column widths 100 and 60 and a row starting at 0, the cells span 20
      // to 98 and 106 to 154.
      RECT cell{x + (i == 0 ? 20 : 6), r.top, 0, r.bottom};
      x += static_cast<int>(SendMessage(FList, LVM_GETCOLUMNWIDTH, i, 0));
      cell.right = x - (i == 0 ? 2 : 6);
      const UINT align = i < FAlign.size() ? FAlign[i] : DT_LEFT;
      DrawText(dc, row->Cells[i].c_str(), -1, &cell,
               align | DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    if (d.itemState & ODS_FOCUS) {
      const bool focused = selected && GetFocus() == FList;
      TOwnedObject<HBRUSH> frame(CreateSolidBrush(focused ? kFocusSelected : kFocusOther));
      const RECT box{r.left + indent + 2, r.top, r.right, r.bottom};
      FrameRect(dc, &box, frame);
    }
  }
  SetTextColor(dc, oldColour);
  return true;
}

void LineCellPosition(const std::string& cell, std::string& line, std::string& offset) {
  const std::string text = Trim(cell);
  offset = "-1";
  const size_t open = text.find('[');
  if (open != std::string::npos) {
    // The digits must be followed by something: "12[34" keeps "-1", while "12[34]" gives "34".
    size_t end = open + 1;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // Only digits that something else follows, as "]" does, make the offset.
    if (end < text.size()) offset = text.substr(open + 1, end - open - 1);
  }
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  line = text.substr(0, digits);
}
