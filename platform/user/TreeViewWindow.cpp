// The tree view: items in a hierarchy, each with a picture and a caption, one row per item whose
// parents are all open. A branch opens and closes by its button, by a double click or by the
// keys; the selection follows the mouse and the keys and is told as TVN_SELCHANGED, an opened or
// closed branch as TVN_ITEMEXPANDED, asked first as TVN_ITEMEXPANDING. With TVS_EDITLABELS, F2 or
// a second click on the selected item's caption (slower than a double click) edits the caption in
// an edit child: Enter or leaving the edit ends it with the new text, Esc without
// (TVN_BEGINLABELEDIT before, TVN_ENDLABELEDIT after). Rows scroll by whole rows down and by
// pixels across; the bars' numbers are kept in those units, shown in the frame only when the
// window was made with WS_VSCROLL or WS_HSCROLL.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/gdi/GdiGuards.h"
#include "platform/user/CommCtrl.h"
#include "platform/user/ControlWindows.h"

using namespace user_internal;

namespace {

constexpr int kDefaultIndent = 19;
constexpr int kButtonSize = 9;
constexpr int kGap = 2;
constexpr UINT_PTR kEditTimer = 1;  // the slow second click

// A node owns its children, while Parent is a plain pointer back, null just in the hidden Root.
// Nodes are held by pointer, so their addresses, which serve as the item handles, stay put when
// Kids grows.
struct TNode {
  std::string Text;
  int Image = 0, SelectedImage = 0;
  LPARAM Param = 0;
  UINT State = 0;
  bool ShowsButton = false;  // cChildren 1: a button before the children are known
  TNode* Parent = nullptr;
  std::vector<std::unique_ptr<TNode>> Kids;
};

// Root isn't an item: it is never shown and isn't in Nodes, so no handle leads to it. Rows and
// Widest are caches that Changed renews; Selected and EditNode don't own their nodes and must be
// cleared before the nodes are freed.
struct TTreeState {
  TNode Root;
  std::unordered_set<const TNode*> Nodes;  // every live item, for checking handles
  TNode* Selected = nullptr;
  int TopRow = 0, ScrollX = 0;
  int Indent = kDefaultIndent;
  HIMAGELIST Images = nullptr, StateImages = nullptr;
  HFONT Font = nullptr;
  COLORREF Back = 0, Text = 0;
  DWORD Bars = 0;  // WS_VSCROLL and WS_HSCROLL as made
  bool HasFocus = false;
  std::vector<TNode*> Rows;  // the items shown, top to bottom; rebuilt when marked stale
  bool RowsStale = true;
  int Widest = -1;      // the widest row's right edge unscrolled, -1 when it must be measured again
  HWND Edit = nullptr;  // the caption edit, and the item it edits
  TNode* EditNode = nullptr;
};

HTREEITEM HandleOf(const TNode* n) { return reinterpret_cast<HTREEITEM>(const_cast<TNode*>(n)); }
// Looks the pointer up without reading through it, so a handle of a deleted item, or one that
// never was an item, gives null.
TNode* NodeOf(const TTreeState& s, HTREEITEM h) {
  auto* n = reinterpret_cast<TNode*>(h);
  return s.Nodes.count(n) ? n : nullptr;
}
bool Expanded(const TNode* n) { return n->State & TVIS_EXPANDED; }
bool HasButton(const TNode* n) { return !n->Kids.empty() || n->ShowsButton; }

// Counts the parents below the hidden Root: 0 for a top item, 1 for its child.
int Depth(const TNode* n) {
  int d = 0;
  for (const TNode* p = n->Parent; p && p->Parent; p = p->Parent) ++d;
  return d;
}

// Parents come before their children, and what lies under a closed branch is left out even if
// deeper branches are open.
void CollectRows(TNode* parent, std::vector<TNode*>& rows) {
  for (auto& kid : parent->Kids) {
    rows.push_back(kid.get());
    if (Expanded(kid.get())) CollectRows(kid.get(), rows);
  }
}

// Rebuilds the list on first use after a change. The result refers to the cache itself, so it
// changes under the caller when the rows are rebuilt after a later Changed.
const std::vector<TNode*>& Rows(TTreeState& s) {
  if (s.RowsStale) {
    s.Rows.clear();
    CollectRows(&s.Root, s.Rows);
    s.RowsStale = false;
    // The widest row depends on which rows are shown, so both go stale together.
    s.Widest = -1;
  }
  return s.Rows;
}

// Gives -1 for an item hidden in a closed branch; callers must test for that or open the branch
// first.
int RowOf(TTreeState& s, const TNode* n) {
  const auto& rows = Rows(s);
  auto at = std::find(rows.begin(), rows.end(), n);
  return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

// ---- geometry ----------------------------------------------------------------------------------

struct TLayout {
  int Width = 0, Height = 0, RowHeight = 1;
  // Whole rows only: a height of 100 with rows of 18 gives 5, and a window lower than one row
  // gives 0, which callers raise to 1 where they divide the view into pages.
  int RowsPerPage() const { return std::max(0, Height / RowHeight); }
};

// Includes the gap before the text, and is 0 without an image list, so captions move left into the
// space.
int ImageWidth(const TTreeState& s) { return s.Images ? s.Images->ImageWidth() + kGap : 0; }

TLayout LayoutOf(HWND hwnd, const TTreeState& s) {
  TLayout l;
  RECT client = ClientRectOf(hwnd);
  l.Width = client.right;
  l.Height = client.bottom;
  // The taller of text and picture decides: 13 and 16 give 18. The added gap also keeps the height
  // above zero for the divisions by it.
  l.RowHeight = std::max(FontLineHeight(s.Font), s.Images ? s.Images->ImageHeight() : 0) + kGap;
  return l;
}

// Where an item's picture starts, unscrolled: its depth in indents, one more with lines at the root.
int ItemLeft(HWND hwnd, const TTreeState& s, const TNode* n) {
  // With an indent of 19, an item of depth 2 starts at 38, or at 57 with lines at the root.
  int levels = Depth(n) + ((WindowStyle(hwnd) & TVS_LINESATROOT) ? 1 : 0);
  return levels * s.Indent;
}

int TextWidth(const TTreeState& s, const std::string& text) {
  TMeasureDC m(s.Font);
  SIZE size{};
  GetTextExtentPoint32(m.DC(), text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

int Widest(HWND hwnd, TTreeState& s) {
  // Must come before the cache is tested, since rebuilding the rows resets s.Widest to -1.
  const auto& rows = Rows(s);
  if (s.Widest >= 0) return s.Widest;
  int widest = 0;
  for (const TNode* n : rows)
    widest = std::max(widest, ItemLeft(hwnd, s, n) + ImageWidth(s) + TextWidth(s, n->Text) + 2 * kGap);
  s.Widest = widest;
  return widest;
}

// The caption's rectangle of a row (or the whole row), in client coordinates.
RECT RowRect(HWND hwnd, TTreeState& s, const TLayout& l, const TNode* n, bool textOnly) {
  // A hidden item has row -1 and would get a meaningless place, so callers check RowOf or call
  // EnsureVisible first. Rows scrolled off the top get a negative top.
  int row = RowOf(s, n);
  int top = (row - s.TopRow) * l.RowHeight;
  if (!textOnly) return {0, top, l.Width, top + l.RowHeight};
  int left = ItemLeft(hwnd, s, n) + ImageWidth(s) - s.ScrollX;
  return {left, top, left + TextWidth(s, n->Text) + 2 * kGap, top + l.RowHeight};
}

// Centres the button in the indent just left of the item: an indent of 19 leaves 5 pixels before
// the 9 pixel box. For a top item without lines at the root that cell lies left of the window, out
// of reach of paint and mouse.
RECT ButtonRect(HWND hwnd, const TTreeState& s, const TLayout& l, const TNode* n, int top) {
  int cell = ItemLeft(hwnd, s, n) - s.Indent - s.ScrollX;
  int x = cell + (s.Indent - kButtonSize) / 2, y = top + (l.RowHeight - kButtonSize) / 2;
  return {x, y, x + kButtonSize, y + kButtonSize};
}

// The height of the point finds the row, then its x is compared with the row's parts from left to
// right.
TVHITTESTINFO HitTest(HWND hwnd, TTreeState& s, POINT p) {
  TVHITTESTINFO hit;
  hit.pt = p;
  TLayout l = LayoutOf(hwnd, s);
  const auto& rows = Rows(s);
  // A negative y must be caught by itself: -5 / 18 is 0 in C++ and would hit the top row.
  int row = p.y >= 0 ? s.TopRow + p.y / l.RowHeight : -1;
  if (p.x < 0 || p.y < 0 || p.x >= l.Width || p.y >= l.Height || row < 0 || row >= static_cast<int>(rows.size())) {
    hit.flags = TVHT_NOWHERE;
    return hit;
  }
  TNode* n = rows[static_cast<size_t>(row)];
  hit.hItem = HandleOf(n);
  int top = (row - s.TopRow) * l.RowHeight;
  RECT button = ButtonRect(hwnd, s, l, n, top);
  int imageLeft = ItemLeft(hwnd, s, n) - s.ScrollX, textLeft = imageLeft + ImageWidth(s);
  int textRight = textLeft + TextWidth(s, n->Text) + 2 * kGap;
  // Tested before the indent, because the button lies inside it. Just the x range counts, so the
  // button answers over the full height of the row.
  if (HasButton(n) && p.x >= button.left && p.x < button.right)
    hit.flags = TVHT_ONITEMBUTTON;
  else if (p.x < imageLeft)
    hit.flags = TVHT_ONITEMINDENT;
  else if (p.x < textLeft)
    hit.flags = TVHT_ONITEMICON;
  else if (p.x < textRight)
    hit.flags = TVHT_ONITEMLABEL;
  else
    hit.flags = TVHT_ONITEMRIGHT;
  return hit;
}

// ---- scrolling -----------------------------------------------------------------------------------

void SyncBars(HWND hwnd, TTreeState& s) {
  TLayout l = LayoutOf(hwnd, s);
  int rows = static_cast<int>(Rows(s).size());
  // Keeps the last page full: 30 rows at 10 a page allow a top row of at most 20. Counting a page
  // as at least 1 lets a very low window still scroll to the last row but no further.
  s.TopRow = std::clamp(s.TopRow, 0, std::max(0, rows - std::max(1, l.RowsPerPage())));
  int widest = Widest(hwnd, s);
  s.ScrollX = std::clamp(s.ScrollX, 0, std::max(0, widest - l.Width));
  SCROLLINFO v, h;
  v.fMask = h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  v.nMin = h.nMin = 0;
  // nMax is inclusive, hence rows - 1; with a page of 10 the bar then stops at 20 for 30 rows, the
  // same limit as the clamp above.
  v.nMax = std::max(0, rows - 1), v.nPage = static_cast<UINT>(l.RowsPerPage()), v.nPos = s.TopRow;
  h.nMax = std::max(0, widest - 1), h.nPage = static_cast<UINT>(l.Width), h.nPos = s.ScrollX;
  SetViewScrollInfo(hwnd, s.Bars, SB_VERT, v);
  SetViewScrollInfo(hwnd, s.Bars, SB_HORZ, h);
}

// To be called after any change to items, texts, font or pictures. The rows must be marked stale
// before SyncBars, which would otherwise set the bars from the old list.
void Changed(HWND hwnd, TTreeState& s) {
  s.RowsStale = true;
  InvalidateControl(hwnd);
  SyncBars(hwnd, s);
}

// Takes targets beyond either end, as the wheel and SelectRequest produce them; SyncBars brings
// them back into range.
void ScrollTo(HWND hwnd, TTreeState& s, int topRow, int scrollX) {
  s.TopRow = topRow;
  s.ScrollX = scrollX;
  InvalidateControl(hwnd);
  SyncBars(hwnd, s);
}

// Opens the closed parents directly, without asking or telling the parent window, then scrolls by
// the least that brings the row into view.
void EnsureVisible(HWND hwnd, TTreeState& s, TNode* n) {
  bool opened = false;
  for (TNode* p = n->Parent; p && p->Parent; p = p->Parent)
    if (!Expanded(p)) p->State |= TVIS_EXPANDED, opened = true;
  // Has to precede RowOf, which would not find the item in the old rows.
  if (opened) Changed(hwnd, s);
  int row = RowOf(s, n), rows = std::max(1, LayoutOf(hwnd, s).RowsPerPage());
  // An item above goes to the top, one below to the last whole row: row 25 in a page of 10 makes
  // 16 the top row.
  if (row < s.TopRow)
    ScrollTo(hwnd, s, row, s.ScrollX);
  else if (row >= s.TopRow + rows)
    ScrollTo(hwnd, s, row - rows + 1, s.ScrollX);
}

void ScrollRequest(HWND hwnd, TTreeState& s, bool vertical, UINT code) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_TRACKPOS;
  GetScrollInfo(hwnd, vertical ? SB_VERT : SB_HORZ, &info);
  // Across, one line step is a row height in pixels; downwards it is one row. The page and limits
  // come back from the bar as SyncBars set them.
  int line = vertical ? 1 : LayoutOf(hwnd, s).RowHeight;
  int target;
  if (!ScrollRequestTarget(code, vertical ? s.TopRow : s.ScrollX,
                           {line, std::max(1, static_cast<int>(info.nPage)), info.nTrackPos, info.nMin, info.nMax},
                           target))
    return;
  ScrollTo(hwnd, s, vertical ? target : s.TopRow, vertical ? s.ScrollX : target);
}

// ---- items -------------------------------------------------------------------------------------

LRESULT Notify(HWND hwnd, UINT code, UINT action, const TNode* oldNode, const TNode* newNode) {
  NMTREEVIEW nm;
  nm.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  nm.action = action;
  auto fill = [](TVITEM& item, const TNode* n) {
    if (!n) return;
    item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    item.hItem = HandleOf(n);
    item.state = n->State;
    item.lParam = n->Param;
  };
  fill(nm.itemOld, oldNode);
  fill(nm.itemNew, newNode);
  return SendMessage(GetParent(hwnd), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// Declared early because deleting items and the F2 key need the caption editing defined further
// down.
HWND EditLabel(HWND hwnd, TTreeState& s, TNode* n);
void EndLabelEdit(HWND hwnd, TTreeState& s, bool keep);

// A null item clears the selection. The state bits, Selected and the scrolling are all settled
// before the parent is told, so it sees the new selection when it asks.
void Select(HWND hwnd, TTreeState& s, TNode* n) {
  if (n == s.Selected) return;
  TNode* old = s.Selected;
  if (old) old->State &= ~TVIS_SELECTED;
  s.Selected = n;
  if (n) {
    n->State |= TVIS_SELECTED;
    EnsureVisible(hwnd, s, n);
  }
  InvalidateControl(hwnd);
  Notify(hwnd, TVN_SELCHANGED, 0, old, n);
}

// Returns false when nothing changed, including a branch already in the wanted state, for which
// the parent isn't asked. Any action but toggle and expand closes.
bool Expand(HWND hwnd, TTreeState& s, TNode* n, UINT how) {
  bool open = how == TVE_TOGGLE ? !Expanded(n) : how == TVE_EXPAND;
  if (open == Expanded(n)) return false;
  // The parent may say no, fill the branch first, or change the tree meanwhile.
  if (Notify(hwnd, TVN_ITEMEXPANDING, open ? TVE_EXPAND : TVE_COLLAPSE, nullptr, n) || !IsWindow(hwnd) ||
      !s.Nodes.count(n) || open == Expanded(n))
    return false;
  if (open)
    n->State |= TVIS_EXPANDED;
  else
    n->State &= ~TVIS_EXPANDED;
  // A closed branch takes the selection from a row it hides.
  if (!open && s.Selected)
    for (TNode* p = s.Selected->Parent; p; p = p->Parent)
      if (p == n) {
        Select(hwnd, s, n);
        break;
      }
  // The rows are renewed before the parent hears that the branch has opened or closed, so its
  // questions get the new layout.
  Changed(hwnd, s);
  Notify(hwnd, TVN_ITEMEXPANDED, open ? TVE_EXPAND : TVE_COLLAPSE, nullptr, n);
  return true;
}

// Changes just the fields named in the mask, for both insert and set.
void Apply(TNode& n, const TVITEM& in) {
  if ((in.mask & TVIF_TEXT) && in.pszText) n.Text = in.pszText;
  if (in.mask & TVIF_IMAGE) n.Image = in.iImage;
  if (in.mask & TVIF_SELECTEDIMAGE) n.SelectedImage = in.iSelectedImage;
  if (in.mask & TVIF_PARAM) n.Param = in.lParam;
  if (in.mask & TVIF_CHILDREN) n.ShowsButton = in.cChildren != 0;
  // Just the expanded bit is taken, and only if stateMask names it. The selected bit is left alone
  // because it must agree with s.Selected, which Select looks after.
  if (in.mask & TVIF_STATE)
    n.State = (n.State & ~(in.stateMask & TVIS_EXPANDED)) | (in.state & in.stateMask & TVIS_EXPANDED);
}

LRESULT Insert(HWND hwnd, TTreeState& s, const TVINSERTSTRUCT* in) {
  if (!in) return 0;
  // A null parent means the top level, like TVI_ROOT; an unknown handle is refused with 0.
  TNode* parent = in->hParent == TVI_ROOT || !in->hParent ? &s.Root : NodeOf(s, in->hParent);
  if (!parent) return 0;
  auto node = std::make_unique<TNode>();
  node->Parent = parent;
  Apply(*node, in->item);
  // Starts as an append, which also serves a null hInsertAfter and a handle that is no child of
  // this parent.
  size_t at = parent->Kids.size();
  if (in->hInsertAfter == TVI_FIRST) {
    at = 0;
  } else if (in->hInsertAfter != TVI_LAST && in->hInsertAfter) {
    // Inserts right behind the named sibling: after child 0 means index 1.
    for (size_t i = 0; i < parent->Kids.size(); ++i)
      if (HandleOf(parent->Kids[i].get()) == in->hInsertAfter) at = i + 1;
  }
  // Taken before the move below, which leaves node empty.
  TNode* raw = node.get();
  parent->Kids.insert(parent->Kids.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
  s.Nodes.insert(raw);
  Changed(hwnd, s);
  return reinterpret_cast<LRESULT>(HandleOf(raw));
}

// Takes a whole subtree out of the handle set and drops the selection if it was in there. It frees
// nothing, so it must run while the nodes still exist, before their owner erases them.
void Forget(TTreeState& s, TNode* n) {
  for (auto& kid : n->Kids) Forget(s, kid.get());
  s.Nodes.erase(n);
  if (s.Selected == n) s.Selected = nullptr;
}

bool Delete(HWND hwnd, TTreeState& s, HTREEITEM h) {
  if (h == TVI_ROOT || !h) {
    // The edit is cancelled first, since EditNode would be left pointing at a freed item. That
    // tells the parent, which may destroy the window, hence the test.
    EndLabelEdit(hwnd, s, false);
    if (!IsWindow(hwnd)) return false;
    for (auto& kid : s.Root.Kids) Forget(s, kid.get());
    s.Root.Kids.clear();
    s.Selected = nullptr;
    Changed(hwnd, s);
    return true;
  }
  TNode* n = NodeOf(s, h);
  if (!n) return false;
  // Looks for the edited item at or below the one being deleted. The parent may delete items when
  // told of the cancelled edit, so the handle is looked up again.
  for (const TNode* p = s.EditNode; p; p = p->Parent)
    if (p == n) {
      EndLabelEdit(hwnd, s, false);
      if (!IsWindow(hwnd) || !(n = NodeOf(s, h))) return false;
      break;
    }
  bool hadSelection = s.Selected != nullptr;
  Forget(s, n);
  auto& kids = n->Parent->Kids;
  // Erasing the owning pointer frees the item and all below it. The cached rows still hold their
  // addresses until Changed marks them stale.
  kids.erase(std::find_if(kids.begin(), kids.end(), [n](const auto& k) { return k.get() == n; }));
  Changed(hwnd, s);
  // The parent is told only if this deletion took the selection away; both items in the
  // notification are then empty.
  if (hadSelection && !s.Selected) Notify(hwnd, TVN_SELCHANGED, 0, nullptr, nullptr);
  return true;
}

// Counts items in closed branches too, but not the node it is given, so the hidden Root isn't in
// TVM_GETCOUNT.
int CountAll(const TNode& n) {
  int c = 0;
  for (const auto& kid : n.Kids) c += 1 + CountAll(*kid);
  return c;
}

// Gives null past either end. The item must have a parent, so Root may not be passed.
TNode* Sibling(const TNode* n, int step) {
  const auto& kids = n->Parent->Kids;
  for (size_t i = 0; i < kids.size(); ++i)
    if (kids[i].get() == n) {
      auto j = static_cast<std::ptrdiff_t>(i) + step;
      return j >= 0 && j < static_cast<std::ptrdiff_t>(kids.size()) ? kids[static_cast<size_t>(j)].get() : nullptr;
    }
  return nullptr;
}

// The first group of codes needs no item; the second works from n and gives null without one.
TNode* NextItem(HWND hwnd, TTreeState& s, UINT code, TNode* n) {
  const auto& rows = Rows(s);
  switch (code) {
    case TVGN_ROOT:
      return s.Root.Kids.empty() ? nullptr : s.Root.Kids.front().get();
    case TVGN_CARET:
      return s.Selected;
    case TVGN_FIRSTVISIBLE:
      return s.TopRow < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(s.TopRow)] : nullptr;
    default:
      break;
  }
  if (!n) return nullptr;
  switch (code) {
    case TVGN_NEXT:
      return Sibling(n, 1);
    case TVGN_PREVIOUS:
      return Sibling(n, -1);
    case TVGN_PARENT:
      // A top item reports no parent, which keeps the hidden Root from reaching the caller.
      return n->Parent == &s.Root ? nullptr : n->Parent;
    case TVGN_CHILD:
      return n->Kids.empty() ? nullptr : n->Kids.front().get();
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      int row = RowOf(s, n) + (code == TVGN_NEXTVISIBLE ? 1 : -1);
      (void)hwnd;
      // Without the last test a hidden item, at row -1, would step to row 0 and wrongly give the
      // first row. Visible here means shown in open branches, whether or not it is scrolled into
      // view.
      return row >= 0 && row < static_cast<int>(rows.size()) && RowOf(s, n) >= 0 ? rows[static_cast<size_t>(row)]
                                                                                 : nullptr;
    }
    default:
      return nullptr;
  }
}

// ---- keys and mouse ------------------------------------------------------------------------------

void KeyDown(HWND hwnd, TTreeState& s, WPARAM key) {
  if (key == VK_F2) {
    if ((WindowStyle(hwnd) & TVS_EDITLABELS) && s.Selected) EditLabel(hwnd, s, s.Selected);
    return;
  }
  const auto& rows = Rows(s);
  if (rows.empty()) return;
  // A page moves one row less than fits, so a row stays in sight for orientation. Without a
  // selection row is -1: Down then goes to row 0, and Up is clamped to it.
  int row = s.Selected ? RowOf(s, s.Selected) : -1, page = std::max(1, LayoutOf(hwnd, s).RowsPerPage() - 1);
  int last = static_cast<int>(rows.size()) - 1;
  auto go = [&](int r) { Select(hwnd, s, rows[static_cast<size_t>(std::clamp(r, 0, last))]); };
  switch (key) {
    case VK_UP:
      go(row - 1);
      break;
    case VK_DOWN:
      go(row + 1);
      break;
    case VK_PRIOR:
      go(row - page);
      break;
    case VK_NEXT:
      go(row + page);
      break;
    case VK_HOME:
      go(0);
      break;
    case VK_END:
      go(last);
      break;
    case VK_LEFT:
      if (!s.Selected) break;
      // Left closes an open branch first; on a closed branch or a leaf it goes to the parent, and
      // on a closed top item it does nothing.
      if (Expanded(s.Selected) && HasButton(s.Selected))
        Expand(hwnd, s, s.Selected, TVE_COLLAPSE);
      else if (s.Selected->Parent != &s.Root)
        Select(hwnd, s, s.Selected->Parent);
      break;
    case VK_RIGHT:
      if (!s.Selected || !HasButton(s.Selected)) break;
      // Right opens a closed branch, and on an open one steps to its first child, if there is one:
      // a button may show before any children exist.
      if (!Expanded(s.Selected))
        Expand(hwnd, s, s.Selected, TVE_EXPAND);
      else if (!s.Selected->Kids.empty())
        Select(hwnd, s, s.Selected->Kids.front().get());
      break;
    case VK_ADD:
      if (s.Selected) Expand(hwnd, s, s.Selected, TVE_EXPAND);
      break;
    case VK_SUBTRACT:
      if (s.Selected) Expand(hwnd, s, s.Selected, TVE_COLLAPSE);
      break;
    default:
      break;
  }
}

void MouseDown(HWND hwnd, TTreeState& s, UINT msg, LPARAM lParam) {
  // Read before SetFocus, which may set it. The click that brings the focus to the tree thus
  // doesn't start an edit.
  const bool hadFocus = s.HasFocus;
  SetFocus(hwnd);
  TVHITTESTINFO hit = HitTest(hwnd, s, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  TNode* n = NodeOf(s, hit.hItem);
  // A plain click on the caption of the item already selected edits it, unless a second click
  // makes it a double click first.
  KillTimer(hwnd, kEditTimer);
  if (msg == WM_LBUTTONDOWN && hadFocus && n && n == s.Selected && hit.flags == TVHT_ONITEMLABEL &&
      (WindowStyle(hwnd) & TVS_EDITLABELS))
    SetTimer(hwnd, kEditTimer, GetDoubleClickTime(), nullptr);
  if (!n) return;
  // The button toggles without selecting the item. A right click there goes on and selects it like
  // a click on the caption.
  if (hit.flags == TVHT_ONITEMBUTTON && msg != WM_RBUTTONDOWN) {
    Expand(hwnd, s, n, TVE_TOGGLE);
    return;
  }
  Select(hwnd, s, n);
  if (msg == WM_LBUTTONDBLCLK && HasButton(n)) Expand(hwnd, s, n, TVE_TOGGLE);
  // Sent after the selection, so TVGN_CARET already gives the clicked item when the parent handles
  // it.
  NMHDR hdr{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)),
            msg == WM_RBUTTONDOWN     ? NM_RCLICK
            : msg == WM_LBUTTONDBLCLK ? NM_DBLCLK
                                      : NM_CLICK};
  SendMessage(GetParent(hwnd), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// ---- caption editing -----------------------------------------------------------------------------

LRESULT NotifyEdit(HWND hwnd, UINT code, const TNode* n, char* text) {
  NMTVDISPINFO info;
  info.hdr = NMHDR{hwnd, static_cast<UINT_PTR>(GetDlgCtrlID(hwnd)), code};
  info.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_PARAM;
  info.item.hItem = HandleOf(n);
  info.item.pszText = text;
  info.item.cchTextMax = text ? static_cast<int>(std::char_traits<char>::length(text)) + 1 : 0;
  info.item.lParam = n->Param;
  return SendMessage(GetParent(hwnd), WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
}

// Ends an edit; the edit is gone before the parent hears of it, so whatever the parent shows
// then (a message box) cannot end it twice.
void EndLabelEdit(HWND hwnd, TTreeState& s, bool keep) {
  if (!s.Edit) return;
  // Both pointers are cleared before the child is closed, so a nested call while it closes returns
  // at the test above.
  TNode* n = std::exchange(s.EditNode, nullptr);
  std::string text = CloseLabelEdit(hwnd, std::exchange(s.Edit, nullptr));
  // The edited item may have been deleted in the meantime; then there is nobody to name in the
  // notification.
  if (!s.Nodes.count(n)) return;
  const LRESULT take = NotifyEdit(hwnd, TVN_ENDLABELEDIT, n, keep ? text.data() : nullptr);
  if (!IsWindow(hwnd)) return;
  // The new text is taken if it was to be kept, the parent agreed with a nonzero answer, and the
  // item outlived the call.
  if (keep && take && s.Nodes.count(n)) {
    n->Text = text;
    Changed(hwnd, s);
  }
  InvalidateControl(hwnd);
}

HWND EditLabel(HWND hwnd, TTreeState& s, TNode* n) {
  KillTimer(hwnd, kEditTimer);
  // An edit still open is finished with its text before a new one starts. A null n, from an
  // unknown handle, fails the test that follows and gives null.
  EndLabelEdit(hwnd, s, true);
  if (!IsWindow(hwnd) || !s.Nodes.count(n)) return nullptr;
  EnsureVisible(hwnd, s, n);
  // The parent gets a copy, so writing into it can't alter the item's own text.
  std::string text = n->Text;
  // A nonzero answer forbids the edit. The window or the item may also be gone by now.
  if (NotifyEdit(hwnd, TVN_BEGINLABELEDIT, n, text.data()) || !IsWindow(hwnd) || !s.Nodes.count(n)) return nullptr;
  // Room for a longer name: from the caption to the right edge.
  RECT r = RowRect(hwnd, s, LayoutOf(hwnd, s), n, true);
  r.right = std::max(r.right, ClientRectOf(hwnd).right);
  HWND edit = OpenLabelEdit(hwnd, r, n->Text, s.Font);
  if (!edit) return nullptr;
  s.Edit = edit;
  s.EditNode = n;
  return edit;
}

// ---- painting ------------------------------------------------------------------------------------

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// Draws from back to front: lines, button, picture, then the caption with its highlight. top is
// the row's place in the window, already less the scrolled rows.
void PaintRow(HWND hwnd, HDC dc, TTreeState& s, const TLayout& l, const TNode* n, int top) {
  DWORD style = WindowStyle(hwnd);
  int left = ItemLeft(hwnd, s, n) - s.ScrollX, middle = top + l.RowHeight / 2;
  bool atRoot = n->Parent == &s.Root;
  if ((style & TVS_HASLINES) && (!atRoot || (style & TVS_LINESATROOT))) {
    // The line's column runs through the button's centre: with left 19 and an indent of 19, x is
    // 9, and the button from 5 to 14 has its middle at 9 too.
    int x = left - s.Indent / 2 - 1;
    Line(dc, x, middle, left, middle);
    // The very first item has nothing above it to join.
    bool first = atRoot && !Sibling(n, -1);
    Line(dc, x, first ? middle : top, x, Sibling(n, 1) ? top + l.RowHeight : middle);
    // The parents' lines go on past this row where they have later children.
    int px = x;
    for (const TNode* p = n->Parent; p && p->Parent && (p->Parent != &s.Root || (style & TVS_LINESATROOT));
         p = p->Parent) {
      px -= s.Indent;
      if (Sibling(p, 1)) Line(dc, px, top, px, top + l.RowHeight);
    }
  }
  if ((style & TVS_HASBUTTONS) && HasButton(n) && (!atRoot || (style & TVS_LINESATROOT))) {
    RECT b = ButtonRect(hwnd, s, l, n, top);
    // Filled after the lines were drawn, so that they stop at the box instead of crossing it.
    FillRect(dc, &b, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FrameRect(dc, &b, GetSysColorBrush(COLOR_GRAYTEXT));
    int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    TSelectOwned text(dc, CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT)));
    Line(dc, b.left + 2, cy, b.right - 2, cy);
    // The upright stroke makes a plus of the minus, for a closed branch.
    if (!Expanded(n)) Line(dc, cx, b.top + 2, cx, b.bottom - 2);
  }
  bool selected = n == s.Selected;
  if (s.Images) {
    int image = selected ? n->SelectedImage : n->Image;
    // An index outside the list, such as -1, draws nothing, though the caption keeps its place as
    // if there were a picture.
    if (image >= 0 && image < s.Images->ImageCount())
      s.Images->DrawImage(dc, image, left, top + (l.RowHeight - s.Images->ImageHeight()) / 2);
  }
  RECT text{left + ImageWidth(s), top, left + ImageWidth(s) + TextWidth(s, n->Text) + 2 * kGap, top + l.RowHeight};
  // Without the focus the selection shows only with TVS_SHOWSELALWAYS, then in the button colour
  // with ordinary text.
  bool highlight = selected && (s.HasFocus || (style & TVS_SHOWSELALWAYS));
  if (highlight) FillRect(dc, &text, GetSysColorBrush(s.HasFocus ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  SetTextColor(dc, highlight && s.HasFocus ? GetSysColor(COLOR_HIGHLIGHTTEXT) : s.Text);
  RECT inner{text.left + kGap, text.top, text.right, text.bottom};
  DrawText(dc, n->Text.c_str(), -1, &inner, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  if (selected && s.HasFocus) DrawFocusRect(dc, &text);
}

void Paint(HWND hwnd, TTreeState& s, HDC dc) {
  TSavedDC saved(dc);
  TFontDC font(dc, s.Font);
  TLayout l = LayoutOf(hwnd, s);
  FillViewBackground(dc, {0, 0, l.Width, l.Height}, s.Back);
  TSelectOwned lines(dc, CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT)));
  const auto& rows = Rows(s);
  // One row more than fits whole, for the part of a row at the bottom: a height of 100 with rows
  // of 18 shows 5 rows and 10 pixels of a sixth.
  int last = std::min(static_cast<int>(rows.size()), s.TopRow + l.RowsPerPage() + 1);
  for (int row = s.TopRow; row < last; ++row)
    PaintRow(hwnd, dc, s, l, rows[static_cast<size_t>(row)], (row - s.TopRow) * l.RowHeight);
}

// The rows themselves don't depend on the size, so the cache stays and just the scroll limits are
// worked out again.
void Resized(HWND hwnd, TTreeState& s) {
  InvalidateControl(hwnd);
  SyncBars(hwnd, s);
}

// The second click on the selected item, slower than a double click, edits its caption.
void SlowSecondClick(HWND hwnd, TTreeState& s, WPARAM timer) {
  if (timer != kEditTimer) return;
  // A timer goes on firing until it is killed; this one is to act once.
  KillTimer(hwnd, kEditTimer);
  if (s.Selected) EditLabel(hwnd, s, s.Selected);
}

LRESULT ExpandRequest(HWND hwnd, TTreeState& s, UINT how, HTREEITEM h) {
  TNode* n = NodeOf(s, h);
  // The mask keeps the two low bits, which tell collapse, expand and toggle apart, and drops flags
  // a caller may have added.
  return n && Expand(hwnd, s, n, how & TVE_TOGGLE);
}

// The item comes in the rectangle's first bytes; the rectangle goes back in its place.
LRESULT GetItemRect(HWND hwnd, TTreeState& s, bool textOnly, RECT* r) {
  if (!r) return FALSE;
  // The handle has to be read before the rectangle is written, as both share the same memory.
  TNode* n = NodeOf(s, *reinterpret_cast<HTREEITEM*>(r));
  if (!n || RowOf(s, n) < 0) return FALSE;
  *r = RowRect(hwnd, s, LayoutOf(hwnd, s), n, textOnly);
  return TRUE;
}

// The indent leaves room for a button at least.
void SetIndent(HWND hwnd, TTreeState& s, int indent) {
  // The least is 9 + 2 * 2 = 13.
  s.Indent = std::max(kButtonSize + 2 * kGap, indent);
  Changed(hwnd, s);
}

LRESULT SetImageList(HWND hwnd, TTreeState& s, WPARAM which, LPARAM lParam) {
  HIMAGELIST& slot = which == TVSIL_STATE ? s.StateImages : s.Images;
  // The former list goes back to the caller and isn't deleted here. The new one can change the row
  // height and the text's place, so the layout is renewed.
  HIMAGELIST old = slot;
  slot = reinterpret_cast<HIMAGELIST>(lParam);
  Changed(hwnd, s);
  return reinterpret_cast<LRESULT>(old);
}

// TVGN_FIRSTVISIBLE scrolls the item to the top; otherwise the item (none: no selection) is
// selected.
LRESULT SelectRequest(HWND hwnd, TTreeState& s, WPARAM how, HTREEITEM h) {
  TNode* n = NodeOf(s, h);
  if (how == TVGN_FIRSTVISIBLE) {
    // EnsureVisible opens the parents so that the item has a row. Near the end it can't reach the
    // top: row 25 of 30 with 10 to a page stops at top row 20.
    if (n) EnsureVisible(hwnd, s, n), ScrollTo(hwnd, s, RowOf(s, n), s.ScrollX);
    return n != nullptr;
  }
  // A null handle clears the selection, but an unknown one is an error and leaves it alone.
  if (!n && h) return FALSE;
  Select(hwnd, s, n);
  return TRUE;
}

// Fills just the fields asked for in the mask, and text only into a buffer with room for at least
// one character.
LRESULT GetItem(TTreeState& s, TVITEM* out) {
  TNode* n = out ? NodeOf(s, out->hItem) : nullptr;
  if (!n) return FALSE;
  if ((out->mask & TVIF_TEXT) && out->pszText && out->cchTextMax > 0)
    CopyWindowText(n->Text, static_cast<WPARAM>(out->cchTextMax), reinterpret_cast<LPARAM>(out->pszText));
  if (out->mask & TVIF_IMAGE) out->iImage = n->Image;
  if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = n->SelectedImage;
  if (out->mask & TVIF_PARAM) out->lParam = n->Param;
  if (out->mask & TVIF_STATE) out->state = n->State & out->stateMask;
  if (out->mask & TVIF_CHILDREN) out->cChildren = HasButton(n) ? 1 : 0;
  return TRUE;
}

LRESULT SetItem(HWND hwnd, TTreeState& s, const TVITEM* in) {
  TNode* n = in ? NodeOf(s, in->hItem) : nullptr;
  if (!n) return FALSE;
  Apply(*n, *in);
  // Text, button or expanded state may have changed, so rows and widths are worked out again
  // whatever the mask was.
  Changed(hwnd, s);
  return TRUE;
}

LRESULT HitTestRequest(HWND hwnd, TTreeState& s, TVHITTESTINFO* hit) {
  if (!hit) return 0;
  *hit = HitTest(hwnd, s, hit->pt);
  return reinterpret_cast<LRESULT>(hit->hItem);
}

LRESULT EnsureVisibleRequest(HWND hwnd, TTreeState& s, HTREEITEM h) {
  TNode* n = NodeOf(s, h);
  if (n) EnsureVisible(hwnd, s, n);
  return n != nullptr;
}

// Serves both colours through the reference. Colours don't affect the layout, so a repaint is
// enough.
void SetColour(HWND hwnd, COLORREF& colour, LPARAM lParam) {
  colour = static_cast<COLORREF>(lParam);
  InvalidateControl(hwnd);
}

LRESULT Handle(HWND hwnd, TTreeState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Just a cast, made for all messages; it means an item only where the message carries one, and
  // NodeOf checks it before use.
  const auto item = reinterpret_cast<HTREEITEM>(lParam);
  switch (msg) {
    case WM_CREATE:
    case WM_SIZE:
      Resized(hwnd, s);
      return 0;
    case WM_STYLECHANGED:
      Changed(hwnd, s);
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, s, wParam);
      return 0;
    case WM_TIMER:
      SlowSecondClick(hwnd, s, wParam);
      return 0;
    case kEndLabelEdit:
      // Here a nonzero wParam keeps the text, while in TVM_ENDEDITLABELNOW below a nonzero one
      // cancels.
      EndLabelEdit(hwnd, s, wParam != 0);
      return 0;
    case TVM_EDITLABEL:
      return reinterpret_cast<LRESULT>(EditLabel(hwnd, s, NodeOf(s, item)));
    case TVM_GETEDITCONTROL:
      return reinterpret_cast<LRESULT>(s.Edit);
    case TVM_ENDEDITLABELNOW:
      EndLabelEdit(hwnd, s, wParam == 0);
      return TRUE;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      MouseDown(hwnd, s, msg, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      ScrollTo(hwnd, s, s.TopRow + WheelScrollLines(wParam), s.ScrollX);
      return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
      ScrollRequest(hwnd, s, msg == WM_VSCROLL, LOWORD(wParam));
      return 0;
    case TVM_INSERTITEM:
      return Insert(hwnd, s, reinterpret_cast<const TVINSERTSTRUCT*>(lParam));
    case TVM_DELETEITEM:
      return Delete(hwnd, s, item);
    case TVM_EXPAND:
      return ExpandRequest(hwnd, s, static_cast<UINT>(wParam), item);
    case TVM_GETITEMRECT:
      return GetItemRect(hwnd, s, wParam != 0, reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT:
      return CountAll(s.Root);
    case TVM_GETINDENT:
      return s.Indent;
    case TVM_SETINDENT:
      SetIndent(hwnd, s, static_cast<int>(wParam));
      return 0;
    case TVM_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? s.StateImages : s.Images);
    case TVM_SETIMAGELIST:
      return SetImageList(hwnd, s, wParam, lParam);
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(HandleOf(NextItem(hwnd, s, static_cast<UINT>(wParam), NodeOf(s, item))));
    case TVM_SELECTITEM:
      return SelectRequest(hwnd, s, wParam, item);
    case TVM_GETITEM:
      return GetItem(s, reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM:
      return SetItem(hwnd, s, reinterpret_cast<const TVITEM*>(lParam));
    case TVM_GETVISIBLECOUNT:
      return LayoutOf(hwnd, s).RowsPerPage();
    case TVM_HITTEST:
      return HitTestRequest(hwnd, s, reinterpret_cast<TVHITTESTINFO*>(lParam));
    case TVM_ENSUREVISIBLE:
      return EnsureVisibleRequest(hwnd, s, item);
    case TVM_GETITEMHEIGHT:
      return LayoutOf(hwnd, s).RowHeight;
    case TVM_SETBKCOLOR:
      SetColour(hwnd, s.Back, lParam);
      return 0;
    case TVM_SETTEXTCOLOR:
      SetColour(hwnd, s.Text, lParam);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

TTreeState* NewState(HWND, const CREATESTRUCT& cs) {
  auto* s = new TTreeState;
  // Noted once at creation; SyncBars passes it on to say which bars the window was made with.
  s->Bars = static_cast<DWORD>(cs.style) & (WS_VSCROLL | WS_HSCROLL);
  s->Back = GetSysColor(COLOR_WINDOW);
  s->Text = GetSysColor(COLOR_WINDOWTEXT);
  return s;
}

void FontChanged(HWND hwnd, TTreeState& s, HFONT font, LPARAM) {
  s.Font = font;
  // Row height and text widths both come from the font, so the cached widest row has to go as
  // well.
  Changed(hwnd, s);
}

struct TTreeViewClass {
  using State = TTreeState;
  static constexpr auto Create = &NewState;
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &::Handle;
  // The functions above only read HasFocus; ControlProc gets the member's address here to keep it
  // up to date.
  static constexpr auto Focused = &TTreeState::HasFocus;
  static constexpr auto FontChanged = &::FontChanged;
};

}  // namespace

namespace user_internal {
void RegisterTreeViewClass() { RegisterControlClass(WC_TREEVIEW, &ControlProc<TTreeViewClass>, 1); }
}  // namespace user_internal
