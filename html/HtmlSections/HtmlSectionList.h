// The root of a document: the top-level cell with every list the page shares (forms, controls,
// images, styles, IDs, positions, inline borders, tab order), the viewer's settings and events,
// and the printing copy that shares only the image cache, the inline border list and the form
// controls with the shown document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/HtmlDocument.h"
#include "html/HtmlSections/HtmlCells.h"
#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlFreeList.h"
#include "html/HtmlShared/HtmlIDNames.h"
#include "html/HtmlShared/HtmlImageCache.h"
#include "html/HtmlShared/HtmlSelText.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleList.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Graphics.h"

class TBitmap;
class TMyFont;
class TGIFImage;
class TTimer;

using TGetBitmapEvent = TEvent<void(TObject* Sender, const std::string& SRC, TBitmap*& Bitmap, uint32_t& Color)>;
using TGetImageEvent = TEvent<void(TObject* Sender, const std::string& SRC, TStream*& Stream)>;
using TObjectClickEvent = TEvent<void(TObject* Sender, TObject* Obj, const std::string& OnClick)>;
using ThtObjectEvent = TEvent<void(TObject* Sender, TObject* Obj, const std::string& Attribute)>;
using TFileBrowseEvent = TEvent<void(TObject* Sender, TObject* Obj, std::string& S)>;
using TPanelCreateEvent = TEvent<void(TObject* Sender, const std::string& AName, const std::string& AType,
                                      const std::string& SRC, ThvPanel* Panel)>;
using TPanelDestroyEvent = TEvent<void(TObject* Sender, ThvPanel* Panel)>;
using TPanelPrintEvent = TEvent<void(TObject* Sender, ThvPanel* Panel, TBitmap* Bitmap)>;
using TFormSubmitEvent = TEvent<void(TObject* Sender, const std::string& Action, const std::string& Target,
                                     const std::string& EncType, const std::string& Method, TStringList* Results)>;

// An image drawn after the text (floats queued by the text paint).
class TImageRec : public TObject {
 public:
  CLASS_INFO(TImageRec, TObject)
  TImageObj* Image = nullptr;
  TCanvas* Canvas = nullptr;
  int32_t X = 0, Y = 0, BaselineY = 0;
  TFontObj* FontRun = nullptr;
};
class TDrawList : public TFreeList {
 public:
  CLASS_INFO(TDrawList, TFreeList)
};

// One inline element with a border: its document and source ranges and its box values.
class InlineRec : public TObject {
 public:
  CLASS_INFO(InlineRec, TObject)
  int32_t StartDoc = 0, EndDoc = 0;
  int32_t Serial = 0;
  int32_t StartSource = 0, EndSource = 0;
  TBoxPixels Box;
};
class TInlineList : public TFreeList {
 public:
  CLASS_INFO(TInlineList, TFreeList)
  explicit TInlineList(TSectionList* document) : Document(document) {}
  void Clear();
  // 99999999 outside the list.
  int32_t StartOf(int32_t index);
  int32_t EndOf(int32_t index);
  InlineRec* Rec(int32_t index) const { return static_cast<InlineRec*>(Items(index)); }
  bool NeedsConvert = true;
  TSectionList* Document;

 private:
  void Convert();
};

// Form controls and link tab stops in tab order: by TABINDEX, then by arrival.
class TTabOrderList {
 public:
  void Add(int32_t tabIndex, TObject* item);
  void Remove(TObject* item);
  void Clear() { FEntries.clear(); }
  bool Empty() const { return FEntries.empty(); }
  int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }
  // The items sorted, equal indexes in arrival order.
  std::vector<TObject*> Sorted() const;

 private:
  struct TEntry {
    int32_t TabIndex;
    int64_t Arrival;
    TObject* Item;
  };
  std::vector<TEntry> FEntries;
  int64_t FArrivals = 0;
};

class TSectionList : public TCell {
 public:
  CLASS_INFO(TSectionList, TCell)
  TSectionList(THtmlPageView* viewer, TWinControl* paintPanel);
  // The printing copy.
  explicit TSectionList(const TSectionList& source);
  ~TSectionList() override;

