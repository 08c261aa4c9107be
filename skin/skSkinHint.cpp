/*
 * Draws the application's tooltips, and hints shown on demand, from a skin's hint description or
 * with system colours. The component installs the window class and a show-hint handler; that
 * handler stores the hovered control's title and image in the component, and the window reads them
 * when it is activated. Activation looks up the component in charge, then Show picks skin or plain
 * drawing, measures the text, places and shapes the window and shows it. Paint later relies on the
 * state this leaves behind: HintComponent, HintSkinData, ClientArea, the moved corner points and
 * the caption. On-demand hints use the component's own window and one timer, which first waits and
 * then hides.
 */
#include "skin/skSkinHint.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/runtime/SysTime.h"
#include "skin/skSkinCtrls/skSkinControl.h"
#include "skin/skSkinCtrls/skSkinFrame.h"
#include "skin/skUtils.h"

namespace {

// Gives null for missing data, an index outside the list, and a null or empty bitmap, so one null
// test covers each case of "no usable picture". The range is checked before the cast because a
// negative index would turn into a huge unsigned one.
TBitmap* SkinPicture(TskSkinData* data, int32_t index) {
  if (!data || index < 0 || index >= static_cast<int32_t>(data->ActivePictures.size())) return nullptr;
  TBitmap* b = data->ActivePictures[static_cast<size_t>(index)].get();
  return b && !b->Empty() ? b : nullptr;
}

// DT_CALCRECT measures without drawing. No word wrap is asked for, so only breaks already in the
// text start a new line and the width is that of the longest line. DT_NOPREFIX counts an ampersand
// as a character; the drawing calls pass it too, so measured and drawn sizes agree.
TRect CalcText(TCanvas* canvas, const std::string& text) {
  RECT r{0, 0, 0, 0};
  DrawText(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
  return r;
}

THintWindow* MakeSkinHintWindow(TComponent* owner) { return new TskSkinHintWindow(owner); }

// The area the hint keeps inside: the active form's monitor work area, else the main form's
// when it shows, else the screen.
TRect ReferenceArea() {
  TRect area{};
  // An active form that has no window handle yet is passed over, and the main form or the screen
  // decides instead.
  if (Screen && Screen->ActiveForm() && Screen->ActiveForm()->HandleAllocated()) {
    GetMonitorArea(Screen->ActiveForm()->Handle(), true, area);
  } else if (Application && Application->MainForm() && Application->MainForm()->Visible()) {
    GetMonitorArea(Application->MainForm()->Handle(), true, area);
  } else {
    area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  return area;
}

// One axis of PlaceHint: from `at`, flipped by size + 2 past `high`, then kept in [low, high].
int32_t PlaceOnAxis(int32_t at, int32_t size, int32_t low, int32_t high) {
  int32_t start = at;
  // With at 1900, size 100 and high 1920 the hint would end at 2000, so it starts at 1900 - 102 =
  // 1798 and ends 2 pixels before the point.
  if (start + size > high) start = at - (size + 2);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow; a hint larger than the area therefore starts at low.
  return std::clamp(start, low, std::max(low, high - size));
}

}  // namespace

TRect PlaceHint(const TRect& area, const TPoint& at, int32_t w, int32_t h) {
  const int32_t left = PlaceOnAxis(at.x, w, area.left, area.right);
  const int32_t top = PlaceOnAxis(at.y, h, area.top, area.bottom);
  return {left, top, left + w, top + h};
}

// ---- window ----------------------------------------------------------------------------------

TskSkinHintWindow::TskSkinHintWindow(TComponent* owner) : THintWindow(owner) {}

TskSkinHintWindow::~TskSkinHintWindow() {
  // The handle goes first, while the members that message handling reads still exist.
  DestroyHandle();
  SetReference(FImages, static_cast<TCustomImageList*>(nullptr));
  if (FRegion) DeleteObject(FRegion);
}

void TskSkinHintWindow::Notification(TComponent* component, TOperation operation) {
  THintWindow::Notification(component, operation);
  // Without this a list freed while the hint is up would leave a dangling pointer; with null,
  // HasImage fails and the next paint leaves the image out.
  if (operation == opRemove && component == FImages) FImages = nullptr;
}

bool TskSkinHintWindow::HasImage() const { return FImages && FImageIndex >= 0 && FImageIndex < FImages->Count(); }

void TskSkinHintWindow::CreateParams(TCreateParams& params) {
  THintWindow::CreateParams(params);
  // The border style goes because Paint draws the edge itself, from the skin or as a one-colour
  // frame. The base class must fill the parameters first, or it could overwrite both changes.
  params.Style &= ~WS_BORDER;
  params.ClassStyle |= CS_DROPSHADOW;
}

// Non-client painting is dropped, and background erasing is reported as done (result 1) because
// Paint covers the whole window with one bitmap; erasing first would only flicker.
void TskSkinHintWindow::Dispatch(TMessage& message) {
  if (message.Msg == WM_NCPAINT) return;
  if (message.Msg == WM_ERASEBKGND) {
    message.Result = 1;
    return;
  }
  THintWindow::Dispatch(message);
}

// Searches the main form's components in their order, and gives null without an application or
// main form. The search runs again at each activation, so a change of Active takes effect with the
// next hint.
TskSkinHint* TskSkinHintWindow::FindActiveHint() {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (!main) return nullptr;
  for (int32_t i = 0; i < main->ComponentCount(); ++i)
    if (auto* h = dynamic_cast<TskSkinHint*>(main->Components(i)); h && h->Active()) return h;
  return nullptr;
}

// Used for measuring in Show as well as for skinned painting, so both work with the same font.
// HintComponent must be set and HintSkinData already decided. Callers that draw set the colour
// afterwards.
void TskSkinHintWindow::SetHintFont(TCanvas* canvas) const {
  if (HintSkinData && HintComponent->UseSkinFont) {
    const TskDataSkinHintWindow& d = HintSkinData->HintWindow;
    canvas->Font()->SetHeight(d.FontHeight);
    canvas->Font()->SetName(d.FontName);
    canvas->Font()->SetStyle(d.FontStyle);
  } else {
    canvas->Font()->Assign(HintComponent->DefaultFont());
  }
}

// Note the order of the results: height comes before width. HintSkinData must already be decided,
// since it selects the plain or the skinned size.
void TskSkinHintWindow::CalcHintSize(TCanvas* canvas, const std::string& text, int32_t& height, int32_t& width) {
  const TRect t = CalcText(canvas, text);
  width = WidthOfRect(t);
  height = HeightOfRect(t);
  if (!HintSkinData) {
    // Two pixels on each side, matching the rectangle inset by 2 that plain painting draws into.
    width += 4;
    height += 4;
    return;
  }
  FitSkinFrame(width, height, 5);
}

// Example without a skin: text 80 x 16, title 60 x 14 and image 32 x 32 give a height of 16 + 14 +
// 10 = 40 and a width of 80. The image makes the width 80 + 42 = 122 and the height max(40, 32 +
// 14 + 5) = 51, so the window is 126 x 55.
void TskSkinHintWindow::CalcTitledHintSize(TCanvas* canvas, const std::string& text, TCustomImageList* images,
                                           int32_t imageIndex, const std::string& title, int32_t& height,
                                           int32_t& width) {
  const TRect t = CalcText(canvas, text);
  int32_t w = WidthOfRect(t), h = HeightOfRect(t);
  int32_t titleHeight = 0;
  if (!title.empty()) {
    // Measured bold, as it is drawn: a title wider than the text is not cut at the edge.
    const TFontStyles style = canvas->Font()->Style();
    TFontStyles bold = style;
    bold.Include(fsBold);
    canvas->Font()->SetStyle(bold);
    const TRect tt = CalcText(canvas, title);
    canvas->Font()->SetStyle(style);
    titleHeight = HeightOfRect(tt);
    h += titleHeight + 10;
    w = std::max(w, WidthOfRect(tt));
  }
  // The same test as HasImage, so room is reserved exactly when PaintTitled draws an image.
  if (images && imageIndex >= 0 && imageIndex < images->Count()) {
    w += images->Width() + 10;
    h = std::max(h, images->Height() + titleHeight + 5);
  }
  if (!HintSkinData) {
    width = w + 4;
    height = h + 4;
    return;
  }
  // The 10 pixels are 5 on each side; PaintTitled starts 5 pixels inside the client area to match.
  width = w + 10;
  height = h;
  FitSkinFrame(width, height, 0);
}

// Takes the content size in width and height and replaces it with the window size. HintSkinData
// must be set and its window picture usable, which Show checks before it measures; the picture is
// used here without a null test.
void TskSkinHintWindow::FitSkinFrame(int32_t& width, int32_t& height, int32_t extraWidth) {
  const TskDataSkinHintWindow& d = HintSkinData->HintWindow;
  TBitmap* picture = SkinPicture(HintSkinData, d.WindowPictureIndex);
  const int32_t pw = picture->Width(), ph = picture->Height();
  const TRect& c = d.ClientRect;
  // Adds the picture's margins outside its client rectangle. A picture 40 wide with a client area
  // from 5 to 35 and content 60 wide gives 60 + 5 + 40 - 35 + 5 = 75 with an extra width of 5.
  // Then dx is 35 and the client area runs from 5 to 70.
  int32_t w = width + c.left + pw - c.right + extraWidth;
  int32_t h = height + c.top + ph - c.bottom;
  int32_t dx = w - pw, dy = h - ph;
  // A short text can make the window smaller than the picture, so that the right corner point
  // passes the left one. The window then grows by the overlap: with points at 20 and 30, picture
  // width 50 and w 35, the right point lands at 15, so w becomes 40 and both meet at 20. The three
  // tests below do the same for the other edges, and each renews dx or dy for the next.
  if (d.RightTopPoint.x + dx < d.LeftTopPoint.x) {
    w += d.LeftTopPoint.x - (d.RightTopPoint.x + dx);
    dx = w - pw;
  }
  if (d.RightBottomPoint.x + dx < d.LeftBottomPoint.x) {
    w += d.LeftBottomPoint.x - (d.RightBottomPoint.x + dx);
    dx = w - pw;
  }
  if (d.LeftBottomPoint.y + dy < d.LeftTopPoint.y) {
    h += d.LeftTopPoint.y - (d.LeftBottomPoint.y + dy);
    dy = h - ph;
  }
  if (d.RightBottomPoint.y + dy < d.RightTopPoint.y) {
    h += d.RightTopPoint.y - (d.RightBottomPoint.y + dy);
    dy = h - ph;
  }
  // The left and top edges stay where the picture has them, and the right and bottom ones move by
  // the growth. SetSkinRegion and Paint read these values, so they must come from the measurement
  // of the hint now shown.
  ClientArea = {c.left, c.top, c.right + dx, c.bottom + dy};
  NewLeftTopPoint = d.LeftTopPoint;
  NewRightTopPoint = {d.RightTopPoint.x + dx, d.RightTopPoint.y};
  NewLeftBottomPoint = {d.LeftBottomPoint.x, d.LeftBottomPoint.y + dy};
  NewRightBottomPoint = {d.RightBottomPoint.x + dx, d.RightBottomPoint.y + dy};
  width = w;
  height = h;
}

// Clears TitledLayout first, because the same window may have shown a titled hint before. Without
// an active component nothing is shown. A title or an image list on the component leads to the
// titled layout.
void TskSkinHintWindow::ActivateHint(const TRect& rect, const std::string& hint) {
  TitledLayout = false;
  HintComponent = FindActiveHint();
  if (!HintComponent) return;
  if (!HintComponent->HintTitle.empty() || HintComponent->HintImageList()) {
    ActivateTitledHint(rect, HintComponent->HintTitle, HintComponent->HintImageList(), HintComponent->HintImageIndex,
                       hint);
    return;
  }
  Show(rect, hint);
}

void TskSkinHintWindow::ActivateTitledHint(const TRect& rect, const std::string& title, TCustomImageList* images,
                                           int32_t imageIndex, const std::string& hint) {
  // Looked up again because this method can also be called directly, not only through
  // ActivateHint.
  HintComponent = FindActiveHint();
  if (!HintComponent) return;
  TitledLayout = true;
  FTitle = title;
  SetReference(FImages, images);
  FImageIndex = imageIndex;
  Show(rect, hint);
}

// The order matters: the choice of skin decides font and size, the size decides the place, and the
// region needs the final bounds and a handle. Transparency and region are set before the window
// appears, so it does not flash in a wrong state.
void TskSkinHintWindow::Show(const TRect& rect, const std::string& hint) {
  TskSkinData* data = HintComponent->SkinData();
  // Non-null from here on means that the skin is loaded and its window picture is usable. Later
  // code relies on this and does not test the picture again.
  HintSkinData = data && !data->SkinEmpty && SkinPicture(data, data->HintWindow.WindowPictureIndex) ? data : nullptr;
  // A one-pixel bitmap supplies a canvas to measure on, so the size is known before the window's
  // handle is needed.
  TBitmap measure;
  measure.SetSize(1, 1);
  SetHintFont(measure.Canvas());
  const std::string text = HintComponent->ReplaceLineSeparators(hint);
  // The caption carries the text to Paint with its line breaks already replaced, so the string
  // drawn is the one measured.
  SetCaption(text);
  int32_t w = 0, h = 0;
  if (TitledLayout)
    CalcTitledHintSize(measure.Canvas(), text, FImages, FImageIndex, FTitle, h, w);
  else
    CalcHintSize(measure.Canvas(), text, h, w);
  const TRect r = PlaceHint(ReferenceArea(), {rect.left, rect.top}, w, h);
  SetBoundsRect(r);
  HandleNeeded();
  const bool blend = HintComponent->AlphaBlend;
  const bool animate = blend && HintComponent->AlphaBlendAnimation;
  if (LayeredWindowsAvailable()) {
    const LONG ex = GetWindowLong(Handle(), GWL_EXSTYLE);
    if (blend && !LayeredOn) SetWindowLong(Handle(), GWL_EXSTYLE, ex | WS_EX_LAYERED);
    if (!blend && LayeredOn) SetWindowLong(Handle(), GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
    LayeredOn = blend;
    // Fully transparent before it is shown; otherwise the hint would appear at its old opacity and
    // then start to fade in.
    if (animate) SetWindowAlpha(Handle(), 0);
    if (blend && HintComponent->AlphaBlendValue != LastAlpha) {
      if (!animate) SetWindowAlpha(Handle(), HintComponent->AlphaBlendValue);
      LastAlpha = HintComponent->AlphaBlendValue;
    }
  }
  SetSkinRegion();
  // SWP_NOSIZE makes the two zeros ignored, so the size from SetBoundsRect stays. SWP_NOACTIVATE
  // leaves the focus with the window the user is working in.
  SetWindowPos(Handle(), HWND_TOPMOST, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  FVisible = true;
  Invalidate();
  FadeSteps = 0;
  if (LayeredWindowsAvailable() && animate) {
    const int32_t target = HintComponent->AlphaBlendValue;
    const int32_t step = FadeStep(HintComponent->AlphaBlendValue);
    int32_t alpha = 0;
    // Set back by 4 ms so that the first step passes the test at once. The unsigned differences
    // stay right when the tick counter wraps.
    uint32_t last = GetTickCount() - 4;
    // Runs to the end before Show returns, with more than 3 ms between steps. A target of 200 has
    // a step of 13: fifteen steps reach 195 and the sixteenth is cut to 200. A target of 0 takes
    // no step.
    while (alpha < target) {
      if (GetTickCount() - last <= 3) continue;
      last = GetTickCount();
      alpha = std::min(target, alpha + step);
      // Paints now, so that the content is there before the next opacity reveals it.
      UpdateWindow(Handle());
      SetWindowAlpha(Handle(), static_cast<BYTE>(alpha));
      ++FadeSteps;
    }
  }
}

void TskSkinHintWindow::SetSkinRegion() {
  if (HintSkinData) {
    const TskDataSkinHintWindow& d = HintSkinData->HintWindow;
    if (TBitmap* mask = SkinPicture(HintSkinData, d.MaskPictureIndex)) {
      HRGN region = CreateSkinRegion(d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint,
                                     d.ClientRect, NewLeftTopPoint, NewRightTopPoint, NewLeftBottomPoint,
                                     NewRightBottomPoint, ClientArea, *mask, Width(), Height());
      // The window owns the region it is given.
      SetWindowRgn(Handle(), region, FALSE);
      return;
    }
  }
  // Without a skin or a mask the region is removed, or the window would keep the shape of an
  // earlier hint.
  SetWindowRgn(Handle(), nullptr, FALSE);
}

// Builds the picture in an off-screen bitmap and copies it in one call, so no half-drawn state
// shows. Before the first successful activation there is no component and nothing is drawn.
void TskSkinHintWindow::Paint() {
  if (!HintComponent) return;
  const int32_t w = Width(), h = Height();
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  TCanvas* c = b.Canvas();
  const std::string text = Caption();
  if (HintSkinData) {
    const TskDataSkinHintWindow& d = HintSkinData->HintWindow;
    TBitmap* picture = SkinPicture(HintSkinData, d.WindowPictureIndex);
    CreateSkinImage2(d.LeftTopPoint, d.RightTopPoint, d.LeftBottomPoint, d.RightBottomPoint, d.ClientRect,
                     NewLeftTopPoint, NewRightTopPoint, NewLeftBottomPoint, NewRightBottomPoint, ClientArea, b,
                     *picture, {0, 0, picture->Width(), picture->Height()}, w, h, true, d.LeftStretch, d.TopStretch,
                     d.RightStretch, d.BottomStretch, d.StretchEffect, d.StretchType);
  } else {
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clInfoBk);
    c->FillRect({0, 0, w, h});
    c->Brush()->SetColor(clBtnShadow);
    c->FrameRect({0, 0, w, h});
  }
  if (TitledLayout) {
    PaintTitled(c);
  } else if (HintSkinData) {
    const TskDataSkinHintWindow& d = HintSkinData->HintWindow;
    c->Brush()->SetStyle(bsClear);
    SetHintFont(c);
    c->Font()->SetColor(d.FontColor);
    const TRect t = CalcText(c, text);
    // Centres the text in the client area: from 5 to 70 with text 60 wide, the left edge is 5 + 32
    // - 30 = 7, since each half is rounded down.
    RECT at{ClientArea.left + WidthOfRect(ClientArea) / 2 - WidthOfRect(t) / 2,
            ClientArea.top + HeightOfRect(ClientArea) / 2 - HeightOfRect(t) / 2, 0, 0};
    at.right = at.left + WidthOfRect(t);
    at.bottom = at.top + HeightOfRect(t);
    DrawText(c->Handle(), text.c_str(), static_cast<int>(text.size()), &at, DT_NOPREFIX);
  } else {
    c->Brush()->SetStyle(bsClear);
    c->Font()->Assign(HintComponent->DefaultFont());
    // Set after Assign, which copies the default font's colour as well.
    c->Font()->SetColor(clInfoText);
    RECT at{2, 2, w - 2, h - 2};
    DrawText(c->Handle(), text.c_str(), static_cast<int>(text.size()), &at, DT_NOPREFIX);
  }
  Canvas()->Draw(0, 0, &b);
}

// The title bold at the start, the image below it (or centred without one) and the text right of
// the image, below the title.
void TskSkinHintWindow::PaintTitled(TCanvas* c) {
  c->Brush()->SetStyle(bsClear);
  TRect a{};
  if (HintSkinData) {
    SetHintFont(c);
    c->Font()->SetColor(HintSkinData->HintWindow.FontColor);
    a = ClientArea;
  } else {
    c->Font()->Assign(HintComponent->DefaultFont());
    c->Font()->SetColor(clInfoText);
    a = {2, 2, Width() - 2, Height() - 2};
  }
  // The skinned width includes 5 spare pixels on each side; the plain rectangle is already inset
  // by 2.
  const int32_t startX = HintSkinData ? a.left + 5 : a.left;
  int32_t t = 0;
  if (!FTitle.empty()) {
    const TFontStyles style = c->Font()->Style();
    TFontStyles bold = style;
    bold.Include(fsBold);
    c->Font()->SetStyle(bold);
    const TRect tt = CalcText(c, FTitle);
    RECT at{startX, a.top, startX + WidthOfRect(tt), a.top + HeightOfRect(tt)};
    DrawText(c->Handle(), FTitle.c_str(), static_cast<int>(FTitle.size()), &at, DT_NOPREFIX);
    // The style goes back to normal because the hint text is drawn later with the same font.
    c->Font()->SetStyle(style);
    // The offset of the image and text below the title: a title 14 high gives 19. It stays 0
    // without a title.
    t = HeightOfRect(tt) + 5;
  }
  int32_t textX = startX;
  if (HasImage()) {
    const int32_t y = FTitle.empty() ? a.top + HeightOfRect(a) / 2 - FImages->Height() / 2 : a.top + t;
    FImages->Draw(c, startX, y, FImageIndex, true);
    textX = startX + FImages->Width() + 5;
  }
  const std::string text = Caption();
  RECT at{};
  if (HintSkinData) {
    const TRect tr = CalcText(c, text);
    at.left = textX;
    // A skinned text is centred vertically only when there is no title. The plain layout below
    // starts at the top in either case, as t is then 0.
    at.top = FTitle.empty() ? a.top + HeightOfRect(a) / 2 - HeightOfRect(tr) / 2 : a.top + t;
    at.right = at.left + WidthOfRect(tr);
    at.bottom = at.top + HeightOfRect(tr);
  } else {
    at = {textX, a.top + t, a.right, a.bottom};
  }
  DrawText(c->Handle(), text.c_str(), static_cast<int>(text.size()), &at, DT_NOPREFIX);
}

// ---- component -------------------------------------------------------------------------------

TskSkinHint::TskSkinHint(TComponent* owner) : TComponent(owner), FOwnHintWindow(new TskSkinHintWindow(nullptr)) {
  // At design time, or without an application, nothing is hooked up, so the designer's own hints
  // stay as they are. The component's own window exists even then; it has no owner and is freed
  // through its unique_ptr.
  if (ComponentState().Contains(csDesigning) || !Application) return;
  Application->SetHintWindowClass(&MakeSkinHintWindow);
  Application->OnShowHint = TShowHintEvent::Bind<&TskSkinHint::AppShowHint>(this);
  Application->HintShortPause = 100;
}

TskSkinHint::~TskSkinHint() {
  SetHintImageList(nullptr);
  // Unhooks only its own handler: another TskSkinHint may have taken the event over since, and
  // must keep it.
  if (Application && Application->OnShowHint == TShowHintEvent::Bind<&TskSkinHint::AppShowHint>(this))
    Application->OnShowHint = {};
  // The timer goes before the window, because its events use the window.
  FHintDelayTimer.reset();
  FOwnHintWindow.reset();
  SetSkinData(nullptr);
}

void TskSkinHint::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FSkinData) FSkinData = nullptr;
  if (operation == opRemove && component == FHintImageList) FHintImageList = nullptr;
}

void TskSkinHint::ClearTitle() {
  HintTitle.clear();
  HintImageIndex = 0;
  SetHintImageList(nullptr);
}

// Turning one on turns the others off through this same method; those calls return early, so the
// recursion ends after one level. The application's single show-hint handler then moves to this
// component, so titles are stored where the window looks for them.
void TskSkinHint::SetActive(bool value) {
  FActive = value;
  if (!value) return;
  if (TCustomForm* main = Application ? Application->MainForm() : nullptr)
    for (int32_t i = 0; i < main->ComponentCount(); ++i)
      if (auto* other = dynamic_cast<TskSkinHint*>(main->Components(i)); other && other != this && other->Active())
        other->SetActive(false);
  if (Application && !ComponentState().Contains(csDesigning))
    Application->OnShowHint = TShowHintEvent::Bind<&TskSkinHint::AppShowHint>(this);
}

// Text is searched in the source and breaks are added to the copy. With "a@@b", the first match at
// 1 copies "a", the second at 2 copies nothing, and "b" follows after two breaks.
std::string TskSkinHint::ReplaceLineSeparators(const std::string& text) const {
  if (LineSeparator.empty()) return text;
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(LineSeparator); at != std::string::npos; at = text.find(LineSeparator, from)) {
    out.append(text, from, at - from);
    out += "\n\r";
    from = at + LineSeparator.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

// Runs before the application shows a hint and leaves the title and image where ActivateHint picks
// them up. Clearing first keeps the last control's heading off a control that has none. The user's
// handler comes last, so it has the final say on the text and on canShow.
void TskSkinHint::AppShowHint(std::string& hintStr, bool& canShow, THintInfo& info) {
  ClearTitle();
  const auto* skinned = dynamic_cast<const TskSkinnedControl*>(info.HintControl);
  if (std::optional<TskHintHeading> heading = skinned ? skinned->HintHeading() : std::nullopt) {
    HintTitle = heading->Title;
    HintImageIndex = heading->ImageIndex;
    SetHintImageList(heading->Images);
  }
  if (OnShowHint) OnShowHint(hintStr, canShow, info);
}

// A new call drops the waiting timer, so only the latest text appears. The title is cleared here,
// so a caller who wants one must set it after this call and before the timer fires.
void TskSkinHint::ScheduleHint(const std::string& text) {
  FHintDelayTimer.reset();
  PendingHintText = text;
  ClearTitle();
  FHintDelayTimer = std::make_unique<TTimer>(nullptr);
  FHintDelayTimer->SetInterval(static_cast<uint32_t>(Application ? Application->HintPause : 500));
  FHintDelayTimer->OnTimer = TNotifyEvent::Bind<&TskSkinHint::ShowHintAtCursor>(this);
  FHintDelayTimer->SetEnabled(true);
}

// Also works when called directly, in which case the timer is created here. When the timer itself
// calls this, it is not replaced, since it is still running its event; it is stopped, given the
// hide pause and the other handler, and started again.
void TskSkinHint::ShowHintAtCursor(TObject*) {
  POINT p{};
  GetCursorPos(&p);
  p.y += GetCursorHeight();
  FOwnHintWindow->ActivateHint({p.x, p.y, p.x, p.y}, PendingHintText);
  if (!FHintDelayTimer) FHintDelayTimer = std::make_unique<TTimer>(nullptr);
  FHintDelayTimer->SetEnabled(false);
  FHintDelayTimer->SetInterval(static_cast<uint32_t>(Application ? Application->HintHidePause : 2500));
  FHintDelayTimer->OnTimer = TNotifyEvent::Bind<&TskSkinHint::HintDelayTimerTick>(this);
  FHintDelayTimer->SetEnabled(true);
}

void TskSkinHint::HintDelayTimerTick(TObject*) { HideHint(); }

// Also cancels a scheduled hint that has not appeared yet. The timer is stopped and not freed,
// because this can run inside its own event.
void TskSkinHint::HideHint() {
  if (FHintDelayTimer) FHintDelayTimer->SetEnabled(false);
  if (FOwnHintWindow->Visible()) FOwnHintWindow->ReleaseHandle();
  ClearTitle();
}

// The AND mask of the cursor is scanned from its top for the first row with a visible pixel
// counted from the bottom; the rows below it, less the hot spot's row, are the height. The
// platform's own cursor pictures are read; a themed desktop cursor may differ by a few pixels.
int32_t TskSkinHint::GetCursorHeight() {
  // The system cursor height is the fallback, returned when the cursor's mask cannot be read or
  // shows no visible pixel.
  int32_t result = GetSystemMetrics(SM_CYCURSOR);
  ICONINFO info{};
  if (!GetIconInfo(GetCursor(), &info)) return result;
  BITMAP bm{};
  if (info.hbmMask && GetObject(info.hbmMask, sizeof bm, &bm) && bm.bmBitsPixel == 1 && bm.bmWidth > 0) {
    // Rows of a device-independent bitmap are padded to 4 bytes: width 32 takes 4 bytes and width
    // 48 takes 8.
    const int32_t stride = ((bm.bmWidth + 31) / 32) * 4;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * static_cast<size_t>(bm.bmHeight));
    // Read bottom-up, as a device-independent bitmap comes: the AND mask is the last square.
    std::vector<uint8_t> header(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD));
    // The buffer has room for two colour entries after the header, because GetDIBits writes a
    // colour table for a one-bit bitmap.
    auto* bi = reinterpret_cast<BITMAPINFO*>(header.data());
    bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi->bmiHeader.biWidth = bm.bmWidth;
    // A positive height asks for bottom-up rows, so the first bytes are the lowest row.
    bi->bmiHeader.biHeight = bm.bmHeight;
    bi->bmiHeader.biPlanes = 1;
    bi->bmiHeader.biBitCount = 1;
    bi->bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(nullptr);
    const int lines = GetDIBits(dc, info.hbmMask, 0, static_cast<UINT>(bm.bmHeight), bits.data(), bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    if (lines > 0) {
      const size_t square = static_cast<size_t>(bm.bmWidth) * static_cast<size_t>(stride);
      // Finds the first byte that differs from blank, which lies in the lowest visible row, and
      // turns it into a row number from the top. For a 32 x 32 mask with stride 4, a hit at byte
      // 40 gives (128 - 40 - 1) / 4 = 21. A result of -1 means that the square is blank.
      auto scan = [&](size_t from, size_t count, uint8_t blank) -> int32_t {
        for (size_t i = 0; i < count && from + i < bits.size(); ++i)
          if (bits[from + i] != blank) return static_cast<int32_t>((count - i - 1) / static_cast<size_t>(stride));
        return -1;
      };
      if (bits.size() >= square) {
        int32_t rows = scan(bits.size() - square, square, 0xFF);
        // A monochrome cursor has its XOR mask below the AND mask in one double-height bitmap. A
        // cursor that only inverts the screen has an AND mask of all ones, so the XOR half is
        // scanned for set bits instead.
        if (rows < 0 && bm.bmHeight >= 2 * bm.bmWidth && bits.size() >= 2 * square)
          rows = scan(bits.size() - 2 * square, square, 0);
        if (rows >= 0) result = rows - static_cast<int32_t>(info.yHotspot);
      }
    }
  }
  // GetIconInfo creates both bitmaps for the caller, who must delete them; otherwise each call
  // would leak them.
  if (info.hbmMask) DeleteObject(info.hbmMask);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  return result;
}

const TPropertyTable& TskSkinHint::StaticProperties() {
  using C = TskSkinHint;
  // Built once on the first call, on top of the base class's table. AlphaBlendValue is clamped
  // before it is narrowed to a byte: 300 becomes 255, where a bare cast would give 44.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .String<C>("LineSeparator", &C::LineSeparator, &C::LineSeparator)
          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
          .Boolean<C>("Active", &C::Active, &C::SetActive, true)
          .Boolean<C>("AlphaBlend", &C::AlphaBlend, &C::AlphaBlend, false)
          .Boolean<C>("AlphaBlendAnimation", &C::AlphaBlendAnimation, &C::AlphaBlendAnimation, false)
          .Integer<C>(
              "AlphaBlendValue", [](const C& c) { return static_cast<int64_t>(c.AlphaBlendValue); },
              [](C& c, int64_t v) { c.AlphaBlendValue = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255)); }, 0)
          .Boolean<C>("UseSkinFont", &C::UseSkinFont, &C::UseSkinFont, true)
          .Object<C>("DefaultFont", [](C& c) { return c.DefaultFont(); });
  return table;
}

void RegisterSkinHintClasses() { RegisterClasses<TskSkinHint>(); }
