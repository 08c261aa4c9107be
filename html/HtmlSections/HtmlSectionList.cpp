// The document root: the lists a page shares, the inline border records and the tab order, its
// layout, paint and hit-test entry points, image fetching within the picture budget, the
// animation timer and hover state, the printing copy; and the contract functions of
// html/HtmlDocument.h that concern the root.
#include "html/HtmlSections/HtmlSectionList.h"

#include <algorithm>
#include <memory>

#include "html/GdiPlusBinding.h"
#include "html/GifAnimation.h"
#include "html/HtmlSections/HtmlFloatingObj.h"
#include "html/HtmlSections/HtmlFontObj.h"
#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlSections/HtmlFormControls.h"
#include "html/HtmlSections/HtmlSection.h"
#include "html/HtmlShared/HtmlDisplay.h"
#include "platform/classlib/Bitmap.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/Steps.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"

// Keeps a whole page as one root cell and drives its passes. Layout settles tab order, measures
// the sections and restarts animation; Paint draws the cells, then the images they queued in
// DrawList. SetScrollY clears the Placed marks of controls and panels, NoteControlPlaced sets a
// control's mark again, and the end of the next Paint moves away what stayed unmarked. Pictures
// come through FetchImage, which tries the cache, then the event handlers or a file, within a byte
// budget. ClearDocument empties the shared lists and also serves the destructor, so its order of
// steps matters.
int32_t ScreenDpi() { return ScreenPixelsPerInch(); }

// Takes a failure that cannot travel further, as from the destructor below, to the application's
// handler. Without an Application object it is dropped.
void ReportStrandedFailure() {
  if (!Application) return;
  try {
    Application->HandleException(Application);
  } catch (...) {
    // The application's own handler failed: there is nobody left to tell.
  }
}

// ---- inline borders and tab order ----

void TInlineList::Clear() {
  // The records go, and the flag makes the next StartOf or EndOf translate whatever is added
  // afterwards.
  TFreeList::Clear();
  NeedsConvert = true;
}

// Translates both ends of each record from source offsets to document positions, through the
// root's SourceToDocPos, which answers PositionCount for an offset it cannot find.
void TInlineList::Convert() {
  for (int32_t i = 0; i < Count(); ++i) {
    InlineRec* r = Rec(i);
    r->StartDoc = Document->SourceToDocPos(r->StartSource);
    r->EndDoc = Document->SourceToDocPos(r->EndSource);
    // An element without any position of its own would give an empty range, so the start moves
    // back by one: 40 and 40 become 39 and 40.
    if (r->StartDoc == r->EndDoc) --r->StartDoc;
  }
  NeedsConvert = false;
}

// Translates on demand, as Layout and Clear just set NeedsConvert. An index outside the list, such
// as -1 or Count(), answers 99999999, a position meant to lie beyond the text, so callers need no
// range check.
int32_t TInlineList::StartOf(int32_t index) {
  if (NeedsConvert) Convert();
  return index >= 0 && index < Count() ? Rec(index)->StartDoc : 99999999;
}

// Uses the same lazy translation and the same out-of-range answer as StartOf.
int32_t TInlineList::EndOf(int32_t index) {
  if (NeedsConvert) Convert();
  return index >= 0 && index < Count() ? Rec(index)->EndDoc : 99999999;
}

// The arrival number grows with each call and is not reused after a Remove, so it can break ties
// between equal tab indexes.
void TTabOrderList::Add(int32_t tabIndex, TObject* item) { FEntries.push_back({tabIndex, FArrivals++, item}); }

// Drops every entry of the item and leaves the item itself alone. The other entries keep their
// arrival numbers and so their order.
void TTabOrderList::Remove(TObject* item) {
  std::erase_if(FEntries, [item](const TEntry& e) { return e.Item == item; });
}

// Sorts a copy by tab index, then by arrival: a, b and c added with indexes 2, 1 and 2 come out as
// b, a, c.
std::vector<TObject*> TTabOrderList::Sorted() const {
  std::vector<TEntry> entries = FEntries;
  std::stable_sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
    return a.TabIndex != b.TabIndex ? a.TabIndex < b.TabIndex : a.Arrival < b.Arrival;
  });
  std::vector<TObject*> items;
  for (const TEntry& e : entries) items.push_back(e.Item);
  return items;
}

// ---- the root ----

TSectionList::TSectionList(THtmlPageView* viewer, TWinControl* paintPanel)
    : TCell(this),
      Viewer(viewer),
      PaintPanel(paintPanel),
      Forms(new TFreeList),
      AnimatedImages(new TList),
      MapList(new TFreeList),
      FormControls(new TList),
      Panels(new TList),
      PendingImages(new TStringList),
      LinkFonts(new TList),
      StyleList(new TStyleList(this, &OverLinksActive)),
      DrawList(new TDrawList),
      IDNameList(new TIDNameList(this)),
      PositionList(new TList),
      InlineList(new TInlineList(this)) {}

