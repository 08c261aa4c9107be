// Painting and hit testing of text sections: lines drawn piece by piece at font, object,
// control and selection boundaries (with justification, soft-hyphen ends, selection colours, the
// printer's colour rules, inline borders behind the text, a dummy caret and focus marks), window
// controls and panels moved into place, and the questions about points and positions: links,
// objects, caret positions, finds, characters and source positions.
#include <algorithm>
#include <memory>

#include "html/HtmlSections/HtmlBlock.h"
#include "html/HtmlSections/HtmlCells.h"
#include "html/HtmlSections/HtmlFloatingObj.h"
#include "html/HtmlSections/HtmlFontObj.h"
#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlSections/HtmlFormControls.h"
#include "html/HtmlSections/HtmlSection.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlTextDrawing.h"
#include "html/HtmlShared/HtmlWideStrings.h"
#include "html/HtmlStyles/HtmlBorders.h"
#include "html/HtmlSymbols.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/Text.h"

namespace {

bool IsBlank(char16_t c) { return c == u' '; }

// Masks off the flag byte above blue, green and red, so that two colours can be compared or
// inverted by their 24 bits alone.
COLORREF Resolved(uint32_t color) { return ColorToRGB(static_cast<TColor>(color)) & 0xFFFFFF; }

// The colour the text is printed in.
uint32_t PrintedTextColor(TSectionList* d, HDC dc, uint32_t color) {
  // NUMCOLORS is -1 on devices deeper than 8 bits per pixel, hence the test for colors >= 0 below:
  // a full-colour printer must not be taken for a monochrome one.
  const int colors = GetDeviceCaps(dc, NUMCOLORS);
  if (d->PrintMonochromeBlack && colors >= 0 && colors <= 2 && Resolved(color) != 0xFFFFFF) return 0x000000;
  // Light text would vanish on paper when the backgrounds behind it are not printed. Red and
  // green, the two low bytes, must both reach 0xE0: yellow 0x00FFFF turns grey, pure red 0x0000FF
  // keeps its colour. Blue is not looked at.
  if (!d->PrintBackgrounds && (Resolved(color) & 0xE0E0) == 0xE0E0) return 0x02A0A0A0;
  return color;
}

}  // namespace

// ---- painting ----

bool TSection::SelectionSpan(int32_t c, int32_t selB, int32_t selE, int32_t& distance) const {
  // The distance is the number of units until the selection state next changes, 32000 when it does
  // not change again. With a selection of 5 to 9, unit 2 gives false and 3, unit 6 gives true and
  // 3, unit 9 gives false and 32000.
  distance = 32000;
  if (Document->IsPrintCopy) return false;
  // An empty selection goes on when the dummy caret is shown: the text before it is then cut at
  // selB, so that a piece starts exactly where DrawTextPiece has to draw the caret.
  if (selE < selB || (selE == selB && !Document->ShowDummyCaret)) return false;
  if (c < selB) {
    distance = std::min(32000, selB - c);
    return false;
  }
  if (c >= selE) return false;
  distance = std::min(32000, selE - c);
  return true;
}

// Makes one BorderRec for each inline border that touches the line. It appends to the list, so a
// second call for the same line would double the pieces; DrawLine calls it only while FirstDraw is
// set and clears the flag afterwards.
void TSection::LineBorders(LineRec* line) {
  line->FirstDraw = false;
  const int32_t c = FirstPosition + line->LineStart;
  TInlineList* list = Document->InlineList;
  for (int32_t k = 0; k < list->Count(); ++k) {
    const int32_t s = list->StartOf(k), e = list->EndOf(k);
    // Both ranges exclude their end. For a line at 100 with 20 units, an element of 110 to 130
    // touches it, one that starts at 120 does not.
    if (c >= e || s >= c + line->CharCount) continue;
    if (!line->BorderPieces) line->BorderPieces = new TFreeList;
    line->FirstDraw = true;
    auto* piece = new BorderRec;
    piece->Box = list->Rec(k)->Box;
    if (s < c) {
      piece->OpenStart = true;
      piece->PieceStart = line->LineStart;
    } else {
      piece->PieceStart = s - FirstPosition;
    }
    if (c + line->CharCount < e) {
      piece->OpenEnd = true;
      piece->PieceEnd = line->LineStart + line->CharCount;
    } else {
      piece->PieceEnd = e - FirstPosition;
    }
    line->BorderPieces->Add(piece);
  }
}

