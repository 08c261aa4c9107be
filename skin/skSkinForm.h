// The component that skins a form. It takes the form's window procedure over and gives it back
// when it goes: the whole non-client area (frame, caption, caption buttons, icon, the window
// region) is drawn from the loaded skin, or as a plain default frame without one; hit testing,
// the client rectangle, the window states (normal, minimized as a caption strip, maximized,
// rolled up), first-show placement, magnetic moves, the fade-in and the system menu are its own,
// never the window manager's. Frame objects stand in window coordinates. A skin change reaches
// the form's skinned controls through it: before a load they forget their descriptions, after
// it they read them again, refit and repaint.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"
#include "skin/skSkinData.h"

class TskSkinForm;
class TskClientInActivePanel;
// What covers the client area of an inactive form: its picture faded toward the background, or
// blurred.
enum TskClientInActiveEffect : uint8_t { skieSemiTransparent, skieBlur };
class TskSkinMainMenuBar;
class TskSkinMDITabsBar;
class TskSkinMenu;
class TskSkinPopupMenu;
class TskSkinHint;
class TskSkinStatusBar;
class TskTrayIcon;
class TskFormLayerBorder;
class TskLayerManager;
class TCustomImageList;
class TTimer;

// Window commands the frame offers; form data names them "biSystemMenu" ... "biMinimizeToTray".
enum class TskBorderIcon : uint8_t { biSystemMenu, biMinimize, biMaximize, biRollUp, biMinimizeToTray };
using TskBorderIcons = uint32_t;  // bit n = TskBorderIcon n
constexpr TskBorderIcons BorderIconBit(TskBorderIcon icon) { return 1u << static_cast<uint8_t>(icon); }
constexpr TskBorderIcons kDefaultSkinBorderIcons =
    BorderIconBit(TskBorderIcon::biSystemMenu) | BorderIconBit(TskBorderIcon::biMinimize) |
    BorderIconBit(TskBorderIcon::biMaximize) | BorderIconBit(TskBorderIcon::biRollUp);

enum TskSkinWindowState : uint8_t { swsNormal = 0, swsMinimized = 1, swsMaximized = 2 };
enum TskPositionInMonitor : uint8_t { skpDefault, skpScreenCenter, skpDesktopCenter };

using TskCaptionPaintEvent = TEvent<void(TCanvas* Cnvs, TRect R, bool AActive)>;
using TskMouseUpDownEvent =
    TEvent<void(const std::string& IDName, int32_t X, int32_t Y, TRect ObjectRect, TMouseButton Button)>;
using TskMouseMoveEvent = TEvent<void(const std::string& IDName, int32_t X, int32_t Y, TRect ObjectRect)>;
using TskMouseEnterLeaveEvent = TEvent<void(const std::string& IDName)>;
using TskPaintEvent = TEvent<void(const std::string& IDName, TCanvas* Canvas, TRect ObjectRect)>;
using TskActivateCustomObjectEvent = TEvent<void(const std::string& IDName, bool& ObjectVisible)>;
// An MDI child is about to get a tab on the main form's tab bar; Accept starts true.
using TskOnAcceptToMDITabsBar = TEvent<void(bool& Accept)>;
// A key message (WM_KEYDOWN or WM_SYSKEYDOWN) offered as a shortcut.
using TskShortCutEvent = TShortCutEvent;

// ---- frame geometry (pure) --------------------------------------------------------------------

// The skin's frame laid out for a window of W x H: the four corners keep their place, everything
// right of `righttoppoint` moves by the width change, everything below `leftbottompoint` by the
// height change. Points and rectangles in window coordinates.
struct TskFrameGeometry {
  TPoint LT{}, RT{}, LB{}, RB{};
  TRect ClientRect{}, CaptionRect{}, ButtonsRect{}, MaskRect{};
  int32_t ButtonsOffset = 0;
  bool ButtonsInLeft = false;
  TPoint HitLT{}, HitRT{}, HitLB{}, HitRB{};
};
TskFrameGeometry CalcFrameGeometry(const TskSkinData& skin, int32_t width, int32_t height);