// Builds the printing copy. Settings and event handlers are copied, but the inline border list and
// the image cache are the source's own objects, so the source must outlive the copy.
TSectionList::TSectionList(const TSectionList& source)
    : TCell(this),
      ShowImages(source.ShowImages),
      Printing(source.Printing),
      ScrollY(source.ScrollY),
      PlaceControls(source.PlaceControls),
      SelectionStart(source.SelectionStart),
      SelectionEnd(source.SelectionEnd),
      PreFontName(source.PreFontName),
      VisitedLinkColor(source.VisitedLinkColor),
      OverLinkColor(source.OverLinkColor),
      HotSpotColor(source.HotSpotColor),
      PrintBackgrounds(source.PrintBackgrounds),
      PrintDocumentBackground(source.PrintDocumentBackground),
      PrintMonochromeBlack(source.PrintMonochromeBlack),
      Viewer(source.Viewer),
      PaintPanel(source.PaintPanel),
      OnBitmapRequest(source.OnBitmapRequest),
      OnImageRequest(source.OnImageRequest),
      OnObjectClick(source.OnObjectClick),
      OnObjectFocus(source.OnObjectFocus),
      OnObjectBlur(source.OnObjectBlur),
      OnObjectChange(source.OnObjectChange),
      OnFileBrowse(source.OnFileBrowse),
      Background(source.Background),
      Forms(new TFreeList),
      AnimatedImages(new TList),
      OnFormSubmit(source.OnFormSubmit),
      OnScript(source.OnScript),
      OnPanelCreate(source.OnPanelCreate),
      OnPanelDestroy(source.OnPanelDestroy),
      OnPanelPrint(source.OnPanelPrint),
      MapList(new TFreeList),
      // The copy's layout and destructor walk these lists: it has its own, empty ones.
      FormControls(new TList),
      Panels(new TList),
      PendingImages(new TStringList),
      LinkFonts(new TList),
      OverLinksActive(source.OverLinksActive),
      ShowDummyCaret(source.ShowDummyCaret),
      StyleList(new TStyleList(this)),
      DrawList(new TDrawList),
      IDNameList(new TIDNameList(this)),
      PositionList(new TList),
      ImageCache(source.ImageCache),
      IsPrintCopy(true),
      InlineList(source.InlineList) {
  OwnerTag = source.OwnerTag;
  // The clones are made for this root rather than the source's, and only after the member lists
  // above exist.
  for (int32_t i = 0; i < source.Count(); ++i) AddSection(source.Section(i)->CreateClone(this), 0);
}

// ClearDocument runs while the lists still exist, because it walks them. It can throw, since it
// runs the panels' destroy announcements, and an exception leaving a destructor would end the
// program.
TSectionList::~TSectionList() {
  try {
    ClearDocument();
  } catch (...) {
    ReportStrandedFailure();
  }
  delete Forms;
  delete AnimatedImages;
  delete MapList;
  delete FormControls;
  delete Panels;
  delete PendingImages;
  delete LinkFonts;
  delete StyleList;
  delete DrawList;
  delete IDNameList;
  delete PositionList;
  // A print copy borrowed this list from its source, which deletes it.
  if (!IsPrintCopy) delete InlineList;
}

// Makes a one-pixel bitmap on first use and keeps it, so text can be measured without a window.
// The canvas belongs to the bitmap; callers must not free it.
TCanvas* TSectionList::MeasuringCanvas() {
  if (!FMeasuring) {
    FMeasuring = std::make_unique<TBitmap>();
    FMeasuring->SetSize(1, 1);
  }
  return FMeasuring->Canvas();
}

void TSectionList::SetDefaults(const TDocumentDefaults& d) {
  StyleList->Initialize(d.FontName, d.PreFontName, d.FontSize, d.FontColor, d.HotSpotColor, d.VisitedLinkColor,
                        d.OverLinkColor, d.LinkUnderline, d.CharSet, d.MarginHeight, d.MarginWidth);
  SetFontSizeTables(d.FontSize);
  PreFontName = d.PreFontName;
  HotSpotColor = d.HotSpotColor;
  VisitedLinkColor = d.VisitedLinkColor;
  OverLinkColor = d.OverLinkColor;
  OverLinksActive = d.OverLinksActive;
  // Comes last because it fires OnBackgroundChange, whose handler then finds the other defaults
  // already in place.
  SetBackground(d.Background);
}

// The event fires on every call, even when the colour stays the same.
void TSectionList::SetBackground(uint32_t color) {
  Background = color;
  if (OnBackgroundChange) OnBackgroundChange(this);
}

// Just records the name; clearing BackgroundFetched lets LoadBackgroundImage fetch it later. The
// old pointers are dropped without a delete because that method keeps no picture it would have to
// free itself.
void TSectionList::SetBackgroundImage(const std::string& name, const BackgroundPosition& position) {
  BackgroundImage = nullptr;
  BackgroundMask = nullptr;
  BackgroundGif = nullptr;
  BackgroundImageName = name;
  BackgroundPos = position;
  BackgroundFetched = false;
}

