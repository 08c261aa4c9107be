// The skin chooser: its window's layout, the highlighted skin shown in the preview as the
// selection moves, what OK, Esc and the frame's close answer, and a main window that keeps its
// own skin while the preview changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "skin/skDialogs.h"
#include "skin/skSkinBoxCtrls.h"
#include "skin/skSkinData.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinChooser : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    Chooser = new TskSelectSkinDialog(Form);
    Chooser->SetSkinData(Data);
    Chooser->SetCtrlSkinData(Data);
    Chooser->SetSkinList(List);
    // The first skin with a description, listed by it; the others by their names, the third
    // a package whose compressed data is damaged.
    List->Skins().GetItem(0)->Description = "Reference";
    auto* damaged = static_cast<TskSkinListItem*>(List->Skins().Add());
    const uint8_t bytes[] = {0x78, 0xDA, 0x01, 0x02, 0x03, 0x04, 0x05};
    damaged->StoredSkin().CompressedStream().WriteBuffer(bytes, sizeof bytes);
  }
  void TearDown() override {
    Application->OnIdle = nullptr;
    SkinControlTest::TearDown();
  }
  // Runs `look` once, the first time the chooser's loop waits for input.
  void WhenShown(std::function<void(TskSelectSkinDlgForm*)> look) {
    Look = std::move(look);
    Application->OnIdle = [this](TObject*) {
      if (!Look || !Chooser->RunningForm()) return;
      auto look = std::move(Look);
      Look = nullptr;
      TskSelectSkinDlgForm* form = Chooser->RunningForm();
      look(form);
      PostMessage(form->Handle(), WM_NULL, 0, 0);  // wakes the loop's wait
    };
  }

  TskSelectSkinDialog* Chooser = nullptr;
  std::function<void(TskSelectSkinDlgForm*)> Look;
};

struct Bounds {
  int32_t left, top, width, height;
};
Bounds BoundsOf(TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }
void ExpectBounds(TControl* c, Bounds expected) {
  const Bounds b = BoundsOf(c);
  EXPECT_EQ(b.left, expected.left);
  EXPECT_EQ(b.top, expected.top);
  EXPECT_EQ(b.width, expected.width);
  EXPECT_EQ(b.height, expected.height);
}

TEST_F(SkinChooser, OpensWithTheCurrentSkinHighlightedAndPreviewed) {
  bool looked = false;
  WhenShown([&](TskSelectSkinDlgForm* form) {
    looked = true;
    // The reference skin's frame needs less than 420 x 240.
    EXPECT_EQ(form->ClientWidth(), 420);
    EXPECT_EQ(form->ClientHeight(), 240);
    EXPECT_EQ(form->Caption(), "Select skin");
    ExpectBounds(form->ListBox(), {10, 10, 170, 170});
    ExpectBounds(form->PreviewForm(), {190, 10, 220, 170});
    ExpectBounds(form->OkButton(), {260, 200, 70, 25});
    ExpectBounds(form->CancelButton(), {340, 200, 70, 25});
    EXPECT_TRUE(form->OkButton()->Default());
    EXPECT_TRUE(form->CancelButton()->Cancel);
    EXPECT_FALSE(form->PreviewForm()->Enabled());
    EXPECT_TRUE(form->PreviewForm()->Visible());
    EXPECT_EQ(form->PreviewForm()->Caption(), "Preview");
    EXPECT_EQ(form->PreviewButton()->Caption(), "Button");
    EXPECT_EQ(form->ActiveControl(), form->ListBox()->ListBox());
    ASSERT_EQ(form->ListBox()->Items()->Count(), 3);
    EXPECT_EQ(form->ListBox()->Items()->Strings(0), "Reference");
    EXPECT_EQ(form->ListBox()->Items()->Strings(1), "skSkin1");
    EXPECT_EQ(form->ListBox()->Items()->Strings(2), "skSkin2");
    EXPECT_EQ(form->ListBox()->ItemIndex(), 1);
    EXPECT_EQ(form->PreviewSkinData()->SkinIndex(), 1);
    EXPECT_EQ(form->PreviewSkinData()->SkinName, "Reference B");
    EXPECT_TRUE(form->PreviewSkinForm()->GetFormActive());
    form->SetModalResult(mrCancel);
  });
  EXPECT_FALSE(Chooser->Execute(1));
  EXPECT_TRUE(looked);
  EXPECT_EQ(Chooser->RunningForm(), nullptr);
}

TEST_F(SkinChooser, AnswersTheSkinTakenWithOkAndNothingOtherwise) {
  struct Case {
    const char* name;
    int32_t current;
    std::vector<int> keys;
    bool close;  // the frame's close after the keys
    bool chosen;
    int32_t index;
  } cases[] = {
      {"the current skin", 0, {VK_RETURN}, false, true, 0},
      {"one down", 0, {VK_DOWN, VK_RETURN}, false, true, 1},
      {"up from the second", 1, {VK_UP, VK_RETURN}, false, true, 0},
      {"Esc", 0, {VK_DOWN, VK_ESCAPE}, false, false, -1},
      {"the frame's close", 1, {}, true, false, -1},
      // Outside the list nothing is highlighted and OK takes nothing.
      {"outside the list", 7, {VK_RETURN, VK_ESCAPE}, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int key : c.keys) Press(key);
    if (c.close) WhenShown([](TskSelectSkinDlgForm* form) { PostMessage(form->Handle(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(Chooser->Execute(c.current), c.chosen);
    EXPECT_EQ(Chooser->SelectedSkinIndex(), c.index);
  }
  // The main window's skin data changes only when the caller applies the answer.
  EXPECT_EQ(Data->SkinIndex(), 0);
}

TEST_F(SkinChooser, DownMovesThePreviewWhileTheMainWindowKeepsItsSkin) {
  const std::vector<POINT> spots = {{1, 1}, {10, 5}, {Form->Width() / 2, 8}, {2, Form->Height() / 2}};
  std::vector<uint32_t> before;
  for (POINT p : spots) before.push_back(FramePixel(Form, p.x, p.y));
  std::string previewed;
  Press(VK_DOWN);
  WhenShown([&](TskSelectSkinDlgForm* form) {
    previewed = form->PreviewSkinData()->SkinName;
    for (size_t i = 0; i < spots.size(); ++i) EXPECT_EQ(FramePixel(Form, spots[i].x, spots[i].y), before[i]) << i;
    form->SetModalResult(mrCancel);
  });
  EXPECT_FALSE(Chooser->Execute(0));
  EXPECT_EQ(previewed, "Reference B");
  EXPECT_EQ(Data->SkinName, "Reference");
}

TEST_F(SkinChooser, ADamagedSkinLeavesThePreviewPlain) {
  // Skin 2 is damaged: highlighted, the preview shows no skin, and nothing is raised.
  Press(VK_DOWN);
  WhenShown([](TskSelectSkinDlgForm* form) {
    EXPECT_EQ(form->ListBox()->ItemIndex(), 2);
    EXPECT_TRUE(form->PreviewSkinData()->SkinEmpty);
    form->SetModalResult(mrCancel);
  });
  EXPECT_FALSE(Chooser->Execute(1));
}

TEST_F(SkinChooser, WithoutAListThereIsNothingToChoose) {
  Chooser->SetSkinList(nullptr);
  EXPECT_FALSE(Chooser->Execute(0));
  EXPECT_EQ(Chooser->SelectedSkinIndex(), -1);
}

}  // namespace
