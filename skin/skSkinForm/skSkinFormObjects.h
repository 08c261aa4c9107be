// The skinned form's frame objects, one per object description of the skin: user objects,
// push and standard caption buttons, animated buttons and the caption with its quick buttons.
// The form owns them, places them in window coordinates and routes the mouse to them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/classlib/Menus.h"
#include "skin/skSkinData.h"

class TskSkinForm;
class TskLayerManager;
class TCustomImageList;
class TTimer;
class TskQuickButtonItem;

// One object on the frame, made from one object description of the skin (or a default caption
// button without one). The form owns the list and places the objects.
class TskActiveSkinObject : public TObject {
 public:
  CLASS_INFO(TskActiveSkinObject, TObject)
  TskActiveSkinObject(TskSkinForm* form, TskDataSkinObject* description);
  ~TskActiveSkinObject() override = default;

  // X, Y relative to ObjectRect.
  virtual bool MaskHitTest(int32_t x, int32_t y);
  virtual void ShowGlowLayer();
  virtual void HideGlowLayer();
  virtual bool IsMorphing();
  virtual void Draw(TCanvas* canvas, bool drawAll);
  virtual void DblClick() {}
  // Window coordinates.
  virtual void MouseDown(int32_t x, int32_t y, TMouseButton button);
  virtual void MouseUp(int32_t x, int32_t y, TMouseButton button);
  virtual void MouseMove(int32_t x, int32_t y);
  virtual void MouseEnter();
  virtual void MouseLeave();

  bool CanMorph() const;
  void ReDraw();
  void MorphStep();
  void SetMorphFactor(double value);

  TskSkinForm* OwnerForm;
  double MorphFactor = 0;
  bool Hovered = false;
  TBitmap* Picture = nullptr;
  TBitmap* ActivePicture = nullptr;
  TBitmap* ActiveMaskPicture = nullptr;
  TskSkinData* SkinData = nullptr;
  std::string IDName, Hint;
  TRect SkinRect{}, ActiveSkinRect{}, InactiveSkinRect{}, ObjectRect{};
  bool Active = false, Morphing = false;
  TskSkinMorphKind MorphKind = mkDefault;
  bool Enabled = true, Visible = true, SkinRectInAPicture = false;
  int32_t GlowLayerPictureIndex = -1, GlowLayerMaskPictureIndex = -1;
  int32_t GlowLayerOffsetX = 0, GlowLayerOffsetY = 0, GlowLayerAlphaBlendValue = 255;

 protected:
  bool SkinReady() const;
  // Copies a piece of a skin picture onto ObjectRect (stretched when the sizes differ).
  void DrawPiece(TCanvas* canvas, TBitmap* source, const TRect& piece);
  // The window-command glyph object (button or animate) uses the menu glow layer while it has a menu.
  virtual bool UsesMenuGlow() const { return false; }
  // The glow is shown only with a skin that asks for it where layered windows show.
  bool GlowWanted() const;
  TskLayerManager* GlowManager() const;
  // ObjectRect on the screen.
  TRect ScreenRect() const;
  // Opens the menu of MenuItem below (or above) the object: a skinned popup menu by itself,
  // any other through the form's menu engine.
  void PopupMenuItem(TMenuItem* item, bool upward);
};

class TskUserObject : public TskActiveSkinObject {
 public:
  CLASS_INFO(TskUserObject, TskActiveSkinObject)
  using TskActiveSkinObject::TskActiveSkinObject;
  void Draw(TCanvas* canvas, bool drawAll) override;
};