int32_t TSectionList::Layout(TCanvas* canvas, int32_t y, int32_t availableWidth, int32_t availableHeight,
                             int32_t fallbackHeight, int32_t& maxWidth, int32_t& position) {
  ++LayoutCount;
  TableNestLevel = 0;
  TableCellPass = false;
  // Ticks are held off while the sections are being measured; the timer is set again after the
  // cell's layout.
  if (AnimationTimer) AnimationTimer->SetEnabled(false);
  for (int32_t i = 0; i < Forms->Count(); ++i) static_cast<ThtmlForm*>(Forms->Items(i))->SetSizes(canvas);
  // Extra word spacing left on the device context by justified text would be added to the measured
  // widths.
  SetTextJustification(canvas->Handle(), 0, 0);
  // Document positions may have changed since the last layout, so the border records must be
  // translated anew.
  InlineList->NeedsConvert = true;
  if (!TabOrderList.Empty()) {
    // Counts just the items that get a tab stop, so the numbers have no gaps: page indexes 5, 10
    // and 10 become 0, 1 and 2.
    int32_t order = 0;
    for (TObject* item : TabOrderList.Sorted()) {
      if (auto* control = dynamic_cast<TFormControlObj*>(item)) {
        if (TWinControl* window = control->WindowControl()) window->SetTabOrder(order++);
      } else if (auto* tab = dynamic_cast<ThtTabcontrol*>(item)) {
        tab->SetTabOrder(order++);
      }
    }
    // The order now lives in the windows and tab controls; a later layout without new entries
    // leaves it as it is.
    TabOrderList.Clear();
  }
  const int32_t height = TCell::Layout(canvas, y, availableWidth, availableHeight, fallbackHeight, maxWidth, position);
  // The document is painted as far as it reaches, not only as wide as the window it was laid out
  // for: a preformatted line longer than the window shows where the bar scrolls to.
  Floats->Width = std::max<TLength>(Floats->Width, maxWidth);
  for (int32_t i = 0; i < AnimatedImages->Count(); ++i) {
    auto* gif = static_cast<TGIFImage*>(AnimatedImages->Items(i));
    // Each animation is switched off before it is switched on again; in a print copy it stays off.
    gif->SetAnimate(false);
    if (!IsPrintCopy) gif->SetAnimate(true);
  }
  if (!IsPrintCopy) {
    if (!AnimationTimer) {
      AnimationTimer = std::make_unique<TTimer>(nullptr);
      AnimationTimer->SetInterval(50);
      AnimationTimer->OnTimer = TNotifyEvent::Bind<&TSectionList::AnimationTick>(this);
    }
    // A page without animated images keeps its timer object but gets no ticks.
    AnimationTimer->SetEnabled(AnimatedImages->Count() > 0);
  }
  // Control windows not marked as placed are moved out of sight, since their old spots may no
  // longer fit the new layout.
  ParkFormControls(true);
  // The positions are registered once, while the list is empty; ClearDocument empties it for the
  // next page.
  if (!IsPrintCopy && PositionList->Count() == 0) RegisterPositions();
  return height;
}

// Moves windows that are not marked Placed far to the left instead of hiding them, as a hidden
// window could not take the keyboard focus. With all set it goes through every control of the
// page, otherwise just through those in ShownControls, which is quicker after a scroll.
void TSectionList::ParkFormControls(bool all) {
  if (IsPrintCopy || !PaintPanel || !PaintPanel->Showing()) return;
  auto park = [](TFormControlObj* control) {
    TWinControl* window = control->WindowControl();
    if (control->Placed || !window) return;
    window->Show();
    window->SetLeft(-4000);
    control->Shown = false;
  };
  if (all)
    for (int32_t i = 0; i < FormControls->Count(); ++i) park(static_cast<TFormControlObj*>(FormControls->Items(i)));
  else
    for (TFormControlObj* control : ShownControls) park(control);
  // Parking clears Shown but leaves the list alone, because erasing inside the loop would upset
  // its iteration. The list is brought back in step with the flags here.
  ShownControls.erase(std::remove_if(ShownControls.begin(), ShownControls.end(),
                                     [](const TFormControlObj* control) { return !control->Shown; }),
                      ShownControls.end());
}

// Shown tells whether the control is already in ShownControls, so placing it twice adds it once.
void TSectionList::NoteControlPlaced(TFormControlObj* control) {
  control->Placed = true;
  if (control->Shown) return;
  control->Shown = true;
  ShownControls.push_back(control);
}

// Takes the control out of ShownControls so that later loops over that list do not reach it.
void TSectionList::ForgetControl(TFormControlObj* control) {
  if (!control->Shown) return;
  control->Shown = false;
  auto it = std::find(ShownControls.begin(), ShownControls.end(), control);
  if (it != ShownControls.end()) ShownControls.erase(it);
}

// Marks controls and panels whose windows overlap the view as placed, so the parking at the end of
// Paint leaves them where they are even if that paint did not reach them.
void TSectionList::KeepPlacesInView() {
  if (!PaintPanel) return;
  const TRect view = PaintPanel->ClientRect();
  auto inView = [&view](const TControl* window) {
    // Edges that merely touch do not count as overlap. A parked window 200 wide spans -4000 to
    // -3800 and so lies outside a view that begins at 0.
    const TRect r = window->BoundsRect();
    return window->Visible() && r.left < view.right && view.left < r.right && r.top < view.bottom &&
           view.top < r.bottom;
  };
  for (TFormControlObj* control : ShownControls)
    if (const TWinControl* window = control->WindowControl(); window && inView(window)) control->Placed = true;
  for (int32_t i = 0; i < Panels->Count(); ++i) {
    auto* panel = static_cast<TPanelObj*>(Panels->Items(i));
    if (panel->Panel && inView(panel->Panel)) panel->Placed = true;
  }
}

