// Text sections as the parser fills them: characters with their break flags and source
// positions kept in step, font runs and link runs (with the four link fonts and one keyboard tab
// stop per link), embedded pictures, panels and form controls, and the finishing of the text
// (blanks folded, soft hyphens turned into break flags, line-break codes tidied).
#include <algorithm>
#include <memory>
#include <vector>

#include "html/HtmlPrint.h"
#include "html/HtmlSections/HtmlCells.h"
#include "html/HtmlSections/HtmlFloatingObj.h"
#include "html/HtmlSections/HtmlFontObj.h"
#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlSections/HtmlFormControls.h"
#include "html/HtmlSections/HtmlSection.h"
#include "html/HtmlSections/HtmlSectionBase.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlSections/HtmlSteps.h"
#include "html/HtmlShared/HtmlWideStrings.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/InlineVector.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TestProbes.h"
#include "platform/user/StdControls.h"

// ---- font runs ----

TFontObj::TFontObj(TSection* section, std::shared_ptr<TMyFont> font, int32_t pos)
    : Section(section), Pos(pos), FFont(std::move(font)) {
  // Reads the measures already stored in the shared font. Measuring here would go through OwnFont
  // and give each run a copy of its own.
  TakeMetrics();
}

// Copies a run for another section, with a font object of its own. The copy is entered in no
// document list and gets no tab stop, so those stay with the source run.
TFontObj::TFontObj(TSection* section, const TFontObj& source)
    : Section(section), Pos(source.Pos), SubSuper(source.SubSuper), FFont(std::make_shared<TMyFont>()) {
  FFont->Assign(source.FFont.get());
  // The link fonts are borrowed just long enough to set the first one, the look of a link neither
  // visited nor hovered. With LinkFontInfo null again, later hover and visited marks on the copy
  // change its flags but not its font.
  if (source.LinkFontInfo) {
    LinkFontInfo = new TFontInfoArray;
    LinkFontInfo->Assign(*source.LinkFontInfo);
    SetFont(LinkFontInfo->Fonts[0]);
    delete LinkFontInfo;
    LinkFontInfo = nullptr;
  }
  SetUrlTarget(*source.UrlTarget);
  UpdateMetrics();
}

namespace {
// Made as the program starts, so that its small block is taken from the node pool before any
// document's.
const TUrlTarget GEmptyUrlTarget;
}  // namespace

// One constant target shared by all runs outside a link, so UrlTarget can be read without a null
// check and plain runs need no block of their own.
const TUrlTarget* TFontObj::EmptyUrlTarget() { return &GEmptyUrlTarget; }

// Keeps a private copy of the target, so the caller's object may change or go away afterwards.
// Passing the run's own current target does nothing.
void TFontObj::SetUrlTarget(const TUrlTarget& target) {
  if (&target == UrlTarget) return;
  // A target with every field at its empty value is replaced by the shared one. A serial or tab
  // index alone is enough to need a copy.
  if (target.Url.empty() && target.Target.empty() && target.AttributeText.empty() && target.Serial == 0 &&
      target.TabIndex == 0 && target.GetStart() == -1 && target.GetLast() == -1) {
    ClearUrlTarget();
    return;
  }
  if (!FOwnTarget) FOwnTarget = std::make_unique<TUrlTarget>();
  FOwnTarget->Copy(target);
  UrlTarget = FOwnTarget.get();
}

// Frees the private copy and at once points UrlTarget at the shared empty target, so that it is
// not left on freed memory.
void TFontObj::ClearUrlTarget() {
  FOwnTarget.reset();
  UrlTarget = EmptyUrlTarget();
}

// Frees what the run owns but leaves the document's lists alone. Whoever deletes a run that is
// still listed must first take it out of LinkFonts, TabOrderList and HoverFont, as
// ShiftAfterDelete does.
TFontObj::~TFontObj() {
  delete LinkFontInfo;
  delete TabControl;
}

void TFontObj::CreateLinkFontInfo() {
  if (!LinkFontInfo) LinkFontInfo = new TFontInfoArray;
}

void TFontObj::ReplaceFontObject(std::shared_ptr<TMyFont> font) {
  FFont = std::move(font);
  TakeMetrics();
}

// Puts one of the link fonts on this run. The writes go to OwnFont, as the font object may be
// shared with other runs that must keep their look. The height is negated because a negative
// height means character height, without internal leading.
void TFontObj::SetFont(const ThtFontInfo& info) {
  TMyFont& font = OwnFont();
  font.SetName(info.Name);
  font.SetHeight(-FontPixelHeight(info.Size));
  font.SetStyle(TFontStyles::FromBits(info.Style));
  font.BackgroundColor = info.Background;
  font.SetColor(static_cast<TColor>(info.Color));
  font.SetCharset(info.Charset);
  UpdateMetrics();
}

// Copy on write: a font held by anyone else is copied before it is changed, and a font held by
// this run alone is changed in place. The document's LastRunFont counts as a holder too, so a
// newly made run usually copies on its first change.
TMyFont& TFontObj::OwnFont() {
  if (FFont.use_count() > 1) {
    auto own = std::allocate_shared<TMyFont>(TPoolAllocator<TMyFont>());
    own->Assign(FFont.get());
    FFont = std::move(own);
  }
  return *FFont;
}

// Measuring writes into the font object, so it needs the run's own copy first. TakeMetrics then
// brings the run's cached values in line with it.
void TFontObj::UpdateMetrics() {
  OwnFont().MeasureForRun();
  TakeMetrics();
}

