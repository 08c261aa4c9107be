// The document model of the HTML control: the classes behind the opaque names of
// html/HtmlDocument.h. A laid-out page is a tree of sections in cells: the root TSectionList (the
// top-level cell, with every list the page shares), blocks with their content cells, tables of
// rows of cells, text sections with their font runs, lines, pictures, panels and form controls,
// rules and page breaks.
//
// What it promises:
// - Layout computes every geometry once (heights, lines, column widths, float records) and
//   painting, hit tests and sizing read it; layout X values are relative to the float manager of
//   the enclosing cell, paint X values are canvas X values, Y values are document Y (canvas Y is
//   document Y minus the root's ScrollY).
// - Document positions count UTF-16 units in reading order (one per embedded object); layout
//   numbers them, and hit tests, finds and selections answer in them.
// - Every section can be cloned into a printing copy of the root, which shares only the image
//   cache, the inline border list and the form-control objects with the shown document, has lists
//   of its own for everything its layout and destructor touch, never animates and never shows a
//   window.
// - Widths, spans, sizes and products of page values are bounded so that no page overflows 32 bits,
//   divides by zero or tiles forever.
// - The window controls of a page (form controls, link tab stops, panels) stand on the viewer's
//   paint panel but belong to the model objects that made them, which free them: the panel may go
//   first.
//
// The root and the cells are implemented in HtmlDocument.cpp; the sections in the HtmlSections*.cpp
// files by concern (blocks, tables, text building, lines, painting, pictures, forms); the printer
// object, page breaks and rules in HtmlPrint.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/HtmlDocument.h"
#include "html/HtmlShared.h"
#include "html/HtmlStyles.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Graphics.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/user/StdControls.h"

class TBitmap;
class TGIFImage;
class TTimer;
class TBlockCell;
class TCellObjCell;
class TImageFormControlObj;
class ThtTabcontrol;
class TFloatingObj;

// Y of a section that has not been laid out.
constexpr int32_t NotLaidOutY = 999999999;

// ---- section base and cells ----

// Anything a cell holds. The virtual operations drive a child without knowing its class.
class TSectionBase : public TIDObject {
 public:
  CLASS_INFO(TSectionBase, TIDObject)
  explicit TSectionBase(TSectionList* document);
  // The copy for a printing root: Height and ZOrder.
  TSectionBase(TSectionList* document, const TSectionBase& source);
  TSectionBase(const TSectionBase&) = delete;
  TSectionBase& operator=(const TSectionBase&) = delete;

  int32_t GetYPosition() override { return ContentTopY; }
  // A copy of this section for the printing root.
  virtual TSectionBase* CreateClone(TSectionList* document) const;
  // Adds the selected part to the root's selection visitor.
  virtual void CopySelection() {}
  virtual int32_t Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                         int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                         int32_t& position);
  // The Y below the section.
  virtual int32_t Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                        int32_t refY);
  // Flags: 1 a link (urlTarget a new target the caller frees), 2 a form control, 4 a title.
  virtual uint8_t LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                         std::string& title);
  virtual bool ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY);
  virtual int32_t PositionAt(TCanvas* canvas, int32_t x, int32_t y, int32_t& caretX, int32_t& caretY,
                             int32_t& caretHeight, bool& inText);
  // text is lower case already when matchCase is false.
  virtual int32_t FindTextForward(int32_t from, const std::u16string& text, bool matchCase);
  virtual int32_t FindTextBackward(int32_t from, const std::u16string& text, bool matchCase);
  virtual int32_t DocToSourcePos(int32_t position);
  virtual int32_t SourceToDocPos(int32_t sourcePosition, bool backward);
  virtual bool PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y);
  virtual bool CharAt(int32_t position, char16_t& ch, TObject*& section);
  virtual void WidthRange(TCanvas* canvas, int32_t& min, int32_t& max);
  // Joins the root's position list.
  virtual void RegisterPosition();

  TBlock* OwnerBlock = nullptr;
  TSectionList* Document;
  int32_t Height = 0;
  int32_t PaintHeight = 0;
  int32_t FirstPosition = 0;
  int32_t PositionCount = 0;
  int32_t ZOrder = 0;
  int32_t ContentTopY = NotLaidOutY;
  int32_t ContentBottomY = 0;
  int32_t ContentLeftX = 0;
  int32_t PaintTopY = 0;
  int32_t PaintBottomY = 0;
  int32_t LayoutY = 0;
};

// An ordered list of sections stacked from top to bottom; owns them.
class TCellBasic : public TFreeList {
 public:
  CLASS_INFO(TCellBasic, TFreeList)
  explicit TCellBasic(TSectionList* document);
  // Clones OwnerTag and every section of the source.
  TCellBasic(TSectionList* document, const TCellBasic& source);

  TSectionBase* Section(int32_t index) const { return static_cast<TSectionBase*>(Items(index)); }
  // Finishes an open text section first and drops an empty one; nullptr does nothing.
  void AddSection(TSectionBase* section, int32_t sourcePosition);
  bool DropTrailingMargin();

  virtual int32_t Layout(TCanvas* canvas, int32_t y, int32_t availableWidth, int32_t availableHeight,
                         int32_t fallbackHeight, int32_t& maxWidth, int32_t& position);
  virtual void WidthRange(TCanvas* canvas, int32_t& min, int32_t& max);
  virtual int32_t Paint(TCanvas* canvas, const TRect& clip, int32_t width, int32_t x, int32_t y, int32_t refX,
                        int32_t refY);
  virtual uint8_t LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                         std::string& title);

  bool ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY);
  int32_t PositionAt(TCanvas* canvas, int32_t x, int32_t y, int32_t& caretX, int32_t& caretY, int32_t& caretHeight,
                     bool& inText);
  void RegisterPositions();
  int32_t FindTextForward(int32_t from, const std::u16string& text, bool matchCase);
  int32_t FindTextBackward(int32_t from, const std::u16string& text, bool matchCase);
  int32_t DocToSourcePos(int32_t position);
  int32_t SourceToDocPos(int32_t sourcePosition, bool backward);
  bool PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y);
  bool CharAt(int32_t position, char16_t& ch, TObject*& section);
  void CopySelection();

  TSectionList* Document;
  int32_t LayoutY = 0;
  IndentManager* Floats = nullptr;
  int32_t FirstPosition = 0;
  int32_t PositionCount = 0;
  bool HasBackground = false;
  uint32_t BackgroundColor = clNone;
  int32_t ContentBottomY = 0;
  int32_t PaintTopY = 0;
  int32_t PaintBottomY = 0;
  std::string OwnerTag;
  TBlock* Block = nullptr;

 protected:
  // The sections from `from` on, laid out at x with the given origin.
  int32_t LayoutSections(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                         int32_t availableHeight, int32_t fallbackHeight, int32_t& maxWidth, int32_t& position);
};