namespace {

// The piece's rectangle is in document Y and in the X of the measuring pass; offset and scrollY
// bring it to where the line stands now, so scrolling needs no new measuring.
void PaintInlineBorder(BorderRec* piece, TCanvas* canvas, int32_t offset, int32_t scrollY, bool printing) {
  const TRect content = Rect(piece->PieceRect.left + offset, piece->PieceRect.top - scrollY,
                             piece->PieceRect.right + offset, piece->PieceRect.bottom - scrollY);
  const auto& b = piece->Box.Values;
  uint8_t left = static_cast<uint8_t>(b[Prop::BorderLeftStyle]),
          right = static_cast<uint8_t>(b[Prop::BorderRightStyle]);
  // An open side loses both its width and its style, so that the border runs straight to the
  // line's edge there.
  const int32_t leftWidth = piece->OpenStart ? 0 : b[Prop::BorderLeftWidth];
  const int32_t rightWidth = piece->OpenEnd ? 0 : b[Prop::BorderRightWidth];
  if (piece->OpenStart) left = bssNone;
  if (piece->OpenEnd) right = bssNone;
  const uint32_t background = static_cast<uint32_t>(b[Prop::BackgroundColor]);
  if (background != clNone)
    FillRectColor(canvas, content.left, content.top, content.right, content.bottom, background | PaletteColorFlag);
  // The borders grow outwards from the content rectangle, which the measuring pass fitted around
  // the units themselves.
  const TRect outer = Rect(content.left - leftWidth, content.top - b[Prop::BorderTopWidth], content.right + rightWidth,
                           content.bottom + b[Prop::BorderBottomWidth]);
  const htColorArray colors =
      SideValues(static_cast<uint32_t>(b[Prop::BorderLeftColor]), static_cast<uint32_t>(b[Prop::BorderTopColor]),
                 static_cast<uint32_t>(b[Prop::BorderRightColor]), static_cast<uint32_t>(b[Prop::BorderBottomColor]));
  const int32_t styles = PackSideBytes(left, static_cast<uint8_t>(b[Prop::BorderTopStyle]), right,
                                       static_cast<uint8_t>(b[Prop::BorderBottomStyle]));
  DrawBorder(canvas->Handle(), outer, content, colors, styles, background, printing);
}

// The piece of text as drawn: breaks show as blanks, a line's closing break or blank is left
// out and a line broken at a soft hyphen shows it.
std::u16string PieceText(const std::u16string& text, int32_t i, int32_t n, bool endsLine, bool softHyphen) {
  // At most one closing unit is dropped, and n must be at least 1, because the last unit is read.
  // "ab " at a line's end is drawn as "ab"; the same units within a line keep their blank.
  int32_t drawn = n;
  if (endsLine && (text[static_cast<size_t>(i + n - 1)] == BrkCh || IsBlank(text[static_cast<size_t>(i + n - 1)])))
    --drawn;
  std::u16string piece(text.data() + i, static_cast<size_t>(drawn));
  for (char16_t& c : piece)
    if (c == BrkCh) c = u' ';
  if (endsLine && softHyphen) piece += u'-';
  return piece;
}

// Widens a border piece's rectangle to cover a box (document Y).
void Cover(BorderRec* piece, int32_t top, int32_t bottom) {
  // Only the height is widened here; the left edge is fixed when the piece starts and the right
  // edge when it ends.
  if (!piece->RectStarted) return;
  piece->PieceRect.top = std::min<int32_t>(piece->PieceRect.top, top);
  piece->PieceRect.bottom = std::max<int32_t>(piece->PieceRect.bottom, bottom);
}

}  // namespace

// One line's drawing (or, measuring only, the placing of its objects and border pieces): the
// state carried from piece to piece, and the steps that draw each kind of piece.
struct TSection::TLineDrawing {
  TSection& S;
  TCanvas* Canvas;
  IndentManager* Floats;
  int32_t Y;  // the line's bottom, document Y
  // Selection bounds counted from the section's start, so they can be negative or lie past the
  // text.
  int32_t SelB, SelE;
  bool MeasureOnly;
  // Must stay declared before End, Baseline, LineTop and CurX: members are initialised in the
  // order of declaration, and those four read the line.
  LineRec* Line;
  TSectionList* D;
  HDC Dc;
  // The first unit after the line, as an index into the section's text.
  int32_t End;
  int32_t Length;
  int32_t Baseline;
  int32_t LineTop;
  // The left edge of the next unit; each step that draws something in the line moves it on, in the
  // measuring pass too.
  TLength CurX;
  // The baseline of the current text in screen Y, shifted for raised or lowered text, and kept
  // from piece to piece until NewBaseline asks for a new one.
  int32_t TextY = 0;
  bool NewBaseline = true;
  // Still true while nothing has taken room in the line. A float met then is placed at the line's
  // top, a later one at its bottom.
  bool FirstOnLine = true;

  // From the line's bottom the other heights follow: with y 120, descent 4, text height 16 and
  // space before 3, the baseline is 116 and the line's top 101.
  TLineDrawing(TSection& section, TCanvas* canvas, IndentManager* floats, int32_t x, int32_t y, int32_t lineIndex,
               int32_t selB, int32_t selE, bool measureOnly)
      : S(section),
        Canvas(canvas),
        Floats(floats),
        Y(y),
        SelB(selB),
        SelE(selE),
        MeasureOnly(measureOnly),
        Line(section.Line(lineIndex)),
        D(section.Document),
        Dc(canvas->Handle()),
        End(Line->LineStart + Line->CharCount),
        Length(static_cast<int32_t>(section.Text.size())),
        Baseline(y - Line->Descent),
        LineTop(y - Line->TextHeight - Line->SpaceBefore),
        CurX(x + Line->LineIndent) {}

  // Copes with a line that has no pieces. The visitor must not remove pieces, since the index
  // would then skip one; DropOwnPiece has its own loop for that.
  template <class TVisit>
  void EachPiece(TVisit&& visit) {
    TFreeList* pieces = Line->BorderPieces;
    for (int32_t k = 0; pieces && k < pieces->Count(); ++k) visit(static_cast<BorderRec*>(pieces->Items(k)));
  }
  void DropOwnPiece(int32_t at);
  void BordersAt(int32_t i, int32_t top, int32_t bottom);
  void DrawImage(TImageObj* image, int32_t i, TFontObj* run);
  void DrawPanel(TPanelObj* panel, int32_t i, TFontObj* run);
  void DrawControl(TFormControlObj* control, int32_t i);
  int32_t ControlTop(TFormControlObj* control) const;
  void FocusMark(const TRect& focus) const;
  int32_t DrawTextPiece(int32_t i, TFontObj* run, int32_t fontTop);
  void DrawEndCaret(int32_t lineIndex);
};

