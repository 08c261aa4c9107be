// Line layout of text sections: measuring run by run (font, picture and control boundaries), the
// fitting step with floats and soft hyphens, the break rules (spacer lines under floats,
// deferred floats, break-anywhere characters, NOBR, the overflow search, break-word), line
// metrics with alignment and justification, and the sections' minimum and maximum widths.
// Preformatted sections lay their lines out whole.
#include <algorithm>
#include <vector>

#include "html/HtmlSections/HtmlFloatingObj.h"
#include "html/HtmlSections/HtmlFontObj.h"
#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlSections/HtmlFormControls.h"
#include "html/HtmlSections/HtmlSection.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlTextDrawing.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "html/HtmlShared/HtmlWideStrings.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/TestProbes.h"
#include "platform/runtime/Unicode.h"

namespace {

bool IsBlank(char16_t c) { return c == u' '; }

// The one remembered answer of CountCharsInWidth.
struct TCountCache {
  const TSection* Section = nullptr;
  int32_t Start = -1, Width = -1, MaxCount = -1, LayoutCount = -1;
  int32_t Count = 0;
};
// Shared by all sections and holding a single answer. LayoutCount is part of the key, so an answer
// from before a new layout is not taken again.
TCountCache GCountCache;

int32_t HyphenWidth(TCanvas* canvas) { return TextWidthW(canvas->Handle(), u"-", 1); }

// At most how many units of the run can fit in the room: a piece is never measured much past
// the line's end (the fitting goes on with the next piece when all of one fits).
int32_t MeasurableUnits(const TFontObj* run, int32_t room) {
  // Half the average width stands for a narrow character, and the 2 keeps the piece from being
  // empty when no room is left. Room 100 and an average of 8 give 100 / 4 + 2 = 27 units; a
  // negative room gives 2.
  return std::max(0, room) / std::max(1, run->Font()->tmAveCharWidth / 2) + 2;
}

}  // namespace

LineRec::~LineRec() { delete BorderPieces; }

// NewLine hands out lines of the previous layout, so a value that a layout step sets only in some
// cases, such as ExtraSpace and SpaceCount in AlignLine, has to be zeroed here or the old one
// would show through. The line owns BorderPieces, hence the delete before the pointer is cleared.
void LineRec::Reset() {
  delete BorderPieces;
  BorderPieces = nullptr;
  LineStart = SpaceBefore = SpaceAfter = TextHeight = LineImageHeight = CharCount = Descent = LineIndent = 0;
  DrawX = DrawWidth = DrawY = SpaceCount = ExtraSpace = FirstX = 0;
  FirstDraw = EndsInSoftHyphen = false;
}

// Whether a cut before unit i would part a surrogate pair. The two ends of the text never do, so i
// may be 0 or the text's length.
bool TSection::SplitsPair(int32_t i) const {
  return i > 0 && i < static_cast<int32_t>(Text.size()) && IsHighSurrogate(Text[static_cast<size_t>(i - 1)]) &&
         IsLowSurrogate(Text[static_cast<size_t>(i)]);
}

int32_t TSection::DistanceToImage(int32_t index) const { return Images->DistanceToNext(index); }
int32_t TSection::DistanceToControl(int32_t index) const { return InlineControls->DistanceToNext(index); }

// ---- measuring ----

// Width of count units from start, each run of text with its italic overhang added (sign 1) or
// taken away (sign -1).
int32_t TSection::MeasureUnits(TCanvas* canvas, int32_t start, int32_t count, int32_t overhangSign) {
  const int32_t length = static_cast<int32_t>(Text.size());
  count = std::min(count, length - start);
  TLength width = 0;
  HDC dc = canvas->Handle();
  for (int32_t i = start; count > 0;) {
    if (TFloatingObj* obj = Text[static_cast<size_t>(i)] == ImgPan ? Images->FindImage(i) : nullptr) {
      // A float takes no width in the line; it is passed over as one unit. An object character for
      // which no object is found is measured as text further down.
      if (!obj->Floats()) width += obj->ImageWidth + obj->HSpaceLeft + obj->HSpaceRight;
      ++i;
      --count;
      continue;
    }
    if (TFormControlObj* control = Text[static_cast<size_t>(i)] == FmCtl ? InlineControls->FindAt(i) : nullptr) {
      width += control->Width() + control->HSpaceLeft + control->HSpaceRight;
      ++i;
      --count;
      continue;
    }
    TFontObj* run = Fonts->GetFontObjAt(i);
    TMyFont::AssignToCanvas(*run->Font(), *canvas);
    // The piece ends at the nearest of the next picture, the next control, the end of the font run
    // and the end of the request, so one font measures all of it.
    const int32_t n = std::min({DistanceToImage(i), DistanceToControl(i), Fonts->GetFontCountAt(i, length), count});
    // A piece of no length would leave i and count as they are, and the loop would not end.
    if (n <= 0) break;
    TV_PROBE(TextMeasures, 1);
    // The overhang counts once for a piece: pieces of 40 and 30 with an overhang of 2 give 74 with
    // sign 1 and 66 with sign -1.
    width = width + TextWidthW(dc, Text.data() + i, n) + overhangSign * run->Overhang;
    i += n;
    count -= n;
  }
  return width;
}

// Inline: it runs once a word, and a call of its own cost more than the trimming.
inline int32_t TSection::MeasuredCount(int32_t start, int32_t count, bool excludeTrailing) const {
  // The clamp comes before the trimming, which would otherwise read past the text. "ab" and two
  // blanks give 2 when trailing units are excluded; a stretch of blanks alone gives 0.
  count = std::min(count, static_cast<int32_t>(Text.size()) - start);
  if (excludeTrailing)
    while (count > 0 && (Text[static_cast<size_t>(start + count - 1)] == BrkCh ||
                         IsBlank(Text[static_cast<size_t>(start + count - 1)])))
      --count;
  return count;
}

int32_t TSection::TextWidth(TCanvas* canvas, int32_t start, int32_t count, bool excludeTrailing) {
  return MeasureUnits(canvas, start, MeasuredCount(start, count, excludeTrailing), 1);
}

