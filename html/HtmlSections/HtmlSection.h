// Text sections: a run of inline content with its font runs, pictures, form controls and source
// positions, broken into lines at layout; lines and the pieces of inline borders on them. A
// preformatted section breaks only where its text does.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "html/HtmlSections/HtmlFloatingObj.h"
#include "html/HtmlSections/HtmlFontObj.h"
#include "html/HtmlSections/HtmlForm.h"
#include "html/HtmlSections/HtmlSectionBase.h"
#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlFreeList.h"
#include "html/HtmlShared/HtmlIndents.h"
#include "html/HtmlShared/HtmlTextBuffers.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/classlib/Graphics.h"
#include "platform/runtime/NodePool.h"

// One laid-out line of a text section.
class BorderRec;
class LineRec : public TObject, public TPooledStorage {
 public:
  CLASS_INFO(LineRec, TObject)
  LineRec() = default;
  ~LineRec() override;
  LineRec(const LineRec&) = delete;
  LineRec& operator=(const LineRec&) = delete;
  int32_t LineStart = 0;
  TLength SpaceBefore = 0, SpaceAfter = 0;
  TLength TextHeight = 0;
  TLength LineImageHeight = 0;
  int32_t CharCount = 0;
  TLength Descent = 0;
  TLength LineIndent = 0;
  TLength DrawX = 0;
  TLength DrawWidth = 0;
  TLength DrawY = 0;
  int32_t SpaceCount = 0;
  int32_t ExtraSpace = 0;
  // The flags beside the numbers, where they take no room of their own: every section of a long
  // page has a line.
  bool FirstDraw = false;
  bool EndsInSoftHyphen = false;
  TFreeList* BorderPieces = nullptr;
  TLength FirstX = 0;
  TLength Height() const { return SpaceBefore + TextHeight + SpaceAfter; }
  // Back to a new line's values, so that a layout can take it again.
  void Reset();
};

// One piece of an inline element's border on one line.
class BorderRec : public TObject, public TPooledStorage {
 public:
  CLASS_INFO(BorderRec, TObject)
  int32_t PieceStart = 0, PieceEnd = 0;
  bool OpenStart = false, OpenEnd = false;
  TRect PieceRect{};
  bool RectStarted = false;
  TBoxPixels Box;
};

// Where a stretch of text that is contiguous in the source begins, in the text and the source.
struct IndexObj {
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
  TSection* IfText() final { return this; }
  virtual bool IsPreformatted() const { return false; }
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
  // The units with their source positions (one each), as a run is appended.
  void AppendUnits(const char16_t* chars, const int32_t* positions, int32_t n);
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
  const IndexObj* SourceIndexAt(int32_t i) const { return &SourceIndex[static_cast<size_t>(i)]; }
  int32_t SourceIndexCount() const { return static_cast<int32_t>(SourceIndex.size()); }
  // Removes the units at the indexes (ascending), keeping flags, positions and objects in step.
  void DeleteUnits(std::span<const int32_t> indexes);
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
  std::vector<int32_t, TPoolAllocator<int32_t>> SourcePositions;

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
  std::vector<IndexObj, TPoolAllocator<IndexObj>> SourceIndex;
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
  // The first line break at or after SearchFrom (the text's length when none), kept through one
  // layout's lines so that each line scans only text no earlier line scanned.
  struct TBreakSearch {
    int32_t SearchFrom = -1, At = 0;
  };
  // Line layout pieces.
  int32_t CharsThatFit(TCanvas* canvas, int32_t start, int32_t maxCount, int32_t y, IndentManager* floats,
                       int32_t& floatHeight, std::vector<TFloatingObj*>& deferredFloats, TBreakSearch& breaks);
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
  // The count without the trailing blanks and breaks, when they are excluded.
  int32_t MeasuredCount(int32_t start, int32_t count, bool excludeTrailing) const;

  int32_t FCacheLayoutCount = -1;
};

class TPreFormated : public TSection {
 public:
  CLASS_INFO(TPreFormated, TSection)
  using TSection::TSection;
  TPreFormated(TSectionList* document, const TPreFormated& source) : TSection(document, source) {}
  TSectionBase* CreateClone(TSectionList* document) const override;
  bool IsPreformatted() const override { return true; }
  void FinishText(int32_t sourcePosition) override;
  int32_t Layout(TCanvas* canvas, int32_t x, int32_t y, int32_t refX, int32_t refY, int32_t availableWidth,
                 int32_t availableHeight, int32_t fallbackHeight, IndentManager* floats, int32_t& maxWidth,
                 int32_t& position) override;
  void WidthRange(TCanvas* canvas, int32_t& min, int32_t& max) override;
};