// Where a piece of the frame picture stands on a frame laid out as `frame`: by the corner zone
// (right and bottom edges outside) that holds it, or stretched across the zones it spans.
TRect CalcObjectRect(const TskSkinData& skin, const TskFrameGeometry& frame, const TRect& skinRect);

// The plain frame's hit test for a W x H window: `sizeable` allows the 3-pixel sizing border.
// `captionRect` is the caption text area; `hotObject` says a frame object is under the point.
int32_t DefaultHitTest(const TPoint& p, int32_t width, int32_t height, int32_t captionHeight, const TRect& captionRect,
                       bool sizeable, bool hotObject);

// ---- frame objects ------------------------------------------------------------------------------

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

// ---- the component ---------------------------------------------------------------------------

class TskSkinForm : public TComponent {
 public:
  CLASS_INFO(TskSkinForm, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TskSkinForm(TComponent* owner);
  ~TskSkinForm() override;

  // ---- published
  TskSkinData* SkinData() const { return FSkinData; }
  void SetSkinData(TskSkinData* value);
  // The skin source of the form's menus; SkinData when none is set.
  TskSkinData* MenusSkinData() const { return FMenusSkinData; }
  void SetMenusSkinData(TskSkinData* value);
  bool UseSkinFontInMenu() const { return FUseSkinFontInMenu; }
  // False makes the form's menus use the default menu item font instead of the skin's font.
  void SetUseSkinFontInMenu(bool value) { FUseSkinFontInMenu = value; }
  // The default menu item font; the caller sets its height.
  TFont* GetDefMenuItemFont() { return &FDefMenuItemFont; }
  int32_t DefMenuItemHeight() const { return FDefMenuItemHeight; }
  void SetDefMenuItemHeight(int32_t value) {
    if (value > 0) FDefMenuItemHeight = value;
  }
  TskBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TskBorderIcons value);
  bool HasBorderIcon(TskBorderIcon icon) const { return (FBorderIcons & BorderIconBit(icon)) != 0; }
  bool ShowIcon() const { return FShowIcon; }
  void SetShowIcon(bool value);
  bool AlphaBlend() const { return FAlphaBlend; }
  void SetAlphaBlend(bool value);
  uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(uint8_t value);
  TFont* DefCaptionFont() { return &FDefCaptionFont; }
  TFont* DefInActiveCaptionFont() { return &FDefInActiveCaptionFont; }
  int32_t MaxMenuItemsInWindow() const { return FMaxMenuItemsInWindow; }
  void SetMaxMenuItemsInWindow(int32_t value) {
    if (value >= 0) FMaxMenuItemsInWindow = value;
  }
  TskSkinMainMenuBar* MainMenuBar() const { return FMainMenuBar; }
  void SetMainMenuBar(TskSkinMainMenuBar* value);
  // The hint component that shows the hints of the frame's objects.
  TskSkinHint* SkinHint() const { return FSkinHint; }
  void SetSkinHint(TskSkinHint* value);
  TPopupMenu* SystemMenu() const { return FSystemMenu; }
  void SetSystemMenu(TPopupMenu* value);
  TBitmap* LogoBitMap() { return &FLogoBitMap; }
  TskQuickButtonItems& QuickButtons() { return FQuickButtons; }
  void SetQuickButtons(TskQuickButtonItems& value) { FQuickButtons.Assign(&value); }
  TCustomImageList* QuickImageList() const { return FQuickImageList; }
  void SetQuickImageList(TCustomImageList* value);
  // Quick buttons show when there are some and an image list to draw them.
  bool QuickButtonsInUse() const;
  // The status bar whose size grip hides while the form is maximized.
  TskSkinStatusBar* StatusBar() const { return FStatusBar; }
  void SetStatusBar(TskSkinStatusBar* value);
  // The tray icon the form minimizes to. Setting one gives it the tray menu and the restore on
  // a double click where it has none of its own, and hides it unless AlwaysShowInTray.
  TskTrayIcon* TrayIcon() const { return FTrayIcon; }
  void SetTrayIcon(TskTrayIcon* value);
  // The tab bar of an MDI frame form: one tab per shown child that carries a skin form.
  TskSkinMDITabsBar* MDITabsBar() const { return FMDITabsBar; }
  void SetMDITabsBar(TskSkinMDITabsBar* value);