// Caches the font's measures in the run. Call it whenever FFont is replaced or measured again, or
// the run keeps the numbers of the old font.
void TFontObj::TakeMetrics() {
  const TMyFont& font = *FFont;
  FontHeight = font.tmHeight + font.tmExternalLeading;
  CharHeight = font.tmHeight;
  MaxCharWidth = font.tmMaxCharWidth;
  // Widened to 64 bits before the addition, so that a large character width plus the extra spacing
  // does not overflow.
  WidestChar = int64_t{MaxCharWidth} + font.CharExtra;
  Descent = font.tmDescent;
  // Slanted letters lean past their cell, so italic runs reserve a tenth of the height: 16 gives
  // 1, and a height below 10 gives 0.
  Overhang = font.Style().Contains(fsItalic) ? font.tmHeight / 10 : 0;
}

void TFontObj::MarkVisited(bool value) {
  if (Visited == value) return;
  Visited = value;
  // The four fonts are indexed by two bits, 1 for visited and 2 for hover: a visited link under
  // the mouse takes Fonts[3]. A run without link fonts just keeps the flag.
  if (LinkFontInfo) SetFont(LinkFontInfo->Fonts[(Hover ? 2 : 0) + (Visited ? 1 : 0)]);
}

void TFontObj::MarkHover(bool value) {
  if (Hover == value) return;
  Hover = value;
  if (LinkFontInfo) SetFont(LinkFontInfo->Fonts[(Hover ? 2 : 0) + (Visited ? 1 : 0)]);
}

// Marks the whole link, walking both ways from this run until the serial changes. This relies on
// the runs of one link lying next to each other in the list. If the run is not in the list, or
// there is no list, it alone is marked.
void TFontObj::MarkLinkHover(TList* list, bool value) {
  MarkHover(value);
  const int32_t at = list ? list->IndexOf(this) : -1;
  if (at < 0) return;
  const int32_t serial = UrlTarget->Serial;
  for (int32_t i = at + 1; i < list->Count(); ++i) {
    auto* run = static_cast<TFontObj*>(list->Items(i));
    if (run->UrlTarget->Serial != serial) break;
    run->MarkHover(value);
  }
  for (int32_t i = at - 1; i >= 0; --i) {
    auto* run = static_cast<TFontObj*>(list->Items(i));
    if (run->UrlTarget->Serial != serial) break;
    run->MarkHover(value);
  }
}

// Gives the run its four link fonts, shows the first and enters the run in LinkFonts. Set the URL
// target before or right after this, since the list is searched by the target's serial.
void TFontObj::BecomeLink(TProperties* properties) {
  TSectionList* d = Section->Document;
  CreateLinkFontInfo();
  properties->CopyLinkFonts(*LinkFontInfo);
  SetFont(LinkFontInfo->Fonts[0]);
  // A run that is still empty can be reused and made a link again. The flag keeps it from being
  // listed twice.
  if (!InLinkFonts) {
    d->LinkFonts->Add(this);
    InLinkFonts = true;
  }
}

// Searches from the end, where the runs added last are. The flag spares the search for runs that
// were never listed and is cleared so that the run could be listed again.
void RemoveLinkRun(TList& linkFonts, TFontObj* run) {
  if (!run->InLinkFonts) return;
  for (int32_t i = linkFonts.Count() - 1; i >= 0; --i)
    if (linkFonts.Items(i) == run) {
      linkFonts.Delete(i);
      break;
    }
  run->InLinkFonts = false;
}

// Makes the hidden window that lets the Tab key reach the link. The target must be set and the run
// listed before the call, since the search for an earlier stop goes by serial and ends at this
// run.
void TFontObj::MakeLinkTabStop(int32_t tabIndex) {
  TSectionList* d = Section->Document;
  if (TabControl || !d->PaintPanel) return;
  for (int32_t i = 0; i < d->LinkFonts->Count(); ++i) {
    auto* run = static_cast<TFontObj*>(d->LinkFonts->Items(i));
    if (run == this) break;
    // An earlier run of the same link already has the stop, and a second would make the Tab key
    // halt twice on one link.
    if (run->UrlTarget->Serial == UrlTarget->Serial && run->TabControl) return;
  }
  TabControl = new ThtTabcontrol(nullptr);
  TabControl->SetParent(d->PaintPanel);
  // One pixel far to the left of the panel: out of sight, yet still a window that can take the
  // focus.
  TabControl->SetBounds(-4000, 0, 1, 1);
  TabControl->SetTabStop(true);
  TabControl->OnEnter = TNotifyEvent::Bind<&TFontObj::TabStopEnter>(this);
  TabControl->OnExit = TNotifyEvent::Bind<&TFontObj::TabStopExit>(this);
  TabControl->OnKeyDown = TKeyEvent::Bind<&TFontObj::TabStopKeyDown>(this);
  // Only a positive tab index enters the explicit tab order.
  if (tabIndex > 0) d->TabOrderList.Add(tabIndex, TabControl);
}

// Records the link's vertical position on the run that holds its tab stop, which is often an
// earlier run than this one, as when bold text begins inside a link.
void TFontObj::SetTabStopY(int32_t y) {
  if (UrlTarget->Url.empty()) return;
  if (TabControl) {
    TabStopY = y;
    return;
  }
  TSectionList* d = Section->Document;
  if (d->NoLinkTabStops) return;
  // The link's first run is mostly in the same section; only a link that started in an earlier
  // section is looked for in the document's list.
  int32_t at = Section->Fonts->IndexOf(this);
  for (int32_t i = at - 1; i >= 0; --i) {
    TFontObj* run = Section->Fonts->Run(i);
    // Another link, or plain text, comes before this run in the section, so the link has no
    // earlier run here and the document's list need not be searched.
    if (run->UrlTarget->Serial != UrlTarget->Serial) return;
    if (run->TabControl) {
      run->TabStopY = y;
      return;
    }
  }
  TList* links = d->LinkFonts;
  // If this run is not in the list, IndexOf gives -1, the loop starts at -2 and nothing is
  // visited.
  for (int32_t i = links->IndexOf(this) - 1; i >= 0; --i) {
    auto* run = static_cast<TFontObj*>(links->Items(i));
    if (run->UrlTarget->Serial != UrlTarget->Serial) break;
    if (run->TabControl) {
      run->TabStopY = y;
      return;
    }
  }
}

