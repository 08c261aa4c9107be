// Block boxes: a block with its content cell, margins, borders, paddings, floats, positioning and
// background; the body, list items, the block around a rule, a table's block and the block that
// puts a table beside its caption.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "html/HtmlSections/HtmlCells.h"
#include "html/HtmlSections/HtmlSectionBase.h"
#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlIndents.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "html/HtmlStyles/HtmlStyleFonts.h"
#include "platform/classlib/Graphics.h"

class TBitmap;
class THorzLine;
class TImageObj;
class TMyFont;
class TSectionList;
class ThtmlTable;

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
  TBlock* IfBlock() final { return this; }
  // Whether it is a list item's block, or one that holds a table (and its caption): asked of
  // every block before it that a block collapses margins with.
  virtual bool IsListItem() const { return false; }
  virtual bool HoldsTable() const { return false; }
  virtual void PaintBorder(TCanvas* canvas, const TRect& borderBox, const TRect& paddingBox);
  virtual int32_t ResolveContentWidth(TCanvas* canvas, int32_t availableWidth, int32_t availableHeight,
                                      int32_t autoCount);

  // The pixels of a box property, background colour to left.
  TLength Box(int32_t index) const { return FBox[index - TBoxValues::First]; }
  TLength& Box(int32_t index) { return FBox[index - TBoxValues::First]; }
  // margin, padding and border widths of the left side, the right side, and both.
  TLength LeftMPB() const;
  TLength RightMPB() const;
  TLength HorzPB() const;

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
  // Beside the other flags, where they take no room of their own.
  bool BackgroundImageNew = false;
  bool BrushTiled = false;
  TBoxValues BoxSource;
  TCellBasic* ContainingCell;
  // "tag.class", and the element's title: shared with the element's set and with blocks alike,
  // a pointer each in the many blocks of a long page.
  TSharedText TagClass;
  TLength ContentWidth = 0;
  TLength ClearanceOffset = 0;
  TLength ContentLeftOffset = 0;
  TLength ContentBottom = 0;
  TImageObj* BackgroundImage = nullptr;
  TObject* TiledImage = nullptr;
  TBitmap* TiledMask = nullptr;
  TBitmap* WorkBitmap = nullptr;
  TLength TopOffset = 0, LeftOffset = 0;

 private:
  TList FZOrderStore;  // in the block itself: one allocation less per block

 public:
  TList* ZOrderList() { return &FZOrderStore; }
  TSharedText Title;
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

 private:
  // Only the box properties' pixels, not a slot for every property: a page may hold a block for
  // each of tens of thousands of elements.
  TLength FBox[TBoxValues::Count] = {};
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
  bool IsListItem() const override { return true; }
  // The marker text of a numbered kind ("3.", "c.", "iii."), empty for the drawn kinds.
  std::string BulletText() const;

  uint8_t ListType = 4;  // 1 ordered, 2 unordered, 3 definition, 4 outside a list
  int32_t ListNumber = 0;
  uint8_t ListStyle = 3;  // 0 blank 1 circle 2 decimal 3 disc 4 lower-alpha 5 lower-roman 6 none 7 square 8 9 upper
  // The font of the item's own runs of text, shared with them: a page may list items by the
  // hundred thousand.
  std::shared_ptr<const TMyFont> BulletFont;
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
  bool HoldsTable() const override { return true; }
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
  bool HoldsTable() const override { return true; }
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