int32_t TSectionList::Paint(TCanvas* canvas, const TRect& clip, int32_t width, int32_t x, int32_t y, int32_t refX,
                            int32_t refY) {
  // The page end in document coordinates: scrolled to 1000 with a clip bottom of 600, it is 1600.
  PageBottom = ScrollY + clip.bottom;
  PageShortened = false;
  FirstPageItem = true;
  TableNestLevel = 0;
  SkipPaint = false;
  if (AnimationTimer) AnimationTimer->SetEnabled(false);
  // AnimationTick passes over a GIF whose Painted flag is clear, so one that is not drawn costs no
  // steps.
  for (int32_t i = 0; i < AnimatedImages->Count(); ++i)
    static_cast<TGIFImage*>(AnimatedImages->Items(i))->Painted = false;
  if (BackgroundGif && !IsPrintCopy) BackgroundGif->Visible = true;
  HDC dc = canvas->Handle();
  HPALETTE oldPalette = nullptr;
  // Screens with at most 256 colours need the shared palette selected before anything is drawn.
  if (ScreenColorBits <= 8 && SharedPalette) {
    oldPalette = SelectPalette(dc, SharedPalette, TRUE);
    RealizePalette(dc);
  }
  // Selects the old palette back when Paint ends, also when an exception ends it. A null Old means
  // nothing was selected.
  struct TPaletteBack {
    HDC Dc;
    HPALETTE Old;
    ~TPaletteBack() {
      if (Old) SelectPalette(Dc, Old, TRUE);
    }
  } paletteBack{dc, oldPalette};
  // Must be emptied before the cells paint, which fills it again; otherwise images of the previous
  // paint would be drawn once more.
  DrawList->Clear();
  const int32_t result = TCell::Paint(canvas, clip, width, x, y, refX, refY);
  // Runs after the cells so that these images lie on top of what the cells drew.
  PaintDeferredImages();
  // Set by SetScrollY. The placement marks are complete only after the cells have painted, so this
  // cannot move up. Unplaced panels are hidden, while controls are parked.
  if (PlaceControls) {
    ParkFormControls(false);
    for (int32_t i = 0; i < Panels->Count(); ++i) {
      auto* panel = static_cast<TPanelObj*>(Panels->Items(i));
      if (!panel->Placed && panel->Panel) panel->Panel->Hide();
    }
    PlaceControls = false;
  }
  if (AnimationTimer) AnimationTimer->SetEnabled(AnimatedImages->Count() > 0);
  return result;
}

// Clears the hover fields, lets the cell's search fill them, and compares them with the old ones,
// so that link fonts change and the panel repaints just when the mouse has moved to another link.
uint8_t TSectionList::LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget,
                             TFormControlObj*& formControl, std::string& title) {
  TFontObj* oldFont = HoverFont;
  TImageObj* oldImage = HoverImage;
  HoverFont = nullptr;
  HoverImage = nullptr;
  const uint8_t flags = TCellBasic::LinkAt(canvas, x, y, urlTarget, formControl, title);
  if (OverLinksActive && HoverFont != oldFont) {
    if (oldFont) oldFont->MarkLinkHover(LinkFonts, false);
    if (HoverFont) HoverFont->MarkLinkHover(LinkFonts, true);
    if (PaintPanel) PaintPanel->Invalidate();
  }
  if (HoverImage != oldImage && oldImage) oldImage->SetHoverState(0);
  // Hover state 2 means the left button is down, 1 that it is up, and 0 above that the mouse has
  // left. GetKeyState answers a negative value while the key is held.
  if (HoverImage) HoverImage->SetHoverState(GetKeyState(VK_LBUTTON) < 0 ? 2 : 1);
  return flags;
}

// Starts a new round of placement: the marks are cleared here, and PlaceControls makes the next
// Paint clear away whatever did not get its mark back.
void TSectionList::SetScrollY(int32_t y) {
  ScrollY = y;
  PlaceControls = true;
  // Only a control placed since the last scroll can be marked placed.
  for (TFormControlObj* control : ShownControls) control->Placed = false;
  for (int32_t i = 0; i < Panels->Count(); ++i) static_cast<TPanelObj*>(Panels->Items(i))->Placed = false;
}

// Switches the image under the mouse between the same states 1 and 2 that LinkAt uses, for a
// button change without a mouse move.
void TSectionList::SetImageHoverPressed(bool pressed) {
  if (!HoverImage) return;
  HoverImage->SetHoverState(pressed ? 2 : 1);
  if (PaintPanel) PaintPanel->Invalidate();
}

void TSectionList::ClearHover() {
  // Tested before the pointers are cleared below. Invalidate merely asks for a later repaint,
  // which then finds the normal look restored.
  if ((HoverFont || HoverImage) && PaintPanel) PaintPanel->Invalidate();
  if (HoverFont) {
    HoverFont->MarkLinkHover(LinkFonts, false);
    HoverFont = nullptr;
  }
  if (HoverImage) {
    HoverImage->SetHoverState(0);
    HoverImage = nullptr;
  }
}