  bool DisableSystemMenu = false;
  bool AlwaysResize = false;
  TskPositionInMonitor PositionInMonitor = skpDefault;
  bool UseFormCursorInNCArea = false;
  int32_t ClientWidth = 0, ClientHeight = 0;
  bool HideCaptionButtons = false;
  bool LogoBitMapTransparent = false;
  bool AlwaysMinimizeToTray = false;
  bool AlwaysShowInTray = false;
  bool QuickButtonsShowHint = false;
  bool MaximizeOnFullScreen = false;
  bool AlphaBlendAnimation = false;
  bool ShowObjectHint = false;
  bool UseDefaultObjectHint = true;
  bool MenusAlphaBlend = false, MenusAlphaBlendAnimation = false;
  uint8_t MenusAlphaBlendValue = 200;
  bool UseDefaultSysMenu = true;
  int32_t MinHeight = 0, MinWidth = 0, MaxHeight = 0, MaxWidth = 0;
  bool Magnetic = false;
  uint8_t MagneticSize = 5;
  bool ClientInActiveEffect = false;
  TskClientInActiveEffect ClientInActiveEffectType = skieSemiTransparent;
  // The panel over the client while the form is inactive with the effect on, else nullptr.
  TWinControl* InactivePanel() const;
  bool CapturingClient() const { return FCapturingClient; }
  void ShowClientInActivePanel();
  void HideClientInActivePanel();

  TskCaptionPaintEvent OnCaptionPaint;
  TNotifyEvent OnChangeSkinData, OnBeforeChangeSkinData, OnAfterChangeSkinData;
  TskMouseUpDownEvent OnMouseUpEvent, OnMouseDownEvent;
  TskMouseMoveEvent OnMouseMoveEvent;
  TskMouseEnterLeaveEvent OnMouseEnterEvent, OnMouseLeaveEvent;
  TskPaintEvent OnPaintEvent;
  TNotifyEvent OnActivate, OnDeActivate, OnSkinMenuOpen, OnSkinMenuClose, OnChangeRollUpState;
  TNotifyEvent OnMinimize, OnRestore, OnMaximize;
  TNotifyEvent OnMinimizeToTray, OnRestoreFromTray;
  TskActivateCustomObjectEvent OnActivateCustomObject;
  TskShortCutEvent OnShortCut;
  TskOnAcceptToMDITabsBar OnAcceptToMDITabsBar;