// Trailing blanks are kept here, unlike in TextWidth with excludeTrailing, because the width has
// to reach the given unit.
int32_t TSection::TextWidthUpTo(TCanvas* canvas, int32_t start, int32_t count) {
  return MeasureUnits(canvas, start, count, -1);
}

// Walks the text as MeasureUnits does, but stops where the width is used up. Objects count whole
// or not at all, and one that fills the width exactly still fits.
int32_t TSection::CountCharsInWidth(TCanvas* canvas, int32_t width, int32_t start, int32_t maxCount) {
  const int32_t layoutCount = Document->LayoutCount;
  if (GCountCache.Section == this && GCountCache.Start == start && GCountCache.Width == width &&
      GCountCache.MaxCount == maxCount && GCountCache.LayoutCount == layoutCount)
    return GCountCache.Count;
  const int32_t length = static_cast<int32_t>(Text.size());
  maxCount = std::min(maxCount, length - start);
  TLength used = 0;
  int32_t count = 0;
  HDC dc = canvas->Handle();
  while (count < maxCount) {
    const int32_t i = start + count;
    TFontObj* run = Fonts->GetFontObjAt(i);
    TMyFont::AssignToCanvas(*run->Font(), *canvas);
    if (TFloatingObj* obj = Text[static_cast<size_t>(i)] == ImgPan ? Images->FindImage(i) : nullptr) {
      if (!obj->Floats()) used += obj->ImageWidth + obj->HSpaceLeft + obj->HSpaceRight;
      if (width < used) break;
      ++count;
      continue;
    }
    if (TFormControlObj* control = Text[static_cast<size_t>(i)] == FmCtl ? InlineControls->FindAt(i) : nullptr) {
      used += control->Width() + control->HSpaceLeft + control->HSpaceRight;
      if (width < used) break;
      ++count;
      continue;
    }
    const int32_t n = std::min({DistanceToImage(i), DistanceToControl(i), Fonts->GetFontCountAt(i, length),
                                maxCount - count, MeasurableUnits(run, width - used)});
    int32_t extent = 0;
    const int32_t k = FitText(dc, Text.data() + i, n, width - used, extent);
    count += k;
    // Fewer units than asked for means the room ended inside this piece. When all of them fit, the
    // piece may have been cut short by MeasurableUnits, so the loop goes on with the next one.
    if (k < n || k == 0) break;
    used += extent;
  }
  count = std::min(count, maxCount);
  GCountCache = {this, start, width, maxCount, layoutCount, count};
  return count;
}

// How far the section must move down to clear the floats on its ClearSide: 1 is left, 2 is right,
// another value except 0 takes the larger gap. A clear Y of 150 with y 100 gives 49; floats that
// end higher up give 0.
int32_t TSection::ClearGap(IndentManager* floats, int32_t y) const {
  if (ClearSide == 0) return 0;
  int32_t left = 0, right = 0;
  floats->GetClearY(left, right);
  const int32_t l = std::max(0, left - y - 1), r = std::max(0, right - y - 1);
  return ClearSide == 1 ? l : ClearSide == 2 ? r : std::max(l, r);
}

// The last unit of the stretch is left out, so a single blank that closes the line gets no share
// of the extra space. "a b c " has six units and counts 2. No-break spaces count as well.
int32_t TSection::CountSpaces(int32_t start, int32_t count) const {
  int32_t spaces = 0;
  for (int32_t i = start; i < start + count - 1 && i < static_cast<int32_t>(Text.size()); ++i)
    if (Text[static_cast<size_t>(i)] == u' ' || Text[static_cast<size_t>(i)] == 0xA0) ++spaces;
  return spaces;
}

// The device context keeps its justification until it is set again, so the other case sets it back
// to zero rather than doing nothing; otherwise the next text drawn would be stretched too.
void TSection::ApplyJustification(TCanvas* canvas, const LineRec* line) const {
  if (Justify == 4 && line->SpaceCount > 0)
    SetTextJustification(canvas->Handle(), line->ExtraSpace, line->SpaceCount);
  else
    SetTextJustification(canvas->Handle(), 0, 0);
}

// ---- fitting ----