void TSectionList::AnimationTick(TObject*) {
  if (IsPrintCopy) return;
  // The background GIF is stepped in the loop below with the others. Its frame is noted first, so
  // that a change can be seen and the whole panel repainted.
  const int32_t backgroundFrame = BackgroundGif ? BackgroundGif->CurrentFrame() : 0;
  HWND panel = PaintPanel ? PaintPanel->Handle() : nullptr;
  for (int32_t i = 0; i < AnimatedImages->Count(); ++i) {
    auto* gif = static_cast<TGIFImage*>(AnimatedImages->Items(i));
    if (gif->Painted) gif->StepAnimation(panel);
  }
  if (BackgroundGif && BackgroundGif->CurrentFrame() != backgroundFrame && PaintPanel) PaintPanel->Invalidate();
  // Layout starts a new timer at 50 ms; from the first tick on it runs at 40 ms.
  if (AnimationTimer) AnimationTimer->SetInterval(40);
}

// Returns the root to an empty page. A failure in a panel's announcement is held in steps and
// passed on at the very end, so the rest is still cleared.
void TSectionList::ClearDocument() {
  TSteps steps;
  std::vector<TPanelObj*> panels;
  // Walks a copy, because a handler may take a panel out of Panels while the loop runs.
  for (int32_t i = 0; i < Panels->Count(); ++i) panels.push_back(static_cast<TPanelObj*>(Panels->Items(i)));
  for (TPanelObj* panel : panels) steps.Run([panel] { panel->AnnounceDestroy(); });
  // A print copy shares InlineList with its source, so clearing it here would strip the borders
  // from the page on screen.
  if (!IsPrintCopy) {
    IDNameList->Clear();
    PositionList->Clear();
    InlineList->Clear();
  }
  BackgroundImage = nullptr;
  BackgroundMask = nullptr;
  BackgroundGif = nullptr;
  // Gives back the use taken when the background was fetched. The key must be formed as in
  // FetchImage: " Logo.gif " becomes "LOGO.GIF".
  if (BackgroundFetched && !BackgroundImageName.empty() && ImageCache)
    ImageCache->DecUsage(UpperCase(Trim(BackgroundImageName)));
  BackgroundImageName.clear();
  BackgroundFetched = false;
  FOwnPictureBytes = 0;
  AnimatedImages->Clear();
  AnimationTimer.reset();
  SelectionStart = SelectionEnd = 0;
  MapList->Clear();
  PendingImages->Clear();
  LinkFonts->Clear();
  HoverFont = nullptr;
  LastRunFont.reset();
  LastBoxConversion = {};
  HoverImage = nullptr;
  Panels->Clear();
  if (!IsPrintCopy) StyleList->Clear();
  TabOrderList.Clear();
  // The controls' windows go last first, as a window frees its children, before the objects
  // that hold them go first to last.
  if (!IsPrintCopy)
    for (int32_t i = FormControls->Count() - 1; i >= 0; --i)
      static_cast<TFormControlObj*>(FormControls->Items(i))->FreeWindowControl();
  // Has to come before the sections are freed on the next line, since it still writes to the
  // control objects.
  ClearControlLists();
  TFreeList::Clear();
  Forms->Clear();
  DrawList->Clear();
  steps.PassOn();
}

// Resets each Shown flag together with the list it mirrors. The control and panel objects are not
// freed here.
void TSectionList::ClearControlLists() {
  for (TFormControlObj* control : ShownControls) control->Shown = false;
  ShownControls.clear();
  FormControls->Clear();
  Panels->Clear();
}

// Measures by a trial run: CopySelection goes through the text with a visitor that just counts. An
// empty or reversed selection gives 0.
int32_t TSectionList::SelectionLength() {
  if (SelectionStart >= SelectionEnd) return 0;
  SelTextCount counter;
  SelectionVisitor = &counter;
  // The visitor is a local object, so the pointer must be cleared on each way out, exceptions
  // included.
  struct TVisitorBack {
    SelTextCount*& Visitor;
    ~TVisitorBack() { Visitor = nullptr; }
  } back{SelectionVisitor};
  CopySelection();
  return counter.Terminate();
}

// Takes the same road as SelectionLength with a visitor that writes to the buffer. For an empty
// selection the result is 1, the terminator alone, or 0 when the buffer has no room.
int32_t TSectionList::CopySelectedText(char16_t* buffer, int32_t size) {
  if (size > 0) buffer[0] = 0;
  if (SelectionStart >= SelectionEnd) return size > 0 ? 1 : 0;
  SelTextBuf text(buffer, size);
  SelectionVisitor = &text;
  struct TVisitorBack {
    SelTextCount*& Visitor;
    ~TVisitorBack() { Visitor = nullptr; }
  } back{SelectionVisitor};
  CopySelection();
  return text.Terminate();
}

namespace {

// A bitmap copy of a GIF's single frame, with the GIF's mask or a corner mask.
TBitmap* FrameBitmap(TGIFImage& gif, ImageTransparency& transparency, TBitmap*& mask) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->Assign(gif.GetBitmap());
  // The GIF's own mask wins over a corner mask. It is copied because FromGif frees the GIF once
  // this returns.
  if (TBitmap* gifMask = gif.GetMask()) {
    mask = new TBitmap;
    mask->Assign(gifMask);
    transparency = GifTransparency;
  } else if (transparency == CornerTransparency) {
    mask = GetImageMask(*bitmap, false, 0);
  }
  return bitmap.release();
}

