// Cells: ordered lists of sections stacked from top to bottom, which own their sections. The root
// and table cells keep a float manager of their own; a block's cell borrows its block's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "html/HtmlSections/HtmlSectionBase.h"
#include "html/HtmlShared/HtmlFreeList.h"
#include "html/HtmlShared/HtmlIndents.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/classlib/Graphics.h"
#include "platform/gdi/Colors.h"
#include "platform/runtime/NodePool.h"

class TBlock;
class TCanvas;
class TFormControlObj;
class TSectionList;

// An ordered list of sections stacked from top to bottom; owns them.
class TCellBasic : public TFreeList, public TPooledStorage {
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
  TLength LayoutY = 0;
  IndentManager* Floats = nullptr;
  int32_t FirstPosition = 0;
  int32_t PositionCount = 0;
  bool HasBackground = false;
  uint32_t BackgroundColor = clNone;
  TLength ContentBottomY = 0;
  TLength PaintTopY = 0;
  TLength PaintBottomY = 0;
  TSharedText OwnerTag;  // the element's tag, shared with its set
  TBlock* Block = nullptr;

 protected:
  // The sections from `from` on, laid out at x with the given origin.
  int32_t LayoutSections(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                         int32_t availableHeight, int32_t fallbackHeight, int32_t& maxWidth, int32_t& position);

 private:
  // The width range as found in the document's layout pass FRangePass (none yet: -1).
  int32_t FRangePass = -1, FRangeMin = 0, FRangeMax = 0;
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

 private:
  IndentManager FFloatStore;  // in the cell itself: one allocation less per cell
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
};

// The content of a table cell: its rectangle at the last paint and the cell-wide link. Few cells
// have a title or a link: their texts are kept apart, made when the first is set.
class TCellObjCell : public TCell {
 public:
  CLASS_INFO(TCellObjCell, TCell)
  explicit TCellObjCell(TSectionList* document);
  TCellObjCell(TSectionList* document, const TCellObjCell& source);
  uint8_t LinkAt(TCanvas* canvas, int32_t x, int32_t y, TUrlTarget*& urlTarget, TFormControlObj*& formControl,
                 std::string& title) override;
  const std::string& Title() const { return FLink ? FLink->Title : NoText(); }
  const std::string& Url() const { return FLink ? FLink->Url : NoText(); }
  const std::string& Target() const { return FLink ? FLink->Target : NoText(); }
  void SetTitle(const std::string& value) { SetText(&TLinkTexts::Title, value); }
  void SetUrl(const std::string& value) { SetText(&TLinkTexts::Url, value); }
  void SetTarget(const std::string& value) { SetText(&TLinkTexts::Target, value); }
  TRect CellRect{};

 private:
  struct TLinkTexts {
    std::string Title, Url, Target;
  };
  static const std::string& NoText();
  void SetText(std::string TLinkTexts::*field, const std::string& value);
  std::unique_ptr<TLinkTexts> FLink;
};