namespace {
// This run and the following runs of the same link.
template <typename F>
void EachRunOfLink(TFontObj* first, F&& visit) {
  TList* links = first->Section->Document->LinkFonts;
  visit(first);
  // When the first run is not in the list, IndexOf plus one is 0 and the test i > 0 ends the loop,
  // so that unrelated runs at the head of the list are not visited. Runs before the first are not
  // looked for.
  for (int32_t i = links->IndexOf(first) + 1; i > 0 && i < links->Count(); ++i) {
    auto* run = static_cast<TFontObj*>(links->Items(i));
    if (run->UrlTarget->Serial != first->UrlTarget->Serial) break;
    visit(run);
  }
}
}  // namespace

void TFontObj::TabStopEnter(TObject*) {
  EachRunOfLink(this, [](TFontObj* run) { run->Focused = true; });
  if (THtmlPageView* viewer = Section->Document->Viewer) ScrollIntoView(viewer, this);
}

void TFontObj::TabStopExit(TObject*) {
  EachRunOfLink(this, [](TFontObj* run) { run->Focused = false; });
  // The panel is drawn again, since the runs no longer count as focused.
  if (Section->Document->PaintPanel) Section->Document->PaintPanel->Invalidate();
}

// Return follows the link, passing on the text between the link's start and last position. Other
// keys go to the viewer's own handler, so that the page still answers to the keyboard while a link
// has the focus.
void TFontObj::TabStopKeyDown(TObject*, WORD& key, TShiftState shift) {
  THtmlPageView* viewer = Section->Document->Viewer;
  if (!viewer) return;
  if (key == VK_RETURN) {
    PostLinkAction(viewer, UrlTarget->Url, UrlTarget->Target, UrlTarget->AttributeText,
                   TextBetween(viewer, UrlTarget->GetStart(), UrlTarget->GetLast()));
    return;
  }
  uint16_t k = key;
  KeyDownHandler(viewer, k, static_cast<uint32_t>(shift));
  // Hands back whatever the viewer's handler made of the key.
  key = k;
}

void ThtTabcontrol::Dispatch(TMessage& message) {
  // Asks for the arrow keys, which dialog-style keyboard handling would otherwise use to move the
  // focus. They then arrive as key events and TabStopKeyDown passes them to the viewer.
  if (message.Msg == WM_GETDLGCODE) {
    message.Result = DLGC_WANTARROWS;
    return;
  }
  TWinControl::Dispatch(message);
}

// Each run is copied for the new section, and the places where a run merely goes on are taken over
// with them.
TFontList::TFontList(TSection* section, const TFontList& source) : FGoesOn(source.FGoesOn) {
  for (int32_t i = 0; i < source.Count(); ++i) Add(new TFontObj(section, *source.Run(i)));
}

// The result is also the number of runs that start at or before the index: with runs at 0, 5 and
// 9, index 5 gives 2. Runs must stay in ascending order of Pos for the search to work.
int32_t TFontList::RunsUpTo(int32_t index) const {
  // The first run that starts after the index.
  return FirstAtOrAfter(
      *this, index + 1, [](void* run) { return static_cast<TFontObj*>(run)->Pos; }, FHint);
}

TFontObj* TFontList::GetFontObjAt(int32_t index, int32_t& runIndex) const {
  // An index before the first run is answered with run 0. An empty list gives a null run and index
  // 0.
  runIndex = std::max(0, RunsUpTo(index) - 1);
  return Count() > 0 ? Run(runIndex) : nullptr;
}

const TMyFont* TFontList::GetFontAt(int32_t index, int32_t& overhang) const {
  TFontObj* run = GetFontObjAt(index);
  overhang = run ? run->Overhang : 0;
  return run ? run->Font() : nullptr;
}

// Tells how many units from the index on can be taken as one piece. With runs at 0 and 10 and a
// place at 6, index 4 gives 2 and index 6 gives 4. The search is for a place strictly after the
// index, so a place at the index itself does not make the piece empty.
int32_t TFontList::GetFontCountAt(int32_t index, int32_t length) const {
  const int32_t next = RunsUpTo(index);
  int32_t end = next < Count() ? Run(next)->Pos : length;
  const auto place = std::upper_bound(FGoesOn.begin(), FGoesOn.end(), index);
  if (place != FGoesOn.end()) end = std::min(end, *place);
  return end - index;
}

void TFontList::GoOnAt(int32_t index) {
  // Places stay ascending and without duplicates, as the binary search in GetFontCountAt needs. A
  // place at or before the last one is ignored.
  if (FGoesOn.empty() || FGoesOn.back() < index) FGoesOn.push_back(index);
}

// Used when a run or the closing blank begins at the index, where a place would be a needless or
// wrong cut.
void TFontList::DropPlacesFrom(int32_t index) {
  while (!FGoesOn.empty() && FGoesOn.back() >= index) FGoesOn.pop_back();
}

