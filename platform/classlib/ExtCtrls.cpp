/*
 * Puts a timer, a panel and several graphic controls on top of the window and canvas layers. The
 * timer works through a hidden window, whose messages lead back to the object by a pointer stored
 * in that window. In the controls, setters store a value and ask for a repaint, and Paint works
 * out its geometry from the stored fields. Pens, brushes and pictures held as members report
 * changes through OnChange, which ends in the same repaint. Property tables give access by name
 * and are chained to the table of a base class.
 */
#include "platform/classlib/ExtCtrls.h"

#include <algorithm>

#include "platform/gdi/Text.h"
#include "platform/runtime/Resources.h"

namespace {
constexpr const char* kTimerClass = "TarvolinTimerWindow";
}

// Finds the TTimer through GWLP_USERDATA, which is null until the constructor has stored the
// pointer. FEnabled is tested as well because KillTimer does not take back a WM_TIMER that is
// already posted.
LRESULT TTimer::TimerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (timer && timer->FEnabled && timer->OnTimer) timer->OnTimer(timer);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  WNDCLASS existing;
  // The window class is shared between timers, so it is registered just once.
  if (!GetClassInfo(HInstance, kTimerClass, existing)) {
    WNDCLASS wc;
    wc.lpfnWndProc = &TTimer::TimerWndProc;
    wc.hInstance = HInstance;
    wc.lpszClassName = kTimerClass;
    RegisterClass(wc);
  }
  // A window that is never shown: it only receives the timer's messages.
  FWindow = CreateWindowEx(0, kTimerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, HInstance, nullptr);
  SetWindowLongPtr(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TTimer::~TTimer() {
  KillTimer(FWindow, 1);
  DestroyWindow(FWindow);
}

void TTimer::SetEnabled(bool v) {
  FEnabled = v;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t v) {
  FInterval = v;
  UpdateTimer();
}

// Setters called during loading arm nothing, so the timer is started here. The base call comes
// first, as UpdateTimer still refuses while csLoading is in the state.
void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

// The one place that arms the timer. Killing and setting again makes each change start a full new
// interval: going to 500 ms when 900 of 1000 have passed gives a tick 500 ms from now. An interval
// of 0 keeps the timer off even while FEnabled is true.
void TTimer::UpdateTimer() {
  KillTimer(FWindow, 1);
  if (FEnabled && FInterval > 0 && !ComponentState().Contains(csLoading)) SetTimer(FWindow, 1, FInterval, nullptr);
}

const TPropertyTable& TTimer::StaticProperties() {
  using C = TTimer;
  static const TPropertyTable table = TPropertyTable(&TComponent::StaticProperties())
                                          .Boolean<C>("Enabled", &C::Enabled, &C::SetEnabled, true)
                                          .Integer<C>("Interval", &C::Interval, &C::SetInterval, 1000)
                                          .Event<C>("OnTimer", &C::OnTimer);
  return table;
}

// ---- Frames

void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int32_t width) {
  canvas->Pen()->SetWidth(1);
  // Right and bottom now name the last pixel inside, until the end restores them. From (0, 0, 10,
  // 10) with width 2 the rings run along 0 and 9, then 1 and 8, and rect ends as (2, 2, 8, 8).
  // Width 0 draws nothing and leaves rect unchanged.
  rect.right -= 1;
  rect.bottom -= 1;
  for (int32_t i = 0; i < width; ++i) {
    canvas->Pen()->SetColor(topColor);
    const TPoint topLeft[] = {{rect.left, rect.bottom}, {rect.left, rect.top}, {rect.right, rect.top}};
    canvas->Polyline(topLeft);
    canvas->Pen()->SetColor(bottomColor);
    // A line leaves out its end point, so this one runs on to left - 1 to colour the bottom left
    // corner. The top right corner also gets bottomColor.
    const TPoint bottomRight[] = {{rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left - 1, rect.bottom}};
    canvas->Polyline(bottomRight);
    InflateRect(&rect, -1, -1);
  }
  rect.right += 1;
  rect.bottom += 1;
}

