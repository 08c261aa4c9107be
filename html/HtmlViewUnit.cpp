/*
 * Shows a document in a window: a file is read, parsed into FDocument, laid out, fitted with
 * scroll bars and painted, and mouse and keys become scrolling, selecting and following links.
 * Loads go through LoadDocument and ReadAndShow; FProcessing holds off a second load and
 * FLayingOut holds off painting meanwhile. The paint panel draws through the viewer and hands it
 * the mouse, and the vertical bar keeps the 32-bit position that the document's scroll offset must
 * match. Followed links and form submissions are posted to the viewer's window, so that they run
 * after the handler that caused them.
 */
#include "html/HtmlViewUnit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

#include "html/GdiPlusBinding.h"
#include "html/HtmlParser/HtmlParserBody.h"
#include "html/HtmlParser/HtmlParserState.h"
#include "html/HtmlParser/HtmlParserText.h"
#include "html/HtmlPrintJob.h"
#include "html/HtmlSections/HtmlFontObj.h"
#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlSections/HtmlFormControls.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/UrlHelpers.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/ScopeExit.h"
#include "platform/runtime/Steps.h"
#include "platform/runtime/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/Unicode.h"
#include "platform/user/StdControls.h"

// ---- what the parser and the document ask of the viewer ----

TObject* AsSender(THtmlPageView* viewer) { return viewer; }
// This function and those after it accept a null viewer: they then do nothing or give a fixed
// answer.
void ReportProgress(THtmlPageView* viewer, int32_t PercentDone) {
  if (viewer) viewer->ReportProgress(PercentDone);
}
void SetDocumentCodePage(THtmlPageView* viewer, int32_t codePage) {
  if (viewer) viewer->DocumentCodePage = codePage;
}
std::string ExpandLinkName(THtmlPageView* viewer, const std::string& link) {
  return viewer ? viewer->ExpandLinkName(link) : link;
}
// Without a viewer the answers are 10 and 5, the same numbers the property table gives as defaults
// for MarginWidth and MarginHeight.
int32_t MarginWidth(THtmlPageView* viewer) { return viewer ? viewer->MarginWidth() : 10; }
int32_t MarginHeight(THtmlPageView* viewer) { return viewer ? viewer->MarginHeight() : 5; }
TObjectTagEvent OnObjectTag(THtmlPageView* viewer) { return viewer ? viewer->OnObjectTag : TObjectTagEvent{}; }
TGetStreamEvent OnhtStreamRequest(THtmlPageView* viewer) {
  return viewer ? viewer->OnhtStreamRequest : TGetStreamEvent{};
}
// Takes over Results: the viewer keeps it until the submission is delivered, and without a viewer
// it is deleted here.
void QueueFormSubmit(THtmlPageView* Sender, const std::string& Action, const std::string& Target,
                     const std::string& EncType, const std::string& Method, TStringList* Results) {
  if (Sender)
    Sender->QueueFormSubmit(Action, Target, EncType, Method, Results);
  else
    delete Results;
}
void ScrollIntoView(THtmlPageView* viewer, TObject* focused) {
  if (viewer) viewer->ScrollIntoView(focused);
}
void FormControlMouseMove(THtmlPageView* viewer, TFormControlObj* control, uint32_t shift, int32_t X, int32_t Y) {
  if (viewer) viewer->FormControlMouseMove(control, static_cast<TShiftState>(shift), X, Y);
}
void KeyDownHandler(THtmlPageView* viewer, uint16_t& key, uint32_t shift) {
  if (viewer) viewer->KeyDownHandler(key, static_cast<TShiftState>(shift));
}
std::u16string TextBetween(THtmlPageView* viewer, int32_t first, int32_t last) {
  return viewer ? viewer->TextBetween(first, last) : std::u16string();
}
// Only the URL is used; it takes the same queue as a link clicked with the mouse.
void PostLinkAction(THtmlPageView* viewer, const std::string& url, const std::string&, const std::string&,
                    const std::u16string&) {
  if (viewer) viewer->QueueLinkAction(url);
}

namespace {

constexpr UINT kFormSubmitMessage = WM_USER + 100;
constexpr UINT kLinkActionMessage = WM_USER + 103;
// One line of scrolling for the arrow keys, the wheel and the vertical bar. MoveTo shifts the
// pixels on screen only for a step of exactly kLineStep.
constexpr int32_t kLineStep = 16, kColumnStep = 15;
// Pan mode and the drag past an edge step the page every 100 ms; pan mode moves only once the
// mouse is more than 20 pixels from where it started.
constexpr uint32_t kAutoScrollInterval = 100;
constexpr int32_t kPanDeadZone = 20;

bool HasScheme(const std::string& link) {
  const size_t at = link.find("://");
  return at != std::string::npos && at >= 1;
}

// Changes single bytes A to Z and nothing else, so UTF-8 text stays whole and positions stay the
// same. MetaSeen depends on that when it finds a place in the lowered copy and cuts the original
// there.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The extension of a link's file part: "#" and what follows it do not count.
std::string LinkExtension(const std::string& name) {
  const std::string file = name.substr(0, name.find('#'));
  const size_t dot = file.find_last_of('.');
  const size_t slash = file.find_last_of("/\\");
  // A dot in a folder name is no extension: "a.b/readme" gives an empty result, while
  // "x/Page.HTM#top" gives ".htm".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return LowerAscii(file.substr(dot));
}

// What a followed link to a file with this extension shows; the first five characters decide
// (".htmlx" is ".html", ".htmx" is nothing).
enum class TLinkKind { Page, Picture, Nothing };
// ".txt" is Nothing here, so a link to a text file is not followed, although LoadFromFile can show
// one.
TLinkKind LinkKindOf(const std::string& ext) {
  const std::string head = ext.substr(0, 5);
  if (head == ".htm" || head == ".html") return TLinkKind::Page;
  if (head == ".bmp" || head == ".gif" || head == ".jpg" || head == ".jpeg" || head == ".png")
    return TLinkKind::Picture;
  return TLinkKind::Nothing;
}

// HTML for a picture page: the name's markup characters escaped.
std::string PicturePage(const std::string& file) {
  // Building a new string character by character keeps the "&" of an inserted entity from being
  // escaped again.
  std::string escaped;
  for (char c : file) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return "<img src=\"" + escaped + "\">";
}

// Everything from 192 up counts as part of a word, whether it is a letter or not. That covers
// accented Latin and other scripts without a table, but leaves out the no-break space at 160.
bool IsWordChar(char16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 192;
}

}  // namespace

// ---- the paint panel ----

TPaintPanel::TPaintPanel(TComponent* owner, THtmlPageView* viewer) : TCustomControl(owner), FViewer(viewer) {
  // Double clicks reach WndProc, which turns them into selecting a word.
  ControlStyle = ControlStyle | csDoubleClicks;
  SetTabStop(false);
}

void TPaintPanel::Paint() {
  // A paint during layout would walk a half-built document, so it is dropped; ReadAndShow
  // invalidates the panel when it is done. FPainting stops a paint that is started from within
  // another one.
  if (FViewer->FLayingOut || FPainting) return;
  FPainting = true;
  // Clears the flag on the early return below and when painting raises, or the panel would stay
  // blank from then on.
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } done{FPainting};
  TRect r{};
  GetClipBox(Canvas()->Handle(), &r);
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The clip rectangle only, off-screen, then one blit.
  const int32_t width = r.right - r.left, height = r.bottom - r.top;
  // The bitmap is kept between paints and only grows, so its pixels beyond width and height may be
  // from an earlier paint; the blit at the end takes just the part drawn now.
  FOffscreen.SetPixelFormat(pf32bit);
  if (width > FOffscreen.Width() || height > FOffscreen.Height())
    FOffscreen.SetSize(std::max(width, FOffscreen.Width()), std::max(height, FOffscreen.Height()));
  TMemoryDC dc;
  TSelectedObject pixels(dc, FOffscreen.Handle());
  TCanvas canvas;
  canvas.SetHandle(dc);
  // Takes the device context out of the canvas before dc itself is destroyed, as locals go in
  // reverse order.
  TScopeExit letGo([&canvas] { canvas.SetHandle(nullptr); });
  // Moves the origin so that the document can draw in panel coordinates: the panel's point
  // (r.left, r.top) lands on the bitmap's first pixel.
  SetWindowOrgEx(dc, r.left, r.top, nullptr);
  FViewer->PaintDocument(&canvas, r);
  // The origin must be back at 0 before the blit, because its source coordinates go through the
  // same mapping.
  SetWindowOrgEx(dc, 0, 0, nullptr);
  BitBlt(Canvas()->Handle(), r.left, r.top, width, height, dc, 0, 0, SRCCOPY);
}

void TPaintPanel::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_ERASEBKGND:
      // Says the background is erased without doing it: Paint covers the whole clip rectangle, so
      // erasing first would only flicker.
      message.Result = 1;
      return;
    case WM_LBUTTONDBLCLK:
      // The message does not go on to the base class, so a double click runs SelectWordAt in place
      // of MouseDownHandler.
      FViewer->SelectWordAt(GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam),
                            MouseShiftState(message.WParam));
      message.Result = 0;
      return;
    case WM_MOUSEWHEEL:
      // Sent to the viewer, so that the wheel scrolls the page when the mouse message arrives at
      // the panel.
      FViewer->WndProc(message);
      return;
    case WM_CAPTURECHANGED:
      // Another window took the mouse: pan mode and auto-scroll end.
      if (message.LParam != 0 && reinterpret_cast<HWND>(message.LParam) != Handle()) FViewer->EndPan();
      TCustomControl::WndProc(message);
      return;
    case WM_CANCELMODE:
      FViewer->EndPan();
      TCustomControl::WndProc(message);
      return;
    default:
      TCustomControl::WndProc(message);
  }
}

void TPaintPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // The panel keeps the mouse while a button is down, so that a drag past its edge goes on
  // reaching it.
  if (HandleAllocated() && GetCapture() != Handle()) SetCapture(Handle());
  TCustomControl::MouseDown(button, shift, x, y);
  FViewer->MouseDownHandler(button, shift, x, y);
}
void TPaintPanel::MouseMove(TShiftState shift, int x, int y) {
  TCustomControl::MouseMove(shift, x, y);
  FViewer->MouseMoveHandler(shift, x, y);
}
void TPaintPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  // Letting go of the mouse sends WM_CAPTURECHANGED with a null window, which WndProc does not
  // treat as a loss. So pan mode lives on after the middle button is released.
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  TCustomControl::MouseUp(button, shift, x, y);
  FViewer->MouseUpHandler(button, shift, x, y);
}

void TPaintPanel::DragOver(TObject* source, int x, int y, TDragState state, bool& accept) {
  if (!FViewer->OnDragOver) {
    TCustomControl::DragOver(source, x, y, state, accept);
    return;
  }
  // The drag counts as accepted unless the handler says otherwise.
  accept = true;
  FViewer->OnDragOver(FViewer, source, x, y, state, accept);
}

void TPaintPanel::DragDrop(TObject* source, int x, int y) {
  if (FViewer->OnDragDrop)
    FViewer->OnDragDrop(FViewer, source, x, y);
  else
    TCustomControl::DragDrop(source, x, y);
}

// ---- the viewer ----

THtmlPageView::THtmlPageView(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 150, 150);
  SetTabStop(true);
  TWinControl::SetCursor(crIBeam);
  FPaintPanel = new TPaintPanel(this, this);
  FPaintPanel->SetParent(this);
  FPaintPanel->SetBounds(1, 1, 148, 148);
  FPaintPanel->SetCursor(crIBeam);
  FVScrollBar = new T32ScrollBar(this);
  FVScrollBar->SetKind(sbVertical);
  FVScrollBar->SetSmallChange(kLineStep);
  FVScrollBar->SetVisible(false);
  FVScrollBar->SetTabStop(false);
  FVScrollBar->SetParent(this);
  // The default width of the vertical bar serves for both bars: it is also the height of the
  // horizontal one.
  FBarWidth = FVScrollBar->Width();
  FHScrollBar = new TScrollBar(this);
  FHScrollBar->SetKind(sbHorizontal);
  FHScrollBar->SetSmallChange(kColumnStep);
  FHScrollBar->SetVisible(false);
  FHScrollBar->SetTabStop(false);
  FHScrollBar->SetParent(this);
  // The horizontal bar reports through its scroll event, while the vertical one handles its own
  // message in T32ScrollBar::Dispatch to get beyond 16-bit positions.
  FHScrollBar->OnScroll = TScrollEvent::Bind<&THtmlPageView::HorzScrollChange>(this);
  FImageCache = std::make_unique<TStringBitmapList>();
  FImageCache->SetCacheCount(FImageCacheCount);
  FDocument = std::make_unique<TSectionList>(this, FPaintPanel);
  // The document borrows the cache; the destructor therefore frees the document first.
  FDocument->ImageCache = FImageCache.get();
  FDocument->OnFormSubmit = [](TObject*, const std::string&, const std::string&, const std::string&, const std::string&,
                               TStringList*) {};
  FHoverTimer = new TTimer(this);
  FHoverTimer->SetEnabled(false);
  FHoverTimer->SetInterval(200);
  FHoverTimer->OnTimer = TNotifyEvent::Bind<&THtmlPageView::HoverTimerTick>(this);
  FAutoScrollTimer = new TTimer(this);
  FAutoScrollTimer->SetEnabled(false);
  FAutoScrollTimer->SetInterval(kAutoScrollInterval);
  FAutoScrollTimer->OnTimer = TNotifyEvent::Bind<&THtmlPageView::AutoScrollTick>(this);
  PrepareNewDocument();
  // While this flag is set, Resize and several setters leave out layout and scroll bars, since
  // parts of the viewer may not exist yet.
  FConstructing = false;
}

