#include <gtest/gtest.h>

#include <vector>

#include "platform/classlib/Filer.h"
#include "platform/classlib/Forms.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skSkinData.h"
#include "tests/skin/FrameSkin.h"
#include "tests/skin/SkinFixture.h"

namespace {

class TTestForm : public TComponent {
 public:
  CLASS_INFO(TTestForm, TComponent)
  using TComponent::TComponent;
};

// Stands in for a side window of a skinned form's layered border.
class TBorderWindow : public TComponent, public TskFormFrameWindow {
 public:
  CLASS_INFO(TBorderWindow, TComponent)
  using TComponent::TComponent;
};

struct TSent {
  TComponent* Form;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  bool Empty, Changing;  // the skin source's flags when the form got the message
  int Controls;
  friend bool operator==(const TSent&, const TSent&) = default;
};

// Stands in for the platform's forms and SendMessage, and records what each form got.
class SkinSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SkinFormsAccess().Forms = [this] { return FForms; };
    SkinFormsAccess().Send = [this](TComponent* form, UINT msg, WPARAM w, LPARAM l) {
      auto* data = reinterpret_cast<TskSkinData*>(w);
      FSent.push_back(
          {form, msg, w, l, data->SkinEmpty, data->SkinChanging, static_cast<int>(data->SkinControls.size())});
    };
  }
  void TearDown() override { SkinFormsAccess() = {}; }

  std::vector<UINT> MessagesTo(TComponent* form) const {
    std::vector<UINT> msgs;
    for (const TSent& s : FSent)
      if (s.Form == form) msgs.push_back(s.Msg);
    return msgs;
  }
  std::vector<TComponent*> FormsOf(UINT msg) const {
    std::vector<TComponent*> forms;
    for (const TSent& s : FSent)
      if (s.Msg == msg) forms.push_back(s.Form);
    return forms;
  }

  // A skin list of `count` copies of the small skin.
  void FillList(TskCompressedSkinList& list, int count) {
    TTempFolder folder("skin-source");
    std::string ini = WriteSmallSkin(folder.Path());
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(static_cast<TskSkinListItem*>(list.Skins().Add())->StoredSkin().LoadFromSkinFile(ini));
  }

  std::vector<TComponent*> FForms;
  std::vector<TSent> FSent;
};

TEST_F(SkinSourceTest, ALoadTellsEveryFormInOrderAndFillsTheSkin) {
  TTestForm a(nullptr), b(nullptr);
  TBorderWindow layer(nullptr);
  FForms = {&a, &layer, &b};
  TskCompressedSkinList list(nullptr);
  FillList(list, 10);
  TskSkinData data(nullptr);
  data.SetShowLayeredBorders(false);
  FSent.clear();
  data.SetSkinList(&list);
  const std::vector<UINT> bracket = {SKM_SKINCHANGING, SKM_SKINLOADED, SKM_SKINCHANGED};
  EXPECT_EQ(MessagesTo(&a), bracket);
  EXPECT_EQ(MessagesTo(&b), bracket);
  EXPECT_TRUE(MessagesTo(&layer).empty()) << "layered border windows are left out";
  auto w = reinterpret_cast<WPARAM>(&data);
  // No description may be seen between the first two messages; the flags say where the load is.
  EXPECT_EQ(FSent[0], (TSent{&a, SKM_SKINCHANGING, w, 1000, true, true, 0}));
  EXPECT_EQ(FSent[2], (TSent{&a, SKM_SKINLOADED, w, 1000, false, true, 3}));
  EXPECT_EQ(FSent[4], (TSent{&a, SKM_SKINCHANGED, w, 1000, false, false, 3}));

  EXPECT_FALSE(data.SkinEmpty);
  EXPECT_EQ(data.SkinName, "Small");
  EXPECT_EQ(data.Picture.Width(), 32);
  EXPECT_EQ(data.InactivePicture.Width(), 0);
  EXPECT_EQ(data.Mask.Height(), 32);
  ASSERT_EQ(data.ActivePictures.size(), 2u);
  EXPECT_EQ(data.ActivePictures[0]->Width(), 16);
  EXPECT_EQ(data.ActivePictureNames.Strings(1), "layer.bmp");
  EXPECT_EQ(data.MaskName, "mask.bmp");
  EXPECT_EQ(data.SkinColors.BtnFace, clBtnFace) << "a skin without colours gives the system colours";
  EXPECT_EQ(data.LayerFrame.PictureIndex, 1);

  // Lookups are exact; an unknown type is skipped and the rest keep their order.
  ASSERT_EQ(data.SkinControls.size(), 3u);
  EXPECT_EQ(data.IndexOfControl("button"), 0);
  EXPECT_EQ(data.IndexOfControl("panel"), 1);
  EXPECT_EQ(data.IndexOfControl("Button"), -1);
  EXPECT_EQ(data.IndexOfControl("odd"), -1);
  EXPECT_EQ(data.SkinControls[2]->ClassName(), "TskDataSkinLabelControl");
  EXPECT_EQ(data.IndexOfObject("title"), 1);
  auto* close = dynamic_cast<TskDataSkinStdButton*>(data.SkinObjects[0].get());
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->Command, cmClose);

  // FORMINFO: corner points reach the client area, the mask area is the client area, and a
  // hit-test point with a zero takes its corner.
  EXPECT_EQ(data.LeftTopPoint, (TPoint{4, 10}));
  EXPECT_EQ(data.RightTopPoint, (TPoint{28, 10}));
  EXPECT_EQ(data.LeftBottomPoint, (TPoint{4, 28}));
  EXPECT_EQ(data.RightBottomPoint, (TPoint{28, 28}));
  EXPECT_EQ(data.MaskRectArea, (TRect{4, 10, 28, 28}));
  EXPECT_EQ(data.HitTestLeftTopPoint, (TPoint{2, 2}));
  EXPECT_EQ(data.BgPictureIndex, -1);
}