int32_t TSection::CharsThatFit(TCanvas* canvas, int32_t start, int32_t maxCount, int32_t y, IndentManager* floats,
                               int32_t& floatHeight, std::vector<TFloatingObj*>& deferredFloats, TBreakSearch& breaks) {
  // Besides counting, this places the floats met before other content and hands the later ones
  // back in deferredFloats. floatHeight becomes the height of the tallest one placed here.
  floatHeight = 0;
  bool breakFound = false;
  // The break found last still holds while start lies between where that search began and the
  // break itself, so a long paragraph is not searched again for each of its lines.
  if (breaks.SearchFrom < 0 || start < breaks.SearchFrom || start > breaks.At) {
    const size_t at = Text.find(BrkCh, static_cast<size_t>(start));
    breaks.SearchFrom = start;
    breaks.At = at == std::u16string::npos ? static_cast<int32_t>(Text.size()) : static_cast<int32_t>(at);
  }
  // The line may not run past a forced break. With start 10, a break at 14 and 30 units left, 4
  // units are tried, and 5 are returned when they all fit, the break included. A break right at
  // start is a line of its own.
  if (breaks.At - start < maxCount) {
    if (breaks.At == start) return 1;
    maxCount = breaks.At - start;
    breakFound = true;
  }
  // The room is taken once, before floats are placed below. That is why the width of a float
  // placed in the loop is added to used.
  const int32_t available = floats->RightSide(y) - (floats->LeftIndent(y) + (start == 0 ? FirstLineIndent : 0));
  if (start == 0 && Images->Count() == 0 && InlineControls->Count() == 0) {
    // Widest character of any run, with its letter spacing: every character fits at that width.
    int64_t widest = 0;
    for (int32_t i = 0; i < Fonts->Count(); ++i) widest = std::max(widest, Fonts->Run(i)->WidestChar);
    // The product is taken in 64 bits, as a long text could overflow 32. Twenty units of at most
    // 12 need 240, so with 300 available nothing has to be measured.
    if (static_cast<int64_t>(maxCount) * widest <= available) return maxCount + (breakFound ? 1 : 0);
  }
  const int32_t length = static_cast<int32_t>(Text.size());
  HDC dc = canvas->Handle();
  TLength used = 0;
  int32_t count = 0;
  bool onlyFloats = true;
  while (count < maxCount) {
    const int32_t i = start + count;
    TFontObj* run = Fonts->GetFontObjAt(i);
    TMyFont::AssignToCanvas(*run->Font(), *canvas);
    int32_t k = 0;
    bool isText = false;
    int32_t extent = 0, n = 0;
    if (TFloatingObj* obj = Text[static_cast<size_t>(i)] == ImgPan ? Images->FindImage(i) : nullptr) {
      if (obj->Floats()) {
        obj->DrawnY = y;
        const int32_t fullHeight = obj->ImageHeight + obj->VSpaceTop + obj->VSpaceBottom;
        // Once text or an inline object stands in the line, a float can no longer go beside it
        // without pushing it aside. It waits for PlaceDeferredFloats, and its width is not charged
        // to this line.
        if (!onlyFloats) {
          deferredFloats.push_back(obj);
        } else {
          used += obj->HSpaceLeft + obj->ImageWidth + obj->HSpaceRight;
          if (used > available) {
            // A float too wide for the line's start is placed all the same when no wider place
            // lies below, and counts as one unit so that the layout moves on. Otherwise the count
            // stays 0 and LayOutLines tries again lower down.
            if (count < 1 && floats->GetNextWiderY(y) <= y) {
              PlaceFloatingImage(floats, y, obj);
              floatHeight = std::max(floatHeight, fullHeight);
              count = 1;
            }
            break;
          }
          PlaceFloatingImage(floats, y, obj);
          floatHeight = std::max(floatHeight, fullHeight);
        }
      } else {
        used += obj->ImageWidth + obj->HSpaceLeft + obj->HSpaceRight;
        onlyFloats = false;
        if (used > available) break;
      }
      k = 1;
    } else if (TFormControlObj* control = Text[static_cast<size_t>(i)] == FmCtl ? InlineControls->FindAt(i) : nullptr) {
      used += control->Width() + control->HSpaceLeft + control->HSpaceRight;
      onlyFloats = false;
      if (used > available) break;
      k = 1;
    } else {
      isText = true;
      n = std::min({DistanceToImage(i), DistanceToControl(i), Fonts->GetFontCountAt(i, length), maxCount - count,
                    MeasurableUnits(run, available - used)});
      k = FitText(dc, Text.data() + i, n, available - used, extent);
      // A line that ends in a soft hyphen also draws the hyphen. With 100 available, 60 used, an
      // extent of 37 and a hyphen of 5, the line would need 102, so one unit is given back and the
      // rest measured anew.
      if (k > 0 && FlagAt(i + k - 1) == 's' && available < used + extent + HyphenWidth(canvas)) {
        --k;
        extent = k > 0 ? TextWidthW(dc, Text.data() + i, k) : 0;
      }
    }
    if (count + k >= maxCount) {
      count = maxCount;
      break;
    }
    count += k;
    if (isText) {
      // The room ended inside this piece, or a unit was given back for the hyphen.
      if (k < n) break;
      used += extent;
      onlyFloats = false;
    }
  }
  // The forced break joins the line only when all before it fits; else it is left for a later
  // line.
  return count + (breakFound && count == maxCount ? 1 : 0);
}

// ---- layout ----

// What a layout carries from line to line, and the steps that lay the lines out.
struct TSection::TLayoutPass {
  // The room one line's text and objects take above and below.
  struct TLineSpace {
    TLength TextHeight = 0, Descent = 0, Before = 0, After = 0;
  };

  TSection& S;
  TCanvas* Canvas;
  int32_t X;
  TLength Y;
  IndentManager* Floats;
  int32_t MaxWidth = 0;
  int32_t Last = 0;           // index of the text's last unit
  bool Preformatted = false;  // lines are laid out whole, unbroken
  int32_t LineStart = 0;
  TLength Bottom = 0;  // lowest bottom of the floats placed so far
  bool Done = false;
  std::vector<TFloatingObj*> Deferred;
  TBreakSearch Breaks;
  // The lines of the last layout are taken again, first to last, rather than freed and made
  // anew; those not needed go with the pass. Most sections have a line or a few: they wait in
  // the pass itself, without a request for memory.
  static constexpr int32_t kFewLines = 8;
  LineRec* FewSpare[kFewLines];
  std::vector<LineRec*> ManySpare;
  int32_t SpareCount = 0, SpareTaken = 0;

  TLayoutPass(TSection& section, TCanvas* canvas, int32_t x, int32_t y, IndentManager* floats)
      : S(section), Canvas(canvas), X(x), Y(y), Floats(floats), SpareCount(section.Lines->Count()) {
    if (SpareCount > kFewLines) ManySpare.resize(static_cast<size_t>(SpareCount));
    // The pointers must be saved before the list is emptied. From here on the pass owns these
    // lines, until NewLine hands them out.
    for (int32_t i = 0; i < SpareCount; ++i) Spare(i) = S.Line(i);
    // The list keeps its room for the lines to come.
    S.Lines->TList::SetCount(0);
  }
  ~TLayoutPass() {
    // Only the lines not handed out are freed; the others belong to the section's list again.
    for (int32_t i = SpareTaken; i < SpareCount; ++i) delete Spare(i);
  }
  TLayoutPass(const TLayoutPass&) = delete;
  TLayoutPass& operator=(const TLayoutPass&) = delete;

  LineRec*& Spare(int32_t i) { return SpareCount > kFewLines ? ManySpare[static_cast<size_t>(i)] : FewSpare[i]; }