THtmlPageView::~THtmlPageView() {
  // The timers stop first, so that no tick comes while the document is going. The document goes
  // before the image cache it points to.
  FHoverTimer->SetEnabled(false);
  FAutoScrollTimer->SetEnabled(false);
  FDocument.reset();
  FImageCache.reset();
}

void THtmlPageView::ReportProgress(int32_t percentDone) {
  if (OnProgress) OnProgress(this, psRunning, percentDone);
}

void THtmlPageView::MarkProcessing(bool value) {
  // OnProcessing is raised on a change only. FProcessing already has the new value when the
  // handler runs, so a load started from the "off" call is let through.
  if (value == FProcessing) return;
  FProcessing = value;
  if (OnProcessing) OnProcessing(this, value);
}

// ---- loading ----

void THtmlPageView::LoadFromFile(const std::string& FileName) {
  // A load asked for while another one runs is ignored without an error; the check is the same in
  // the other load calls.
  if (FProcessing || FileName.empty()) return;
  // A link's "\" is read as "/".
  std::string name = FileName;
  std::replace(name.begin(), name.end(), '\\', '/');
  const uint8_t kind = LowerAscii(LinkExtension(name)) == ".txt" ? 1 : 0;
  // What the history needs about the page being left has to be taken before the load, which
  // overwrites these fields, the layout and the form controls.
  const std::string oldFile = FCurrentFile, oldTitle = FDocTitle;
  const TTopPosition oldTop = EncodedTopPosition();
  const uint8_t oldKind = FCurrentKind;
  std::unique_ptr<TFreeList> formValues(SaveFormData());
  LoadDocument(name, kind);
  // The entry is made only when another file or kind is shown, so loading the same file again adds
  // nothing. If the load raises, this line is not reached and formValues frees the saved values.
  if (FCurrentFile != oldFile || FCurrentKind != oldKind)
    AddHistoryEntry(oldFile, oldTitle, oldKind, formValues.release(), oldTop);
}

void THtmlPageView::ShowImageFile(const std::string& FileName) {
  if (FProcessing || FileName.empty()) return;
  const std::string oldFile = FCurrentFile, oldTitle = FDocTitle;
  const TTopPosition oldTop = EncodedTopPosition();
  const uint8_t oldKind = FCurrentKind;
  std::unique_ptr<TFreeList> formValues(SaveFormData());
  // Kind 2 makes ReadAndShow build a page around the picture instead of reading the file as text.
  LoadDocument(FileName, 2);
  if (FCurrentFile != oldFile || FCurrentKind != oldKind)
    AddHistoryEntry(oldFile, oldTitle, oldKind, formValues.release(), oldTop);
}

void THtmlPageView::LoadTextFile(const std::string& FileName) {
  if (FProcessing || FileName.empty()) return;
  // Unlike the two calls above, this one makes no history entry.
  LoadDocument(FileName, 1);
}

TFreeList* THtmlPageView::SaveFormData() { return FDocument ? FDocument->SaveFormData() : nullptr; }

void THtmlPageView::LoadDocument(const std::string& name, uint8_t kind) {
  // A name is cut at "#" only when the whole name is no existing file.
  std::string file = name, fragment;
  bool hasFragment = false;
  const size_t hash = name.find('#');
  if (hash != std::string::npos && !FileExists(name)) {
    // For "a.htm#top" with no file of that full name, "a.htm" is loaded and "top" is looked up in
    // it. An existing file called "a#b.htm" is opened under its full name.
    file = name.substr(0, hash);
    fragment = name.substr(hash + 1);
    hasFragment = true;
  }
  const TCursor cursor = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  // Cleared so that only a refresh found in this page can fire at the end; MetaSeen sets it during
  // the parse.
  FMetaRefreshDelay = 0;
  // The end of a load calls the user's handlers, which may raise: it runs as steps of its own,
  // not from a destructor, and the first failure passes on once the viewer is out of Processing.
  TSteps steps;
  steps.Run([&] {
    MarkProcessing(true);
    // Checked before ReadAndShow touches anything, so a missing file leaves the page shown so far
    // in place.
    if (!FileExists(file)) throw EInOutError("Can't locate file: " + file);
    ReadAndShow(file, kind, hasFragment ? fragment : std::string());
  });
  Screen->SetCursor(cursor);
  // The ending progress is reported after a failed load as well.
  steps.Run([&] {
    if (OnProgress) OnProgress(this, psEnding, 100);
  });
  steps.Run([&] { MarkProcessing(false); });
  steps.PassOn();
  // Raised last, with Processing off, so that the handler can load the next page itself. A load
  // that failed passes its error on one line earlier and raises no refresh.
  if (FMetaRefreshDelay > 0 && OnMetaRefresh) OnMetaRefresh(this, FMetaRefreshDelay, FMetaRefreshUrl);
}

void THtmlPageView::ReadAndShow(const std::string& file, uint8_t kind, const std::string& fragment) {
  if (OnProgress) OnProgress(this, psStarting, 0);
  // From here to the end of the method the panel does not paint.
  FLayingOut = true;
  // The hovered link belongs to the page that is going, so neither the timer nor FHotSpot may
  // outlive it.
  FHoverTimer->SetEnabled(false);
  FHotSpot.clear();
  // Clearing the old page (whose panels' handlers may raise), reading and parsing, then the
  // steps that always follow them; the first failure passes on once the viewer is in order again.
  TSteps steps;
  steps.Run([&] { PrepareNewDocument(); });
  FDocument->ProgressBase = 75;
  FSelAnchor = -1;
  FCaretPosition = 0;
  // Kept to tell a reload from a new page when the view is placed at the end.
  const std::string oldFile = FCurrentFile;
  FCurrentFile = ExpandFileName(file);
  FCurrentKind = kind;
  steps.Run([&] {
    // The parser's fields last from one parse to the next. Without clearing them, a page with no
    // title or base of its own, or a text page, would take those of the page before in FinishLoad.
    Parser().Title.clear();
    Parser().BaseUrl.clear();
    Parser().BaseTarget.clear();
    FDocumentSource.clear();
    // A picture page has no source text: FDocumentSource stays empty and the bitmap is loaded by
    // way of the page built below.
    if (kind != 2) {
      TFileStream stream(file, fmOpenRead | fmShareDenyWrite);
      FDocumentSource.resize(static_cast<size_t>(stream.Size()));
      if (!FDocumentSource.empty())
        stream.ReadBuffer(FDocumentSource.data(), static_cast<int32_t>(FDocumentSource.size()));
    }
    if (OnParseBegin) OnParseBegin(this, FDocumentSource);
    if (kind == 0) {
      // Any sound of the page before stops.
      if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
      ParseHtmlDocument(FDocumentSource, FDocument.get(), OnLink, TMetaType::Bind<&THtmlPageView::MetaSeen>(this), this,
                        OnSoundRequest, OnInclude);
    } else if (kind == 1) {
      ParseTextDocument(FDocumentSource, FDocument.get());
    } else {
      // The viewer's link, meta, sound and include handlers are not passed, as this little page is
      // made here and not by the user.
      ParseHtmlDocument(PicturePage(FCurrentFile), FDocument.get(), {}, {}, this, {}, {});
    }
  });
  // Runs even when reading or parsing raised, so that whatever did get into the document has a
  // layout and the scroll bars fit it.
  steps.Run([&] { FinishLoad(); });
  MarkVisitedLinks();
  // A name that is found has already scrolled the view. Otherwise a new page starts at its top
  // left, and the same file loaded again keeps its place, clamped to the new height.
  if (!(!fragment.empty() && PositionTo(fragment)) && FCurrentFile != oldFile) {
    ScrollToY(0);
    FHScrollBar->SetPosition(0);
  } else if (FCurrentFile == oldFile) {
    ScrollToY(TopY());
  }
  // Must come before the panel next paints, or that paint would be dropped.
  FLayingOut = false;
  FPaintPanel->Invalidate();
  steps.PassOn();
}

void THtmlPageView::FinishLoad() {
  FDocTitle = Parser().Title;
  FBaseUrl = Parser().BaseUrl;
  FBaseTarget = Parser().BaseTarget;
  // The handler runs before the layout, when title and base are known but no heights are.
  if (OnParseEnd) OnParseEnd(this);
  try {
    FDocument->LoadBackgroundImage();
    LayoutDocument();
  } catch (...) {
    // Nothing half laid out is shown or hit-tested. The layout's failure is the one passed on.
    const std::exception_ptr failure = std::current_exception();
    TSteps steps;
    // Clearing may raise too. That second failure stays in these steps, and the one caught above
    // is thrown on.
    steps.Run([&] { FDocument->ClearDocument(); });
    // With no extent left, AdjustScrollBars hides the bars, unless htShowVScroll keeps the
    // vertical one.
    FDocHeight = FDocWidth = 0;
    AdjustScrollBars();
    std::rethrow_exception(failure);
  }
}

void THtmlPageView::PrepareNewDocument() {
  // A link's tab stop or a form control of the page going with it hands the focus to the viewer,
  // so that the keys go on scrolling the next page.
  if (FPaintPanel->HandleAllocated() && IsChild(FPaintPanel->Handle(), GetFocus()) && CanFocus()) SetFocus();
  // The old page's panel handlers may raise: the new document is made ready all the same.
  TSteps steps;
  steps.Run([&] { FDocument->ClearDocument(); });
  FImageCache->PurgeCache();
  // The viewer's settings are given to the document anew for each page. Colours go through
  // ColorToRGB, so a system colour is resolved at this moment.
  TDocumentDefaults defaults;
  defaults.FontName = FDefFontName;
  defaults.PreFontName = FDefPreFontName;
  defaults.MarginWidth = FMarginWidth;
  defaults.MarginHeight = FMarginHeight;
  defaults.CharSet = static_cast<uint8_t>(FCharSet);
  defaults.LinkUnderline = (FOptions & htNoLinkUnderline) == 0;
  defaults.OverLinksActive = (FOptions & htOverLinksActive) != 0;
  defaults.Background = ColorToRGB(FDefBackground);
  defaults.OverLinkColor = ColorToRGB(FDefOverLinkColor);
  defaults.VisitedLinkColor = ColorToRGB(FDefVisitedLinkColor);
  defaults.HotSpotColor = ColorToRGB(FDefHotSpotColor);
  defaults.FontColor = ColorToRGB(FDefFontColor);
  defaults.FontSize = FDefFontSize;
  FDocument->SetDefaults(defaults);
  // htPrintBackground prints table backgrounds as well as the page's own; htPrintTableBackground
  // leaves the page's out. SethtOptions repeats these lines and has to stay in step with them.
  FDocument->PrintBackgrounds = (FOptions & (htPrintTableBackground | htPrintBackground)) != 0;
  FDocument->PrintDocumentBackground = (FOptions & htPrintBackground) != 0;
  FDocument->PrintMonochromeBlack = (FOptions & htPrintMonochromeBlack) != 0;
  FDocument->ShowDummyCaret = (FOptions & htShowDummyCaret) != 0;
  // -1 at both ends means no selection.
  FDocument->SelectionStart = FDocument->SelectionEnd = -1;
  steps.PassOn();
}

// Leaves a viewer with no page, but does not touch FCurrentFile or the history.
void THtmlPageView::EmptyDocument() {
  if (FProcessing) return;
  FHoverTimer->SetEnabled(false);
  TSteps steps;
  steps.Run([&] { PrepareNewDocument(); });
  FImageCache->Clear();
  FBaseUrl.clear();
  FBaseTarget.clear();
  FDocTitle.clear();
  FDocumentSource.clear();
  FDocHeight = FDocWidth = 0;
  // An empty range, set without going through SetPosition32, so no change event is raised.
  FVScrollBar->SetParams(0, FVScrollBar->Page32(), 0, 0);
  FVScrollBar->SetVisible(false);
  FHScrollBar->SetVisible(false);
  FSelAnchor = -1;
  FCaretPosition = 0;
  Invalidate();
  FPaintPanel->Invalidate();
  steps.Run([&] {
    // The same call with an empty name that an HTML load makes to stop the sound of the page
    // before.
    if (OnSoundRequest) OnSoundRequest(this, "", 0, true);
  });
  steps.PassOn();
}