// A cell with a float manager of its own: the root and table cells.
class TCell : public TCellBasic {
 public:
  CLASS_INFO(TCell, TCellBasic)
  explicit TCell(TSectionList* document);
  TCell(TSectionList* document, const TCell& source);
  ~TCell() override;
  int32_t Layout(TCanvas* canvas, int32_t y, int32_t availableWidth, int32_t availableHeight, int32_t fallbackHeight,
                 int32_t& maxWidth, int32_t& position) override;
  int32_t Paint(TCanvas* canvas, const TRect& clip, int32_t width, int32_t x, int32_t y, int32_t refX,
                int32_t refY) override;
  int32_t PaintY = 0;
};

// The content of a block; it borrows the block's float manager (an absolutely positioned block
// gives it one of its own).
class TBlockCell : public TCellBasic {
 public:
  CLASS_INFO(TBlockCell, TCellBasic)
  using TCellBasic::Layout;
  using TCellBasic::TCellBasic;
  void Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
              int32_t availableHeight, int32_t fallbackHeight, int32_t& maxWidth, int32_t& position);
  int32_t TotalHeight = 0;
};

// The content of a table cell: its rectangle at the last paint and the cell-wide link.
class TCellObjCell : public TCell {
 public:
  CLASS_INFO(TCellObjCell, TCell)
  explicit TCellObjCell(TSectionList* document);
  TCellObjCell(TSectionList* document, const TCellObjCell& source);
  uint8_t LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                 std::string& title) override;
  TRect CellRect{};
  std::string Title, Url, Target;
};

// ---- the root ----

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
  void SetImageHoverPressed(bool pressed);
  void ClearHover();
  void AnimationTick(TObject* sender);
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
  TList* Panels;
  TStringList* PendingImages;
  TList* LinkFonts;
  TFontObj* HoverFont = nullptr;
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

 private:
  void PlaceFormControls();
  void FetchIntoCache(const std::string& key, TObject* image, TBitmap* mask, ImageTransparency transparency,
                      bool& owned);
};

// The screen's pixels per inch, as layout and painting see it.
int32_t ScreenDpi();

// The em and ex sizes of the set are known once its font has been made.
void EnsureFontSizes(TProperties* properties);
// The text of an attribute, and whether the tag has it.
bool AttributeText(TAttributeList* attributes, uint8_t symbol, std::string& text);

// ---- blocks ----

class TImageObj;

class TBlock : public TSectionBase {
 public:
  CLASS_INFO(TBlock, TSectionBase)
  TBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell, TAttributeList* attributes);
  TBlock(TSectionList* document, const TBlock& source);
  ~TBlock() override;

  TSectionBase* CreateClone(TSectionList* document) const override;
  void CopySelection() override;
  int32_t Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                 int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                 int32_t& position) override;
  int32_t Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                int32_t refY) override;
  uint8_t LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                 std::string& title) override;
  bool ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY) override;
  int32_t PositionAt(TCanvas* canvas, int32_t x, int32_t y, int32_t& caretX, int32_t& caretY, int32_t& caretHeight,
                     bool& inText) override;
  int32_t FindTextForward(int32_t from, const std::u16string& text, bool matchCase) override;
  int32_t FindTextBackward(int32_t from, const std::u16string& text, bool matchCase) override;
  int32_t DocToSourcePos(int32_t position) override;
  int32_t SourceToDocPos(int32_t sourcePosition, bool backward) override;
  bool PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y) override;
  bool CharAt(int32_t position, char16_t& ch, TObject*& section) override;
  void WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) override;
  void RegisterPosition() override;
  virtual void PaintBorder(TCanvas* canvas, const TRect& borderBox, const TRect& paddingBox);
  virtual int32_t ResolveContentWidth(TCanvas* canvas, int32_t availableWidth, int32_t availableHeight,
                                      int32_t autoCount);

  int32_t Box(int32_t index) const { return Pixels.Values[index]; }
  int32_t& Box(int32_t index) { return Pixels.Values[index]; }
  // margin, padding and border widths of the left side, the right side, and both.
  int32_t LeftMPB() const;
  int32_t RightMPB() const;
  int32_t HorzPB() const;

  TBoxPixels Pixels;
  TBlockCell* ContentCell;
  int32_t EmSize = 0, ExSize = 0;
  uint8_t BorderStyle = 0;
  uint8_t Float = 0;  // 0 none, 5 left, 6 right
  uint8_t Clear = 0;  // 1 left, 2 right, 3 both
  BackgroundPosition BackgroundPos;
  uint8_t Positioning = 0;  // 0 static, 1 absolute, 2 relative
  uint8_t Visibility = 2;   // 1 hidden, 2 visible
  bool BottomMarginIsGap = false;
  bool BreakBefore = false, BreakAfter = false, KeepTogether = false;
  bool DisplayNone = false;
  bool KeepWidth = false;
  uint8_t Justify = 1;
  TBoxValues BoxSource;
  TCellBasic* ContainingCell;
  std::string TagClass;
  int32_t ContentWidth = 0;
  int32_t ClearanceOffset = 0;
  int32_t ContentLeftOffset = 0;
  bool BackgroundImageNew = false;
  TImageObj* BackgroundImage = nullptr;
  TObject* TiledImage = nullptr;
  TBitmap* TiledMask = nullptr;
  TBitmap* WorkBitmap = nullptr;
  int32_t TopOffset = 0, LeftOffset = 0;
  TList* ZOrderList;
  bool BrushTiled = false;
  int32_t ContentBottom = 0;
  std::string Title;
  TRect BorderRect{};
  IndentManager* OuterFloats = nullptr;

 protected:
  enum TBlockKind : uint8_t { bkPlain, bkBody, bkTable, bkTableAndCaption };
  // Body blocks and caption blocks take no background image of their own; table and caption
  // blocks collapse margins themselves, or not at all.
  TBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell, TAttributeList* attributes,
         TBlockKind kind);
  // Converts BoxSource with the bases; the count of auto width and side margins.
  int32_t ConvertBox(int32_t width, int32_t height);
  void CollapseMargins(TBoxValues& box);
  void PaintBox(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t y, int32_t refX,
                int32_t refY);
  void PaintChildren(TCanvas* canvas, const TRect& clip, int32_t x, int32_t refX, int32_t refY);
  void SortByZIndex();
  // Fetches the background image at layout; drops an error placeholder.
  void FetchBackground();
  bool FTopMarginIsGap = false;
  bool FOverflowHidden = false;
  IndentManager* FOwnFloats = nullptr;  // an absolutely positioned block's content floats
};