// Moves the runs to where their text now is and drops those left without text. The indexes are
// positions before the deletion, in ascending order.
void TFontList::ShiftAfterDelete(std::span<const int32_t> indexes, TSectionList* document) {
  for (int32_t i = 0; i < Count(); ++i) Run(i)->Pos = ShiftedPast(indexes, Run(i)->Pos);
  for (int32_t i = 0; i < Count(); ++i) {
    TFontObj* run = Run(i);
    // Two runs at one position mean that the earlier one has no text left. Runs at 0, 3 and 5 with
    // units 3 and 4 deleted become 0, 3 and 3, and the middle one goes. The last run is never the
    // one dropped, so the list does not become empty.
    if (i == 0 || Run(i - 1)->Pos != run->Pos) continue;
    TFontObj* dropped = Run(i - 1);
    // The document's pointers to the run have to go before the run is deleted.
    RemoveLinkRun(*document->LinkFonts, dropped);
    if (dropped->TabControl) {
      // The next run belongs to the same link, so it takes over the tab stop and the link stays
      // reachable by keyboard. The entry in TabOrderList stays valid, as the control itself is the
      // same.
      if (dropped->UrlTarget->Serial == run->UrlTarget->Serial && !run->TabControl) {
        // The exchange leaves null behind, so that the dropped run's destructor does not delete
        // the control.
        run->TabControl = std::exchange(dropped->TabControl, nullptr);
        // The handlers are bound to a run object, so they must be bound anew to the run that
        // stays.
        run->TabControl->OnEnter = TNotifyEvent::Bind<&TFontObj::TabStopEnter>(run);
        run->TabControl->OnExit = TNotifyEvent::Bind<&TFontObj::TabStopExit>(run);
        run->TabControl->OnKeyDown = TKeyEvent::Bind<&TFontObj::TabStopKeyDown>(run);
      } else {
        document->TabOrderList.Remove(dropped->TabControl);
      }
    }
    if (document->HoverFont == dropped) document->HoverFont = nullptr;
    delete dropped;
    Delete(i - 1);
    // The kept run has moved down to i - 1. Stepping back makes the loop compare the run after it
    // with it next.
    --i;
  }
  // A place left empty, or where a run starts, marks nothing, as a run left empty is dropped.
  size_t kept = 0;
  // Places and runs both ascend, so one walk along the runs serves all places. The places kept are
  // written over the front of the same array.
  int32_t run = 0;
  for (const int32_t place : FGoesOn) {
    const int32_t at = ShiftedPast(indexes, place);
    while (run < Count() && Run(run)->Pos < at) ++run;
    if ((run < Count() && Run(run)->Pos == at) || (kept > 0 && FGoesOn[kept - 1] == at)) continue;
    FGoesOn[kept++] = at;
  }
  FGoesOn.resize(kept);
}

// ---- the text section ----

TSection::TSection(TSectionList* document, TAttributeList* attributes, TProperties* properties, TUrlTarget* urlTarget,
                   bool useTextIndent)
    : TSectionBase(document) {
  // The last run's font is offered to RunFont and the result kept for the next run, which lets
  // neighbouring runs hold one font object.
  document->LastRunFont = properties->RunFont(document->LastRunFont);
  auto* run = new TFontObj(this, document->LastRunFont, 0);
  run->Title = properties->Title;
  // A section has at least one run from here on. Other methods take the last run without asking
  // whether there is one.
  Fonts->Add(run);
  if (urlTarget && !urlTarget->Url.empty()) {
    // The order matters: the target carries the serial by which the tab stop is looked for, and
    // BecomeLink lists the run at which that search ends.
    run->SetUrlTarget(*urlTarget);
    run->BecomeLink(properties);
    if (!document->NoLinkTabStops) run->MakeLinkTabStop(urlTarget->TabIndex);
  }
  // Taken after the link fonts are set, since they may change the height. Heights may be negative,
  // hence the absolute value.
  LineHeight = properties->GetLineHeight(std::abs(run->Font()->Height()));
  if (useTextIndent) {
    bool percent = false;
    FirstLineIndent = properties->GetTextIndent(percent);
    // A percentage is capped, so an indent of 120 percent counts as 90 and leaves some of the line
    // for text.
    if (percent) IndentPercent = std::min(FirstLineIndent, 90);
  }
  std::string text;
  if (AttributeText(attributes, ClearSy, text)) {
    text = LowerCase(text);
    // Any value other than left or right, an empty one included, clears both sides.
    ClearSide = text == "left" ? 1 : text == "right" ? 2 : 3;
  }
  if (attributes) {
    const std::string id = attributes->GetID();
    if (!id.empty()) document->IDNameList->AddObject(id, this);
  }
  uint8_t clear = 0;
  // A clear value from the style replaces the one from the attribute.
  if (properties->GetClear(clear)) ClearSide = clear;
  const std::string& align = TextOf(properties->Values[Prop::TextAlign]);
  Justify = align == "right" ? 3 : align == "center" ? 2 : align == "justify" ? 4 : 1;
  BreakWord = TextOf(properties->Values[Prop::WordWrap]) == "break-word";
}

// The clone gets copies of the pictures and font runs made for the new document. It counts as
// finished, since the text was folded and closed in the source.
TSection::TSection(TSectionList* document, const TSection& source)
    : TSectionBase(document, source),
      Text(source.Text),
      BreakFlags(source.BreakFlags),
      FImageStore(document, *source.Images),
      FFontStore(this, *source.Fonts),
      Justify(source.Justify),
      ClearSide(source.ClearSide),
      LineHeight(source.LineHeight),
      FirstLineIndent(source.FirstLineIndent),
      IndentPercent(source.IndentPercent),
      BreakWord(source.BreakWord),
      Anchor(source.Anchor),
      Finished(true) {
  PositionCount = source.PositionCount;
  SectionNumber = source.SectionNumber;
  // The form controls are not copied: both sections point at the same objects.
  for (int32_t i = 0; i < source.InlineControls->Count(); ++i) InlineControls->Add(source.InlineControls->Items(i));
}

TSection::~TSection() = default;

TSectionBase* TSection::CreateClone(TSectionList* document) const { return new TSection(document, *this); }