void THtmlPageView::MetaSeen(TObject*, const std::string& httpEq, const std::string& name, const std::string& content) {
  if (OnMeta) OnMeta(this, httpEq, name, content);
  // Without a handler for the refresh nothing is noted, so LoadDocument sees a delay of 0.
  if (!OnMetaRefresh || !SameText(httpEq, "refresh")) return;
  // For "5; url=next.htm" the number is "5" and the URL "next.htm". With no semicolon the whole
  // content is the number, and the URL is empty.
  const size_t semicolon = content.find(';');
  const std::string number = Trim(content.substr(0, semicolon));
  int32_t delay = -1;
  // Digits only: "-1" or "1.5" leaves the delay at -1 and the tag is ignored. More than nine
  // digits are capped instead of converted, because std::stoi throws when the number does not fit.
  if (!number.empty() && std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    delay = number.size() > 9 ? 999999999 : std::stoi(number);
  if (delay < 0) return;
  const std::string lower = LowerAscii(content);
  const size_t url = lower.find("url=");
  FMetaRefreshUrl = url == std::string::npos ? "" : content.substr(url + 4);
  // A delay of 0 is raised to 1, since 0 means "no refresh" to LoadDocument.
  FMetaRefreshDelay = std::max(1, delay);
}

std::string THtmlPageView::ExpandLinkName(const std::string& Link) const {
  // Links with another scheme than file come back unchanged; the rest become full paths with
  // forward slashes.
  if (HasScheme(Link) && LowerAscii(Link).find("file://") == std::string::npos) return Link;
  std::string name = UrlToDosPath(Trim(Link), FServerRoot);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty()) return name;
  if (name[0] == '/') return ExpandFileName(name);
  // A relative link starts from the folder of the page's base, or of the shown file when it names
  // none. From "/docs/a/index.htm" the link "../b.htm" gives "/docs/b.htm".
  std::string base = FBaseUrl.empty() ? FCurrentFile : FileUrlToPath(FBaseUrl);
  std::replace(base.begin(), base.end(), '\\', '/');
  const size_t slash = base.find_last_of('/');
  // What follows the last slash is dropped, so a base that means a folder has to end in one:
  // "/docs/a" counts as a file in "/docs/". Without a slash the current directory serves.
  const std::string folder = slash == std::string::npos ? GetCurrentDir() + "/" : base.substr(0, slash + 1);
  return ExpandFileName(folder + name);
}

// ---- layout and scroll bars ----

TCanvas* THtmlPageView::MeasureCanvas() {
  if (!FMeasure) {
    FMeasure = std::make_unique<TBitmap>();
    FMeasure->SetPixelFormat(pf32bit);
    FMeasure->SetSize(1, 1);
  }
  return FMeasure->Canvas();
}

int32_t THtmlPageView::LayoutAt(int32_t width) {
  // The layout hands the page's width back through FDocWidth, which starts at 0 for each try so
  // that an earlier, wider result does not stay.
  FDocWidth = 0;
  int32_t position = 0;
  const int32_t b = FBorderStyle == htNone ? 0 : 1;
  TCanvas* canvas = MeasureCanvas();
  FDocHeight =
      FDocument->Layout(canvas, 0, std::max(width, 1), std::max(ClientHeight() - 2 * b, 1), 0, FDocWidth, position);
  return FDocHeight;
}

void THtmlPageView::LayoutDocument() {
  // Layout places form controls and panels, which need a window to stand in.
  HandleNeeded();
  // ReadAndShow has the flag set already when it gets here, so the old value is put back and not
  // simply false. Painting then stays off until the whole load is over.
  const bool wasLayingOut = FLayingOut;
  FLayingOut = true;
  struct TBack {
    bool& Flag;
    bool Value;
    ~TBack() { Flag = Value; }
  } back{FLayingOut, wasLayingOut};
  const int32_t b = FBorderStyle == htNone ? 0 : 1;
  const int32_t w = Width() - 2 * b, h = Height() - 2 * b;
  // Asks whether a vertical bar is needed: the page is too tall, or, with both bars allowed, it is
  // so wide that the horizontal bar takes the height the page needed.
  auto testA = [&](int32_t lastWidth) {
    return FDocHeight > h || (FScrollBars == ssBoth && FDocHeight >= h - FBarWidth && FDocWidth > lastWidth);
  };
  // With no vertical bar possible the full width is the text's, and one layout is enough.
  if (FScrollBars == ssNone || FScrollBars == ssHorizontal) {
    LayoutAt(w);
  } else if ((FOptions & htShowVScroll) == 0 && FDocumentSource.size() < 10000) {
    // A short source is tried without the bar first. If it turns out too tall it is laid out again
    // narrower, and if that result would fit after all, a third time at full width.
    LayoutAt(w);
    if (testA(Width() - FBarWidth - 2 * b)) {
      LayoutAt(w - FBarWidth);
      if (!testA(Width() - 2 * b)) LayoutAt(w);
    }
  } else {
    // Long sources are taken to need the bar, and with htShowVScroll it is there anyway, so the
    // width without it is not tried.
    LayoutAt(w - FBarWidth);
  }
  AdjustScrollBars();
}

// Decides which bars show, then gives panel and bars their places. It does not lay the page out,
// which is why Resize can call it in the middle of a load.
void THtmlPageView::AdjustScrollBars() {
  // DocWidth is the page's whole width, however wide: the bar reaches its right edge.
  const int32_t b = FBorderStyle == htNone ? 0 : 1;
  const int32_t h = Height() - 2 * b, wd = Width() - 2 * b;
  const bool showV = (FOptions & htShowVScroll) != 0;
  bool vertical = false, horizontal = false;
  // Neither bar: none is allowed, or the page fits as it is and the vertical one need not stay
  // visible.
  if (FScrollBars == ssNone || (!showV && h >= FDocHeight && wd >= FDocWidth)) {
  } else if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
    // One bar can bring on the other. In an area of 800 by 600 with bars 16 wide, a page of 810 by
    // 590 needs the horizontal bar; that leaves a height of 584, so the vertical bar shows too.
    const bool needed =
        h <= FDocHeight || (FScrollBars == ssBoth && h - FBarWidth <= FDocHeight && wd - FBarWidth < FDocWidth);
    // The same the other way round: a page of 790 by 700 needs the vertical bar, which leaves 784
    // pixels, so the horizontal bar shows as well.
    horizontal = FScrollBars == ssBoth && (wd < FDocWidth || ((needed || showV) && wd - FBarWidth < FDocWidth));
    vertical = needed || showV;
  } else {
    horizontal = wd < FDocWidth;
  }
  // The width left of the vertical bar, border included.
  const int32_t outer =
      (vertical || (showV && (FScrollBars == ssVertical || FScrollBars == ssBoth))) ? Width() - FBarWidth : Width();
  const int32_t panelWidth = std::max(0, outer - 2 * b);
  const int32_t panelHeight = std::max(0, horizontal ? Height() - 2 * b - FBarWidth : Height() - 2 * b);
  FPaintPanel->SetBounds(b, b, panelWidth, panelHeight);
  FHScrollBar->SetVisible(horizontal);
  FHScrollBar->SetLargeChange(std::max(1, outer - 20));
  FHScrollBar->SetBounds(b, Height() - FBarWidth - b, std::max(0, outer - 2 * b), FBarWidth);
  // At least the visible width, so that Max less the panel's width, the furthest scroll position,
  // is not negative.
  FHScrollBar->SetMax(std::max(0, std::max(FDocWidth, outer - 2 * b)));
  FHScrollBar->SetPageSize(std::max(0, outer - 2 * b));
  FVScrollBar->SetBounds(Width() - FBarWidth - b, b, FBarWidth, panelHeight);
  // A page of scrolling keeps one line of the old view in sight.
  FVScrollBar->SetLargeChange(std::max(1, panelHeight - kLineStep));
  FVScrollBar->SetVisible(vertical);
  // With htShowVScroll the bar stays visible for a short page, but greyed.
  FVScrollBar->SetEnabled(!showV || h <= FDocHeight);
  // Windows lets a bar go up to its maximum less the page plus 1. For a page 1000 high in a panel
  // of 400 that is 1000 - 401 + 1 = 600, the same limit ScrollToY keeps.
  FVScrollBar->SetParams(FVScrollBar->Position32(), panelHeight + 1, 0, std::max(0, FDocHeight));
  UpdateBorder();
}

void THtmlPageView::Relayout() {
  if (FProcessing) return;
  WhileProcessing([this] {
    // Remembered as a section and an offset in it, not in pixels: at a new width the lines break
    // elsewhere, and the same text should still be at the top.
    const TTopPosition top = EncodedTopPosition();
    FDocument->ProgressBase = 0;
    LayoutDocument();
    ScrollToEncoded(top);
  });
}

void THtmlPageView::WhileProcessing(const std::function<void()>& work) {
  // OnProcessing may raise: Processing goes off as a step of its own, not in a destructor.
  TSteps steps;
  steps.Run([&] {
    MarkProcessing(true);
    work();
  });
  steps.Run([&] { MarkProcessing(false); });
  steps.PassOn();
}

void THtmlPageView::Resize() {
  TWinControl::Resize();
  if (FConstructing || !FDocument) return;
  // In the middle of a load only panel and bars are fitted; laying out the half-read page is not
  // tried.
  if (FProcessing) {
    AdjustScrollBars();
  } else {
    Relayout();
  }
  // The new height may put the old position out of range; ScrollToY clamps it and repaints.
  if (FDocHeight < FPaintPanel->Height())
    ScrollToY(0);
  else
    ScrollToY(TopY());
  ClampHorizontal();
}

void THtmlPageView::UpdateBorder() {
  // htFocused shows the line only while the viewer has the focus, htSingle whether it has or not.
  const bool single = (FFocused && FBorderStyle == htFocused) || FBorderStyle == htSingle;
  if (single == FBorderShown) return;
  FBorderShown = single;
  Invalidate();
}

// The control's own pixels are the 1-pixel ring around the paint panel: a line when the border
// shows, else the page's colour.
void THtmlPageView::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // The viewer's own paint fills its ring; it must not cover the panel's pixels that a scroll
  // moved instead of painting again.
  params.Style |= WS_CLIPCHILDREN;
}

void THtmlPageView::PaintWindow(HDC dc) {
  RECT r{0, 0, Width(), Height()};
  // There is no document while the viewer is being made or destroyed, so the button colour stands
  // in.
  const TOwnedObject<HBRUSH> fill(CreateSolidBrush(FDocument ? FDocument->Background : ColorToRGB(clBtnFace)));
  FillRect(dc, &r, fill);
  if (FBorderShown) {
    const TOwnedObject<HBRUSH> line(CreateSolidBrush(ColorToRGB(clWindowFrame)));
    FrameRect(dc, &r, line);
  }
}

void THtmlPageView::DoEnter() {
  TWinControl::DoEnter();
  FFocused = true;
  UpdateBorder();
}

void THtmlPageView::DoExit() {
  TWinControl::DoExit();
  // Pan mode would otherwise go on scrolling a viewer that no longer gets the keys to end it.
  EndPan();
  FFocused = false;
  UpdateBorder();
}

// ---- scrolling ----

int32_t THtmlPageView::TopY() const { return FVScrollBar->Position32(); }
int32_t THtmlPageView::HScrollPos() const { return FHScrollBar->Position(); }

void THtmlPageView::ScrollToY(int32_t y) {
  // For a page shorter than the panel the upper limit is negative, so 0 has to be applied last.
  y = std::max(std::min(y, FDocHeight - FPaintPanel->Height()), 0);
  FVScrollBar->SetPosition32(y);
  // The bar and the document each hold the scroll position; whoever moves one has to move the
  // other.
  FDocument->SetScrollY(y);
  FPaintPanel->Invalidate();
}

void THtmlPageView::SetTopY(int32_t y) {
  y = std::max(std::min(y, FDocHeight - FPaintPanel->Height()), 0);
  // Spares the repaint when the clamped position is the one shown, which ScrollToY itself does
  // not.
  if (y != TopY()) ScrollToY(y);
}

THtmlPageView::TTopPosition THtmlPageView::EncodedTopPosition() {
  TTopPosition result;
  result.Offset = TopY();
  // Without sections the offset is a plain pixel position, and Section keeps the value it starts
  // with.
  if (!FDocument || FDocument->Count() == 0) return result;
  int32_t sectionY = 0, index = 0;
  // With the top at 530 and section 7 starting at 500, the result is section 7 with an offset of
  // 30.
  if (FDocument->SectionAtY(TopY(), sectionY, index)) {
    result.Section = index;
    result.Offset = TopY() - sectionY;
  }
  return result;
}

void THtmlPageView::ScrollToEncoded(const TTopPosition& position) {
  if (position.Section < 0) {
    ScrollToY(position.Offset);
    return;
  }
  TList* list = FDocument->PositionList;
  // A section that is no longer there, after the file has changed for instance, leaves the view
  // where it is.
  if (!list || position.Section >= list->Count()) return;
  auto* section = static_cast<TSectionBase*>(list->Items(position.Section));
  ScrollToY(section->GetYPosition() + position.Offset);
}