// A GIF file or stream: an animated one stays a TGIFImage, a single frame becomes a bitmap.
TObject* FromGif(TGIFImage* gif, bool singleFrame, ImageTransparency& transparency, TBitmap*& mask) {
  if (!gif) return nullptr;
  if (!singleFrame) return gif;
  // Takes over the GIF: a single frame lives on as a bitmap copy and the GIF is freed, while an
  // animated one went back to the caller above.
  std::unique_ptr<TGIFImage> owned(gif);
  return FrameBitmap(*gif, transparency, mask);
}

// The bytes a picture file's header says the picture will take, 0 when it does not tell.
int64_t FilePictureBytes(const std::string& name) {
  uint8_t head[32] = {};
  try {
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    const int32_t read = file.Read(head, sizeof head);
    // A short or failed read passes on as many bytes as arrived, none for a negative count.
    return DecodedPictureBytes(head, static_cast<size_t>(std::max(read, 0)));
  } catch (const Exception&) {
    // A file that cannot be read counts as size unknown, which PictureFits lets through; the
    // loader then decides what becomes of it.
    return 0;
  }
}

int64_t StreamPictureBytes(TStream& stream) {
  uint8_t head[32] = {};
  stream.SetPosition(0);
  const int32_t read = stream.Read(head, sizeof head);
  // Rewound so that the loader which follows starts at the first byte.
  stream.SetPosition(0);
  return DecodedPictureBytes(head, static_cast<size_t>(std::max(read, 0)));
}

// GIFs have a loader of their own because they may be animated; other kinds come back as
// LoadImageFromFile delivers them. Exceptions other than EGDIPlus reach the caller.
TObject* LoadPictureFile(const std::string& name, ImageTransparency& transparency, TBitmap*& mask) {
  const ImageKind kind = ImageFileType(name);
  if (kind == itGIF87 || kind == itGIF89) {
    bool singleFrame = false;
    TGIFImage* gif = LoadGifFromFile(name, singleFrame);
    return FromGif(gif, singleFrame, transparency, mask);
  }
  try {
    return LoadImageFromFile(name, transparency, mask);
  } catch (const EGDIPlus&) {
    // A PNG that GDI+ cannot read is a picture that cannot be had, as on the stream's road: the
    // page shows it as missing instead of failing as a whole.
    return nullptr;
  }
}

}  // namespace

// Offers a loaded picture to the cache and tells through owned who must free it: true means the
// caller, false the cache.
void TSectionList::FetchIntoCache(const std::string& key, TObject* image, TBitmap* mask, ImageTransparency transparency,
                                  bool& owned) {
  owned = false;
  if (!ImageCache) {
    owned = true;
    return;
  }
  auto* item = new TBitmapItem(image, mask, mask ? transparency : NoTransparency);
  int32_t index = -1;
  try {
    index = ImageCache->AddObject(key, item);
  } catch (const Exception&) {
    index = -1;
  }
  // Refusal shows as a negative index, or as an index under which another item is stored.
  if (index < 0 || ImageCache->Objects(index) != item) {
    // The cache did not take it: the picture is the caller's from now on.
    item->Image = nullptr;
    item->Mask = nullptr;
    // Both pointers were cleared first so that the item cannot free the picture the caller now
    // holds.
    delete item;
    owned = true;
  }
}