// The frame skin's picture is 100 x 60; its text names clientrect 4,20,96,56 and maskrectarea
// 4,3,96,56 (the mask area then takes in the client area). A damaged skin naming either far
// outside the picture keeps only the part inside it (an edge past the other one stands on it),
// so no frame strip is cut larger than the picture.
TEST_F(SkinSourceTest, FrameRectanglesOutsideThePictureAreCutToIt) {
  struct Case {
    const char* clientRect;
    const char* maskRect;
    TRect client, mask;
  } cases[] = {
      {"4,20,96,56", "4,3,96,56", {4, 20, 96, 56}, {4, 3, 96, 56}},  // the skin as it is
      {"4,20,100000,56", "4,3,96,56", {4, 20, 100, 56}, {4, 3, 100, 56}},
      {"100000,20,96,56", "4,3,96,56", {100, 20, 100, 56}, {4, 3, 100, 56}},
      {"4,100000,96,100000", "4,3,96,56", {4, 60, 96, 60}, {4, 3, 96, 60}},
      {"4,20,96,56", "4,3,100000,100000", {4, 20, 96, 56}, {4, 3, 100, 60}},
  };
  for (const Case& c : cases) {
    TTempFolder folder("damaged-frame");
    frame_skin::WriteSkin(folder.Path());
    std::string text = frame_skin::SkinText();
    text.replace(text.find("clientrect=4,20,96,56"), 21, std::string("clientrect=") + c.clientRect);
    text.replace(text.find("maskrectarea=4,3,96,56"), 22, std::string("maskrectarea=") + c.maskRect);
    WriteTextFile(folder.Path() / "frame.ini", text);
    TskCompressedStoredSkin stored(nullptr);
    ASSERT_TRUE(stored.LoadFromSkinFile((folder.Path() / "frame.ini").string()));
    TskSkinData data(nullptr);
    data.LoadCompressedSkin(stored);
    EXPECT_EQ(data.ClientRect, c.client) << c.clientRect << " " << c.maskRect;
    EXPECT_EQ(data.MaskRectArea, c.mask) << c.clientRect << " " << c.maskRect;
  }
}

// The menu window's items rectangle and the hint's client rectangle are places in their pictures
// (picture 0, 64 x 16; picture 1, 48 x 16): far outside, they keep their part inside. A font
// height of tens of thousands of pixels is held to 256.
TEST_F(SkinSourceTest, MenuAndHintPlacesStayInTheirPicturesAndFontsStayDrawable) {
  TTempFolder folder("damaged-menus");
  frame_skin::WriteSkin(folder.Path());
  std::string text = frame_skin::SkinText();
  text.replace(text.find("fontheight=12"), 13, "fontheight=30000");  // the caption object's
  text +=
      "[POPUPWINDOW]\r\nwindowpictureindex=0\r\nitemsrect=4,4,100000,12\r\n"
      "[HINTWINDOW]\r\nwindowpictureindex=1\r\nclientrect=3,100000,45,100000\r\nfontheight=100000\r\n";
  WriteTextFile(folder.Path() / "frame.ini", text);
  TskCompressedStoredSkin stored(nullptr);
  ASSERT_TRUE(stored.LoadFromSkinFile((folder.Path() / "frame.ini").string()));
  TskSkinData data(nullptr);
  data.LoadCompressedSkin(stored);
  EXPECT_EQ(data.PopupWindow.ItemsRect, (TRect{4, 4, 64, 12}));
  EXPECT_EQ(data.HintWindow.ClientRect, (TRect{3, 16, 45, 16}));
  EXPECT_EQ(data.HintWindow.FontHeight, 256);
  auto* caption =
      dynamic_cast<TskDataSkinCaption*>(data.SkinObjects[static_cast<size_t>(data.IndexOfObject("caption"))].get());
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->FontHeight, 256);
}

