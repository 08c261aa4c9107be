// The rich-edit control as the reporter's pages use it: read-only text that EM_STREAMIN loads
// (rich text through the RTF reader, or plain text), drawn in the runs' colours, weights and
// sizes with the document's tab stops, on a background EM_SETBKGNDCOLOR sets, scrolled by its
// bars, the wheel and the navigation keys.
#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/user/ControlWindows.h"
#include "platform/user/ReportControls.h"
#include "platform/user/RtfReader.h"

using namespace user_internal;

namespace {

// Text starts this far from the left edge; a tab without a stop goes to the next half inch.
constexpr int kInset = 2, kDefaultTabTwips = 720;

// A stretch of one run's text on one line. Run indexes Doc.Runs, so the pieces go stale when Doc
// changes and SplitLines has to rebuild them.
struct TPiece {
  std::string Text;
  size_t Run = 0;
};
using TLine = std::vector<TPiece>;

// What one control keeps between messages. Lines comes from Doc through SplitLines, and LineTops
// and Widest come from both through Measure; Measured tells whether they are up to date. TopLine
// counts lines while ScrollX counts pixels. The fonts in Fonts belong to this struct and die with
// it; Font is handed in by FontChanged and is not deleted here.
struct TRichState {
  TRtfDocument Doc;
  std::vector<TLine> Lines;
  std::vector<int> LineTops;  // pixels from the top of the text; one more entry: the end
  int Widest = 0;
  bool Measured = false;
  COLORREF Back = 0;
  HFONT Font = nullptr;
  std::map<std::pair<int, bool>, HFONT> Fonts;  // (half points, bold) -> font
  int TopLine = 0, ScrollX = 0;
  DWORD Bars = 0;

  ~TRichState() { ClearFonts(); }
  void ClearFonts() {
    for (auto& [key, font] : Fonts) DeleteObject(font);
    Fonts.clear();
  }
};

// Makes a run's font on first use, then serves it from the cache. The key holds size and weight
// alone, because the face and the base font are the same for the whole document; code that changes
// either must call ClearFonts, as Reload and FontChanged do.
HFONT RunFont(TRichState& s, const TRtfRun& run) {
  const auto key = std::make_pair(run.HalfPoints, run.Bold);
  if (auto it = s.Fonts.find(key); it != s.Fonts.end()) return it->second;
  LOGFONT lf{};
  if (HFONT base = s.Font) GetObject(base, sizeof lf, &lf);
  TWindowDC screen(nullptr);
  // A half point is 1/144 inch, so the default 24 at 96 dpi gives 24 * 96 / 144 = 16 pixels. The
  // minus sign asks GDI for that as the character height, without internal leading.
  lf.lfHeight = -MulDiv(run.HalfPoints, GetDeviceCaps(screen, LOGPIXELSY), 144);
  lf.lfWidth = 0;
  lf.lfWeight = run.Bold ? 700 : 400;
  if (!s.Doc.FaceName.empty()) {
    const size_t n = std::min(s.Doc.FaceName.size(), sizeof lf.lfFaceName - 1);
    std::copy_n(s.Doc.FaceName.data(), n, lf.lfFaceName);
    lf.lfFaceName[n] = 0;
  }
  HFONT font = CreateFontIndirect(&lf);
  s.Fonts[key] = font;
  return font;
}

// Cuts the runs at \n into lines of pieces. The list starts with one empty line and a run's end
// does not close a line, so the runs "ab\nc" and "d" give the lines "ab" and "c" + "d", and an
// empty document still has one line.
void SplitLines(TRichState& s) {
  s.Lines.assign(1, TLine{});
  for (size_t r = 0; r < s.Doc.Runs.size(); ++r) {
    const std::string& text = s.Doc.Runs[r].Text;
    size_t start = 0;
    while (start <= text.size()) {
      const size_t end = text.find('\n', start);
      const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!part.empty()) s.Lines.back().push_back({part, r});
      if (end == std::string::npos) break;
      s.Lines.emplace_back();
      start = end + 1;
    }
  }
  s.Measured = false;
}

// Finds where a tab at x leads, which is beyond x so that a tab has some width. The document's
// stops are tried in stored order, then multiples of half an inch: at 96 dpi the step is 48, so x
// = 50 goes to 96, and x = 48 does too.
int TabStopAfter(const TRichState& s, int x, int dpi) {
  for (int32_t twips : s.Doc.TabStops) {
    const int stop = MulDiv(twips, dpi, 1440);
    if (stop > x) return stop;
  }
  const int step = std::max(1, MulDiv(kDefaultTabTwips, dpi, 1440));
  return (x / step + 1) * step;
}

