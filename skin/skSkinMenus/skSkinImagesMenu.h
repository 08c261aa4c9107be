// The images menu: a grid of image entries, button rows and header rows that opens below a
// rectangle and answers the chosen entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/Controls.h"
#include "platform/classlib/ImgList.h"
#include "skin/skSkinData.h"
#include "skin/skSkinHint.h"

class TskSkinImagesMenu;

// One entry of the grid: a cell with a picture, a full-width button row (picture and caption) or a
// header row (caption only, never selectable). ItemRect is set by the layout (client coordinates).
struct TskImagesMenuItem {
  TskImagesMenuItem() = default;
  TskImagesMenuItem(int32_t imageIndex, std::string caption, bool button = false, bool header = false,
                    std::string hint = {})
      : ImageIndex(imageIndex), Caption(std::move(caption)), Button(button), Header(header), Hint(std::move(hint)) {}
  int32_t ImageIndex = -1;
  std::string Caption;
  bool Button = false;
  bool Header = false;
  std::string Hint;
  TNotifyEvent OnClick;
  TRect ItemRect{};
};

// The grid window of an open images menu. It never activates; while open it holds the mouse
// capture and hooks the application's messages, so that any click elsewhere, a right or middle
// click, a non-client click, a system key or a loss of focus closes it.
class TskSkinImagesMenuPopupWindow : public TCustomControl {
 public:
  CLASS_INFO(TskSkinImagesMenuPopupWindow, TCustomControl)
  explicit TskSkinImagesMenuPopupWindow(TskSkinImagesMenu* menu);
  ~TskSkinImagesMenuPopupWindow() override;

  // Lays the entries out and shows the grid below R (above it when there is no room).
  void ShowAt(const TRect& R);
  void CloseWindow(bool choose);
  void LayoutSize();
  void ArrangeEntries();
  // The first selectable entry whose rectangle holds the client point (edges included), or -1.
  int32_t EntryAt(int32_t x, int32_t y) const;
  void ProcessKey(WORD key);
  void MoveVertically(int32_t step);
  void MoveLeft();
  void MoveRight();
  void DrawEntries(int32_t hot, int32_t selected, TCanvas* canvas);

  bool Skinned = false;
  TskSkinImagesMenu* Menu;
  TPoint NewLeftTopPoint{}, NewRightTopPoint{}, NewLeftBottomPoint{}, NewRightBottomPoint{};
  TRect ItemsArea{};
  TBitmap* WindowPicture = nullptr;
  TBitmap* MaskPicture = nullptr;
  int32_t HotIndex = -1, OldHotIndex = -1;
  bool MouseDownInside = false, DownOnEntry = false;

 protected:
  void CreateParams(TCreateParams& params) override;
  void Paint() override;
  void Dispatch(TMessage& message) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;

 private:
  bool IsSkinned() const;
  TskDataSkinLabelControl* LabelDescription() const;
  TskDataSkinButtonControl* ButtonDescription() const;
  void DrawEntryFrame(TCanvas* canvas, const TRect& r, bool active);
  void DrawButtonText(TCanvas* canvas, const std::string& caption, TRect r, bool active, bool hovered);
  void DrawHeaderEntry(TCanvas* canvas, const TRect& r, const std::string& caption);
  void HookAppMessages();
  void UnhookAppMessages();
  void AppMessage(MSG& msg, bool& handled);
  void SetSkinRegion();
  void HideEntryHint();
  int32_t FirstEntry() const;
  TMessageEvent FSavedOnMessage;
  bool FHooked = false;
  HRGN FRegion = nullptr;
};

// A grid of pictures from an image list, with optional button and header rows, from which the user
// picks one (ItemIndex) with the mouse or the keyboard.
class TskSkinImagesMenu : public TComponent {
 public:
  CLASS_INFO(TskSkinImagesMenu, TComponent)
  explicit TskSkinImagesMenu(TComponent* owner);
  ~TskSkinImagesMenu() override;

  std::vector<TskImagesMenuItem> Items;
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* value) { SetReference(FImages, value); }
  TskSkinData* SkinData() const { return FSkinData; }
  void SetSkinData(TskSkinData* value) { SetReference(FSkinData, value); }
  TskSkinHint* SkinHint() const { return FSkinHint; }
  void SetSkinHint(TskSkinHint* value) { SetReference(FSkinHint, value); }
  int32_t ColumnsCount() const { return FColumnsCount; }
  // 1 to 50; other values are ignored.
  void SetColumnsCount(int32_t value) {
    if (value >= 1 && value <= 50) FColumnsCount = value;
  }
  TFont* DefaultFont() { return &FDefaultFont; }
  int32_t ItemIndex = -1;
  bool ShowHints = true;
  bool UseSkinFont = true;
  bool ShowSelectedItem = true;
  bool AlphaBlend = false;
  bool AlphaBlendAnimation = false;
  uint8_t AlphaBlendValue = 200;
  TNotifyEvent OnItemClick, OnChange, OnMenuClose, OnMenuPopup;
  // One binding each for a control: the grid closed (before OnMenuClose); a chosen item changed
  // the selection (before OnChange).
  TNotifyEvent CloseNotify, SelectionChangedNotify;

  // Closes an open grid without a choice, fires OnMenuPopup and, only when Images holds an
  // image, opens below R. True when it opened.
  bool PopupAtRect(const TRect& R);
  // Frees the grid, tells of the close and, choosing, runs the chosen entry's events.
  void CloseGrid(bool choose);
  // The item at ItemIndex, or nullptr.
  const TskImagesMenuItem* GetSelectedItem() const;
  bool IsOpen() const { return FGridWindow != nullptr; }
  TskSkinImagesMenuPopupWindow* GridWindow() const { return FGridWindow.get(); }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TCustomImageList* FImages = nullptr;
  TskSkinData* FSkinData = nullptr;
  TskSkinHint* FSkinHint = nullptr;
  int32_t FColumnsCount = 1;
  TFont FDefaultFont;
  std::unique_ptr<TskSkinImagesMenuPopupWindow> FGridWindow;
  // Closed grids go only after the handler that closed them returns.
  std::unique_ptr<TskSkinImagesMenuPopupWindow> FClosedGrid;
  int32_t FOldIndex = -1;
};