namespace {

// Every bevel but bvLowered takes the raised colours, bvSpace included; Paint does not ask for
// bvNone.
TColor BevelTop(TPanelBevel bevel) { return bevel == bvLowered ? clBtnShadow : clBtnHighlight; }
TColor BevelBottom(TPanelBevel bevel) { return bevel == bvLowered ? clBtnHighlight : clBtnShadow; }

}  // namespace

// ---- TPanel

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  ControlStyle |= csAcceptsControls | csOpaque;
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

void TPanel::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  if (FBorderStyle == bsSingle) params.Style |= WS_BORDER;
}

// The bevel and border widths feed AdjustClientRect, so aligned children have to be placed again
// before the repaint.
void TPanel::BordersChanged() {
  Realign();
  Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel v) {
  FBevelInner = v;
  BordersChanged();
}

void TPanel::SetBevelOuter(TPanelBevel v) {
  FBevelOuter = v;
  BordersChanged();
}

void TPanel::SetBevelWidth(int32_t v) {
  FBevelWidth = std::max(1, v);
  BordersChanged();
}

void TPanel::SetBorderWidth(int32_t v) {
  FBorderWidth = std::max(0, v);
  BordersChanged();
}

// WS_BORDER is put in by CreateParams, so a new style needs the window made anew, not just
// repainted.
void TPanel::SetBorderStyle(TBorderStyle v) { SetAndRecreate(FBorderStyle, v); }

void TPanel::SetAlignment(TAlignment v) {
  FAlignment = v;
  Invalidate();
}

// Must take off the same widths as Paint draws, or aligned children would cover the frame or leave
// a gap. An outer bevel of width 2, no inner one and a border of 3 give an inset of 5 on each
// side.
void TPanel::AdjustClientRect(TRect& rect) {
  int32_t inset = FBorderWidth;
  if (FBevelOuter != bvNone) inset += FBevelWidth;
  if (FBevelInner != bvNone) inset += FBevelWidth;
  InflateRect(&rect, -inset, -inset);
}

void TPanel::Paint() {
  TCanvas* c = Canvas();
  // Frame3D shrinks r each time, so the order of the calls is the order of the rings from outside
  // in, and FillRect gets what is left.
  TRect r = ClientRect();
  if (FBevelOuter != bvNone) Frame3D(c, r, BevelTop(FBevelOuter), BevelBottom(FBevelOuter), FBevelWidth);
  Frame3D(c, r, Color(), Color(), FBorderWidth);
  if (FBevelInner != bvNone) Frame3D(c, r, BevelTop(FBevelInner), BevelBottom(FBevelInner), FBevelWidth);
  c->Brush()->SetColor(Color());
  c->Brush()->SetStyle(bsSolid);
  c->FillRect(r);
  if (Caption().empty()) return;
  UINT format = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
  if (FAlignment == taCenter) format |= DT_CENTER;
  if (FAlignment == taRightJustify) format |= DT_RIGHT;
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
  DrawText(dc, Caption().c_str(), -1, &r, format);
}

// ---- TBevel

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape v) {
  FShape = v;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle v) {
  FStyle = v;
  Invalidate();
}

void TBevel::Paint() {
  TCanvas* c = Canvas();
  TColor first = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
  TColor second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
  TRect r = ClientRect();
  int32_t w = r.right, h = r.bottom;
  // A line is two lines of one pixel: the first colour, and beside it the second.
  auto line = [&](TPoint a, TPoint b, TPoint step) {
    c->Pen()->SetColor(first);
    c->MoveTo(a.x, a.y);
    c->LineTo(b.x, b.y);
    c->Pen()->SetColor(second);
    c->MoveTo(a.x + step.x, a.y + step.y);
    c->LineTo(b.x + step.x, b.y + step.y);
  };
  switch (FShape) {
    case bsBox:
      Frame3D(c, r, first, second, 1);
      break;
    case bsFrame: {
      // Two rings one pixel apart give an etched look. At 50 by 50 the second colour runs along 1
      // and 49, the first along 0 and 48; the first is drawn last and wins the pixels where they
      // cross.
      TRect inner = Rect(1, 1, w, h);
      Frame3D(c, inner, second, second, 1);
      TRect outer = Rect(0, 0, w - 1, h - 1);
      Frame3D(c, outer, first, first, 1);
      break;
    }
    case bsTopLine:
      line({0, 0}, {w, 0}, {0, 1});
      break;
    case bsBottomLine:
      // The line is two rows high, so it starts at h - 2: a height of 50 uses rows 48 and 49.
      line({0, h - 2}, {w, h - 2}, {0, 1});
      break;
    case bsLeftLine:
      line({0, 0}, {0, h}, {1, 0});
      break;
    case bsRightLine:
      line({w - 2, 0}, {w - 2, h}, {1, 0});
      break;
    case bsSpacer:
      break;
  }
}