class TBodyBlock : public TBlock {
 public:
  CLASS_INFO(TBodyBlock, TBlock)
  TBodyBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell, TAttributeList* attributes);
  TBodyBlock(TSectionList* document, const TBodyBlock& source) : TBlock(document, source) {}
  TSectionBase* CreateClone(TSectionList* document) const override;
  int32_t Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                 int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                 int32_t& position) override;
  int32_t Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                int32_t refY) override;
  uint8_t LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                 std::string& title) override;
};

class TBlockLI : public TBlock {
 public:
  CLASS_INFO(TBlockLI, TBlock)
  TBlockLI(TSectionList* document, TProperties* properties, TCellBasic* containingCell, uint8_t listTag, bool plain,
           char typeLetter, int32_t listNumber, int32_t level, TAttributeList* attributes);
  TBlockLI(TSectionList* document, const TBlockLI& source);
  ~TBlockLI() override;
  TSectionBase* CreateClone(TSectionList* document) const override;
  int32_t Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                 int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                 int32_t& position) override;
  int32_t Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                int32_t refY) override;
  // The marker text of a numbered kind ("3.", "c.", "iii."), empty for the drawn kinds.
  std::string BulletText() const;

  uint8_t ListType = 4;  // 1 ordered, 2 unordered, 3 definition, 4 outside a list
  int32_t ListNumber = 0;
  uint8_t ListStyle = 3;  // 0 blank 1 circle 2 decimal 3 disc 4 lower-alpha 5 lower-roman 6 none 7 square 8 9 upper
  TMyFont* BulletFont = nullptr;
  TImageObj* BulletImage = nullptr;
  int32_t FirstLineY = 0;
};

class THRBlock : public TBlock {
 public:
  CLASS_INFO(THRBlock, TBlock)
  using TBlock::TBlock;
  THRBlock(TSectionList* document, const THRBlock& source);
  TSectionBase* CreateClone(TSectionList* document) const override;
  int32_t ResolveContentWidth(TCanvas* canvas, int32_t availableWidth, int32_t availableHeight,
                              int32_t autoCount) override;
  uint8_t Align = 2;
  THorzLine* Line = nullptr;
};

class TTableBlock : public TBlock {
 public:
  CLASS_INFO(TTableBlock, TBlock)
  TTableBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell, ThtmlTable* table,
              TAttributeList* attributes);
  TTableBlock(TSectionList* document, const TTableBlock& source);
  TSectionBase* CreateClone(TSectionList* document) const override;
  int32_t Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                 int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                 int32_t& position) override;
  int32_t Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                int32_t refY) override;
  void WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) override;
  void RegisterPosition() override;
  void PaintBorder(TCanvas* canvas, const TRect& borderBox, const TRect& paddingBox) override;
  int32_t ResolveContentWidth(TCanvas* canvas, int32_t availableWidth, int32_t availableHeight,
                              int32_t autoCount) override;
  int32_t TableWidthFor(TCanvas* canvas, int32_t availableWidth, int32_t captionMargins);

  ThtmlTable* Table;
  int32_t TableWidth = 0;
  bool WidthIsPercent = false;
  uint32_t BgColor = clNone;
  bool HasBgColor = false;
  int32_t HSpace = 0, VSpace = 0;
  bool InCaptionBlock = false;
  bool Bevel = false;
  uint8_t TableJustify = 0;
  int32_t FloatShift = 0;
};

class TTableAndCaptionBlock : public TBlock {
 public:
  CLASS_INFO(TTableAndCaptionBlock, TBlock)
  TTableAndCaptionBlock(TSectionList* document, TProperties* properties, TCellBasic* containingCell,
                        TAttributeList* attributes, TTableBlock* tableBlock);
  TTableAndCaptionBlock(TSectionList* document, const TTableAndCaptionBlock& source);
  TSectionBase* CreateClone(TSectionList* document) const override;
  int32_t SourceToDocPos(int32_t sourcePosition, bool backward) override;
  void WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) override;
  int32_t ResolveContentWidth(TCanvas* canvas, int32_t availableWidth, int32_t availableHeight,
                              int32_t autoCount) override;
  void SetCaption(TBlock* caption);
  void RegisterTableID();

  bool CaptionOnTop = false;
  TTableBlock* TableBlock;
  TBlock* CaptionBlock = nullptr;
  uint8_t CaptionJustify = 0;
  std::string TableID;
};

// Builds the tiled background of a box of w x h pixels from the image object.
void PaintBackgroundImage(TCanvas* canvas, int32_t w, int32_t h, TImageObj* image, const BackgroundPosition& position,
                          TObject*& tiledImage, TBitmap*& tiledMask, bool& brushTiled);
// The first tile's start and the end of the tiling along one axis, for a box of boxSize and an
// image of imageSize (kinds 2 and 4 measure from the far edge).
void BackgroundTileRange(const TPositionRec& position, int32_t boxSize, int32_t imageSize, int32_t& start,
                         int32_t& end);
// Paints a box's background colour (clNone for none) and tiled image in the visible band: from
// left to right, top `top` and `height` high, the band starting `offset` rows into the box's
// w x h padding box. Cells fill their colour themselves (fillColor false).
void PaintBoxBackground(TCanvas* canvas, TSectionList* document, TImageObj*& image, bool& imageNew,
                        TObject*& tiledImage, TBitmap*& tiledMask, TBitmap*& workBitmap, bool& brushTiled,
                        const BackgroundPosition& position, int32_t w, int32_t h, uint32_t color, int32_t left,
                        int32_t right, int32_t top, int32_t height, int32_t offset, bool fillColor);

// ---- tables ----

class TCellObj : public TObject {
 public:
  CLASS_INFO(TCellObj, TObject)
  TCellObj(TSectionList* document, uint8_t defaultVAlign, TAttributeList* attributes, TProperties* properties);
  // A span dummy.
  TCellObj(TSectionList* document, int32_t rowSpan);
  TCellObj(TSectionList* document, const TCellObj& source);
  ~TCellObj() override;
  void PrepareSpacing(int32_t cellPadding, bool tableBorder, const std::string& rowImage,
                      const BackgroundPosition& rowPosition);
  void LayoutContent(TCanvas* canvas, int32_t y, int32_t cellSpacing, int32_t& position);
  void PaintCell(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y, int32_t cellSpacing, bool border,
                 uint32_t light, uint32_t dark);