// Draws (dc given) or measures one line; the answer is its width.
int LayLine(TRichState& s, HDC dc, const TLine& line, int x0, int top, int height, COLORREF automatic, int dpi) {
  // x counts from the start of the text, not from x0, so tab stops keep their place in the text
  // when the view is scrolled sideways.
  int x = 0;
  for (const TPiece& piece : line) {
    const TRtfRun& run = s.Doc.Runs[piece.Run];
    HGDIOBJ old = SelectObject(dc, RunFont(s, run));
    size_t start = 0;
    while (start <= piece.Text.size()) {
      const size_t tab = piece.Text.find('\t', start);
      const std::string part = piece.Text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      SIZE size{};
      GetTextExtentPoint32(dc, part.c_str(), static_cast<int>(part.size()), &size);
      // Height 0 means measure only. Measure gives each line at least one pixel, so the calls from
      // Paint do draw.
      if (height > 0 && !part.empty()) {
        SetTextColor(dc, run.Automatic ? automatic : run.Color);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        TextOut(dc, x0 + x, top + height - tm.tmHeight, part.c_str(), static_cast<int>(part.size()));
      }
      x += size.cx;
      if (tab == std::string::npos) break;
      x = TabStopAfter(s, x, dpi);
      start = tab + 1;
    }
    SelectObject(dc, old);
  }
  return x;
}

// Computes the line tops and the text width once per text and font. Lines are not wrapped, so the
// window's size plays no part and WM_SIZE leaves the result valid; SplitLines and FontChanged
// clear Measured.
void Measure(HWND hwnd, TRichState& s) {
  if (s.Measured) return;
  TMeasureDC measure(s.Font);
  HDC dc = measure.DC();
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  s.LineTops.assign(1, 0);
  s.Widest = 0;
  // One height per font: measuring makes a DC, too dear for every piece of a long text.
  std::map<HFONT, int> heights;
  auto heightOf = [&](HFONT font) {
    auto it = heights.find(font);
    return it != heights.end() ? it->second : heights[font] = FontLineHeight(font);
  };
  const int plain = heightOf(s.Font);
  for (const TLine& line : s.Lines) {
    int height = 0;
    for (const TPiece& piece : line) height = std::max(height, heightOf(RunFont(s, s.Doc.Runs[piece.Run])));
    // An empty line has no piece to take a height from, so it borrows the last run's font, or the
    // control's own when there are no runs.
    if (line.empty()) height = s.Doc.Runs.empty() ? plain : heightOf(RunFont(s, s.Doc.Runs.back()));
    s.LineTops.push_back(s.LineTops.back() + std::max(1, height));
  }
  // The scroll range needs the widest line: measuring every line of a long text costs more than
  // loading it, so only the longest lines by characters (a tab counted as eight) are measured.
  constexpr size_t kMeasuredLines = 32;
  std::vector<std::pair<size_t, size_t>> lengths;  // (characters, line)
  for (size_t i = 0; i < s.Lines.size(); ++i) {
    size_t n = 0;
    for (const TPiece& piece : s.Lines[i])
      for (char c : piece.Text) n += c == '\t' ? 8 : 1;
    lengths.emplace_back(n, i);
  }
  const size_t measured = std::min(kMeasuredLines, lengths.size());
  std::partial_sort(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(measured), lengths.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t k = 0; k < measured; ++k)
    s.Widest = std::max(s.Widest, LayLine(s, dc, s.Lines[lengths[k].second], 0, 0, 0, 0, dpi));
  s.Measured = true;
  (void)hwnd;
}

int LinesPerPage(HWND hwnd, TRichState& s) {
  Measure(hwnd, s);
  const RECT client = ClientRectOf(hwnd);
  int n = 0;
  for (size_t i = static_cast<size_t>(s.TopLine); i + 1 < s.LineTops.size(); ++i, ++n)
    if (s.LineTops[i + 1] - s.LineTops[static_cast<size_t>(s.TopLine)] > client.bottom) break;
  return std::max(1, n);
}

