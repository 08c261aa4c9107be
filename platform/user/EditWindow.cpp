// The EDIT class: the standard text field (see StdControls.h for what it promises).
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Text.h"
#include "platform/user/Clipboard.h"
#include "platform/user/ControlWindows.h"

using namespace user_internal;

namespace {

constexpr int32_t kDefaultMargin = 1;
// Keeps text lengths, and the position after the last character, within int32_t.
constexpr int32_t kDefaultLimit = INT_MAX - 1;

// One displayed line: the characters [Start, End) and where the next line begins (after the
// line break, or at the wrap point).
struct TEditLine {
  // The text "ab", CR LF, "cd" gives {0, 2, 4} and {4, 6, 6}: End leaves out the break, Next skips
  // it.
  int32_t Start = 0, End = 0, Next = 0;
};

// The state of one edit window. Positions count characters of Text (code points, not bytes) and
// lie between 0 and its length. Lines is derived from the text, the font, the margins, the
// rectangle and the window style, so Layout must run after a change to any of these and before
// code that looks up a line. Layout leaves at least one line, which the lookups rely on.
struct TEditState {
  std::u32string Text;
  int32_t Anchor = 0, Caret = 0;  // the selection runs from the anchor to the caret
  int32_t LeftMargin = kDefaultMargin, RightMargin = kDefaultMargin;
  RECT Rect{};  // the formatting rectangle before margins, when EM_SETRECT gave one
  bool RectSet = false;
  HFONT Font = nullptr;
  char32_t PasswordChar = 0;
  int32_t Limit = kDefaultLimit;
  bool Modified = false;
  // UndoText and the two positions beside it mean something only while this is set.
  bool CanUndo = false;
  std::u32string UndoText;
  int32_t UndoAnchor = 0, UndoCaret = 0;
  bool Typing = false;  // typed characters join the undo step the first of them began
  // The first displayed line in view, and the pixels scrolled sideways.
  int32_t FirstLine = 0, XOffset = 0;
  // Focused tells that the system caret is ours to move; Selecting is set while a drag extends the
  // selection.
  bool Focused = false, Selecting = false;
  std::vector<TEditLine> Lines;
  bool HasBar = false;  // created with WS_VSCROLL: the bar comes and goes as the lines need it
  SCROLLINFO Bar;       // what the vertical scroll bar was last told
};

bool IsMultiLine(HWND hwnd) { return WindowStyle(hwnd) & ES_MULTILINE; }
bool IsReadOnly(HWND hwnd) { return WindowStyle(hwnd) & ES_READONLY; }
bool Shift() { return GetKeyState(VK_SHIFT) < 0; }
bool Ctrl() { return GetKeyState(VK_CONTROL) < 0; }

std::u32string Decode(const char* text) {
  // Null text counts as empty. The result holds one element per character, which lets caret steps
  // and selections work without regard to UTF-8 lengths.
  TTextUnits units = DecodeText(text ? text : "", -1);
  return {units.Chars.begin(), units.Chars.end()};
}
std::string Encode(const std::u32string& text) { return EncodeUtf8(text); }
bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void Notify(HWND hwnd, UINT code) { NotifyCommand(hwnd, GetParent(hwnd), code); }

// What the user sees of the characters [start, end): the password character in a password edit.
std::u32string Shown(const TEditState& s, int32_t start, int32_t end) {
  std::u32string part = s.Text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  // One mask character stands for each real one, so positions and offsets still match the text.
  if (s.PasswordChar) std::fill(part.begin(), part.end(), s.PasswordChar);
  return part;
}

// The pixel offset of every character boundary of [start, end): result[i] is the width of the first i.
std::vector<int32_t> Offsets(HDC dc, const TEditState& s, int32_t start, int32_t end) {
  // One entry more than there are characters, so an empty range still yields {0} and back() is
  // valid.
  std::vector<int32_t> offsets(static_cast<size_t>(end - start) + 1, 0);
  if (end <= start) return offsets;
  std::u32string shown = Shown(s, start, end);
  std::string utf8 = Encode(shown);
  // The measuring call fills one running width per UTF-8 byte, not per character.
  std::vector<int> dx(utf8.size());
  SIZE size;
  GetTextExtentExPoint(dc, utf8.data(), static_cast<int>(utf8.size()), 0, nullptr, dx.data(), &size);
  size_t unit = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    // Moves past the bytes of this character and takes the width at its last byte. In "aé" the
    // second character ends at byte 3, so its offset comes from dx[2].
    unit += EncodeUtf8(std::u32string_view(&shown[i], 1)).size();
    offsets[i + 1] = dx[unit - 1];
  }
  return offsets;
}

int32_t Width(HDC dc, const TEditState& s, int32_t start, int32_t end) { return Offsets(dc, s, start, end).back(); }

RECT FormatRect(HWND hwnd, const TEditState& s) {
  RECT r = s.Rect;
  if (!s.RectSet) GetClientRect(hwnd, &r);
  r.left += s.LeftMargin;
  // Margins wider than the window give an empty rectangle rather than a negative width.
  r.right = std::max(r.left, r.right - s.RightMargin);
  return r;
}