void THtmlPageView::MoveTo(int32_t y, bool allowPixelMove) {
  const int32_t old = TopY();
  y = std::max(std::min(y, FDocHeight - FPaintPanel->Height()), 0);
  if (y == old) return;
  FVScrollBar->SetPosition32(y);
  FDocument->SetScrollY(y);
  // The quick way moves the pixels by exactly one line. A step cut short by the page's start or
  // end, say 10 pixels, has everything painted again, as do the callers that do not ask for it.
  if (allowPixelMove && std::abs(y - old) == kLineStep)
    ShiftPanel(old - y);
  else
    FPaintPanel->Invalidate();
}

void THtmlPageView::ShiftPanel(int32_t dy) {
  // A background fixed to the window does not move with the text: all of it is painted again.
  if (FBackgroundFixed || !FPaintPanel->HandleAllocated()) {
    FPaintPanel->Invalidate();
    return;
  }
  // The windows in view move with the pixels; those parked outside stay where they wait.
  const RECT view = FPaintPanel->ClientRect();
  // Moves the panel's pixels and its child windows together and marks the uncovered strip for
  // painting. A positive dy moves the picture down, which is scrolling up.
  ScrollWindowEx(FPaintPanel->Handle(), 0, dy, &view, nullptr, nullptr, nullptr,
                 SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
  FDocument->KeepPlacesInView();
  // Paints the strip at once, so that fast steps in a row do not pile up unpainted areas.
  FPaintPanel->Update();
}

// ---- the vertical bar ----

T32ScrollBar::T32ScrollBar(THtmlPageView* viewer) : TScrollBar(viewer), FViewer(viewer) {}

void T32ScrollBar::CreateWnd() {
  TScrollBar::CreateWnd();
  // A window just made knows nothing of the values set earlier, so they are handed over now.
  GiveToWindow();
}

void T32ScrollBar::GiveToWindow() {
  // Before the window exists the fields simply keep the values; CreateWnd passes them on later.
  if (!HandleAllocated()) return;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  // Without this Windows hides a bar that has nothing to scroll; with it the bar is disabled
  // instead.
  if (FViewer->htOptions() & htShowVScroll) info.fMask |= SIF_DISABLENOSCROLL;
  info.nMin = FMin32;
  info.nMax = FMax32;
  info.nPage = static_cast<UINT>(std::max(0, FPage32));
  info.nPos = FPosition32;
  SetScrollInfo(Handle(), SB_CTL, &info, TRUE);
}

void T32ScrollBar::SetParams(int32_t position, int32_t page, int32_t min, int32_t max) {
  // Sets everything in one go and, unlike SetPosition32, raises no OnChange.
  if (position == FPosition32 && page == FPage32 && min == FMin32 && max == FMax32) return;
  FPosition32 = position;
  FPage32 = page;
  FMin32 = min;
  FMax32 = max;
  GiveToWindow();
}

void T32ScrollBar::SetPosition32(int32_t value) {
  if (value == FPosition32) return;
  FPosition32 = value;
  GiveToWindow();
  if (OnChange) OnChange(this);
}

void T32ScrollBar::SetMax32(int32_t value) {
  FMax32 = value;
  GiveToWindow();
}

// Turns a scroll code into a position within the page but changes nothing itself.
int32_t T32ScrollBar::RequestedPosition(uint32_t code, int32_t trackPosition) const {
  int32_t position = FPosition32;
  // The thumb's place comes from the bar, not from the message, which has room for 16 bits only.
  if (code == SB_THUMBTRACK) {
    position = trackPosition;
  } else {
    switch (code & 0x7F) {
      case SB_LINEUP:
        position = FPosition32 - SmallChange();
        break;
      case SB_LINEDOWN:
        position = FPosition32 + SmallChange();
        break;
      case SB_PAGEUP:
        position = FPosition32 - LargeChange();
        break;
      case SB_PAGEDOWN:
        position = FPosition32 + LargeChange();
        break;
      case SB_TOP:
        position = 0;
        break;
      case SB_BOTTOM:
        position = FViewer->FDocHeight - FViewer->FPaintPanel->Height();
        break;
      // Codes such as the end of scrolling ask for nothing new: the position reached while
      // dragging stays.
      default:
        break;
    }
  }
  // The upper bound first, then 0 as the floor: a document shorter than the panel stays at 0.
  return std::max(std::min(position, FViewer->FDocHeight - FViewer->FPaintPanel->Height()), 0);
}

void T32ScrollBar::Dispatch(TMessage& message) {
  if (message.Msg != CN_VSCROLL) {
    TScrollBar::Dispatch(message);
    return;
  }
  const int32_t old = FPosition32;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  // If the bar cannot be asked, the current position stands in, so a thumb drag then moves
  // nothing.
  if (!HandleAllocated() || !GetScrollInfo(Handle(), SB_CTL, &info)) info.nTrackPos = FPosition32;
  const int32_t position = RequestedPosition(LOWORD(message.WParam), info.nTrackPos);
  SetPosition32(position);
  // The document must have its new offset before ShiftPanel, which paints the uncovered strip
  // right away.
  FViewer->FDocument->SetScrollY(position);
  if (old != position) FViewer->ShiftPanel(old - position);
  message.Result = 0;
}

void THtmlPageView::HorzScrollChange(TObject*, TScrollCode, int32_t& position) {
  // The bar takes the corrected value back through the reference. The last position puts the
  // page's right edge at the panel's.
  position = std::max(0, std::min(position, FHScrollBar->Max() - FPaintPanel->Width()));
  FPaintPanel->Invalidate();
}

void THtmlPageView::ClampHorizontal() {
  const int32_t limit = std::max(0, FHScrollBar->Max() - FPaintPanel->Width());
  // After a resize or a new layout the old position may lie beyond the page's right edge.
  if (FHScrollBar->Position() > limit) FHScrollBar->SetPosition(limit);
}

void THtmlPageView::KeyDown(WORD& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  KeyDownHandler(key, shift);
}

void THtmlPageView::KeyDownHandler(WORD& key, TShiftState shift) {
  // Keys with Shift, Ctrl or Alt held are left alone.
  if (shift != 0) return;
  // A key pressed in pan mode ends it and does nothing else.
  if (FPanScrolling) {
    EndPan();
    return;
  }
  const int32_t top = TopY();
  switch (key) {
    case VK_PRIOR:
      MoveTo(top - FVScrollBar->LargeChange(), false);
      break;
    case VK_NEXT:
      MoveTo(top + FVScrollBar->LargeChange(), false);
      break;
    case VK_END:
      // MoveTo clamps this to the last screenful.
      MoveTo(FDocHeight, false);
      break;
    case VK_HOME:
      MoveTo(0, false);
      break;
    case VK_UP:
      MoveTo(top - kLineStep, true);
      break;
    case VK_DOWN:
      MoveTo(top + kLineStep, true);
      break;
    case VK_LEFT:
    case VK_RIGHT: {
      // The bar's Max is the page's width, so the panel's width comes off to get the furthest
      // position.
      const int32_t limit = std::max(0, FHScrollBar->Max() - FPaintPanel->Width());
      const int32_t step = key == VK_LEFT ? -FHScrollBar->SmallChange() : FHScrollBar->SmallChange();
      FHScrollBar->SetPosition(std::clamp(FHScrollBar->Position() + step, 0, limit));
      FPaintPanel->Invalidate();
      break;
    }
    default:
      return;
  }
}

bool THtmlPageView::DoMouseWheel(TShiftState shift, int32_t wheelDelta, TPoint mousePos) {
  // Handlers of the base class come first; when they use the wheel, the page stays still.
  if (TWinControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  if (FOptions & htNoWheelMouse) return false;
  WheelScroll(wheelDelta);
  return true;
}

void THtmlPageView::WheelScroll(int32_t wheelDelta) {
  // Small touchpad deltas add up to whole notches.
  FWheelRest += wheelDelta;
  // Three deltas of 40 make one notch of 120. The division rounds towards zero, so it works in
  // both directions, and the rest is kept for the next message.
  const int32_t notches = FWheelRest / WHEEL_DELTA;
  if (notches == 0) return;
  FWheelRest -= notches * WHEEL_DELTA;
  const int32_t l = Mouse->WheelScrollLines();
  // A count of 0 or less is no number of lines: a notch then moves 60 pixels. With the usual 3
  // lines it moves 48. A positive notch, the wheel turned away from the user, goes up.
  if (l <= 0)
    SetTopY(TopY() - notches * WHEEL_DELTA / 2);
  else
    SetTopY(TopY() - notches * kLineStep * l);
}

void THtmlPageView::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_GETDLGCODE:
      // Asks the dialog for the arrow keys, which would otherwise move the focus to the next
      // control.
      message.Result = DLGC_WANTARROWS;
      return;
    case kFormSubmitMessage:
    case kLinkActionMessage:
      PostedMessage(message);
      return;
    case WM_SHOWWINDOW:
      // WParam is 0 when the window is being hidden; panning must not go on out of sight.
      if (message.WParam == 0) EndPan();
      TWinControl::WndProc(message);
      return;
    default:
      TWinControl::WndProc(message);
  }
}

// ---- painting ----

namespace {

// One axis of the placement: the start by the position's kind, then moved to the last tile start
// at or before `low` with repeat, or one tile only where it meets [low, high] without.
void PlaceAxis(const TPositionRec& p, int32_t low, int32_t high, int32_t offset, int32_t area, int32_t image,
               int32_t& start, int32_t& end) {
  // Kinds 0 (top) and 3 (left) start at the area's edge.
  start = -offset;
  switch (p.Kind) {
    case 1:
      start = area / 2 - image / 2 - offset;
      break;
    case 2:
    case 4:
      start = area - image - offset;
      break;
    case 5:
      // Widened to 64 bits because the free space times the percentage can overflow on a very long
      // page. With an area of 500, an image of 100 and 25 percent, the start is 100.
      start = static_cast<int32_t>(static_cast<int64_t>(area - image) * p.Value / 100) - offset;
      break;
    case 6:
      start = p.Value - offset;
      break;
    default:
      break;
  }
  // Only tiles near the clip are drawn. With tiles of 100, a start of 0 and low at 250 moves to
  // 200; a start of 30 and low at 0 moves to -70.
  if (p.Repeat) {
    if (start < low)
      start += (low - start) / image * image;
    else if (start > low)
      start -= (start - low) / image * image + image;
    end = high;
  } else {
    // An end one past the start makes the drawing loop run once; an end equal to the start draws
    // nothing.
    end = start <= high && start + image >= low ? start + 1 : start;
  }
}

}  // namespace

TTilePlacement BackgroundTilePlacement(const BackgroundPosition& position, const TRect& r, int32_t xOffset,
                                       int32_t yOffset, int32_t areaW, int32_t areaH, int32_t imageW, int32_t imageH) {
  TTilePlacement t;
  if (imageW <= 0 || imageH <= 0) return t;  // nothing to tile
  PlaceAxis(position.X, r.left, r.right, xOffset, areaW, imageW, t.X, t.XEnd);
  PlaceAxis(position.Y, r.top, r.bottom, yOffset, areaH, imageH, t.Y, t.YEnd);
  return t;
}