  int32_t ColSpan = 1, RowSpan = 1;
  int32_t Width = 0, Height = 0, ContentHeight = 0;
  int32_t SpecHeight = 0, SpecHeightPercent = 0;
  int32_t VOffset = 0;
  uint8_t VAlign = 2;
  int32_t SpecWidth = 0;
  bool WidthIsPercent = false;
  int32_t EmSize = 0, ExSize = 0;
  BackgroundPosition BackgroundPos;
  int32_t PadTop = -1, PadRight = -1, PadBottom = -1, PadLeft = -1;
  int32_t BorderTop = 0, BorderRight = 0, BorderBottom = 0, BorderLeft = 0;
  int32_t HPad = 0, VPad = 0;
  uint8_t BorderStyle = 0;
  TCellObjCell* Cell;
  bool BackgroundImageNew = false;
  TImageObj* BackgroundImage = nullptr;
  TObject* TiledImage = nullptr;
  TBitmap* TiledMask = nullptr;
  TBitmap* WorkBitmap = nullptr;
  TBoxPixels Pixels;
  TBoxValues BoxSource;
  bool BrushTiled = false;
  bool BreakBefore = false, BreakAfter = false, KeepTogether = false;
  TSectionList* Document;
};

class TCellList : public TFreeList {
 public:
  CLASS_INFO(TCellList, TFreeList)
  TCellList(TAttributeList* attributes, TProperties* properties);
  TCellList(TSectionList* document, const TCellList& source);
  void AddCell(TCellObj* cell);
  TCellObj* Cell(int32_t index) const { return static_cast<TCellObj*>(Items(index)); }
  // Paints the row's cells, or moves the page end while printing; the Y below the row.
  int32_t PaintRow(TCanvas* canvas, TSectionList* document, const TRect& clip, const std::vector<int32_t>& widths,
                   int32_t x, int32_t y, int32_t cellSpacing, bool border, uint32_t light, uint32_t dark);

  int32_t RowHeight = 0;
  int32_t SpecHeight = 0, SpecHeightPercent = 0;
  int32_t RowSpanHeight = 0;
  bool HasBgColor = false;
  uint32_t BgColor = clNone;
  std::string BackgroundImageName;
  BackgroundPosition BackgroundPos;
  bool BreakBefore = false, BreakAfter = false, KeepTogether = false;
  uint8_t RowKind = 1;
};

class TColObj : public TObject {
 public:
  CLASS_INFO(TColObj, TObject)
  int32_t ColWidth = 0;
  bool IsPercent = false;
  std::string ColAlign;
  uint8_t ColVAlign = 0;
};

// COLSPAN is held to this many columns.
constexpr int32_t MaxColSpan = 1000;

class ThtmlTable : public TSectionBase {
 public:
  CLASS_INFO(ThtmlTable, TSectionBase)
  ThtmlTable(TSectionList* document, TAttributeList* attributes, TProperties* properties);
  ThtmlTable(TSectionList* document, const ThtmlTable& source);
  ~ThtmlTable() override;

  TSectionBase* CreateClone(TSectionList* document) const override;
  void CopySelection() override;
  int32_t Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                 int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                 int32_t& position) override;
  int32_t Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                int32_t refY) override;
  uint8_t LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                 std::string& title) override;
  bool ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY) override;
  int32_t PositionAt(TCanvas* canvas, int32_t x, int32_t y, int32_t& caretX, int32_t& caretY, int32_t& caretHeight,
                     bool& inText) override;
  int32_t FindTextForward(int32_t from, const std::u16string& text, bool matchCase) override;
  int32_t FindTextBackward(int32_t from, const std::u16string& text, bool matchCase) override;
  int32_t DocToSourcePos(int32_t position) override;
  int32_t SourceToDocPos(int32_t sourcePosition, bool backward) override;
  bool PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y) override;
  bool CharAt(int32_t position, char16_t& ch, TObject*& section) override;
  void WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) override;

  void AddColumnSpec(int32_t width, bool widthIsPercent, uint8_t vAlign, const std::string& align);
  TCellList* Row(int32_t index) const { return static_cast<TCellList*>(Rows->Items(index)); }
  void BuildGrid();
  void ColumnMinMax(TCanvas* canvas, int32_t& totalMin, int32_t& totalMax);
  void SpecifiedColumnWidths(TCanvas* canvas, int32_t& totalMin, int32_t& totalMax, int32_t givenWidth);
  void DistributeWidth(TCanvas* canvas, int32_t width, bool stretch);
  void WidthsForGivenWidth(int32_t width);
  void WidthsWithPercentColumns(int32_t totalMin, int32_t totalMax, int32_t width);
  void ComputeRowHeights(TCanvas* canvas, int32_t availableHeight);
  // Paints every row; the Y below the table.
  int32_t PaintAllRows(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y);
  void PaintRows(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y);
  // The part rows (kind) painted from the first row of that kind.
  void PaintRowsOfKind(TCanvas* canvas, const TRect& clip, int32_t x, int32_t y, uint8_t kind);

  std::unique_ptr<TTablePartRec> PartRec;
  int32_t HeadHeight = 0, HeadRowCount = 0, FootHeight = 0;
  int32_t FootStartRow = -1, FootOffset = 0;
  int32_t PartBottom = 0;
  bool HasHeadFoot = false;
  TFreeList* Rows;
  bool GridReady = false;
  int32_t BorderWidth = 0;
  bool Floating = false;
  int32_t ColumnCount = 0;
  int32_t TableWidth = 0;
  int32_t GivenWidth = 0;
  bool HasPixelWidths = false;
  int32_t TableHeight = 0;
  int32_t CellPadding = 1;
  int32_t CellSpacing = 2;
  uint32_t BorderColorLight = clBtnHighlight, BorderColorDark = clBtnShadow;
  int32_t TableLeftX = 0, TableTopY = 0;
  bool HasBackground = false;
  uint32_t BackgroundColor = clNone;
  TFreeList* ColSpecs = nullptr;
  std::vector<int32_t> Widths, MaxWidths, MinWidths, RowHeights, Percents;
  // The column widths and available height the row heights were computed for.
  std::vector<int32_t> RowHeightWidths;
  int32_t RowHeightAvailable = 0;
  // The top and bottom border widths of the table's block when it draws a bevel.
  int32_t BevelTop() const;
  int32_t BevelBottom() const;
};

// ---- text sections ----

// One laid-out line of a text section.
class BorderRec;
class LineRec : public TObject {
 public:
  CLASS_INFO(LineRec, TObject)
  LineRec() = default;
  ~LineRec() override;
  LineRec(const LineRec&) = delete;
  LineRec& operator=(const LineRec&) = delete;
  int32_t LineStart = 0;
  int32_t SpaceBefore = 0, SpaceAfter = 0;
  int32_t TextHeight = 0;
  int32_t LineImageHeight = 0;
  int32_t CharCount = 0;
  int32_t Descent = 0;
  int32_t LineIndent = 0;
  int32_t DrawX = 0;
  int32_t DrawWidth = 0;
  int32_t DrawY = 0;
  int32_t SpaceCount = 0;
  int32_t ExtraSpace = 0;
  TFreeList* BorderPieces = nullptr;
  bool FirstDraw = false;
  int32_t FirstX = 0;
  bool EndsInSoftHyphen = false;
  int32_t Height() const { return SpaceBefore + TextHeight + SpaceAfter; }
  // Back to a new line's values, so that a layout can take it again.
  void Reset();
};