// Breaks the text into lines at CR LF (or a lone LF); a multi-line edit without horizontal
// scrolling also wraps at the last blank that fits, or inside a word longer than the width.
void Layout(HWND hwnd, TEditState& s) {
  s.Lines.clear();
  const auto n = static_cast<int32_t>(s.Text.size());
  if (!IsMultiLine(hwnd)) {
    // A single-line edit keeps everything on one line, line breaks included.
    s.Lines.push_back({0, n, n});
    return;
  }
  bool wrap = !(WindowStyle(hwnd) & (static_cast<DWORD>(ES_AUTOHSCROLL) | WS_HSCROLL));
  RECT fr = FormatRect(hwnd, s);
  int32_t width = fr.right - fr.left;
  TMeasureDC m(s.Font);
  int32_t start = 0;
  while (true) {
    int32_t end = start;
    // Finds the end of the paragraph. A CR without LF after it is an ordinary character.
    while (end < n && s.Text[static_cast<size_t>(end)] != '\n' &&
           !(s.Text[static_cast<size_t>(end)] == '\r' && end + 1 < n && s.Text[static_cast<size_t>(end) + 1] == '\n'))
      ++end;
    bool hardBreak = end < n;
    // A CR LF pair takes two characters and a lone LF one; without a break the paragraph reaches
    // the end of the text.
    int32_t next = hardBreak ? end + (s.Text[static_cast<size_t>(end)] == '\r' ? 2 : 1) : n;
    if (wrap && end > start) {
      std::vector<int32_t> offsets = Offsets(m.DC(), s, start, end);
      if (offsets.back() > width) {
        // Starts at one character, so that even a width too small for a single one makes progress
        // and the outer loop ends.
        int32_t fit = start + 1;
        while (fit < end && offsets[static_cast<size_t>(fit - start) + 1] <= width) ++fit;
        // Walks back from the last character that fits to just after a blank. If six characters of
        // "one two" fit, brk goes from 6 to 4 and the line is "one " with its blank.
        int32_t brk = fit;
        while (brk > start && !IsBlank(s.Text[static_cast<size_t>(brk) - 1])) --brk;
        // No blank on the line: the word is longer than the width and is cut where it stops
        // fitting.
        if (brk == start) brk = fit;
        while (brk < end && s.Text[static_cast<size_t>(brk)] == ' ') ++brk;  // blanks stay on the line they end
        // When the skipped blanks reach the end of the paragraph nothing is left to wrap, and the
        // line keeps its real end and break.
        if (brk < end) {
          end = next = brk;
          hardBreak = false;
        }
      }
    }
    s.Lines.push_back({start, end, next});
    if (next >= n) {
      // Gives the caret a line to stand on after the break: "ab" and LF become {0, 2, 3} and {3,
      // 3, 3}.
      if (hardBreak) s.Lines.push_back({n, n, n});  // the text ends with a line break
      break;
    }
    start = next;
  }
}

int32_t LineOf(const TEditState& s, int32_t pos) {
  // A position inside a line break belongs to the line it ends, a wrap point to the line that
  // follows, and a position at or past the end of the text to the last line.
  for (size_t i = 0; i < s.Lines.size(); ++i)
    if (pos < s.Lines[i].Next || i + 1 == s.Lines.size()) return static_cast<int32_t>(i);
  return 0;
}

int32_t VisibleLines(HWND hwnd, const TEditState& s, int32_t lineHeight) {
  RECT fr = FormatRect(hwnd, s);
  // Counts whole lines: 50 pixels at a line height of 16 give 3. The minimum of 1 keeps paging and
  // scrolling moving in a window lower than a line.
  return std::max<int32_t>(1, (fr.bottom - fr.top) / lineHeight);
}

int32_t LineX(HWND hwnd, HDC dc, const TEditState& s, const TEditLine& line) {
  RECT fr = FormatRect(hwnd, s);
  int32_t x = fr.left - s.XOffset;
  DWORD align = WindowStyle(hwnd) & (ES_CENTER | ES_RIGHT);
  if (align) {
    // The space left over in the rectangle: with 100 pixels and a line of 40, right alignment
    // shifts by 60 and centring by 30.
    int32_t free = fr.right - fr.left - Width(dc, s, line.Start, line.End);
    x += align == ES_RIGHT ? free : free / 2;
  }
  return x;
}

POINT PosFromChar(HWND hwnd, const TEditState& s, int32_t pos) {
  TMeasureDC m(s.Font);
  int32_t l = LineOf(s, pos);
  const TEditLine& line = s.Lines[static_cast<size_t>(l)];
  RECT fr = FormatRect(hwnd, s);
  // A position within the line break is drawn at the end of the visible text, since the break has
  // no width of its own.
  int32_t x = LineX(hwnd, m.DC(), s, line) + Width(m.DC(), s, line.Start, std::min(pos, line.End));
  return {x, fr.top + (l - s.FirstLine) * LineHeight(m.DC())};
}

int32_t CharFromPos(HWND hwnd, const TEditState& s, POINT p) {
  TMeasureDC m(s.Font);
  RECT fr = FormatRect(hwnd, s);
  // Division rounds toward zero, so a point just above the rectangle would count as row 0; the
  // explicit -1 lets a drag upwards reach the line before.
  int32_t row = p.y < fr.top ? -1 : (p.y - fr.top) / LineHeight(m.DC());
  int32_t l = std::clamp<int32_t>(s.FirstLine + row, 0, static_cast<int32_t>(s.Lines.size()) - 1);
  const TEditLine& line = s.Lines[static_cast<size_t>(l)];
  std::vector<int32_t> offsets = Offsets(m.DC(), s, line.Start, line.End);
  int32_t x = p.x - LineX(hwnd, m.DC(), s, line);
  // Picks the nearer boundary by comparing with the middle of the character: for one from 10 to
  // 18, x = 13 gives the position before it and x = 14 the one after.
  for (size_t i = 0; i + 1 < offsets.size(); ++i)
    if (x < (offsets[i] + offsets[i + 1]) / 2) return line.Start + static_cast<int32_t>(i);
  return line.End;
}