void THtmlPageView::PaintDocumentBackground(TCanvas* canvas, const TRect& r, uint32_t color, int32_t xOffset,
                                            int32_t yOffset, int32_t areaW, int32_t areaH, bool printing) {
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Brush()->SetColor(static_cast<TColor>(color));
  // The colour goes down first, since the picture may be transparent, may not cover everything, or
  // may not be there.
  canvas->FillRect(r);
  TObject* picture = FDocument->ShowImages ? FDocument->BackgroundImage : nullptr;
  // The picture is a bitmap or a GDI+ image; the casts find out which, and both give null when
  // there is no picture.
  auto* image = dynamic_cast<TBitmap*>(picture);
  auto* gp = dynamic_cast<TGpImage*>(picture);
  if (!image && !gp) return;
  int32_t iw = ImageWidth(picture), ih = ImageHeight(picture);
  if (iw <= 0 || ih <= 0) return;
  // A GDI+ image brings its own transparency, so the mask is used for plain bitmaps alone.
  TBitmap* mask = gp ? nullptr : FDocument->BackgroundMask;
  const TTilePlacement t = BackgroundTilePlacement(FDocument->BackgroundPos, r, xOffset, yOffset, areaW, areaH, iw, ih);
  if (t.X >= t.XEnd || t.Y >= t.YEnd) return;
  if (gp && iw != 1 && ih != 1) {
    // GDI+ tiles blended over the colour; a tile that cannot be drawn ends the tiling.
    try {
      std::optional<TGpGraphics> graphics;
      // Printing goes through PrintGpImage for each tile, so a graphics object is made for the
      // screen only.
      if (!printing) graphics.emplace(canvas->Handle());
      for (int32_t y = t.Y; y < t.YEnd; y += ih)
        for (int32_t x = t.X; x < t.XEnd; x += iw) {
          if (printing)
            PrintGpImage(canvas, gp, x, y, iw, ih, color);
          else if (graphics->DrawImage(gp, x, y, iw, ih) != Gdiplus::Ok)
            return;
        }
    } catch (const Exception&) {
    }
    return;
  }
  // A one-pixel stripe is widened to the tiled extent first instead of being drawn once per pixel
  // (a GDI+ one over white).
  std::unique_ptr<TBitmap> wide, wideMask;
  if (iw == 1 || ih == 1) {
    // A picture 1 by 40 over a strip 800 wide becomes a bitmap of 800 by 40, drawn once per row
    // instead of 800 times.
    const int32_t w = iw == 1 ? t.XEnd - t.X : iw, h = ih == 1 ? t.YEnd - t.Y : ih;
    wide.reset(GpImageToBitmap(picture, w, h));
    if (mask) wideMask.reset(GpImageToBitmap(mask, w, h));
    if (!wide || wide->Width() <= 0 || wide->Height() <= 0 || (mask && !wideMask)) return;
    // From here the widened bitmaps are drawn, and the loops step by their size. wide and wideMask
    // own them to the end of the method.
    image = wide.get();
    mask = wideMask.get();
    iw = image->Width();
    ih = image->Height();
  }
  HDC dc = canvas->Handle();
  // When a one-colour mask is drawn to a colour surface, GDI paints its bits in the text and
  // background colours. Black and white make it act as a pure mask below.
  const COLORREF oldText = SetTextColor(dc, 0x000000);
  const COLORREF oldBack = SetBkColor(dc, 0xFFFFFF);
  for (int32_t y = t.Y; y < t.YEnd; y += ih)
    for (int32_t x = t.X; x < t.XEnd; x += iw) {
      if (printing && mask) {
        PrintTransparentBitmap(canvas, x, y, iw, ih, image, mask, 0, ih);
      } else if (printing) {
        PrintBitmap(canvas, x, y, iw, ih, image->Handle());
      } else if (mask) {
        // Transparent pixels keep the colour under them whatever the picture holds there.
        BitBlt(dc, x, y, iw, ih, image->Canvas()->Handle(), 0, 0, SRCINVERT);
        // Inverting with the picture before and after the mask cancels out where the mask is
        // white, so the colour beneath stays. Where it is black the first two steps leave 0, and
        // the last puts the picture in.
        BitBlt(dc, x, y, iw, ih, mask->Canvas()->Handle(), 0, 0, SRCAND);
        BitBlt(dc, x, y, iw, ih, image->Canvas()->Handle(), 0, 0, SRCINVERT);
      } else {
        BitBlt(dc, x, y, iw, ih, image->Canvas()->Handle(), 0, 0, SRCCOPY);
      }
    }
  // The device context is the caller's, so its colours are put back.
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
}

void THtmlPageView::PaintDocument(TCanvas* canvas, const TRect& clip) {
  const BackgroundPosition& position = FDocument->BackgroundPos;
  // Worked out at each paint and used by ShiftPanel, which cannot move pixels when the background
  // stands still. One fixed axis is enough.
  FBackgroundFixed = FDocument->ShowImages && FDocument->BackgroundImage && (position.X.Fixed || position.Y.Fixed);
  // A fixed background is placed in the panel with no offset; the other is placed in the whole
  // page and moves with the scroll position.
  if (FBackgroundFixed)
    PaintDocumentBackground(canvas, clip, FDocument->Background, 0, 0, FPaintPanel->Width(), FPaintPanel->Height());
  else
    PaintDocumentBackground(canvas, clip, FDocument->Background, FHScrollBar->Position(), TopY(),
                            std::max(FHScrollBar->Max(), FPaintPanel->Width()),
                            std::max(FDocHeight, FPaintPanel->Height()));
  if (FLayingOut) return;
  FDocument->Paint(canvas, clip, std::max(FDocWidth, FPaintPanel->Width()), -FHScrollBar->Position(), 0, 0, 0);
}

// ---- mouse, selection and links ----

THtmlPageView::TLinkHit THtmlPageView::HitLink(int32_t x, int32_t y) {
  TLinkHit hit;
  TUrlTarget* target = nullptr;
  // Panel coordinates become page coordinates by adding the scroll position. In the flags 1 stands
  // for a link, 2 for a picture that submits a form, and 4 for a title.
  hit.Flags =
      FDocument->LinkAt(MeasureCanvas(), x + FHScrollBar->Position(), y + TopY(), target, hit.Control, hit.Title);
  // LinkAt hands over the target it made; owning it here frees it however the method ends, after
  // its fields are copied.
  const std::unique_ptr<TUrlTarget> owned(target);
  if ((hit.Flags & 1) && target) {
    hit.Url = target->Url;
    hit.Target = target->Target;
    hit.Serial = target->Serial;
  }
  return hit;
}

std::string THtmlPageView::LinkAtPoint(int32_t x, int32_t y) { return HitLink(x, y).Url; }

// Callers take a negative result to mean that there is no text position at the point.
int32_t THtmlPageView::PositionAtPoint(int32_t x, int32_t y) {
  int32_t caretX = 0, caretY = 0, caretHeight = 0;
  bool inText = false;
  return FDocument->PositionAt(MeasureCanvas(), x + FHScrollBar->Position(), y + TopY(), caretX, caretY, caretHeight,
                               inText);
}

bool THtmlPageView::OnTextAt(int32_t x, int32_t y) {
  int32_t caretX = 0, caretY = 0, caretHeight = 0;
  bool inText = false;
  return FDocument->PositionAt(MeasureCanvas(), x + FHScrollBar->Position(), y + TopY(), caretX, caretY, caretHeight,
                               inText) >= 0 &&
         inText;
}

void THtmlPageView::MouseDownHandler(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The viewer's own OnMouseDown, in paint-panel terms.
  TWinControl::MouseDown(button, shift, x, y);
  // The panel itself is no tab stop, so a click gives the focus to the viewer and the keys scroll
  // the page.
  if (CanFocus() && !Focused()) SetFocus();
  // A new press ends the time in which a double click counts as left over from a followed link.
  FLinkFollowed = false;
  // Whatever button is pressed in pan mode ends it, and the press has no other effect.
  if (FPanScrolling) {
    EndPan();
    return;
  }
  // Nothing moves yet: the page starts to scroll once the mouse has left the dead zone around
  // FPanStartY.
  if (button == mbMiddle && !(FOptions & htNoWheelMouse)) {
    FPanScrolling = true;
    FPanStartY = y;
    FPaintPanel->SetCursor(static_cast<TCursor>(UpDownCursor));
    return;
  }
  if (button != mbLeft) return;
  FLeftDown = true;
  FDragged = false;
  FDownX = x;
  FDownY = y;
  // With htNoLinkHilite a press on a link selects nothing by dragging.
  FDragSelecting = !((FOptions & htNoLinkHilite) && !LinkAtPoint(x, y).empty());
  if (!FNoSelect) {
    const int32_t position = PositionAtPoint(x, y);
    // Negative when the press was not on text, in which case ExtendSelection does nothing for the
    // whole drag.
    FSelAnchor = position;
    if (position >= 0) {
      if (shift & ssShift) {
        // Shift+click selects from the caret to the point.
        FDocument->SelectionStart = std::min(FCaretPosition, position);
        FDocument->SelectionEnd = std::max(FCaretPosition, position);
      } else {
        // An empty selection: it removes the old one and marks where a drag begins.
        FDocument->SelectionStart = FDocument->SelectionEnd = position;
        FCaretPosition = position;
      }
      FPaintPanel->Invalidate();
    }
  }
  FDocument->SetImageHoverPressed(true);
}

void THtmlPageView::MouseMoveHandler(TShiftState shift, int32_t x, int32_t y) {
  TWinControl::MouseMove(shift, x, y);
  if (FPanScrolling) {
    // In pan mode a move does no more than wake the timer; links and cursors are not looked at.
    if (std::abs(y - FPanStartY) > kPanDeadZone) StartAutoScroll();
    return;
  }
  const TLinkHit hit = HitLink(x, y);
  FTitleUnderMouse = hit.Flags & 4 ? hit.Title : std::string();
  const bool onLink = !hit.Url.empty() || (hit.Flags & 2);
  // The hand over links, the viewer's own cursor over text, the arrow elsewhere (and over pictures
  // that answer the mouse).
  TCursor cursor = onLink ? static_cast<TCursor>(LinkCursor) : static_cast<TCursor>(crArrow);
  TObject* obj = nullptr;
  int32_t objX = 0, objY = 0;
  // The search for an object is made only when a handler wants the answer.
  if ((OnImageClick || OnImageOver) && ObjectAtPoint(x, y, obj, objX, objY)) {
    if (OnImageOver) OnImageOver(this, obj, shift, objX, objY);
  } else if (!onLink && OnTextAt(x, y)) {
    cursor = Cursor();
  }
  FPaintPanel->SetCursor(cursor);
  // The hover tick watches for the mouse leaving a link or an ACTIVE picture.
  FHoverTimer->SetEnabled(onLink || FDocument->HoverImage);
  // OnHotSpotCovered is raised when the link under the mouse changes, with an empty URL on leaving
  // one, and not for each move.
  if (hit.Url != FHotSpot) {
    FHotSpot = hit.Url;
    if (OnHotSpotCovered) OnHotSpotCovered(this, hit.Url);
  }
  if (!FLeftDown || FNoSelect || !FDragSelecting) return;
  // A click may wobble by 2 pixels and is still a click. Once the mouse went further it stays a
  // drag, even if it comes back.
  if (std::abs(x - FDownX) > 2 || std::abs(y - FDownY) > 2) FDragged = true;
  if (!FDragged) return;
  // Past the top or bottom the page scrolls on its own while the button is held.
  if (y <= 0 || y >= Height()) StartAutoScroll();
  ExtendSelection(x, y);
}

void THtmlPageView::ExtendSelection(int32_t x, int32_t y) {
  if (!FDragSelecting || FSelAnchor < 0 || FNoSelect) return;
  // Above or below the page the nearest line counts, so a drag past the edge still selects.
  const int32_t position = PositionAtPoint(x, std::clamp(y, 0, Height()));
  if (position < 0) return;
  // The anchor stays put and the other end follows the mouse, either way: with the anchor at 40
  // and the mouse at 25 the selection is 25 to 40.
  FDocument->SelectionStart = std::min(FSelAnchor, position);
  FDocument->SelectionEnd = std::max(FSelAnchor, position);
  FCaretPosition = position;
  FPaintPanel->Invalidate();
}

void THtmlPageView::MouseUpHandler(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (FPanScrolling) {
    // A middle click (released where it was pressed) leaves pan mode on; any other release ends it.
    if (!(button == mbMiddle && y == FPanStartY)) EndPan();
    return;
  }
  TWinControl::MouseUp(button, shift, x, y);
  TObject* obj = nullptr;
  int32_t objX = 0, objY = 0;
  const bool onObject = (OnImageClick || OnRightClick) && ObjectAtPoint(x, y, obj, objX, objY);
  // Raised for whichever button was released, ahead of the button's own meaning.
  if (onObject && OnImageClick) OnImageClick(this, obj, button, shift, objX, objY);
  if (button == mbRight && OnRightClick) {
    TRightClickParameters parameters;
    if (onObject) {
      parameters.ClickImage = dynamic_cast<TImageObj*>(obj);
      parameters.ClickImageX = objX;
      parameters.ClickImageY = objY;
    }
    const TLinkHit hit = HitLink(x, y);
    if (hit.Flags & 1) {
      parameters.ClickUrl = hit.Url;
      parameters.ClickTarget = hit.Target;
    }
    int32_t first = 0, last = 0;
    // Fills in the word for the handler, and also moves the caret position to the point.
    WordAt(x, y, parameters.WordUnderMouse, first, last);
    // The handler may open a menu. The mouse is then off the panel, and a tick would clear the
    // hover while the menu is up.
    FHoverTimer->SetEnabled(false);
    OnRightClick(this, &parameters);
    FHoverTimer->SetEnabled(true);
    return;
  }
  if (button != mbLeft) return;
  // A release whose press was not kept, as after a double click, follows no link.
  const bool wasDown = std::exchange(FLeftDown, false);
  FAutoScrollTimer->SetEnabled(false);
  FDocument->SetImageHoverPressed(false);
  // Shift+click made its selection at the press; its release follows nothing.
  if (shift & ssShift) return;
  if (FDragged) ExtendSelection(x, y);
  FDragSelecting = false;
  // A click that ended a drag selection follows no link.
  if (!wasDown || FDocument->SelectionEnd > FDocument->SelectionStart) return;
  const TLinkHit hit = HitLink(x, y);
  if (hit.Flags & 2) {
    // A picture that submits its form, with the point clicked in it.
    if (auto* button = dynamic_cast<TImageFormControlObj*>(hit.Control)) button->ImageClick(nullptr);
    return;
  }
  if (hit.Url.empty()) return;
  // Done before the link is queued, while its runs are still in the document.
  FocusLinkTabStop(hit.Serial);
  FLinkFollowed = true;
  // Also drops the empty selection the press left at the link.
  FDocument->SelectionStart = FDocument->SelectionEnd = -1;
  QueueLinkAction(hit.Url);
}