class TskSkinButtonObject : public TskActiveSkinObject {
 public:
  CLASS_INFO(TskSkinButtonObject, TskActiveSkinObject)
  TskSkinButtonObject(TskSkinForm* form, TskDataSkinButton* description);
  void ShowGlowLayer() override { TskActiveSkinObject::ShowGlowLayer(); }
  void HideGlowLayer() override { TskActiveSkinObject::HideGlowLayer(); }
  bool IsMorphing() override;
  void Draw(TCanvas* canvas, bool drawAll) override;
  void MouseDown(int32_t x, int32_t y, TMouseButton button) override;
  void MouseUp(int32_t x, int32_t y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void SetDown(bool value);
  void OpenMenu();

  bool Down = false, OpenUpward = false;
  TRect DisableSkinRect{}, DownRect{};
  TMenuItem* MenuItem = nullptr;

 protected:
  bool UsesMenuGlow() const override { return MenuItem != nullptr; }
};

class TskSkinStdButtonObject : public TskSkinButtonObject {
 public:
  CLASS_INFO(TskSkinStdButtonObject, TskSkinButtonObject)
  TskSkinStdButtonObject(TskSkinForm* form, TskDataSkinStdButton* description);
  // A default caption button without a description.
  TskSkinStdButtonObject(TskSkinForm* form, TskSkinButtonCommand command, const std::string& idName);
  bool MaskHitTest(int32_t x, int32_t y) override;
  void ShowGlowLayer() override;
  void HideGlowLayer() override;
  bool IsMorphing() override;
  void Draw(TCanvas* canvas, bool drawAll) override;
  void DblClick() override;
  void MouseDown(int32_t x, int32_t y, TMouseButton button) override;
  void MouseUp(int32_t x, int32_t y, TMouseButton button) override;
  void MouseEnter() override;
  void ExecuteCommand();
  // Maximize while maximized, minimize while minimized, roll-up while rolled up.
  bool RestoreState() const;

  bool FromSkin = false;
  TskSkinButtonCommand Command = cmDefault;
  TRect RestoreRect{}, RestoreActiveRect{}, RestoreInactiveRect{}, RestoreDownRect{};
  std::string RestoreHint, NormalHint;

 private:
  bool IconCase() const;
  void DrawDefault(TCanvas* canvas);
};

class TskSkinAnimateObject : public TskActiveSkinObject {
 public:
  CLASS_INFO(TskSkinAnimateObject, TskActiveSkinObject)
  TskSkinAnimateObject(TskSkinForm* form, TskDataSkinAnimate* description);
  void Draw(TCanvas* canvas, bool drawAll) override;
  void DblClick() override;
  void MouseDown(int32_t x, int32_t y, TMouseButton button) override;
  void MouseUp(int32_t x, int32_t y, TMouseButton button) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void SetFrame(int32_t n);
  void FrameStep();
  void ExecuteCommand();
  void OpenMenu();
  bool RestoreState() const;
  // Frame k (from 1) of the strip, in ActivePicture.
  TRect FrameRect(int32_t k) const;

  int32_t FrameIndex = 1, FrameTime = 25, TimerInterval = 25;
  TMenuItem* MenuItem = nullptr;
  bool OpenUpward = false, Down = false, MenuOpen = false;
  int32_t CountFrames = 1;
  bool Cycle = false, ButtonStyle = false, Forward = true;
  TskSkinButtonCommand Command = cmDefault;
  TRect DownSkinRect{}, RestoreRect{}, RestoreActiveRect{}, RestoreInactiveRect{}, RestoreDownRect{};
  std::string RestoreHint, NormalHint;

 protected:
  bool UsesMenuGlow() const override { return MenuItem != nullptr; }
};

class TskSkinCaptionObject : public TskActiveSkinObject {
 public:
  CLASS_INFO(TskSkinCaptionObject, TskActiveSkinObject)
  TskSkinCaptionObject(TskSkinForm* form, TskDataSkinCaption* description);
  void Draw(TCanvas* canvas, bool drawAll) override;
  void MouseDown(int32_t x, int32_t y, TMouseButton button) override;
  void MouseUp(int32_t x, int32_t y, TMouseButton button) override;
  void MouseMove(int32_t x, int32_t y) override;
  void MouseEnter() override;
  void MouseLeave() override;
  bool CanAnimate() const;
  // Frame k (from 1) of the transition strip.
  TRect AnimationFrame(int32_t k) const;
  // The caption's text rectangle for the current ObjectRect.
  TRect TextRectNow() const;
  // The form's quick buttons at the caption's left: laid out from ObjectRect's left, each image
  // plus 4 wide and high, one image plus 8 apart (invisible ones take no room), hot and pressed
  // ones on the skin's quick-button look.
  void DrawQuickButtons(TCanvas* canvas);
  // Window coordinates; -1, -1 leaves every button.
  void TrackQuickButtons(int32_t x, int32_t y);

