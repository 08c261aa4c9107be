/*
 * Runs the behaviour of a skinned form: its frame objects, window states, menus and MDI windows.
 * Setting skin data leads to ChangeSkinData, which chooses between the skin's frame and the plain
 * one, rebuilds the objects, corrects the form's size and asks for a repaint. Timers then follow
 * the cursor and step the animations; they share the hot and captured indexes into FObjects, which
 * are reset when that list is cleared. Menus open through the component's menu engine while a hook
 * on the application's messages feeds it keys. An MDI child passes its menus and its tab to the
 * component of the main form.
 */
#include "skin/skSkinForm.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/WindowCanvas.h"
#include "platform/gdi/GdiGuards.h"
#include "platform/runtime/Exceptions.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skSkinCtrls/skSkinPanel.h"
#include "skin/skSkinCtrls/skSkinToolBar.h"
#include "skin/skSkinHint.h"
#include "skin/skSkinMenus/skSkinMenuBar.h"
#include "skin/skSkinMenus/skSkinMenuEngine.h"
#include "skin/skSkinMenus/skSkinMenuRows.h"
#include "skin/skSkinMenus/skSkinPopupMenu.h"
#include "skin/skTrayIcon.h"
#include "skin/skUtils.h"
#include "skin/skeffects.h"

// Covers an inactive form's client area, children included, with the picture it had when it lost
// the activation, faded toward the background or blurred.
class TskClientInActivePanel : public TskSkinPaintPanel {
 public:
  CLASS_INFO(TskClientInActivePanel, TskSkinPaintPanel)
  explicit TskClientInActivePanel(TComponent* owner) : TskSkinPaintPanel(owner) { SetVisible(false); }

  void Capture(TCustomForm* form, TskClientInActiveEffect effect) {
    // A form that is hidden, iconic or without a window has no client picture to take. The panel
    // then stays as it was: a new one remains invisible and without a parent.
    if (!form || !form->Visible() || !form->HandleAllocated() || IsIconic(form->Handle())) return;
    const int32_t w = form->ClientWidth(), h = form->ClientHeight();
    if (w <= 0 || h <= 0) return;
    // Hidden while the form paints itself, because PaintTo would otherwise draw the panel into its
    // own picture.
    SetVisible(false);
    SetParent(form);
    SetBounds(0, 0, w, h);
    // Painted into the picture as a print is, never through a paint outside WM_PAINT.
    FSnapshot = std::make_unique<TskBitmap>();
    FSnapshot->SetSize(w, h);
    // The DC travels in wParam, so the form erases into the bitmap instead of the screen. This
    // background has to be there before PaintTo draws the form and its controls over it.
    SendMessage(form->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(FSnapshot->DC()), 0);
    form->PaintTo(FSnapshot->DC(), 0, 0);
    if (effect == skieBlur) {
      BlurBitmap(*FSnapshot, 3);
    } else {
      TskBitmap background;
      background.SetSize(w, h);
      SendMessage(form->Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(background.DC()), 0);
      // The empty background is laid over the finished picture at 170 of 255, about two thirds, so
      // roughly one third of the controls' picture still shows through.
      background.SetAlpha(170);
      background.AlphaBlend = true;
      background.DrawTo(*FSnapshot, 0, 0);
    }
    // Shown only when the picture is complete, then raised above its siblings so that the form's
    // controls lie under it.
    SetVisible(true);
    BringToFront();
  }

  void Release() {
    SetVisible(false);
    FSnapshot.reset();
  }

 protected:
  void DoPanelPaint(TCanvas* canvas) override {
    if (FSnapshot) FSnapshot->Draw(canvas, 0, 0);
  }

 private:
  std::unique_ptr<TskBitmap> FSnapshot;
};

namespace {

// The built-in texts of the window-command items (the string table's English).
const char* const kMinimizeText = "Mi&nimize";
const char* const kMaximizeText = "Ma&ximize";
const char* const kRestoreText = "&Restore";
const char* const kRollUpText = "Ro&llUp";
const char* const kTrayText = "Minimize to &Tray";
const char* const kCloseText = "&Close";

}  // namespace

// Replaces one of the component references and moves the free notification along with it, so that
// Notification hears when the referenced component is destroyed. Setting the value already held
// changes nothing, and setting null only cancels the old notification. Code that writes such a
// field directly would leave the notifications out of step with it.
template <typename T>
void TskSkinForm::SetReference(T*& field, T* value) {
  if (field == value) return;
  if (field) field->RemoveFreeNotification(this);
  field = value;
  if (value) value->FreeNotification(this);
}

// ---- construction -------------------------------------------------------------------------------------

TskSkinForm::TskSkinForm(TComponent* owner) : TComponent(owner) {
  FDefMenuItemFont.SetName("Arial");
  FDefMenuItemFont.SetHeight(14);
  for (TFont* font : {&FDefCaptionFont, &FDefInActiveCaptionFont}) {
    font->SetName("Arial");
    font->SetStyle({fsBold});
    font->SetHeight(14);
  }
  FDefCaptionFont.SetColor(clBtnText);
  FDefInActiveCaptionFont.SetColor(clBtnShadow);
  // Bound after the fonts have received their defaults, so that the setup above does not call
  // CaptionFontChange while the form is not yet known.
  for (TFont* font : {&FDefCaptionFont, &FDefInActiveCaptionFont})
    font->OnChange = TNotifyEvent::Bind<&TskSkinForm::CaptionFontChange>(this);
  FForm = dynamic_cast<TCustomForm*>(owner);
  // The rest of the class uses FForm with hardly a check, so an owner that is not a form is
  // refused here. As the exception leaves the constructor, the destructor of this class does not
  // run for such an object.
  if (!FForm) throw EInvalidCast("Invalid class typecast");
  // The three timers are owned by this component and start disabled; code that has work for one
  // switches it on, and its tick switches it off again when nothing is left to do. The hover timer
  // at 50 ms looks at the cursor twenty times a second, the other two at 25 ms step forty times.
  auto makeTimer = [this](uint32_t interval, void (TskSkinForm::*tick)(TObject*)) {
    auto* timer = new TTimer(this);
    timer->SetEnabled(false);
    timer->SetInterval(interval);
    timer->OnTimer = [this, tick](TObject* sender) { (this->*tick)(sender); };
    return timer;
  };
  FHoverTimer = makeTimer(50, &TskSkinForm::HoverTimerTick);
  FMorphTimer = makeTimer(25, &TskSkinForm::MorphTimerTick);
  FAnimateTimer = makeTimer(25, &TskSkinForm::AnimateTimerTick);
  FDefaultSystemMenu = new TPopupMenu(this);
  FTrayMenu = new TskSkinPopupMenu(this);
  FTrayMenu->SetComponentForm(FForm);
  BuildTrayMenu();
  FMenuEngine = new TskSkinMenu(this, FForm);
  FGlowLayer = new TskLayerManager(this);
  FMenuGlowLayer = new TskLayerManager(this);
  FLayerBorder = new TskFormLayerBorder(this);
  // At design time the form keeps its own border icons, window procedure and shortcut handler. The
  // objects made above exist there too, so the setters can use them without a test.
  if (ComponentState().Contains(csDesigning)) return;
  // The frame brings caption buttons of its own, so the window system must offer none.
  // ChangeSkinData gives the form native icons again when FSkinFrame is off.
  FForm->SetBorderIcons(0);
  // The frame decides the form's size: a form sizing itself to its controls would fight it.
  FForm->SetAutoSize(false);
  // The procedure and the shortcut handler are kept before they are replaced: the destructor puts
  // both back, and FormShortCut still asks the saved handler first.
  FSavedWindowProc = FForm->WindowProc;
  FForm->WindowProc = TControl::TWndMethod::Bind<&TskSkinForm::SkinWindowProc>(this);
  FSavedFormShortCut = FForm->OnShortCut;
  FForm->OnShortCut = TShortCutEvent::Bind<&TskSkinForm::FormShortCut>(this);
  // A window that already exists was created before the changes above. Making it again sends its
  // creation messages through SkinWindowProc.
  if (FForm->HandleAllocated()) FForm->RecreateWnd();
}

TskSkinForm::~TskSkinForm() {
  // The fonts are members and outlive this body, so their handlers are taken off first and no late
  // change can ask for a paint.
  for (TFont* font : {&FDefCaptionFont, &FDefInActiveCaptionFont}) font->OnChange = TNotifyEvent();
  // The saved handler goes back only while this one is still the current handler. One that was set
  // later by other code is left in place.
  if (Application && Application->OnMessage == TMessageEvent::Bind<&TskSkinForm::AppMessageHook>(this))
    Application->OnMessage = FSavedAppOnMessage;
  FAppHookInstalled = false;
  // The client window gets its procedure back while it is there and the hook is still on top.
  FMDIClientHook.reset();
  // The border windows go before the form they surround.
  delete FLayerBorder;
  FLayerBorder = nullptr;
  StopTimers();
  ClearObjects();
  // The procedure goes back to the form while it still exists; one being destroyed frees its
  // components last, when its own parts are already gone. The window region belongs to the window.
  if (FForm && !FForm->ComponentState().Contains(csDestroying)) {
    // The fade timer belongs to the window and is known by its id, so StopTimers, which handles
    // only the three timer components, does not reach it.
    if (FForm->HandleAllocated()) KillTimer(FForm->Handle(), kFadeTimer);
    HideClientInActivePanel();
    if (FSavedWindowProc) FForm->WindowProc = FSavedWindowProc;
    // A shortcut handler that the application set after this component was made is not
    // overwritten.
    if (FForm->OnShortCut == TShortCutEvent::Bind<&TskSkinForm::FormShortCut>(this))
      FForm->OnShortCut = FSavedFormShortCut;
  }
  // Dropping the references through SetReference cancels their free notifications, so none of
  // these components will later notify an object that is gone.
  SetReference(FSkinData, static_cast<TskSkinData*>(nullptr));
  SetReference(FMenusSkinData, static_cast<TskSkinData*>(nullptr));
  SetReference(FMainMenuBar, static_cast<TskSkinMainMenuBar*>(nullptr));
  SetReference(FSystemMenu, static_cast<TPopupMenu*>(nullptr));
  SetReference(FSkinHint, static_cast<TskSkinHint*>(nullptr));
  SetReference(FQuickImageList, static_cast<TCustomImageList*>(nullptr));
  SetReference(FStatusBar, static_cast<TskSkinStatusBar*>(nullptr));
  SetReference(FMDITabsBar, static_cast<TskSkinMDITabsBar*>(nullptr));
  // The icon has to let go of the menu and the handler of this component while the field still
  // points at it, so this comes before the reference is cleared.
  ReleaseTrayIcon(FTrayIcon);
  SetReference(FTrayIcon, static_cast<TskTrayIcon*>(nullptr));
}

// Stores the skin and, except for an MDI child, takes from it whether the form has a skinned frame
// at all. While the form is being read from its stored properties the change itself is put off,
// and Loaded does it once. Null is accepted: the frame then falls back to the plain one, and
// FSkinFrame keeps its last value.
void TskSkinForm::SetSkinData(TskSkinData* value) {
  SetReference(FSkinData, value);
  if (value && !IsMDIChild()) FSkinFrame = value->SkinnableForm();
  if (!ComponentState().Contains(csDesigning) && !Loading() && FForm) ChangeSkinData();
  FTrayMenu->SetSkinData(value);
}

void TskSkinForm::SetMenusSkinData(TskSkinData* value) { SetReference(FMenusSkinData, value); }
// Links both ways: a bar that has no skin form yet is given this one, while a bar that already
// names another keeps it.
void TskSkinForm::SetMainMenuBar(TskSkinMainMenuBar* value) {
  SetReference(FMainMenuBar, value);
  if (value && !value->SkinForm()) value->SetSkinForm(this);
}
void TskSkinForm::SetSystemMenu(TPopupMenu* value) { SetReference(FSystemMenu, value); }
void TskSkinForm::SetSkinHint(TskSkinHint* value) { SetReference(FSkinHint, value); }
void TskSkinForm::SetStatusBar(TskSkinStatusBar* value) { SetReference(FStatusBar, value); }
void TskSkinForm::SetMDITabsBar(TskSkinMDITabsBar* value) { SetReference(FMDITabsBar, value); }

void TskSkinForm::SetQuickImageList(TCustomImageList* value) {
  SetReference(FQuickImageList, value);
  QuickButtonsChanged();
}

// The buttons take their pictures from the list, so items without an image list count as no
// buttons.
bool TskSkinForm::QuickButtonsInUse() const { return FQuickButtons.Count() > 0 && FQuickImageList; }

// Reached from the collection's Update as well as from SetQuickImageList. While properties are
// still being read it does nothing, as the frame would be painted from half the values.
void TskSkinForm::QuickButtonsChanged() {
  if (!ComponentState().Contains(csDesigning) && !Loading()) FramePaint();
}

void TskSkinForm::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // Every field that names the component goes, so nothing keeps pointing at it.
  if (component == FSkinData) FSkinData = nullptr;
  // Separate tests without else, because one component can stand in more than one field: the same
  // skin data may serve both the form and its menus.
  if (component == FMenusSkinData) FMenusSkinData = nullptr;
  if (component == FMainMenuBar) FMainMenuBar = nullptr;
  if (component == FSystemMenu) FSystemMenu = nullptr;
  if (component == FSkinHint) FSkinHint = nullptr;
  if (component == FQuickImageList) FQuickImageList = nullptr;
  if (component == FStatusBar) FStatusBar = nullptr;
  if (component == FTrayIcon) FTrayIcon = nullptr;
  if (component == FMDITabsBar) FMDITabsBar = nullptr;
  // The overlay goes with the form whose child it is.
  if (component == FInactivePanel) FInactivePanel = nullptr;
}