// A floating object's own border piece goes: the float is drawn apart from the line.
void TSection::TLineDrawing::DropOwnPiece(int32_t at) {
  TFreeList* pieces = Line->BorderPieces;
  for (int32_t k = 0; pieces && k < pieces->Count(); ++k) {
    auto* piece = static_cast<BorderRec*>(pieces->Items(k));
    // Matches just the piece that covers this one unit; a border that runs over neighbouring units
    // as well is kept.
    if (piece->PieceStart == at && piece->PieceEnd == at + 1) {
      delete piece;
      // The next piece moves into the freed slot, so the index steps back to look at it too.
      pieces->Delete(k--);
    }
  }
}

// Border pieces that start or end at the unit, and the box the unit covers.
void TSection::TLineDrawing::BordersAt(int32_t i, int32_t top, int32_t bottom) {
  // The rectangles are built in the measuring pass alone. DrawLine paints them before the drawing
  // pass, which would otherwise change them too late.
  if (!MeasureOnly) return;
  EachPiece([&](BorderRec* piece) {
    // CurX is still the left edge of the unit here. The right edge of 0 marks a piece that is not
    // closed yet.
    if (piece->PieceStart == i && !piece->RectStarted) {
      piece->PieceRect = Rect(CurX, top, 0, bottom);
      piece->RectStarted = true;
    } else if (i >= piece->PieceStart && i < piece->PieceEnd) {
      Cover(piece, top, bottom);
    }
    // PieceEnd is the first unit after the piece, so the left edge of that unit is the piece's
    // right edge.
    if (piece->PieceEnd == i && piece->RectStarted && piece->PieceRect.right == 0) piece->PieceRect.right = CurX;
  });
}

void TSection::TLineDrawing::DrawImage(TImageObj* image, int32_t i, TFontObj* run) {
  // A float takes no width in the line: CurX and FirstOnLine stay as they are, and its picture is
  // queued to be painted after the text.
  if (image->Floats()) {
    if (!MeasureOnly)
      D->AddDeferredImage(image, Canvas, Floats->LeftEdge + image->Indent, FirstOnLine ? LineTop : Y, Baseline, run);
    DropOwnPiece(i);
    return;
  }
  // The extra width per blank of a justified line must not reach anything the image draws;
  // DrawTextPiece sets it anew for the text that follows.
  SetTextJustification(Dc, 0, 0);
  image->Positioned = S.OwnerBlock ? S.OwnerBlock->Positioning : 0;
  if (!MeasureOnly) image->DrawInFlow(Canvas, CurX + image->HSpaceLeft, Y - Line->TextHeight, Baseline, run);
  // Asked with the same line top, baseline and run as the drawing above, so that the border
  // surrounds the picture where it stands.
  const int32_t imageTop = image->BoxTop(Y - Line->TextHeight, Baseline, run);
  BordersAt(i, imageTop, imageTop + image->ImageHeight);
  CurX += image->ImageWidth + image->HSpaceLeft + image->HSpaceRight;
  NewBaseline = true;
  FirstOnLine = false;
}

// A panel's window is moved into place (or printed); a floating one goes to the left edge.
void TSection::TLineDrawing::DrawPanel(TPanelObj* panel, int32_t i, TFontObj* run) {
  panel->Placed = true;
  int32_t px = 0, py = 0;
  if (!panel->Floats()) {
    px = CurX + panel->HSpaceLeft;
    // In the default case the panel's lower edge stands on the baseline, less its bottom space: Y
    // 200, height 50, descent 4 and space 2 give 144. The cases work in document Y, and the scroll
    // position comes off after them.
    switch (panel->ObjAlign) {
      case ATop:
        py = Y - Line->TextHeight + panel->VSpaceTop;
        break;
      case AMiddle:
        py = Y - run->CharHeight / 2 - (panel->ImageHeight + panel->VSpaceBottom - panel->VSpaceTop) / 2;
        break;
      default:
        py = Y - panel->ImageHeight - Line->Descent - panel->VSpaceBottom;
    }
    py -= D->ScrollY;
  } else {
    px = Floats->LeftEdge + panel->Indent;
    py = (FirstOnLine ? LineTop : Y) + panel->VSpaceTop - D->ScrollY;
    DropOwnPiece(i);
  }
  if (!MeasureOnly) {
    if (D->IsPrintCopy || panel->IsPrintCopy) {
      panel->PrintPanelObject(Canvas, px, py);
    } else if (panel->Panel) {
      // Only the place changes; the window keeps its own size.
      panel->Panel->SetBounds(px, py, panel->Panel->Width(), panel->Panel->Height());
      panel->Panel->SetVisible(panel->Panel->PanelVisible);
    }
  }
  panel->DrawnX = px;
  if (!panel->Floats()) {
    // Border pieces are held in document Y, so the scroll position taken off above is added back.
    BordersAt(i, py + D->ScrollY, py + D->ScrollY + panel->ImageHeight);
    CurX += panel->ImageWidth + panel->HSpaceLeft + panel->HSpaceRight;
    FirstOnLine = false;
  }
}

