// Skinned hints. A TskSkinHint on the main form makes TskSkinHintWindow the application's hint
// window class, so every tooltip is drawn from the skin's hint description (or with system
// colours), optionally layered and fading in. A line separator ("@") in a hint text breaks the
// line; hints can also be shown on demand below the mouse cursor after the hint pause. Only the
// first active TskSkinHint of the main form is in charge: the window asks for it at each hint.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Forms.h"
#include "skin/skSkinData.h"

class TskSkinHint;

class TskSkinHintWindow : public THintWindow {
 public:
  CLASS_INFO(TskSkinHintWindow, THintWindow)
  explicit TskSkinHintWindow(TComponent* owner);
  ~TskSkinHintWindow() override;
  // Only the rectangle's top-left is used: the window sizes itself to the whole text.
  void ActivateHint(const TRect& rect, const std::string& hint) override;
  // The text's size plus the plain border (4) or the skin's frame around its client area.
  void CalcHintSize(TCanvas* canvas, const std::string& text, int32_t& height, int32_t& width);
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
  // The opacities the last fade went through, for those who watch it.
  int32_t FadeSteps = 0;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void Dispatch(TMessage& message) override;

 private:
  void SetHintFont(TCanvas* canvas) const;
  void SetSkinRegion();
  HRGN FRegion = nullptr;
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

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void AppShowHint(std::string& hintStr, bool& canShow, THintInfo& info);
  void HintDelayTimerTick(TObject*);
  TskSkinData* FSkinData = nullptr;
  bool FActive = true;
  TFont FDefaultFont;
  std::unique_ptr<TskSkinHintWindow> FOwnHintWindow;
  std::unique_ptr<TTimer> FHintDelayTimer;
};

void RegisterSkinHintClasses();
