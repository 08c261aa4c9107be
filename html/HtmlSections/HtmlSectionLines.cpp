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
#include "platform/runtime/Unicode.h"

namespace {

bool IsBlank(char16_t c) { return c == u' '; }

// The one remembered answer of CountCharsInWidth.
struct TCountCache {
  const TSection* Section = nullptr;
  int32_t Start = -1, Width = -1, MaxCount = -1, LayoutCount = -1;
  int32_t Count = 0;
};
TCountCache GCountCache;

int32_t HyphenWidth(TCanvas* canvas) { return TextWidthW(canvas->Handle(), u"-", 1); }

// At most how many units of the run can fit in the room: a piece is never measured much past
// the line's end (the fitting goes on with the next piece when all of one fits).
int32_t MeasurableUnits(const TFontObj* run, int32_t room) {
  return std::max(0, room) / std::max(1, run->Font->tmAveCharWidth / 2) + 2;
}

}  // namespace

LineRec::~LineRec() { delete BorderPieces; }

void LineRec::Reset() {
  delete BorderPieces;
  BorderPieces = nullptr;
  LineStart = SpaceBefore = SpaceAfter = TextHeight = LineImageHeight = CharCount = Descent = LineIndent = 0;
  DrawX = DrawWidth = DrawY = SpaceCount = ExtraSpace = FirstX = 0;
  FirstDraw = EndsInSoftHyphen = false;
}

bool TSection::SplitsPair(int32_t i) const {
  return i > 0 && i < static_cast<int32_t>(Text.size()) && IsHighSurrogate(Text[static_cast<size_t>(i - 1)]) &&
         IsLowSurrogate(Text[static_cast<size_t>(i)]);
}

bool TSection::IsPreformatted() const { return dynamic_cast<const TPreFormated*>(this) != nullptr; }

int32_t TSection::DistanceToImage(int32_t index) const { return Images->DistanceToNext(index); }
int32_t TSection::DistanceToControl(int32_t index) const { return InlineControls->DistanceToNext(index); }

// ---- measuring ----