// Takes out every pointer by which the document could still reach this section or its runs: link
// runs, the hovered run, tab stops and the section's id. It must run while the document's lists
// still exist.
void TSection::Detach() {
  if (!Document) return;
  for (int32_t i = 0; i < Fonts->Count(); ++i) {
    RemoveLinkRun(*Document->LinkFonts, Fonts->Run(i));
    if (Document->HoverFont == Fonts->Run(i)) Document->HoverFont = nullptr;
    if (Fonts->Run(i)->TabControl) Document->TabOrderList.Remove(Fonts->Run(i)->TabControl);
  }
  const int32_t at = Document->IDNameList->IndexOfObject(this);
  if (at >= 0) Document->IDNameList->Delete(at);
}

void TSection::AppendRun(TokenObj* token) {
  if (token) AppendUnits(token->Chars(), token->Positions(), token->Count());
}

// The one way by which characters enter the section. Text, BreakFlags and SourcePositions each
// grow by n, and an index must mean the same unit in all of them.
void TSection::AppendUnits(const char16_t* chars, const int32_t* positions, int32_t n) {
  if (n <= 0) return;
  const int32_t length = PositionCount + n;
  TProperties* top = PropStack && PropStack->Count() > 0 ? PropStack->TopProp() : nullptr;
  const int32_t transform = top ? top->GetTextTransform() : 0;
  // Brings the positions to the length of the text first, so that the new ones land at the right
  // index.
  SourcePositions.resize(static_cast<size_t>(PositionCount));
  SourcePositions.insert(SourcePositions.end(), positions, positions + n);
  const bool noBreak = IsPreformatted() || (PropStack && NoBreak());
  // A unit flagged 'n' allows no line break and 'y' allows one. The flag is fixed by the style in
  // force when the text arrives.
  BreakFlags.append(static_cast<size_t>(n), noBreak ? 'n' : 'y');
  const bool smallCaps = top && top->GetFontVariant() == "small-caps";
  if (transform == 0 && !smallCaps) {  // the common case, without a copy of the run
    Text.append(chars, static_cast<size_t>(n));
    PositionCount = length;
    return;
  }
  std::u16string run(chars, chars + n);
  if (transform == 1)
    run = UpperCaseW(run);
  else if (transform == 2)
    run = LowerCaseW(run);
  if (!smallCaps) {
    Text += run;
    PositionCount = length;
    return;
  }
  // Small caps are stored as capitals, and the letters that were lower case get a run in the
  // smaller font. In "Ab 1c" the run begins at b, goes on over the blank and the digit, which fit
  // either size, and lasts through c.
  Text += UpperCaseW(run);
  bool small = false;
  for (char16_t c : run) {
    const bool digitOrBlank = c == u' ' || (c >= u'0' && c <= u'9');
    if (!digitOrBlank) {
      const bool lower = UpperCaseW(std::u16string(1, c))[0] != c;
      if (!small && lower) {
        NewFontRun(PushElementProperties("small", "", "", nullptr, "", ""));
        small = true;
      } else if (small && !lower) {
        PopElementProperties("small");
        NewFontRun(PropStack->TopProp());
        small = false;
      }
    }
    // Counted unit by unit here, because NewFontRun starts its run at PositionCount.
    ++PositionCount;
  }
  // The "small" element must not outlive this call, or the text that follows would be small as
  // well.
  if (small) {
    PopElementProperties("small");
    NewFontRun(PropStack->TopProp());
  }
}

void TSection::AppendChar(char16_t code, int32_t sourcePosition) { AppendUnits(&code, &sourcePosition, 1); }

void TSection::AllowBreakHere() {
  // Overrides the last unit's flag, even an 'n'. With no text yet there is no unit to carry the
  // mark.
  if (!BreakFlags.empty()) BreakFlags.back() = 'a';
}

namespace {
uint8_t SubSuperOf(TProperties* properties) {
  ElementAlign align = ANone;
  if (properties->GetVertAlign(align) && (align == ASub || align == ASuper)) return align == ASub ? 8 : 9;
  return 0;
}

// The run that text from the section's end on goes into, in the set's font: the last run when no
// text has come since it began, else a new one, after `last`.
TFontObj* RunFromEnd(TSection& section, std::shared_ptr<TMyFont> font, TFontObj*& last) {
  last = section.Fonts->Run(section.Fonts->Count() - 1);
  section.Document->LastRunFont = font;
  // The last run has no text, so a second one at the same position would only leave it empty. It
  // keeps its target and tab stop, and the caller must set or clear those.
  if (last->Pos == section.PositionCount) {
    last->ReplaceFontObject(std::move(font));
    return last;
  }
  section.Fonts->DropPlacesFrom(section.PositionCount);
  auto* run = new TFontObj(&section, std::move(font), section.PositionCount);
  section.Fonts->Add(run);
  return run;
}
}  // namespace

void TSection::NewFontRun(TProperties* properties) {
  const uint8_t subSuper = SubSuperOf(properties);
  TFontObj* last = Fonts->Run(Fonts->Count() - 1);
  // A run the element changes nothing of goes on: elements left open by the thousand, each of
  // them alike the one below it, then keep one run between them. A link's run is the link's own.
  if (last->Pos < PositionCount && last->SubSuper == subSuper && last->UrlTarget->Url.empty() && !last->LinkFontInfo &&
      !last->TabControl && last->Title == properties->Title && properties->HasRunFontAlike(*last->Font())) {
    // The run goes on, but the place is noted so that GetFontCountAt still ends a piece of text
    // where the element began.
    Fonts->GoOnAt(PositionCount);
    return;
  }
  TFontObj* run = RunFromEnd(*this, properties->RunFont(Document->LastRunFont), last);
  // A new run inherits the target, so that bold text inside a link is still part of the link. A
  // reused run has it already.
  if (run != last) run->SetUrlTarget(*last->UrlTarget);
  run->Title = properties->Title;
  // The link fonts are made anew from the element's own properties. No tab stop is added, since
  // the run that opened the link is the place for it.
  if (!run->UrlTarget->Url.empty()) run->BecomeLink(properties);
  run->SubSuper = subSuper;
}