// The control's top on screen by its alignment in the line.
int32_t TSection::TLineDrawing::ControlTop(TFormControlObj* control) const {
  // All cases but the top one hang the control from the line's bottom. In the middle, Y 200, text
  // height 20 and control height 30 give 175, so the control's centre at 190 is also the centre of
  // the line.
  const int32_t h = control->Height();
  int32_t top = 0;
  switch (control->FormAlign) {
    case ATop:
      // DrawY belongs to this pass: DrawLineText sets it before the first unit is drawn.
      top = Line->DrawY + control->VSpaceTop;
      break;
    case AMiddle:
      top = Y - (Line->TextHeight + h) / 2;
      break;
    case ABaseline:
      top = Y - h - control->VSpaceBottom - Line->Descent;
      break;
    case ABottom:
      top = Y - h - control->VSpaceBottom;
      break;
    default:
      top = Y;
  }
  top -= D->ScrollY;
  if (dynamic_cast<TRadioButtonFormControlObj*>(control))
    top += 2;
  else if (dynamic_cast<TCheckBoxFormControlObj*>(control))
    top += 1;
  return top;
}

// DrawFocusRect inverts the pixels, so marking the same rectangle twice would remove the mark;
// both callers therefore skip the measuring pass. The text colour is part of the pattern and is
// put back afterwards.
void TSection::TLineDrawing::FocusMark(const TRect& focus) const {
  const COLORREF oldText = SetTextColor(Dc, 0x000000);
  DrawFocusRect(Dc, &focus);
  SetTextColor(Dc, oldText);
}

// A form control's window is shown and moved into place (or printed), with a focus mark
// around an active radio button or check box.
void TSection::TLineDrawing::DrawControl(TFormControlObj* control, int32_t i) {
  // A printing copy shares the page's controls; the page lists those it placed itself.
  if (D->IsPrintCopy)
    control->Placed = true;
  else
    D->NoteControlPlaced(control);
  const int32_t h = control->Height();
  const int32_t top = ControlTop(control);
  const int32_t left = CurX + control->HSpaceLeft;
  if (!MeasureOnly) {
    // A print copy paints a likeness of the control on its canvas and leaves the window, which the
    // shown document uses, where it is.
    if (D->IsPrintCopy) {
      control->PaintStatic(Canvas, left, top);
    } else if (TWinControl* window = control->WindowControl()) {
      window->Show();
      window->SetBounds(left, top, window->Width(), window->Height());
      if (auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(control)) {
        // The window paints its own background, so a radio button takes the colour of its cell, or
        // the page's where the cell has none.
        TCellBasic* cell = radio->RadioCell;
        window->SetColor(static_cast<TColor>(cell && cell->HasBackground ? cell->BackgroundColor : D->Background));
      }
      const bool radio = dynamic_cast<TRadioButtonFormControlObj*>(control) != nullptr;
      // Only an active radio button or check box is marked here; its rectangle is a few pixels
      // wider than the button and depends on the screen's resolution.
      if (control->Active && (radio || dynamic_cast<TCheckBoxFormControlObj*>(control))) {
        TRect focus = radio ? (ScreenDpi() > 100 ? Rect(left - 2, top - 2, left + 18, top + 18)
                                                 : Rect(left - 3, top - 2, left + 16, top + 16))
                            : Rect(left - 3, top - 3, left + 16, top + 16);
        Canvas->Brush()->SetColor(clWhite);
        FocusMark(focus);
      }
    }
  }
  BordersAt(i, top + D->ScrollY, top + D->ScrollY + h);
  CurX += control->Width() + control->HSpaceLeft + control->HSpaceRight;
  NewBaseline = true;
  FirstOnLine = false;
}