void SyncBars(HWND hwnd, TRichState& s) {
  Measure(hwnd, s);
  const RECT client = ClientRectOf(hwnd);
  const int lines = static_cast<int>(s.Lines.size());
  const int page = LinesPerPage(hwnd, s);
  s.TopLine = std::clamp(s.TopLine, 0, std::max(0, lines - page));
  s.ScrollX = std::clamp(s.ScrollX, 0, std::max(0, s.Widest + 2 * kInset - client.right));
  SCROLLINFO v, h;
  v.fMask = h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  v.nMin = h.nMin = 0;
  v.nMax = std::max(0, lines - 1), v.nPage = static_cast<UINT>(page), v.nPos = s.TopLine;
  // nMax is inclusive, hence the - 1: a width of 600 gives nMax 599, and a client 400 wide can
  // scroll to 599 - 399 = 200, the same limit as the clamp of ScrollX above.
  h.nMax = std::max(0, s.Widest + 2 * kInset - 1), h.nPage = static_cast<UINT>(std::max<LONG>(0, client.right));
  h.nPos = s.ScrollX;
  SetViewScrollInfo(hwnd, s.Bars, SB_VERT, v);
  SetViewScrollInfo(hwnd, s.Bars, SB_HORZ, h);
}

// Pieces and fonts depend on Doc, so it is replaced before they are renewed. The scroll position
// goes back to the start before SyncBars measures, since the old one may lie past the end of a
// shorter text.
void Reload(HWND hwnd, TRichState& s, TRtfDocument doc) {
  s.Doc = std::move(doc);
  s.ClearFonts();
  SplitLines(s);
  s.TopLine = s.ScrollX = 0;
  InvalidateControl(hwnd);
  SyncBars(hwnd, s);
}

void ScrollTo(HWND hwnd, TRichState& s, int top, int x) {
  s.TopLine = top;
  s.ScrollX = x;
  InvalidateControl(hwnd);
  SyncBars(hwnd, s);
}

void Paint(HWND hwnd, TRichState& s, HDC target) {
  Measure(hwnd, s);
  TControlPaint paint(hwnd, target, WM_CTLCOLORSTATIC);
  HDC dc = paint.DC();
  const RECT client = paint.Client();
  FillViewBackground(dc, client, s.Back);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  const COLORREF automatic = GetSysColor(COLOR_WINDOWTEXT);
  // Subtracting the top line's own offset puts that line at pixel 0 of the client area, so the
  // view starts on a whole line.
  const int origin = s.LineTops[static_cast<size_t>(s.TopLine)];
  for (size_t i = static_cast<size_t>(s.TopLine); i < s.Lines.size(); ++i) {
    const int top = s.LineTops[i] - origin;
    if (top >= client.bottom) break;
    LayLine(s, dc, s.Lines[i], kInset - s.ScrollX, top, s.LineTops[i + 1] - s.LineTops[i], automatic, dpi);
  }
}

// Puts \r\n between the lines and none after the last, so WM_GETTEXTLENGTH counts two for a line
// break that Doc stores as one.
std::string PlainText(const TRichState& s) {
  std::string text;
  for (size_t i = 0; i < s.Lines.size(); ++i) {
    if (i) text += "\r\n";
    for (const TPiece& piece : s.Lines[i]) text += piece.Text;
  }
  return text;
}

// Pulls text from the caller's callback in blocks of up to 4096 bytes until it reports an error or
// gives nothing more. An error goes into dwError, and the bytes read before it are still loaded.
// The new text replaces the old; the answer is its length in bytes, a line break counting as one.
LRESULT StreamIn(HWND hwnd, TRichState& s, WPARAM format, EDITSTREAM* stream) {
  if (!stream || !stream->pfnCallback) return 0;
  std::string bytes;
  BYTE buffer[4096];
  for (;;) {
    LONG read = 0;
    const DWORD error = stream->pfnCallback(stream->dwCookie, buffer, sizeof buffer, &read);
    if (error) {
      stream->dwError = error;
      break;
    }
    if (read <= 0) break;
    bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(std::min<LONG>(read, sizeof buffer)));
  }
  TRtfDocument doc;
  if (format & SF_RTF) {
    doc = ReadRtf(bytes);
  } else {
    std::string text;
    // SplitLines cuts at \n alone, so the \r of a \r\n pair is dropped and a lone \r becomes \n:
    // "a\r\nb\rc" gives three lines.
    for (size_t i = 0; i < bytes.size(); ++i)
      if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
        text += bytes[i] == '\r' ? '\n' : bytes[i];
    doc.Runs.push_back({text});
  }
  Reload(hwnd, s, std::move(doc));
  size_t count = 0;
  for (const TRtfRun& run : s.Doc.Runs) count += run.Text.size();
  return static_cast<LRESULT>(count);
}