void THtmlPageView::FocusLinkTabStop(int32_t serial) {
  TList* fonts = FDocument->LinkFonts;
  for (int32_t i = 0; i < fonts->Count(); ++i) {
    auto* run = static_cast<TFontObj*>(fonts->Items(i));
    // A link can be split into several runs with the same serial; the first one with a tab control
    // gets the focus.
    if (run->UrlTarget->Serial != serial || !run->TabControl) continue;
    TCustomForm* form = run->TabControl->GetParentForm();
    if (form && run->TabControl->CanFocus()) {
      // The link is under the mouse already: taking the focus scrolls nothing.
      FFocusingLinkControl = true;
      // Tells ScrollIntoView, which the focus change can set off, to leave the page where it is.
      // The flag is cleared even when a focus handler raises.
      TScopeExit back([this] { FFocusingLinkControl = false; });
      form->SetActiveControl(run->TabControl);
    }
    return;
  }
}

bool THtmlPageView::ObjectAtPoint(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY) {
  return FDocument->ObjectAt(x + FHScrollBar->Position(), y + TopY(), obj, objX, objY) && obj;
}

// ---- pan mode and auto-scroll ----

bool THtmlPageView::AutoScrollRunning() const { return FAutoScrollTimer->Enabled(); }

void THtmlPageView::StartAutoScroll() {
  // Mouse moves ask for this again and again; a timer already running is left alone.
  if (!FAutoScrollTimer->Enabled()) FAutoScrollTimer->SetEnabled(true);
}

void THtmlPageView::EndPan() {
  // Stops the scrolling of a drag past the edge too, even when pan mode is off, so callers need
  // not ask which one was running.
  FAutoScrollTimer->SetEnabled(false);
  if (!FPanScrolling) return;
  FPanScrolling = false;
  FPaintPanel->SetCursor(Cursor());
}

void THtmlPageView::AutoScrollTick(TObject*) {
  POINT p{};
  // A mouse held still sends no messages, so the position is asked for at each tick.
  GetCursorPos(&p);
  if (FPaintPanel->HandleAllocated()) ::ScreenToClient(FPaintPanel->Handle(), &p);
  // Starting and going on ask the same question.
  const bool dragging = FLeftDown && FDragged && (p.y <= 0 || p.y >= Height());
  const bool panning = FPanScrolling && std::abs(p.y - FPanStartY) > kPanDeadZone;
  // The timer stops itself when neither reason holds any more. In pan mode the cursor goes back to
  // the sign for standing still, and the next move out of the dead zone starts the timer again.
  if (!dragging && !panning) {
    FAutoScrollTimer->SetEnabled(false);
    if (FPanScrolling) FPaintPanel->SetCursor(static_cast<TCursor>(UpDownCursor));
    return;
  }
  int32_t step = 0;
  if (panning) {
    const int32_t d = p.y - FPanStartY;
    // Up to 60 pixels from the start each tick moves 8 pixels, beyond that 32; at ten ticks a
    // second that is about 80 or 320 pixels a second.
    step = d < -60 ? -32 : d < 0 ? -8 : d > 60 ? 32 : 8;
    FPaintPanel->SetCursor(static_cast<TCursor>(step < 0 ? UpOnlyCursor : DownOnlyCursor));
  } else {
    const int32_t line = FVScrollBar->SmallChange();
    // Just past the edge each tick moves one line of 16 pixels, and more than 15 pixels out eight
    // lines, or 128.
    step = p.y < -15 ? -8 * line : p.y <= 0 ? -line : p.y > Height() + 15 ? 8 * line : line;
  }
  MoveTo(TopY() + step, false);
  // The page has moved under a mouse that may be still, so the selection has to be stretched here.
  if (dragging) ExtendSelection(p.x, p.y);
}

void THtmlPageView::HoverTimerTick(TObject*) {
  if (!FPaintPanel->HandleAllocated()) {
    FHoverTimer->SetEnabled(false);
    return;
  }
  POINT p{};
  GetCursorPos(&p);
  // Still over the page itself: MouseMoveHandler looks after the links. A child window on the
  // panel counts as having left.
  if (WindowFromPoint(p) == FPaintPanel->Handle()) return;
  // The mouse left the page: no link or picture is hovered, nothing is covered.
  FDocument->ClearHover();
  FHoverTimer->SetEnabled(false);
  if (!FHotSpot.empty()) {
    // Cleared before the handler runs, so that the end of the hover is reported once.
    FHotSpot.clear();
    if (OnHotSpotCovered) OnHotSpotCovered(this, "");
  }
}

bool THtmlPageView::WordAt(int32_t x, int32_t y, std::u16string& word, int32_t& first, int32_t& last) {
  word.clear();
  const int32_t position = PositionAtPoint(x, y);
  if (position < 0) return false;
  // The caret moves here even when the point turns out to be on no word.
  FCaretPosition = position;
  char16_t ch = 0;
  TObject* object = nullptr;
  if (!FDocument->CharAt(position, ch, object) || !IsWordChar(ch)) return false;
  // The word is the range from first up to but not including last. It grows both ways while the
  // characters are word characters of the same object, so it does not run on into the next
  // section.
  first = position;
  last = position + 1;
  char16_t c = 0;
  TObject* o = nullptr;
  while (first > 0 && FDocument->CharAt(first - 1, c, o) && o == object && IsWordChar(c)) --first;
  while (FDocument->CharAt(last, c, o) && o == object && IsWordChar(c)) ++last;
  word = TextBetween(first, last);
  return true;
}

void THtmlPageView::SelectWordAt(int32_t x, int32_t y, TShiftState shift) {
  // A double click does not go through MouseDownHandler, so the press is reported here; the
  // release takes it back.
  FDocument->SetImageHoverPressed(true);
  // Right after a followed link the page under the mouse is a new one: nothing to select.
  if (FProcessing || FLinkFollowed) {
    FLinkFollowed = false;
    return;
  }
  std::u16string word;
  int32_t first = 0, last = 0;
  if (!FNoSelect && WordAt(x, y, word, first, last)) {
    FDocument->SelectionStart = first;
    FDocument->SelectionEnd = last;
    FSelAnchor = first;
    FCaretPosition = first;
    // The release that follows then finds no press, so it neither follows a link nor goes on with
    // a drag.
    FLeftDown = false;
    FPaintPanel->Invalidate();
  }
  if (OnMouseDouble) OnMouseDouble(this, mbLeft, shift, x, y);
}

// Posted and not done at once, because following a link can replace the document whose handler is
// still running. A second link before delivery replaces the first. Without a window there is
// nowhere to post, so the link is followed directly.
void THtmlPageView::QueueLinkAction(const std::string& url) {
  FPendingLink = url;
  if (HandleAllocated())
    PostMessage(Handle(), kLinkActionMessage, 0, 0);
  else
    FollowLink(url);
}

void THtmlPageView::QueueFormSubmit(const std::string& action, const std::string& target, const std::string& encType,
                                    const std::string& method, TStringList* results) {
  // A second submission before the first was delivered replaces it.
  FPendingSubmit.reset(results);
  FSubmitAction = action;
  FSubmitTarget = target;
  FSubmitEncType = encType;
  FSubmitMethod = method;
  // Without a window nothing is posted; the results then wait in FPendingSubmit, which owns them,
  // until they are replaced or the viewer goes.
  if (HandleAllocated()) PostMessage(Handle(), kFormSubmitMessage, 0, 0);
}

void THtmlPageView::PostedMessage(TMessage& message) {
  message.Result = 0;
  if (message.Msg == kFormSubmitMessage) {
    // Two submissions in quick succession post two messages but leave one set of results; the
    // second message finds nothing.
    if (!FPendingSubmit) return;
    // Moved out first, so that a handler which submits again does not free the list it is reading.
    // The handler borrows the list, which is deleted on return.
    std::unique_ptr<TStringList> results = std::move(FPendingSubmit);
    if (OnFormSubmit) OnFormSubmit(this, FSubmitAction, FSubmitTarget, FSubmitEncType, FSubmitMethod, results.get());
    return;
  }
  if (FPendingLink.empty()) return;
  // Emptied before following for the same reason: the link may lead to a handler that queues
  // another.
  const std::string link = std::move(FPendingLink);
  FPendingLink.clear();
  FollowLink(link);
}

void THtmlPageView::FollowLink(const std::string& url) {
  if (url.empty()) return;
  bool handled = false;
  // A handler that sets handled takes the link over entirely: no scrolling, loading, history or
  // visited mark.
  if (OnHotSpotClick) OnHotSpotClick(this, url, handled);
  if (handled) return;
  // Taken before PositionTo moves the view, so that the history can lead back to it.
  const TTopPosition oldTop = EncodedTopPosition();
  if (url[0] == '#') {
    if (PositionTo(url.substr(1))) AddHistoryEntry(FCurrentFile, FDocTitle, FCurrentKind, nullptr, oldTop);
    return;
  }
  // Other schemes have no meaning for a local viewer.
  if (HasScheme(url) && LowerAscii(url).find("file://") == std::string::npos) return;
  // The fragment keeps its "#", so that it can be put back on the file name as it is.
  const size_t hash = url.find('#');
  const std::string fragment = hash == std::string::npos ? "" : url.substr(hash);
  const std::string file = ExpandLinkName(url.substr(0, hash));
  const TLinkKind kind = LinkKindOf(LinkExtension(file));
  // Links to kinds of file the viewer does not show are passed over without a message.
  if (kind == TLinkKind::Nothing) return;
  if (kind == TLinkKind::Page && file == FCurrentFile) {
    // The shown page: only a name in it moves the view.
    if (!fragment.empty() && PositionTo(fragment.substr(1)))
      AddHistoryEntry(FCurrentFile, FDocTitle, FCurrentKind, nullptr, oldTop);
    return;
  }
  if (!FileExists(file)) {
    // Asked here so that the user gets a message; LoadDocument would raise an exception for the
    // same case.
    Application->MessageBox("Can't locate file: " + file, Application->Title(), MB_OK | MB_ICONERROR);
    return;
  }
  if (kind == TLinkKind::Picture) {
    ShowImageFile(file);
    RememberVisited(file);
  } else {
    LoadFromFile(file + fragment);
    // Comes after the load, so the links of the new page are the ones marked, and a load that
    // raises is not remembered. "a.htm" and "a.htm#x" count as two targets.
    RememberVisited(file + fragment);
  }
  FPaintPanel->Invalidate();
}

void THtmlPageView::FormControlMouseMove(TFormControlObj* control, TShiftState shift, int32_t x, int32_t y) {
  if (!control) return;
  FTitleUnderMouse = control->Title;
  TWinControl* window = control->WindowControl();
  // The position is relative to the control, so the control's own place is added to ask the page.
  if (FTitleUnderMouse.empty() && window) {
    // A control inside a link shows the link's title.
    FTitleUnderMouse = HitLink(x + window->Left(), y + window->Top()).Title;
  }
  TWinControl::MouseMove(shift, x, y);
}

void THtmlPageView::ScrollIntoView(TObject* focused) {
  const int32_t top = TopY(), height = FPaintPanel->Height();
  if (auto* run = dynamic_cast<TFontObj*>(focused)) {
    // A link reached by Tab: its line comes into view, at the top when it lies above, half-way
    // down when below. A link given the focus by a click on it stays where it is.
    if (FFocusingLinkControl) return;
    const int32_t y = run->TabStopY;
    // The last 30 pixels count as out of view, so that a line cut off by the lower edge is brought
    // up too.
    if (y < top)
      SetTopY(y);
    else if (y > top + height - 30)
      SetTopY(y - height / 2);
    FPaintPanel->Invalidate();  // its focus frame
    return;
  }
  int32_t y = -1;
  if (auto* section = dynamic_cast<TIDObject*>(focused)) y = section->GetYPosition();
  if (y < 0) return;
  // Out of view means above the top or within 20 pixels of the bottom; the section then goes
  // half-way down the panel.
  if (y < top || y > top + height - 20) ScrollToY(std::max(0, y - height / 2));
}

std::u16string THtmlPageView::TextBetween(int32_t first, int32_t last) {
  std::u16string text;
  char16_t ch = 0;
  TObject* object = nullptr;
  // Stops early at the first position that has no character, so last may lie beyond the end of the
  // text.
  for (int32_t i = std::max(first, 0); i < last && FDocument->CharAt(i, ch, object); ++i) text += ch;
  return text;
}

std::u16string THtmlPageView::SelectedText() {
  if (FDocument->SelectionEnd <= FDocument->SelectionStart) return {};
  return TextBetween(FDocument->SelectionStart, FDocument->SelectionEnd);
}

int32_t THtmlPageView::SelStart() const { return FDocument->SelectionStart; }
int32_t THtmlPageView::SelLength() const { return std::max(0, FDocument->SelectionEnd - FDocument->SelectionStart); }

