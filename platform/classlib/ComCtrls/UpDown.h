// The up-down control: a pair of arrows that step a number, shown in an associated control.
#pragma once

#include <cstdint>

#include "platform/classlib/Controls.h"

enum TUDAlignButton { udLeft, udRight };
enum TUDOrientation { udHorizontal, udVertical };
enum TUDBtnType { btNext, btPrev };
using TUDClickEvent = TEvent<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = TEvent<void(TObject* Sender, bool& AllowChange)>;

// Steps Position by Increment between Min and Max; an Associate control shows the number and
// lets the arrow keys step it.
class TUpDown : public TWinControl {
 public:
  CLASS_INFO(TUpDown, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TUpDown(TComponent* owner);
  ~TUpDown() override;

  TWinControl* Associate() const { return FAssociate; }
  void SetAssociate(TWinControl* control);
  int32_t Min() const { return FMin; }
  void SetMin(int32_t v);
  int32_t Max() const { return FMax; }
  void SetMax(int32_t v);
  int32_t Position() const;
  void SetPosition(int32_t v);
  int32_t Increment() const { return FIncrement; }
  void SetIncrement(int32_t v);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool v);
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool v);
  bool Thousands() const { return FThousands; }
  void SetThousands(bool v);
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton v);
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation v);

  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void SetRange();

  TWinControl* FAssociate = nullptr;
  int32_t FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
  bool FWrap = false, FArrowKeys = true, FThousands = true;
  TUDAlignButton FAlignButton = udRight;
  TUDOrientation FOrientation = udVertical;
};