// One piece of an inline element's border on one line.
class BorderRec : public TObject {
 public:
  CLASS_INFO(BorderRec, TObject)
  int32_t PieceStart = 0, PieceEnd = 0;
  bool OpenStart = false, OpenEnd = false;
  TRect PieceRect{};
  bool RectStarted = false;
  TBoxPixels Box;
};

class TFontObj : public TObject {
 public:
  CLASS_INFO(TFontObj, TObject)
  // Takes over the font.
  TFontObj(TSection* section, TMyFont* font, int32_t pos);
  TFontObj(TSection* section, const TFontObj& source);
  ~TFontObj() override;
  TFontObj(const TFontObj&) = delete;
  TFontObj& operator=(const TFontObj&) = delete;
  void CreateLinkFontInfo();
  void ReplaceFontObject(TMyFont* font);
  void SetFont(const ThtFontInfo& info);
  void UpdateMetrics();
  int32_t GetFontMetrics(int32_t& descent) const {
    descent = Descent;
    return FontHeight;
  }
  void MarkVisited(bool value);
  void MarkHover(bool value);
  void MarkLinkHover(TList* list, bool value);
  std::string LinkUrl() const { return UrlTarget->Url; }
  void MakeLinkTabStop(int32_t tabIndex);
  void SetTabStopY(int32_t y);
  void TabStopEnter(TObject* sender);
  void TabStopExit(TObject* sender);
  void TabStopKeyDown(TObject* sender, WORD& key, TShiftState shift);
  // Makes the run a link run of the target with the set's link fonts.
  void BecomeLink(TProperties* properties);

  TSection* Section;
  bool Visited = false;
  bool Hover = false;
  std::string Title;
  int32_t TabStopY = 0;
  bool Focused = false;
  int32_t Pos;
  TMyFont* Font;
  TFontInfoArray* LinkFontInfo = nullptr;
  int32_t FontHeight = 0, CharHeight = 0, MaxCharWidth = 0, Overhang = 0, Descent = 0;
  // MaxCharWidth with the font's letter spacing, kept here so that fitting a short section's
  // line need not read the font.
  int64_t WidestChar = 0;
  uint8_t SubSuper = 0;

 private:
  // In the run itself: every line's layout asks each of its runs whether it is a link.
  TUrlTarget FUrlTargetStore;

 public:
  TUrlTarget* const UrlTarget = &FUrlTargetStore;
  ThtTabcontrol* TabControl = nullptr;
};

class TFontList : public TFreeList {
 public:
  CLASS_INFO(TFontList, TFreeList)
  TFontList() = default;
  TFontList(TSection* section, const TFontList& source);
  TFontObj* Run(int32_t index) const { return static_cast<TFontObj*>(Items(index)); }
  TMyFont* GetFontAt(int32_t index, int32_t& overhang) const;
  TFontObj* GetFontObjAt(int32_t index, int32_t& runIndex) const;
  TFontObj* GetFontObjAt(int32_t index) const {
    int32_t i;
    return GetFontObjAt(index, i);
  }
  int32_t GetFontCountAt(int32_t index, int32_t length) const;
  void ShiftAfterDelete(int32_t index, TSectionList* document);
};

// The invisible focusable stand-in of a link in the tab order.
class ThtTabcontrol : public TWinControl {
 public:
  CLASS_INFO(ThtTabcontrol, TWinControl)
  using TWinControl::TWinControl;

 protected:
  void Dispatch(TMessage& message) override;
};

class TImageObjList : public TFreeList {
 public:
  CLASS_INFO(TImageObjList, TFreeList)
  TImageObjList() = default;
  TImageObjList(TSectionList* document, const TImageObjList& source);
  TFloatingObj* Obj(int32_t index) const { return static_cast<TFloatingObj*>(Items(index)); }
  TFloatingObj* FindImage(int32_t pos) const;
  int32_t GetHeightAt(int32_t pos, uint8_t& align, TFloatingObj*& obj) const;
  int32_t GetWidthAt(int32_t pos, uint8_t& align, int32_t& hSpaceLeft, int32_t& hSpaceRight, TFloatingObj*& obj) const;
  int32_t DistanceToNext(int32_t pos) const;
  void ShiftAfterDelete(int32_t pos);
  bool ImageAt(int32_t x, int32_t y, int32_t& imageX, int32_t& imageY, int32_t& pos, bool& isMap, bool& inMap,
               TMapItem*& mapItem, TImageObj*& obj, TSectionList* document) const;
  bool ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& imageX, int32_t& imageY) const;
};

class TFormControlList : public TList {
 public:
  CLASS_INFO(TFormControlList, TList)
  TFormControlObj* Control(int32_t index) const { return static_cast<TFormControlObj*>(Items(index)); }
  TFormControlObj* FindAt(int32_t pos) const;
  int32_t HeightAt(int32_t pos, uint8_t& align) const;
  int32_t WidthAt(int32_t pos, int32_t& hSpaceLeft, int32_t& hSpaceRight) const;
  int32_t DistanceToNext(int32_t pos) const;
  void ShiftAfterDelete(int32_t pos);
};

class IndexObj : public TObject {
 public:
  CLASS_INFO(IndexObj, TObject)
  IndexObj(int32_t textPos, int32_t sourcePos) : TextPos(textPos), SourcePos(sourcePos) {}
  int32_t TextPos, SourcePos;
};

class TSection : public TSectionBase {
 public:
  CLASS_INFO(TSection, TSectionBase)
  TSection(TSectionList* document, TAttributeList* attributes, TProperties* properties, TUrlTarget* urlTarget,
           bool useTextIndent);
  TSection(TSectionList* document, const TSection& source);
  ~TSection() override;