std::string THtmlPageView::DocumentText() {
  // Each section's text on a line of its own, without the blank that ends a section.
  std::u16string text, line;
  TObject* current = nullptr;
  // Lines that are empty once their trailing blanks are gone leave no trace, and a line break goes
  // only between lines, not before the first or after the last.
  auto endLine = [&] {
    while (!line.empty() && (line.back() == ' ' || line.back() == 0xA0)) line.pop_back();
    if (!line.empty()) text += (text.empty() ? u"" : u"\n") + line;
    line.clear();
  };
  char16_t ch = 0;
  TObject* section = nullptr;
  for (int32_t i = 0; FDocument->CharAt(i, ch, section); ++i) {
    if (section != current) endLine();
    current = section;
    // These codes end a line and are not copied themselves.
    if (ch == 8 || ch == 2 || ch == 4) {
      endLine();
      continue;
    }
    line += ch == 0xA0 ? u' ' : ch;
  }
  endLine();
  return Utf16ToUtf8(text);
}

// ---- named positions, history, visited links ----

bool THtmlPageView::PositionTo(const std::string& Name) {
  std::string name = Name;
  // The name is taken with or without its "#".
  if (!name.empty() && name[0] == '#') name.erase(0, 1);
  if (name.empty()) return false;
  TIDNameList* names = FDocument->IDNameList;
  // The list is searched with the name in upper case, so names match whatever their case in the
  // link.
  const int32_t index = names->IndexOf(UpperCase(name));
  if (index < 0) return false;
  if (auto* object = dynamic_cast<TIDObject*>(names->Objects(index))) ScrollToY(object->GetYPosition());
  FHScrollBar->SetPosition(0);
  // Kept as the full file name with the fragment, the same form AbsoluteLink makes of a "#" link,
  // so that the two compare equal.
  RememberVisited(FCurrentFile + "#" + name);
  return true;
}

std::string THtmlPageView::AbsoluteLink(const std::string& url) const {
  return !url.empty() && url[0] == '#' ? FCurrentFile + url : ExpandLinkName(url);
}

void THtmlPageView::RememberVisited(const std::string& URL) {
  if (FVisitedMaxCount == 0) return;
  const auto found =
      std::find_if(FVisitedList.begin(), FVisitedList.end(), [&](const std::string& v) { return SameText(v, URL); });
  // Already the newest entry: nothing to move or mark. The second test is for the empty list,
  // where begin and end are the same.
  if (found == FVisitedList.begin() && found != FVisitedList.end()) return;
  if (found != FVisitedList.end()) {
    // A known target just moves to the front; its links were marked when it was first added or
    // when the page was loaded.
    FVisitedList.erase(found);
  } else {
    // A new target: the links to it show visited at once.
    TList* fonts = FDocument->LinkFonts;
    bool marked = false;
    for (int32_t i = 0; i < fonts->Count(); ++i) {
      auto* run = static_cast<TFontObj*>(fonts->Items(i));
      const std::string url = run->LinkUrl();
      if (url.empty() || !SameText(AbsoluteLink(url), URL)) continue;
      run->MarkVisited(true);
      marked = true;
    }
    if (marked) FPaintPanel->Invalidate();
  }
  // The newest is in front, so cutting the list to its maximum drops the oldest.
  FVisitedList.insert(FVisitedList.begin(), URL);
  if (static_cast<int32_t>(FVisitedList.size()) > FVisitedMaxCount)
    FVisitedList.resize(static_cast<size_t>(FVisitedMaxCount));
}

// The links of a page just loaded are new objects, so the marks are worked out afresh from the
// list. RememberVisited deals with targets added later.
void THtmlPageView::MarkVisitedLinks() {
  if (FVisitedMaxCount == 0 || FVisitedList.empty()) return;
  TList* fonts = FDocument->LinkFonts;
  for (int32_t i = 0; i < fonts->Count(); ++i) {
    auto* run = static_cast<TFontObj*>(fonts->Items(i));
    const std::string url = AbsoluteLink(run->LinkUrl());
    if (std::any_of(FVisitedList.begin(), FVisitedList.end(), [&](const std::string& v) { return SameText(v, url); }))
      run->MarkVisited(true);
  }
}

void THtmlPageView::AddHistoryEntry(const std::string& oldName, const std::string& oldTitle, uint8_t oldKind,
                                    TFreeList* formValues, const TTopPosition& oldPosition) {
  // Takes the values over at once, so they are freed on the early return and whenever they are not
  // stored.
  std::unique_ptr<TFreeList> values(formValues);
  const TTopPosition top = EncodedTopPosition();
  // No entry when the history is off, when nothing is shown, or when neither page nor place has
  // changed.
  if (FHistoryMaxCount < 1 || FCurrentFile.empty() ||
      (oldName == FCurrentFile && oldKind == FCurrentKind && oldPosition == top))
    return;
  // Leaving an older entry drops the newer ones: the entry left becomes the newest but one.
  if (FHistoryIndex > 0) {
    // With the index at 2, entries 0 and 1 go and the entry left becomes number 0. The three lists
    // run in parallel and have to be cut alike.
    const auto n = static_cast<std::ptrdiff_t>(FHistoryIndex);
    FHistoryNames.erase(FHistoryNames.begin(), FHistoryNames.begin() + n);
    FHistoryTitles.erase(FHistoryTitles.begin(), FHistoryTitles.begin() + n);
    FHistoryEntries.erase(FHistoryEntries.begin(), FHistoryEntries.begin() + n);
    FHistoryIndex = 0;
  }
  // Entry 0 described the document left; it is written as it stood when it was left.
  if (!FHistoryNames.empty() && !oldName.empty()) {
    FHistoryNames[0] = oldName;
    FHistoryTitles[0] = oldTitle;
    PositionObj& entry = *FHistoryEntries[0];
    entry.EncodedPosition = oldPosition;
    entry.DocKind = oldKind;
    // A jump inside the same file leaves its form controls in place, so only a change of file
    // stores their values.
    if (oldName != FCurrentFile) {
      delete entry.SavedFormValues;
      entry.SavedFormValues = values.release();
    }
  }
  // The new page becomes entry 0 in all three lists, and the index already points there.
  FHistoryNames.insert(FHistoryNames.begin(), FCurrentFile);
  FHistoryTitles.insert(FHistoryTitles.begin(), FDocTitle);
  FHistoryEntries.insert(FHistoryEntries.begin(), std::make_unique<PositionObj>(top, FCurrentKind));
  if (static_cast<int32_t>(FHistoryNames.size()) > FHistoryMaxCount) {
    const auto keep = static_cast<size_t>(FHistoryMaxCount);
    FHistoryNames.resize(keep);
    FHistoryTitles.resize(keep);
    FHistoryEntries.resize(keep);
  }
  if (OnHistoryChange) OnHistoryChange(this);
}

void THtmlPageView::SetHistoryIndex(int32_t index) {
  // Going to the entry already shown does nothing, nor does an index outside the list.
  if (FProcessing || index < 0 || index >= static_cast<int32_t>(FHistoryNames.size()) || index == FHistoryIndex) return;
  // The entry left keeps where its top stands now.
  FHistoryEntries[static_cast<size_t>(FHistoryIndex)]->EncodedPosition = EncodedTopPosition();
  // Copied, as is the position below, because the handlers run by the load may change the history
  // and with it these lists.
  const std::string file = FHistoryNames[static_cast<size_t>(index)];
  const PositionObj& entry = *FHistoryEntries[static_cast<size_t>(index)];
  const TTopPosition position = entry.EncodedPosition;
  const uint8_t kind = entry.DocKind;
  // Set before the load, which therefore runs with the index of the page it is loading.
  FHistoryIndex = index;
  // Entries in the same file need only the scroll that follows. LoadDocument is used directly,
  // because LoadFromFile would add a new entry.
  if (file != FCurrentFile || kind != FCurrentKind) LoadDocument(file, kind);
  ScrollToEncoded(position);
  if (OnHistoryChange) OnHistoryChange(this);
}

void THtmlPageView::EmptyHistory() {
  // The shown page stays what it is: only the way back to earlier pages is forgotten.
  const bool had = !FHistoryNames.empty();
  FHistoryNames.clear();
  FHistoryTitles.clear();
  FHistoryEntries.clear();
  FHistoryIndex = 0;
  if (had && OnHistoryChange) OnHistoryChange(this);
}

// ---- printing ----

void THtmlPageView::PrintPages(int32_t FromPage, int32_t ToPage) {
  // Set back before the checks, so that a print that does not happen counts 0 pages.
  FPrintedPages = 0;
  if (FProcessing || FDocument->Count() == 0 || FromPage > ToPage) return;
  // The whole print counts as processing: loads, relayouts and a second print wait.
  WhileProcessing([&] {
    bool done = false;
    if (OnPrintProgress) OnPrintProgress(this, 0, done);
    if (done) return;  // stopped before it began: no job at all
    PrintDocument(std::max(1, FromPage), ToPage);
  });
}

// Makes a hidden viewer with this one's background, font and character set for the HTML of headers
// and footers. It has no top margin and prints its backgrounds whatever this viewer's options say.
std::unique_ptr<THtmlPageView> THtmlPageView::MakeHeaderFooterViewer() {
  auto viewer = std::make_unique<THtmlPageView>(nullptr);
  viewer->SetVisible(false);
  viewer->SetParent(Parent());
  viewer->SetDefBackground(FDefBackground);
  viewer->SetDefFontName(FDefFontName);
  viewer->SetDefFontSize(FDefFontSize);
  viewer->SetDefFontColor(FDefFontColor);
  viewer->SetCharSet(FCharSet);
  viewer->SetMarginHeight(0);
  viewer->SethtOptions(viewer->htOptions() | htPrintBackground | htPrintTableBackground);
  return viewer;
}

// The viewer as its print job sees it.
struct THtmlPageView::TPrintHost final : THtmlPrintJob::THost {
  explicit TPrintHost(THtmlPageView& view) : View(view) {}
  THtmlPageView* Viewer() override { return &View; }
  THtmlPrintSettings Settings() override {
    return {View.FPrintMarginLeft,   View.FPrintMarginRight, View.FPrintMarginTop,
            View.FPrintMarginBottom, View.FPrintScale,       (View.FOptions & htPrintBackground) != 0,
            View.FMarginHeight};
  }
  THtmlPrintEvents Events() override {
    return {View.OnPrintHeader, View.OnPrintFooter, View.OnPrintHTMLHeader, View.OnPrintHTMLFooter,
            View.OnPrintProgress};
  }
  THtmlPageView* MakeHeaderFooterViewer() override {
    // The host owns these viewers and frees them when the print ends. The job holds plain
    // pointers, which stay good as the vector grows because each viewer has its own allocation.
    HeaderFooterViewers.push_back(View.MakeHeaderFooterViewer());
    return HeaderFooterViewers.back().get();
  }
  TSectionList& DocumentOf(THtmlPageView* viewer) override { return *viewer->FDocument; }
  void PaintBackground(THtmlPageView* viewer, TCanvas* canvas, const TRect& r, int32_t xOffset, int32_t yOffset,
                       int32_t areaW, int32_t areaH) override {
    viewer->PaintDocumentBackground(canvas, r, viewer->FDocument->Background, xOffset, yOffset, areaW, areaH, true);
  }

  THtmlPageView& View;
  std::vector<std::unique_ptr<THtmlPageView>> HeaderFooterViewers;
};

void THtmlPageView::PrintDocument(int32_t fromPage, int32_t toPage) {
  // An event may change the top margin while the print runs; it is the viewer's own again after.
  struct TMarginBack {
    double& Margin;
    double Value;
    ~TMarginBack() { Margin = Value; }
  } marginBack{FPrintMarginTop, FPrintMarginTop};
  TPrintHost host(*this);
  THtmlPrintJob::Print(host, *FDocument, FDocTitle, fromPage, toPage, FPrintedPages);
}

// ---- properties ----

void THtmlPageView::SetDefBackground(uint32_t value) {
  // Left unchanged during a load or print, and the caller is not told.
  if (FProcessing) return;
  FDefBackground = value;
  FDocument->SetBackground(ColorToRGB(value));
  FPaintPanel->SetColor(static_cast<TColor>(value));
  Invalidate();
}

void THtmlPageView::SetBorderStyle(THTMLBorderStyle value) {
  if (value == FBorderStyle) return;
  FBorderStyle = value;
  if (!FConstructing) AdjustScrollBars();
}

void THtmlPageView::SetHistoryMaxCount(int32_t value) {
  if (value == FHistoryMaxCount || value < 0) return;
  // A smaller limit forgets the whole history, not just the oldest entries.
  if (value < FHistoryMaxCount) EmptyHistory();
  FHistoryMaxCount = value;
}

void THtmlPageView::SetDefHotSpotColor(uint32_t value) {
  FDefHotSpotColor = value;
  // Given to the document at once as a plain RGB value, while the field keeps the value as set,
  // which may name a system colour.
  FDocument->HotSpotColor = ColorToRGB(value);
}
void THtmlPageView::SetDefVisitedLinkColor(uint32_t value) {
  FDefVisitedLinkColor = value;
  FDocument->VisitedLinkColor = ColorToRGB(value);
}
void THtmlPageView::SetDefOverLinkColor(uint32_t value) {
  FDefOverLinkColor = value;
  FDocument->OverLinkColor = ColorToRGB(value);
}

