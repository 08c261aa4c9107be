// The HTML viewer control that the activity and manual windows hold. It owns the document model
// of one local file (an HTML page, a plain-text file shown preformatted, or a single picture),
// has it parsed and laid out at the width its window and scroll bars leave, paints it double-
// buffered, scrolls it by bars, keys and wheel, follows links between local files (fragments
// included), selects text with the mouse, keeps visited links and a history, and prints the
// document page by page at the printer's resolution.
//
// Promises: a missing file raises EInOutError "Can't locate file: " + name and leaves the shown
// page; a clicked link to a missing page says so in a message box and keeps the page; nothing is
// loaded, laid out or printed while a load, relayout or print is under way (`Processing`).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "html/HtmlPrintJob.h"
#include "html/HtmlSections/HtmlFloatingObj.h"
#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/StdCtrls.h"

class TSectionList;
class TStringBitmapList;
class TStringList;
class TTimer;
class TBitmap;
class TvwPrinter;
class THtmlPageView;

enum THTMLBorderStyle { htFocused, htNone, htSingle };

// Viewer options, in bit order.
enum htOptionEnum : uint16_t {
  htOverLinksActive = 1 << 0,
  htNoLinkUnderline = 1 << 1,
  htPrintTableBackground = 1 << 2,
  htPrintBackground = 1 << 3,
  htPrintMonochromeBlack = 1 << 4,
  htShowDummyCaret = 1 << 5,
  htShowVScroll = 1 << 6,
  htNoWheelMouse = 1 << 7,
  htNoLinkHilite = 1 << 8,
};

using THotSpotEvent = TEvent<void(TObject* Sender, const std::string& SRC)>;
using THotSpotClickEvent = TEvent<void(TObject* Sender, const std::string& SRC, bool& Handled)>;
using ThtProgressEvent = TEvent<void(TObject* Sender, TProgressStage Stage, int32_t PercentDone)>;
using TProcessingEvent = TEvent<void(TObject* Sender, bool ProcessingOn)>;
using TMetaRefreshType = TEvent<void(TObject* Sender, int32_t Delay, const std::string& URL)>;
using TImageClickEvent =
    TEvent<void(TObject* Sender, TObject* Obj, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y)>;
using TImageOverEvent = TEvent<void(TObject* Sender, TObject* Obj, TShiftState Shift, int32_t X, int32_t Y)>;
// Before a parse: the handler may change the text that is parsed.
using TParseEvent = TEvent<void(TObject* Sender, std::string& Source)>;

// The top of the shown part of a document as a section index and an offset within it, which
// survives a relayout.
struct TTopPosition {
  int32_t Section = -1;  // -1: Offset is a document Y
  int32_t Offset = 0;
  friend bool operator==(const TTopPosition&, const TTopPosition&) = default;
};

// One document of the history: where its top stood, its kind (0 HTML, 1 plain text, 2 picture)
// and the values of its forms when it was left (one list per form, nullptr for none).
class PositionObj : public TObject {
 public:
  CLASS_INFO(PositionObj, TObject)
  PositionObj(const TTopPosition& position, uint8_t kind) : EncodedPosition(position), DocKind(kind) {}
  ~PositionObj() override { delete SavedFormValues; }
  PositionObj(const PositionObj&) = delete;
  PositionObj& operator=(const PositionObj&) = delete;
  TTopPosition EncodedPosition;
  uint8_t DocKind = 0;
  TFreeList* SavedFormValues = nullptr;  // owned
};

// What lies under a right click, made for one OnRightClick call.
class TRightClickParameters : public TObject {
 public:
  CLASS_INFO(TRightClickParameters, TObject)
  std::string ClickUrl, ClickTarget;
  TImageObj* ClickImage = nullptr;  // nil when no picture is under the mouse
  int32_t ClickImageX = 0, ClickImageY = 0;
  std::u16string WordUnderMouse;
};
using TRightClickEvent = TEvent<void(TObject* Sender, TRightClickParameters* Parameters)>;