  TSectionBase* CreateClone(TSectionList* document) const override;
  void CopySelection() override;
  int32_t Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                 int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                 int32_t& position) override;
  int32_t Paint(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t refX,
                int32_t refY) override;
  uint8_t LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                 std::string& title) override;
  bool ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& objX, int32_t& objY) override;
  int32_t PositionAt(TCanvas* canvas, int32_t x, int32_t y, int32_t& caretX, int32_t& caretY, int32_t& caretHeight,
                     bool& inText) override;
  int32_t FindTextForward(int32_t from, const std::u16string& text, bool matchCase) override;
  int32_t FindTextBackward(int32_t from, const std::u16string& text, bool matchCase) override;
  int32_t DocToSourcePos(int32_t position) override;
  int32_t SourceToDocPos(int32_t sourcePosition, bool backward) override;
  bool PositionToPoint(TCanvas* canvas, int32_t position, int32_t& x, int32_t& y) override;
  bool CharAt(int32_t position, char16_t& ch, TObject*& section) override;
  void WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) override;

  virtual void AppendChar(char16_t code, int32_t sourcePosition);
  virtual void AppendRun(TokenObj* token);
  virtual void FinishText(int32_t sourcePosition);

  void Detach();
  void AllowBreakHere();
  void NewFontRun(TProperties* properties);
  void LinkFontRun(char kind, TUrlTarget* urlTarget, TProperties* properties);
  TImageObj* InsertImage(TAttributeList* attributes, TCellBasic* cell, int32_t sourcePosition);
  TPanelObj* InsertPanel(TAttributeList* attributes, int32_t sourcePosition);
  TPanelObj* CreatePanelObject(TAttributeList* attributes);
  void InsertPanelObject(TPanelObj* panel, int32_t sourcePosition);
  TFormControlObj* InsertFormControl(uint8_t tagKind, TAttributeList* attributes, TCellBasic* cell,
                                     int32_t sourcePosition, TProperties* properties);
  IndexObj* SourceIndexAt(int32_t i) const { return static_cast<IndexObj*>(SourceIndex->Items(i)); }
  // Removes the unit at index i (1-based), keeping flags, positions and objects in step.
  void DeleteChar(int32_t i);
  void BuildSourceIndex();

  // Measuring (shared by layout, painting and hit tests).
  int32_t TextWidth(TCanvas* canvas, int32_t start, int32_t count, bool excludeTrailing);
  int32_t TextWidthUpTo(TCanvas* canvas, int32_t start, int32_t count);
  int32_t CountCharsInWidth(TCanvas* canvas, int32_t width, int32_t start, int32_t maxCount);
  int32_t ClearGap(IndentManager* floats, int32_t y) const;
  int32_t CountSpaces(int32_t start, int32_t count) const;
  static bool IsBreakAnywhereChar(char16_t c) { return c > 0x2FFF; }
  char FlagAt(int32_t index) const {
    return index >= 0 && index < static_cast<int32_t>(BreakFlags.size()) ? BreakFlags[index] : 'y';
  }
  // Units from index to the next image or panel (99999999 none) and form control (9999 none).
  int32_t DistanceToImage(int32_t index) const;
  int32_t DistanceToControl(int32_t index) const;

  int32_t SectionNumber = 0;
  int32_t ProgressPass = 0;
  std::u16string Text;
  std::string BreakFlags;
  std::vector<int32_t> SourcePositions;
  int32_t SourcePositionsCapacity = 0;

 private:
  // The lists that every layout reads live in the section itself rather than in blocks of their
  // own: on a long page, each separate block costs a fetch from memory per section and layout.
  // Declared in the reverse order of their destruction: the runs go first.
  TFreeList FLineStore;
  TFormControlList FControlStore;
  TImageObjList FImageStore;
  TFontList FFontStore;

 public:
  TFontList* const Fonts = &FFontStore;
  TImageObjList* const Images = &FImageStore;
  TFormControlList* const InlineControls = &FControlStore;
  TFreeList* SourceIndex;
  TFreeList* const Lines = &FLineStore;
  uint8_t Justify = 1;
  uint8_t ClearSide = 0;
  int32_t LineHeight = -1;
  int32_t MinWidthCache = 0, MaxWidthCache = 0;
  int32_t FirstLineIndent = 0;
  int32_t IndentPercent = 0;
  bool BreakWord = false;
  bool Anchor = false;
  bool Finished = false;
  LineRec* Line(int32_t index) const { return static_cast<LineRec*>(Lines->Items(index)); }

 protected:
  // One layout's state with its steps, and one line's drawing with its steps (in the .cpp files).
  struct TLayoutPass;
  struct TLineDrawing;
  // Line layout pieces.
  int32_t CharsThatFit(TCanvas* canvas, int32_t start, int32_t maxCount, int32_t y, IndentManager* floats,
                       int32_t& floatHeight, std::vector<TFloatingObj*>& deferredFloats);
  void DrawLine(TCanvas* canvas, const TRect& clip, IndentManager* floats, int32_t x, int32_t& y, int32_t lineIndex,
                int32_t selB, int32_t selE);
  int32_t DrawLineText(TCanvas* canvas, IndentManager* floats, int32_t x, int32_t y, int32_t lineIndex, int32_t selB,
                       int32_t selE, bool measureOnly);
  void LineBorders(LineRec* line);
  bool SelectionSpan(int32_t c, int32_t selB, int32_t selE, int32_t& distance) const;
  // Applies a justified line's spacing to the canvas for measuring.
  void ApplyJustification(TCanvas* canvas, const LineRec* line) const;
  int32_t LineOfPosition(int32_t index, int32_t& lineTop) const;
  // Whether i falls between the two halves of a surrogate pair: no line breaks there.
  bool SplitsPair(int32_t i) const;
  int32_t MeasureUnits(TCanvas* canvas, int32_t start, int32_t count, int32_t overhangSign);
  bool IsPreformatted() const;

  int32_t FCacheLayoutCount = -1;
  // The first line break at or after FBreakSearchFrom (the text's length when none), kept through
  // one layout's lines so that each line scans only text no earlier line scanned.
  int32_t FBreakSearchFrom = -1, FBreakAt = 0;
};

class TPreFormated : public TSection {
 public:
  CLASS_INFO(TPreFormated, TSection)
  using TSection::TSection;
  TPreFormated(TSectionList* document, const TPreFormated& source) : TSection(document, source) {}
  TSectionBase* CreateClone(TSectionList* document) const override;
  void FinishText(int32_t sourcePosition) override;
  int32_t Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                 int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                 int32_t& position) override;
  void WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) override;
};

// ---- pictures and panels in the flow ----

class TFloatingObj : public TIDObject {
 public:
  CLASS_INFO(TFloatingObj, TIDObject)
  TFloatingObj() = default;
  TFloatingObj(const TFloatingObj& source);
  TFloatingObj& operator=(const TFloatingObj&) = delete;
  int32_t GetYPosition() override { return DrawnY; }
  virtual void Layout(TSectionList* document, TCanvas* canvas, TFontObj* font, int32_t availableWidth,
                      int32_t availableHeight) = 0;
  bool Floats() const { return ObjAlign == ALeft || ObjAlign == ARight; }
  // The attributes images and panels read alike (ALT, ALIGN, HSPACE, VSPACE).
  void ReadAlt(const TAttribute& attribute);