// The text from unit i up to the next change of font, object, control or selection, in its
// colours; the units drawn (0 when nothing is left to draw).
int32_t TSection::TLineDrawing::DrawTextPiece(int32_t i, TFontObj* run, int32_t fontTop) {
  int32_t selectionDistance = 32000;
  const bool selected = S.SelectionSpan(i, SelB, SelE, selectionDistance);
  // The nearest boundary wins: 12 units left in the font, an image 30 away, a selection edge 5
  // away and 8 units left in the line draw 5 units. The loop in DrawLineText calls again for the
  // rest.
  const int32_t n = std::min(
      {S.Fonts->GetFontCountAt(i, Length), S.DistanceToImage(i), S.DistanceToControl(i), selectionDistance, End - i});
  if (n <= 0) return 0;
  const uint32_t fontColor = static_cast<uint32_t>(run->Font()->Color());
  const uint32_t background = run->Font()->BackgroundColor;
  uint32_t textColor = fontColor;
  const bool opaque = selected || background != clNone;
  const COLORREF backColor = selected ? Resolved(fontColor) : Resolved(background | PaletteColorFlag);
  // Selected text swaps its colours: the font's colour becomes the background, and the text takes
  // the old background or, where there was none, the inverse. Black text on no background becomes
  // white on black.
  if (selected) textColor = background != clNone ? background : (Resolved(fontColor) ^ 0xFFFFFF);
  if (D->Printing) textColor = PrintedTextColor(D, Dc, textColor);
  // Y grows downwards, so 9 raises the text by a third of the font height (15 gives -5) and 8
  // lowers it by half the descent plus 1 (4 gives 3).
  const int32_t shift = run->SubSuper == 9 ? -(run->FontHeight / 3) : run->SubSuper == 8 ? run->Descent / 2 + 1 : 0;
  if (NewBaseline || shift != 0) {
    TextY = Baseline + shift - D->ScrollY;
    // After a shifted piece the flag stays set, so that the next piece computes its baseline again
    // and does not inherit the shift.
    NewBaseline = shift != 0;
  }
  const std::u16string piece = PieceText(S.Text, i, n, i + n == End, Line->EndsInSoftHyphen);
  const int32_t pieceLeft = CurX;
  // SelectionSpan ends the piece before the caret at SelB, so the caret falls on a piece's left
  // edge and needs no measuring inside the text.
  if (D->ShowDummyCaret && !selected && i == SelB && !MeasureOnly) {
    const TRect caret = Rect(CurX, TextY - run->Font()->tmHeight + run->Descent, CurX + 1, TextY + run->Descent);
    FillRectColor(Canvas, caret.left, caret.top, caret.right, caret.bottom, textColor);
  }
  // The canvas's own drawing resets the DC's modes: the piece's colours are set last.
  SetBkMode(Dc, opaque ? OPAQUE : TRANSPARENT);
  if (opaque) SetBkColor(Dc, backColor);
  SetTextColor(Dc, Resolved(textColor));
  SetTextAlign(Dc, TA_BASELINE);
  // Preformatted text is not wrapped to the room between the floats, so it is cut off at their
  // edges and drawn without justification, unless the block keeps its width.
  const bool clipped = S.IsPreformatted() && !(S.OwnerBlock && S.OwnerBlock->KeepWidth);
  if (clipped) {
    SetTextJustification(Dc, 0, 0);
    const TRect clip = Rect(Floats->LeftEdge, LineTop - D->ScrollY, Floats->RightEdge, Y - D->ScrollY + 1);
    if (!MeasureOnly && !D->SkipPaint)
      TextOutLeftW(Dc, CurX, TextY, ETO_CLIPPED, &clip, piece.data(), static_cast<int32_t>(piece.size()));
  } else {
    S.ApplyJustification(Canvas, Line);
    if (!MeasureOnly && !D->SkipPaint)
      TextOutLeftW(Dc, CurX, TextY, 0, nullptr, piece.data(), static_cast<int32_t>(piece.size()));
  }
  // Measures the piece as drawn, with the line's justification still set: a dropped closing blank
  // adds nothing and a soft hyphen adds its width. The measuring pass draws no text but advances
  // equally.
  CurX += TextWidthW(Dc, piece.data(), static_cast<int32_t>(piece.size()));
  if (!MeasureOnly && run->Focused && !D->IsPrintCopy)
    FocusMark(Rect(pieceLeft, TextY - run->Font()->tmHeight + run->Descent, CurX + 1, TextY + run->Descent));
  // DrawLineText has already reported unit i, before CurX moved; the piece's other units follow
  // here, so that the borders over them cover this font's height.
  for (int32_t k = i + 1; k < i + n; ++k) BordersAt(k, fontTop, Baseline + run->Descent);
  return n;
}

// The dummy caret after the document's last unit.
void TSection::TLineDrawing::DrawEndCaret(int32_t lineIndex) {
  // The loop over the units stops before the position after the last one, so a caret there is
  // drawn here, and only if that position is also the end of the whole document.
  if (MeasureOnly || !D->ShowDummyCaret || lineIndex != S.Lines->Count() - 1 || SelB != Length ||
      D->SelectionStart != D->DocumentPositions())
    return;
  // An empty text asks for the run at unit 0 rather than at -1.
  TFontObj* run = S.Fonts->GetFontObjAt(std::max(0, Length - 1));
  FillRectColor(Canvas, CurX, Baseline - D->ScrollY - run->Font()->tmHeight + run->Descent, CurX + 1,
                Baseline - D->ScrollY + run->Descent, static_cast<uint32_t>(run->Font()->Color()));
}

// Walks the line once, for measuring or for drawing, and returns the X after its last unit. Both
// passes must advance in the same way, or the borders no longer fit the text.
int32_t TSection::DrawLineText(TCanvas* canvas, IndentManager* floats, int32_t x, int32_t y, int32_t lineIndex,
                               int32_t selB, int32_t selE, bool measureOnly) {
  TLineDrawing l(*this, canvas, floats, x, y, lineIndex, selB, selE, measureOnly);
  // DrawY and DrawX outlast the paint: LinkAt, PositionAt and PositionToPoint find the lines by
  // them, so hit tests follow the last drawing of a line.
  l.Line->DrawY = y - l.Line->TextHeight;
  l.Line->DrawX = l.CurX;
  for (int32_t i = l.Line->LineStart; i < l.End && i < l.Length;) {
    TFontObj* run = Fonts->GetFontObjAt(i);
    // The font must be on the canvas before the unit is handled, as widths are measured with it.
    TMyFont::AssignToCanvas(*run->Font(), *canvas);
    const int32_t fontTop = l.Baseline + run->Descent - run->FontHeight + 1;
    l.BordersAt(i, fontTop, l.Baseline + run->Descent);
    const char16_t unit = Text[static_cast<size_t>(i)];
    // A marker unit for which no object is found falls through to the text branch.
    if (TFloatingObj* obj = unit == ImgPan ? Images->FindImage(i) : nullptr) {
      if (auto* image = dynamic_cast<TImageObj*>(obj))
        l.DrawImage(image, i, run);
      else if (auto* panel = dynamic_cast<TPanelObj*>(obj))
        l.DrawPanel(panel, i, run);
      ++i;
    } else if (TFormControlObj* control = unit == FmCtl ? InlineControls->FindAt(i) : nullptr) {
      l.DrawControl(control, i);
      ++i;
    } else {
      const int32_t n = l.DrawTextPiece(i, run, fontTop);
      // Without progress the loop would not end.
      if (n <= 0) break;
      i += n;
      l.FirstOnLine = false;
    }
  }
  SetTextJustification(l.Dc, 0, 0);
  l.DrawEndCaret(lineIndex);
  // Closes the pieces that reach the line's end: the loop does not visit the unit at End, so
  // BordersAt could not set their right edge.
  l.EachPiece([&](BorderRec* piece) {
    if (measureOnly && (piece->OpenEnd || piece->PieceRect.right == 0)) piece->PieceRect.right = l.CurX;
  });
  return l.CurX;
}