void PlaceCaret(HWND hwnd, const TEditState& s) {
  // The system caret is shared, so an edit without the focus must leave it alone.
  if (!s.Focused) return;
  POINT p = PosFromChar(hwnd, s, s.Caret);
  SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret is visible: sideways in a single-line edit, by lines in a multi-line one.
bool ScrollToCaret(HWND hwnd, TEditState& s) {
  // Kept for the return value, which tells the caller whether the view moved and needs a redraw.
  int32_t oldFirst = s.FirstLine, oldX = s.XOffset;
  TMeasureDC m(s.Font);
  RECT fr = FormatRect(hwnd, s);
  int32_t width = fr.right - fr.left;
  int32_t l = LineOf(s, s.Caret);
  const TEditLine& line = s.Lines[static_cast<size_t>(l)];
  if (IsMultiLine(hwnd)) {
    int32_t visible = VisibleLines(hwnd, s, LineHeight(m.DC()));
    if (l < s.FirstLine) s.FirstLine = l;
    if (l >= s.FirstLine + visible) s.FirstLine = l - visible + 1;
  }
  if (!(WindowStyle(hwnd) & (ES_CENTER | ES_RIGHT))) {
    // Scrolls a third of the width further than needed, never past the end of the line.
    int32_t x = Width(m.DC(), s, line.Start, std::min(s.Caret, line.End));
    if (x < s.XOffset) s.XOffset = std::max(0, x - width / 3);
    // With a width of 90 and nothing scrolled, a caret at 120 asks for 120 - 90 + 1 + 30 = 61.
    if (x > s.XOffset + width - 1) s.XOffset = x - width + 1 + width / 3;
    int32_t full = Width(m.DC(), s, line.Start, line.End);
    s.XOffset = std::min(s.XOffset, std::max(0, full - width + 1));
  }
  return oldFirst != s.FirstLine || oldX != s.XOffset;
}

// Moves the caret (and the anchor too unless extending); redraws what changed.
void MoveCaret(HWND hwnd, TEditState& s, int32_t pos, bool extend) {
  pos = std::clamp<int32_t>(pos, 0, static_cast<int32_t>(s.Text.size()));
  bool hadSelection = s.Anchor != s.Caret;
  s.Caret = pos;
  if (!extend) s.Anchor = pos;
  // Moving the caret ends the run of typing, so the next character starts an undo step of its own.
  s.Typing = false;
  // A selection that was there must be wiped and one that is there drawn; a plain caret move
  // within the view needs no repaint.
  if (ScrollToCaret(hwnd, s) || hadSelection || s.Anchor != s.Caret) InvalidateControl(hwnd);
  PlaceCaret(hwnd, s);
}

void SetSelection(HWND hwnd, TEditState& s, int32_t anchor, int32_t caret) {
  auto n = static_cast<int32_t>(s.Text.size());
  // Both ends are clamped but not ordered: the caret may stand before the anchor.
  s.Anchor = std::clamp(anchor, 0, n);
  s.Caret = std::clamp(caret, 0, n);
  s.Typing = false;
  ScrollToCaret(hwnd, s);
  InvalidateControl(hwnd);
  PlaceCaret(hwnd, s);
}

int32_t SelStart(const TEditState& s) { return std::min(s.Anchor, s.Caret); }
int32_t SelEnd(const TEditState& s) { return std::max(s.Anchor, s.Caret); }

void TextChanged(HWND hwnd, TEditState& s) {
  // Lines must be rebuilt first, because scrolling and placing the caret look positions up in
  // them. The parent hears EN_UPDATE before the redraw is requested and EN_CHANGE at the end.
  Layout(hwnd, s);
  ScrollToCaret(hwnd, s);
  Notify(hwnd, EN_UPDATE);
  InvalidateControl(hwnd);
  PlaceCaret(hwnd, s);
  Notify(hwnd, EN_CHANGE);
}

// Replaces the selection with `text`, within the length limit; false when nothing changed.
bool ReplaceSelection(HWND hwnd, TEditState& s, std::u32string text, bool undoable, bool typing) {
  int32_t start = SelStart(s), end = SelEnd(s);
  // The selected characters are about to go, so they count as free room: with a limit of 10, a
  // text of 9 and 3 selected, 4 may come in. 64 bits keep the sums from overflowing.
  auto room = static_cast<int64_t>(s.Limit) - (static_cast<int64_t>(s.Text.size()) - (end - start));
  if (static_cast<int64_t>(text.size()) > room) {
    // Text beyond the limit is cut, not refused as a whole. The room is negative when the text
    // already exceeds a limit set later, and then nothing is inserted.
    text.resize(static_cast<size_t>(std::max<int64_t>(0, room)));
    Notify(hwnd, EN_MAXTEXT);
  }
  if (text.empty() && start == end) return false;
  if (!undoable) {
    // The saved text no longer leads to the present one by a single step, so the undo is dropped.
    s.CanUndo = false;
  } else if (!(typing && s.Typing)) {
    // Saves the whole text and selection as they were. While a run of typing goes on this is
    // skipped, so one undo takes back the entire run.
    s.UndoText = s.Text;
    s.UndoAnchor = s.Anchor;
    s.UndoCaret = s.Caret;
    s.CanUndo = true;
  }
  s.Text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), text);
  s.Anchor = s.Caret = start + static_cast<int32_t>(text.size());
  s.Modified = true;
  TextChanged(hwnd, s);
  // After a paste or a deletion this is false, so the next typed character saves a new undo state.
  s.Typing = typing;
  return true;
}

// Undo swaps the text with the one before the last change, so a second undo redoes it.
bool Undo(HWND hwnd, TEditState& s) {
  if (!s.CanUndo) return false;
  std::swap(s.Text, s.UndoText);
  std::swap(s.Anchor, s.UndoAnchor);
  std::swap(s.Caret, s.UndoCaret);
  // Set even if the swap brings back the text the edit started with.
  s.Modified = true;
  s.Typing = false;
  TextChanged(hwnd, s);
  return true;
}