  char16_t Unit(int32_t k) const { return S.Text[static_cast<size_t>(LineStart + k)]; }

  LineRec* NewLine() {
    // Reused lines come first. Whoever calls must add the line to S.Lines, since the destructor no
    // longer frees one that has been taken.
    if (SpareTaken == SpareCount) return new LineRec;
    LineRec* line = Spare(SpareTaken++);
    line->Reset();
    return line;
  }

  void LayOutObjects(int32_t availableWidth, int32_t availableHeight, int32_t fallbackHeight);
  void LayOutLines();
  void Spacer(int32_t gap);
  void SkipBlanks(int32_t& n, int32_t remaining) const;
  bool ChooseLineEnd(int32_t& n, int32_t remaining);
  int32_t LastBreakBefore(int32_t n) const;
  int32_t NextBreakFrom(int32_t n, int32_t remaining) const;
  void AddLine(int32_t n, int32_t floatHeight);
  bool OnlyObjects(int32_t n) const;
  TLineSpace TextSpace(int32_t n, bool objectsOnly) const;
  void ImagesSpace(int32_t n, TLineSpace& space) const;
  void ControlsSpace(int32_t n, TLineSpace& space) const;
  void AlignLine(LineRec* line, int32_t n);
  void PlaceDeferredFloats(LineRec* line, int32_t total);
};

// Pictures and form controls get their sizes first: the widest sets the least width.
void TSection::TLayoutPass::LayOutObjects(int32_t availableWidth, int32_t availableHeight, int32_t fallbackHeight) {
  // Floats already placed by earlier content can leave less room at Y than the section was
  // offered, and the percentages below are taken of what is left.
  const int32_t w = std::min<int32_t>(Floats->RightSide(Y) - Floats->LeftIndent(Y), availableWidth);
  MaxWidth = w;
  for (int32_t i = 0; i < S.Images->Count(); ++i) {
    TFloatingObj* obj = S.Images->Obj(i);
    // This has to come before the fitting, which reads ImageWidth and ImageHeight. An available
    // height of 0 means that none is known, so the fallback serves.
    obj->Layout(S.Document, Canvas, S.Fonts->GetFontObjAt(obj->Pos), w,
                availableHeight == 0 ? fallbackHeight : availableHeight);
    MaxWidth = std::max<int32_t>(MaxWidth, obj->ImageWidth);
  }
  for (int32_t i = 0; i < S.InlineControls->Count(); ++i) {
    TFormControlObj* control = S.InlineControls->Control(i);
    TWinControl* window = control->WindowControl();
    if (!window) continue;
    if (control->PercentWidth) {
      const int32_t wanted = RoundInt(static_cast<double>(control->SpecWidth) * w / 100);
      // The spacing must fit beside the control. For 100 percent of 300 with 3 on both sides the
      // width is 294, not 300; it is never below 10.
      window->SetWidth(std::max(10, std::min<int32_t>(wanted, w - control->HSpaceLeft - control->HSpaceRight)));
    }
    MaxWidth = std::max(MaxWidth, window->Width());
  }
}

void TSection::TLayoutPass::LayOutLines() {
  while (!Done) {
    const int32_t remaining = Last - LineStart + 1;
    if (remaining < 1) break;
    // LineStart stays 0 after a spacer, so the empty list is what tells that the gap for ClearSide
    // has not been put in yet.
    if (LineStart == 0 && S.Lines->Count() == 0) {
      const int32_t gap = S.ClearGap(Floats, Y);
      if (gap > 0) Spacer(gap);
    }
    int32_t floatHeight = 0, fit = 0, n = remaining;
    if (!Preformatted) {
      fit = S.CharsThatFit(Canvas, LineStart, remaining, Y, Floats, floatHeight, Deferred, Breaks);
      // At least one unit goes on the line even when none fits, or LineStart would never advance.
      // Preformatted text keeps n at all that remains and so becomes one line.
      n = std::max(fit, 1);
    }
    Bottom = std::max<int32_t>(Bottom, Y + floatHeight);
    if (fit == 0) {
      // Nothing fits beside the floats here: the line goes below where they end.
      const int32_t gap = Floats->GetNextWiderY(Y) - Y;
      if (gap > 0) {
        Spacer(gap);
        continue;
      }
    }
    if (n >= remaining) {
      // Done must be set before AddLine, because AlignLine reads it to leave the last line of a
      // justified section unspread.
      n = remaining;
      Done = true;
    } else if (!ChooseLineEnd(n, remaining)) {
      continue;
    }
    AddLine(n, floatHeight);
  }
}

// An empty line of the gap's height, to pass floats.
void TSection::TLayoutPass::Spacer(int32_t gap) {
  // The spacer has no characters and LineStart does not move. Height and Y grow by the same gap,
  // which keeps the section's height in step with where the next line goes.
  LineRec* line = NewLine();
  line->LineStart = LineStart;
  line->TextHeight = gap;
  line->LineImageHeight = gap;
  line->FirstDraw = S.Document->InlineList->Count() > 0;
  S.Lines->Add(line);
  S.Height += gap;
  Y += gap;
}

void TSection::TLayoutPass::SkipBlanks(int32_t& n, int32_t remaining) const {
  while (n < remaining && IsBlank(Unit(n))) ++n;
}