// Finds a picture by name. The caller must free the result and its mask when owned is true, and
// otherwise just borrows them from the cache. A null result with postponed set means the picture
// is to come later; without it, the picture is missing.
TObject* TSectionList::FetchImage(const std::string& name, ImageTransparency& transparency, TBitmap*& mask,
                                  bool& fromCache, bool& postponed, bool& owned) {
  mask = nullptr;
  postponed = false;
  fromCache = false;
  owned = false;
  if (name.empty()) return nullptr;
  // Trimmed and in upper case, so "logo.gif" and " Logo.GIF" share one entry.
  const std::string key = UpperCase(Trim(name));
  if (ImageCache) {
    int32_t index = ImageCache->IndexOf(key);
    if (index >= 0) {
      TObject* image = ImageCache->GetImage(index);
      fromCache = true;
      TBitmapItem* entry = ImageCache->Item(index);
      if (auto* bitmap = dynamic_cast<TBitmap*>(image)) {
        // Transparency found in the picture itself overrides what the caller asked for. A corner
        // mask is made on the first request and kept in the entry for later ones.
        if (entry->Transparency == GifTransparency || entry->Transparency == PngTransparency) {
          transparency = entry->Transparency;
        } else if (transparency == CornerTransparency) {
          if (!entry->Mask) entry->Mask = GetImageMask(*bitmap, false, 0);
          entry->Transparency = CornerTransparency;
        }
        mask = static_cast<TBitmap*>(entry->Mask);
      }
      return image;
    }
  }
  TObject* image = nullptr;
  TObject* sender = AsSender(Viewer);
  // An OnBitmapRequest handler has the last word: if it supplies no bitmap, neither OnImageRequest
  // nor a file is tried.
  if (OnBitmapRequest) {
    TBitmap* bitmap = nullptr;
    uint32_t color = 0xFFFFFFFF;
    OnBitmapRequest(sender, name, bitmap, color);
    if (bitmap) {
      image = bitmap;
      // The colour was preset to 0xFFFFFFFF, so another value means the handler chose a
      // transparent colour.
      if (color != 0xFFFFFFFF) {
        mask = GetImageMask(*bitmap, true, color);
        transparency = GifTransparency;
      } else if (transparency == CornerTransparency) {
        mask = GetImageMask(*bitmap, false, 0);
      }
    }
  } else if (OnImageRequest) {
    TStream* stream = nullptr;
    OnImageRequest(sender, name, stream);
    // PendingImageStream is a marker recognised by its address and is not read.
    if (stream && stream == PendingImageStream) {
      postponed = true;
      return nullptr;
    }
    // A handler that supplies no stream leaves the picture to be loaded from the file its expanded
    // name points to.
    if (!stream) {
      const std::string file = ExpandLinkName(Viewer, name);
      // Checks the size claimed by the header before the costly decoding. Nothing is charged yet;
      // that waits for the real size below.
      if (!PictureFits(FilePictureBytes(file), false)) return nullptr;
      image = LoadPictureFile(file, transparency, mask);
    } else if (stream->Size() > 0 && !PictureFits(StreamPictureBytes(*stream), false)) {
      return nullptr;
    } else if (stream->Size() > 0) {
      const ImageKind kind = ImageStreamType(*stream);
      if (kind == itGIF87 || kind == itGIF89) {
        bool singleFrame = false;
        stream->SetPosition(0);
        TGIFImage* gif = LoadGifFromStream(singleFrame, *stream);
        image = FromGif(gif, singleFrame, transparency, mask);
      }
      // Also reached by a GIF that its own loader did not deliver.
      if (!image) image = LoadImageFromStream(stream, transparency, mask);
    }
  } else {
    if (!PictureFits(FilePictureBytes(name), false)) return nullptr;
    image = LoadPictureFile(name, transparency, mask);
  }
  // Now the decoded picture and its mask are counted and charged. Bitmaps from OnBitmapRequest are
  // exempt.
  if (image && !OnBitmapRequest && !PictureFits(PictureBytes(image) + PictureBytes(mask), true)) {
    // Past the budget the picture shows as missing.
    delete image;
    delete mask;
    mask = nullptr;
    return nullptr;
  }
  if (image) FetchIntoCache(key, image, mask, transparency, owned);
  return image;
}

// Sizes of 0 or less, meaning unknown, pass. With a cache, the cache is asked to make room and
// take has no effect; without one, the page counts its own bytes. With a budget of 100 and 60
// used, 40 more fit but 50 do not.
bool TSectionList::PictureFits(int64_t bytes, bool take) {
  if (bytes <= 0) return true;
  if (ImageCache) return ImageCache->MakeRoom(bytes);
  if (FOwnPictureBytes + bytes > PictureBudget) return false;
  if (take) FOwnPictureBytes += bytes;
  return true;
}

void TSectionList::LoadBackgroundImage() {
  if (!ShowImages || BackgroundFetched || BackgroundImageName.empty() || BackgroundImage) return;
  // Without handlers FetchImage opens the name as a file path, so it is expanded here. The stored
  // name changes too, which keeps ClearDocument's key equal to the one used for fetching.
  if (!OnBitmapRequest && !OnImageRequest) BackgroundImageName = ExpandLinkName(Viewer, BackgroundImageName);
  ImageTransparency transparency = NoTransparency;
  TBitmap* mask = nullptr;
  bool fromCache = false, postponed = false, owned = false;
  TObject* image = FetchImage(BackgroundImageName, transparency, mask, fromCache, postponed, owned);
  if (owned) {
    // The background has nowhere to keep a picture of its own: it goes without one.
    delete image;
    delete mask;
    image = nullptr;
  }
  if (auto* gif = dynamic_cast<TGIFImage*>(image)) {
    BackgroundImage = gif->GetBitmap();
    // The GIF brings its own mask; the one from FetchImage serves plain pictures.
    BackgroundMask = gif->GetMask();
    if (gif->Animated && !IsPrintCopy) {
      BackgroundGif = gif;
      AnimatedImages->Add(gif);
      gif->SetAnimate(true);
    }
  } else if (image) {
    BackgroundImage = image;
    BackgroundMask = mask;
  } else if (postponed) {
    // The root itself is stored beside the name, marking the background as what waits for this
    // picture.
    PendingImages->AddObject(BackgroundImageName, this);
  }
  // Set after a failure too, so a missing background is not requested again until a new name is
  // set.
  BackgroundFetched = true;
}

// Searches from the end for the last section that starts at or above y: with tops 0, 120 and 300,
// y = 250 finds the second, at index 1. If none does, the result is null and the two outputs stay
// untouched.
TSectionBase* TSectionList::SectionAtY(int32_t y, int32_t& sectionY, int32_t& index) {
  for (int32_t i = PositionList->Count() - 1; i >= 0; --i) {
    auto* section = static_cast<TSectionBase*>(PositionList->Items(i));
    const int32_t top = section->GetYPosition();
    if (top <= y) {
      sectionY = top;
      index = i;
      return section;
    }
  }
  return nullptr;
}

// Collects one entry per form, in the order of Forms. The caller owns the list and gets null for a
// page without forms.
TFreeList* TSectionList::SaveFormData() {
  if (Forms->Count() == 0) return nullptr;
  auto* list = new TFreeList;
  for (int32_t i = 0; i < Forms->Count(); ++i) list->Add(static_cast<ThtmlForm*>(Forms->Items(i))->GetFormData());
  return list;
}