  int32_t HotQuickButton = -1, PreviousHotQuickButton = -1;

  std::string FontName;
  TFontStyles FontStyle;
  int32_t FontHeight = 14;
  TColor FontColor = 0, ActiveFontColor = 0, ShadowColor = 0, ActiveShadowColor = 0;
  bool Shadow = false;
  TColor LightColor = 0, ActiveLightColor = 0;
  bool Light = false;
  TAlignment Alignment = taCenter;
  TRect TextRect{}, FrameRect{}, ActiveFrameRect{}, FrameTextRect{}, AnimateSkinRect{};
  int32_t FrameLeftOffset = 0, FrameRightOffset = 0;
  bool StretchEffect = false, FullFrame = false;
  int32_t FrameTime = 0, FrameCount = 0, AnimateInterval = 25, FrameIndex = 0;
  bool InactiveAnimation = false;
  bool VistaGlowEffect = false, VistaGlowInactiveEffect = false, GlowEffect = false, GlowInactiveEffect = false;
  int32_t GlowSize = 0, GlowOffset = 0;
  TColor GlowColor = 0, GlowActiveColor = 0;
  bool ReflectionEffect = false;
  TColor ReflectionColor = 0, ReflectionActiveColor = 0;
  int32_t ReflectionOffset = 0;

 private:
  void SetCaptionFont(TCanvas* canvas, TColor color);
  void BuildBackground(TBitmap& bitmap, const TRect& piece, TBitmap* picture);
  void DrawCaptionText(TCanvas* canvas, int32_t dx, int32_t dy, bool activeLook);
  void DrawImage(TCanvas* canvas, bool active);
  void DrawCaption(TCanvas* canvas);
  void DrawQuickButton(TCanvas* canvas, TskQuickButtonItem* item);
  void RepaintFrame();
};

// ---- quick buttons ---------------------------------------------------------------------------

// One small image button of the caption (the form's QuickButtons): the caption object lays it
// out, tracks it and fires its OnClick with itself as Sender.
class TskQuickButtonItem : public TCollectionItem {
 public:
  CLASS_INFO(TskQuickButtonItem, TCollectionItem)
  PUBLISHED_PROPERTIES()
  explicit TskQuickButtonItem(TCollection* collection) : TCollectionItem(collection) {}
  // Copies ImageIndex, Hint, Enabled and Visible of another quick button; OnClick stays.
  void Assign(TPersistent* source) override;

  int32_t ImageIndex() const { return FImageIndex; }
  virtual void SetImageIndex(int32_t value);
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool value);
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool value);
  std::string Hint;
  TNotifyEvent OnClick;

  // Where the caption object last drew the button, in window coordinates, and its state.
  TRect ItemRect{};
  bool Hot = false, Pressed = false;

 private:
  int32_t FImageIndex = -1;
  bool FEnabled = true, FVisible = true;
};

// Any change of a quick button repaints the frame of its form.
class TskQuickButtonItems : public TCollection {
 public:
  CLASS_INFO(TskQuickButtonItems, TCollection)
  explicit TskQuickButtonItems(TskSkinForm* owner);
  TskQuickButtonItem* GetItem(int32_t index) const { return static_cast<TskQuickButtonItem*>(Items(index)); }

 protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* item) override;

 private:
  TskSkinForm* FOwner;
};