// Where the line ends when not all of the rest fits: n comes in as the units that fit and goes
// out as the units the line takes. False when a spacer went in instead and the line is tried
// again below it.
bool TSection::TLayoutPass::ChooseLineEnd(int32_t& n, int32_t remaining) {
  const int32_t s = LineStart;
  // Needs 1 <= n < remaining, so that both units exist: p is the first that does not fit and q the
  // last that does.
  const char16_t p = Unit(n), q = Unit(n - 1);
  const char qFlag = S.FlagAt(s + n - 1), pFlag = S.FlagAt(s + n);
  // A forced break ends the line whatever its flag says; the other characters need a flag other
  // than 'n' (NOBR).
  const bool qBreaks =
      ((q == FmCtl || q == ImgPan || IsBlank(q) || IsBreakAnywhereChar(q)) && qFlag != 'n' && !S.SplitsPair(s + n)) ||
      q == BrkCh;
  if (qBreaks || (IsBlank(p) && pFlag != 'n')) {
    // The blanks after the break stay with this line, so the next one starts with a word. If only
    // blanks were left, the section is done. "the cat" with n = 3 takes 4 units.
    SkipBlanks(n, remaining);
    Done = n >= remaining;
    return true;
  }
  if ((p == FmCtl || p == ImgPan) && qFlag != 'n') return true;  // the line ends before the object
  const int32_t b = LastBreakBefore(n);
  const bool startsWithObject = (Unit(0) == FmCtl || Unit(0) == ImgPan) && S.FlagAt(s) != 'n';
  // A break after the very first unit counts only if that unit is an object; a lone hyphen, for
  // instance, is not left on a line by itself. In "well-known" with n = 7 the last break is after
  // unit 4, so the line takes 5 units, "well-".
  if (b > 0 || (b == 0 && startsWithObject)) {
    n = b + 1;
    SkipBlanks(n, remaining);
    Done = n >= remaining;
    return true;
  }
  if (S.BreakWord) {
    // The cut may fall anywhere but inside a surrogate pair, so it moves back one unit there. With
    // n at 1 it stays, for the line needs a unit.
    if (n > 1 && S.SplitsPair(s + n)) --n;
    return true;
  }
  // No break fits: the line overflows to the next break, unless floats narrow it here.
  n = NextBreakFrom(n, remaining);
  SkipBlanks(n, remaining);
  // The forced break belongs to the overflowing line. Left behind, it would start the next line
  // and make an empty one.
  if (n < remaining && Unit(n) == BrkCh) ++n;
  const int32_t gap = Floats->GetNextWiderY(Y) - Y;
  // There is more room further down, so the line goes there instead of overflowing here; n is
  // worked out afresh on the next turn.
  if (gap >= 1) {
    Spacer(gap);
    return false;
  }
  // The overflowing line reaches from where it starts (beside a float, or indented) past its text.
  const TLength start = Floats->LeftIndent(Y) + (s == 0 ? S.FirstLineIndent : 0) - X;
  // The section's width grows to the overflowing word, so that the cell around it can learn of it
  // through maxWidth. Trailing blanks do not count.
  MaxWidth = std::max<int32_t>(MaxWidth, start + S.TextWidth(Canvas, s, n, true));
  Done = n >= remaining;
  return true;
}

// The last unit before n after which the line may break, or -1.
int32_t TSection::TLayoutPass::LastBreakBefore(int32_t n) const {
  const int32_t s = LineStart;
  const int32_t length = static_cast<int32_t>(S.Text.size());
  for (int32_t k = n - 1; k >= 0; --k) {
    const char16_t u = Unit(k);
    const char f = S.FlagAt(s + k);
    const bool nextAnywhere = s + k + 1 < length && IsBreakAnywhereChar(S.Text[static_cast<size_t>(s + k + 1)]);
    // The flag 'n' forbids the break after an ordinary break character, while 'a' and 's' allow
    // one after whatever unit they mark. A break is also possible in front of a break-anywhere
    // character.
    const bool qualifies = ((u == FmCtl || u == ImgPan || IsBlank(u) || u == u'-' || u == u'?' ||
                             IsBreakAnywhereChar(u) || nextAnywhere) &&
                            f != 'n') ||
                           f == 'a' || f == 's';
    if (qualifies && !S.SplitsPair(s + k + 1)) return k;
  }
  return -1;
}

// The units up to and including the first break at or after n - 1 (all of them when none).
int32_t TSection::TLayoutPass::NextBreakFrom(int32_t n, int32_t remaining) const {
  const int32_t s = LineStart;
  int32_t u = n - 1;
  // The loop ends one unit early because it looks at the next one too. In "abcdef gh" with n = 3
  // it stops at the f, whose next unit is blank, and 6 is returned.
  for (; u < remaining - 1; ++u) {
    const char16_t c = Unit(u), next = Unit(u + 1);
    const char f = S.FlagAt(s + u);
    const bool candidate = c == u'-' || c == u'?' || f == 'a' || f == 's' || next == FmCtl || next == ImgPan ||
                           next == BrkCh || IsBlank(next) || IsBreakAnywhereChar(next);
    if (candidate && S.FlagAt(s + u + 1) != 'n' && !S.SplitsPair(s + u + 1)) break;
  }
  return u + 1;
}

// The line of the next n units: its height from its text and objects, its place and spacing.
void TSection::TLayoutPass::AddLine(int32_t n, int32_t floatHeight) {
  LineRec* line = NewLine();
  line->FirstDraw = S.Document->InlineList->Count() > 0;
  const int32_t s = LineStart;
  // The order matters: the text height comes first, because pictures and controls are measured
  // against it, and both only raise the room above and below.
  TLineSpace space = TextSpace(n, OnlyObjects(n));
  ImagesSpace(n, space);
  ControlsSpace(n, space);
  if (!S.Document->IsPrintCopy) {
    int32_t runIndex = 0;
    S.Fonts->GetFontObjAt(s, runIndex);
    // The run at the line's start may begin on an earlier line, so it is taken whatever its Pos;
    // later runs count only if they begin within the line.
    for (int32_t r = runIndex; r < S.Fonts->Count() && (r == runIndex || S.Fonts->Run(r)->Pos < s + n); ++r)
      S.Fonts->Run(r)->SetTabStopY(Y);
  }
  line->LineStart = s;
  line->TextHeight = space.TextHeight;
  line->CharCount = n;
  line->Descent = space.Descent;
  line->EndsInSoftHyphen = S.FlagAt(s + n - 1) == 's';
  // Comes after EndsInSoftHyphen is set and before Y moves on, since the alignment uses both the
  // hyphen and the floats beside this Y.
  AlignLine(line, n);
  line->SpaceBefore += space.Before;
  line->SpaceAfter = space.After;
  S.Lines->Add(line);
  LineStart += n;
  S.Height = S.Height + space.TextHeight + space.After + line->SpaceBefore;
  const TLength total = space.TextHeight + space.After + space.Before;
  Y += total;
  // A float beside the line may reach lower than its text, and the larger height is kept here. Y
  // itself moves by the text's total only, so that the next lines can run beside the float.
  line->LineImageHeight = std::max<int32_t>(total, floatHeight);
  PlaceDeferredFloats(line, total);
}