void Copy(HWND hwnd, const TEditState& s) {
  // A password edit puts nothing on the clipboard, and an empty selection leaves its present
  // contents alone.
  if (s.PasswordChar || s.Anchor == s.Caret) return;
  std::string text =
      Encode(s.Text.substr(static_cast<size_t>(SelStart(s)), static_cast<size_t>(SelEnd(s) - SelStart(s))));
  if (!OpenClipboard(hwnd)) return;
  EmptyClipboard();
  // The size includes the terminating zero that CF_TEXT readers look for.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  // The clipboard takes over the block, so it is not freed here.
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
}

std::u32string ClipboardText(HWND hwnd) {
  std::u32string text;
  if (!OpenClipboard(hwnd)) return text;
  if (auto block = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT))) {
    auto* chars = static_cast<const char*>(GlobalLock(block));
    // Bounded by the block's size, as the terminating zero may be missing from data another
    // program put there.
    if (chars) text = Decode(std::string(chars, strnlen(chars, GlobalSize(block))).c_str());
    GlobalUnlock(block);
  }
  CloseClipboard();
  return text;
}

void Paste(HWND hwnd, TEditState& s) {
  std::u32string text = ClipboardText(hwnd);
  // A single-line edit takes the text up to its first line break; without one, npos keeps the
  // whole text.
  if (!IsMultiLine(hwnd)) text = text.substr(0, text.find_first_of(U"\r\n"));
  ReplaceSelection(hwnd, s, text, true, false);
}

void Cut(HWND hwnd, TEditState& s) {
  if (s.PasswordChar || s.Anchor == s.Caret) return;
  Copy(hwnd, s);
  ReplaceSelection(hwnd, s, {}, true, false);
}

void Clear(HWND hwnd, TEditState& s) { ReplaceSelection(hwnd, s, {}, true, false); }

// Skips blanks, then the word before them: in "one two" position 7 goes to 4, and 4 goes to 0.
int32_t WordLeft(const TEditState& s, int32_t pos) {
  while (pos > 0 && IsBlank(s.Text[static_cast<size_t>(pos) - 1])) --pos;
  while (pos > 0 && !IsBlank(s.Text[static_cast<size_t>(pos) - 1])) --pos;
  return pos;
}

// Skips the rest of the word and the blanks after it, ending at the start of the next word: in
// "one two" position 0 goes to 4.
int32_t WordRight(const TEditState& s, int32_t pos) {
  auto n = static_cast<int32_t>(s.Text.size());
  while (pos < n && !IsBlank(s.Text[static_cast<size_t>(pos)])) ++pos;
  while (pos < n && IsBlank(s.Text[static_cast<size_t>(pos)])) ++pos;
  return pos;
}

// A step left or right over one character; a CR LF pair is one step.
int32_t CharLeft(const TEditState& s, int32_t pos) {
  // Keeps the caret from stopping between CR and LF, where typing would split the pair.
  if (pos >= 2 && s.Text[static_cast<size_t>(pos) - 1] == '\n' && s.Text[static_cast<size_t>(pos) - 2] == '\r')
    return pos - 2;
  return std::max(0, pos - 1);
}

int32_t CharRight(const TEditState& s, int32_t pos) {
  auto n = static_cast<int32_t>(s.Text.size());
  if (pos + 1 < n && s.Text[static_cast<size_t>(pos)] == '\r' && s.Text[static_cast<size_t>(pos) + 1] == '\n')
    return pos + 2;
  return std::min(n, pos + 1);
}

// The caret position `lines` lines above (negative) or below, at the same horizontal place.
int32_t LineStep(HWND hwnd, const TEditState& s, int32_t lines) {
  POINT p = PosFromChar(hwnd, s, s.Caret);
  TMeasureDC m(s.Font);
  p.y += lines * LineHeight(m.DC());
  int32_t target = LineOf(s, s.Caret) + lines;
  // Stepping off the first line goes to the start of the text, stepping off the last to its end.
  if (target < 0) return 0;
  if (target >= static_cast<int32_t>(s.Lines.size())) return static_cast<int32_t>(s.Text.size());
  return CharFromPos(hwnd, s, p);
}

void KeyDown(HWND hwnd, TEditState& s, WPARAM key) {
  bool multi = IsMultiLine(hwnd), shift = Shift(), ctrl = Ctrl();
  TEditLine line = s.Lines[static_cast<size_t>(LineOf(s, s.Caret))];
  // Without Shift, Left and Right on a selection go to its edge instead of moving by a character:
  // with 2 to 5 selected, Left gives 2 and Right gives 5. Ctrl overrides this and moves by words
  // from the caret.
  bool collapse = !shift && s.Anchor != s.Caret;
  switch (key) {
    case VK_LEFT:
      MoveCaret(hwnd, s, collapse && !ctrl ? SelStart(s) : ctrl ? WordLeft(s, s.Caret) : CharLeft(s, s.Caret), shift);
      return;
    case VK_RIGHT:
      MoveCaret(hwnd, s, collapse && !ctrl ? SelEnd(s) : ctrl ? WordRight(s, s.Caret) : CharRight(s, s.Caret), shift);
      return;
    case VK_UP:
      // A single-line edit has no line above or below, so Up and Down act as Left and Right.
      MoveCaret(hwnd, s, multi ? LineStep(hwnd, s, -1) : CharLeft(s, s.Caret), shift);
      return;
    case VK_DOWN:
      MoveCaret(hwnd, s, multi ? LineStep(hwnd, s, 1) : CharRight(s, s.Caret), shift);
      return;
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multi) return;
      TMeasureDC m(s.Font);
      int32_t page = VisibleLines(hwnd, s, LineHeight(m.DC()));
      MoveCaret(hwnd, s, LineStep(hwnd, s, key == VK_PRIOR ? -page : page), shift);
      return;
    }
    case VK_HOME:
      // Home goes to the start of the displayed line, which in wrapped text need not be the start
      // of the paragraph.
      MoveCaret(hwnd, s, ctrl ? 0 : line.Start, shift);
      return;
    case VK_END:
      MoveCaret(hwnd, s, ctrl ? static_cast<int32_t>(s.Text.size()) : line.End, shift);
      return;
    case VK_DELETE:
      if (IsReadOnly(hwnd)) return;
      if (shift) {
        Cut(hwnd, s);
      } else {
        // With nothing selected, the selection is stretched over the next character, or a whole CR
        // LF, and then deleted. At the end of the text it stays empty and nothing changes.
        if (s.Anchor == s.Caret) s.Caret = CharRight(s, s.Caret);
        Clear(hwnd, s);
      }
      return;
    case VK_INSERT:
      if (ctrl) Copy(hwnd, s);
      if (shift && !IsReadOnly(hwnd)) Paste(hwnd, s);
      return;
    default:
      return;
  }
}