// The viewer's vertical bar. Its position, range and page are its own 32-bit fields, given to the
// window manager together (the inherited position and range stay unused); a bar move clamps to
// the document and tells the viewer, which moves the page's pixels.
class T32ScrollBar : public TScrollBar {
 public:
  CLASS_INFO(T32ScrollBar, TScrollBar)
  explicit T32ScrollBar(THtmlPageView* viewer);
  int32_t Position32() const { return FPosition32; }
  int32_t Min32() const { return FMin32; }
  int32_t Max32() const { return FMax32; }
  int32_t Page32() const { return FPage32; }
  // Stores all four and hands them to the window manager, unless all equal the stored ones.
  void SetParams(int32_t position, int32_t page, int32_t min, int32_t max);
  // Changes the position (the rest kept); OnChange when it changed.
  void SetPosition32(int32_t value);
  void SetMax32(int32_t value);
  // The position a scroll request leads to: the track position for thumb tracking (5), else by
  // the code's low 7 bits (line 0/1, page 2/3, top 6, bottom 7), held to 0 .. document height
  // less the panel's.
  int32_t RequestedPosition(uint32_t code, int32_t trackPosition) const;

 protected:
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;

 private:
  void GiveToWindow();

  THtmlPageView* FViewer;
  int32_t FPosition32 = 0, FMin32 = 0, FMax32 = 0, FPage32 = 0;
};

// The panel the document paints on: every paint goes through an off-screen bitmap of the clip
// rectangle, copied with one blit.
class TPaintPanel : public TCustomControl {
 public:
  CLASS_INFO(TPaintPanel, TCustomControl)
  TPaintPanel(TComponent* owner, THtmlPageView* viewer);

