// The skinned tree and list views: class library views whose scroll state skinned bars show.
#pragma once

#include <cstdint>

#include "platform/classlib/ComCtrls.h"
#include "skin/skSkinCtrls/skSkinControl.h"

class TskSkinScrollBar;

// The class library's tree view with the skin's font and colours ("treeview"), no border and no
// scroll bars of its own: skinned bars beside it show its scroll state instead.
class TskSkinCustomTreeView : public TCustomTreeView, public TskSkinnedControl {
 public:
  CLASS_INFO(TskSkinCustomTreeView, TCustomTreeView)
  explicit TskSkinCustomTreeView(TComponent* owner);
  ~TskSkinCustomTreeView() override;

  TskSkinData* SkinData() const override { return FSkinData; }
  void SetSkinData(TskSkinData* value) { SetReference(FSkinData, value); }
  std::string SkinDataName = "treeview";
  int32_t SkinIndex() const { return FSkinIndex; }
  TFont* DefaultFont() { return &FDefaultFont; }
  bool UseSkinFont = true;
  TColor DefaultColor = clWindow;
  TskSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  void SetVScrollBar(TskSkinScrollBar* value) { SetReference(FVScrollBar, value); }
  TskSkinScrollBar* HScrollBar() const { return FHScrollBar; }
  void SetHScrollBar(TskSkinScrollBar* value) { SetReference(FHScrollBar, value); }

  // The tree keeps the description's font and colours only.
  void PrepareSkinChange() override { FSkinIndex = -1; }
  // Looks the description up again, takes its font and colours, and shows the bars anew.
  void ApplySkinChange() override;
  // The bars follow the tree's own scroll state.
  void SyncScrollBars();

 protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  void Change(TTreeNode* node) override;

 private:
  bool FSyncing = false;
  TskSkinData* FSkinData = nullptr;
  int32_t FSkinIndex = -1;
  TFont FDefaultFont;
  TskSkinScrollBar *FVScrollBar = nullptr, *FHScrollBar = nullptr;
};

// The class library's list view with the skin's font and colours ("listview"), no border and no
// scroll bars of its own, driving skinned bars beside it per view style and scrolling when they
// move. Its column header ("SysHeader32", taken over when it is made) is 25 pixels wider than
// asked, so that no bare end shows, and its sections are painted from a button description.
class TskSkinCustomListView : public TCustomListView, public TskSkinnedControl {
 public:
  CLASS_INFO(TskSkinCustomListView, TCustomListView)
  explicit TskSkinCustomListView(TComponent* owner);
  ~TskSkinCustomListView() override;

  TskSkinData* SkinData() const override { return FSkinData; }
  // Applies the skin at once when it holds one (outside the designer).
  void SetSkinData(TskSkinData* value);
  std::string SkinDataName = "listview";
  std::string HeaderSkinDataName = "resizetoolbutton";
  int32_t SkinIndex() const { return FSkinIndex; }
  TFont* DefaultFont() { return &FDefaultFont; }
  void SetDefaultFont(TFont* value);
  bool UseSkinFont = true;
  TColor DefaultColor = clWindow;
  TskSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  void SetVScrollBar(TskSkinScrollBar* value);
  TskSkinScrollBar* HScrollBar() const { return FHScrollBar; }
  void SetHScrollBar(TskSkinScrollBar* value);
  // The subclassed column header, nullptr when none.
  HWND HeaderWindow() const { return FHeader; }
  // The header section under the last press (-1 none) and whether it shows pressed.
  int32_t PressedSection() const { return FPressedSection; }
  bool SectionPressed() const { return FSectionPressed; }

  // The plain header until the next look-up: the skin's picture is about to go.
  void PrepareSkinChange() override;
  void ApplySkinChange() override;
  void SyncScrollBars();

 protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  void Loaded() override;
  void Change(TListItem* item, TItemChange change) override;

 private:
  static LRESULT HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HeaderMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void Subclass(HWND header);
  void Unsubclass();
  void LookUpHeader();
  void PaintHeader(HDC dc);
  void PaintSection(HDC dc, int32_t index, const TRect& r, bool pressed);
  void FirstItemSize(int32_t& width, int32_t& height);
  // Shows or hides a bar; answers whether its visibility changed.
  bool ShowBar(TskSkinScrollBar* bar, bool shown);
  void VScrollChange(TObject* Sender);
  void HScrollChange(TObject* Sender);

  bool FDividerDrag = false, FSyncing = false, FBarScrolling = false;
  TskSkinData* FSkinData = nullptr;
  int32_t FSkinIndex = -1;
  TFont FDefaultFont;
  TskSkinScrollBar *FVScrollBar = nullptr, *FHScrollBar = nullptr;
  int32_t FLastVPosition = 0, FLastHPosition = 0;
  HWND FHeader = nullptr;
  WNDPROC FOldHeaderProc = nullptr;
  int32_t FPressedSection = -1;
  bool FSectionPressed = false;
  // The header description's copies.
  int32_t FHeaderSkinIndex = -1;
  TskSkinFrame FHeaderFrame;
  TBitmap* FHeaderPicture = nullptr;
  TColor FHeaderFontColor = 0, FHeaderActiveFontColor = 0, FHeaderDownFontColor = 0;
  TRect FHeaderActiveSkinRect{}, FHeaderDownSkinRect{};
};