// Begins a link with '>' and ends it with '<'. The run that follows the end gets a cleared target,
// so that later runs do not inherit the link.
void TSection::LinkFontRun(char kind, TUrlTarget* urlTarget, TProperties* properties) {
  TFontObj* last;
  TFontObj* run = RunFromEnd(*this, properties->RunFont(Document->LastRunFont), last);
  if (urlTarget)
    run->SetUrlTarget(*urlTarget);
  else
    run->ClearUrlTarget();
  if (kind == '>') {
    run->BecomeLink(properties);
    if (!Document->NoLinkTabStops) run->MakeLinkTabStop(run->UrlTarget->TabIndex);
  } else {
    // Without link fonts, hover and visited marks no longer change how the run looks.
    delete run->LinkFontInfo;
    run->LinkFontInfo = nullptr;
    if (kind == '<') run->ClearUrlTarget();
  }
  run->SubSuper = SubSuperOf(properties);
}

TImageObj* TSection::InsertImage(TAttributeList* attributes, TCellBasic* cell, int32_t sourcePosition) {
  // The picture takes the position its ImgPan unit is about to get. Appending the unit first would
  // put the picture one too far, and the search by position would miss it.
  auto* image = new TImageObj(Document, PositionCount, attributes);
  image->Cell = cell;
  Images->Add(image);
  AppendChar(ImgPan, sourcePosition);
  return image;
}

TPanelObj* TSection::InsertPanel(TAttributeList* attributes, int32_t sourcePosition) {
  auto* panel = new TPanelObj(Document, PositionCount, attributes, false);
  Images->Add(panel);
  AppendChar(ImgPan, sourcePosition);
  return panel;
}

TPanelObj* TSection::CreatePanelObject(TAttributeList* attributes) {
  // The panel is not in the text yet. InsertPanelObject places it later.
  return new TPanelObj(Document, PositionCount, attributes, true);
}

void TSection::InsertPanelObject(TPanelObj* panel, int32_t sourcePosition) {
  // Text may have been added since the panel was made, so its position is set again just before
  // its unit is appended.
  panel->Pos = PositionCount;
  Images->Add(panel);
  AppendChar(ImgPan, sourcePosition);
}

TFormControlObj* TSection::InsertFormControl(uint8_t tagKind, TAttributeList* attributes, TCellBasic* cell,
                                             int32_t sourcePosition, TProperties* properties) {
  TFormControlObj* control = nullptr;
  std::string type;
  if (tagKind == InputSy) {
    AttributeText(attributes, TypeSy, type);
    // Case does not matter and a long value is cut to 20 characters. A missing or unknown type
    // becomes an edit field.
    type = LowerCase(type).substr(0, 20);
    if (type == "submit" || type == "reset" || type == "button")
      control = new TButtonFormControlObj(Document, PositionCount, attributes, type, properties);
    else if (type == "radio")
      control = new TRadioButtonFormControlObj(Document, PositionCount, attributes, cell);
    else if (type == "checkbox")
      control = new TCheckBoxFormControlObj(Document, PositionCount, attributes, properties);
    else if (type == "hidden")
      control = new THiddenFormControlObj(Document, PositionCount, attributes);
    else if (type == "image")
      control = new TImageFormControlObj(Document, PositionCount, attributes);
    else
      control = new TEditFormControlObj(Document, PositionCount, attributes, type, properties);
  } else if (tagKind == TextAreaSy) {
    control = new TTextAreaFormControlObj(Document, PositionCount, attributes, properties);
  } else {
    TAttribute* size = nullptr;
    // Several choices, or a size above 1, need a list box. With neither, or with size 1, it is a
    // drop-down.
    const bool list = (attributes && attributes->Find(MultipleSy, size)) ||
                      (attributes && attributes->Find(SizeSy, size) && size->Value > 1);
    if (list)
      control = new TListBoxFormControlObj(Document, PositionCount, attributes, properties);
    else
      control = new TComboFormControlObj(Document, PositionCount, attributes, properties);
  }
  // The picture stands in the text for the control, and each points at the other. The control is
  // therefore not put in InlineControls.
  if (auto* imageControl = dynamic_cast<TImageFormControlObj*>(control)) {
    TImageObj* image = InsertImage(attributes, cell, sourcePosition);
    image->FormControl = imageControl;
    imageControl->MyImage = image;
  } else if (type == "file") {
    // The type is filled in for input elements alone, and "file" falls to the edit branch above,
    // so the cast holds.
    auto* edit = static_cast<TEditFormControlObj*>(control);
    InlineControls->Add(edit);
    AppendChar(FmCtl, sourcePosition);
    // The edit field and its browse button are two units in the text, and 'n' keeps a line from
    // breaking between them. The button is made after the first unit is appended: an edit at 7 has
    // its button at 8.
    BreakFlags.back() = 'n';
    auto* browse = new TButtonFormControlObj(Document, PositionCount, attributes, "file", properties);
    browse->BrowseEdit = edit;
    InlineControls->Add(browse);
    if (attributes) {
      const std::string id = attributes->GetID();
      // The element's id leads to the edit field, not to the button.
      if (!id.empty()) Document->IDNameList->AddObject(id, edit);
    }
    // A file field starts out empty whatever value it was made with, in the object and in its
    // window, if it has one.
    edit->Value.clear();
    if (edit->Edit()) edit->Edit()->SetText("");
    AppendChar(FmCtl, sourcePosition);
    BreakFlags.back() = 'n';
  } else if (!control->Hidden()) {
    // Hidden controls take no unit in the text and no place in InlineControls. They are still
    // returned to the caller.
    InlineControls->Add(control);
    AppendChar(FmCtl, sourcePosition);
  }
  if (properties && properties->GetBorderStyle() != bssNone)
    Document->UpdateInlineBorder(sourcePosition, properties, true);
  return control;
}