LRESULT Handle(HWND hwnd, TRichState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
    case WM_SIZE:
      InvalidateControl(hwnd);
      SyncBars(hwnd, s);
      return 0;
    case EM_STREAMIN:
      return StreamIn(hwnd, s, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_SETBKGNDCOLOR: {
      const COLORREF old = s.Back;
      s.Back = wParam ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(lParam);
      InvalidateControl(hwnd);
      return static_cast<LRESULT>(old);
    }
    case WM_SETTEXT: {
      TRtfDocument doc;
      if (lParam) doc.Runs.push_back({reinterpret_cast<const char*>(lParam)});
      Reload(hwnd, s, std::move(doc));
      return TRUE;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(PlainText(s).size());
    case WM_GETTEXT:
      return CopyWindowText(PlainText(s), wParam, lParam);
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(s.Lines.size());
    case WM_GETDLGCODE:
      // Keeps a dialog from using the arrow keys to move the focus, so they arrive here as
      // WM_KEYDOWN.
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_MOUSEWHEEL:
      ScrollTo(hwnd, s, s.TopLine + WheelScrollLines(wParam), s.ScrollX);
      return 0;
    case WM_KEYDOWN: {
      const int page = LinesPerPage(hwnd, s);
      switch (wParam) {
        case VK_UP:
          ScrollTo(hwnd, s, s.TopLine - 1, s.ScrollX);
          break;
        case VK_DOWN:
          ScrollTo(hwnd, s, s.TopLine + 1, s.ScrollX);
          break;
        case VK_PRIOR:
          ScrollTo(hwnd, s, s.TopLine - page, s.ScrollX);
          break;
        case VK_NEXT:
          ScrollTo(hwnd, s, s.TopLine + page, s.ScrollX);
          break;
        case VK_HOME:
          ScrollTo(hwnd, s, 0, 0);
          break;
        case VK_END:
          ScrollTo(hwnd, s, static_cast<int>(s.Lines.size()), s.ScrollX);
          break;
        default:
          break;
      }
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: {
      const bool vertical = msg == WM_VSCROLL;
      SCROLLINFO info;
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_TRACKPOS;
      GetScrollInfo(hwnd, vertical ? SB_VERT : SB_HORZ, &info);
      int target;
      const int line = vertical ? 1 : std::max(1, FontLineHeight(s.Font));
      if (ScrollRequestTarget(LOWORD(wParam), vertical ? s.TopLine : s.ScrollX,
                              {line, std::max(1, static_cast<int>(info.nPage)), info.nTrackPos, info.nMin, info.nMax},
                              target))
        ScrollTo(hwnd, s, vertical ? target : s.TopLine, vertical ? s.ScrollX : target);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

TRichState* NewState(HWND, const CREATESTRUCT& cs) {
  auto* s = new TRichState;
  // Taken from the creation style, because SetScrollInfo can remove the live style bit while there
  // is nothing to scroll, and SetViewScrollInfo has to know which bars the window was made with.
  s->Bars = static_cast<DWORD>(cs.style) & (WS_VSCROLL | WS_HSCROLL);
  s->Back = GetSysColor(COLOR_WINDOW);
  SplitLines(*s);
  return s;
}

// Cached fonts copy their other attributes from the base font, so they go when it changes, and the
// line heights with them.
void FontChanged(HWND hwnd, TRichState& s, HFONT font, LPARAM) {
  s.Font = font;
  s.ClearFonts();
  s.Measured = false;
  InvalidateControl(hwnd);
  SyncBars(hwnd, s);
}

// The functions ControlProc is instantiated with. The :: is needed, since a plain Paint or Handle
// in the struct would name the member being declared.
struct TRichEditClass {
  using State = TRichState;
  static constexpr auto Create = &NewState;
  static constexpr auto Paint = &::Paint;
  static constexpr auto Handle = &::Handle;
  static constexpr auto FontChanged = &::FontChanged;
};

}  // namespace

namespace user_internal {
void RegisterRichEditClass() { RegisterControlClass(RICHEDIT_CLASS, &ControlProc<TRichEditClass>, 1); }
}  // namespace user_internal