TEST_F(SkinSourceTest, SkinIndexLoadsOnlyANewIndexInsideTheList) {
  TTestForm a(nullptr);
  FForms = {&a};
  TskCompressedSkinList list(nullptr);
  FillList(list, 10);
  TskSkinData data(nullptr);
  data.SetSkinIndex(5);
  EXPECT_EQ(data.SkinIndex(), 5) << "without a list any value is kept";
  EXPECT_TRUE(FSent.empty());
  data.SetSkinList(&list);
  EXPECT_EQ(FSent.size(), 3u) << "assigning the list loads the item at the index";
  FSent.clear();
  data.SetSkinIndex(3);
  EXPECT_EQ(MessagesTo(&a), (std::vector<UINT>{SKM_SKINCHANGING, SKM_SKINLOADED, SKM_SKINCHANGED}));
  FSent.clear();
  for (int ignored : {3, 10, -1}) data.SetSkinIndex(ignored);
  EXPECT_TRUE(FSent.empty());
  EXPECT_EQ(data.SkinIndex(), 3);
  // An empty stored skin is not loaded and says nothing.
  list.Skins().Add();
  data.SetSkinIndex(10);
  EXPECT_TRUE(FSent.empty());
  EXPECT_FALSE(data.SkinEmpty);
}

TEST_F(SkinSourceTest, BroadcastOrderFollowsTheOwnerAndTheLayeredBorders) {
  TTestForm owner(nullptr), b(nullptr), c(nullptr);
  FForms = {&b, &owner, &c};
  TskCompressedSkinList list(nullptr);
  FillList(list, 1);  // the small skin has a layer-frame picture
  auto* data = new TskSkinData(&owner);
  data->SetShowLayeredBorders(false);
  FSent.clear();
  data->SetSkinList(&list);
  EXPECT_EQ(FormsOf(SKM_SKINLOADED), (std::vector<TComponent*>{&owner, &b, &c}));
  FSent.clear();
  data->SetShowLayeredBorders(true);
  EXPECT_EQ(FormsOf(SKM_LAYEREDBORDERSCHANGED), (std::vector<TComponent*>{&c, &owner, &b}));
  FSent.clear();
  data->SetShowLayeredBorders(true);
  data->SetSkinnableForm(true);
  EXPECT_TRUE(FSent.empty()) << "unchanged options say nothing";
}

TEST_F(SkinSourceTest, AFailedLoadEndsTheChangeWithAnEmptySkinAndReachesTheCaller) {
  TTestForm a(nullptr);
  FForms = {&a};
  TskCompressedSkinList list(nullptr);
  FillList(list, 1);
  // Item 1: a payload of a newer version; item 2: a text with a broken rectangle.
  TMemoryStream payload;
  payload.WriteValue<int32_t>(4);
  CompressStream(payload, static_cast<TskSkinListItem*>(list.Skins().Add())->StoredSkin().CompressedStream());
  TMemoryStream broken;
  broken.WriteValue<int32_t>(3);
  for (int i = 0; i < 3; ++i) broken.WriteValue<uint8_t>(1);
  broken.WriteValue<int32_t>(0);
  std::string text = "[FORMINFO]\r\nclientrect=1,2,3\r\n";
  broken.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  CompressStream(broken, static_cast<TskSkinListItem*>(list.Skins().Add())->StoredSkin().CompressedStream());

  TskSkinData data(nullptr);
  data.SetSkinList(&list);
  for (int bad : {1, 2}) {
    FSent.clear();
    EXPECT_ANY_THROW(data.SetSkinIndex(bad)) << bad;
    EXPECT_TRUE(data.SkinEmpty);
    EXPECT_FALSE(data.SkinChanging);
    EXPECT_TRUE(data.SkinControls.empty());
    EXPECT_EQ(MessagesTo(&a), (std::vector<UINT>{SKM_SKINCHANGING, SKM_SKINLOADED, SKM_SKINCHANGED}));
    EXPECT_EQ(FSent[1].Empty, true) << "forms learn that the skin is empty";
  }
  data.SetSkinIndex(0);
  EXPECT_FALSE(data.SkinEmpty) << "a good skin loads after a failed one";
}