// Whether the line holds objects and breaks only, which take no text height. A preformatted
// line that holds only the section's closing blank is an empty line of the text: it keeps the
// height of its font.
bool TSection::TLayoutPass::OnlyObjects(int32_t n) const {
  const int32_t s = LineStart;
  // A line with just a forced break is an empty line of text and keeps the height of its font.
  if (n == 1 && (Unit(0) == BrkCh || (S.IsPreformatted() && s == Last))) return false;
  for (int32_t k = 0; k < n; ++k) {
    const char16_t c = Unit(k);
    if (!(c == FmCtl || c == ImgPan || c == BrkCh || (s + k == Last && IsBlank(c)))) return false;
  }
  return true;
}

// The tallest font of the line, and the room a set line height adds above and below it.
TSection::TLayoutPass::TLineSpace TSection::TLayoutPass::TextSpace(int32_t n, bool objectsOnly) const {
  const int32_t s = LineStart;
  TLineSpace space;
  if (!objectsOnly) {
    int32_t runIndex = 0;
    S.Fonts->GetFontObjAt(s, runIndex);
    for (int32_t r = runIndex; r < S.Fonts->Count() && (r == runIndex || S.Fonts->Run(r)->Pos < s + n); ++r) {
      space.TextHeight = std::max<int32_t>(space.TextHeight, S.Fonts->Run(r)->FontHeight);
      space.Descent = std::max<int32_t>(space.Descent, S.Fonts->Run(r)->Descent);
    }
  }
  if (S.LineHeight >= 0) {
    // A negative LineHeight means none is set. A line height of 30 over text of 20 adds 5 above
    // and 5 below. One of 15 gives -2 and -3, so lines may also move closer together; the sum is
    // the set height either way.
    const int32_t extra = S.LineHeight - space.TextHeight;
    space.Before = extra / 2;
    space.After = extra - space.Before;
  }
  return space;
}

// Pictures in the line take room above or below the text by their alignment.
void TSection::TLayoutPass::ImagesSpace(int32_t n, TLineSpace& space) const {
  const int32_t s = LineStart;
  for (int32_t i = S.Images->FirstFrom(s); i < S.Images->Count() && S.Images->Obj(i)->Pos < s + n; ++i) {
    TFloatingObj* obj = S.Images->Obj(i);
    obj->DrawnY = Y;
    if (auto* image = dynamic_cast<TImageObj*>(obj); image && image->FormControl) image->FormControl->YValue = Y;
    const int32_t h = obj->ImageHeight + obj->VSpaceTop + obj->VSpaceBottom;
    switch (obj->ObjAlign) {
      case ATop:
        // The picture hangs from the text's top: one of 50 beside text of 20 needs 30 below. As
        // elsewhere here, the maximum keeps the need of the tallest object.
        space.After = std::max(space.After, h - space.TextHeight);
        break;
      case AMiddle: {
        // A line of objects alone has no text height yet, so the font at its start supplies one to
        // centre on.
        if (space.TextHeight == 0) {
          TFontObj* run = S.Fonts->GetFontObjAt(s);
          space.TextHeight = run->FontHeight;
          space.Descent = run->Descent;
        }
        const int32_t half = (h - space.TextHeight) / 2;
        space.After = std::max<int32_t>(space.After, half);
        space.Before = std::max(space.Before, h - space.TextHeight - half);
        break;
      }
      case ABaseline:
      case ABottom:
        // The picture stands on the baseline, so the part of the text above it is already covered.
        // With height 50, text 20 and descent 5, Before is 50 - 15 = 35.
        space.Before = std::max(space.Before, h - (space.TextHeight - space.Descent));
        break;
      default:
        break;
    }
  }
}

// Form controls in the line take room above or below the text by their alignment.
void TSection::TLayoutPass::ControlsSpace(int32_t n, TLineSpace& space) const {
  const int32_t s = LineStart;
  for (int32_t i = S.InlineControls->FirstFrom(s);
       i < S.InlineControls->Count() && S.InlineControls->Control(i)->Pos < s + n; ++i) {
    TFormControlObj* control = S.InlineControls->Control(i);
    const int32_t h = control->Height(), t = control->VSpaceTop, b = control->VSpaceBottom;
    switch (control->FormAlign) {
      case ATop:
        space.After = std::max(space.After, b + h + t - space.TextHeight);
        break;
      case AMiddle: {
        // For a height of 31 and text of 20, m is 5: 5 go below and the remaining 6 above, with
        // the control's own spacing added to each.
        const int32_t m = (h - space.TextHeight) / 2;
        space.After = std::max<int32_t>(space.After, b + m);
        space.Before = std::max(space.Before, h - space.TextHeight - m + t);
        break;
      }
      case ABaseline:
        space.Before = std::max(space.Before, t + h + b - (space.TextHeight - space.Descent));
        break;
      case ABottom:
        // Unlike a picture, a control aligned to the bottom stands on the bottom of the text and
        // not on its baseline, so the descent is not taken off.
        space.Before = std::max(space.Before, t + h + b - space.TextHeight);
        break;
      default:
        break;
    }
    if (!S.Document->IsPrintCopy) control->YValue = Y;
  }
}