  // ---- what other parts call
  TCustomForm* HostForm() const { return FForm; }
  void ChangeSkinData();
  bool HasSkin() const { return FHasSkin; }
  bool SkinFrame() const { return FSkinFrame; }
  bool GetFormActive() const;
  void FormActiveChanged(bool redraw);
  void RedrawObject(TskActiveSkinObject* object);
  void TrackObjectUnderCursor(int32_t x, int32_t y, bool canActivate);
  void DoPaintEvent(const std::string& id, TCanvas* canvas, const TRect& r) {
    if (OnPaintEvent) OnPaintEvent(id, canvas, r);
  }
  void DoMouseDownEvent(const std::string& id, int32_t x, int32_t y, const TRect& r, TMouseButton b) {
    if (OnMouseDownEvent) OnMouseDownEvent(id, x, y, r, b);
  }
  void DoMouseUpEvent(const std::string& id, int32_t x, int32_t y, const TRect& r, TMouseButton b) {
    if (OnMouseUpEvent) OnMouseUpEvent(id, x, y, r, b);
  }
  void DoMouseMoveEvent(const std::string& id, int32_t x, int32_t y, const TRect& r) {
    if (OnMouseMoveEvent) OnMouseMoveEvent(id, x, y, r);
  }
  void DoMouseEnterEvent(const std::string& id) {
    if (OnMouseEnterEvent) OnMouseEnterEvent(id);
  }
  void DoMouseLeaveEvent(const std::string& id) {
    if (OnMouseLeaveEvent) OnMouseLeaveEvent(id);
  }
  int32_t DefaultCaptionHeight() const;
  int32_t DefaultButtonSize() const;
  bool IsSizeable() const;
  int32_t MinFormWidth() const;
  int32_t MinFormHeight() const;
  int32_t MaxFormWidth() const;
  int32_t MaxFormHeight() const;
  void DrawFormIcon(TCanvas* canvas, int32_t x, int32_t y);
  void GetSmallIconSize(int32_t& cx, int32_t& cy) const;
  bool GetAutoRenderingInActiveImage() const;
  void SetWindowState(TskSkinWindowState value);
  TskSkinWindowState SkinWindowState() const { return FSkinWindowState; }
  // Minimized in the skin's own state, or the main form minimized through the application.
  bool ShownMinimized() const;
  void SetRollUpState(bool value);
  bool RolledUp() const { return FRolledUp; }
  // The soft border of the skin's layer frame around the form, and whether it is used now.
  TskFormLayerBorder* LayerBorder() const { return FLayerBorder; }
  bool UseLayeredBorder() const;
  bool UseVistaLayeredShow() const;
  // Set while a border window resizes the form.
  void SetBorderSizing(bool value) { FBorderSizing = value; }
  bool BorderSizing() const { return FBorderSizing; }
  TRect RestoreBounds() const { return FRestoreBounds; }
  void MinimizeToTray();
  void RestoreFromTray();
  // The tray menu: Restore, a line, Close.
  TskSkinPopupMenu* TrayMenu() const { return FTrayMenu; }
  // Glow of the hovered frame object, and of the object whose menu is open.
  TskLayerManager* GlowLayer() const { return FGlowLayer; }
  TskLayerManager* MenuGlowLayer() const { return FMenuGlowLayer; }
  // Switches the form between the skinned frame and the window system's own at run time.
  void ChangeSkinnableForm(bool value);
  // An MDI frame form's minimized children take their places in rows from the client's bottom.
  void ArrangeMinimizedChildren();
  bool EffectsSuspended() const { return FEffectsSuspended; }
  TMenuItem* GetSystemMenuItems();
  void PopupSystemMenuAt(int32_t x, int32_t y);
  void PopupSystemMenuAtRect(const TRect& r);
  void ShowSystemMenuAtButton();
  void BeginSkinMenu();
  void EndSkinMenu();
  bool InSkinMenu() const { return FInSkinMenu; }
  void SetInSkinMenu(bool value) { FInSkinMenu = value; }
  // The engine through which every skinned menu of this form opens, with the form's settings.
  TskSkinMenu* MenuEngine();
  // The skin form whose menu engine shows this form's menus: an MDI child's are the main form's.
  TskSkinForm* MenuHost();
  bool InMenuBarMode() const { return FInMenuBarMode; }
  void SetInMenuBarMode(bool value) { FInMenuBarMode = value; }
  void ExitMainMenu();
  void CloseMainMenuItem();
  // Keys reach open menus only through this hook on the application's messages.
  void HookAppMessages();
  void UnhookAppMessages();
  bool AppHookInstalled() const { return FAppHookInstalled; }
  void HandleMenuKey(WORD key);
  bool HandleMenuBarAccel(WORD key);
  bool SelectedItemIsLeaf() const;
  bool AtTopMenuLevel() const;
  TEvent<void(TObject*)> OnMainMenuEnter, OnMainMenuExit;
  void FormShortCut(TMessage& msg, bool& handled);
  void ForceRelayout();
  void GetMinimizedPlace(TPoint& p);
  // `left` and `top` of a moving form go through the magnet of the work area's edges.
  void MagneticSnap(int32_t& left, int32_t& top, int32_t width, int32_t height);
  void ApplyPositionInMonitor();
  TCustomForm* FindMaximizedMDIChild() const;
  bool GetChildMaximized() const { return FChildMaximized; }
  // The caption the frame shows: the form's, and an MDI frame form's maximized child's in brackets.
  std::string CaptionText() const;
  // MDI frame form: the client window's procedure while the hook is on (frame-free client,
  // background from the skin); the client window it hooks, or nullptr.
  void MDIClientWindowProc(TMessage& message);
  HWND HookedMDIClient() const { return FMDIClientHook ? FMDIClientHook->Handle() : nullptr; }
  // A maximized child of this frame form takes the client's new size.
  void RemaximizeChildren();
  void GetMDIClientRect(TRect& r) const;
  // A child's side of the main form's menu bar and tab bar.
  void RefreshMainMenuBar();
  void RefreshMDITabsBar();
  void AddChildTab(TCustomForm* child);
  void RedrawChildTab(TCustomForm* child);
  void RemoveChildTab(TCustomForm* child);

