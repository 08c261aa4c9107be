// The component that skins a form. It takes the form's window procedure over and gives it back
// when it goes: the whole non-client area (frame, caption, caption buttons, icon, the window
// region) is drawn from the loaded skin, or as a plain default frame without one; hit testing,
// the client rectangle, the window states (normal, minimized as a caption strip, maximized,
// rolled up), first-show placement, magnetic moves, the fade-in and the system menu are its own,
// never the window manager's. Frame objects stand in window coordinates. A skin change reaches
// the form's skinned controls through it: before a load they forget their descriptions, after
// it they read them again, refit and repaint.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"
#include "skin/skSkinData.h"
#include "skin/skSkinForm/skSkinFormGeometry.h"
#include "skin/skSkinForm/skSkinFormObjects.h"
#include "skin/skSkinForm/skSkinFormTypes.h"

class TskClientInActivePanel;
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
  // The caption fonts of the default frame, active and inactive; a change repaints it.
  TFont* DefCaptionFont() { return &FDefCaptionFont; }
  void SetDefCaptionFont(TFont* value) { FDefCaptionFont.Assign(value); }
  TFont* DefInActiveCaptionFont() { return &FDefInActiveCaptionFont; }
  void SetDefInActiveCaptionFont(TFont* value) { FDefInActiveCaptionFont.Assign(value); }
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
  void SetLogoBitMap(TBitmap* value) { FLogoBitMap.Assign(value); }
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
  // The icon keeps nothing of this form: the tray menu and the restore on a double click it was
  // given go.
  void ReleaseTrayIcon(TskTrayIcon* icon);
  void CancelChildDropDowns();
  void QuickButtonsChanged();
  void CaptionFontChange(TObject*);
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
