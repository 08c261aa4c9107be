// The skinned label and bevel: class library controls in the skin's font and colours.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/StdCtrls.h"
#include "skin/skSkinCtrls/skSkinControl.h"

// ---- the skinned label and bevel --------------------------------------------------------------

enum TskEllipsType { sketNone, sketEndEllips, sketPathEllips };

// The class library's transparent label with the font and colour of the skin's label
// description; without one (or with a description of another kind) DefaultFont or Font.
class TskSkinStdLabel : public TCustomLabel, public TskSkinnedControl {
 public:
  CLASS_INFO(TskSkinStdLabel, TCustomLabel)
  PUBLISHED_PROPERTIES()
  explicit TskSkinStdLabel(TComponent* owner);
  ~TskSkinStdLabel() override;

  TskSkinData* SkinData() const override { return FSkinData; }
  void SetSkinData(TskSkinData* value);
  std::string SkinDataName = "stdlabel";
  TFont* DefaultFont() { return &FDefaultFont; }
  void SetDefaultFont(TFont* value) { FDefaultFont.Assign(value); }
  bool UseSkinFont = true;
  bool UseSkinColor = true;
  TskEllipsType EllipsType() const { return FEllipsType; }
  void SetEllipsType(TskEllipsType value);
  int32_t SkinIndex() const { return FSkinIndex; }

  void LookUpSkinIndex();
  // The label keeps copies of its description only.
  void PrepareSkinChange() override { FSkinIndex = -1; }
  void ApplySkinChange() override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void DoDrawText(TRect& rect, UINT flags) override;

 private:
  TskSkinData* FSkinData = nullptr;
  TFont FDefaultFont;
  TskEllipsType FEllipsType = sketNone;
  int32_t FSkinIndex = -1;
  std::string FFontName = "Arial";
  TFontStyles FFontStyle;
  int32_t FFontHeight = 14;
  TColor FFontColor = 0;
};

// The class library's bevel in the skin's light and dark colours; DividerMode draws one etched
// line across its middle.
class TskSkinBevel : public TBevel, public TskSkinnedControl {
 public:
  CLASS_INFO(TskSkinBevel, TBevel)
  PUBLISHED_PROPERTIES()
  explicit TskSkinBevel(TComponent* owner);
  ~TskSkinBevel() override;

  TskSkinData* SkinData() const override { return FSkinData; }
  // Applies the skin at once.
  void SetSkinData(TskSkinData* value);
  std::string SkinDataName = "bevel";
  bool DividerMode() const { return FDividerMode; }
  void SetDividerMode(bool value);
  TColor LightColor() const { return FLightColor; }
  TColor DarkColor() const { return FDarkColor; }

  // The bevel keeps its two colours only.
  void PrepareSkinChange() override { FSkinIndex = -1; }
  void ApplySkinChange() override;
  void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;

 private:
  TskSkinData* FSkinData = nullptr;
  int32_t FSkinIndex = -1;
  bool FDividerMode = false;
  TColor FLightColor = clBtnHighlight, FDarkColor = clBtnShadow;
};