int32_t TSectionList::SourceToDocPos(int32_t sourcePosition) {
  const int32_t p = TCellBasic::SourceToDocPos(sourcePosition, false);
  // A source position that no cell knows maps to the end of the document.
  return p >= 0 ? p : PositionCount;
}

// A position at or past the end is measured at the last one and moved 15 to the right: of 100
// positions, 100 is looked up as 99.
bool TSectionList::PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y) {
  const bool past = position >= PositionCount;
  if (past) position = PositionCount - 1;
  const bool found = TCellBasic::PositionToPoint(canvas, position, x, y);
  if (found && past) x += 15;
  return found;
}

// Queues an image during the cells' paint. The arguments are used later by PaintDeferredImages, so
// the canvas and the objects must stay alive until then.
void TSectionList::AddDeferredImage(TImageObj* image, TCanvas* canvas, int32_t x, int32_t y, int32_t baselineY,
                                    TFontObj* run) {
  auto* rec = new TImageRec;
  rec->Image = image;
  rec->Canvas = canvas;
  rec->X = x;
  rec->Y = y;
  rec->BaselineY = baselineY;
  rec->FontRun = run;
  DrawList->Add(rec);
}

// Draws in the order of queuing, so a later image covers an earlier one where they overlap.
void TSectionList::PaintDeferredImages() {
  for (int32_t i = 0; i < DrawList->Count(); ++i) {
    auto* rec = static_cast<TImageRec*>(DrawList->Items(i));
    rec->Image->DrawInFlow(rec->Canvas, rec->X, rec->Y, rec->BaselineY, rec->FontRun);
  }
}

// Called at both ends of an inline element: the start adds a record and the end fills in its
// EndSource, matched by the properties' Serial.
void TSectionList::UpdateInlineBorder(int32_t sourcePosition, TProperties* properties, bool start) {
  if (start) {
    auto* rec = new InlineRec;
    rec->StartSource = sourcePosition;
    rec->Serial = properties->Serial;
    // Open until its end tag is read; an element never closed keeps its border to the end.
    rec->EndSource = 999999;
    TBoxValues box = properties->GetBoxValues();
    int32_t autoCount = 0;
    MarginsToPixels(box, 200, 200, properties->EmSize, properties->ExSize, rec->Box, autoCount);
    InlineList->Add(rec);
    return;
  }
  // Searched from the newest record back, as the element being closed was most likely opened
  // recently. An end without a matching record changes nothing.
  for (int32_t i = InlineList->Count() - 1; i >= 0; --i) {
    InlineRec* rec = InlineList->Rec(i);
    if (rec->Serial == properties->Serial) {
      rec->EndSource = sourcePosition;
      return;
    }
  }
}

// ---- contract: the root and its cells ----

THtmlPageView* Viewer(TSectionList* document) { return document->Viewer; }
TCellBasic* DocumentCell(TSectionList* document) { return document; }
TStyleList* StyleList(TSectionList* document) { return document->StyleList; }
TIDNameList* IDNameList(TSectionList* document) { return document->IDNameList; }
TList* LinkFonts(TSectionList* document) { return document->LinkFonts; }
void AddImageMap(TSectionList* document, TMapItem* map) { document->MapList->Add(map); }
void RemovePanel(TSectionList* document, TPanelObj* panel) { document->Panels->Remove(panel); }
int32_t ProgressBase(TSectionList* document) { return document->ProgressBase; }
TScriptEvent OnScript(TSectionList* document) { return document->OnScript; }
void SetNoLinkTabStops(TSectionList* document, bool value) { document->NoLinkTabStops = value; }
void SetOverLinksActive(TSectionList* document, bool value) { document->OverLinksActive = value; }
void ClearControlLists(TSectionList* document) { document->ClearControlLists(); }
void UpdateInlineBorder(TSectionList* document, int32_t sourcePosition, TProperties* properties, bool start) {
  document->UpdateInlineBorder(sourcePosition, properties, start);
}

// Goes from source offset to document position to point. A position that cannot be found gives 0,
// the same answer as the top of the page.
int32_t SourcePositionToY(TSectionList* document, int32_t sourcePosition) {
  const int32_t position = document->SourceToDocPos(sourcePosition);
  int32_t x = 0, y = 0;
  return document->PositionToPoint(nullptr, position, x, y) ? y : 0;
}

bool DocumentPrinting(TSectionList* document) { return document->Printing; }
uint32_t DocumentBackground(TSectionList* document) { return document->Background; }
bool DocumentPrintMonochromeBlack(TSectionList* document) { return document->PrintMonochromeBlack; }

// ---- helpers of the model's files ----

void EnsureFontSizes(TProperties* properties) {
  // GetFont is called for its side effect of filling in the font sizes, and the font it hands out
  // is freed at once. A zero EmSize means that has not happened yet.
  if (properties->EmSize == 0) delete properties->GetFont();
}

// Leaves text unchanged when the attribute or the whole list is absent, so a caller can set a
// default beforehand.
bool AttributeText(TAttributeList* attributes, uint8_t symbol, std::string& text) {
  TAttribute* attribute = nullptr;
  if (!attributes || !attributes->Find(symbol, attribute)) return false;
  text = attribute->Text;
  return true;
}
