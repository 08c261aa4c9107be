// The base of every section a cell holds: its place in the document (Y, X, positions) and the
// virtual operations by which a cell lays out, paints, hit-tests and searches a child without
// knowing its class. Values are document coordinates; NotLaidOutY marks a section before layout.
#pragma once

#include <cstdint>
#include <string>

#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlIDNames.h"
#include "html/HtmlShared/HtmlIndents.h"
#include "html/HtmlShared/HtmlUrlTarget.h"
#include "platform/classlib/Graphics.h"
#include "platform/runtime/NodePool.h"

class TBlock;
class TSection;
class TCanvas;
class TFormControlObj;
class TSectionList;

// Y of a section that has not been laid out.
constexpr int32_t NotLaidOutY = 999999999;

// Anything a cell holds. The virtual operations drive a child without knowing its class.
class TSectionBase : public TIDObject, public TPooledStorage {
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
  // The section as a block, or as text; else null. Cells ask it of each section they add and lay
  // out, where a cast through the class tree cost as much as a paragraph's other work there.
  virtual TBlock* IfBlock() { return nullptr; }
  virtual TSection* IfText() { return nullptr; }

  TBlock* OwnerBlock = nullptr;
  TSectionList* Document;
  TLength Height = 0;
  TLength PaintHeight = 0;
  int32_t FirstPosition = 0;
  int32_t PositionCount = 0;
  int32_t ZOrder = 0;
  TLength ContentTopY = NotLaidOutY;
  TLength ContentBottomY = 0;
  TLength ContentLeftX = 0;
  TLength PaintTopY = 0;
  TLength PaintBottomY = 0;
  TLength LayoutY = 0;
};