char32_t CaseOf(HWND hwnd, char32_t c) {
  DWORD style = WindowStyle(hwnd);
  // Converts ASCII letters and leaves others as they are. KeyChar calls this for typed characters;
  // pasted or set text keeps its case.
  if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  return c;
}

void KeyChar(HWND hwnd, TEditState& s, char32_t c) {
  bool readOnly = IsReadOnly(hwnd);
  switch (c) {
    case 1:  // Ctrl+A
      SetSelection(hwnd, s, 0, static_cast<int32_t>(s.Text.size()));
      return;
    case 3:  // Ctrl+C
      // The clipboard and undo keys go through messages, so they pass the same read-only checks in
      // WindowMessage as requests from outside.
      SendMessage(hwnd, WM_COPY, 0, 0);
      return;
    case 0x16:  // Ctrl+V
      SendMessage(hwnd, WM_PASTE, 0, 0);
      return;
    case 0x18:  // Ctrl+X
      SendMessage(hwnd, WM_CUT, 0, 0);
      return;
    case 0x1A:  // Ctrl+Z
      SendMessage(hwnd, WM_UNDO, 0, 0);
      return;
    default:
      break;
  }
  // Comes after the control keys, so that selecting and copying still work in a read-only edit.
  if (readOnly) return;
  if (c == VK_BACK) {
    // Selects the character, or the CR LF pair, before the caret, so that deleting it is an
    // ordinary replacement.
    if (s.Anchor == s.Caret) s.Anchor = CharLeft(s, s.Caret);
    ReplaceSelection(hwnd, s, {}, true, false);
    return;
  }
  bool multi = IsMultiLine(hwnd);
  if (c == '\r' && multi) {
    // Enter is not counted as typing, so a line break is an undo step of its own.
    ReplaceSelection(hwnd, s, U"\r\n", true, false);
    return;
  }
  if (c == '\t' && multi) {
    ReplaceSelection(hwnd, s, U"\t", true, true);
    return;
  }
  // Drops the remaining control characters, among them Enter and Tab in a single-line edit.
  if (c < 32 || c == 127) return;
  // Limits what is typed; pasted text does not pass through here.
  if ((WindowStyle(hwnd) & ES_NUMBER) && (c < '0' || c > '9')) {
    MessageBeep(0);
    return;
  }
  ReplaceSelection(hwnd, s, std::u32string(1, CaseOf(hwnd, c)), true, true);
}

// Asks the parent for the colours; its answer is the background brush.
HBRUSH ControlColor(HWND hwnd, HDC dc) {
  // Read-only and disabled edits ask for the colours of static text.
  UINT msg = IsReadOnly(hwnd) || !IsWindowEnabled(hwnd) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  return AskControlColor(hwnd, GetParent(hwnd), msg, dc);
}

void DrawRun(HDC dc, const TEditState& s, int32_t x, int32_t y, int32_t start, int32_t end) {
  if (end <= start) return;
  std::string text = Encode(Shown(s, start, end));
  TextOut(dc, x, y, text.data(), static_cast<int>(text.size()));
}

void Paint(HWND hwnd, TEditState& s, HDC dc) {
  int saved = SaveDC(dc);
  TFontDC font(dc, s.Font);
  // The parent may set text and background colours on the DC while answering, so this comes before
  // the colours are read back below.
  HBRUSH brush = ControlColor(hwnd, dc);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, brush);
  if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
  int mode = GetBkMode(dc);
  RECT fr = FormatRect(hwnd, s);
  IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
  // An edit without the focus hides its selection unless ES_NOHIDESEL is set; the empty range 0 to
  // 0 then stands for no selection.
  bool showSelection = s.Focused || (WindowStyle(hwnd) & ES_NOHIDESEL);
  int32_t selStart = showSelection ? SelStart(s) : 0, selEnd = showSelection ? SelEnd(s) : 0;
  int32_t height = LineHeight(dc);
  // One line more than fits whole, for the partly visible one at the bottom; the clip region cuts
  // it.
  int32_t last =
      std::min<int32_t>(static_cast<int32_t>(s.Lines.size()), s.FirstLine + VisibleLines(hwnd, s, height) + 1);
  for (int32_t l = s.FirstLine; l < last; ++l) {
    const TEditLine& line = s.Lines[static_cast<size_t>(l)];
    int32_t y = fr.top + (l - s.FirstLine) * height;
    std::vector<int32_t> offsets = Offsets(dc, s, line.Start, line.End);
    int32_t x = LineX(hwnd, dc, s, line);
    // Limits the selection to this line. For a line from 10 to 20 and a selection from 14 to 30, a
    // is 14 and b is 20: plain text up to 14, nothing after 20, highlight between. A line outside
    // the selection gets a equal to b.
    int32_t a = std::clamp(selStart, line.Start, line.End), b = std::clamp(selEnd, line.Start, line.End);
    auto at = [&](int32_t pos) { return x + offsets[static_cast<size_t>(pos - line.Start)]; };
    DrawRun(dc, s, at(line.Start), y, line.Start, a);
    DrawRun(dc, s, at(b), y, b, line.End);
    if (a < b) {
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      DrawRun(dc, s, at(a), y, a, b);
      // The next line's plain runs need the parent's colours again.
      SetBkMode(dc, mode);
      SetBkColor(dc, back);
      SetTextColor(dc, text);
    }
  }
  RestoreDC(dc, saved);
}