 protected:
  void Paint() override;
  void WndProc(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  // A drag over the page goes to the viewer's OnDragOver and OnDragDrop, the viewer as Sender.
  void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;
  void DragDrop(TObject* source, int x, int y) override;

 private:
  THtmlPageView* FViewer;
  bool FPainting = false;
  // The pixels of the off-screen picture, kept from paint to paint (each paint has a canvas of
  // its own on them) and made larger when a larger part is painted: a new picture of the panel's
  // size for each paint cost more than the painting itself.
  TBitmap FOffscreen;
};

class THtmlPageView : public TWinControl {
 public:
  CLASS_INFO(THtmlPageView, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit THtmlPageView(TComponent* owner);
  ~THtmlPageView() override;
  THtmlPageView(const THtmlPageView&) = delete;
  THtmlPageView& operator=(const THtmlPageView&) = delete;

  // ---- loading ----
  // Shows the HTML file; "name#frag" scrolls to the element named frag (the name is cut at "#"
  // only when the whole name is no existing file). Nothing while Processing or for "".
  void LoadFromFile(const std::string& FileName);
  // Shows a picture file as a one-picture page.
  void ShowImageFile(const std::string& FileName);
  // Shows a plain-text file as preformatted text.
  void LoadTextFile(const std::string& FileName);
  void EmptyDocument();
  // Lays the document out again keeping the top position.
  void Relayout();

  // ---- what the document and its user ask ----
  const std::string& CurrentFile() const { return FCurrentFile; }
  uint8_t CurrentKind() const { return FCurrentKind; }
  const std::string& DocumentTitle() const { return FDocTitle; }
  const std::string& DocumentSource() const { return FDocumentSource; }
  const std::string& BaseUrl() const { return FBaseUrl; }
  // The document's text as UTF-8, and its text between two document positions.
  std::string DocumentText();
  std::u16string TextBetween(int32_t first, int32_t last);
  std::u16string SelectedText();
  int32_t SelStart() const;
  int32_t SelLength() const;
  // A link or picture name as a local file name: other schemes' URLs unchanged, file URLs and
  // names with "/" or "\" as paths, relative ones against the folder of BaseUrl or CurrentFile.
  std::string ExpandLinkName(const std::string& Link) const;
  TSectionList* Document() const { return FDocument.get(); }
  TPaintPanel* PaintPanel() const { return FPaintPanel; }
  // The canvas layout and hit tests measure text on (the screen's).
  TCanvas* MeasureCanvas();
  T32ScrollBar* VScrollBar() const { return FVScrollBar; }
  TScrollBar* HScrollBar() const { return FHScrollBar; }
  bool Processing() const { return FProcessing; }
  int32_t DocWidth() const { return FDocWidth; }
  int32_t DocHeight() const { return FDocHeight; }

  // ---- scrolling ----
  int32_t TopY() const;
  void SetTopY(int32_t y);
  void ScrollToY(int32_t y);
  int32_t HScrollPos() const;
  using TTopPosition = ::TTopPosition;
  TTopPosition EncodedTopPosition();
  void ScrollToEncoded(const TTopPosition& position);
  // Scrolls to the element whose ID or NAME equals the name (without case); false when none.
  bool PositionTo(const std::string& Name);
  // Wheel notches (WHEEL_DELTA 120 each) scroll by 16 pixels per system wheel line.
  void WheelScroll(int32_t wheelDelta);

  // ---- mouse and links ----
  // Follows a link as a click would, unless OnHotSpotClick handles it: "#name" within the page
  // (when the name exists), another ".htm" or ".html" page or the named place of the shown one,
  // a ".bmp", ".gif", ".jpg", ".jpeg" or ".png" picture shown as a page; a missing page or picture
  // is reported in a message box. Anything else does nothing, nor does a link to the shown page
  // without a name in it.
  void FollowLink(const std::string& url);
  // The link under a paint-panel point, empty when none.
  std::string LinkAtPoint(int32_t x, int32_t y);
  // A double click at the paint-panel point: selects the word there (not right after a click
  // that followed a link), then OnMouseDouble.
  void SelectWordAt(int32_t x, int32_t y, TShiftState shift = 0);
  // The word of letters and digits at the paint-panel point and its positions [first, last).
  bool WordAt(int32_t x, int32_t y, std::u16string& word, int32_t& first, int32_t& last);
  // Middle-button pan mode: on from a middle click, off at any press, key, focus or capture loss.
  bool PanScrolling() const { return FPanScrolling; }
  bool AutoScrollRunning() const;
  void AutoScrollTick(TObject* sender);
  void MouseDownHandler(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  void MouseMoveHandler(TShiftState shift, int32_t x, int32_t y);
  void MouseUpHandler(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
  void HoverTimerTick(TObject* sender);
  void KeyDownHandler(WORD& key, TShiftState shift);
  // A form submission or link action the document asked for, delivered after this message.
  void QueueFormSubmit(const std::string& action, const std::string& target, const std::string& encType,
                       const std::string& method, TStringList* results);
  void QueueLinkAction(const std::string& url);
  void ScrollIntoView(TObject* focused);
  // A form control's window saw the mouse move (X, Y in that window): its title, or that of a
  // link under it, becomes the title under the mouse; then OnMouseMove in paint-panel terms.
  void FormControlMouseMove(TFormControlObj* control, TShiftState shift, int32_t x, int32_t y);
  // The TITLE of the form control or link under the mouse, empty when none.
  const std::string& TitleUnderMouse() const { return FTitleUnderMouse; }
  // Where Shift+click extends the selection from: the last position clicked or selected.
  int32_t CaretPosition() const { return FCaretPosition; }

  // ---- history and visited links ----
  // The documents shown, newest first, while HistoryMaxCount is above 0: their file names,
  // titles, and top positions with kinds and form values. Entry HistoryIndex() is the one shown;
  // a load or a jump to a named place while an older one is shown drops the newer ones.
  const std::vector<std::string>& History() const { return FHistoryNames; }
  const std::vector<std::string>& HistoryTitles() const { return FHistoryTitles; }
  const PositionObj& HistoryEntry(int32_t index) const { return *FHistoryEntries.at(static_cast<size_t>(index)); }
  int32_t HistoryIndex() const { return FHistoryIndex; }
  // Shows entry `index` again at its position.
  void SetHistoryIndex(int32_t index);
  // Forgets the history (the shown page stays); OnHistoryChange when there were entries.
  void EmptyHistory();
  // The link targets followed, newest first ("file#name" for a named place): links to them show
  // in the visited colour, at once and in later documents.
  const std::vector<std::string>& VisitedList() const { return FVisitedList; }
  void RememberVisited(const std::string& URL);

  // ---- printing ----
  // Prints pages FromPage..ToPage (1-based) of the document on the current printer: laid out at
  // the printable width, margins from the sheet's edges corrected by the printer's offsets.
  // FromPage beyond the last page prints nothing.
  void PrintPages(int32_t FromPage, int32_t ToPage);
  // The number of pages the last print laid out.
  int32_t PrintedPages() const { return FPrintedPages; }

  // ---- properties ----
  uint32_t DefBackground() const { return FDefBackground; }
  void SetDefBackground(uint32_t value);
  THTMLBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(THTMLBorderStyle value);
  int32_t HistoryMaxCount() const { return FHistoryMaxCount; }
  void SetHistoryMaxCount(int32_t value);
  const std::string& DefFontName() const { return FDefFontName; }
  void SetDefFontName(const std::string& value) { FDefFontName = value; }
  const std::string& DefPreFontName() const { return FDefPreFontName; }
  void SetDefPreFontName(const std::string& value) { FDefPreFontName = value; }
  int32_t DefFontSize() const { return FDefFontSize; }
  void SetDefFontSize(int32_t value) { FDefFontSize = value; }
  uint32_t DefFontColor() const { return FDefFontColor; }
  void SetDefFontColor(uint32_t value) { FDefFontColor = value; }
  uint32_t DefHotSpotColor() const { return FDefHotSpotColor; }
  void SetDefHotSpotColor(uint32_t value);
  uint32_t DefVisitedLinkColor() const { return FDefVisitedLinkColor; }
  void SetDefVisitedLinkColor(uint32_t value);
  uint32_t DefOverLinkColor() const { return FDefOverLinkColor; }
  void SetDefOverLinkColor(uint32_t value);
  int32_t VisitedMaxCount() const { return FVisitedMaxCount; }
  void SetVisitedMaxCount(int32_t value);
  int32_t ImageCacheCount() const { return FImageCacheCount; }
  void SetImageCacheCount(int32_t value);
  bool NoSelect() const { return FNoSelect; }
  void SetNoSelect(bool value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle value);
  int32_t CharSet() const { return FCharSet; }
  void SetCharSet(int32_t value) { FCharSet = value; }
  int32_t MarginHeight() const { return FMarginHeight; }
  void SetMarginHeight(int32_t value) { FMarginHeight = value; }
  int32_t MarginWidth() const { return FMarginWidth; }
  void SetMarginWidth(int32_t value) { FMarginWidth = value; }
  const std::string& ServerRoot() const { return FServerRoot; }
  void SetServerRoot(const std::string& value);
  uint16_t htOptions() const { return FOptions; }
  void SethtOptions(uint16_t value);
  bool ViewImages() const;
  void SetViewImages(bool value);
  // Print margins in centimetres from the sheet's edges.
  double PrintMarginLeft() const { return FPrintMarginLeft; }
  void SetPrintMarginLeft(double value) { FPrintMarginLeft = value; }
  double PrintMarginRight() const { return FPrintMarginRight; }
  void SetPrintMarginRight(double value) { FPrintMarginRight = value; }
  double PrintMarginTop() const { return FPrintMarginTop; }
  void SetPrintMarginTop(double value) { FPrintMarginTop = value; }
  double PrintMarginBottom() const { return FPrintMarginBottom; }
  void SetPrintMarginBottom(double value) { FPrintMarginBottom = value; }
  // Kept within 0.25 .. 4.
  double PrintScale() const { return FPrintScale; }
  void SetPrintScale(double value);
  // The cursor the page shows over text (crIBeam unless set; 2 is taken as crIBeam): the hand
  // shows over links and the arrow away from text.
  void SetCursor(TCursor value);

  // ---- events ----
  THotSpotEvent OnHotSpotCovered;
  THotSpotClickEvent OnHotSpotClick;
  ThtProgressEvent OnProgress;
  TProcessingEvent OnProcessing;
  TMetaRefreshType OnMetaRefresh;
  TFormSubmitEvent OnFormSubmit;
  TNotifyEvent OnHistoryChange;
  TPagePrinted OnPrintHeader, OnPrintFooter;
  // A header or footer laid out as HTML: the handler loads a page into the viewer it is given
  // (hidden, made for the print) and may narrow its span XL..XR.
  ThtmlPagePrinted OnPrintHTMLHeader, OnPrintHTMLFooter;
  // Before the print (0), once the copy is laid out (1) and after each page (its number);
  // Done stops the print there.
  TPrintProgressEvent OnPrintProgress;
  // Before a parse (it may change the text) and after it.
  TParseEvent OnParseBegin;
  TNotifyEvent OnParseEnd;
  TImageClickEvent OnImageClick;
  TImageOverEvent OnImageOver;
  TRightClickEvent OnRightClick;
  // A double click on the page, after its word is selected.
  TMouseEvent OnMouseDouble;
  // Given to the parser: include comments, BGSOUND (and the stop of any sound before each page
  // and when the viewer is emptied), LINK tags.
  TIncludeType OnInclude;
  TSoundType OnSoundRequest;
  TLinkType OnLink;
  // Every META tag's HTTP-EQUIV, NAME and CONTENT.
  TMetaType OnMeta;
  // Stored only: the parser asks for them while it reads a page (OBJECT tags, linked sheets).
  TObjectTagEvent OnObjectTag;
  TGetStreamEvent OnhtStreamRequest;

  // Events the document raises itself: each is handed on to it when set.
  const TGetBitmapEvent& OnBitmapRequest() const { return FOnBitmapRequest; }
  void SetOnBitmapRequest(const TGetBitmapEvent& value);
  const TGetImageEvent& OnImageRequest() const { return FOnImageRequest; }
  void SetOnImageRequest(const TGetImageEvent& value);
  const TScriptEvent& OnScript() const { return FOnScript; }
  void SetOnScript(const TScriptEvent& value);
  const TFileBrowseEvent& OnFileBrowse() const { return FOnFileBrowse; }
  void SetOnFileBrowse(const TFileBrowseEvent& value);
  const TObjectClickEvent& OnObjectClick() const { return FOnObjectClick; }
  void SetOnObjectClick(const TObjectClickEvent& value);
  const ThtObjectEvent& OnObjectFocus() const { return FOnObjectFocus; }
  void SetOnObjectFocus(const ThtObjectEvent& value);
  const ThtObjectEvent& OnObjectBlur() const { return FOnObjectBlur; }
  void SetOnObjectBlur(const ThtObjectEvent& value);
  const ThtObjectEvent& OnObjectChange() const { return FOnObjectChange; }
  void SetOnObjectChange(const ThtObjectEvent& value);
  const TPanelCreateEvent& OnPanelCreate() const { return FOnPanelCreate; }
  void SetOnPanelCreate(const TPanelCreateEvent& value);
  const TPanelDestroyEvent& OnPanelDestroy() const { return FOnPanelDestroy; }
  void SetOnPanelDestroy(const TPanelDestroyEvent& value);
  const TPanelPrintEvent& OnPanelPrint() const { return FOnPanelPrint; }
  void SetOnPanelPrint(const TPanelPrintEvent& value);

  // What the parser and the document ask of the viewer (html/HtmlDocument.h, part 5).
  void ReportProgress(int32_t percentDone);
  int32_t DocumentCodePage = 0;

 protected:
  void WndProc(TMessage& message) override;
  void Resize() override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void DoEnter() override;
  void DoExit() override;
  void PaintWindow(HDC dc) override;
  void CreateParams(TCreateParams& params) override;
  // The wheel: OnMouseWheel first; when it leaves the wheel unhandled, the document scrolls.
  bool DoMouseWheel(TShiftState shift, int32_t wheelDelta, TPoint mousePos) override;

 private:
  friend class TPaintPanel;
  friend class T32ScrollBar;
  void LoadDocument(const std::string& name, uint8_t kind);
  // The load of an existing file: read, parsed, laid out and shown, scrolled to the fragment.
  void ReadAndShow(const std::string& file, uint8_t kind, const std::string& fragment);
  // Runs work with Processing on; Processing goes off however work ends.
  void WhileProcessing(const std::function<void()>& work);
  // After a parse, also one that failed: its results, OnParseEnd, the background picture and the
  // layout. A layout that fails leaves the document empty; its exception passes on.
  void FinishLoad();
  void PrepareNewDocument();
  void LayoutDocument();
  int32_t LayoutAt(int32_t width);
  void AdjustScrollBars();
  void PaintDocument(TCanvas* canvas, const TRect& clip);
  // Fills r with the colour and tiles the document's background picture over it; xOffset and
  // yOffset are the scroll offsets of the area areaW x areaH the picture is placed in. A printer
  // canvas gets the tiles as device-independent pictures.
  void PaintDocumentBackground(TCanvas* canvas, const TRect& r, uint32_t color, int32_t xOffset, int32_t yOffset,
                               int32_t areaW, int32_t areaH, bool printing = false);
  void UpdateBorder();
  void MarkProcessing(bool value);
  void MetaSeen(TObject* sender, const std::string& httpEq, const std::string& name, const std::string& content);
  void MarkVisitedLinks();
  // A link's URL as the visited list holds it: "#name" after the shown file, others expanded.
  std::string AbsoluteLink(const std::string& url) const;
  // The shown document was oldName (its title, kind, top position and form values, which the
  // history takes over) and is now CurrentFile.
  void AddHistoryEntry(const std::string& oldName, const std::string& oldTitle, uint8_t oldKind, TFreeList* formValues,
                       const TTopPosition& oldPosition);
  TFreeList* SaveFormData();
  void HorzScrollChange(TObject* sender, TScrollCode code, int32_t& position);
  void MoveTo(int32_t y, bool byOneLine);
  // Moves the panel's pixels by dy and paints only the uncovered strip.
  void ShiftPanel(int32_t dy);
  void ClampHorizontal();
  void PostedMessage(TMessage& message);
  int32_t PositionAtPoint(int32_t x, int32_t y);
  // What the document has under a paint-panel point: the link (Url and Target when Flags has 1), the
  // form control (Flags 2) and the title (Flags 4).
  struct TLinkHit {
    uint8_t Flags = 0;
    std::string Url, Target;
    int32_t Serial = 0;  // of the link, shared by all its runs
    TFormControlObj* Control = nullptr;
    std::string Title;
  };
  TLinkHit HitLink(int32_t x, int32_t y);
  // Whether a paint-panel point lies on the text of a line.
  bool OnTextAt(int32_t x, int32_t y);
  // The first tab stop of the link becomes its form's active control, the page left where it is.
  void FocusLinkTabStop(int32_t serial);
  // The picture or other object under a paint-panel point.
  bool ObjectAtPoint(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY);
  void ExtendSelection(int32_t x, int32_t y);
  void StartAutoScroll();
  void EndPan();
  // The viewer as its print job (html/HtmlPrintJob.h) sees it.
  struct TPrintHost;
  void PrintDocument(int32_t fromPage, int32_t toPage);
  std::unique_ptr<THtmlPageView> MakeHeaderFooterViewer();

  bool FBorderShown = false, FFocused = false;
  TPaintPanel* FPaintPanel = nullptr;
  T32ScrollBar* FVScrollBar = nullptr;
  TScrollBar* FHScrollBar = nullptr;
  std::unique_ptr<TStringBitmapList> FImageCache;
  std::unique_ptr<TBitmap> FMeasure;
  std::unique_ptr<TSectionList> FDocument;
  TTimer* FHoverTimer = nullptr;
  TTimer* FAutoScrollTimer = nullptr;  // steps of pan mode and of a drag past the panel's edge
  bool FPanScrolling = false;
  int32_t FPanStartY = 0;

  std::string FCurrentFile, FDocumentSource, FDocTitle, FBaseUrl, FBaseTarget;
  uint8_t FCurrentKind = 0;
  int32_t FMetaRefreshDelay = 0;
  std::string FMetaRefreshUrl;
  bool FProcessing = false, FLayingOut = false, FConstructing = true;
  int32_t FDocWidth = 0, FDocHeight = 0, FBarWidth = 16;

  // Mouse state.
  int32_t FSelAnchor = -1, FCaretPosition = 0;
  bool FLeftDown = false, FDragged = false, FLinkFollowed = false;
  // A left press may select by dragging (not one on a link with htNoLinkHilite).
  bool FDragSelecting = false;
  bool FFocusingLinkControl = false;  // a click gives a link's tab stop the focus
  int32_t FDownX = 0, FDownY = 0;
  std::string FHotSpot;  // the link under the mouse
  std::string FTitleUnderMouse;
  std::string FPendingLink;
  std::unique_ptr<TStringList> FPendingSubmit;
  std::string FSubmitAction, FSubmitTarget, FSubmitEncType, FSubmitMethod;

  // History (parallel lists, index 0 the newest) and visited links (index 0 the newest).
  std::vector<std::string> FHistoryNames, FHistoryTitles;
  std::vector<std::unique_ptr<PositionObj>> FHistoryEntries;
  int32_t FHistoryIndex = 0;
  std::vector<std::string> FVisitedList;

  // The events handed on to the document.
  TGetBitmapEvent FOnBitmapRequest;
  TGetImageEvent FOnImageRequest;
  TScriptEvent FOnScript;
  TFileBrowseEvent FOnFileBrowse;
  TObjectClickEvent FOnObjectClick;
  ThtObjectEvent FOnObjectFocus, FOnObjectBlur, FOnObjectChange;
  TPanelCreateEvent FOnPanelCreate;
  TPanelDestroyEvent FOnPanelDestroy;
  TPanelPrintEvent FOnPanelPrint;

  // Properties.
  uint32_t FDefBackground = 0x8000000F;  // clBtnFace
  THTMLBorderStyle FBorderStyle = htFocused;
  int32_t FHistoryMaxCount = 0;
  std::string FDefFontName = "Times New Roman", FDefPreFontName = "Courier New";
  int32_t FDefFontSize = 12;
  uint32_t FDefFontColor = 0x80000012;  // clBtnText
  uint32_t FDefHotSpotColor = 0xFF0000, FDefVisitedLinkColor = 0x800080, FDefOverLinkColor = 0xFF0000;
  int32_t FVisitedMaxCount = 50;
  int32_t FImageCacheCount = 5;
  bool FNoSelect = false;
  TScrollStyle FScrollBars = ssBoth;
  int32_t FCharSet = 1;
  int32_t FMarginHeight = 5, FMarginWidth = 10;
  std::string FServerRoot;
  uint16_t FOptions = htPrintTableBackground | htPrintMonochromeBlack;
  double FPrintMarginLeft = 2.0, FPrintMarginRight = 2.0, FPrintMarginTop = 2.0, FPrintMarginBottom = 2.0;
  double FPrintScale = 1.0;
  int32_t FPrintedPages = 0;
  int32_t FWheelRest = 0;         // wheel delta short of a whole notch
  bool FBackgroundFixed = false;  // the last paint's background image stays with the window
};

// Where the tiles of a document background start and end inside the rectangle r: the first
// tile at (x, y), columns while below xEnd, rows while below yEnd. The position is measured in
// an area of areaW x areaH that stands at (-xOffset, -yOffset); a side without repeat gets one
// tile when it meets r, none otherwise (end = start).
struct TTilePlacement {
  int32_t X = 0, Y = 0, XEnd = 0, YEnd = 0;
};
TTilePlacement BackgroundTilePlacement(const BackgroundPosition& position, const TRect& r, int32_t xOffset,
                                       int32_t yOffset, int32_t areaW, int32_t areaH, int32_t imageW, int32_t imageH);

void RegisterHtmlViewClasses();