// The line's indent by the section's alignment, and the spacing a justified line spreads.
void TSection::TLayoutPass::AlignLine(LineRec* line, int32_t n) {
  const int32_t s = LineStart;
  const int32_t rightSide = Floats->RightSide(Y);
  const int32_t leftSide = Floats->LeftIndent(Y) + (s == 0 ? S.FirstLineIndent : 0);
  // A left-aligned line needs no measuring, which saves a pass over the text.
  if (S.Justify == 1) {
    line->LineIndent = leftSide - X;
  } else {
    int32_t textWidth = S.TextWidth(Canvas, s, n, true);
    if (line->EndsInSoftHyphen) {
      TMyFont::AssignToCanvas(*S.Fonts->GetFontObjAt(s + n - 1)->Font(), *Canvas);
      textWidth = TPageLength(textWidth) + HyphenWidth(Canvas);
    }
    if (S.Justify == 2) {
      // Indents are counted from X. With sides at 10 and 310, text of 100 and X 10, the centred
      // indent is (320 - 100) / 2 - 10 = 100, and the right-aligned one below is 200.
      line->LineIndent = (leftSide + rightSide - textWidth) / 2 - X;
    } else if (S.Justify == 3) {
      line->LineIndent = rightSide - X - textWidth;
    } else {
      line->LineIndent = leftSide - X;
      // The last line keeps its natural spacing. ApplyJustification hands these two values to the
      // device context when the text is drawn or measured.
      if (!Done) {
        line->ExtraSpace = rightSide - leftSide - textWidth;
        line->SpaceCount = S.CountSpaces(s, n);
      }
    }
  }
  line->DrawWidth = rightSide - leftSide;
  // A line below a float may have more room than the section's first line had.
  MaxWidth = std::max(MaxWidth, rightSide - X);
}

// Floats that did not fit beside the line go below it.
void TSection::TLayoutPass::PlaceDeferredFloats(LineRec* line, int32_t total) {
  for (TFloatingObj* obj : Deferred) {
    // AddLine has already moved Y below the line, so the floats start there. Their height is added
    // to the line's total, as they hang under it.
    PlaceFloatingImage(Floats, Y, obj);
    const int32_t f = obj->ImageHeight + obj->VSpaceTop + obj->VSpaceBottom;
    line->LineImageHeight = std::max<int32_t>(line->LineImageHeight, total + f);
    Bottom = std::max<int32_t>(Bottom, Y + f);
  }
  // Without this the next line would place the same floats again.
  Deferred.clear();
}

int32_t TSection::Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t, int32_t, int32_t availableWidth,
                         int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                         int32_t& position) {
  LayoutY = ContentTopY = PaintTopY = y;
  FirstPosition = position;
  // Spacer and AddLine add to Height, so it has to start from zero in each layout.
  Height = 0;
  // Made before the test for empty text, so that lines left from an earlier layout are freed on
  // that path too.
  TLayoutPass pass(*this, canvas, x, y, floats);
  const int32_t length = static_cast<int32_t>(Text.size());
  if (length == 0) {
    const TLength h = ClearGap(floats, y);
    PaintHeight = Height = h;
    ContentBottomY = PaintBottomY = y + h;
    maxWidth = 0;
    return h;
  }
  // Has to precede the fitting, which takes the indent off the first line. Ten percent of 500
  // gives 50.
  if (IndentPercent != 0) FirstLineIndent = CapExtent(int64_t{availableWidth} * IndentPercent / 100);
  pass.LayOutObjects(availableWidth, availableHeight, fallbackHeight);
  pass.Preformatted = IsPreformatted() && !BreakWord;
  pass.Last = length - 1;
  pass.LayOutLines();
  maxWidth = pass.MaxWidth;
  // The next section's positions follow from PositionCount, whatever lines the text was broken
  // into.
  position = FirstPosition + PositionCount;
  // The baseline of the first line is noted only while the value is still 0, so the first section
  // with a line sets it. LayoutY 40, 2 before, height 16 and descent 4 give 54.
  if (Document->FirstLineY && *Document->FirstLineY == 0 && Lines->Count() > 0) {
    const LineRec* first = Line(0);
    *Document->FirstLineY = LayoutY + first->SpaceBefore + first->TextHeight - first->Descent;
  }
  // Floats may hang below the last line. They count for painting but not for Height, so the
  // following section can flow beside them.
  PaintHeight = std::max(pass.Bottom - LayoutY, Height);
  ContentBottomY = LayoutY + Height;
  PaintBottomY = LayoutY + PaintHeight;
  TSectionList* d = Document;
  // Progress is told at each fiftieth section and once per layout, though a section may be laid
  // out several times in it. With a base of 40, section 100 of 200 reports 40 + 100 * 60 / 200 =
  // 70.
  if (!d->IsPrintCopy && SectionNumber > 0 && SectionNumber % 50 == 0 && ProgressPass != d->LayoutCount &&
      d->SectionCount > 0 && d->Viewer)
    ReportProgress(d->Viewer, d->ProgressBase + SectionNumber * (100 - d->ProgressBase) / d->SectionCount);
  ProgressPass = d->LayoutCount;
  return Height;
}

// ---- widths ----