void MakeCaret(HWND hwnd, const TEditState& s) {
  TMeasureDC m(s.Font);
  // The caret is as high as a line of the font, so a new font needs a new caret.
  CreateCaret(hwnd, nullptr, 1, LineHeight(m.DC()));
  PlaceCaret(hwnd, s);
  ShowCaret(hwnd);
}

void Focus(HWND hwnd, TEditState& s, bool focused) {
  // Set first, because PlaceCaret does nothing while the edit does not count as focused.
  s.Focused = focused;
  if (focused)
    MakeCaret(hwnd, s);
  else
    DestroyCaret();
  // The selection appears or disappears with the focus.
  InvalidateControl(hwnd);
  Notify(hwnd, focused ? EN_SETFOCUS : EN_KILLFOCUS);
}

int32_t LineIndex(const TEditState& s, int32_t line) {
  // A negative number asks for the line the caret is on; a number past the last line gives -1.
  if (line < 0) return s.Lines[static_cast<size_t>(LineOf(s, s.Caret))].Start;
  return line < static_cast<int32_t>(s.Lines.size()) ? s.Lines[static_cast<size_t>(line)].Start : -1;
}

LRESULT GetLine(const TEditState& s, WPARAM index, LPARAM buffer) {
  if (index >= s.Lines.size()) return 0;
  const TEditLine& line = s.Lines[index];
  std::string text = Encode(s.Text.substr(static_cast<size_t>(line.Start), static_cast<size_t>(line.End - line.Start)));
  auto* out = reinterpret_cast<char*>(buffer);
  // The first word of the buffer holds its size, as the caller wrote it.
  WORD size;
  // Read before the text is copied, since the text overwrites the same bytes.
  std::memcpy(&size, out, sizeof size);
  // The count is in UTF-8 bytes. No terminating zero is written, so the caller must go by the
  // returned length.
  size_t n = std::min<size_t>(size, text.size());
  std::memcpy(out, text.data(), n);
  return static_cast<LRESULT>(n);
}

LRESULT Margins(HWND hwnd, TEditState& s, WPARAM which, LPARAM value) {
  // EC_USEFONTINFO falls back to the default margin here; the font is not consulted.
  int left = LOWORD(value) == EC_USEFONTINFO ? kDefaultMargin : LOWORD(value);
  int right = HIWORD(value) == EC_USEFONTINFO ? kDefaultMargin : HIWORD(value);
  if (which & EC_LEFTMARGIN) s.LeftMargin = left;
  if (which & EC_RIGHTMARGIN) s.RightMargin = right;
  // The margins change the width available for wrapping, so the lines are built anew before
  // scrolling.
  Layout(hwnd, s);
  ScrollToCaret(hwnd, s);
  InvalidateControl(hwnd);
  PlaceCaret(hwnd, s);
  return 0;
}

void SetRect(HWND hwnd, TEditState& s, const RECT* r, bool redraw) {
  // A null rectangle returns the edit to its client area.
  s.RectSet = r != nullptr;
  if (r) s.Rect = *r;
  Layout(hwnd, s);
  ScrollToCaret(hwnd, s);
  if (redraw) InvalidateControl(hwnd);
  PlaceCaret(hwnd, s);
}

LRESULT TextMessage(HWND hwnd, TEditState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      s.Text = Decode(reinterpret_cast<const char*>(lParam));
      // The old positions may lie beyond the new text, so they are reset before TextChanged uses
      // them. Setting text also clears the undo state and the modified flag, and the length limit
      // is not applied.
      s.Anchor = s.Caret = 0;
      s.FirstLine = s.XOffset = 0;
      s.CanUndo = s.Modified = s.Typing = false;
      TextChanged(hwnd, s);
      return TRUE;
    case WM_GETTEXT:
      return CopyWindowText(Encode(s.Text), wParam, lParam);
    default:  // WM_GETTEXTLENGTH
      // Measured in UTF-8 bytes to match what WM_GETTEXT copies, so it can exceed the character
      // positions: "é" counts 2.
      return static_cast<LRESULT>(Encode(s.Text).size());
  }
}

// The start and end in the two words of the result (-1 when either is beyond a word) and, when
// asked for, in the two numbers WParam and LParam point to.
LRESULT Selection(TEditState& s, WPARAM wParam, LPARAM lParam) {
  auto start = static_cast<DWORD>(SelStart(s)), end = static_cast<DWORD>(SelEnd(s));
  if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
  if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
  if (start > 0xFFFF || end > 0xFFFF) return -1;
  // A selection from 2 to 5 gives 0x50002.
  return static_cast<LRESULT>(start | (end << 16));
}

// EM_SETSEL: a start of -1 removes the selection; an end of -1 (or past the text) is the end.
void SetSel(HWND hwnd, TEditState& s, WPARAM wParam, LPARAM lParam) {
  auto n = static_cast<int32_t>(s.Text.size());
  auto start = static_cast<int32_t>(wParam), end = static_cast<int32_t>(lParam);
  if (start == -1) {
    SetSelection(hwnd, s, s.Caret, s.Caret);
    return;
  }
  if (end < 0 || end > n) end = n;
  if (start < 0 || start > n) start = n;
  // The start becomes the anchor and the end the caret, so 0 and -1 on ten characters select them
  // with the caret at 10.
  SetSelection(hwnd, s, start, end);
}