  void SetDefaults(const TDocumentDefaults& defaults);
  void SetBackground(uint32_t color);
  void SetBackgroundImage(const std::string& name, const BackgroundPosition& position);
  int32_t Layout(TCanvas* canvas, int32_t y, int32_t availableWidth, int32_t availableHeight, int32_t fallbackHeight,
                 int32_t& maxWidth, int32_t& position) override;
  int32_t Paint(TCanvas* canvas, const TRect& clip, int32_t width, int32_t x, int32_t y, int32_t refX,
                int32_t refY) override;
  uint8_t LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                 std::string& title) override;
  void SetScrollY(int32_t y);
  // The paint panel's pixels scrolled, and the windows in view with them: the form controls and
  // panels there stand where a paint of the new view places them.
  void KeepPlacesInView();
  // A control placed by a paint; the controls placed since they were last parked are listed, so
  // that scrolling and painting look at those in view, not at every control of the page.
  void NoteControlPlaced(TFormControlObj* control);
  void ForgetControl(TFormControlObj* control);
  void SetImageHoverPressed(bool pressed);
  void ClearHover();
  void AnimationTick(TObject* sender);
  // Frees the document's content. Each panel's OnPanelDestroy is raised first, each on its own:
  // a handler that raises stops neither the others nor the clearing, and the first failure
  // passes on once the document is empty.
  void ClearDocument();
  void ClearControlLists();
  int32_t SelectionLength();
  int32_t CopySelectedText(char16_t* buffer, int32_t size);
  // The picture named (nullptr for none). transparency is in/out (1 asks for a corner mask).
  // owned: the cache refused the picture, which is now the caller's.
  TObject* FetchImage(const std::string& name, ImageTransparency& transparency, TBitmap*& mask, bool& fromCache,
                      bool& postponed, bool& owned);
  void LoadBackgroundImage();
  TSectionBase* SectionAtY(int32_t y, int32_t& sectionY, int32_t& index);
  // One list of "NAME=value" pairs per form; nullptr without forms.
  TFreeList* SaveFormData();
  using TCellBasic::SourceToDocPos;
  int32_t SourceToDocPos(int32_t sourcePosition);
  // A position past the end answers the last one's point, 15 pixels further right.
  bool PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y);
  void AddDeferredImage(TImageObj* image, TCanvas* canvas, int32_t x, int32_t y, int32_t baselineY, TFontObj* run);
  void PaintDeferredImages();
  void UpdateInlineBorder(int32_t sourcePosition, TProperties* properties, bool start);
  // The total document positions.
  int32_t DocumentPositions() const { return PositionCount; }

  // Viewer settings.
  bool ShowImages = true;
  bool Printing = false;
  int32_t ScrollY = 0;
  bool PlaceControls = true;
  int32_t SelectionStart = 0;
  int32_t SelectionEnd = 0;
  std::string PreFontName = "Courier New";
  uint32_t VisitedLinkColor = 0x800080;
  uint32_t OverLinkColor = 0xFF0000;
  uint32_t HotSpotColor = 0xFF0000;
  bool PrintBackgrounds = false;
  bool PrintDocumentBackground = false;
  bool PrintMonochromeBlack = false;
  THtmlPageView* Viewer;
  TWinControl* PaintPanel;
  TGetBitmapEvent OnBitmapRequest;
  TGetImageEvent OnImageRequest;
  TObjectClickEvent OnObjectClick;
  ThtObjectEvent OnObjectFocus, OnObjectBlur, OnObjectChange;
  TFileBrowseEvent OnFileBrowse;
  uint32_t Background = 0xFFFFFF;
  TNotifyEvent OnBackgroundChange;
  TObject* BackgroundImage = nullptr;  // a TBitmap or TGpImage, not owned (the cache's)
  TBitmap* BackgroundMask = nullptr;
  TGIFImage* BackgroundGif = nullptr;
  BackgroundPosition BackgroundPos;
  std::string BackgroundImageName;
  bool BackgroundFetched = false;
  TFreeList* Forms;
  TList* AnimatedImages;
  TFormSubmitEvent OnFormSubmit;
  TScriptEvent OnScript;
  TPanelCreateEvent OnPanelCreate;
  TPanelDestroyEvent OnPanelDestroy;
  TPanelPrintEvent OnPanelPrint;
  SelTextCount* SelectionVisitor = nullptr;
  int32_t PageBottom = 0;
  bool PageShortened = false;
  TFreeList* MapList;
  std::unique_ptr<TTimer> AnimationTimer;
  TList* FormControls;
  std::vector<TFormControlObj*> ShownControls;
  TList* Panels;
  TStringList* PendingImages;
  TList* LinkFonts;
  TFontObj* HoverFont = nullptr;
  // The font of the run made last: a set alike in its font that has no run font yet takes it, so
  // that paragraphs and elements of one look keep one font between them.
  std::shared_ptr<TMyFont> LastRunFont;
  // The last conversion of a block's box values to pixels: the blocks of a page of paragraphs
  // alike share one set of values and convert it alike at every layout. It holds the values, so
  // that they are neither changed in place nor freed and another set made where they were; given
  // up with the document.
  struct TBoxConversion {
    TBoxValues Source;
    int32_t Width = 0, Height = 0, EmSize = 0, ExSize = 0;
    TLength Before[TBoxValues::Count] = {}, After[TBoxValues::Count] = {};
    int32_t AutoCount = 0;
    bool Made = false;
  } LastBoxConversion;
  bool OverLinksActive = false;
  TImageObj* HoverImage = nullptr;
  bool ShowDummyCaret = false;
  TStyleList* StyleList;
  TDrawList* DrawList;
  int32_t* FirstLineY = nullptr;
  TIDNameList* IDNameList;
  TList* PositionList;
  TStringBitmapList* ImageCache = nullptr;
  int32_t SectionCount = 0;
  int32_t LayoutCount = 0;
  int32_t ProgressBase = 0;
  bool IsPrintCopy = false;
  TTabOrderList TabOrderList;
  bool FirstPageItem = true;
  bool NoLinkTabStops = false;
  TInlineList* InlineList;
  int32_t TableNestLevel = 0;
  bool TableCellPass = false;
  ThtmlTable* PrintTable = nullptr;
  float ImageScaleX = 1.0f, ImageScaleY = 1.0f;
  bool SkipPaint = false;
  // The print state of the table crossing the page end (the viewer's TablePart), nullptr for none.
  TTablePartRec* TablePart = nullptr;
  // The canvas the page's form controls measure their text on, made at the first measure: one
  // picture for the page rather than one for every measure of every control.
  TCanvas* MeasuringCanvas();

 private:
  std::unique_ptr<TBitmap> FMeasuring;
  // Shows and parks at X -4000 the controls no paint placed since the page last scrolled: every
  // control of the page after a layout, those listed in ShownControls after a paint.
  void ParkFormControls(bool all);
  void FetchIntoCache(const std::string& key, TObject* image, TBitmap* mask, ImageTransparency transparency,
                      bool& owned);
  // Whether a picture of the bytes fits the picture budget (the cache's, or the document's own
  // when it has no cache); `take` counts it in the document's own.
  bool PictureFits(int64_t bytes, bool take);
  // The bytes of the pictures this document owns itself (it has no image cache).
  int64_t FOwnPictureBytes = 0;
};

// The screen's pixels per inch, as layout and painting see it.
int32_t ScreenDpi();

// Called in a catch block of a destructor, where an event handler's failure cannot pass on: it
// goes to the application's exception handling, as one that escapes a message handler does.
void ReportStrandedFailure();

// The em and ex sizes of the set are known once its font has been made.
void EnsureFontSizes(TProperties* properties);
// The text of an attribute, and whether the tag has it.
bool AttributeText(TAttributeList* attributes, uint8_t symbol, std::string& text);