void THtmlPageView::SetVisitedMaxCount(int32_t value) {
  value = std::max(0, value);
  if (value == FVisitedMaxCount) return;
  FVisitedMaxCount = value;
  if (static_cast<int32_t>(FVisitedList.size()) > value) FVisitedList.resize(static_cast<size_t>(value));
  if (value > 0) return;
  // No visited marking any more: every link shows unvisited.
  TList* fonts = FDocument->LinkFonts;
  // The runs keep their marks on their own, so emptying the list would not undo them.
  for (int32_t i = 0; i < fonts->Count(); ++i) static_cast<TFontObj*>(fonts->Items(i))->MarkVisited(false);
  Invalidate();
  FPaintPanel->Invalidate();
}

void THtmlPageView::SetImageCacheCount(int32_t value) {
  value = std::clamp(value, 0, 20);
  if (value == FImageCacheCount) return;
  FImageCacheCount = value;
  if (FImageCache) FImageCache->SetCacheCount(value);
}

void THtmlPageView::SetNoSelect(bool value) {
  if (value == FNoSelect) return;
  FNoSelect = value;
  if (value) {
    FDocument->SelectionStart = FDocument->SelectionEnd = -1;
    FPaintPanel->Invalidate();
  }
}

void THtmlPageView::SetScrollBars(TScrollStyle value) {
  if (value == FScrollBars) return;
  FScrollBars = value;
  // Before there is a window the value is only stored, and the next layout takes it up.
  if (FConstructing || !HandleAllocated()) return;
  WhileProcessing([this] {
    LayoutDocument();
    Invalidate();
  });
}

void THtmlPageView::SetServerRoot(const std::string& value) {
  std::string root = Trim(value);
  // One slash at the end is dropped: "/www/" becomes "/www", and "/" becomes empty.
  if (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  FServerRoot = root;
}

void THtmlPageView::SethtOptions(uint16_t value) {
  // The options passed on below reach the document at once. Link underlining is handed over by
  // PrepareNewDocument, so a change shows with the next page.
  FOptions = value;
  FDocument->OverLinksActive = (value & htOverLinksActive) != 0;
  FDocument->PrintBackgrounds = (value & (htPrintTableBackground | htPrintBackground)) != 0;
  FDocument->PrintDocumentBackground = (value & htPrintBackground) != 0;
  FDocument->PrintMonochromeBlack = (value & htPrintMonochromeBlack) != 0;
  FDocument->ShowDummyCaret = (value & htShowDummyCaret) != 0;
}

bool THtmlPageView::ViewImages() const { return FDocument->ShowImages; }

void THtmlPageView::SetViewImages(bool value) {
  if (value == FDocument->ShowImages || FProcessing) return;
  WhileProcessing([&] {
    FDocument->ShowImages = value;
    // Without a page the setting is enough; there is nothing to load or lay out.
    if (FDocument->Count() == 0) return;
    FDocument->LoadBackgroundImage();
    // Pictures that come or go change the heights above the view, so the place is kept by section
    // and not by pixel.
    const TTopPosition top = EncodedTopPosition();
    LayoutDocument();
    ScrollToEncoded(top);
    FPaintPanel->Invalidate();
  });
}

void THtmlPageView::SetPrintScale(double value) { FPrintScale = std::clamp(value, 0.25, 4.0); }

void THtmlPageView::SetCursor(TCursor value) {
  TWinControl::SetCursor(value == 2 ? static_cast<TCursor>(crIBeam) : value);
}

namespace {
// An event the document raises itself: the viewer keeps it and hands it on.
template <typename E>
void HandOn(E& own, E& documents, const E& value) {
  // Both copies have to be set: the document raises the event, and the property reads the viewer's
  // own.
  own = value;
  documents = value;
}
}  // namespace

void THtmlPageView::SetOnBitmapRequest(const TGetBitmapEvent& value) {
  HandOn(FOnBitmapRequest, FDocument->OnBitmapRequest, value);
}
void THtmlPageView::SetOnImageRequest(const TGetImageEvent& value) {
  HandOn(FOnImageRequest, FDocument->OnImageRequest, value);
}
void THtmlPageView::SetOnScript(const TScriptEvent& value) { HandOn(FOnScript, FDocument->OnScript, value); }
void THtmlPageView::SetOnFileBrowse(const TFileBrowseEvent& value) {
  HandOn(FOnFileBrowse, FDocument->OnFileBrowse, value);
}
void THtmlPageView::SetOnObjectClick(const TObjectClickEvent& value) {
  HandOn(FOnObjectClick, FDocument->OnObjectClick, value);
}
void THtmlPageView::SetOnObjectFocus(const ThtObjectEvent& value) {
  HandOn(FOnObjectFocus, FDocument->OnObjectFocus, value);
}
void THtmlPageView::SetOnObjectBlur(const ThtObjectEvent& value) {
  HandOn(FOnObjectBlur, FDocument->OnObjectBlur, value);
}
void THtmlPageView::SetOnObjectChange(const ThtObjectEvent& value) {
  HandOn(FOnObjectChange, FDocument->OnObjectChange, value);
}
void THtmlPageView::SetOnPanelCreate(const TPanelCreateEvent& value) {
  HandOn(FOnPanelCreate, FDocument->OnPanelCreate, value);
}
void THtmlPageView::SetOnPanelDestroy(const TPanelDestroyEvent& value) {
  HandOn(FOnPanelDestroy, FDocument->OnPanelDestroy, value);
}
void THtmlPageView::SetOnPanelPrint(const TPanelPrintEvent& value) {
  HandOn(FOnPanelPrint, FDocument->OnPanelPrint, value);
}

const TPropertyTable& THtmlPageView::StaticProperties() {
  using C = THtmlPageView;
  // Built once, on the first call, starting from the base class's table. Properties set by way of
  // it run through the setters above, with the same clamps and checks, and events that the
  // document raises itself go through HandOn.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .String<C>("DefFontName", &C::DefFontName, &C::SetDefFontName)
          .String<C>("DefPreFontName", &C::DefPreFontName, &C::SetDefPreFontName)
          .Integer<C>("DefFontSize", &C::DefFontSize, &C::SetDefFontSize, 12)
          .Integer<C>("HistoryMaxCount", &C::HistoryMaxCount, &C::SetHistoryMaxCount, 0)
          .Integer<C>("VisitedMaxCount", &C::VisitedMaxCount, &C::SetVisitedMaxCount, 50)
          .Integer<C>("ImageCacheCount", &C::ImageCacheCount, &C::SetImageCacheCount, 5)
          .Integer<C>("MarginHeight", &C::MarginHeight, &C::SetMarginHeight, 5)
          .Integer<C>("MarginWidth", &C::MarginWidth, &C::SetMarginWidth, 10)
          .Boolean<C>("NoSelect", &C::NoSelect, &C::SetNoSelect, false)
          .Boolean<C>("ViewImages", &C::ViewImages, &C::SetViewImages, true)
          .String<C>("ServerRoot", &C::ServerRoot, &C::SetServerRoot)
          .Enum<C>(
              "BorderStyle", &C::BorderStyle, [](C& c, int v) { c.SetBorderStyle(static_cast<THTMLBorderStyle>(v)); },
              {"htFocused", "htNone", "htSingle"}, htFocused)
          .Enum<C>(
              "ScrollBars", &C::ScrollBars, [](C& c, int v) { c.SetScrollBars(static_cast<TScrollStyle>(v)); },
              {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, ssBoth)
          .Float<C>("PrintMarginLeft", &C::PrintMarginLeft, &C::SetPrintMarginLeft, 2.0)
          .Float<C>("PrintMarginRight", &C::PrintMarginRight, &C::SetPrintMarginRight, 2.0)
          .Float<C>("PrintMarginTop", &C::PrintMarginTop, &C::SetPrintMarginTop, 2.0)
          .Float<C>("PrintMarginBottom", &C::PrintMarginBottom, &C::SetPrintMarginBottom, 2.0)
          .Float<C>("PrintScale", &C::PrintScale, &C::SetPrintScale, 1.0)
          .Integer<C>("Cursor", &C::Cursor, &C::SetCursor, crIBeam)
          .Integer<C>(
              "DefBackground", &C::DefBackground, [](C& c, int64_t v) { c.SetDefBackground(static_cast<uint32_t>(v)); },
              0x8000000F)
          .Integer<C>(
              "DefFontColor", &C::DefFontColor, [](C& c, int64_t v) { c.SetDefFontColor(static_cast<uint32_t>(v)); },
              0x80000012)
          .Integer<C>(
              "DefHotSpotColor", &C::DefHotSpotColor,
              [](C& c, int64_t v) { c.SetDefHotSpotColor(static_cast<uint32_t>(v)); }, 0xFF0000)
          .Integer<C>(
              "DefVisitedLinkColor", &C::DefVisitedLinkColor,
              [](C& c, int64_t v) { c.SetDefVisitedLinkColor(static_cast<uint32_t>(v)); }, 0x800080)
          .Integer<C>(
              "DefOverLinkColor", &C::DefOverLinkColor,
              [](C& c, int64_t v) { c.SetDefOverLinkColor(static_cast<uint32_t>(v)); }, 0xFF0000)
          .Integer<C>(
              "CharSet", &C::CharSet, [](C& c, int64_t v) { c.SetCharSet(static_cast<int32_t>(v)); }, 1)
          .Set<C>(
              "htOptions", &C::htOptions, [](C& c, uint32_t v) { c.SethtOptions(static_cast<uint16_t>(v)); },
              {"htOverLinksActive", "htNoLinkUnderline", "htPrintTableBackground", "htPrintBackground",
               "htPrintMonochromeBlack", "htShowDummyCaret", "htShowVScroll", "htNoWheelMouse", "htNoLinkHilite"},
              htPrintTableBackground | htPrintMonochromeBlack)
          .Event<C>("OnHotSpotCovered", &C::OnHotSpotCovered)
          .Event<C>("OnHotSpotClick", &C::OnHotSpotClick)
          .Event<C, TGetBitmapEvent>("OnBitmapRequest", &C::OnBitmapRequest, &C::SetOnBitmapRequest)
          .Event<C, TGetImageEvent>("OnImageRequest", &C::OnImageRequest, &C::SetOnImageRequest)
          .Event<C, TScriptEvent>("OnScript", &C::OnScript, &C::SetOnScript)
          .Event<C>("OnFormSubmit", &C::OnFormSubmit)
          .Event<C>("OnHistoryChange", &C::OnHistoryChange)
          .Event<C>("OnProgress", &C::OnProgress)
          .Event<C>("OnProcessing", &C::OnProcessing)
          .Event<C>("OnPrintHeader", &C::OnPrintHeader)
          .Event<C>("OnPrintFooter", &C::OnPrintFooter)
          .Event<C>("OnPrintHTMLHeader", &C::OnPrintHTMLHeader)
          .Event<C>("OnPrintHTMLFooter", &C::OnPrintHTMLFooter)
          .Event<C>("OnInclude", &C::OnInclude)
          .Event<C>("OnSoundRequest", &C::OnSoundRequest)
          .Event<C>("OnMeta", &C::OnMeta)
          .Event<C>("OnLink", &C::OnLink)
          .Event<C>("OnMetaRefresh", &C::OnMetaRefresh)
          .Event<C>("OnImageClick", &C::OnImageClick)
          .Event<C>("OnImageOver", &C::OnImageOver)
          .Event<C, TFileBrowseEvent>("OnFileBrowse", &C::OnFileBrowse, &C::SetOnFileBrowse)
          .Event<C, TObjectClickEvent>("OnObjectClick", &C::OnObjectClick, &C::SetOnObjectClick)
          .Event<C, ThtObjectEvent>("OnObjectFocus", &C::OnObjectFocus, &C::SetOnObjectFocus)
          .Event<C, ThtObjectEvent>("OnObjectBlur", &C::OnObjectBlur, &C::SetOnObjectBlur)
          .Event<C, ThtObjectEvent>("OnObjectChange", &C::OnObjectChange, &C::SetOnObjectChange)
          .Event<C>("OnRightClick", &C::OnRightClick)
          .Event<C>("OnMouseDouble", &C::OnMouseDouble)
          .Event<C, TPanelCreateEvent>("OnPanelCreate", &C::OnPanelCreate, &C::SetOnPanelCreate)
          .Event<C, TPanelDestroyEvent>("OnPanelDestroy", &C::OnPanelDestroy, &C::SetOnPanelDestroy)
          .Event<C, TPanelPrintEvent>("OnPanelPrint", &C::OnPanelPrint, &C::SetOnPanelPrint)
          .Event<C>("OnhtStreamRequest", &C::OnhtStreamRequest)
          .Event<C>("OnParseBegin", &C::OnParseBegin)
          .Event<C>("OnParseEnd", &C::OnParseEnd)
          .Event<C>("OnObjectTag", &C::OnObjectTag);
  return table;
}

void RegisterHtmlViewClasses() { RegisterClasses<THtmlPageView>(); }