// A multi-line edit with a vertical scroll bar shows on it which lines are in view.
void SyncScrollBar(HWND hwnd, TEditState& s) {
  if (!IsMultiLine(hwnd) || !s.HasBar) return;
  TMeasureDC m(s.Font);
  SCROLLINFO bar;
  bar.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  bar.nMax = std::max(0, static_cast<int32_t>(s.Lines.size()) - 1);
  bar.nPage = static_cast<UINT>(VisibleLines(hwnd, s, LineHeight(m.DC())));
  bar.nPos = s.FirstLine;
  // Telling the bar nothing new would cost a redraw, and a bar that appears or disappears changes
  // the client area.
  if (bar.nMax == s.Bar.nMax && bar.nPage == s.Bar.nPage && bar.nPos == s.Bar.nPos) return;
  // Stored before the call, so that a resize it sets off compares against the new values.
  s.Bar = bar;
  SetScrollInfo(hwnd, SB_VERT, &bar, TRUE);
}

// Scrolls the lines in view to start at `first` (kept within the text); the caret stays put.
void ScrollTo(HWND hwnd, TEditState& s, int32_t first) {
  TMeasureDC m(s.Font);
  // The last full page: 20 lines with 5 visible can start at 15 at most, and a text that fits
  // stays at 0.
  int32_t last = std::max(0, static_cast<int32_t>(s.Lines.size()) - VisibleLines(hwnd, s, LineHeight(m.DC())));
  first = std::clamp(first, 0, last);
  // A request that moves nothing sends no EN_VSCROLL.
  if (first == s.FirstLine) return;
  s.FirstLine = first;
  InvalidateControl(hwnd);
  PlaceCaret(hwnd, s);
  Notify(hwnd, EN_VSCROLL);
}

void VScroll(HWND hwnd, TEditState& s, UINT code, int position) {
  TMeasureDC m(s.Font);
  int32_t page = VisibleLines(hwnd, s, LineHeight(m.DC()));
  int32_t first;
  // The target may lie outside the text; ScrollTo brings it into range.
  if (ScrollRequestTarget(code, s.FirstLine, {1, page, position, 0, static_cast<int32_t>(s.Lines.size())}, first))
    ScrollTo(hwnd, s, first);
}