  // ---- the frame (window coordinates)
  const TskFrameGeometry& Frame() const { return FFrame; }
  TRect PlainCaptionRect() const { return FPlainCaptionRect; }
  int32_t FrameWidth() const { return FFrameWidth; }
  int32_t FrameHeight() const { return FFrameHeight; }
  const std::vector<std::unique_ptr<TskActiveSkinObject>>& Objects() const { return FObjects; }
  int32_t HotObject() const { return FHotObject; }
  int32_t CapturedObject() const { return FCapturedObject; }
  HRGN WindowRegion() const { return FWindowRegion; }
  TTimer* HoverTimer() const { return FHoverTimer; }
  TTimer* MorphTimer() const { return FMorphTimer; }
  TTimer* AnimateTimer() const { return FAnimateTimer; }
  void CalcFrameRects();
  void ArrangeObjects();
  void ArrangeDefaultObjects();
  TRect GetDefaultCaptionRect();
  // The frame's parts and objects laid out for the frame's size, as a paint draws them; false
  // when there is nothing to draw (a skinned frame below its least size, a skin changing).
  bool ArrangeSkinFrame();
  bool ArrangeDefaultFrame();
  void PaintSkinNC(HDC dc);
  void PaintDefaultNC(HDC dc);
  void UpdateFormRegion(bool recalc);
  void UpdateFrameLayout(bool arrange);
  int32_t SkinNCHitTest(TPoint p);
  int32_t DefaultNCHitTest(TPoint p);
  void PointToWindow(TPoint& p) const;
  bool PointInFrameMask(const TPoint& p);
  bool PointOnCaption(const TPoint& p) const;
  void CreateSkinObjects();
  void CreateDefaultObjects();
  void ClearObjects();
  void UpdateCaptionButtons();
  void ApplyResourceStrings();
  void ResetObjectStates();
  void HoverTimerTick(TObject* sender);
  void MorphTimerTick(TObject* sender);
  void AnimateTimerTick(TObject* sender);
  // The window's client background painters (DC of WM_ERASEBKGND).
  void PaintClientBackground(HDC dc);
  void PaintSkinClientBackground(HDC dc);
  void FillSkinClientBackground(HDC dc);
  void PaintMDIClientBackground(HDC dc) { PaintClientBackground(dc); }
  void PaintSkinMDIBackground(HDC dc);
  void PaintSkinPictureBackground(HDC dc, int32_t index, bool stretch, TskSkinStretchType type);
  void InstallMDIClientHook();
  void DrawLogo(TCanvas* canvas);
  // The window procedure installed on the form.
  void SkinWindowProc(TMessage& message);

 protected:
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;

