// Skinned hints. A TskSkinHint on the main form makes TskSkinHintWindow the application's hint
// window class, so every tooltip is drawn from the skin's hint description (or with system
// colours), optionally layered and fading in. A line separator ("@") in a hint text breaks the
// line; a skinned control's hint title (bold, above the text) and image (left of it) come along;
// hints can also be shown on demand below the mouse cursor after the hint pause. Only the
// first active TskSkinHint of the main form is in charge: the window asks for it at each hint.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/ImgList.h"
#include "skin/skSkinData.h"

class TskSkinHint;

// Where a hint of w x h asked for at `at` lies inside `area` (the work area of the screen it
// shows on): at the point, or flipped to the other side of it when it would pass the right or
// bottom edge. A hint that the flip takes past the left or top edge is pushed back in, so that
// it shows whole; one larger than the area starts at its left or top edge.
TRect PlaceHint(const TRect& area, const TPoint& at, int32_t w, int32_t h);

class TskSkinHintWindow : public THintWindow {
 public:
  CLASS_INFO(TskSkinHintWindow, THintWindow)
  explicit TskSkinHintWindow(TComponent* owner);
  ~TskSkinHintWindow() override;
  // Only the rectangle's top-left is used: the window sizes itself to the whole text.
  void ActivateHint(const TRect& rect, const std::string& hint) override;
  // The same with a bold title above the text and an image left of it; an index outside the
  // list shows no image and leaves no room for one.
  void ActivateTitledHint(const TRect& rect, const std::string& title, TCustomImageList* images, int32_t imageIndex,
                          const std::string& hint);
  // The text's size plus the plain border (4) or the skin's frame around its client area.
  void CalcHintSize(TCanvas* canvas, const std::string& text, int32_t& height, int32_t& width);
  // Text, title (+ 10 below it) and image (+ 10 beside it) plus the border or the skin's frame.
  void CalcTitledHintSize(TCanvas* canvas, const std::string& text, TCustomImageList* images, int32_t imageIndex,
                          const std::string& title, int32_t& height, int32_t& width);
  // The component in charge: the main form's first active TskSkinHint.
  static TskSkinHint* FindActiveHint();
  // The opacity a fade-in adds each step: a fifteenth of the target, at least 1.
  static int32_t FadeStep(uint8_t target) { return target / 15 > 0 ? target / 15 : 1; }

  TRect ClientArea{};
  TPoint NewLeftTopPoint{}, NewRightTopPoint{}, NewLeftBottomPoint{}, NewRightBottomPoint{};
  TskSkinHint* HintComponent = nullptr;
  TskSkinData* HintSkinData = nullptr;
  bool LayeredOn = false;
  uint8_t LastAlpha = 0;
  // This hint has a title or an image.
  bool TitledLayout = false;
  // The opacities the last fade went through, for those who watch it.
  int32_t FadeSteps = 0;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Paint() override;
  void Dispatch(TMessage& message) override;

 private:
  void Show(const TRect& rect, const std::string& hint);
  void SetHintFont(TCanvas* canvas) const;
  // The skin's frame around a text area of w x h: the window size, the client area and corners.
  void FitSkinFrame(int32_t& width, int32_t& height, int32_t extraWidth);
  bool HasImage() const;
  void PaintTitled(TCanvas* canvas);
  void SetSkinRegion();
  HRGN FRegion = nullptr;
  std::string FTitle;
  TCustomImageList* FImages = nullptr;
  int32_t FImageIndex = 0;
};

class TskSkinHint : public TComponent {
 public:
  CLASS_INFO(TskSkinHint, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TskSkinHint(TComponent* owner);
  ~TskSkinHint() override;

  std::string LineSeparator = "@";
  TskSkinData* SkinData() const { return FSkinData; }
  void SetSkinData(TskSkinData* value) { SetReference(FSkinData, value); }
  bool Active() const { return FActive; }
  // Turning one on turns every other active one of the main form off.
  void SetActive(bool value);
  bool AlphaBlend = false;
  uint8_t AlphaBlendValue = 0;
  bool AlphaBlendAnimation = false;
  TFont* DefaultFont() { return &FDefaultFont; }
  bool UseSkinFont = true;
  TShowHintEvent OnShowHint;

  // Each occurrence of the separator becomes LF CR; an empty separator changes nothing, and
  // inserted breaks are never scanned again.
  std::string ReplaceLineSeparators(const std::string& text) const;
  // A hint below the cursor after the application's hint pause, hidden after its hide pause.
  void ScheduleHint(const std::string& text);
  void ShowHintAtCursor(TObject* = nullptr);
  void HideHint();
  // Pixels from the cursor's hot spot down to the lowest visible row of its picture.
  static int32_t GetCursorHeight();
  TskSkinHintWindow* OwnHintWindow() const { return FOwnHintWindow.get(); }

  std::string PendingHintText;
  std::string HintTitle;
  int32_t HintImageIndex = 0;
  TCustomImageList* HintImageList() const { return FHintImageList; }
  void SetHintImageList(TCustomImageList* value) { SetReference(FHintImageList, value); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void AppShowHint(std::string& hintStr, bool& canShow, THintInfo& info);
  void HintDelayTimerTick(TObject*);
  void ClearTitle();
  TskSkinData* FSkinData = nullptr;
  TCustomImageList* FHintImageList = nullptr;
  bool FActive = true;
  TFont FDefaultFont;
  std::unique_ptr<TskSkinHintWindow> FOwnHintWindow;
  std::unique_ptr<TTimer> FHintDelayTimer;
};

void RegisterSkinHintClasses();
