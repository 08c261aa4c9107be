// The skinned tree and list views: class library views whose scroll state skinned bars show.
#pragma once

#include <cstdint>

#include "platform/classlib/ComCtrls.h"
#include "skin/skSkinCtrls/skSkinControl.h"

class TskSkinScrollBar;

// What both skinned views add to their class library view: the skin's font and colours from the
// description named SkinDataName, no border and no scroll bars of their own, and the skinned bars
// beside them that show their scroll state, hidden and shown with them.
template <class View>
class TskSkinView : public View, public TskSkinnedControl {
 public:
  TskSkinData* SkinData() const override { return FSkinData; }
  std::string SkinDataName;
  int32_t SkinIndex() const { return FSkinIndex; }
  TFont* DefaultFont() { return &FDefaultFont; }
  bool UseSkinFont = true;
  TColor DefaultColor = clWindow;
  TskSkinScrollBar* VScrollBar() const { return FVScrollBar; }
  TskSkinScrollBar* HScrollBar() const { return FHScrollBar; }

  // The bars follow the view's own scroll state.
  virtual void SyncScrollBars() = 0;

 protected:
  TskSkinView(TComponent* owner, std::string skinDataName);

  void CreateParams(TCreateParams& params) override;
  // Size, paint, keys and clicks may change the scroll state: the bars follow.
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;
  virtual void Resized();

  void SetSkinDataReference(TskSkinData* value) { this->SetReference(FSkinData, value); }
  void SetVScrollBarReference(TskSkinScrollBar* value) { this->SetReference(FVScrollBar, value); }
  void SetHScrollBarReference(TskSkinScrollBar* value) { this->SetReference(FHScrollBar, value); }
  // Looks the description up again and takes its font and colours (the defaults without one).
  void ApplyLook();
  // Shows the bars anew and has their parent place them again.
  void ShowBarsAnew();
  void ForgetSkinIndex() { FSkinIndex = -1; }
  // While a change of the view's own making runs, the messages it causes leave the bars alone.
  bool SyncingBars() const { return FSyncing; }
  template <class F>
  void WhileSyncingBars(F&& change) {
    FSyncing = true;
    change();
    FSyncing = false;
  }

 private:
  bool FSyncing = false;
  TskSkinData* FSkinData = nullptr;
  int32_t FSkinIndex = -1;
  TFont FDefaultFont;
  TskSkinScrollBar *FVScrollBar = nullptr, *FHScrollBar = nullptr;
};

extern template class TskSkinView<TCustomTreeView>;
extern template class TskSkinView<TCustomListView>;

// The class library's tree view with the skin's font and colours ("treeview").
class TskSkinCustomTreeView : public TskSkinView<TCustomTreeView> {
 public:
  CLASS_INFO(TskSkinCustomTreeView, TCustomTreeView)
  explicit TskSkinCustomTreeView(TComponent* owner);
  ~TskSkinCustomTreeView() override;

  void SetSkinData(TskSkinData* value) { SetSkinDataReference(value); }
  void SetVScrollBar(TskSkinScrollBar* value) { SetVScrollBarReference(value); }
  void SetHScrollBar(TskSkinScrollBar* value) { SetHScrollBarReference(value); }

  // The tree keeps the description's font and colours only.
  void PrepareSkinChange() override { ForgetSkinIndex(); }
  // Looks the description up again, takes its font and colours, and shows the bars anew.
  void ApplySkinChange() override;
  void SyncScrollBars() override;

 protected:
  void Loaded() override;
  void Change(TTreeNode* node) override;
};

// The class library's list view with the skin's font and colours ("listview"), driving the
// skinned bars per view style and scrolling when they move. Its column header ("SysHeader32",
// taken over when it is made) is 25 pixels wider than asked, so that no bare end shows, and its
// sections are painted from a button description.
class TskSkinCustomListView : public TskSkinView<TCustomListView> {
 public:
  CLASS_INFO(TskSkinCustomListView, TCustomListView)
  explicit TskSkinCustomListView(TComponent* owner);
  ~TskSkinCustomListView() override;

  // Applies the skin at once when it holds one (outside the designer).
  void SetSkinData(TskSkinData* value);
  std::string HeaderSkinDataName = "resizetoolbutton";
  void SetDefaultFont(TFont* value);
  void SetVScrollBar(TskSkinScrollBar* value);
  void SetHScrollBar(TskSkinScrollBar* value);
  // The subclassed column header, nullptr when none.
  HWND HeaderWindow() const { return FHeader; }
  // The header section under the last press (-1 none) and whether it shows pressed.
  int32_t PressedSection() const { return FPressedSection; }
  bool SectionPressed() const { return FSectionPressed; }

  // The plain header until the next look-up: the skin's picture is about to go.
  void PrepareSkinChange() override;
  void ApplySkinChange() override;
  void SyncScrollBars() override;

 protected:
  void WndProc(TMessage& message) override;
  void Dispatch(TMessage& message) override;
  void Loaded() override;
  void Change(TListItem* item, TItemChange change) override;
  // The header is repainted for its new width; the bars follow only while there are items.
  void Resized() override;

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

  bool FDividerDrag = false, FBarScrolling = false;
  int32_t FLastVPosition = 0, FLastHPosition = 0;
  HWND FHeader = nullptr;
  WNDPROC FOldHeaderProc = nullptr;
  int32_t FPressedSection = -1;
  bool FSectionPressed = false;
  // The header description's copies.
  int32_t FHeaderSkinIndex = -1;
  TskSkinFrame FHeaderFrame;
  TBitmap* FHeaderPicture = nullptr;
  TColor FHeaderFontColor = 0, FHeaderDownFontColor = 0;
  TRect FHeaderActiveSkinRect{}, FHeaderDownSkinRect{};
};