 private:
  friend class TskQuickButtonItems;
  bool IsMDIChild() const;
  bool IsMDIForm() const;
  bool NoBorder() const;
  bool MaximizedChild() const;
  bool IsMainForm() const;
  bool Loading() const;
  void FramePaint();
  void PaintFrameInto(HDC dc);
  void CallFormProc(TMessage& message) { FSavedWindowProc(message); }
  // For a message after which this component may be gone: the handler is called from a copy.
  void CallFormProcAndForget(TMessage& message) {
    const auto proc = FSavedWindowProc;
    proc(message);
  }
  // The window procedure's handlers, one per message or group of messages; each runs the form's
  // own procedure where the message goes on to it.
  void PassOn(TMessage& message);
  void HandleDestroy(TMessage& message);
  void HandleSize(TMessage& message);
  void HandleSizing(TMessage& message);
  void HandleActivate(TMessage& message);
  void HandleSetText(TMessage& message);
  void HandleEraseBackground(TMessage& message);
  void HandleShow(TMessage& message);
  void HandleSetCursor(TMessage& message);
  void HandleMouseActivate(TMessage& message);
  void HandleMinMaxInfo(TMessage& message);
  void HandleWindowPosChanging(TMessage& message);
  void HandleWindowPosChanged(TMessage& message);
  void HandleDisplayChange(TMessage& message);
  void HandleNCCalcSize(TMessage& message);
  void HandleNCHitTest(TMessage& message);
  void HandleNCPaint(TMessage& message);
  void HandleActivation(TMessage& message);
  void HandleSyncPaint(TMessage& message);
  void HandleSysCommand(TMessage& message);
  void HandleKeyMenu(TMessage& message);
  void HandleTimer(TMessage& message);
  void HandleMoving(TMessage& message);
  void HandleEnterSizeMove(TMessage& message);
  void HandleExitSizeMove(TMessage& message);
  void HandleSkinMessage(TMessage& message);
  void HandleMenuClosed(TMessage& message);
  void HandleChildMessage(TMessage& message);
  void HandleRestoreFromTray(TMessage& message);
  void HandleLayeredBordersChanged(TMessage& message);
  void HandleEffectsMessage(TMessage& message);
  void HandleFrameQuery(TMessage& message);
  void AfterMessage(TMessage& message);
  void ApplyLayeredBorder();
  void FollowWithLayeredBorder(const WINDOWPOS& pos);
  void CaptionDoubleClick();
  void ObjectsNCMouseMove(int32_t x, int32_t y);
  void ObjectsNCMouseDown(TMouseButton button, int32_t x, int32_t y);
  void ObjectsNCMouseUp(TMouseButton button, int32_t x, int32_t y);
  void ObjectsNCDblClick();
  void MinimizeForm();
  void MaximizeForm();
  void RestoreForm();
  void FadeInStep();
  void BuildDefaultSystemMenu();
  void AddWindowCommandsToSystemMenu();
  TMenuItem* MakeCommandItem(TComponent* owner, const char* name, const char* key, const std::string& builtIn,
                             void (TskSkinForm::*click)(TObject*));
  void SysMenuMinimizeClick(TObject*);
  void SysMenuMaximizeClick(TObject*);
  void SysMenuRestoreClick(TObject*);
  void SysMenuRollUpClick(TObject*);
  void SysMenuTrayClick(TObject*);
  void SysMenuCloseClick(TObject*);
  void BuildTrayMenu();
  void TrayMenuRestoreClick(TObject*) { RestoreFromTray(); }
  void TrayMenuCloseClick(TObject*) { FForm->Close(); }
  void TrayIconDblClick(TObject*) { RestoreFromTray(); }
  void CancelChildDropDowns();
  void QuickButtonsChanged();
  std::string SkinText(const char* key, const std::string& builtIn) const;
  void StopTimers();
  void ResetObjectIndexes();
  template <typename T>
  void SetReference(T*& field, T* value);

  TCustomForm* FForm = nullptr;
  TControl::TWndMethod FSavedWindowProc;
  // The form's own shortcut handler before the component put FormShortCut in its place.
  TShortCutEvent FSavedFormShortCut;
  TskClientInActivePanel* FInactivePanel = nullptr;
  bool FCapturingClient = false;
  TskSkinData* FSkinData = nullptr;
  TskSkinData* FMenusSkinData = nullptr;
  TskSkinMainMenuBar* FMainMenuBar = nullptr;
  TPopupMenu* FSystemMenu = nullptr;
  TskSkinHint* FSkinHint = nullptr;
  TskQuickButtonItems FQuickButtons{this};
  TCustomImageList* FQuickImageList = nullptr;
  TskSkinStatusBar* FStatusBar = nullptr;
  TskTrayIcon* FTrayIcon = nullptr;
  TskSkinMDITabsBar* FMDITabsBar = nullptr;
  TskLayerManager* FGlowLayer = nullptr;
  TskLayerManager* FMenuGlowLayer = nullptr;
  TskSkinPopupMenu* FTrayMenu = nullptr;
  bool FEffectsSuspended = false;
  bool FUseSkinFontInMenu = true;
  TFont FDefMenuItemFont;
  int32_t FDefMenuItemHeight = 20;
  TskBorderIcons FBorderIcons = kDefaultSkinBorderIcons;
  bool FShowIcon = false;
  bool FAlphaBlend = false;
  uint8_t FAlphaBlendValue = 200;
  TFont FDefCaptionFont, FDefInActiveCaptionFont;
  int32_t FMaxMenuItemsInWindow = 0;
  TBitmap FLogoBitMap;