// ---- finishing the text ----

void TSection::DeleteUnits(std::span<const int32_t> indexes) {
  if (indexes.empty()) return;
  // Every array keeps the entries of the units that stay, in one pass however many go: the
  // stretches between two that go move down whole.
  auto keep = [&indexes](auto& units) {
    // The indexes must be in ascending order. Taking 1, 2 and 4 from "abcdef" moves d to 1 and f
    // to 2, and leaves "adf". Between neighbours such as 1 and 2 there is nothing to move.
    auto to = units.begin() + indexes.front();
    for (size_t gone = 0; gone < indexes.size(); ++gone) {
      const auto from = units.begin() + indexes[gone] + 1;
      const auto end = gone + 1 < indexes.size() ? units.begin() + indexes[gone + 1] : units.end();
      if (from < end) to = std::copy(from, end, to);
    }
    units.erase(to, units.end());
  };
  keep(Text);
  keep(BreakFlags);
  keep(SourcePositions);
  TV_PROBE(ModelSteps, Text.size() + indexes.size());
  // Controls, font runs and pictures hold positions in the old text, so all three are shifted by
  // the same indexes.
  InlineControls->ShiftAfterDelete(indexes);
  Fonts->ShiftAfterDelete(indexes, Document);
  Images->ShiftAfterDelete(indexes);
  PositionCount = static_cast<int32_t>(Text.size());
}

void TSection::FinishText(int32_t sourcePosition) {
  Finished = true;
  // Each rule finds what it removes in one pass over the text and removes it all at once. Most
  // sections lose a few units or none: a page finishes a section for each of its paragraphs.
  TInlineVector<int32_t, 16> gone;
  auto size = [this] { return static_cast<int32_t>(Text.size()); };
  auto at = [this](int32_t i) { return Text[static_cast<size_t>(i)]; };
  auto removeGone = [&] {
    DeleteUnits(gone);
    gone.clear();
  };
  // Leading blanks.
  for (int32_t i = 0; i < size() && at(i) == u' '; ++i) gone.push_back(i);
  removeGone();
  // Soft hyphens, leaving a hyphenation point on the unit before them.
  int32_t before = -1;
  // Done before the blanks are folded, since a soft hyphen between two blanks would keep them from
  // being seen as neighbours.
  for (int32_t i = 0; i < size(); ++i) {
    if (at(i) != u'\u00AD') {
      before = i;
      continue;
    }
    gone.push_back(i);
    // Several soft hyphens in a row all mark the same unit before them. Text that may not break
    // keeps its 'n'.
    if (before >= 0 && FlagAt(before) != 'n') BreakFlags[static_cast<size_t>(before)] = 's';
  }
  removeGone();
  // Runs of blanks keep one: the first, unless it may not break and a later one may.
  for (int32_t i = 0, kept = -1; i < size(); ++i) {
    if (at(i) != u' ') {
      kept = -1;
    } else if (kept < 0) {
      kept = i;
    } else if (FlagAt(kept) != 'n') {
      gone.push_back(i);
    } else {
      // With flags n, n, y the first two blanks go and the third stays, so the break it allows is
      // not lost. With y, n, y the first stays.
      gone.push_back(kept);
      kept = i;
    }
  }
  std::sort(gone.begin(), gone.end());
  removeGone();
  // A blank after a floating picture.
  for (int32_t i = 1; i < size(); ++i)
    if (at(i) == u' ' && at(i - 1) == ImgPan)
      if (TFloatingObj* obj = Images->FindImage(i - 1); obj && obj->Floats()) gone.push_back(i);
  removeGone();
  // Blanks before a line break (the blanks before one break end at the break before).
  for (int32_t i = 0; i < size(); ++i)
    if (at(i) == BrkCh)
      for (int32_t j = i - 1; j >= 0 && at(j) == u' '; --j) gone.push_back(j);
  // The blanks before a break are found from right to left, and DeleteUnits needs ascending order.
  std::sort(gone.begin(), gone.end());
  removeGone();
  // Blanks after a line break.
  for (int32_t i = 0, last = -1; i < size(); ++i) {
    // The marker stays on the break while blanks go, so that every blank directly after it is
    // caught.
    if (at(i) == u' ' && last >= 0 && at(last) == BrkCh)
      gone.push_back(i);
    else
      last = i;
  }
  removeGone();
  auto dropLast = [&] {
    const int32_t last[] = {size() - 1};
    DeleteUnits(last);
  };
  // A break at the very end would only add an empty line. A section that is nothing but a break
  // keeps it.
  if (Text.size() > 1 && Text.back() == BrkCh) {
    dropLast();
    if (Text.size() > 1 && Text.back() == u' ') dropLast();
  }
  // Finished text ends in a blank, except for empty text and a lone break.
  if (!(Text.size() == 1 && Text[0] == BrkCh) && !Text.empty() && Text.back() != u' ') {
    TFontObj* last = Fonts->Run(Fonts->Count() - 1);
    // A run that begins at the end of the text is moved past the new blank, which then belongs to
    // the run before: in "abc" a last run at 3 goes to 4.
    if (last->Pos == static_cast<int32_t>(Text.size())) ++last->Pos;
    Fonts->DropPlacesFrom(size());
    Text += u' ';
    // The text has already grown, so this is its old length. The blank's position comes next.
    SourcePositions.resize(Text.size() - 1);
    SourcePositions.push_back(sourcePosition);
  }
  BuildSourceIndex();
}