// ---- TShape

TShape::TShape(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 65, 65);
  FPen.OnChange = TNotifyEvent::Bind<&TShape::StyleChanged>(this);
  FBrush.OnChange = TNotifyEvent::Bind<&TShape::StyleChanged>(this);
}

TShape::~TShape() {
  // The pen and brush are destroyed after this body, so their links to the object are cut first.
  FPen.OnChange = nullptr;
  FBrush.OnChange = nullptr;
}

void TShape::SetShape(TShapeType v) {
  FShape = v;
  Invalidate();
}

void TShape::Paint() {
  TCanvas* c = Canvas();
  c->SetPen(&FPen);
  c->SetBrush(&FBrush);
  // The pen's width lies inside the control.
  int32_t inset = FPen.Width() / 2;
  // The pen is centred on the outline, and the right and bottom edges are passed as one past it.
  // At 65 wide with a pen of 3, x is 1 and x + w is 64: the right side is centred on 63 and covers
  // 62 to 64.
  int32_t x = inset, y = inset, w = Width() - FPen.Width() + 1, h = Height() - FPen.Width() + 1;
  // For a pen of width 0 the formula above would come out one pixel too large.
  if (FPen.Width() == 0) {
    w = Width();
    h = Height();
  }
  if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
    // The shorter side rules and the figure is centred along the longer one: 100 by 60 gives a
    // side of 60, moved 20 to the right.
    int32_t side = std::min(w, h);
    x += (w - side) / 2;
    y += (h - side) / 2;
    w = h = side;
  }
  switch (FShape) {
    case stRectangle:
    case stSquare:
      c->Rectangle(x, y, x + w, y + h);
      break;
    case stRoundRect:
    case stRoundSquare:
      c->RoundRect(x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4);
      break;
    case stEllipse:
    case stCircle:
      c->Ellipse(x, y, x + w, y + h);
      break;
  }
}

// ---- TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  ControlStyle |= csReplicatable;
  SetBounds(0, 0, 105, 105);
  FPicture.OnChange = TNotifyEvent::Bind<&TImage::PictureChanged>(this);
}

TImage::~TImage() { FPicture.OnChange = nullptr; }

void TImage::SetStretch(bool v) {
  FStretch = v;
  Invalidate();
}

void TImage::SetCenter(bool v) {
  FCenter = v;
  Invalidate();
}

void TImage::SetTransparent(bool v) {
  FTransparent = v;
  if (TGraphic* g = FPicture.Graphic()) g->SetTransparent(v);
  Invalidate();
}

void TImage::SetAutoSize(bool value) {
  TGraphicControl::SetAutoSize(value);
  // Runs the change handler by hand, so the control fits the present picture at once instead of
  // waiting for the next one.
  PictureChanged(nullptr);
}

void TImage::PictureChanged(TObject*) {
  if (TGraphic* g = FPicture.Graphic()) {
    // A new graphic takes over the control's setting. Comparing first means that if SetTransparent
    // raises a change itself, the second pass finds the values equal and stops.
    if (g->Transparent() != FTransparent) g->SetTransparent(FTransparent);
    // An empty graphic leaves the bounds alone, so the control does not shrink to nothing.
    if (AutoSize() && !g->Empty()) SetBounds(Left(), Top(), g->Width(), g->Height());
  }
  Invalidate();
}