// Does the skin change that SetSkinData put off during reading. By now the border icons, sizes and
// other properties that the change depends on have their stored values.
void TskSkinForm::Loaded() {
  TComponent::Loaded();
  // A form made after the skin was loaded takes it now.
  if (FSkinData && !ComponentState().Contains(csDesigning)) ChangeSkinData();
}

// The buttons are enabled or disabled before the frame is painted, so that the paint shows them in
// their new state. During loading only the value is kept, and ChangeSkinData applies it later
// through UpdateCaptionButtons.
void TskSkinForm::SetBorderIcons(TskBorderIcons value) {
  FBorderIcons = value;
  if (ComponentState().Contains(csDesigning) || Loading()) return;
  UpdateCaptionButtons();
  FramePaint();
}

// The default frame shows the caption in the new font; a skin's frame has fonts of its own.
void TskSkinForm::CaptionFontChange(TObject*) {
  if (!FHasSkin && !ComponentState().Contains(csDesigning) && !Loading()) FramePaint();
}

void TskSkinForm::SetShowIcon(bool value) {
  FShowIcon = value;
  if (!ComponentState().Contains(csDesigning) && !Loading()) FramePaint();
}

// The value is kept even when the window cannot take it yet, because it does not exist or the
// properties are still being read.
void TskSkinForm::SetAlphaBlend(bool value) {
  if (value == FAlphaBlend) return;
  FAlphaBlend = value;
  if (Loading() || !LayeredWindowsAvailable() || !FForm->HandleAllocated()) return;
  HWND h = FForm->Handle();
  const LONG ex = GetWindowLong(h, GWL_EXSTYLE);
  if (value) {
    // The style has to be on the window before the opacity is set, since layered attributes apply
    // only to a layered window. Taking the style off again in the other branch makes the window
    // opaque.
    if (!(ex & WS_EX_LAYERED)) SetWindowLong(h, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    SetWindowAlpha(h, FAlphaBlendValue);
  } else if (ex & WS_EX_LAYERED) {
    SetWindowLong(h, GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
  }
}

// Reaches the window only while AlphaBlend is on. Otherwise the value waits in the field, and
// SetAlphaBlend applies it when blending is switched on.
void TskSkinForm::SetAlphaBlendValue(uint8_t value) {
  if (value == FAlphaBlendValue) return;
  FAlphaBlendValue = value;
  if (FAlphaBlend && !Loading() && LayeredWindowsAvailable() && FForm->HandleAllocated())
    SetWindowAlpha(FForm->Handle(), value);
}

// ---- small facts ------------------------------------------------------------------------------------

bool TskSkinForm::Loading() const {
  return ComponentState().Contains(csLoading) || ComponentState().Contains(csReading);
}
bool TskSkinForm::IsMDIChild() const { return FForm && FForm->FormStyle() == fsMDIChild; }
bool TskSkinForm::IsMDIForm() const { return FForm && FForm->FormStyle() == fsMDIForm; }
bool TskSkinForm::NoBorder() const { return FForm && FForm->BorderStyle() == bsNone; }
// A maximized child fills the client area of the main form and shows no frame. Frame painting,
// object tracking and redrawing ask this first and leave such a child alone.
bool TskSkinForm::MaximizedChild() const { return IsMDIChild() && FSkinWindowState == swsMaximized; }
bool TskSkinForm::IsMainForm() const { return Application && Application->MainForm() == FForm; }
// The main form is minimized through the application, and SetWindowState then leaves
// FSkinWindowState at the state to come back to. The window itself therefore has to be asked as
// well.
bool TskSkinForm::ShownMinimized() const {
  if (FSkinWindowState == swsMinimized) return true;
  return FForm && IsMainForm() && FForm->HandleAllocated() && IsIconic(FForm->Handle());
}

bool TskSkinForm::GetAutoRenderingInActiveImage() const { return FHasSkin && FSkinData->AutoRenderingInactiveImage; }

void TskSkinForm::FramePaint() {
  if (!FForm || !FForm->HandleAllocated()) return;
  HWND h = FForm->Handle();
  // The objects take their places now: hit tests and menus use them before the paint comes.
  if (FSkinFrame && !NoBorder() && !MaximizedChild()) {
    if (FHasSkin)
      ArrangeSkinFrame();
    else if (!FPaintSuspended)
      ArrangeDefaultFrame();
  }
  // A hidden window's frame is painted when the window shows. A shown one's frame is marked for
  // the window's next paint, so that the several changes of one step (a show with its activation,
  // say) paint it once, with the state they leave.
  if (!IsWindowVisible(h)) return;
  RECT window{}, client{};
  GetWindowRect(h, &window);
  GetClientRect(h, &client);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  // The window rectangle is moved into client coordinates, which RedrawWindow expects of a region.
  // A window at 100, 100 sized 300 by 200 whose client area starts at 104, 130 becomes -4, -30,
  // 296, 170; taking the client rectangle out of it leaves just the frame.
  OffsetRect(&window, -origin.x, -origin.y);
  TOwnedObject<HRGN> frame(CreateRectRgn(window.left, window.top, window.right, window.bottom));
  TOwnedObject<HRGN> inside(CreateRectRgn(client.left, client.top, client.right, client.bottom));
  CombineRgn(frame, frame, inside, RGN_DIFF);
  // RDW_FRAME together with RDW_INVALIDATE makes the window receive WM_NCPAINT for the region, and
  // RDW_NOCHILDREN keeps the child windows out of it. Nothing is painted inside this call, so
  // repeated calls add up to one paint.
  RedrawWindow(h, nullptr, frame, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
}

void TskSkinForm::StopTimers() {
  for (TTimer* t : {FHoverTimer, FMorphTimer, FAnimateTimer})
    if (t) t->SetEnabled(false);
}

// The value -1 stands for no object. The three indexes are positions in FObjects, so they must not
// outlive a rebuild of that list, where the same number would mean another object.
void TskSkinForm::ResetObjectIndexes() { FHotObject = FPreviousHotObject = FCapturedObject = -1; }

// Returns the first such component the form owns, or null; a null form is allowed and gives null
// too.
TskSkinForm* GetSkinForm(const TComponent* form) {
  for (int32_t i = 0; form && i < form->ComponentCount(); ++i)
    if (auto* skinForm = dynamic_cast<TskSkinForm*>(form->Components(i))) return skinForm;
  return nullptr;
}

// Takes the first maximized child in the main form's order, which need not be the active one.
// FindMaximizedMDIChild is the search that prefers the active child.
TskSkinForm* GetMaximizedChildSkinForm() {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  for (int32_t i = 0; main && i < main->MDIChildCount(); ++i)
    if (TskSkinForm* s = GetSkinForm(main->MDIChildren(i)); s && s->SkinWindowState() == swsMaximized) return s;
  return nullptr;
}

TskSkinForm* GetActiveChildSkinForm() {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  TCustomForm* child = main ? main->ActiveMDIChild() : nullptr;
  return child ? GetSkinForm(child) : nullptr;
}

// ---- skin changes -------------------------------------------------------------------------------------

void TskSkinForm::ChangeSkinData() {
  ResetObjectIndexes();
  // A glow of the old skin's pictures goes with it.
  for (TskLayerManager* layer : {FGlowLayer, FMenuGlowLayer})
    if (layer->LayerVisible) layer->HideLayer();
  // A skin without a frame picture has no frame to draw from: the form keeps the default one.
  FHasSkin = FSkinData && !FSkinData->SkinEmpty && !FSkinData->Picture.Empty();
  // Having a skin and having a skinned frame are two questions. With a skin but the window
  // system's frame, the object list is emptied just as it is without a skin, while the controls on
  // the form can still be skinned.
  if (FHasSkin && FSkinFrame) {
    CreateSkinObjects();
    UpdateCaptionButtons();
  } else {
    ClearObjects();
    FFrameWidth = FForm->Width();
    FFrameHeight = FForm->Height();
    UpdateFormRegion(true);
  }
  if (FSkinFrame) {
    if (FForm->BorderIcons() != 0) FForm->SetBorderIcons(0);
  } else {
    // The window system's own frame offers what the component's border icons allow.
    TBorderIcons icons = HideCaptionButtons ? 0 : 1u << biSystemMenu;
    // Two enumerations share these names: the unqualified value is a bit number of the form's own
    // icons, the one from TskBorderIcon a flag of this component.
    if (HasBorderIcon(TskBorderIcon::biMinimize)) icons |= 1u << biMinimize;
    if (HasBorderIcon(TskBorderIcon::biMaximize)) icons |= 1u << biMaximize;
    if (FForm->BorderIcons() != icons) FForm->SetBorderIcons(icons);
  }
  if (FForm->HandleAllocated()) {
    // The frame's sizes changed with the skin: the client rectangle is asked again.
    const int32_t minW = MinFormWidth(), minH = MinFormHeight();
    // Only the side that is too small grows. With a minimum of 150 by 60, a form of 120 by 80 is
    // just made wider. A real size change makes the window ask for its client rectangle by itself;
    // when none is needed, ForceRelayout brings the same about.
    const bool narrow = FForm->Width() < minW, low = FForm->Height() < minH;
    if (narrow && low)
      FForm->SetBounds(FForm->Left(), FForm->Top(), minW, minH);
    else if (low)
      FForm->SetHeight(minH);
    else if (narrow)
      FForm->SetWidth(minW);
    else
      ForceRelayout();
    // A rolled-up or minimized form has exactly the minimum height, so it must also shrink when
    // the new skin needs less than the old one. Growing to the minimum was done above; this
    // handles the other direction, and for a minimized form the width too.
    if ((FRolledUp || FSkinWindowState == swsMinimized) && FForm->Height() != minH) FForm->SetHeight(minH);
    if (FSkinWindowState == swsMinimized && FForm->Width() != minW) FForm->SetWidth(minW);
  }
  // Read again here because the steps above may have resized the form, and UpdateFrameLayout
  // should work with the final size.
  FFrameWidth = FForm->Width();
  FFrameHeight = FForm->Height();
  if (FHasSkin) UpdateFrameLayout(true);
  if (FForm->HandleAllocated()) {
    if (IsMDIForm()) {
      RemaximizeChildren();
      if (FForm->ClientHandle()) RedrawWindow(FForm->ClientHandle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE);
    } else {
      FForm->Repaint();
    }
  }
  // The objects were just made anew and do not know yet whether the form is active. A maximized
  // child has no frame to show it on, so its caption takes the state without a redraw.
  FormActiveChanged(!MaximizedChild());
  // Started without asking whether the form is active: the first tick finds that out and switches
  // the timer off again if there is nothing to follow.
  if (FForm->HandleAllocated()) FHoverTimer->SetEnabled(true);
  if (OnChangeSkinData) OnChangeSkinData(this);
  // A client size above 0 is fixed: the new frame may be thicker or thinner than the old, and
  // without this the client area would change with it. A rolled-up form is left out, since its
  // height is just the strip's; SetRollUpState applies ClientHeight when it unrolls.
  if (!FRolledUp) {
    if (ClientWidth > 0) FForm->SetClientWidth(ClientWidth);
    if (ClientHeight > 0) FForm->SetClientHeight(ClientHeight);
  }
  FramePaint();
  ApplyLayeredBorder();
}

// The soft border needs three things together: a skin that has one and allows it, where a picture
// index of -1 means it has none; a system with layered windows; and a top-level form that has a
// skinned frame. While effects are suspended the answer is no.
bool TskSkinForm::UseLayeredBorder() const {
  // A preview placed inside another window has no border of its own.
  return FSkinData && !FSkinData->SkinEmpty && FSkinData->ShowLayeredBorders() &&
         FSkinData->LayerFrame.PictureIndex != -1 && LayeredWindowsAvailable() && FSkinFrame && !NoBorder() &&
         !IsMDIChild() && !(FForm->Parent() && !IsMDIChild()) && !FEffectsSuspended;
}

bool TskSkinForm::UseVistaLayeredShow() const {
  return IsWindowsVistaOrLater() && UseLayeredBorder() && !FAlphaBlend && !AlphaBlendAnimation &&
         !(FSkinData && FSkinData->AnimationForAllWindows);
}

// The border takes the current skin; a shown, unminimized form shows it at once.
void TskSkinForm::ApplyLayeredBorder() {
  if (!FLayerBorder) return;
  // The old border is taken down before the skin changes under it. Null is handed over when no
  // border is wanted, and HasFrame then decides whether anything is shown again.
  FLayerBorder->Hide();
  FLayerBorder->SetSkin(UseLayeredBorder() ? FSkinData : nullptr, FForm);
  if (!FLayerBorder->HasFrame() || !FForm->HandleAllocated()) return;
  HWND h = FForm->Handle();
  if (!IsWindowVisible(h) || IsIconic(h) || FSkinWindowState == swsMinimized) return;
  FLayerBorder->FrameActive = GetFormActive();
  FLayerBorder->ShowForForm();
}

// Moves, sizes and state changes of the form carry the border along; a minimized or hidden form
// has none.
void TskSkinForm::FollowWithLayeredBorder(const WINDOWPOS& pos) {
  if (!FLayerBorder || !FLayerBorder->HasFrame() || !FForm->HandleAllocated()) return;
  HWND h = FForm->Handle();
  const bool shown = IsWindowVisible(h) && !IsIconic(h) && FSkinWindowState != swsMinimized;
  if (!shown) {
    if (FLayerBorder->BorderVisible) FLayerBorder->Hide();
    return;
  }
  // A border that was hidden is shown around the form as it stands now. A visible one is resized
  // if the size changed and only moved otherwise. Size is tested first because one WINDOWPOS can
  // carry both changes, and UpdateForBounds takes the position as well.
  if (!FLayerBorder->BorderVisible) {
    FLayerBorder->FrameActive = GetFormActive();
    FLayerBorder->ShowForForm();
  } else if (!(pos.flags & SWP_NOSIZE)) {
    FLayerBorder->UpdateForBounds(pos.x, pos.y, pos.cx, pos.cy);
  } else if (!(pos.flags & SWP_NOMOVE)) {
    FLayerBorder->MoveForBounds(pos.x, pos.y);
  }
}

void TskSkinForm::ForceRelayout() {
  if (!FForm || !FForm->HandleAllocated()) return;
  // The form's controls are aligned once, after the second change: at the final size, which is
  // theirs already. A page viewer inside would otherwise lay its page out twice, a pixel
  // narrower and back, for nothing.
  FForm->DisableAlign();
  try {
    const int32_t w = FForm->Width();
    // The detour must not go below the minimum width. At a width of 150 with a minimum of 150,
    // shrinking would ask for 149, so the form goes to 151 and back; a form of 200 goes to 199 and
    // back.
    if (w - 1 < MinFormWidth()) {
      FForm->SetWidth(w + 1);
      FForm->SetWidth(w);
    } else {
      FForm->SetWidth(w - 1);
      FForm->SetWidth(w);
    }
  } catch (...) {
    // Alignment is switched on again on this path too, or an exception would leave the form's
    // controls unaligned from then on.
    FForm->EnableAlign();
    throw;
  }
  FForm->EnableAlign();
}

// ---- the inactive client overlay ----

TWinControl* TskSkinForm::InactivePanel() const { return FInactivePanel; }

void TskSkinForm::ShowClientInActivePanel() {
  HideClientInActivePanel();
  FInactivePanel = new TskClientInActivePanel(this);
  // On only while Capture has the form paint itself into the picture, which marks that paint off
  // from an ordinary one.
  FCapturingClient = true;
  FInactivePanel->Capture(FForm, ClientInActiveEffectType);
  FCapturingClient = false;
}

void TskSkinForm::HideClientInActivePanel() {
  if (!FInactivePanel) return;
  FInactivePanel->Release();
  // The field is cleared before the destructor runs, so code reached during the deletion no longer
  // finds the panel through it.
  delete std::exchange(FInactivePanel, nullptr);
}

// ---- objects: building, tracking, timers ----------------------------------------------------------------

void TskSkinForm::ClearObjects() {
  FObjects.clear();
  ResetObjectIndexes();
}

namespace {

using TskObjectMaker = std::unique_ptr<TskActiveSkinObject> (*)(TskSkinForm*, TskDataSkinObject*);

// Called only for a description whose class is Description or derives from it.
template <class Object, class Description>
std::unique_ptr<TskActiveSkinObject> MakeObject(TskSkinForm* form, TskDataSkinObject* description) {
  return std::make_unique<Object>(form, static_cast<Description*>(description));
}

// The frame object of each class of skin object; the menu descriptions are drawn by the menus and
// the menu bar, never on the frame, so they make none.
const std::pair<const TClassInfo*, TskObjectMaker> kObjectMakers[] = {
    {&TskDataSkinButton::ClassInfoData, MakeObject<TskSkinButtonObject, TskDataSkinButton>},
    {&TskDataSkinStdButton::ClassInfoData, MakeObject<TskSkinStdButtonObject, TskDataSkinStdButton>},
    {&TskDataSkinMainMenuBarButton::ClassInfoData, nullptr},
    {&TskDataSkinAnimate::ClassInfoData, MakeObject<TskSkinAnimateObject, TskDataSkinAnimate>},
    {&TskDataSkinCaption::ClassInfoData, MakeObject<TskSkinCaptionObject, TskDataSkinCaption>},
    {&TskDataSkinMenuItem::ClassInfoData, nullptr},
    {&TskDataSkinMainMenuItem::ClassInfoData, nullptr},
    {&TskDataUserObject::ClassInfoData, MakeObject<TskUserObject, TskDataSkinObject>},
};

// The maker of the nearest class of the description's line that the table holds; none without one.
TskObjectMaker ObjectMakerOf(const TskDataSkinObject& description) {
  // Walks from the description's own class up through its parents, and the first class found in
  // the table decides. An entry with a null maker also ends the walk: a menu bar button makes no
  // object, even if a parent class of it has a maker further on. Classes not listed get the object
  // of their nearest listed ancestor.
  for (const TClassInfo* info = description.ClassInfo(); info; info = info->Parent)
    for (const auto& [cls, maker] : kObjectMakers)
      if (cls == info) return maker;
  return nullptr;
}

}  // namespace

void TskSkinForm::CreateSkinObjects() {
  ClearObjects();
  // Each maker gets a plain pointer, and the descriptions stay owned by the skin data. FObjects
  // keeps the order of SkinObjects, which matters to TrackObjectUnderCursor: where two objects
  // overlap, the earlier one is hit.
  for (auto& d : FSkinData->SkinObjects)
    if (TskObjectMaker make = ObjectMakerOf(*d)) FObjects.push_back(make(this, d.get()));
}

void TskSkinForm::CreateDefaultObjects() {
  ClearObjects();
  const std::pair<TskSkinButtonCommand, const char*> buttons[] = {
      {cmClose, "closebutton"},   {cmMaximize, "maxbutton"},    {cmMinimize, "minbutton"},
      {cmRollUp, "rollupbutton"}, {cmSysMenu, "sysmenubutton"}, {cmMinimizeToTray, "traybutton"}};
  for (auto& [command, name] : buttons)
    FObjects.push_back(std::make_unique<TskSkinStdButtonObject>(this, command, name));
  // The new buttons know nothing of the border icons yet; this disables those the form does not
  // offer.
  UpdateCaptionButtons();
}

void TskSkinForm::UpdateCaptionButtons() {
  // Only buttons are handled: the standard ones, and animated objects marked as buttons. With
  // HideCaptionButtons on, other animated objects are taken in as well, so that they are disabled
  // along with the rest.
  for (auto& o : FObjects) {
    TskSkinButtonCommand command;
    if (auto* s = dynamic_cast<TskSkinStdButtonObject*>(o.get()))
      command = s->Command;
    else if (auto* a = dynamic_cast<TskSkinAnimateObject*>(o.get()); a && (a->ButtonStyle || HideCaptionButtons))
      command = a->Command;
    else
      continue;
    // Decided before the command is looked at, so this also takes in the close button, which the
    // border icons leave alone. The objects are disabled, and those with SkinRectInAPicture
    // disappear too.
    if (HideCaptionButtons) {
      o->Enabled = false;
      o->Visible = !o->SkinRectInAPicture;
      continue;
    }
    bool allowed;
    switch (command) {
      case cmMaximize:
        allowed = HasBorderIcon(TskBorderIcon::biMaximize);
        break;
      case cmMinimize:
        allowed = HasBorderIcon(TskBorderIcon::biMinimize);
        break;
      case cmRollUp:
        allowed = HasBorderIcon(TskBorderIcon::biRollUp);
        break;
      case cmMinimizeToTray:
        allowed = HasBorderIcon(TskBorderIcon::biMinimizeToTray);
        break;
      case cmSysMenu:
        allowed = HasBorderIcon(TskBorderIcon::biSystemMenu) && !DisableSystemMenu;
        break;
      case cmDefault: {
        // An object without a window command is shown only if the application says so by its name.
        // Without a handler it stays hidden, and its Enabled flag is not touched.
        bool visible = false;
        if (OnActivateCustomObject) OnActivateCustomObject(o->IDName, visible);
        o->Visible = visible;
        continue;
      }
      default:
        continue;  // close keeps its state
    }
    o->Enabled = allowed;
    // A refused command disables the button, but only an object with SkinRectInAPicture is hidden
    // as well. Without biMaximize, a maximize button with that flag vanishes, while one without it
    // stays in place and does not react.
    o->Visible = o->SkinRectInAPicture ? allowed : true;
  }
  ApplyResourceStrings();
}

// A skin with a string table decides the text; the built-in one is used only when the skin has no
// table or there is no skin.
std::string TskSkinForm::SkinText(const char* key, const std::string& builtIn) const {
  if (FSkinData && FSkinData->ResourceStrData()) return FSkinData->ResourceStrData()->GetResStr(key);
  return builtIn;
}

void TskSkinForm::ApplyResourceStrings() {
  // With the option off, the hints stay as the objects have them. Without skin data nothing is set
  // either.
  if (!UseDefaultObjectHint || !FSkinData) return;
  auto hintOf = [this](TskSkinButtonCommand c) -> std::string {
    switch (c) {
      case cmClose:
        return SkinText("CLOSEBUTTON_HINT", "Close");
      case cmMaximize:
        return SkinText("MAXBUTTON_HINT", "Maximize");
      case cmMinimize:
        return SkinText("MINBUTTON_HINT", "Minimize");
      case cmSysMenu:
        return SkinText("MENUBUTTON_HINT", "System menu");
      case cmRollUp:
        return SkinText("ROLLUPBUTTON_HINT", "Roll Up");
      case cmMinimizeToTray:
        return SkinText("TRAYBUTTON_HINT", "Minimize to Tray");
      default:
        return {};
    }
  };
  const std::string restore = SkinText("RESTORE_HINT", "Restore");
  for (auto& o : FObjects) {
    if (auto* s = dynamic_cast<TskSkinStdButtonObject*>(o.get()); s && s->Command != cmDefault) {
      // Hint is the text shown next, while NormalHint and RestoreHint are the pair it is chosen
      // from when the cursor enters the button. An object with cmDefault keeps its own hint, as no
      // built-in text fits it.
      s->Hint = s->NormalHint = hintOf(s->Command);
      s->RestoreHint = restore;
    } else if (auto* a = dynamic_cast<TskSkinAnimateObject*>(o.get()); a && a->Command != cmDefault) {
      a->Hint = a->NormalHint = hintOf(a->Command);
      a->RestoreHint = restore;
    }
  }
}

bool TskSkinForm::GetFormActive() const {
  // A preview placed inside another window always shows the active frame.
  if (FForm->Parent() && !IsMDIChild()) return true;
  // MDI windows take their answer from FFrameActive, the activation noted for the frame, and other
  // forms ask the form itself.
  if (IsMDIChild() || IsMDIForm()) return FFrameActive;
  return FForm->Active();
}

// Brings the caption object in line with the form's activation and starts its animation or
// morphing. Only the first caption whose state differs is changed; the loop ends there.
void TskSkinForm::FormActiveChanged(bool redraw) {
  const bool active = GetFormActive();
  for (auto& o : FObjects) {
    auto* c = dynamic_cast<TskSkinCaptionObject*>(o.get());
    if (!c || c->Active == active) continue;
    c->Active = active;
    if (redraw) {
      if (c->CanAnimate()) {
        c->FrameTime = 25;
        // Sets the frame from which AnimateTimerTick goes on. Activation starts at 1 and counts
        // up. Deactivation starts at FrameCount and counts down, or at 0 without an inactive
        // animation, where nothing is left to play.
        c->FrameIndex = active ? 1 : c->InactiveAnimation ? c->FrameCount : 0;
        FAnimateTimer->SetEnabled(true);
      }
      FramePaint();
      if (c->CanMorph()) FMorphTimer->SetEnabled(true);
    } else if (c->CanMorph()) {
      // Without a redraw there is no morphing to watch, so the factor goes straight to its end
      // value.
      c->MorphFactor = active ? 1 : 0;
    }
    break;
  }
  // These events fire at each call, also when no caption object changed. ChangeSkinData calls this
  // method too, so handlers must expect to be told a state they already know.
  if (active) {
    if (OnActivate) OnActivate(this);
  } else if (OnDeActivate) {
    OnDeActivate(this);
  }
}

// Draws one object straight onto the window instead of waiting for a frame paint, which keeps
// animation steps small. The window DC starts at the window's corner, which fits ObjectRect as it
// is. The canvas gives the handle up before ReleaseDC, so it never holds a DC that was returned.
void TskSkinForm::RedrawObject(TskActiveSkinObject* object) {
  if (MaximizedChild() || NoBorder() || !FForm->HandleAllocated()) return;
  HWND h = FForm->Handle();
  HDC dc = GetWindowDC(h);
  TCanvas canvas;
  canvas.SetHandle(dc);
  object->Draw(&canvas, true);
  canvas.SetHandle(nullptr);
  ReleaseDC(h, dc);
}

// Finds the object under a point in window coordinates, makes it the hot one and sends the leave
// and enter calls. HoverTimerTick passes -1, -1 when the cursor is elsewhere, a point that
// normally hits nothing, so the old hot object is left.
void TskSkinForm::TrackObjectUnderCursor(int32_t x, int32_t y, bool canActivate) {
  if (FObjects.empty() || !GetFormActive() || FInSizeMove || FBorderSizing || MaximizedChild() || NoBorder()) return;
  FPreviousHotObject = FHotObject;
  int32_t hit = -1;
  // The first enabled, visible object whose rectangle and mask both contain the point wins. The
  // mask is asked in the object's own coordinates, so an object with a picture that is not
  // rectangular can miss inside its rectangle.
  for (size_t i = 0; i < FObjects.size(); ++i) {
    auto& o = FObjects[i];
    if (o->Enabled && o->Visible && RectContainsPoint(o->ObjectRect, {x, y}) &&
        o->MaskHitTest(x - o->ObjectRect.left, y - o->ObjectRect.top)) {
      hit = static_cast<int32_t>(i);
      break;
    }
  }
  FHotObject = canActivate ? hit : -1;
  // While an object is pressed, no other can become hot. With the close button pressed and the
  // cursor dragged onto maximize, the hit is maximize but the hot index becomes -1, so close gets
  // its leave and maximize gets no enter.
  if (FCapturedObject != -1 && FCapturedObject != hit) FHotObject = -1;
  if (FHotObject >= static_cast<int32_t>(FObjects.size())) FHotObject = -1;
  // The timer calls this many times over the same object; leave and enter go out only when the
  // object changes.
  if (FHotObject == FPreviousHotObject) return;
  if (FPreviousHotObject >= 0 && FPreviousHotObject < static_cast<int32_t>(FObjects.size())) {
    TskActiveSkinObject* old = FObjects[static_cast<size_t>(FPreviousHotObject)].get();
    if (old->Enabled && old->Visible) {
      old->MouseLeave();
      if (ShowObjectHint && FSkinHint && !old->Hint.empty()) FSkinHint->HideHint();
    }
  }
  if (FHotObject >= 0) {
    TskActiveSkinObject* now = FObjects[static_cast<size_t>(FHotObject)].get();
    if (now->Enabled && now->Visible) {
      // The enter sets the hint a caption button shows in its state (restore or not).
      now->MouseEnter();
      if (ShowObjectHint && FSkinHint && !now->Hint.empty()) FSkinHint->ScheduleHint(now->Hint);
    }
  }
}

void TskSkinForm::HoverTimerTick(TObject*) {
  // An inactive frame tracks nothing: the timer rests until the frame is active again, so that
  // hidden and background forms do not wake the program twenty times a second.
  if (!GetFormActive() || !FForm->HandleAllocated()) {
    FHoverTimer->SetEnabled(false);
    return;
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  // WindowFromPoint names a child control when the cursor is over one, so this ends tracking there
  // as well as over other programs' windows. The hot object is left before the timer rests, or it
  // would stay lit.
  if (WindowFromPoint(cursor) != FForm->Handle()) {
    FHoverTimer->SetEnabled(false);
    TrackObjectUnderCursor(-1, -1, false);
    return;
  }
  if (FInSizeMove || FBorderSizing) {
    FHoverTimer->SetEnabled(false);
    return;
  }
  TPoint p{cursor.x, cursor.y};
  PointToWindow(p);
  // The plain frame has edges of 3 pixels with the caption under the top one. A form of 200 by 100
  // with a caption height of 20 gets the client rectangle 3, 23, 197, 97. A skin states its own.
  const TRect client =
      FHasSkin ? FFrame.ClientRect : TRect{3, DefaultCaptionHeight() + 3, FForm->Width() - 3, FForm->Height() - 3};
  // Objects are looked for only outside the client rectangle. Inside it a hot object is left once,
  // and the test against -1 saves the call on later ticks.
  if (!(p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom))
    TrackObjectUnderCursor(p.x, p.y, true);
  else if (FHotObject != -1)
    TrackObjectUnderCursor(-1, -1, true);
}

void TskSkinForm::ObjectsNCMouseDown(TMouseButton button, int32_t x, int32_t y) {
  if (FHotObject < 0 || FHotObject >= static_cast<int32_t>(FObjects.size())) return;
  auto* o = FObjects[static_cast<size_t>(FHotObject)].get();
  // The capture keeps mouse messages coming when the cursor leaves the window with the button
  // down, so the release is not missed. A caption object is pressed without it.
  if (!dynamic_cast<TskSkinCaptionObject*>(o)) SetCapture(FForm->Handle());
  FCapturedObject = FHotObject;
  o->MouseDown(x, y, button);
}

void TskSkinForm::ObjectsNCMouseUp(TMouseButton button, int32_t x, int32_t y) {
  if (FCapturedObject < 0 || FCapturedObject >= static_cast<int32_t>(FObjects.size())) {
    FCapturedObject = -1;
    return;
  }
  auto* o = FObjects[static_cast<size_t>(FCapturedObject)].get();
  // The capture is given up only if the form still has it, since another window may have taken it
  // between press and release.
  if (!dynamic_cast<TskSkinCaptionObject*>(o) && FForm->HandleAllocated() && GetCapture() == FForm->Handle())
    ReleaseCapture();
  // Cleared before the object hears of the release, so that whatever MouseUp sets off finds no
  // press still pending. The object itself was fetched above, while the index was valid.
  FCapturedObject = -1;
  o->MouseUp(x, y, button);
}

void TskSkinForm::ObjectsNCMouseMove(int32_t x, int32_t y) {
  // A pressed object gets the moves even when the cursor has left it; only without one does the
  // hot object get them.
  int32_t index = FCapturedObject != -1 ? FCapturedObject : FHotObject;
  if (index >= 0 && index < static_cast<int32_t>(FObjects.size()))
    FObjects[static_cast<size_t>(index)]->MouseMove(x, y);
}

void TskSkinForm::ObjectsNCDblClick() {
  if (FHotObject >= 0 && FHotObject < static_cast<int32_t>(FObjects.size()))
    FObjects[static_cast<size_t>(FHotObject)]->DblClick();
}

void TskSkinForm::MorphTimerTick(TObject*) {
  bool stepped = false;
  for (auto& o : FObjects)
    if (o->CanMorph() && o->IsMorphing()) {
      o->MorphStep();
      stepped = true;
    }
  // A tick that found no object to morph ends the timer. Code that changes an object's state has
  // to switch it on again, as FormActiveChanged does.
  if (!stepped) FMorphTimer->SetEnabled(false);
}

void TskSkinForm::AnimateTimerTick(TObject*) {
  bool worked = false;
  for (auto& o : FObjects) {
    if (auto* a = dynamic_cast<TskSkinAnimateObject*>(o.get())) {
      // An animated object that is pressed stands still if it has a picture for that state.
      // Without one, its DownSkinRect is empty and the frames go on.
      if (a->Active && (!a->Down || RectIsEmpty(a->DownSkinRect))) {
        a->FrameStep();
        worked = true;
      }
    } else if (auto* c = dynamic_cast<TskSkinCaptionObject*>(o.get()); c && c->CanAnimate()) {
      // FrameTime gathers the timer's 25 ms ticks until the interval is reached. With an
      // AnimateInterval of 100 it goes from 25 to 50, 75 and 100, and the fourth tick changes the
      // frame and sets it back to 25, which makes one frame each 100 ms.
      if (c->FrameTime < c->AnimateInterval) {
        c->FrameTime += 25;
        worked = true;
      } else if (c->Active && c->FrameCount >= c->FrameIndex) {
        // Counting up goes one past the last frame: with a FrameCount of 5 the index ends at 6.
        // Counting down ends at 0. At either end no work is left and the timer can stop.
        ++c->FrameIndex;
        RedrawObject(c);
        c->FrameTime = 25;
        worked = true;
      } else if (!c->Active && c->FrameIndex > 0) {
        --c->FrameIndex;
        RedrawObject(c);
        c->FrameTime = 25;
        worked = true;
      }
    }
  }
  if (!worked) FAnimateTimer->SetEnabled(false);
}

// Takes hover and press effects back without drawing or calling MouseLeave. Animated objects
// return to their first frame. The caption is left alone, because its Active flag follows the form
// and not the mouse.
void TskSkinForm::ResetObjectStates() {
  for (auto& o : FObjects) {
    if (auto* a = dynamic_cast<TskSkinAnimateObject*>(o.get())) {
      a->Hovered = a->Active = false;
      a->FrameIndex = 1;
    } else if (!dynamic_cast<TskSkinCaptionObject*>(o.get())) {
      o->Active = o->Hovered = false;
      o->MorphFactor = 0;
    }
  }
}

// ---- icon ------------------------------------------------------------------------------------------------

void TskSkinForm::GetSmallIconSize(int32_t& cx, int32_t& cy) const {
  cx = GetSystemMetrics(SM_CXSMICON);
  if (cx == 0) cx = GetSystemMetrics(SM_CXSIZE);
  cy = GetSystemMetrics(SM_CYSMICON);
  if (cy == 0) cy = GetSystemMetrics(SM_CYSIZE);
}

void TskSkinForm::DrawFormIcon(TCanvas* canvas, int32_t x, int32_t y) {
  // The small icon is made at the first draw and reused afterwards, so the sources below are asked
  // only while FSmallIcon is empty.
  if (!FSmallIcon) {
    FSmallIcon = std::make_unique<TIcon>();
    int32_t cx, cy;
    GetSmallIconSize(cx, cy);
    // The form's icon, else the application's, else the system's.
    HICON source = FForm->Icon()->Handle();
    if (!source && Application) source = Application->Icon()->Handle();
    if (!source) source = LoadIcon(nullptr, IDI_APPLICATION);
    // The source handle belongs to someone else, so a copy in the small size is made for
    // FSmallIcon to hold. LR_COPYFROMRESOURCE lets the system fetch a better fitting size from the
    // icon's resource instead of scaling the large one.
    if (source) FSmallIcon->SetHandle(static_cast<HICON>(CopyImage(source, IMAGE_ICON, cx, cy, LR_COPYFROMRESOURCE)));
  }
  if (FSmallIcon->Handle()) DrawIconEx(canvas->Handle(), x, y, FSmallIcon->Handle(), 0, 0, 0, nullptr, DI_NORMAL);
}

// ---- window states ---------------------------------------------------------------------------------------

void TskSkinForm::SetWindowState(TskSkinWindowState value) {
  if (!FSkinFrame) {
    // With the window system's frame the form manages its own state and FSkinWindowState is not
    // touched. The cast relies on both enumerations giving the states the same numbers.
    FForm->SetWindowState(static_cast<TWindowState>(value));
    return;
  }
  // Asking for the current state does nothing, with one exception: a main form minimized through
  // the application still carries its earlier state in the field, so a request for that same state
  // has to get through and restore it.
  if (value == FSkinWindowState && !(IsMainForm() && value != swsMinimized && ShownMinimized())) return;
  const TskSkinWindowState old = FSkinWindowState;
  // For the main form the field keeps the state to return to. A maximized one that is minimized
  // stays swsMaximized here, and a later request for swsMaximized restores the application and
  // stops below, because value equals old.
  if (!(value == swsMinimized && IsMainForm())) FSkinWindowState = value;
  // The main form minimized through the application comes back through it too, to the state it
  // kept.
  if (value != swsMinimized && IsMainForm() && FForm->HandleAllocated() && IsIconic(FForm->Handle())) {
    Application->Restore();
    // The form comes back in the state it had, with its bounds unchanged, so only the frame needs
    // painting.
    if (value == old) {
      FramePaint();
      return;
    }
  }
  switch (value) {
    case swsNormal:
      // A form rolled up while it was maximized is unrolled on the way back to normal. One that
      // was already rolled up before it was maximized stays so, which FWasRolledUp, set when
      // maximizing, tells apart.
      if (old == swsMaximized && FRolledUp && !FWasRolledUp) SetRollUpState(false);
      FWasRolledUp = false;
      RestoreForm();
      break;
    case swsMinimized:
      MinimizeForm();
      break;
    case swsMaximized:
      FWasRolledUp = FRolledUp;
      MaximizeForm();
      break;
  }
  FramePaint();
}

void TskSkinForm::MinimizeForm() {
  if (IsMainForm()) {
    // The window becomes a caption strip at the work area's bottom-left (WM_WINDOWPOSCHANGING).
    Application->Minimize();
  } else {
    // Filled only when empty, so that a form going from maximized to minimized keeps its normal
    // bounds and not the maximized ones. RestoreForm empties it again.
    if (RectIsEmpty(FRestoreBounds)) FRestoreBounds = FForm->BoundsRect();
    TPoint p;
    GetMinimizedPlace(p);
    FForm->SetBounds(p.x, p.y, MinFormWidth(), MinFormHeight());
    // A child that is minimized is no longer maximized, so the main form gets the same message as
    // for a restored child.
    if (IsMDIChild() && Application->MainForm() && Application->MainForm()->HandleAllocated())
      SendMessage(Application->MainForm()->Handle(), SKM_CHILDRESTORED, 0, 0);
  }
  if (OnMinimize) OnMinimize(this);
}

void TskSkinForm::MaximizeForm() {
  if (RectIsEmpty(FRestoreBounds)) FRestoreBounds = FForm->BoundsRect();
  if (IsMDIChild()) {
    FHoverTimer->SetEnabled(false);
    TrackObjectUnderCursor(-1, -1, false);
    TRect r;
    GetMDIClientRect(r);
    // Setting a size the child already has brings no size change, and its client rectangle would
    // not be computed again for the vanished frame. ForceRelayout makes up for that.
    const bool same = FForm->Width() == WidthOfRect(r) && FForm->Height() == HeightOfRect(r);
    FForm->SetBounds(0, 0, WidthOfRect(r), HeightOfRect(r));
    if (same) ForceRelayout();
    if (Application->MainForm() && Application->MainForm()->HandleAllocated())
      SendMessage(Application->MainForm()->Handle(), SKM_CHILDMAXIMIZED, 0, 0);
  } else {
    TRect r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (MaximizeOnFullScreen) {
      GetMonitorArea(FForm->Handle(), false, r);
    } else {
      GetMonitorArea(FForm->Handle(), true, r);
      // The full monitor and the desktop are needed for the comparison below. On a single 1920 by
      // 1080 screen whose work area is just as large, the form gets 1, 1, 1919, 1079. If a taskbar
      // makes the work area smaller, it is used as it is.
      TRect monitor = r, desktop{};
      GetMonitorArea(FForm->Handle(), false, monitor);
      GetDesktopArea(false, desktop);
      // A work area as large as the whole screen leaves one pixel, so the screen's edge stays free.
      if (WidthOfRect(r) == WidthOfRect(monitor) && HeightOfRect(r) == HeightOfRect(monitor) &&
          RectsEqual(monitor, desktop))
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    FForm->SetBounds(r.left, r.top, WidthOfRect(r), HeightOfRect(r));
  }
  // A maximized form is not sized by a grip.
  if (FStatusBar && FStatusBar->SizeGrip()) FStatusBar->SetSizeGripVisible(false);
  if (OnMaximize) OnMaximize(this);
}

void TskSkinForm::RestoreForm() {
  FRolledUpMaximized = false;
  const int32_t oldW = FForm->Width(), oldH = FForm->Height();
  // Empty bounds mean that none were saved on the way out of the normal state, so the form stays
  // where it is.
  if (!RectIsEmpty(FRestoreBounds)) {
    TRect r = FRestoreBounds;
    // The first restore of a form that was not yet placed also applies PositionInMonitor; later
    // ones return to the saved place as it is.
    if (FFirstShow) {
      FFirstShow = false;
      TRect area{};
      GetMonitorArea(FForm->Handle(), PositionInMonitor == skpDesktopCenter, area);
      if (PositionInMonitor != skpDefault) {
        const int32_t w = WidthOfRect(r), h = HeightOfRect(r);
        // Centres the saved size in the area: 800 by 600 in an area of 1920 by 1080 gives left 960
        // - 400 = 560 and top 540 - 300 = 240. Width and height were read before, because r is
        // overwritten here.
        r = {area.left + WidthOfRect(area) / 2 - w / 2, area.top + HeightOfRect(area) / 2 - h / 2, 0, 0};
        r.right = r.left + w;
        r.bottom = r.top + h;
      }
    }
    FForm->SetBoundsRect(r);
  }
  FHoverTimer->SetEnabled(true);
  // If the size is the same as before, no size message comes, and the frame of the new state would
  // not be laid out without this.
  if (FForm->Width() == oldW && FForm->Height() == oldH) ForceRelayout();
  FForm->Repaint();
  if (IsMDIChild() && Application->MainForm() && Application->MainForm()->HandleAllocated())
    SendMessage(Application->MainForm()->Handle(), SKM_CHILDRESTORED, 0, 0);
  // Emptied only after use, so that the next minimize or maximize saves the bounds of that moment.
  ClearRect(FRestoreBounds);
  if (FStatusBar && FStatusBar->SizeGrip()) FStatusBar->SetSizeGripVisible(true);
  if (OnRestore) OnRestore(this);
}

void TskSkinForm::SetRollUpState(bool value) {
  // Refused without the roll-up icon and for a minimized form, which is a strip already. A form
  // that was rolled up before it was maximized cannot change this state until it is normal again;
  // only a roll-up made while maximized can be undone there.
  if (!HasBorderIcon(TskBorderIcon::biRollUp) || FSkinWindowState == swsMinimized ||
      (FRolledUp && FSkinWindowState == swsMaximized && !FRolledUpMaximized))
    return;
  if (FSkinWindowState == swsMaximized) FRolledUpMaximized = value;
  FRolledUp = value;
  if (value) {
    // The full height is kept before the form shrinks to its strip. Unrolling uses it unless
    // ClientHeight fixes the height of the client area, which then takes precedence.
    FUnrolledHeight = FForm->Height();
    FForm->SetHeight(MinFormHeight());
  } else if (ClientHeight > 0) {
    FForm->SetClientHeight(ClientHeight);
  } else {
    FForm->SetHeight(FUnrolledHeight);
  }
  if (OnChangeRollUpState) OnChangeRollUpState(this);
}

// The application goes to the tray through its tray icon: minimizing it with the icon's mark on
// hides the main form and shows the icon. Without a tray icon nothing happens.
void TskSkinForm::MinimizeToTray() {
  if (!FTrayIcon) return;
  FTrayIcon->MinimizeToTray = true;
  if (Application) Application->Minimize();
  if (OnMinimizeToTray) OnMinimizeToTray(this);
}

void TskSkinForm::RestoreFromTray() {
  if (!FTrayIcon) return;
  // The mark is taken off before the form comes back, so that the next plain minimize does not go
  // to the tray.
  FTrayIcon->MinimizeToTray = false;
  FTrayIcon->RestoreMainForm();
  if (Application) Application->Restore();
  if (!AlwaysShowInTray) FTrayIcon->SetIconVisible(false);
  if (OnRestoreFromTray) OnRestoreFromTray(this);
}

// Takes back just what SetTrayIcon attached. A menu or double-click handler that the application
// gave the icon is recognized by not being this component's and stays.
void TskSkinForm::ReleaseTrayIcon(TskTrayIcon* icon) {
  if (!icon) return;
  if (icon->PopupMenu() == FTrayMenu) icon->SetPopupMenu(nullptr);
  if (icon->OnDblClick == TNotifyEvent::Bind<&TskSkinForm::TrayIconDblClick>(this)) icon->OnDblClick = TNotifyEvent();
}

void TskSkinForm::SetTrayIcon(TskTrayIcon* value) {
  // An icon replaced may outlive this form.
  if (FTrayIcon != value) ReleaseTrayIcon(FTrayIcon);
  SetReference(FTrayIcon, value);
  if (!value) {
    // In the designer the tray button follows the icon: removing the icon clears the flag, and
    // setting one further down adds it. During loading the stored flags count, so neither happens.
    if (ComponentState().Contains(csDesigning) && !Loading())
      FBorderIcons &= ~BorderIconBit(TskBorderIcon::biMinimizeToTray);
    return;
  }
  if (!AlwaysShowInTray) value->SetIconVisible(false);
  // A plain minimize stays a minimize: only MinimizeToTray sends the form to the tray.
  value->MinimizeToTray = false;
  if (value->ComponentState().Contains(csDesigning)) {
    if (!Loading()) FBorderIcons |= BorderIconBit(TskBorderIcon::biMinimizeToTray);
    return;
  }
  // The built-in tray menu is only a default for an icon without a menu. The double-click handler
  // is added along with it, and only if none is set; an icon with its own menu keeps its own
  // behaviour entirely.
  if (!value->PopupMenu()) {
    value->SetPopupMenu(FTrayMenu);
    if (!value->OnDblClick) value->OnDblClick = TNotifyEvent::Bind<&TskSkinForm::TrayIconDblClick>(this);
  }
}

// Switches between the skinned frame and the window system's own, keeping a maximized form
// maximized in the new frame.
void TskSkinForm::ChangeSkinnableForm(bool value) {
  FFrameActive = GetFormActive();
  // An MDI frame with open children does not switch, and neither does a form in the designer.
  if ((IsMDIForm() && FForm->MDIChildCount() > 0) || ComponentState().Contains(csDesigning)) return;
  const bool maximized = FSkinFrame ? FSkinWindowState == swsMaximized : FForm->WindowState() == wsMaximized;
  // The two frames keep the maximized state in different places, FSkinWindowState and the form's
  // own WindowState. The form therefore returns to normal under the old frame and is maximized
  // again under the new one, hidden in between unless it is an MDI frame.
  if (maximized) {
    if (!IsMDIForm()) FForm->Hide();
    if (FSkinFrame)
      SetWindowState(swsNormal);
    else
      FForm->SetWindowState(wsNormal);
  }
  FSkinFrame = value;
  ChangeSkinData();
  ApplyControlsSkinChange(FForm, nullptr);
  FForm->WindowProc = TControl::TWndMethod::Bind<&TskSkinForm::SkinWindowProc>(this);
  if (FForm->HandleAllocated()) {
    // The frame's size changes with it: the client rectangle is asked again and the frame drawn.
    SetWindowPos(FForm->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    FForm->Refresh();
  }
  if (IsMDIForm() && FForm->HandleAllocated()) {
    // InstallMDIClientHook does nothing for a client window it has already hooked. Removing the
    // hook first makes it go on again, which also has the client's area computed anew.
    FMDIClientHook.reset();
    InstallMDIClientHook();
    ForceRelayout();
  }
  if (maximized) {
    if (FSkinFrame)
      SetWindowState(swsMaximized);
    else
      FForm->SetWindowState(wsMaximized);
    if (!IsMDIForm()) FForm->Show();
  }
}

void TskSkinForm::GetMinimizedPlace(TPoint& p) {
  // The lower limit of 1 keeps the divisions in the limit below from dividing by zero.
  const int32_t w = std::max(MinFormWidth(), 1), h = std::max(MinFormHeight(), 1);
  TRect area{};
  // A child is placed relative to the MDI client area, which starts at 0, 0, and other forms on
  // the work area of their monitor.
  if (IsMDIChild()) {
    TRect client;
    GetMDIClientRect(client);
    area = {0, 0, WidthOfRect(client), HeightOfRect(client)};
  } else {
    GetMonitorArea(FForm->Handle(), true, area);
  }
  p = {area.left, area.bottom - h};
  // A place counts as taken only if another visible, minimized skinned form stands at exactly that
  // corner. The form itself and the main form are passed over, so a strip never blocks its own
  // place.
  auto placeFree = [&](const TPoint& at) {
    std::vector<TCustomForm*> others;
    if (IsMDIChild()) {
      if (auto* main = Application->MainForm())
        for (int32_t i = 0; i < main->MDIChildCount(); ++i) others.push_back(main->MDIChildren(i));
    } else {
      for (int32_t i = 0; i < Screen->FormCount(); ++i) others.push_back(Screen->Forms(i));
    }
    for (TCustomForm* f : others) {
      if (f == FForm || f == Application->MainForm() || !f->Visible()) continue;
      TskSkinForm* s = GetSkinForm(f);
      if (s && s->FSkinFrame && s->FSkinWindowState == swsMinimized && f->Left() == at.x && f->Top() == at.y)
        return false;
    }
    return true;
  };
  // Rows from the bottom-left; a full area ends the search at its last place (shared).
  const int32_t limit = (WidthOfRect(area) / w + 1) * (HeightOfRect(area) / h + 1) + 1;
  // The limit ends the search even if no place is ever free. An area of 1000 by 700 with strips of
  // 200 by 30 gives (5 + 1) * (23 + 1) + 1 = 145 tries, more than it has places.
  for (int32_t i = 0; i < limit && !placeFree(p); ++i) {
    // Goes right by one strip and starts the next row above when the strip would cross the right
    // edge. In an area 1000 wide with strips of 200, the places start at 0, 200, 400, 600 and 800.
    p.x += w;
    if (p.x + w > area.right) {
      p.x = area.left;
      p.y -= h;
    }
    // Above the top edge there is no room left, so the strip goes to the bottom row again and
    // shares a place.
    if (p.y < area.top) {
      p.y = area.bottom - h;
      break;
    }
  }
}

void TskSkinForm::MagneticSnap(int32_t& left, int32_t& top, int32_t width, int32_t height) {
  const int32_t m = MagneticSize;
  TRect area{};
  if (IsMDIChild()) {
    GetMDIClientRect(area);
    POINT o{0, 0};
    if (Application->MainForm()) ClientToScreen(Application->MainForm()->Handle(), &o);
    // A child's area is moved to screen coordinates; the area of other forms already has them.
    area = {area.left + o.x, area.top + o.y, area.right + o.x, area.bottom + o.y};
  } else {
    GetMonitorArea(FForm->Handle(), true, area);
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  // Handles one edge. When it first comes near its target it snaps there and notes the cursor's
  // place; the latch remembers that for the next call. While latched, the distance the cursor has
  // gone since then decides whether the edge still holds.
  auto edge = [&](int32_t& pos, int32_t target, int32_t cursorNow, int32_t& snapCursor, bool& latch, bool near) {
    if (near && !latch) {
      pos = target;
      snapCursor = cursorNow;
    } else if (latch) {
      // With a size of 5 and a target of 0, an edge that snapped with the cursor at 200 stays at 0
      // up to cursor 205. At 206 it comes free at 206 + 0 - 200 = 6, so the form follows the
      // cursor again without a jump in their distance.
      if (std::abs(cursorNow - snapCursor) > m)
        pos = cursorNow + target - snapCursor;
      else
        pos = target;
    }
    latch = near;
  };
  // Both limits are exclusive: with a size of 5 and an area starting at 0, positions from -4 to 4
  // count as near.
  const bool nearLeft = area.left - m < left && left < area.left + m;
  const bool nearTop = area.top - m < top && top < area.top + m;
  edge(left, area.left, cursor.x, FSnapCursor.x, FSnapLeft, nearLeft);
  edge(top, area.top, cursor.y, FSnapCursor.y, FSnapTop, nearTop);
  const bool nearRight = area.right - m < left + width && left + width < area.right + m;
  const bool nearBottom = area.bottom - m < top + height && top + height < area.bottom + m;
  // The right and bottom edges are tried only when the opposite edge is not near. A form as wide
  // as the area would otherwise be placed twice, by both sides.
  if (!nearLeft) edge(left, area.right - width, cursor.x, FSnapCursor.x, FSnapRight, nearRight);
  if (!nearTop) edge(top, area.bottom - height, cursor.y, FSnapCursor.y, FSnapBottom, nearBottom);
}

// skpDesktopCenter centres the form on the work area, skpScreenCenter on the whole monitor. The
// size stays as it is, and skpDefault leaves the position alone.
void TskSkinForm::ApplyPositionInMonitor() {
  if (PositionInMonitor == skpDefault || !FForm->HandleAllocated()) return;
  TRect r{};
  GetMonitorArea(FForm->Handle(), PositionInMonitor == skpDesktopCenter, r);
  FForm->SetBounds(r.left + WidthOfRect(r) / 2 - FForm->Width() / 2, r.top + HeightOfRect(r) / 2 - FForm->Height() / 2,
                   FForm->Width(), FForm->Height());
}

// ---- MDI ------------------------------------------------------------------------------------------------

// The hook goes on once per client window: a recreated frame form has a new client window.
void TskSkinForm::InstallMDIClientHook() {
  HWND client = FForm->ClientHandle();
  if (!client || HookedMDIClient() == client) return;
  FMDIClientHook.reset();
  FMDIClientHook =
      std::make_unique<TWindowSubclass>(client, TControl::TWndMethod::Bind<&TskSkinForm::MDIClientWindowProc>(this));
  // The client's own edge goes: its client area is computed again through the hook.
  SetWindowPos(client, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TskSkinForm::MDIClientWindowProc(TMessage& message) {
  const HWND client = HookedMDIClient();
  switch (message.Msg) {
    case WM_SIZE: {
      // The client window handles the message first, so that it has its new size when the children
      // are fitted to it.
      FMDIClientHook->CallSaved(message);
      RemaximizeChildren();
      // Stretched pictures and the centred logo depend on the size: all of the client again.
      const bool stretched =
          FHasSkin && (FSkinData->MDIBgPictureIndex == -1 ? FSkinData->StretchEffect : FSkinData->MDIBgStretchEffect);
      // Without a logo or a stretched picture, the parts already painted stay right at the new
      // size, so only these two cases repaint the whole area.
      if (client && (!FLogoBitMap.Empty() || stretched)) {
        RECT all{0, 0, FForm->ClientWidth(), FForm->ClientHeight()};
        RedrawWindow(client, &all, nullptr, RDW_ERASE | RDW_INVALIDATE);
      }
      return;
    }
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
      // Answering WM_NCCALCSIZE with 0 and leaving the rectangle as proposed makes the whole
      // window client area, so WM_NCPAINT has nothing to draw.
      message.Result = 0;  // no frame of its own
      return;
    case WM_ERASEBKGND: {
      auto dc = reinterpret_cast<HDC>(message.WParam);
      // The background is chosen from the most particular to the plainest: without a skin the
      // default one, then the skin's picture for MDI areas, then its general background picture,
      // and a fill when that index is -1 too.
      if (!FHasSkin)
        PaintMDIClientBackground(dc);
      else if (FSkinData->MDIBgPictureIndex != -1)
        PaintSkinMDIBackground(dc);
      else if (FSkinData->BgPictureIndex == -1)
        FillSkinClientBackground(dc);
      else
        PaintSkinClientBackground(dc);
      message.Result = 1;
      return;
    }
    case WM_NCACTIVATE:
      // TRUE lets the activation change go on, and as the saved procedure is not called, it draws
      // no frame in the new state.
      message.Result = 1;
      return;
    default:
      FMDIClientHook->CallSaved(message);
  }
}

// While a child is maximized it has no caption of its own, so the frame shows both: "Editor" with
// a maximized child "Notes" gives "Editor - [Notes]".
std::string TskSkinForm::CaptionText() const {
  std::string text = FForm->Caption();
  if (IsMDIForm() && FChildMaximized)
    if (TCustomForm* child = FindMaximizedMDIChild()) text += " - [" + child->Caption() + "]";
  return text;
}

void TskSkinForm::RemaximizeChildren() {
  if (!IsMDIForm()) return;
  for (int32_t i = 0; i < FForm->MDIChildCount(); ++i) {
    TCustomForm* child = FForm->MDIChildren(i);
    // Sent to each child that has a window, whatever its state. The minimized ones are moved
    // afterwards, because the bottom edge they stand on may have moved.
    if (child->HandleAllocated()) SendMessage(child->Handle(), SKM_MAXIMIZECHILD, 0, 0);
  }
  ArrangeMinimizedChildren();
}

void TskSkinForm::ArrangeMinimizedChildren() {
  if (!IsMDIForm()) return;
  for (int32_t i = 0; i < FForm->MDIChildCount(); ++i) {
    TskSkinForm* child = GetSkinForm(FForm->MDIChildren(i));
    if (!child || child->FSkinWindowState != swsMinimized) continue;
    TPoint p;
    // Each search starts at the bottom-left and passes over the child's own place, so gaps left by
    // children since restored are filled.
    child->GetMinimizedPlace(p);
    child->FForm->SetBounds(p.x, p.y, child->FForm->Width(), child->FForm->Height());
  }
}

// ---- a child's side of the main form's bars ----

namespace {
TskSkinForm* MainSkinForm() { return Application ? GetSkinForm(Application->MainForm()) : nullptr; }
}  // namespace

void TskSkinForm::RefreshMainMenuBar() {
  TskSkinForm* main = MainSkinForm();
  TskSkinMainMenuBar* bar = main ? main->FMainMenuBar : nullptr;
  // The bar needs rebuilding only when it shows something of a child, that is its merged menu or
  // its window buttons.
  if (!bar || !(bar->GetChildMainMenu() || bar->ChildButtonsShown)) return;
  bar->RebuildItems();
  bar->Invalidate();
}

void TskSkinForm::RefreshMDITabsBar() {
  if (TskSkinForm* main = MainSkinForm(); main && main->FMDITabsBar) main->FMDITabsBar->MarkActiveTab();
}

void TskSkinForm::AddChildTab(TCustomForm* child) {
  TskSkinForm* own = GetSkinForm(child);
  // A child is accepted unless its own handler says no; one without a skin component has no
  // handler to ask.
  bool accept = true;
  if (own && own->OnAcceptToMDITabsBar) own->OnAcceptToMDITabsBar(accept);
  TskSkinForm* main = MainSkinForm();
  if (!accept || !main || !main->FMDITabsBar) return;
  // The same child can be announced more than once, and it must have a single tab.
  for (int32_t i = 0; i < main->FMDITabsBar->TabCount(); ++i)
    if (main->FMDITabsBar->Tabs(i)->ChildForm == child) return;
  main->FMDITabsBar->AddTab(child);
}

void TskSkinForm::RedrawChildTab(TCustomForm* child) {
  TskSkinForm* main = MainSkinForm();
  TskSkinMDITabsBar* bar = main ? main->FMDITabsBar : nullptr;
  if (!bar || !bar->HandleAllocated()) return;
  // Draws the child's tab straight onto the bar's window, leaving the other tabs and the bar
  // itself unpainted.
  TWindowCanvas canvas(bar->Handle());
  for (int32_t i = 0; i < bar->TabCount(); ++i)
    if (bar->Tabs(i)->ChildForm == child) bar->Tabs(i)->Draw(canvas.Canvas());
}

void TskSkinForm::RemoveChildTab(TCustomForm* child) {
  if (TskSkinForm* main = MainSkinForm(); main && main->FMDITabsBar) main->FMDITabsBar->RemoveTab(child);
}

// Works out the space that the main form's aligned bars leave free. In a client area of 800 by
// 600, a top bar 30 high and a bottom bar starting at 580 give 0, 30, 800, 580. Hidden controls
// and other alignments take no space. Without a main form r is left as it came, so callers should
// pass it initialized.
void TskSkinForm::GetMDIClientRect(TRect& r) const {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (!main) return;
  const int32_t cw = main->ClientWidth(), ch = main->ClientHeight();
  int32_t top = 0, bottom = ch, left = 0, right = cw;
  for (int32_t i = 0; i < main->ControlCount(); ++i) {
    TControl* c = main->Controls(i);
    if (!c->Visible()) continue;
    switch (c->Align()) {
      case alTop:
        top = std::max(top, c->Top() + c->Height());
        break;
      case alBottom:
        // A bottom bar that lies wholly below the client area, as can happen while the form is
        // being resized, takes no space; the right side is treated alike.
        if (c->Top() < ch) bottom = std::min(bottom, c->Top());
        break;
      case alLeft:
        left = std::max(left, c->Left() + c->Width());
        break;
      case alRight:
        if (c->Left() < cw) right = std::min(right, c->Left());
        break;
      default:
        break;
    }
  }
  r = {left, top, right, bottom};
}

TCustomForm* TskSkinForm::FindMaximizedMDIChild() const {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (!main) return nullptr;
  auto maximized = [](TCustomForm* f) {
    TskSkinForm* s = GetSkinForm(f);
    return s && s->FSkinWindowState == swsMaximized;
  };
  // The active child comes first, since several children can carry the maximized state at once and
  // the caption should name the one in front.
  if (TCustomForm* active = main->ActiveMDIChild(); active && maximized(active)) return active;
  for (int32_t i = 0; i < main->MDIChildCount(); ++i)
    if (maximized(main->MDIChildren(i))) return main->MDIChildren(i);
  return nullptr;
}

// ---- system menu ------------------------------------------------------------------------------------------

TMenuItem* TskSkinForm::MakeCommandItem(TComponent* owner, const char* name, const char* key,
                                        const std::string& builtIn, void (TskSkinForm::*click)(TObject*)) {
  // The owner decides when the item is freed, but that does not put it in a menu; the caller adds
  // it. The caption is read from the skin now, so items have to be made again to follow another
  // skin.
  auto* item = new TMenuItem(owner);
  // Window-command items are found by these names; a second form's items of the same name
  // belong to another owner and raise nothing.
  item->SetName(name);
  item->SetCaption(SkinText(key, builtIn));
  item->OnClick = [this, click](TObject* sender) { (this->*click)(sender); };
  return item;
}

void TskSkinForm::BuildDefaultSystemMenu() {
  // The old items are deleted and not just taken out: the new ones get the same names under the
  // same owner, where a name may stand only once. Going from the end keeps the remaining positions
  // valid.
  TMenuItem* root = FDefaultSystemMenu->Items();
  while (root->Count() > 0) delete root->Items(root->Count() - 1);
  auto add = [&](TMenuItem* item) { root->Add(item); };
  // Only commands that would change something are offered. A top-level form that is maximized, not
  // rolled up and has all icons gets Minimize, Restore, Roll Up and Minimize to Tray, then a line
  // and Close.
  if (HasBorderIcon(TskBorderIcon::biMinimize) && !ShownMinimized())
    add(MakeCommandItem(this, "SKF_MINITEM", "MI_MINCAPTION", kMinimizeText, &TskSkinForm::SysMenuMinimizeClick));
  if (HasBorderIcon(TskBorderIcon::biMaximize) && FSkinWindowState != swsMaximized)
    add(MakeCommandItem(this, "SKF_MAXITEM", "MI_MAXCAPTION", kMaximizeText, &TskSkinForm::SysMenuMaximizeClick));
  // Restore also undoes a roll-up, so it appears for a form of normal state that is rolled up.
  if ((HasBorderIcon(TskBorderIcon::biMinimize) || HasBorderIcon(TskBorderIcon::biMaximize) ||
       HasBorderIcon(TskBorderIcon::biRollUp)) &&
      (FSkinWindowState != swsNormal || FRolledUp))
    add(MakeCommandItem(this, "SKF_RESTORE", "MI_RESTORECAPTION", kRestoreText, &TskSkinForm::SysMenuRestoreClick));
  if (HasBorderIcon(TskBorderIcon::biRollUp) && !MaximizedChild() && !FRolledUp && !ShownMinimized())
    add(MakeCommandItem(this, "SKF_ROLLUP", "MI_ROLLUPCAPTION", kRollUpText, &TskSkinForm::SysMenuRollUpClick));
  if (HasBorderIcon(TskBorderIcon::biMinimizeToTray))
    add(MakeCommandItem(this, "SKF_MINTOTRAY", "MI_MINTOTRAYCAPTION", kTrayText, &TskSkinForm::SysMenuTrayClick));
  if (root->Count() > 0) {
    auto* line = new TMenuItem(this);
    line->SetCaption("-");
    add(line);
  }
  TMenuItem* close = MakeCommandItem(this, "SKF_CLOSE", "MI_CLOSECAPTION", kCloseText, &TskSkinForm::SysMenuCloseClick);
  close->SetShortCut(TextToShortCut(IsMDIChild() ? "Ctrl+F4" : "Alt+F4"));
  add(close);
}

void TskSkinForm::AddWindowCommandsToSystemMenu() {
  if (!UseDefaultSysMenu || !FSystemMenu) return;
  TMenuItem* root = FSystemMenu->Items();
  // Deleting an item shifts those behind it, so the search starts over after each one and ends
  // with a pass that finds none. The application's own items have other names and stay.
  for (bool found = true; found;) {
    found = false;
    for (int32_t i = 0; i < root->Count(); ++i) {
      const std::string& n = root->Items(i)->Name();
      if (n == "SKF_MINITEM" || n == "SKF_MAXITEM" || n == "SKF_CLOSE" || n == "SKF_MINTOTRAY" || n == "SKF_ROLLUP" ||
          n == "SKF_RESTORE") {
        delete root->Items(i);
        found = true;
        break;
      }
    }
  }
  // The commands belong to the application's menu: they go with it.
  TComponent* owner = FSystemMenu;
  // Each command goes in at position 0, so they are made in reverse. The menu then reads Minimize,
  // Restore, Maximize, Roll Up, Minimize to Tray, as far as they apply, followed by the
  // application's items, with Close at the end.
  if (HasBorderIcon(TskBorderIcon::biMinimizeToTray))
    root->Insert(
        0, MakeCommandItem(owner, "SKF_MINTOTRAY", "MI_MINTOTRAYCAPTION", kTrayText, &TskSkinForm::SysMenuTrayClick));
  if (HasBorderIcon(TskBorderIcon::biRollUp) && !MaximizedChild() && !FRolledUp && !ShownMinimized())
    root->Insert(
        0, MakeCommandItem(owner, "SKF_ROLLUP", "MI_ROLLUPCAPTION", kRollUpText, &TskSkinForm::SysMenuRollUpClick));
  if (HasBorderIcon(TskBorderIcon::biMaximize) && FSkinWindowState != swsMaximized)
    root->Insert(
        0, MakeCommandItem(owner, "SKF_MAXITEM", "MI_MAXCAPTION", kMaximizeText, &TskSkinForm::SysMenuMaximizeClick));
  if (FSkinWindowState != swsNormal || FRolledUp)
    root->Insert(
        0, MakeCommandItem(owner, "SKF_RESTORE", "MI_RESTORECAPTION", kRestoreText, &TskSkinForm::SysMenuRestoreClick));
  if (HasBorderIcon(TskBorderIcon::biMinimize) && !ShownMinimized())
    root->Insert(
        0, MakeCommandItem(owner, "SKF_MINITEM", "MI_MINCAPTION", kMinimizeText, &TskSkinForm::SysMenuMinimizeClick));
  TMenuItem* close =
      MakeCommandItem(owner, "SKF_CLOSE", "MI_CLOSECAPTION", kCloseText, &TskSkinForm::SysMenuCloseClick);
  close->SetShortCut(TextToShortCut(IsMDIChild() ? "Ctrl+F4" : "Alt+F4"));
  root->Add(close);
}

namespace {

// Whether an open level of the engine shows a row of an item of `root`.
bool ShowsItemsOf(TskSkinMenu* engine, const TMenuItem* root) {
  for (int32_t i = 0; engine && i < engine->LevelCount(); ++i)
    for (const auto& row : engine->Level(i)->Rows)
      if (row->MenuItem->Parent() == root) return true;
  return false;
}

}  // namespace

TMenuItem* TskSkinForm::GetSystemMenuItems() {
  TMenuItem* root = FSystemMenu ? FSystemMenu->Items() : FDefaultSystemMenu->Items();
  // Built again for each popup so that it follows the window's state, but not while it shows:
  // the rows on screen point at its items.
  TskSkinForm* host = MenuHost();
  // A child's menu is shown by the engine of the main form, so that engine is asked as well as
  // this component's own.
  if (ShowsItemsOf(FMenuEngine, root) || (host && ShowsItemsOf(host->FMenuEngine, root))) return root;
  if (FSystemMenu)
    AddWindowCommandsToSystemMenu();
  else
    BuildDefaultSystemMenu();
  return root;
}

// Restore, a line and Close. Made with the component, before any skin: the built-in captions.
void TskSkinForm::BuildTrayMenu() {
  TMenuItem* root = FTrayMenu->Items();
  root->Add(
      MakeCommandItem(this, "TRAY_SKF_RESTORE", "MI_RESTORECAPTION", kRestoreText, &TskSkinForm::TrayMenuRestoreClick));
  auto* line = new TMenuItem(this);
  line->SetCaption("-");
  root->Add(line);
  TMenuItem* close =
      MakeCommandItem(this, "TRAY_SKF_CLOSE", "MI_CLOSECAPTION", kCloseText, &TskSkinForm::TrayMenuCloseClick);
  close->SetShortCut(TextToShortCut(IsMDIChild() ? "Ctrl+F4" : "Alt+F4"));
  root->Add(close);
}

// Gives the component whose engine shows this form's menus: itself, or for an MDI child the one on
// the main form. Null when the main form has none, so callers have to test it.
TskSkinForm* TskSkinForm::MenuHost() {
  if (!IsMDIChild()) return this;
  return Application && Application->MainForm() ? FindSkinFormComponent(Application->MainForm()) : nullptr;
}

void TskSkinForm::PopupSystemMenuAt(int32_t x, int32_t y) { PopupSystemMenuAtRect({x, y, x, y}); }

void TskSkinForm::PopupSystemMenuAtRect(const TRect& r) {
  // The items are fetched before the menu begins, because fetching may rebuild them and that is
  // possible only while none of their rows are on screen.
  TMenuItem* items = GetSystemMenuItems();
  BeginSkinMenu();
  TskSkinForm* host = MenuHost();
  if (!host) return;
  // Menus may have a skin of their own; without one they use the skin of the host form, not that
  // of the child.
  TskSkinData* data = host->MenusSkinData() ? host->MenusSkinData() : host->SkinData();
  host->MenuEngine()->Popup(nullptr, data, false, items, r, 0);
}

void TskSkinForm::ShowSystemMenuAtButton() {
  for (auto& o : FObjects) {
    bool sysMenu = false;
    bool fromSkin = true;
    if (auto* s = dynamic_cast<TskSkinStdButtonObject*>(o.get())) {
      sysMenu = s->Command == cmSysMenu;
      fromSkin = s->FromSkin;
    } else if (auto* a = dynamic_cast<TskSkinAnimateObject*>(o.get())) {
      sysMenu = a->Command == cmSysMenu;
    }
    // Only an enabled button counts. If the frame has none, because the icon is missing or
    // DisableSystemMenu is on, no menu opens.
    if (!sysMenu || !o->Enabled) continue;
    TRect r = o->ObjectRect;
    // ObjectRect is in window coordinates and the menu needs screen ones. For a child the window's
    // corner is found from its client area: with the client starting at 4, 30 in the window, the
    // client point -4, -30 is that corner. Other forms take it from their window rectangle.
    if (IsMDIChild()) {
      POINT q = FHasSkin && fromSkin ? POINT{-FFrame.ClientRect.left, -FFrame.ClientRect.top}
                                     : POINT{-3, -(DefaultCaptionHeight() + 3)};
      ClientToScreen(FForm->Handle(), &q);
      r = {r.left + q.x, r.top + q.y, r.right + q.x, r.bottom + q.y};
    } else {
      RECT w{};
      GetWindowRect(FForm->Handle(), &w);
      r = {r.left + w.left, r.top + w.top, r.right + w.left, r.bottom + w.top};
    }
    PopupSystemMenuAtRect(r);
    return;
  }
}

void TskSkinForm::FormShortCut(TMessage& msg, bool& handled) {
  // The handler the form had before goes first, then the component's own event, and the built-in
  // handling comes last. Whichever takes the key ends the chain.
  if (FSavedFormShortCut) {
    FSavedFormShortCut(msg, handled);
    if (handled) return;
  }
  if (OnShortCut) {
    OnShortCut(msg, handled);
    if (handled) return;
  }
  const auto key = static_cast<WORD>(msg.WParam);
  const TShiftState shift = KeyboardShiftState();
  // Bit 29 of lParam is set when Alt was down as the key message was made, so it belongs to this
  // key and not to the keyboard's present state.
  const bool alt = (msg.LParam & (1 << 29)) != 0;
  if (alt && !(shift & (ssShift | ssCtrl)) && key == VK_SPACE) {
    ShowSystemMenuAtButton();
    FShortCutTaken = false;
    handled = true;
    return;
  }
  if (FShortCutTaken) {
    FShortCutTaken = false;
    handled = false;
  }
  if (!FMainMenuBar) return;
  // Alt with a letter or a digit is a bar item's accelerator; other keys' codes (Alt+F4's 's',
  // the number pad's) would read as letters they are not.
  const bool accelKey = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
  if ((shift & ssAlt) && !(shift & ssCtrl) && accelKey && HandleMenuBarAccel(key)) {
    handled = true;
    return;
  }
  // The form shows no menu of its own: the menus on its skinned bar run their shortcuts here.
  const TShortCut shortCut = ShortCut(key, shift);
  if (TMainMenu* main = FMainMenuBar->MainMenu()) {
    handled = main->IsShortCut(shortCut);
    FShortCutTaken = handled;
  }
  if (FShortCutTaken) return;
  // The child's merged menu is asked only if the main form's menu did not take the shortcut, so
  // the main form wins when both use the same key.
  if (TMainMenu* child = FMainMenuBar->GetChildMainMenu()) {
    handled = child->IsShortCut(shortCut);
    if (shift & ssAlt) FShortCutTaken = handled;
  }
}

// Copies the current menu properties into the engine at each call, so that changes to them show at
// the next popup. Menus should be opened through this accessor; code that only asks for the
// engine's state uses the field.
TskSkinMenu* TskSkinForm::MenuEngine() {
  TskSkinMenu* e = FMenuEngine;
  e->UseSkinFont = FUseSkinFontInMenu;
  e->DefMenuItemHeight = FDefMenuItemHeight;
  e->DefMenuItemFont.Assign(&FDefMenuItemFont);
  // Translucent menus only where layered windows show as such.
  e->AlphaBlend = MenusAlphaBlend && LayeredWindowsAvailable();
  e->AlphaBlendValue = MenusAlphaBlendValue;
  e->AlphaBlendAnimation = MenusAlphaBlendAnimation;
  e->MaxMenuItemsInWindow = FMaxMenuItemsInWindow;
  return e;
}

void TskSkinForm::BeginSkinMenu() {
  if (!FInMenuBarMode) HookAppMessages();
  // Opening a further menu while one is open does not report it again, so OnSkinMenuOpen comes
  // once until EndSkinMenu or CloseMainMenuItem clears the flag.
  if (FInSkinMenu) return;
  FInSkinMenu = true;
  if (OnSkinMenuOpen) OnSkinMenuOpen(this);
}

void TskSkinForm::EndSkinMenu() {
  if (FMenuGlowLayer->LayerVisible) FMenuGlowLayer->HideLayer();
  // Cleared before the steps below, so that handlers called from here already see the menu as
  // closed.
  FInSkinMenu = false;
  // The button that opened the menu comes up; an animated one plays its frames back.
  bool released = false;
  for (auto& o : FObjects)
    if (auto* b = dynamic_cast<TskSkinButtonObject*>(o.get()); b && b->MenuItem && b->Down) {
      b->SetDown(false);
      released = true;
      break;
    }
  for (auto& o : FObjects) {
    // Looked at only if no plain button was released, since a single button can have opened the
    // menu. Starting at the last frame with Forward off makes the animation run backwards, and the
    // timer has to be switched on to play it.
    auto* a = released ? nullptr : dynamic_cast<TskSkinAnimateObject*>(o.get());
    if (!a || !a->MenuItem || !a->MenuOpen) continue;
    a->Active = true;
    a->FrameIndex = a->CountFrames;
    a->Down = a->MenuOpen = a->Forward = false;
    FAnimateTimer->SetEnabled(true);
    break;
  }
  UnhookAppMessages();
  if (OnSkinMenuClose) OnSkinMenuClose(this);
  // A child's menus open through this form's engine: when it closes, theirs end too, or their
  // hook would keep taking the application's keys.
  for (int32_t i = 0; IsMDIForm() && i < FForm->MDIChildCount(); ++i)
    if (TskSkinForm* child = GetSkinForm(FForm->MDIChildren(i)); child && child != this && child->FInSkinMenu)
      child->EndSkinMenu();
  // The flag goes down before the bar is told, so that the bar's own code finds the mode ended
  // already.
  if (FInMenuBarMode) {
    FInMenuBarMode = false;
    if (FMainMenuBar) FMainMenuBar->ExitMenuMode();
    if (OnMainMenuExit) OnMainMenuExit(this);
  }
}

void TskSkinForm::ExitMainMenu() {
  FInMenuBarMode = false;
  if (FMenuEngine->Visible()) FMenuEngine->CloseAll();
  if (FMainMenuBar) FMainMenuBar->ExitMenuMode();
  UnhookAppMessages();
  if (OnMainMenuExit) OnMainMenuExit(this);
}

// Ends the open item's menu but not the bar mode: the message hook stays on and FInMenuBarMode is
// kept, so the arrow keys go on moving along the bar. ExitMainMenu is the call that leaves the bar
// altogether.
void TskSkinForm::CloseMainMenuItem() {
  FInSkinMenu = false;
  if (FMainMenuBar) FMainMenuBar->ReleaseOpenItem();
  if (OnSkinMenuClose) OnSkinMenuClose(this);
}

// The hook is one link of a chain: while it is not in charge it hands every message on, and
// unhooking gives the application's handler back only while the handler is still this one.
void TskSkinForm::HookAppMessages() {
  if (FAppHookInstalled || !Application) return;
  const TMessageEvent mine = TMessageEvent::Bind<&TskSkinForm::AppMessageHook>(this);
  if (Application->OnMessage != mine) {
    FSavedAppOnMessage = Application->OnMessage;
    Application->OnMessage = mine;
  }
  FAppHookInstalled = true;
}

void TskSkinForm::UnhookAppMessages() {
  if (!FAppHookInstalled) return;
  FAppHookInstalled = false;
  if (Application && Application->OnMessage == TMessageEvent::Bind<&TskSkinForm::AppMessageHook>(this))
    Application->OnMessage = std::exchange(FSavedAppOnMessage, TMessageEvent());
}

void TskSkinForm::AppMessageHook(MSG& msg, bool& handled) {
  if (!FAppHookInstalled) {
    if (FSavedAppOnMessage) FSavedAppOnMessage(msg, handled);
    return;
  }
  // While the hook is in charge, only key presses and the mouse wheel are taken. Other messages go
  // on to their windows as usual, without the earlier handler being asked.
  if (msg.message == WM_KEYDOWN) {
    const WORD key = static_cast<WORD>(msg.wParam & 0xFFFF);
    // Turned into WM_NULL before the menu works on the key, so the key reaches no control on the
    // form even if the message is passed on.
    msg.message = WM_NULL;
    handled = true;
    HandleMenuKey(key);
  } else if (msg.message == WM_MOUSEWHEEL) {
    msg.message = WM_NULL;
    handled = true;
  }
}

bool TskSkinForm::HandleMenuBarAccel(WORD key) { return FMainMenuBar && FMainMenuBar->HandleAccel(key); }

// No open popup and no selected row count as a leaf too. The right arrow then moves on to the next
// item of the bar, as there is no submenu to open.
bool TskSkinForm::SelectedItemIsLeaf() const {
  TskSkinPopupWindow* top = FMenuEngine->TopWindow();
  if (!top) return true;
  TskSkinMenuItem* row = top->SelectedRow();
  return !row || row->MenuItem->Count() == 0;
}

// True with one open level and also with none, so the left arrow moves along the bar in both
// cases.
bool TskSkinForm::AtTopMenuLevel() const { return FMenuEngine->LevelCount() <= 1; }

void TskSkinForm::HandleMenuKey(WORD key) {
  // A child's menus show in the main form's engine, so the key goes there as long as that
  // component has a menu or its bar in use.
  if (IsMDIChild() && Application && Application->MainForm()) {
    TskSkinForm* main = FindSkinFormComponent(Application->MainForm());
    if (main && main != this && (main->InSkinMenu() || main->InMenuBarMode() || main->FMenuEngine->Visible())) {
      main->HandleMenuKey(key);
      return;
    }
  }
  // The order of these tests matters: accelerators of the bar come first, then the keys that leave
  // the bar or move along it, and only what is left goes to the open popup.
  if (FInMenuBarMode && HandleMenuBarAccel(key)) return;
  if (key == VK_ESCAPE && FInMenuBarMode && !FMenuEngine->Visible()) {
    ExitMainMenu();
    return;
  }
  // Inside a submenu the left arrow is not taken here; the popup gets it further down.
  if (key == VK_LEFT && FInMenuBarMode && AtTopMenuLevel() && FMainMenuBar) {
    FMainMenuBar->SelectPrevItem();
    return;
  }
  if (key == VK_RIGHT && FInMenuBarMode && SelectedItemIsLeaf() && FMainMenuBar) {
    FMainMenuBar->SelectNextItem();
    return;
  }
  if ((key == VK_RETURN || key == VK_DOWN) && FMainMenuBar && FInMenuBarMode && FMainMenuBar->ActivateSelectedItem())
    return;
  TskSkinPopupWindow* top = FMenuEngine->IsOpen ? FMenuEngine->TopWindow() : nullptr;
  if (!top) return;
  top->ProcessKey(key);
  // The popup has handled Escape by now, and only if no level is left does the menu end. On the
  // bar just the open item is released, so another Escape is needed, which reaches the test near
  // the top and leaves the bar.
  if (key == VK_ESCAPE && FMenuEngine->LevelCount() == 0) {
    if (FInMenuBarMode)
      CloseMainMenuItem();
    else
      EndSkinMenu();
  }
}

void TskSkinForm::SysMenuMinimizeClick(TObject*) {
  if (AlwaysMinimizeToTray)
    MinimizeToTray();
  else
    SetWindowState(swsMinimized);
}
void TskSkinForm::SysMenuMaximizeClick(TObject*) { SetWindowState(swsMaximized); }
void TskSkinForm::SysMenuRestoreClick(TObject*) {
  // A form rolled up while maximized is only unrolled by the first Restore and stays maximized; a
  // second one brings it back to normal. A minimized form goes by its window state, even if it is
  // rolled up.
  if (FRolledUpMaximized || (FRolledUp && FSkinWindowState == swsNormal))
    SetRollUpState(false);
  else
    SetWindowState(swsNormal);
}
void TskSkinForm::SysMenuRollUpClick(TObject*) { SetRollUpState(true); }
void TskSkinForm::SysMenuTrayClick(TObject*) { MinimizeToTray(); }
void TskSkinForm::SysMenuCloseClick(TObject*) { FForm->Close(); }

// ---- quick buttons ---------------------------------------------------------------------------------------

void TskQuickButtonItem::Assign(TPersistent* source) {
  auto* other = dynamic_cast<TskQuickButtonItem*>(source);
  if (!other) return TCollectionItem::Assign(source);
  // The fields are written directly and not through their setters, so that the frame is told once
  // for the whole copy. The click handler is not copied here.
  FImageIndex = other->FImageIndex;
  Hint = other->Hint;
  FEnabled = other->FEnabled;
  FVisible = other->FVisible;
  Changed(false);
}

void TskQuickButtonItem::SetImageIndex(int32_t value) {
  FImageIndex = value;
  Changed(false);
}

void TskQuickButtonItem::SetEnabled(bool value) {
  FEnabled = value;
  Changed(false);
}

void TskQuickButtonItem::SetVisible(bool value) {
  FVisible = value;
  Changed(false);
}

TskQuickButtonItems::TskQuickButtonItems(TskSkinForm* owner)
    : TCollection(CollectionItemClass<TskQuickButtonItem>()), FOwner(owner) {}

TPersistent* TskQuickButtonItems::GetOwner() const { return FOwner; }

// A change of an item or of the list ends in one repaint of the frame, so it does not matter which
// item changed.
void TskQuickButtonItems::Update(TCollectionItem*) { FOwner->QuickButtonsChanged(); }

const TPropertyTable& TskQuickButtonItem::StaticProperties() {
  using C = TskQuickButtonItem;
  // Made once, at the first call, on top of the inherited table. Stored forms refer to these
  // names, so renaming one would make them unreadable.
  static const TPropertyTable table = TPropertyTable(&TCollectionItem::StaticProperties())
                                          .Integer<C>("ImageIndex", &C::ImageIndex, &C::SetImageIndex, -1)
                                          .String<C>("Hint", &C::Hint, &C::Hint)
                                          .Boolean<C>("Enabled", &C::Enabled, &C::SetEnabled, true)
                                          .Boolean<C>("Visible", &C::Visible, &C::SetVisible, true)
                                          .Event<C>("OnClick", &C::OnClick);
  return table;
}

// ---- form data ----------------------------------------------------------------------------------------------

const TPropertyTable& TskSkinForm::StaticProperties() {
  using C = TskSkinForm;
  // The lists of enum names must follow the order of their enumerations, because the values are
  // converted by number. The properties kept in a byte are clamped before they are narrowed: 300
  // becomes 255, where a bare cast would give 44.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Object<C>("QuickButtons", [](C& c) { return &c.QuickButtons(); })
          .Reference<C, TCustomImageList>("QuickImageList", &C::QuickImageList, &C::SetQuickImageList)
          .Boolean<C>("QuickButtonsShowHint", &C::QuickButtonsShowHint, &C::QuickButtonsShowHint, false)
          .Boolean<C>("ClientInActiveEffect", &C::ClientInActiveEffect, &C::ClientInActiveEffect, false)
          .Enum<C>(
              "ClientInActiveEffectType", [](const C& c) { return static_cast<int>(c.ClientInActiveEffectType); },
              [](C& c, int v) { c.ClientInActiveEffectType = static_cast<TskClientInActiveEffect>(v); },
              {"skieSemiTransparent", "skieBlur"}, skieSemiTransparent)
          .Boolean<C>("DisableSystemMenu", &C::DisableSystemMenu, &C::DisableSystemMenu, false)
          .Boolean<C>("AlwaysResize", &C::AlwaysResize, &C::AlwaysResize, false)
          .Enum<C>(
              "PositionInMonitor", [](const C& c) { return static_cast<int>(c.PositionInMonitor); },
              [](C& c, int v) { c.PositionInMonitor = static_cast<TskPositionInMonitor>(v); },
              {"skpDefault", "skpScreenCenter", "skpDesktopCenter"}, skpDefault)
          .Boolean<C>("UseFormCursorInNCArea", &C::UseFormCursorInNCArea, &C::UseFormCursorInNCArea, false)
          .Reference<C, TskSkinStatusBar>("StatusBar", &C::StatusBar, &C::SetStatusBar)
          .Integer<C>("MaxMenuItemsInWindow", &C::MaxMenuItemsInWindow, &C::SetMaxMenuItemsInWindow, 0)
          .Integer<C>("ClientWidth", &C::ClientWidth, &C::ClientWidth, 0)
          .Integer<C>("ClientHeight", &C::ClientHeight, &C::ClientHeight, 0)
          .Boolean<C>("HideCaptionButtons", &C::HideCaptionButtons, &C::HideCaptionButtons, false)
          .Boolean<C>("AlwaysShowInTray", &C::AlwaysShowInTray, &C::AlwaysShowInTray, false)
          .Object<C>("LogoBitMap", [](C& c) { return c.LogoBitMap(); })
          .Boolean<C>("LogoBitMapTransparent", &C::LogoBitMapTransparent, &C::LogoBitMapTransparent, false)
          .Boolean<C>("AlwaysMinimizeToTray", &C::AlwaysMinimizeToTray, &C::AlwaysMinimizeToTray, false)
          .Boolean<C>("UseSkinFontInMenu", &C::UseSkinFontInMenu, &C::SetUseSkinFontInMenu, true)
          .Boolean<C>("ShowIcon", &C::ShowIcon, &C::SetShowIcon, false)
          .Boolean<C>("MaximizeOnFullScreen", &C::MaximizeOnFullScreen, &C::MaximizeOnFullScreen, false)
          .Boolean<C>("AlphaBlend", &C::AlphaBlend, &C::SetAlphaBlend, false)
          .Boolean<C>("AlphaBlendAnimation", &C::AlphaBlendAnimation, &C::AlphaBlendAnimation, false)
          .Integer<C>(
              "AlphaBlendValue", [](const C& c) { return static_cast<int64_t>(c.AlphaBlendValue()); },
              [](C& c, int64_t v) { c.SetAlphaBlendValue(static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255))); }, 200)
          .Reference<C, TskSkinHint>("SkinHint", &C::SkinHint, &C::SetSkinHint)
          .Boolean<C>("ShowObjectHint", &C::ShowObjectHint, &C::ShowObjectHint, false)
          .Boolean<C>("UseDefaultObjectHint", &C::UseDefaultObjectHint, &C::UseDefaultObjectHint, true)
          .Boolean<C>("MenusAlphaBlend", &C::MenusAlphaBlend, &C::MenusAlphaBlend, false)
          .Boolean<C>("MenusAlphaBlendAnimation", &C::MenusAlphaBlendAnimation, &C::MenusAlphaBlendAnimation, false)
          .Integer<C>(
              "MenusAlphaBlendValue", [](const C& c) { return static_cast<int64_t>(c.MenusAlphaBlendValue); },
              [](C& c, int64_t v) { c.MenusAlphaBlendValue = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); },
              200)
          .Object<C>("DefCaptionFont", [](C& c) { return c.DefCaptionFont(); })
          .Object<C>("DefInActiveCaptionFont", [](C& c) { return c.DefInActiveCaptionFont(); })
          .Integer<C>("DefMenuItemHeight", &C::DefMenuItemHeight, &C::SetDefMenuItemHeight, 20)
          .Object<C>("DefMenuItemFont", [](C& c) { return c.GetDefMenuItemFont(); })
          .Reference<C, TskTrayIcon>("TrayIcon", &C::TrayIcon, &C::SetTrayIcon)
          .Boolean<C>("UseDefaultSysMenu", &C::UseDefaultSysMenu, &C::UseDefaultSysMenu, true)
          .Reference<C, TskSkinMainMenuBar>("MainMenuBar", &C::MainMenuBar, &C::SetMainMenuBar)
          .Reference<C, TskSkinMDITabsBar>("MDITabsBar", &C::MDITabsBar, &C::SetMDITabsBar)
          .Reference<C, TPopupMenu>("SystemMenu", &C::SystemMenu, &C::SetSystemMenu)
          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
          .Reference<C, TskSkinData>("MenusSkinData", &C::MenusSkinData, &C::SetMenusSkinData)
          .Integer<C>("MinHeight", &C::MinHeight, &C::MinHeight, 0)
          .Integer<C>("MinWidth", &C::MinWidth, &C::MinWidth, 0)
          .Integer<C>("MaxHeight", &C::MaxHeight, &C::MaxHeight, 0)
          .Integer<C>("MaxWidth", &C::MaxWidth, &C::MaxWidth, 0)
          .Boolean<C>("Magnetic", &C::Magnetic, &C::Magnetic, false)
          .Integer<C>(
              "MagneticSize", [](const C& c) { return static_cast<int64_t>(c.MagneticSize); },
              [](C& c, int64_t v) { c.MagneticSize = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }, 5)
          .Set<C>("BorderIcons", &C::BorderIcons, &C::SetBorderIcons,
                  {"biSystemMenu", "biMinimize", "biMaximize", "biRollUp", "biMinimizeToTray"}, kDefaultSkinBorderIcons)
          .Event<C>("OnCaptionPaint", &C::OnCaptionPaint)
          .Event<C>("OnChangeSkinData", &C::OnChangeSkinData)
          .Event<C>("OnBeforeChangeSkinData", &C::OnBeforeChangeSkinData)
          .Event<C>("OnAfterChangeSkinData", &C::OnAfterChangeSkinData)
          .Event<C>("OnMouseUpEvent", &C::OnMouseUpEvent)
          .Event<C>("OnMouseDownEvent", &C::OnMouseDownEvent)
          .Event<C>("OnMouseMoveEvent", &C::OnMouseMoveEvent)
          .Event<C>("OnMouseEnterEvent", &C::OnMouseEnterEvent)
          .Event<C>("OnMouseLeaveEvent", &C::OnMouseLeaveEvent)
          .Event<C>("OnPaintEvent", &C::OnPaintEvent)
          .Event<C>("OnActivate", &C::OnActivate)
          .Event<C>("OnDeActivate", &C::OnDeActivate)
          .Event<C>("OnSkinMenuOpen", &C::OnSkinMenuOpen)
          .Event<C>("OnSkinMenuClose", &C::OnSkinMenuClose)
          .Event<C>("OnChangeRollUpState", &C::OnChangeRollUpState)
          .Event<C>("OnMainMenuEnter", &C::OnMainMenuEnter)
          .Event<C>("OnMainMenuExit", &C::OnMainMenuExit)
          .Event<C>("OnMinimizeToTray", &C::OnMinimizeToTray)
          .Event<C>("OnRestoreFromTray", &C::OnRestoreFromTray)
          .Event<C>("OnActivateCustomObject", &C::OnActivateCustomObject)
          .Event<C>("OnMinimize", &C::OnMinimize)
          .Event<C>("OnRestore", &C::OnRestore)
          .Event<C>("OnMaximize", &C::OnMaximize)
          .Event<C>("OnShortCut", &C::OnShortCut)
          .Event<C>("OnAcceptToMDITabsBar", &C::OnAcceptToMDITabsBar);
  return table;
}

// Streaming creates components by class name, so this has to run before a form that holds one of
// these three is loaded.
void RegisterSkinFormClasses() { RegisterClasses<TskSkinForm, TskTrayIcon, TskSkinMDITabsBar>(); }