LRESULT EditMessage(HWND hwnd, TEditState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case EM_GETSEL:
      return Selection(s, wParam, lParam);
    case EM_SETSEL:
      SetSel(hwnd, s, wParam, lParam);
      return 0;
    case EM_REPLACESEL:
      // wParam tells whether the change can be undone. The program may replace text in a read-only
      // edit too, as no style is checked here.
      ReplaceSelection(hwnd, s, Decode(reinterpret_cast<const char*>(lParam)), wParam != 0, false);
      return 0;
    case EM_GETRECT:
      *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, s);
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      SetRect(hwnd, s, reinterpret_cast<const RECT*>(lParam), msg == EM_SETRECT);
      return 0;
    case EM_SETMARGINS:
      return Margins(hwnd, s, wParam, lParam);
    case EM_GETMARGINS:
      return MAKELPARAM(s.LeftMargin, s.RightMargin);
    case EM_SCROLLCARET:
      if (ScrollToCaret(hwnd, s)) InvalidateControl(hwnd);
      PlaceCaret(hwnd, s);
      return 0;
    case EM_LINESCROLL:
      if (!IsMultiLine(hwnd)) return FALSE;
      // lParam is a number of lines relative to the present first line, negative for up.
      ScrollTo(hwnd, s, s.FirstLine + static_cast<int32_t>(lParam));
      return TRUE;
    case EM_GETMODIFY:
      return s.Modified;
    case EM_SETMODIFY:
      s.Modified = wParam != 0;
      return 0;
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(s.Lines.size());
    case EM_LINEINDEX:
      return LineIndex(s, static_cast<int32_t>(wParam));
    case EM_LINEFROMCHAR:
      // A negative position stands for the start of the selection.
      return LineOf(s, static_cast<int32_t>(wParam) < 0 ? SelStart(s) : static_cast<int32_t>(wParam));
    case EM_LINELENGTH: {
      if (static_cast<int32_t>(wParam) < 0) return 0;
      // wParam is a character position, not a line number, and the length leaves out the line
      // break.
      const TEditLine& line = s.Lines[static_cast<size_t>(LineOf(s, static_cast<int32_t>(wParam)))];
      return line.End - line.Start;
    }
    case EM_GETLINE:
      return GetLine(s, wParam, lParam);
    case EM_GETFIRSTVISIBLELINE:
      return IsMultiLine(hwnd) ? s.FirstLine : 0;
    case EM_LIMITTEXT:
      // The minimum is taken before the narrowing cast, so a huge value cannot turn negative; 0
      // restores the default. Text already longer than the limit is kept.
      s.Limit = wParam == 0 ? kDefaultLimit : static_cast<int32_t>(std::min<WPARAM>(wParam, kDefaultLimit));
      return 0;
    case EM_GETLIMITTEXT:
      return s.Limit;
    case EM_CANUNDO:
      return s.CanUndo;
    case EM_UNDO:
      return IsReadOnly(hwnd) ? FALSE : Undo(hwnd, s);
    case EM_EMPTYUNDOBUFFER:
      s.CanUndo = s.Typing = false;
      return 0;
    case EM_SETREADONLY: {
      DWORD style = WindowStyle(hwnd);
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
      // The read-only state decides which colours the parent is asked for.
      InvalidateControl(hwnd);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      s.PasswordChar = static_cast<char32_t>(wParam);
      // The mask character has a width of its own, so the lines are laid out again; 0 shows the
      // real text.
      Layout(hwnd, s);
      InvalidateControl(hwnd);
      return 0;
    case EM_GETPASSWORDCHAR:
      return s.PasswordChar;
    case EM_POSFROMCHAR: {
      // The position after the last character is valid, as the caret can stand there.
      if (wParam > s.Text.size()) return -1;
      POINT p = PosFromChar(hwnd, s, static_cast<int32_t>(wParam));
      return MAKELPARAM(p.x, p.y);
    }
    case EM_CHARFROMPOS: {
      int32_t pos = CharFromPos(hwnd, s, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      // The character position goes into the low word, its line into the high one.
      return MAKELPARAM(pos, LineOf(s, pos));
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void MouseDown(HWND hwnd, TEditState& s, LPARAM lParam, bool dbl) {
  // Taking the focus creates the caret, which MoveCaret then has to place.
  if (GetFocus() != hwnd) SetFocus(hwnd);
  int32_t pos = CharFromPos(hwnd, s, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  if (dbl) {
    int32_t start = pos, end = pos;
    while (start > 0 && !IsBlank(s.Text[static_cast<size_t>(start) - 1])) --start;
    // The selected word includes the blanks after it: a double click within "one" of "one two"
    // selects 0 to 4.
    end = WordRight(s, end);
    SetSelection(hwnd, s, start, end);
    return;
  }
  MoveCaret(hwnd, s, pos, Shift());
  s.Selecting = true;
  // Keeps the mouse moves coming when the pointer leaves the window during the drag.
  SetCapture(hwnd);
}

// Dragging with the button held moves the caret and the selection's end with it.
void MouseMove(HWND hwnd, TEditState& s, LPARAM lParam) {
  // The capture can be lost in the middle of a drag, so the flag alone is not enough.
  if (s.Selecting && GetCapture() == hwnd)
    MoveCaret(hwnd, s, CharFromPos(hwnd, s, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
}

TEditState* NewState(HWND hwnd, const CREATESTRUCT& cs) {
  auto* s = new TEditState;
  if (cs.style & ES_PASSWORD) s->PasswordChar = '*';
  // Taken from the creation style, because the window's own style can lose the bit while the bar
  // is hidden.
  s->HasBar = cs.style & WS_VSCROLL;
  s->Text = Decode(cs.lpszName);
  // Builds the first lines before other code looks into them; no notification goes to the parent
  // for the initial text.
  Layout(hwnd, *s);
  return s;
}

void FontChanged(HWND hwnd, TEditState& s, HFONT font, LPARAM) {
  s.Font = font;
  // New character widths move the wrap points, so the lines come before the scrolling.
  Layout(hwnd, s);
  ScrollToCaret(hwnd, s);
  // Replaces the caret with one of the new line height.
  if (s.Focused) MakeCaret(hwnd, s);
}

LRESULT WindowMessage(HWND hwnd, TEditState& state, UINT msg, WPARAM wParam, LPARAM lParam) {
  TEditState* s = &state;
  switch (msg) {
    case WM_VSCROLL:
      VScroll(hwnd, *s, LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)));
      return 0;
    case WM_MOUSEWHEEL:
      if (!IsMultiLine(hwnd)) return DefWindowProc(hwnd, msg, wParam, lParam);
      ScrollTo(hwnd, *s, s->FirstLine + WheelScrollLines(wParam));
      return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return TextMessage(hwnd, *s, msg, wParam, lParam);
    case WM_SIZE:
    case WM_STYLECHANGED:
      // A style change is treated like a new size, since it can switch wrapping or alignment.
      Layout(hwnd, *s);
      ScrollToCaret(hwnd, *s);
      InvalidateControl(hwnd);
      PlaceCaret(hwnd, *s);
      return 0;
    case WM_SETCURSOR:
      // Over the border or the scroll bar the default cursor applies.
      if (LOWORD(lParam) != HTCLIENT) return DefWindowProc(hwnd, msg, wParam, lParam);
      SetCursor(LoadCursor(nullptr, IDC_IBEAM));
      return TRUE;
    case WM_KEYDOWN:
      KeyDown(hwnd, *s, wParam);
      return 0;
    case WM_CHAR:
      KeyChar(hwnd, *s, static_cast<char32_t>(wParam));
      return 0;
    case WM_COPY:
      Copy(hwnd, *s);
      return 0;
    case WM_CUT:
      // The check stands at the message, so it also covers requests from menus and other windows.
      if (!IsReadOnly(hwnd)) Cut(hwnd, *s);
      return 0;
    case WM_PASTE:
      if (!IsReadOnly(hwnd)) Paste(hwnd, *s);
      return 0;
    case WM_CLEAR:
      if (!IsReadOnly(hwnd)) Clear(hwnd, *s);
      return 0;
    case WM_UNDO:
      return IsReadOnly(hwnd) ? FALSE : Undo(hwnd, *s);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

// Gives ControlProc the functions and bounds of this class at compile time. The leading :: on some
// names is needed: without it the initializer would refer to the member being declared.
struct TEditClass {
  using State = TEditState;
  static constexpr auto Create = &NewState;
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &WindowMessage;
  static constexpr auto Background = &ControlColor;
  static constexpr auto Focus = &::Focus;
  static constexpr auto FontChanged = &::FontChanged;
  static constexpr auto Sync = &SyncScrollBar;
  static constexpr auto MouseDown = &::MouseDown;
  static constexpr auto MouseMove = &::MouseMove;
  static constexpr auto Dragging = &TEditState::Selecting;
  static constexpr UINT FirstClassMessage = EM_GETSEL, LastClassMessage = EM_CHARFROMPOS;
  static constexpr auto ClassMessage = &EditMessage;
};

}  // namespace

namespace user_internal {
void RegisterEditClass() { RegisterControlClass("EDIT", &ControlProc<TEditClass>, 1, IDC_IBEAM); }
}  // namespace user_internal