TRect TImage::DestRect() const {
  int32_t w = FPicture.Width(), h = FPicture.Height();
  // Stretch wins over Center. A centred picture may start at a negative place: 205 wide in a
  // control of 105 starts at -50, leaving 50 pixels outside on each side.
  if (FStretch) return ClientRect();
  if (FCenter) return Bounds((Width() - w) / 2, (Height() - h) / 2, w, h);
  return Bounds(0, 0, w, h);
}

void TImage::Paint() {
  TGraphic* g = FPicture.Graphic();
  if (!g || g->Empty()) return;
  Canvas()->StretchDraw(DestRect(), g);
}

// ---- TPaintBox

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint() {
  if (OnPaint) OnPaint(this);
}

// ---- Published properties

const TPropertyTable& TPanel::StaticProperties() {
  using C = TPanel;
  static const std::vector<std::string> bevels{"bvNone", "bvLowered", "bvRaised", "bvSpace"};
  // Built once, on the first call. Names are listed in the order of the enum values, and the last
  // argument repeats the field's initial value from the header, so a change there has to be made
  // here too.
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Enum<C>(
              "Alignment", &C::Alignment, [](C& c, int v) { c.SetAlignment(static_cast<TAlignment>(v)); },
              {"taLeftJustify", "taRightJustify", "taCenter"}, taCenter)
          .Enum<C>(
              "BevelInner", &C::BevelInner, [](C& c, int v) { c.SetBevelInner(static_cast<TPanelBevel>(v)); }, bevels,
              bvNone)
          .Enum<C>(
              "BevelOuter", &C::BevelOuter, [](C& c, int v) { c.SetBevelOuter(static_cast<TPanelBevel>(v)); }, bevels,
              bvRaised)
          .Integer<C>("BevelWidth", &C::BevelWidth, &C::SetBevelWidth, 1)
          .Integer<C>("BorderWidth", &C::BorderWidth, &C::SetBorderWidth, 0)
          .Enum<C>(
              "BorderStyle", &C::BorderStyle, [](C& c, int v) { c.SetBorderStyle(static_cast<TBorderStyle>(v)); },
              {"bsNone", "bsSingle"}, bsNone);
  return table;
}

const TPropertyTable& TBevel::StaticProperties() {
  using C = TBevel;
  static const TPropertyTable table =
      TPropertyTable(&TGraphicControl::StaticProperties())
          .Enum<C>(
              "Shape", &C::Shape, [](C& c, int v) { c.SetShape(static_cast<TBevelShape>(v)); },
              {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"}, bsBox)
          .Enum<C>(
              "Style", &C::Style, [](C& c, int v) { c.SetStyle(static_cast<TBevelStyle>(v)); },
              {"bsLowered", "bsRaised"}, bsLowered);
  return table;
}

const TPropertyTable& TShape::StaticProperties() {
  using C = TShape;
  static const TPropertyTable table =
      TPropertyTable(&TGraphicControl::StaticProperties())
          .Object<C>("Brush", [](C& c) { return c.Brush(); })
          .Object<C>("Pen", [](C& c) { return c.Pen(); })
          .Enum<C>(
              "Shape", &C::Shape, [](C& c, int v) { c.SetShape(static_cast<TShapeType>(v)); },
              {"stRectangle", "stSquare", "stRoundRect", "stRoundSquare", "stEllipse", "stCircle"}, stRectangle);
  return table;
}

const TPropertyTable& TImage::StaticProperties() {
  using C = TImage;
  static const TPropertyTable table = TPropertyTable(&TGraphicControl::StaticProperties())
                                          .Boolean<C>("Center", &C::Center, &C::SetCenter, false)
                                          .Object<C>("Picture", [](C& c) { return c.Picture(); })
                                          .Boolean<C>("Stretch", &C::Stretch, &C::SetStretch, false)
                                          .Boolean<C>("Transparent", &C::Transparent, &C::SetTransparent, false);
  return table;
}

const TPropertyTable& TPaintBox::StaticProperties() {
  using C = TPaintBox;
  static const TPropertyTable table =
      TPropertyTable(&TGraphicControl::StaticProperties()).Event<C>("OnPaint", &C::OnPaint);
  return table;
}

void RegisterExtCtrlsClasses() { RegisterClasses<TTimer, TPanel, TBevel, TShape, TImage, TPaintBox>(); }
