// One row of a skinned popup window: a menu item drawn from the skin's menu item description
// (pieces, morph or frame animation, glyphs, check marks, submenu arrow) or with system colours,
// and its highlight transitions.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/ImgList.h"
#include "platform/classlib/Menus.h"
#include "skin/skSkinData.h"

class TskSkinPopupWindow;

class TskSkinMenuItem : public TObject {
 public:
  CLASS_INFO(TskSkinMenuItem, TObject)
  // A description without a valid picture keeps this row plain of pictures; the shared
  // description is left as it is, so that other rows and later menus keep their pieces.
  TskSkinMenuItem(TskSkinPopupWindow* window, TskDataSkinMenuItem* description, TMenuItem* item);

  virtual bool IsMorphing();
  bool CanMorph() const;
  bool CanAnimateFrames() const;
  void MorphStep();
  void StartAnimation();
  void Draw(TCanvas* canvas);
  // The row's height in its window.
  int32_t RowHeight() const;
  bool IsSeparator() const { return MenuItem->IsLine(); }
  bool IsHeader() const;

  // Highlight transitions of the menu's state machine.
  void Select(bool keyboard);
  void Deselect();
  void Click();

  TskSkinPopupWindow* OwnerWindow;
  TskDataSkinMenuItem* SkinRecord;
  TBitmap* ActivePicture = nullptr;
  double MorphFactor = 0;
  TMenuItem* MenuItem;
  TRect ObjectRect{};
  bool Active = false, Down = false, Shown = true, KeyboardSelected = false;
  int32_t FrameIndex = 0;

 private:
  void DrawDefault(TBitmap& row);
  void DrawSkinRowImage(TBitmap& row, bool active, bool frame);
  void DrawHeader(TCanvas* canvas, const TRect& r, const std::string& text);
  void DrawSkinGlyph(TCanvas* canvas, const TRect& cell, const TRect& piece);
  void DrawCaption(TCanvas* canvas, const TRect& row, int32_t left, int32_t rightGap);
  void DrawGlyph(TCanvas* canvas, const TRect& row, const TRect& imageRect, TColor color);
  bool DrawCommandGlyph(TCanvas* canvas, int32_t x, int32_t y, TColor color) const;
  bool HasGlyph() const;
  TCustomImageList* Images() const;
  TRect FrameCellRect(int32_t frame) const;
  // The skin's piece rectangles of this row: empty when its description names no picture.
  TRect PieceRect(const TRect& r) const { return ActivePicture ? r : TRect{}; }
};