  bool FSkinFrame = true;
  bool FHasSkin = false;
  bool FPaintSuspended = false;
  bool FFirstShow = true;
  bool FFrameActive = false;
  bool FChildMaximized = false;
  std::unique_ptr<TWindowSubclass> FMDIClientHook;
  bool FInSizeMove = false, FInSizing = false, FDragFullWindows = true, FBorderSizing = false;
  bool FRolledUp = false, FRolledUpMaximized = false, FWasRolledUp = false;
  int32_t FUnrolledHeight = 0;
  bool FSnapLeft = false, FSnapTop = false, FSnapRight = false, FSnapBottom = false;
  TPoint FSnapCursor{-1, -1};
  bool FInSkinMenu = false, FShortCutTaken = false;
  bool FInMenuBarMode = false, FAppHookInstalled = false;
  TMessageEvent FSavedAppOnMessage;
  TskSkinMenu* FMenuEngine = nullptr;
  TskFormLayerBorder* FLayerBorder = nullptr;
  void AppMessageHook(MSG& msg, bool& handled);
  void CloseMenusOnMessage(UINT msg);
  // Closes what of its menus is open, and what its active MDI child holds open.
  void CloseOwnMenus();
  // The timer of the fade-in on the form's window, and the step of its ticks: more than 5 ms apart.
  static constexpr UINT_PTR kFadeTimer = 1;
  static constexpr UINT kFadeStepInterval = 6;
  bool FFading = false;
  int32_t FFadeAlpha = 0, FFadeTarget = 0;
  TskSkinWindowState FSkinWindowState = swsNormal;
  TRect FRestoreBounds{};
  int32_t FFrameWidth = 0, FFrameHeight = 0, FFrameLeft = 0, FFrameTop = 0;
  TskFrameGeometry FFrame;
  TRect FPlainCaptionRect{};
  TBitmap FMaskTop, FMaskBottom, FMaskLeft, FMaskRight;
  HRGN FWindowRegion = nullptr;
  // What the skinned region and the mask strips were last built from. Building them is the
  // dearest part of a layout; one that changes none of this keeps them.
  struct TskRegionInputs {
    HWND Window = nullptr;
    const TskSkinData* Skin = nullptr;
    uint64_t SkinGeneration = 0;
    TPoint SkinLT{}, SkinRT{}, SkinLB{}, SkinRB{};
    TRect SkinMaskArea{};
    int32_t Width = 0, Height = 0;
    TPoint LT{}, RT{}, LB{}, RB{};
    TRect MaskRect{};
    friend bool operator==(const TskRegionInputs&, const TskRegionInputs&) = default;
  };
  std::optional<TskRegionInputs> FRegionInputs;
  std::unique_ptr<TIcon> FSmallIcon;
  TPopupMenu* FDefaultSystemMenu = nullptr;
  TTimer* FHoverTimer = nullptr;
  TTimer* FMorphTimer = nullptr;
  TTimer* FAnimateTimer = nullptr;
  int32_t FHotObject = -1, FPreviousHotObject = -1, FCapturedObject = -1;
  std::vector<std::unique_ptr<TskActiveSkinObject>> FObjects;
};

// The first TskSkinForm among the form's components, or nullptr.
TskSkinForm* GetSkinForm(const TComponent* form);
// The skin form of the main form's first maximized MDI child, and of its active MDI child.
TskSkinForm* GetMaximizedChildSkinForm();
TskSkinForm* GetActiveChildSkinForm();
inline TskSkinForm* FindSkinForm(const TComponent* form) { return GetSkinForm(form); }
void RegisterSkinFormClasses();
