// Pictures and panels in the flow of a text section: their size, alignment, spacing and float
// placement, hover and drawing of images, the application's panels, and the list of them a
// section keeps by text position.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "html/HtmlDocument.h"
#include "html/HtmlSections/HtmlSectionList.h"
#include "html/HtmlShared/HtmlAttributes.h"
#include "html/HtmlShared/HtmlExtent.h"
#include "html/HtmlShared/HtmlFreeList.h"
#include "html/HtmlShared/HtmlIDNames.h"
#include "html/HtmlShared/HtmlImageMap.h"
#include "html/HtmlShared/HtmlIndents.h"
#include "html/HtmlShared/HtmlPictures.h"
#include "html/HtmlStyles/HtmlProperties.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Graphics.h"

class TBitmap;
class TCellBasic;
class TFontObj;
class TImageFormControlObj;
class TSectionList;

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
  // Reads an attribute images and panels read alike (ALT, ALIGN, HSPACE, VSPACE); false for any
  // other. hSpace is the HSPACE read so far, -1 for none.
  bool ReadSharedAttribute(const TAttribute& attribute, int32_t& hSpace);
  // The spacing once every attribute is read: HSPACE on both sides (3 pixels beside a float
  // without one), VSPACE above and below.
  void SetSpacing(int32_t hSpace);

  int32_t Pos = 0;
  TLength ImageHeight = 0, ImageWidth = 0;
  uint8_t ObjAlign = ABottom;
  TLength Indent = 0;
  TLength HSpaceLeft = 0, HSpaceRight = 0, VSpaceTop = 0, VSpaceBottom = 0;
  int32_t SpecWidth = -1, SpecHeight = -1;
  bool PercentWidth = false, PercentHeight = false;
  std::string ImageTitle;
  std::string Alt;
  std::u16string AltW;
  bool ImageKnown = false;
  TLength DrawnY = 0, DrawnX = 0;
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
  // Raises OnPanelDestroy for this panel, once, while its window still stands. Whoever frees a
  // panel calls it first, where a handler's failure can pass on; the destructor only catches up
  // on a panel nobody announced.
  void AnnounceDestroy();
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
void AddFloatIndent(IndentManager* floats, TLength y, TLength edge, TLength height, uint8_t side);

// A section's pictures and panels, in the order of their text positions.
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
  // The text's units at the indexes (ascending) were removed: the objects after them move back.
  void ShiftAfterDelete(std::span<const int32_t> indexes);
  bool ImageAt(int32_t x, int32_t y, int32_t& imageX, int32_t& imageY, int32_t& pos, bool& isMap, bool& inMap,
               TMapItem*& mapItem, TImageObj*& obj, TSectionList* document) const;
  bool ObjectAt(int32_t x, int32_t y, TObject*& obj, int32_t& imageX, int32_t& imageY) const;
  // The first object at pos or after it (Count() when none).
  int32_t FirstFrom(int32_t pos) const;

 private:
  mutable int32_t FHint = 0;  // the last answer of FirstFrom
};