// Takes y as the line's top and leaves it at the top of the next line. The first time, a line with
// borders is walked once for measuring, then the borders are painted, then the text over them.
void TSection::DrawLine(TCanvas* canvas, const TRect&, IndentManager* floats, int32_t x, int32_t& y, int32_t lineIndex,
                        int32_t selB, int32_t selE) {
  LineRec* line = Line(lineIndex);
  y = y + line->SpaceBefore + line->TextHeight;
  if (line->FirstDraw) {
    LineBorders(line);
    if (line->BorderPieces && line->BorderPieces->Count() > 0) {
      // The X the rectangles were measured at. If a line measured at 10 is later drawn at -20, its
      // borders are moved by -30.
      line->FirstX = x;
      DrawLineText(canvas, floats, x, y, lineIndex, selB, selE, true);
    }
  }
  line->FirstDraw = false;
  for (int32_t k = 0; line->BorderPieces && k < line->BorderPieces->Count(); ++k)
    PaintInlineBorder(static_cast<BorderRec*>(line->BorderPieces->Items(k)), canvas, x - line->FirstX,
                      Document->ScrollY, Document->Printing);
  if (line->CharCount > 0) DrawLineText(canvas, floats, x, y, lineIndex, selB, selE, false);
  y = y + line->SpaceAfter;
  Document->FirstPageItem = false;
}

// Returns the section's bottom in document Y whether or not anything was drawn, so a skipped
// section still takes its room.
int32_t TSection::Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t, int32_t) {
  TSectionList* d = Document;
  const int32_t result = LayoutY + Height;
  // The margin of 40 pixels keeps sections and lines that lie just outside the clip, for drawing
  // that reaches beyond their layout height.
  if (Text.empty() || LayoutY + PaintHeight - d->ScrollY + 40 < clip.top || LayoutY - d->ScrollY - 40 >= clip.bottom)
    return result;
  HDC dc = canvas->Handle();
  SetTextAlign(dc, TA_BASELINE);
  const int32_t selB = d->SelectionStart - FirstPosition, selE = d->SelectionEnd - FirstPosition;
  int32_t y = LayoutY;
  const int32_t clipHeight = clip.bottom - clip.top;
  for (int32_t i = 0; i < Lines->Count(); ++i) {
    LineRec* line = Line(i);
    const int32_t top = y;
    bool draw = false;
    if (d->Printing) {
      // The line fits above the page's end; it is drawn unless it ended above the clip's top, in
      // which case it belongs to an earlier page.
      if (top + line->LineImageHeight <= d->PageBottom) {
        draw = top + line->LineImageHeight - 1 > clip.top + d->ScrollY;
      } else if (line->LineImageHeight >= clipHeight || d->PageShortened ||
                 (OwnerBlock && OwnerBlock->Positioning == 1)) {
        draw = true;
      } else if (top < d->PageBottom) {
        // The page ends above the line that would be cut. With the page's end at 1000, a line from
        // 990 to 1010 is not drawn and the end moves to 990; the lines below then fail the fit as
        // well and wait for the next page.
        d->PageBottom = top;
      }
    } else {
      draw = top - d->ScrollY + line->LineImageHeight + 40 >= clip.top && top - d->ScrollY - 40 < clip.bottom;
    }
    if (draw)
      DrawLine(canvas, clip, floats, x, y, i, selB, selE);
    else
      y = y + line->Height();
  }
  return result;
}

// ---- hit tests ----