void TSection::BuildSourceIndex() {
  PositionCount = static_cast<int32_t>(Text.size());
  if (!Text.empty()) {
    // The flag for the closing blank, which was added to Text without one.
    BreakFlags += 'y';
    if (!SourcePositions.empty()) {
      const size_t count = std::min(SourcePositions.size(), static_cast<size_t>(PositionCount));
      // Consecutive positions are stored as one entry with the unit and its source position: 10,
      // 11, 12, 20, 21 become {0, 10} and {3, 20}.
      const auto startsRun = [&](size_t i) { return i == 0 || SourcePositions[i] != SourcePositions[i - 1] + 1; };
      size_t runs = 0;  // counted first, so that the index takes one block of the right size
      for (size_t i = 0; i < count; ++i) runs += startsRun(i);
      SourceIndex.clear();
      SourceIndex.reserve(runs);
      for (size_t i = 0; i < count; ++i)
        if (startsRun(i)) SourceIndex.push_back({static_cast<int32_t>(i), SourcePositions[i]});
      // Appending and deleting work on SourcePositions, so both must be over by now.
      SourcePositions.clear();
      SourcePositions.shrink_to_fit();
    }
    // A long text, grown by doubling while it was read, keeps no room to grow once finished.
    constexpr size_t kLongText = 4096;
    // Shrinking copies the text, so it is done only when more than an eighth would be wasted: 5000
    // units with room for 8192 shrink, 8000 do not.
    if (Text.capacity() > kLongText && Text.capacity() - Text.size() > Text.size() / 8) Text.shrink_to_fit();
    if (BreakFlags.capacity() > kLongText && BreakFlags.capacity() - BreakFlags.size() > BreakFlags.size() / 8)
      BreakFlags.shrink_to_fit();
    // Only sections with text are numbered.
    SectionNumber = ++Document->SectionCount;
  }
}

// Preformatted text keeps its blanks, breaks and soft hyphens. It gets just the closing blank,
// whatever its last unit is.
void TPreFormated::FinishText(int32_t sourcePosition) {
  Finished = true;
  TFontObj* last = Fonts->Run(Fonts->Count() - 1);
  if (last->Pos == static_cast<int32_t>(Text.size())) ++last->Pos;
  Fonts->DropPlacesFrom(static_cast<int32_t>(Text.size()));
  // The blank follows the last unit in the source, so it joins that unit's entry in the source
  // index. The caller's position serves only when there are no units.
  const int32_t position = SourcePositions.empty() ? sourcePosition : SourcePositions.back() + 1;
  SourcePositions.resize(Text.size());
  SourcePositions.push_back(position);
  Text += u' ';
  BuildSourceIndex();
}

TSectionBase* TPreFormated::CreateClone(TSectionList* document) const { return new TPreFormated(document, *this); }

// ---- contract: text sections ----

TSectionBase* AsSectionBase(TSection* section) { return section; }
TSection* CreateSection(TSectionList* document, TAttributeList* attributes, TProperties* properties,
                        TUrlTarget* urlTarget, bool useTextIndent) {
  return new TSection(document, attributes, properties, urlTarget, useTextIndent);
}
TSection* CreatePreFormated(TSectionList* document, TAttributeList* attributes, TProperties* properties,
                            TUrlTarget* urlTarget, bool useTextIndent) {
  // Differs from CreateSection in the class made, whose FinishText leaves blanks as they are.
  return new TPreFormated(document, attributes, properties, urlTarget, useTextIndent);
}
void Detach(TSection* section) { section->Detach(); }
int32_t PositionCount(TSection* section) { return section->PositionCount; }
void MarkAnchor(TSection* section) { section->Anchor = true; }
void AppendChar(TSection* section, char16_t code, int32_t sourcePosition) { section->AppendChar(code, sourcePosition); }
void AppendRun(TSection* section, TokenObj* token) { section->AppendRun(token); }
void NewFontRun(TSection* section, TProperties* properties) { section->NewFontRun(properties); }
void LinkFontRun(TSection* section, char kind, TUrlTarget* urlTarget, TProperties* properties) {
  section->LinkFontRun(kind, urlTarget, properties);
}
void AllowBreakHere(TSection* section) { section->AllowBreakHere(); }
TImageObj* InsertImage(TSection* section, TAttributeList* attributes, TCellBasic* cell, int32_t sourcePosition) {
  return section->InsertImage(attributes, cell, sourcePosition);
}
TPanelObj* InsertPanel(TSection* section, TAttributeList* attributes, int32_t sourcePosition) {
  return section->InsertPanel(attributes, sourcePosition);
}
TPanelObj* CreatePanelObject(TSection* section, TAttributeList* attributes) {
  return section->CreatePanelObject(attributes);
}
void InsertPanelObject(TSection* section, TPanelObj* panel, int32_t sourcePosition) {
  section->InsertPanelObject(panel, sourcePosition);
}
TFormControlObj* InsertFormControl(TSection* section, uint8_t tagKind, TSectionList*, TAttributeList* attributes,
                                   TCellBasic* cell, int32_t sourcePosition, TProperties* properties) {
  // The document passed in is not used: the section works with its own.
  return section->InsertFormControl(tagKind, attributes, cell, sourcePosition, properties);
}
// Null comes back only for a null run. A run outside a link gives the shared empty target.
const TUrlTarget* FontObjUrlTarget(TFontObj* run) { return run ? run->UrlTarget : nullptr; }
TSectionBase* CreatePage(TSectionList* document) { return new TPage(document); }