  int32_t Pos = 0;
  int32_t ImageHeight = 0, ImageWidth = 0;
  uint8_t ObjAlign = ABottom;
  int32_t Indent = 0;
  int32_t HSpaceLeft = 0, HSpaceRight = 0, VSpaceTop = 0, VSpaceBottom = 0;
  int32_t SpecWidth = -1, SpecHeight = -1;
  bool PercentWidth = false, PercentHeight = false;
  std::string ImageTitle;
  std::string Alt;
  std::u16string AltW;
  bool ImageKnown = false;
  int32_t DrawnY = 0, DrawnX = 0;
  bool NoBorder = false;
  int32_t BorderSize = 0;
};

class TImageObj : public TFloatingObj {
 public:
  CLASS_INFO(TImageObj, TFloatingObj)
  TImageObj(TSectionList* document, int32_t pos, TAttributeList* attributes);
  TImageObj(TSectionList* document, const std::string& source);
  TImageObj(TSectionList* document, const TImageObj& source);
  ~TImageObj() override;
  void ApplyProperties(TProperties* properties);
  void Layout(TSectionList* document, TCanvas* canvas, TFontObj* font, int32_t availableWidth,
              int32_t availableHeight) override;
  void DrawInFlow(TCanvas* canvas, int32_t x, int32_t lineTopY, int32_t baselineY, TFontObj* font);
  // Document Y of the top of the object's box in a line, by its alignment.
  int32_t BoxTop(int32_t lineTopY, int32_t baselineY, TFontObj* font) const;
  void DrawImage(TCanvas* canvas, int32_t x, int32_t y, TObject* picture, TBitmap* mask);
  TBitmap* DrawableBitmap();
  void SetHoverState(uint8_t state);
  bool IsPlaceholder() const;

  TBitmap* DrawBitmap = nullptr;
  uint8_t HoverState = 0;
  bool Active = false;
  int32_t ClientHeight = 0, ClientWidth = 0;
  uint8_t Positioned = 0;
  int32_t ObjHeight = 0, ObjWidth = 0;
  std::string Source;
  TObject* Image = nullptr;
  TObject* OrigImage = nullptr;
  TBitmap* Mask = nullptr;
  TSectionList* Document;
  uint8_t Transparent = 0;
  bool IsMap = false, UseMap = false;
  std::string MapName;
  TImageFormControlObj* FormControl = nullptr;
  TCellBasic* Cell = nullptr;
  bool Postponed = false;
  bool IsBackground = false;

 private:
  bool FOwnsGifCopy = false;
  // A picture the cache refused: this object's own.
  std::unique_ptr<TObject> FOwnedImage;
  std::unique_ptr<TBitmap> FOwnedMask;
};

// The window of a PANEL or OBJECT that the application fills.
class ThvPanel : public TPanel {
 public:
  CLASS_INFO(ThvPanel, TPanel)
  using TPanel::TPanel;
  bool PanelVisible = true;
};

class TPanelObj : public TFloatingObj {
 public:
  CLASS_INFO(TPanelObj, TFloatingObj)
  TPanelObj(TSectionList* document, int32_t pos, TAttributeList* attributes, bool isObject);
  TPanelObj(TSectionList* document, const TPanelObj& source);
  ~TPanelObj() override;
  void ApplyProperties(TProperties* properties);
  void Layout(TSectionList* document, TCanvas* canvas, TFontObj* font, int32_t availableWidth,
              int32_t availableHeight) override;
  void PrintPanelObject(TCanvas* canvas, int32_t x, int32_t y);

  TSectionList* Document;
  int32_t NaturalWidth = 0, NaturalHeight = 0;
  bool IsPrintCopy = false;
  bool Placed = false;
  ThvPanel* Panel;
  ThvPanel* SourcePanel = nullptr;
  THtmlPageView* Viewer = nullptr;
  TPanelPrintEvent PanelPrintEvent;
};

// Puts a floating image or panel on the float manager at y.
void PlaceFloatingImage(IndentManager* floats, int32_t y, TFloatingObj* obj);
// A float record for a floating block: side 5 left (edge its right edge), 6 right (edge its width).
void AddFloatIndent(IndentManager* floats, int32_t y, int32_t edge, int32_t height, uint8_t side);

// ---- forms ----

class ThtmlForm : public TObject {
 public:
  CLASS_INFO(ThtmlForm, TObject)
  ThtmlForm(TSectionList* document, TAttributeList* attributes);
  ~ThtmlForm() override;
  void AddControl(TFormControlObj* control);
  void RadioClicked(TObject* sender);
  void ArrowKeyDown(TObject* sender, WORD& key, TShiftState shift);
  void ResetAll();
  void EditKeyPress(TObject* sender, char& key);
  TStringList* GetFormData();
  void Submit(const std::string& extra);
  void SetSizes(TCanvas* canvas);
  TFormControlObj* Member(int32_t index) const { return static_cast<TFormControlObj*>(Members->Items(index)); }

  TSectionList* Document;
  std::string Method = "Get";
  std::string Action, Target, EncType;
  TFreeList* Members;
  int32_t ShownControlCount = 0;
};

class TFormControlObj : public TIDObject {
 public:
  CLASS_INFO(TFormControlObj, TIDObject)
  TFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes);
  ~TFormControlObj() override;
  TFormControlObj(const TFormControlObj&) = delete;
  TFormControlObj& operator=(const TFormControlObj&) = delete;

  int32_t GetYPosition() override { return YValue; }
  virtual TWinControl* WindowControl() { return TheControl; }
  virtual void NotifyChange() {}
  virtual void SaveValue() {}
  virtual void ApplyProperties(TProperties* properties);
  virtual void PaintStatic(TCanvas*, int32_t, int32_t) {}
  virtual void ResetValue() {}
  virtual bool GetSubmitPair(int32_t, std::string&) { return false; }
  virtual void RestoreValue(int32_t, const std::string&) {}
  virtual void ClearForRestore() {}
  virtual void SizeControl(TCanvas*) {}
  virtual bool Hidden() const { return false; }

  void FormControlEnter(TObject* sender);
  void FormControlExit(TObject* sender);
  void FormControlClick(TObject* sender);
  void ControlMouseMove(TObject* sender, TShiftState shift, int x, int y);
  int32_t Width() { return TheControl ? TheControl->Width() : 0; }
  int32_t Height() { return TheControl ? TheControl->Height() : 0; }
  // The control's window gets the look and events every control shares.
  void SetUpControl(TWinControl* control);
  std::string AttributeValue(const std::string& name) const;

  int32_t YValue = 0;
  bool Active = false;
  TBitmap* PrintBitmapSnapshot = nullptr;
  TStringList* AttributeStrings;
  std::string Title;
  int32_t CodePage = SystemCodePage;
  int32_t Pos;
  TSectionList* Document;
  ThtmlForm* MyForm;
  std::string Value, Name, ID;
  uint8_t FormAlign = ABottom;
  int32_t HSpaceLeft = 0, HSpaceRight = 0, VSpaceTop = 1, VSpaceBottom = 1;
  int32_t BorderTop = 0, BorderBottom = 0;
  int32_t SpecHeight = 0, SpecWidth = 0;
  bool PercentWidth = false;
  bool Disabled = false, ReadOnly = false;
  uint32_t BkColor = clNone;
  TWinControl* TheControl = nullptr;
  bool Placed = false;
  std::string OnClickMessage, OnFocusMessage, OnBlurMessage, OnChangeMessage;
  bool HasBorderStyle = false;
};

class THiddenFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(THiddenFormControlObj, TFormControlObj)
  using TFormControlObj::TFormControlObj;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  bool Hidden() const override { return true; }
};

class TImageFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TImageFormControlObj, TFormControlObj)
  TImageFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes);
  void ApplyProperties(TProperties* properties) override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void ImageClick(TObject* sender);
  TImageObj* MyImage = nullptr;
  int32_t XPos = -1, YPos = -1, XTmp = -1, YTmp = -1;
};

class TEditFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TEditFormControlObj, TFormControlObj)
  TEditFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, const std::string& type,
                      TProperties* properties);
  void NotifyChange() override;
  void SaveValue() override;
  void ApplyProperties(TProperties* properties) override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  void SizeControl(TCanvas* canvas) override;
  TEdit* Edit() const { return static_cast<TEdit*>(TheControl); }
  std::string SavedText;
  int32_t AvgCharWidth = 0;
  int32_t EditSize = 15;
};

class TButtonFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TButtonFormControlObj, TFormControlObj)
  TButtonFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, const std::string& type,
                        TProperties* properties);
  ~TButtonFormControlObj() override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void SizeControl(TCanvas* canvas) override;
  void ButtonClick(TObject* sender);
  uint8_t ButtonKind = 0;  // 0 submit, 1 reset, 2 button, 3 browse
  TEditFormControlObj* BrowseEdit = nullptr;
};

class TRadioButtonFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TRadioButtonFormControlObj, TFormControlObj)
  TRadioButtonFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, TCellBasic* cell);
  TWinControl* WindowControl() override { return TheControl; }
  void NotifyChange() override;
  void SaveValue() override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  bool Checked() const;
  void SetChecked(bool value);
  void RadioClick(TObject* sender);
  bool SavedChecked = false, InitChecked = false;
  TCellBasic* RadioCell;
};

class TCheckBoxFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TCheckBoxFormControlObj, TFormControlObj)
  TCheckBoxFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, TProperties* properties);
  void NotifyChange() override;
  void SaveValue() override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  void ClearForRestore() override;
  bool Checked() const;
  bool SavedChecked = false, InitChecked = false;
};

class TOptionObj : public TObject {
 public:
  CLASS_INFO(TOptionObj, TObject)
  ~TOptionObj() override;
  std::string Value;
  bool Selected = false;
  TStringList* Attributes = nullptr;
};
class ThtOptionStringList : public TStringList {
 public:
  CLASS_INFO(ThtOptionStringList, TStringList)
  ~ThtOptionStringList() override;
  std::string OptionValue(int32_t index) const;
  bool OptionSelected(int32_t index) const;
};

class TListBoxFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TListBoxFormControlObj, TFormControlObj)
  TListBoxFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, TProperties* properties);
  ~TListBoxFormControlObj() override;
  void NotifyChange() override;
  void SaveValue() override;
  void ApplyProperties(TProperties* properties) override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  void SizeControl(TCanvas* canvas) override;
  void AddOption(const std::string& text, bool selected, TStringList* attributes, int32_t codePage);
  TListBox* ListBox() const { return static_cast<TListBox*>(TheControl); }
  int32_t ListSize = -1;
  int32_t ListWidth = 3;
  std::vector<bool> SavedSelection;
  int32_t SavedCount = 0;
  ThtOptionStringList* Options;

 protected:
  // The combo box takes over the options without a list box window.
  TListBoxFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes);
};

class TComboFormControlObj : public TListBoxFormControlObj {
 public:
  CLASS_INFO(TComboFormControlObj, TListBoxFormControlObj)
  TComboFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, TProperties* properties);
  void NotifyChange() override;
  void SaveValue() override;
  void ApplyProperties(TProperties* properties) override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  void SizeControl(TCanvas* canvas) override;
  TComboBox* ComboBox() const { return static_cast<TComboBox*>(TheControl); }
  int32_t SavedIndex = 0;
};

class TTextAreaFormControlObj : public TFormControlObj {
 public:
  CLASS_INFO(TTextAreaFormControlObj, TFormControlObj)
  TTextAreaFormControlObj(TSectionList* document, int32_t pos, TAttributeList* attributes, TProperties* properties);
  void NotifyChange() override;
  void SaveValue() override;
  void ApplyProperties(TProperties* properties) override;
  void PaintStatic(TCanvas* canvas, int32_t x, int32_t y) override;
  void ResetValue() override;
  bool GetSubmitPair(int32_t index, std::string& pair) override;
  void RestoreValue(int32_t occurrence, const std::string& value) override;
  void SizeControl(TCanvas* canvas) override;
  void AppendText(const std::string& text);
  TMemo* Memo() const { return static_cast<TMemo*>(TheControl); }
  std::string SavedText;
  uint8_t Wrap = 1;
  int32_t Rows = 5, Cols = 30;
  std::string InitText;
};

// Check boxes and radio buttons of a page want the arrow keys.
class TFormCheckBox : public TCheckBox {
 public:
  CLASS_INFO(TFormCheckBox, TCheckBox)
  using TCheckBox::TCheckBox;

 protected:
  void Dispatch(TMessage& message) override;
};

class TFormRadioButton : public TRadioButton {
 public:
  CLASS_INFO(TFormRadioButton, TRadioButton)
  using TRadioButton::TRadioButton;
  bool Checked() const override { return FChecked; }
  void SetChecked(bool value) override;
  // A page's radio buttons group by their name and take their own Tab stop and arrow keys.
  bool InRadioGroupWith(const TWinControl&) const override { return false; }
  std::string GroupName;

 protected:
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;

 private:
  bool FChecked = false;
};

// Controls limits that keep products of page values inside 32 bits.
constexpr int32_t MaxControlRows = 500, MaxControlCols = 1000, MaxControlSize = 1000;