// Width of count units from start, each run of text with its italic overhang added (sign 1) or
// taken away (sign -1).
int32_t TSection::MeasureUnits(TCanvas* canvas, int32_t start, int32_t count, int32_t overhangSign) {
  const int32_t length = static_cast<int32_t>(Text.size());
  count = std::min(count, length - start);
  int32_t width = 0;
  HDC dc = canvas->Handle();
  for (int32_t i = start; count > 0;) {
    if (TFloatingObj* obj = Text[static_cast<size_t>(i)] == ImgPan ? Images->FindImage(i) : nullptr) {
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
    TMyFont::AssignToCanvas(*run->Font, *canvas);
    const int32_t n = std::min({DistanceToImage(i), DistanceToControl(i), Fonts->GetFontCountAt(i, length), count});
    if (n <= 0) break;
    width += TextWidthW(dc, Text.data() + i, n) + overhangSign * run->Overhang;
    i += n;
    count -= n;
  }
  return width;
}

int32_t TSection::TextWidth(TCanvas* canvas, int32_t start, int32_t count, bool excludeTrailing) {
  count = std::min(count, static_cast<int32_t>(Text.size()) - start);
  if (excludeTrailing)
    while (count > 0 && (Text[static_cast<size_t>(start + count - 1)] == BrkCh ||
                         IsBlank(Text[static_cast<size_t>(start + count - 1)])))
      --count;
  return MeasureUnits(canvas, start, count, 1);
}

int32_t TSection::TextWidthUpTo(TCanvas* canvas, int32_t start, int32_t count) {
  return MeasureUnits(canvas, start, count, -1);
}

int32_t TSection::CountCharsInWidth(TCanvas* canvas, int32_t width, int32_t start, int32_t maxCount) {
  const int32_t layoutCount = Document->LayoutCount;
  if (GCountCache.Section == this && GCountCache.Start == start && GCountCache.Width == width &&
      GCountCache.MaxCount == maxCount && GCountCache.LayoutCount == layoutCount)
    return GCountCache.Count;
  const int32_t length = static_cast<int32_t>(Text.size());
  maxCount = std::min(maxCount, length - start);
  int32_t used = 0, count = 0;
  HDC dc = canvas->Handle();
  while (count < maxCount) {
    const int32_t i = start + count;
    TFontObj* run = Fonts->GetFontObjAt(i);
    TMyFont::AssignToCanvas(*run->Font, *canvas);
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
    if (k < n || k == 0) break;
    used += extent;
  }
  count = std::min(count, maxCount);
  GCountCache = {this, start, width, maxCount, layoutCount, count};
  return count;
}

int32_t TSection::ClearGap(IndentManager* floats, int32_t y) const {
  if (ClearSide == 0) return 0;
  int32_t left = 0, right = 0;
  floats->GetClearY(left, right);
  const int32_t l = std::max(0, left - y - 1), r = std::max(0, right - y - 1);
  return ClearSide == 1 ? l : ClearSide == 2 ? r : std::max(l, r);
}

int32_t TSection::CountSpaces(int32_t start, int32_t count) const {
  int32_t spaces = 0;
  for (int32_t i = start; i < start + count - 1 && i < static_cast<int32_t>(Text.size()); ++i)
    if (Text[static_cast<size_t>(i)] == u' ' || Text[static_cast<size_t>(i)] == 0xA0) ++spaces;
  return spaces;
}

void TSection::ApplyJustification(TCanvas* canvas, const LineRec* line) const {
  if (Justify == 4 && line->SpaceCount > 0)
    SetTextJustification(canvas->Handle(), line->ExtraSpace, line->SpaceCount);
  else
    SetTextJustification(canvas->Handle(), 0, 0);
}

// ---- fitting ----

int32_t TSection::CharsThatFit(TCanvas* canvas, int32_t start, int32_t maxCount, int32_t y, IndentManager* floats,
                               int32_t& floatHeight, std::vector<TFloatingObj*>& deferredFloats) {
  floatHeight = 0;
  bool breakFound = false;
  if (FBreakSearchFrom < 0 || start < FBreakSearchFrom || start > FBreakAt) {
    const size_t at = Text.find(BrkCh, static_cast<size_t>(start));
    FBreakSearchFrom = start;
    FBreakAt = at == std::u16string::npos ? static_cast<int32_t>(Text.size()) : static_cast<int32_t>(at);
  }
  if (FBreakAt - start < maxCount) {
    if (FBreakAt == start) return 1;
    maxCount = FBreakAt - start;
    breakFound = true;
  }
  const int32_t available = floats->RightSide(y) - (floats->LeftIndent(y) + (start == 0 ? FirstLineIndent : 0));
  if (start == 0 && Images->Count() == 0 && InlineControls->Count() == 0) {
    // Widest character of any run, with its letter spacing: every character fits at that width.
    int64_t widest = 0;
    for (int32_t i = 0; i < Fonts->Count(); ++i) widest = std::max(widest, Fonts->Run(i)->WidestChar);
    if (static_cast<int64_t>(maxCount) * widest <= available) return maxCount + (breakFound ? 1 : 0);
  }
  const int32_t length = static_cast<int32_t>(Text.size());
  HDC dc = canvas->Handle();
  int32_t used = 0, count = 0;
  bool onlyFloats = true;
  while (count < maxCount) {
    const int32_t i = start + count;
    TFontObj* run = Fonts->GetFontObjAt(i);
    TMyFont::AssignToCanvas(*run->Font, *canvas);
    int32_t k = 0;
    bool isText = false;
    int32_t extent = 0, n = 0;
    if (TFloatingObj* obj = Text[static_cast<size_t>(i)] == ImgPan ? Images->FindImage(i) : nullptr) {
      if (obj->Floats()) {
        obj->DrawnY = y;
        const int32_t fullHeight = obj->ImageHeight + obj->VSpaceTop + obj->VSpaceBottom;
        if (!onlyFloats) {
          deferredFloats.push_back(obj);
        } else {
          used += obj->HSpaceLeft + obj->ImageWidth + obj->HSpaceRight;
          if (used > available) {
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
      if (k < n) break;
      used += extent;
      onlyFloats = false;
    }
  }
  return count + (breakFound && count == maxCount ? 1 : 0);
}

// ---- layout ----

namespace {

// What a layout carries from line to line.
struct TLineLayout {
  TCanvas* Canvas;
  int32_t X;
  int32_t Y;
  IndentManager* Floats;
  int32_t LineStart = 0;
  int32_t Bottom = 0;
  std::vector<TFloatingObj*> Deferred;
};

}  // namespace

int32_t TSection::Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t, int32_t, int32_t availableWidth,
                         int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                         int32_t& position) {
  LayoutY = ContentTopY = PaintTopY = y;
  FirstPosition = position;
  Height = 0;
  FBreakSearchFrom = -1;
  // The lines of the last layout are taken again rather than freed and made anew.
  std::vector<LineRec*> spare;
  for (int32_t i = Lines->Count() - 1; i >= 0; --i) spare.push_back(Line(i));
  Lines->TList::Clear();
  struct TSpareLines {
    std::vector<LineRec*>& Lines;
    ~TSpareLines() {
      for (LineRec* line : Lines) delete line;
    }
  } freeSpare{spare};
  auto newLine = [&spare] {
    if (spare.empty()) return new LineRec;
    LineRec* line = spare.back();
    spare.pop_back();
    line->Reset();
    return line;
  };
  const int32_t length = static_cast<int32_t>(Text.size());
  if (length == 0) {
    const int32_t h = ClearGap(floats, y);
    PaintHeight = Height = h;
    ContentBottomY = PaintBottomY = y + h;
    maxWidth = 0;
    return h;
  }
  if (IndentPercent != 0) FirstLineIndent = availableWidth * IndentPercent / 100;
  const int32_t w = std::min(floats->RightSide(y) - floats->LeftIndent(y), availableWidth);
  maxWidth = w;
  for (int32_t i = 0; i < Images->Count(); ++i) {
    TFloatingObj* obj = Images->Obj(i);
    obj->Layout(Document, canvas, Fonts->GetFontObjAt(obj->Pos), w,
                availableHeight == 0 ? fallbackHeight : availableHeight);
    maxWidth = std::max(maxWidth, obj->ImageWidth);
  }
  for (int32_t i = 0; i < InlineControls->Count(); ++i) {
    TFormControlObj* control = InlineControls->Control(i);
    TWinControl* window = control->WindowControl();
    if (!window) continue;
    if (control->PercentWidth) {
      const int32_t wanted = RoundInt(static_cast<double>(control->SpecWidth) * w / 100);
      window->SetWidth(std::max(10, std::min(wanted, w - control->HSpaceLeft - control->HSpaceRight)));
    }
    maxWidth = std::max(maxWidth, window->Width());
  }
  const bool pre = IsPreformatted() && !BreakWord;
  TLineLayout l{canvas, x, y, floats, 0, 0, {}};
  const int32_t last = length - 1;
  bool done = false;
  auto spacer = [&](int32_t gap) {
    LineRec* line = newLine();
    line->LineStart = l.LineStart;
    line->TextHeight = gap;
    line->LineImageHeight = gap;
    line->FirstDraw = Document->InlineList->Count() > 0;
    Lines->Add(line);
    Height += gap;
    l.Y += gap;
  };
  auto skipBlanks = [&](int32_t& n, int32_t remaining) {
    while (n < remaining && IsBlank(Text[static_cast<size_t>(l.LineStart + n)])) ++n;
  };
  while (!done) {
    const int32_t remaining = last - l.LineStart + 1;
    if (remaining < 1) break;
    if (l.LineStart == 0 && Lines->Count() == 0) {
      const int32_t gap = ClearGap(floats, l.Y);
      if (gap > 0) spacer(gap);
    }
    int32_t floatHeight = 0, fit = 0, n = remaining;
    if (!pre) {
      fit = CharsThatFit(canvas, l.LineStart, remaining, l.Y, floats, floatHeight, l.Deferred);
      n = std::max(fit, 1);
    }
    l.Bottom = std::max(l.Bottom, l.Y + floatHeight);
    if (fit == 0) {
      const int32_t gap = floats->GetNextWiderY(l.Y) - l.Y;
      if (gap > 0) {
        spacer(gap);
        continue;
      }
    }
    if (n >= remaining) {
      n = remaining;
      done = true;
    } else {
      const int32_t s = l.LineStart;
      auto unit = [&](int32_t k) { return Text[static_cast<size_t>(s + k)]; };
      const char16_t p = unit(n), q = unit(n - 1);
      const char qFlag = FlagAt(s + n - 1), pFlag = FlagAt(s + n);
      const bool qBreaks =
          ((q == FmCtl || q == ImgPan || IsBlank(q) || IsBreakAnywhereChar(q)) && qFlag != 'n' && !SplitsPair(s + n)) ||
          q == BrkCh;
      if (qBreaks) {
        skipBlanks(n, remaining);
        done = n >= remaining;
      } else if (IsBlank(p) && pFlag != 'n') {
        skipBlanks(n, remaining);
        done = n >= remaining;
      } else if ((p == FmCtl || p == ImgPan) && qFlag != 'n') {
        // the line ends before the object
      } else {
        int32_t b = -1;
        for (int32_t k = n - 1; k >= 0; --k) {
          const char16_t u = unit(k);
          const char f = FlagAt(s + k);
          const bool nextAnywhere = s + k + 1 < length && IsBreakAnywhereChar(Text[static_cast<size_t>(s + k + 1)]);
          const bool qualifies = ((u == FmCtl || u == ImgPan || IsBlank(u) || u == u'-' || u == u'?' ||
                                   IsBreakAnywhereChar(u) || nextAnywhere) &&
                                  f != 'n') ||
                                 f == 'a' || f == 's';
          if (qualifies && !SplitsPair(s + k + 1)) {
            b = k;
            break;
          }
        }
        const bool startsWithObject = (unit(0) == FmCtl || unit(0) == ImgPan) && FlagAt(s) != 'n';
        if (b > 0 || (b == 0 && startsWithObject)) {
          n = b + 1;
          skipBlanks(n, remaining);
          done = n >= remaining;
        } else if (BreakWord) {
          if (n > 1 && SplitsPair(s + n)) --n;
        } else {
          int32_t u = n - 1;
          for (; u < remaining - 1; ++u) {
            const char16_t c = unit(u), next = unit(u + 1);
            const char f = FlagAt(s + u);
            const bool candidate = c == u'-' || c == u'?' || f == 'a' || f == 's' || next == FmCtl || next == ImgPan ||
                                   next == BrkCh || IsBlank(next) || IsBreakAnywhereChar(next);
            if (candidate && FlagAt(s + u + 1) != 'n' && !SplitsPair(s + u + 1)) break;
          }
          n = u + 1;
          skipBlanks(n, remaining);
          if (n < remaining && unit(n) == BrkCh) ++n;
          const int32_t gap = floats->GetNextWiderY(l.Y) - l.Y;
          if (gap >= 1) {
            spacer(gap);
            continue;
          }
          maxWidth = std::max(maxWidth, TextWidth(canvas, s, n, true));
          done = n >= remaining;
        }
      }
    }
    // Line metrics.
    LineRec* line = newLine();
    line->FirstDraw = Document->InlineList->Count() > 0;
    const int32_t s = l.LineStart;
    // A preformatted line that holds only the section's closing blank is an empty line of the
    // text: it keeps the height of its font.
    bool objectsOnly = !(n == 1 && (Text[static_cast<size_t>(s)] == BrkCh || (IsPreformatted() && s == last)));
    for (int32_t k = 0; k < n && objectsOnly; ++k) {
      const char16_t c = Text[static_cast<size_t>(s + k)];
      if (!(c == FmCtl || c == ImgPan || c == BrkCh || (s + k == last && IsBlank(c)))) objectsOnly = false;
    }
    int32_t textHeight = 0, descent = 0;
    if (!objectsOnly) {
      int32_t runIndex = 0;
      Fonts->GetFontObjAt(s, runIndex);
      for (int32_t r = runIndex; r < Fonts->Count() && (r == runIndex || Fonts->Run(r)->Pos < s + n); ++r) {
        textHeight = std::max(textHeight, Fonts->Run(r)->FontHeight);
        descent = std::max(descent, Fonts->Run(r)->Descent);
      }
    }
    int32_t before = 0, after = 0;
    if (LineHeight >= 0) {
      const int32_t extra = LineHeight - textHeight;
      before = extra / 2;
      after = extra - before;
    }
    for (int32_t i = 0; i < Images->Count(); ++i) {
      TFloatingObj* obj = Images->Obj(i);
      if (obj->Pos < s || obj->Pos >= s + n) continue;
      obj->DrawnY = l.Y;
      if (auto* image = dynamic_cast<TImageObj*>(obj); image && image->FormControl) image->FormControl->YValue = l.Y;
      const int32_t h = obj->ImageHeight + obj->VSpaceTop + obj->VSpaceBottom;
      switch (obj->ObjAlign) {
        case ATop:
          after = std::max(after, h - textHeight);
          break;
        case AMiddle: {
          if (textHeight == 0) {
            TFontObj* run = Fonts->GetFontObjAt(s);
            textHeight = run->FontHeight;
            descent = run->Descent;
          }
          const int32_t half = (h - textHeight) / 2;
          after = std::max(after, half);
          before = std::max(before, h - textHeight - half);
          break;
        }
        case ABaseline:
        case ABottom:
          before = std::max(before, h - (textHeight - descent));
          break;
        default:
          break;
      }
    }
    for (int32_t i = 0; i < InlineControls->Count(); ++i) {
      TFormControlObj* control = InlineControls->Control(i);
      if (control->Pos < s || control->Pos >= s + n) continue;
      const int32_t h = control->Height(), t = control->VSpaceTop, b = control->VSpaceBottom;
      switch (control->FormAlign) {
        case ATop:
          after = std::max(after, b + h + t - textHeight);
          break;
        case AMiddle: {
          const int32_t m = (h - textHeight) / 2;
          after = std::max(after, b + m);
          before = std::max(before, h - textHeight - m + t);
          break;
        }
        case ABaseline:
          before = std::max(before, t + h + b - (textHeight - descent));
          break;
        case ABottom:
          before = std::max(before, t + h + b - textHeight);
          break;
        default:
          break;
      }
      if (!Document->IsPrintCopy) control->YValue = l.Y;
    }
    if (!Document->IsPrintCopy) {
      int32_t runIndex = 0;
      Fonts->GetFontObjAt(s, runIndex);
      for (int32_t r = runIndex; r < Fonts->Count() && (r == runIndex || Fonts->Run(r)->Pos < s + n); ++r)
        Fonts->Run(r)->SetTabStopY(l.Y);
    }
    line->LineStart = s;
    line->TextHeight = textHeight;
    line->CharCount = n;
    line->Descent = descent;
    line->EndsInSoftHyphen = FlagAt(s + n - 1) == 's';
    const int32_t rightSide = floats->RightSide(l.Y);
    const int32_t leftSide = floats->LeftIndent(l.Y) + (s == 0 ? FirstLineIndent : 0);
    if (Justify == 1) {
      line->LineIndent = leftSide - x;
    } else {
      int32_t textWidth = TextWidth(canvas, s, n, true);
      if (line->EndsInSoftHyphen) {
        TMyFont::AssignToCanvas(*Fonts->GetFontObjAt(s + n - 1)->Font, *canvas);
        textWidth += HyphenWidth(canvas);
      }
      if (Justify == 2) {
        line->LineIndent = (leftSide + rightSide - textWidth) / 2 - x;
      } else if (Justify == 3) {
        line->LineIndent = rightSide - x - textWidth;
      } else {
        line->LineIndent = leftSide - x;
        if (!done) {
          line->ExtraSpace = rightSide - leftSide - textWidth;
          line->SpaceCount = CountSpaces(s, n);
        }
      }
    }
    line->DrawWidth = rightSide - leftSide;
    line->SpaceBefore += before;
    line->SpaceAfter = after;
    Lines->Add(line);
    l.LineStart += n;
    Height += textHeight + after + line->SpaceBefore;
    const int32_t total = textHeight + after + before;
    l.Y += total;
    line->LineImageHeight = std::max(total, floatHeight);
    for (TFloatingObj* obj : l.Deferred) {
      PlaceFloatingImage(floats, l.Y, obj);
      const int32_t f = obj->ImageHeight + obj->VSpaceTop + obj->VSpaceBottom;
      line->LineImageHeight = std::max(line->LineImageHeight, total + f);
      l.Bottom = std::max(l.Bottom, l.Y + f);
    }
    l.Deferred.clear();
  }
  position = FirstPosition + PositionCount;
  if (Document->FirstLineY && *Document->FirstLineY == 0 && Lines->Count() > 0) {
    const LineRec* first = Line(0);
    *Document->FirstLineY = LayoutY + first->SpaceBefore + first->TextHeight - first->Descent;
  }
  PaintHeight = std::max(l.Bottom - LayoutY, Height);
  ContentBottomY = LayoutY + Height;
  PaintBottomY = LayoutY + PaintHeight;
  TSectionList* d = Document;
  if (!d->IsPrintCopy && SectionNumber > 0 && SectionNumber % 50 == 0 && ProgressPass != d->LayoutCount &&
      d->SectionCount > 0 && d->Viewer)
    ReportProgress(d->Viewer, d->ProgressBase + SectionNumber * (100 - d->ProgressBase) / d->SectionCount);
  ProgressPass = d->LayoutCount;
  return Height;
}

// ---- widths ----

void TSection::WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) {
  if (MinWidthCache >= 1 && Images->Count() == 0) {
    min = MinWidthCache;
    max = MaxWidthCache;
    return;
  }
  min = max = 0;
  const int32_t length = static_cast<int32_t>(Text.size());
  if (length == 0) return;
  int32_t floatsWidth = 0;
  for (int32_t i = 0; i < Images->Count(); ++i) {
    TFloatingObj* obj = Images->Obj(i);
    obj->Layout(Document, canvas, Fonts->GetFontObjAt(obj->Pos), 0, 0);
    if (obj->PercentWidth) continue;
    if (obj->Floats()) {
      floatsWidth += obj->ImageWidth + obj->HSpaceLeft + obj->HSpaceRight;
      if (obj->Pos < static_cast<int32_t>(BreakFlags.size())) BreakFlags[static_cast<size_t>(obj->Pos)] = 'y';
    } else {
      min = std::max(min, obj->ImageWidth);
    }
  }
  for (int32_t i = 0; i < InlineControls->Count(); ++i) {
    TFormControlObj* control = InlineControls->Control(i);
    if (!control->PercentWidth) min = std::max(min, control->Width() + control->HSpaceLeft + control->HSpaceRight);
  }
  auto withIndent = [&](int32_t width) {
    if (IndentPercent != 0) return static_cast<int32_t>(static_cast<int64_t>(width) * 100 / (100 - IndentPercent));
    return width + FirstLineIndent;
  };
  int32_t widest = 0;
  for (int32_t start = 0; start < length;) {
    int32_t end = start;
    while (end < length && Text[static_cast<size_t>(end)] != BrkCh) ++end;
    int32_t width =
        end < length ? TextWidth(canvas, start, end - start, false) : TextWidth(canvas, start, end - start, true);
    if (start == 0) width = withIndent(width);
    widest = std::max(widest, width);
    start = end + 1;
  }
  max = floatsWidth + widest;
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
      if (!(IsBreakAnywhereChar(Text[static_cast<size_t>(s)]) && FlagAt(s) == 'y' && !SplitsPair(s + 1))) {
        while (e < length) {
          const char prev = FlagAt(e - 1);
          if (prev == 'a' || prev == 's') break;
          if (separator(Text[static_cast<size_t>(e)]) && FlagAt(e) == 'y' && !SplitsPair(e)) break;
          ++e;
        }
        if (e < length && (Text[static_cast<size_t>(e)] == u'-' || Text[static_cast<size_t>(e)] == u'?')) ++e;
      }
      int32_t width = TextWidth(canvas, s, e - s, true);
      if (s == 0) width = withIndent(width);
      if (FlagAt(e - 1) == 's') {
        TMyFont::AssignToCanvas(*Fonts->GetFontObjAt(e - 1)->Font, *canvas);
        width += HyphenWidth(canvas);
      }
      min = std::max(min, width);
      s = e;
      while (s < length) {
        const char16_t c = Text[static_cast<size_t>(s)];
        if (c != FmCtl && c != ImgPan && c != BrkCh && !IsBlank(c)) break;
        ++s;
      }
    }
  }
  min = std::max(min, floatsWidth);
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
    Height = PaintHeight = Fonts->Run(0)->FontHeight;
    maxWidth = 0;
    ContentBottomY = PaintBottomY = y + Height;
    return Height;
  }
  if (BreakWord)
    return TSection::Layout(canvas, x, y, refX, refY, availableWidth, availableHeight, fallbackHeight, floats, maxWidth,
                            position);
  const int32_t savedWidth = floats->Width;
  floats->Width = 32000;
  struct TWidthBack {
    IndentManager* Floats;
    int32_t Width;
    ~TWidthBack() { Floats->Width = Width; }
  } back{floats, savedWidth};
  const int32_t height = TSection::Layout(canvas, x, y, refX, refY, availableWidth, availableHeight, fallbackHeight,
                                          floats, maxWidth, position);
  int32_t min = 0;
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
  if (MaxWidthCache == 0) MaxWidthCache = TextWidth(canvas, 0, static_cast<int32_t>(Text.size()) - 1, false);
  max = MaxWidthCache;
  min = std::min(6000, max);
}