TEST_F(SkinSourceTest, AVersionTwoPayloadSkipsItsTwoExtraPictures) {
  TMemoryStream payload;
  payload.WriteValue<int32_t>(2);
  payload.WriteValue<uint8_t>(0);
  WriteBmp(payload, SolidPicture(3, 2, 0xFF0000));
  payload.WriteValue<uint8_t>(1);
  payload.WriteValue<uint8_t>(1);
  payload.WriteValue<uint8_t>(0);
  WriteBmp(payload, SolidPicture(5, 5, 0x00FF00));
  payload.WriteValue<uint8_t>(1);
  payload.WriteValue<int32_t>(1);
  WriteBmp(payload, SolidPicture(7, 1, 0x0000FF));
  std::string text = "[VERSION]\r\nskinname=Old\r\n[SKINCONTROLS]\r\ncount=1\r\n0=b:button\r\n";
  payload.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  TskCompressedStoredSkin stored(nullptr);
  CompressStream(payload, stored.CompressedStream());

  TskSkinData data(nullptr);
  data.SetCompressedStoredSkin(&stored);
  EXPECT_FALSE(data.SkinEmpty);
  EXPECT_EQ(data.SkinName, "Old");
  EXPECT_EQ(data.Picture.Width(), 3);
  auto* red = static_cast<const uint8_t*>(data.Picture.ScanLine(1));
  EXPECT_EQ(red[2], 0xFF);
  EXPECT_EQ(red[0], 0x00);
  ASSERT_EQ(data.ActivePictures.size(), 1u);
  EXPECT_EQ(data.ActivePictures[0]->Width(), 7);
  EXPECT_EQ(data.IndexOfControl("b"), 0);
}

TEST_F(SkinSourceTest, RemovedComponentsAreForgottenAndTheSkinStays) {
  auto* owner = new TTestForm(nullptr);
  auto* list = new TskCompressedSkinList(owner);
  FillList(*list, 1);
  auto* data = new TskSkinData(owner);
  data->SetSkinList(list);
  delete list;
  EXPECT_EQ(data->SkinList(), nullptr);
  EXPECT_FALSE(data->SkinEmpty);
  delete owner;
}

}  // namespace

namespace {

// A real form of the platform that notes the skin engine's messages it gets.
class TRecordingForm : public TForm {
 public:
  CLASS_INFO(TRecordingForm, TForm)
  using TForm::TForm;
  static std::vector<std::pair<TRecordingForm*, UINT>>& Log() {
    static std::vector<std::pair<TRecordingForm*, UINT>> log;
    return log;
  }
  void WndProc(TMessage& message) override {
    if (message.Msg >= SKM_SKINCHANGING && message.Msg <= SKM_SKINCHANGED && message.LParam == 1000)
      Log().push_back({this, message.Msg});
    TForm::WndProc(message);
  }
};

TEST(SkinPlatform, FormDataWithASkinListLoadsItsFirstSkinAndTellsTheScreensForms) {
  if (!Screen) InitializeForms();
  skSkinDataInitialization();
  RegisterClasses<TRecordingForm>();
  TTempFolder folder("skin-platform");
  TskCompressedStoredSkin stored(nullptr);
  ASSERT_TRUE(stored.LoadFromSkinFile(WriteSmallSkin(folder.Path())));
  TMemoryStream package;
  stored.SaveToCompressedStream(package);
  std::string hex;
  for (int64_t i = 0; i < package.Size(); ++i)
    hex += Format("%.2X", {static_cast<const uint8_t*>(package.Memory())[i]});

  TRecordingForm other(nullptr);
  TRecordingForm main(nullptr);
  TRecordingForm::Log().clear();
  TReader::ReadRootComponent(&main,
                             "Main : TRecordingForm {\n"
                             "  List1 : TskCompressedSkinList { Skins = ( { Name = \"skSkin0\" Skin = <" +
                                 hex +
                                 "> } ) }\n"
                                 "  Data1 : TskSkinData { SkinList = &List1 }\n"
                                 "}\n");
  auto* data = dynamic_cast<TskSkinData*>(main.FindComponent("Data1"));
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->SkinEmpty);
  EXPECT_EQ(data->SkinName, "Small");
  // Before the load no skin has a layer frame: the screen's order. The small skin has one, so
  // once it is loaded the forms hear from the last to the first.
  using Entry = std::pair<TRecordingForm*, UINT>;
  EXPECT_EQ(TRecordingForm::Log(), (std::vector<Entry>{{&other, SKM_SKINCHANGING},
                                                       {&main, SKM_SKINCHANGING},
                                                       {&main, SKM_SKINLOADED},
                                                       {&other, SKM_SKINLOADED},
                                                       {&main, SKM_SKINCHANGED},
                                                       {&other, SKM_SKINCHANGED}}));
}

}  // namespace
