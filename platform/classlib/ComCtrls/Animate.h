// The animate control: a short animation of our own drawing, played by a timer.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/classlib/Controls.h"
#include "platform/classlib/ExtCtrls.h"

enum TCommonAVI { aviNone, aviCopyFile };

// A short animation of our own drawing: with aviCopyFile a sheet flies from one folder to
// another, kFrameCount frames, one every FrameInterval milliseconds while Active.
class TAnimate : public TCustomControl {
 public:
  CLASS_INFO(TAnimate, TCustomControl)
  PUBLISHED_PROPERTIES()
  static constexpr int32_t kFrameCount = 8;
  static constexpr int32_t kFrameWidth = 272, kFrameHeight = 60;
  explicit TAnimate(TComponent* owner);
  ~TAnimate() override;

  TCommonAVI CommonAVI() const { return FCommonAVI; }
  void SetCommonAVI(TCommonAVI v);
  bool Active() const { return FActive; }
  void SetActive(bool v);
  int32_t FrameCount() const { return FCommonAVI == aviNone ? 0 : kFrameCount; }
  int32_t Frame() const { return FFrame; }
  // Shows one frame (0-based) and stops.
  void Seek(int32_t frame);
  uint32_t FrameInterval() const;
  void SetFrameInterval(uint32_t ms);

 protected:
  void Paint() override;
  void Loaded() override;

 private:
  void NextFrame(TObject*);

  TCommonAVI FCommonAVI = aviNone;
  bool FActive = false;
  int32_t FFrame = 0;
  std::unique_ptr<TTimer> FTimer;
};