uint8_t TSection::LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                         std::string& title) {
  // The result adds up what was found: 1 for a link, 2 for a form control, 4 for a title. Images
  // are asked first, and a hit on one ends the search even when it yields nothing.
  TSectionList* d = Document;
  if (Images->Count() > 0) {
    int32_t imageX = 0, imageY = 0, pos = 0;
    bool isMap = false, inMap = false;
    TMapItem* map = nullptr;
    TImageObj* image = nullptr;
    if (Images->ImageAt(x, y, imageX, imageY, pos, isMap, inMap, map, image, d)) {
      uint8_t flags = 0;
      const std::string& imageTitle = !image->ImageTitle.empty() ? image->ImageTitle : image->Alt;
      if (!imageTitle.empty()) {
        title = imageTitle;
        flags |= 4;
      }
      if (image->Active) d->HoverImage = image;
      if (image->FormControl) {
        formControl = image->FormControl;
        // The point within the image is left with its control, as an image that submits a form
        // reports where it was clicked.
        image->FormControl->XTmp = imageX;
        image->FormControl->YTmp = imageY;
        return flags | 2;
      }
      // With an image map the areas alone decide: a point outside them all gives no link, even if
      // the image stands inside one.
      if (inMap && map) {
        std::string areaTitle;
        TUrlTarget* target = nullptr;
        if (map->GetURL(imageX, imageY, target, areaTitle)) {
          urlTarget = target;
          flags |= 1;
          if (!areaTitle.empty()) {
            title = areaTitle;
            flags |= 4;
          }
        }
        return flags;
      }
      TFontObj* run = Fonts->GetFontObjAt(pos);
      if (run && !run->UrlTarget->Url.empty()) {
        // The caller gets a new copy of the target; nothing here keeps or frees it.
        urlTarget = new TUrlTarget;
        urlTarget->Copy(*run->UrlTarget);
        // A server-side map gets the point in the address: 12 across and 7 down appends "?12,7".
        if (isMap) urlTarget->Url += "?" + std::to_string(imageX) + "," + std::to_string(imageY);
        d->HoverFont = run;
        flags |= 1;
      }
      return flags;
    }
  }
  for (int32_t i = 0; i < Lines->Count(); ++i) {
    LineRec* line = Line(i);
    // The upper edge is excluded and the lower one included, so a point on the border between two
    // touching lines belongs to the upper one.
    if (!(line->DrawY < y && y <= line->DrawY + line->TextHeight) || x < line->DrawX) continue;
    // The spacing used for drawing has to be set while characters are counted, or the count drifts
    // from what is seen in a justified line; it is reset right after.
    ApplyJustification(canvas, line);
    const int32_t n = CountCharsInWidth(canvas, x - line->DrawX, line->LineStart, line->CharCount);
    SetTextJustification(canvas->Handle(), 0, 0);
    // The point lies right of the text, or on an image or panel unit, which the image search above
    // has already had its chance to answer.
    if (n >= line->CharCount || Text[static_cast<size_t>(line->LineStart + n)] == ImgPan) return 0;
    TFontObj* run = Fonts->GetFontObjAt(line->LineStart + n);
    uint8_t flags = 0;
    if (!run->UrlTarget->Url.empty()) {
      urlTarget = new TUrlTarget;
      urlTarget->Copy(*run->UrlTarget);
      d->HoverFont = run;
      flags |= 1;
    }
    if (!run->Title.empty()) {
      title = run->Title;
      flags |= 4;
    }
    return flags;
  }
  return 0;
}

bool TSection::ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY) {
  return Images->ObjectAt(x, y, obj, objX, objY);
}

int32_t TSection::PositionAt(TCanvas* canvas, int32_t x, int32_t y, int32_t& caretX, int32_t& caretY,
                             int32_t& caretHeight, bool& inText) {
  // Finds the caret position for a point, or -1 below the lines, right of the text or more than 10
  // pixels left of it. The variable before counts the units of the lines passed over.
  int32_t top = ContentTopY, before = 0;
  for (int32_t i = 0; i < Lines->Count(); ++i) {
    LineRec* line = Line(i);
    if (top + line->Height() <= y) {
      top = top + line->Height();
      before += line->CharCount;
      continue;
    }
    if (x > line->DrawX + line->DrawWidth || x < line->DrawX - 10) return -1;
    inText = true;
    caretHeight = line->TextHeight;
    caretY = top + line->SpaceBefore;
    // Within the 10 pixels left of the line the caret goes before its first unit, and the point
    // does not count as in the text.
    if (x < line->DrawX) {
      inText = false;
      caretX = line->DrawX;
      return FirstPosition + before;
    }
    ApplyJustification(canvas, line);
    int32_t f = CountCharsInWidth(canvas, x - line->DrawX, line->LineStart, line->CharCount);
    const int32_t width = TextWidth(canvas, line->LineStart, f, false);
    caretX = line->DrawX + width;
    if (f < line->CharCount) {
      const int32_t h = TextWidthUpTo(canvas, line->LineStart + f, 1);
      // The nearer side of the character wins: for one that starts at 40 and is 10 wide, a point
      // at 47 puts the caret after it and a point at 44 before it.
      if (width + h / 2 < x - line->DrawX) {
        caretX += h;
        ++f;
      }
    }
    SetTextJustification(canvas->Handle(), 0, 0);
    if (f == line->CharCount) inText = false;
    return FirstPosition + before + f;
  }
  return -1;
}

// Gives the top of the position's line and the X of its unit, or false if no line holds it. The X
// starts from DrawX, which a paint sets.
bool TSection::PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y) {
  if (Text.empty() || position > FirstPosition + PositionCount || position < FirstPosition) return false;
  const int32_t index = position - FirstPosition;
  int32_t top = ContentTopY;
  for (int32_t i = 0; i < Lines->Count(); ++i) {
    LineRec* line = Line(i);
    if (index >= line->LineStart && index < line->LineStart + line->CharCount) {
      y = top;
      x = line->DrawX;
      // Without a canvas nothing can be measured, and the answer is the line's left edge.
      if (canvas) {
        ApplyJustification(canvas, line);
        x = line->DrawX + TextWidth(canvas, line->LineStart, index - line->LineStart, false);
        SetTextJustification(canvas->Handle(), 0, 0);
      }
      return true;
    }
    top = top + line->Height();
  }
  return false;
}

bool TSection::CharAt(int32_t position, char16_t& ch, TObject*& section) {
  if (position < FirstPosition || position >= FirstPosition + PositionCount) return false;
  ch = Text[static_cast<size_t>(position - FirstPosition)];
  section = this;
  return true;
}

// ---- finds and positions ----