void TSection::WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) {
  // A section with pictures is worked out anew each time, for their sizes are taken by the layout
  // below.
  if (MinWidthCache >= 1 && Images->Count() == 0) {
    min = MinWidthCache;
    max = MaxWidthCache;
    return;
  }
  min = max = 0;
  const int32_t length = static_cast<int32_t>(Text.size());
  if (length == 0) return;
  TLength floatsWidth = 0;
  for (int32_t i = 0; i < Images->Count(); ++i) {
    TFloatingObj* obj = Images->Obj(i);
    // Must come before the text is measured, since MeasureUnits reads the widths set here. A
    // picture with a percentage width has no size of its own to add to the range.
    obj->Layout(Document, canvas, Fonts->GetFontObjAt(obj->Pos), 0, 0);
    if (obj->PercentWidth) continue;
    if (obj->Floats()) {
      floatsWidth += obj->ImageWidth + obj->HSpaceLeft + obj->HSpaceRight;
      // Lets the word search further down break at the float, so that it is not taken as part of
      // the word around it.
      if (obj->Pos < static_cast<int32_t>(BreakFlags.size())) BreakFlags[static_cast<size_t>(obj->Pos)] = 'y';
    } else {
      min = std::max<int32_t>(min, obj->ImageWidth);
    }
  }
  for (int32_t i = 0; i < InlineControls->Count(); ++i) {
    TFormControlObj* control = InlineControls->Control(i);
    if (!control->PercentWidth)
      min = std::max<int32_t>(min, control->Width() + control->HSpaceLeft + control->HSpaceRight);
  }
  auto withIndent = [&](int32_t width) -> int32_t {
    // The width must hold the text beside an indent that is itself a share of the width: text of
    // 90 with an indent of 10 percent needs 100.
    if (IndentPercent != 0) return CapExtent(static_cast<int64_t>(width) * 100 / (100 - IndentPercent));
    return TPageLength(width) + FirstLineIndent;
  };
  // A line of one word is its own widest word too: the last line's width serves that word.
  int32_t lastLineStart = -1, lastLineCount = 0, lastLineWidth = 0;
  int32_t widest = 0;
  // The greatest width is that of the longest stretch between forced breaks, as if nothing else
  // wrapped. Trailing blanks are dropped only at the text's end.
  for (int32_t start = 0; start < length;) {
    int32_t end = start;
    while (end < length && Text[static_cast<size_t>(end)] != BrkCh) ++end;
    lastLineStart = start;
    lastLineCount = MeasuredCount(start, end - start, end >= length);
    lastLineWidth = MeasureUnits(canvas, start, lastLineCount, 1);
    int32_t width = lastLineWidth;
    if (start == 0) width = withIndent(width);
    widest = std::max(widest, width);
    start = end + 1;
  }
  max = floatsWidth + widest;
  // With break-word a line can be as narrow as one unit, so the widest unit sets the least width.
  if (BreakWord) {
    for (int32_t i = 0; i < length; ++i) {
      int32_t width = TextWidth(canvas, i, 1, true);
      if (i == 0) width = withIndent(width);
      min = std::max(min, width);
    }
  } else {
    int32_t s = 0;
    while (s < length && IsBlank(Text[static_cast<size_t>(s)])) ++s;
    auto separator = [&](char16_t c) {
      return c == FmCtl || c == ImgPan || c == BrkCh || IsBlank(c) || c == u'-' || c == u'?' || IsBreakAnywhereChar(c);
    };
    while (s < length) {
      int32_t e = s + 1;
      // A break-anywhere character that may break is a word by itself; otherwise the word runs on
      // to the next unit where a break is allowed.
      if (!(IsBreakAnywhereChar(Text[static_cast<size_t>(s)]) && FlagAt(s) == 'y' && !SplitsPair(s + 1))) {
        while (e < length) {
          const char prev = FlagAt(e - 1);
          if (prev == 'a' || prev == 's') break;
          if (separator(Text[static_cast<size_t>(e)]) && FlagAt(e) == 'y' && !SplitsPair(e)) break;
          ++e;
        }
        // A hyphen or question mark stays at the end of its word, so its width belongs to it.
        if (e < length && (Text[static_cast<size_t>(e)] == u'-' || Text[static_cast<size_t>(e)] == u'?')) ++e;
      }
      const int32_t count = MeasuredCount(s, e - s, true);
      int32_t width = s == lastLineStart && count == lastLineCount ? lastLineWidth : MeasureUnits(canvas, s, count, 1);
      if (s == 0) width = withIndent(width);
      if (FlagAt(e - 1) == 's') {
        TMyFont::AssignToCanvas(*Fonts->GetFontObjAt(e - 1)->Font(), *canvas);
        width = TPageLength(width) + HyphenWidth(canvas);
      }
      min = std::max(min, width);
      s = e;
      // Objects are skipped along with blanks, as their widths went into min above.
      while (s < length) {
        const char16_t c = Text[static_cast<size_t>(s)];
        if (c != FmCtl && c != ImgPan && c != BrkCh && !IsBlank(c)) break;
        ++s;
      }
    }
  }
  min = std::max<int32_t>(min, floatsWidth);
  MinWidthCache = min;
  MaxWidthCache = max;
}

// ---- preformatted sections ----

int32_t TPreFormated::Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                             int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                             int32_t& position) {
  if (Text.empty()) {
    ContentTopY = LayoutY = PaintTopY = y;
    FirstPosition = position;
    // An empty preformatted section still takes a line of its first font's height, where the plain
    // section takes none.
    Height = PaintHeight = Fonts->Run(0)->FontHeight;
    maxWidth = 0;
    ContentBottomY = PaintBottomY = y + Height;
    return Height;
  }
  if (BreakWord)
    return TSection::Layout(canvas, x, y, refX, refY, availableWidth, availableHeight, fallbackHeight, floats, maxWidth,
                            position);
  const int32_t savedWidth = floats->Width;
  // Widens the area so that floats and the right side do not narrow the lines. The guard puts the
  // old width back on leaving, even by an exception, because the same manager serves the sections
  // that follow.
  floats->Width = 32000;
  struct TWidthBack {
    IndentManager* Floats;
    int32_t Width;
    ~TWidthBack() { Floats->Width = Width; }
  } back{floats, savedWidth};
  const int32_t height = TSection::Layout(canvas, x, y, refX, refY, availableWidth, availableHeight, fallbackHeight,
                                          floats, maxWidth, position);
  int32_t min = 0;
  // The width found by the layout reflects the widened area, so the real width of the text
  // replaces it.
  WidthRange(canvas, min, maxWidth);
  return height;
}

void TPreFormated::WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) {
  if (BreakWord) {
    TSection::WidthRange(canvas, min, max);
    return;
  }
  if (Text.empty()) {
    min = max = 0;
    return;
  }
  // The last unit, the section's closing blank, is left out. The width is kept and measured again
  // only while it is 0.
  if (MaxWidthCache == 0) MaxWidthCache = TextWidth(canvas, 0, static_cast<int32_t>(Text.size()) - 1, false);
  max = MaxWidthCache;
  // The text does not wrap, so its least width is its full width, but no more than 6000 is asked
  // for.
  min = std::min(6000, max);
}
