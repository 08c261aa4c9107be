// TTimer: runs OnTimer every Interval milliseconds on the window thread while Enabled.
// The panel (a window framed by bevels, with a caption) and the graphic controls drawn on
// their parent: bevel, shape, image and paint box.
#pragma once

#include <cstdint>

#include "platform/classlib/Classes.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/Picture.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/Events.h"
#include "platform/user/User.h"

// Owns a hidden window that points back to the object. Copying is deleted because a copy would
// hold the same window, and both destructors would destroy it.
class TTimer : public TComponent {
 public:
  CLASS_INFO(TTimer, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v);
  uint32_t Interval() const { return FInterval; }
  void SetInterval(uint32_t v);
  TNotifyEvent OnTimer;

 protected:
  void Loaded() override;

 private:
  static LRESULT TimerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void UpdateTimer();

  // Written through the setters, since a changed field reaches the system timer only when
  // UpdateTimer runs.
  bool FEnabled = true;
  uint32_t FInterval = 1000;
  HWND FWindow = nullptr;
};

// Draws `width` rings inside rect, the top and left sides in `topColor`, the others in
// `bottomColor`, and leaves rect as the area inside them.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int32_t width);

// The order matches the name list in TPanel::StaticProperties, so a new value goes into both at
// the same position.
enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };
// No border or a single line, as forms name them.
using TBorderStyle = TFormBorderStyle;

// From outside in, the frame is the outer bevel, BorderWidth pixels in the panel's own colour, and
// the inner bevel; both bevels share BevelWidth. BorderStyle is separate from these: it gives the
// window itself a border, outside the client area that Paint draws on.
class TPanel : public TCustomControl {
 public:
  CLASS_INFO(TPanel, TCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TPanel(TComponent* owner);

  TPanelBevel BevelInner() const { return FBevelInner; }
  void SetBevelInner(TPanelBevel v);
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel v);
  int32_t BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int32_t v);
  int32_t BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int32_t v);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v);

 protected:
  void CreateParams(TCreateParams& params) override;
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;

 private:
  void BordersChanged();

  TPanelBevel FBevelInner = bvNone, FBevelOuter = bvRaised;
  int32_t FBevelWidth = 1, FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
  TAlignment FAlignment = taCenter;
};

// bsSpacer draws nothing and just takes up room. The order matches the names in
// TBevel::StaticProperties.
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

// Style only swaps the two colours: bsLowered puts the shadow at the top and left of a box and the
// highlight opposite, bsRaised the other way round.
class TBevel : public TGraphicControl {
 public:
  CLASS_INFO(TBevel, TGraphicControl)
  PUBLISHED_PROPERTIES()
  explicit TBevel(TComponent* owner);
  TBevelShape Shape() const { return FShape; }
  void SetShape(TBevelShape v);
  TBevelStyle Style() const { return FStyle; }
  void SetStyle(TBevelStyle v);

 protected:
  void Paint() override;

 private:
  TBevelShape FShape = bsBox;
  TBevelStyle FStyle = bsLowered;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
 public:
  CLASS_INFO(TShape, TGraphicControl)
  PUBLISHED_PROPERTIES()
  explicit TShape(TComponent* owner);
  ~TShape() override;
  TPen* Pen() { return &FPen; }
  // Copies the settings into the member instead of keeping the pointer, so the caller still owns
  // its pen and Pen() goes on returning the same object.
  void SetPen(TPen* pen) { FPen.Assign(pen); }
  TBrush* Brush() { return &FBrush; }
  void SetBrush(TBrush* brush) { FBrush.Assign(brush); }
  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType v);

 protected:
  void Paint() override;

 private:
  // Bound to OnChange of both members, so a change made through Pen() or Brush(), such as a new
  // colour, repaints without a call to SetPen or SetBrush.
  void StyleChanged(TObject*) { Invalidate(); }

  TPen FPen;
  TBrush FBrush;
  TShapeType FShape = stRectangle;
};

// AutoSize fits the control to the picture, Stretch fits the picture to the control. The
// transparent setting is kept here and passed on to the graphic, so it carries over when the
// picture is replaced.
class TImage : public TGraphicControl {
 public:
  CLASS_INFO(TImage, TGraphicControl)
  PUBLISHED_PROPERTIES()
  explicit TImage(TComponent* owner);
  ~TImage() override;
  TPicture* Picture() { return &FPicture; }
  void SetPicture(TPicture* picture) { FPicture.Assign(picture); }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool v);
  bool Center() const { return FCenter; }
  void SetCenter(bool v);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v);
  void SetAutoSize(bool value) override;
  // Where the picture is drawn in the control.
  TRect DestRect() const;

 protected:
  void Paint() override;

 private:
  // The argument is not used, which lets SetAutoSize call this with null.
  void PictureChanged(TObject*);

  TPicture FPicture;
  bool FStretch = false, FCenter = false, FTransparent = false;
};

// A rectangle its OnPaint handler draws on.
class TPaintBox : public TGraphicControl {
 public:
  CLASS_INFO(TPaintBox, TGraphicControl)
  PUBLISHED_PROPERTIES()
  explicit TPaintBox(TComponent* owner);
  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};

void RegisterExtCtrlsClasses();