int32_t TSection::FindTextForward(int32_t from, const std::u16string& text, bool matchCase) {
  // With matchCase off only the section's text is lowered here, so the text to find must come in
  // lower case already. A match has to lie wholly within this section.
  if (Text.empty() || from >= FirstPosition + PositionCount || text.empty()) return -1;
  const std::u16string searched = matchCase ? Text : LowerCaseW(Text);
  // A start before the section searches from its first unit: with FirstPosition 100, from 50 gives
  // index 0, and a match at index 7 is reported as 107.
  const size_t at = searched.find(text, static_cast<size_t>(std::max(0, from - FirstPosition)));
  return at == std::u16string::npos ? -1 : FirstPosition + static_cast<int32_t>(at);
}

int32_t TSection::FindTextBackward(int32_t from, const std::u16string& text, bool matchCase) {
  // Here from is the last unit a match may cover. With FirstPosition 100 and from 104, units 100
  // to 104 are searched, so a match of 3 units starts at 102 at the latest. The same rule on lower
  // case holds as in FindTextForward.
  const int32_t n = static_cast<int32_t>(text.size());
  if (Text.empty() || n == 0 || from < FirstPosition || static_cast<int32_t>(Text.size()) < n ||
      from - FirstPosition + 1 < n)
    return -1;
  std::u16string searched =
      from >= FirstPosition + PositionCount ? Text : Text.substr(0, static_cast<size_t>(from - FirstPosition + 1));
  if (!matchCase) searched = LowerCaseW(searched);
  const size_t at = searched.rfind(text);
  return at == std::u16string::npos ? -1 : FirstPosition + static_cast<int32_t>(at);
}

int32_t TSection::DocToSourcePos(int32_t position) {
  if (Text.empty() || position >= FirstPosition + PositionCount || position < FirstPosition) return -1;
  const int32_t i = position - FirstPosition;
  // Searching from the last run down, the first one that starts at or before the unit holds it;
  // within a run text and source advance together. With TextPos 10 and SourcePos 250, unit 14
  // stands at 254.
  for (int32_t k = SourceIndexCount() - 1; k >= 0; --k) {
    const IndexObj* run = SourceIndexAt(k);
    if (run->TextPos <= i) return i + run->SourcePos - run->TextPos;
  }
  return -1;
}

int32_t TSection::SourceToDocPos(int32_t sourcePosition, bool backward) {
  const int32_t runs = SourceIndexCount();
  if (Text.empty() || runs == 0) return -1;
  const IndexObj* last = SourceIndexAt(runs - 1);
  // The source position of the section's last unit: a last run with TextPos 10 and SourcePos 250
  // in a section of 30 positions ends at 269.
  const int32_t lastSource = last->SourcePos + PositionCount - last->TextPos - 1;
  const IndexObj* first = SourceIndexAt(0);
  // The direction decides what a position outside the section means. Backward, one past the end
  // gives the last unit and one before the start -1; forward it is the other way round.
  if (backward) {
    if (sourcePosition < first->SourcePos) return -1;
    if (sourcePosition > lastSource) return FirstPosition + PositionCount - 1;
  } else {
    if (sourcePosition > lastSource) return -1;
    if (sourcePosition <= first->SourcePos) return FirstPosition;
  }
  for (int32_t k = 0; k < runs; ++k) {
    const IndexObj* run = SourceIndexAt(k);
    const int32_t runEnd = k + 1 < runs ? SourceIndexAt(k + 1)->TextPos : PositionCount;
    const int32_t runLastSource = run->SourcePos + runEnd - run->TextPos - 1;
    if (sourcePosition >= run->SourcePos && sourcePosition <= runLastSource)
      return FirstPosition + run->TextPos + sourcePosition - run->SourcePos;
    // The position falls in source between two runs that yields no text. Forward takes the first
    // unit of the next run, backward the last unit of this one: with the next run at TextPos 20,
    // units 20 and 19.
    if (k + 1 < runs && sourcePosition > runLastSource && sourcePosition < SourceIndexAt(k + 1)->SourcePos)
      return FirstPosition + (backward ? SourceIndexAt(k + 1)->TextPos - 1 : SourceIndexAt(k + 1)->TextPos);
  }
  return -1;
}

// Hands the selected text to the document's visitor line by line; without a visitor there is
// nothing to do.
void TSection::CopySelection() {
  SelTextCount* visitor = Document->SelectionVisitor;
  if (!visitor) return;
  const int32_t selB = Document->SelectionStart - FirstPosition, selE = Document->SelectionEnd - FirstPosition;
  for (int32_t i = 0; i < Lines->Count(); ++i) {
    LineRec* line = Line(i);
    const int32_t c = line->LineStart;
    if (c + line->CharCount <= selB || c >= selE || line->CharCount == 0) continue;
    // Cuts the selection to the line, in units from the line's start: a selection of 5 to 30 on a
    // line at 20 with 15 units gives 0 to 10.
    const int32_t from = std::max(0, selB - c);
    int32_t to = std::min(line->CharCount, selE - c);
    // The section's closing unit is not passed on as text; a last line of 8 units gives at most 7.
    if (i == Lines->Count() - 1 && c + to >= PositionCount) to = std::min(to, line->CharCount - 1);
    if (to > from) visitor->AddText(Text.data() + c + from, to - from);
  }
  // Stands for that closing unit: a line break follows only when the selection goes on beyond this
  // section.
  if (PositionCount < selE) visitor->AddTextCR(u"", 0);
}
