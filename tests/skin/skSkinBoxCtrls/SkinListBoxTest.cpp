// The skinned list box and its inner list in the plain look: row counts and bars, tab stops,
// sideways scrolling, the wheel, the empty list's ground, an item height of 0.
#include <string>
#include <vector>

#include "platform/classlib/Filer.h"
#include "platform/classlib/Menus.h"
#include "skin/skSkinBoxCtrls.h"
#include "tests/TestFiles.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

class SkinListBoxTest : public SkinControlTest {
 protected:
  TskSkinListBox* List(int items) {
    auto* list = new TskSkinListBox(Form);
    list->SetParent(Form);
    list->SetBounds(10, 10, 120, 120);
    for (int i = 0; i < items; ++i) list->Items()->Add("Item " + std::to_string(i));
    Application->ProcessMessages();
    return list;
  }
};

}  // namespace

// Plain rows are 20 high: 5 rows need 5 x 20 + 4 = 104; ten items then need a bar. With
// RowCount equal to the item count, 204 high, no bar.
TEST_F(SkinListBoxTest, RowCountSetsTheHeightAndTheBarFollows) {
  TskSkinListBox* list = List(10);
  list->SetRowCount(5);
  Application->ProcessMessages();
  EXPECT_EQ(list->Height(), 104);
  ASSERT_NE(list->VScrollBar(), nullptr);
  EXPECT_TRUE(list->VScrollBar()->Visible());
  // The bar lies inside the frame at the right: (W - 20, 1, 19, H - 2); the list ends at it.
  EXPECT_EQ(list->VScrollBar()->Left(), 100);
  EXPECT_EQ(list->ListBox()->Left() + list->ListBox()->Width(), 100);
  EXPECT_EQ(list->VScrollBar()->PageSize(), 5);
  list->SetRowCount(10);
  Application->ProcessMessages();
  EXPECT_EQ(list->Height(), 204);
  EXPECT_EQ(list->VScrollBar(), nullptr);
}

// Entries of digits are stops in pixels from the item's left edge; anything else gives 0; at
// most ten are read.
TEST_F(SkinListBoxTest, TabWidthsBecomeAbsoluteStops) {
  TStringList widths;
  for (const char* w : {"40", "x1", "120", "", "7a"}) widths.Add(w);
  EXPECT_EQ(TskListBox::TabStops(&widths), (std::vector<int>{40, 0, 120, 0, 0}));
  for (int i = 0; i < 8; ++i) widths.Add("5");
  EXPECT_EQ(TskListBox::TabStops(&widths).size(), 10u);
}

// Widening by 50 with an offset of 30 brings it to 0; narrowing by 20 raises it to 50; with an
// offset of 0 a resize changes nothing.
TEST_F(SkinListBoxTest, TheSidewaysOffsetKeepsTheItemsAgainstTheRightEdge) {
  TskSkinListBox* list = List(3);
  TskListBox* inner = list->ListBox();
  struct Case {
    int32_t Offset, WidthChange, After;
  };
  for (const Case c : {Case{30, 50, 0}, Case{30, -20, 50}, Case{0, -20, 0}}) {
    inner->HScrollOffset = c.Offset;
    inner->SetBounds(inner->Left(), inner->Top(), inner->Width() + c.WidthChange, inner->Height());
    EXPECT_EQ(inner->HScrollOffset, c.After) << c.Offset << " " << c.WidthChange;
    inner->SetBounds(inner->Left(), inner->Top(), inner->Width() - c.WidthChange, inner->Height());
  }
}

// The bar moves the list by setting its top item; the wheel scrolls the list and the bar follows.
TEST_F(SkinListBoxTest, TheBarAndTheWheelScrollTheList) {
  TskSkinListBox* list = List(30);
  ASSERT_NE(list->VScrollBar(), nullptr);
  list->VScrollBar()->SetPosition(7);
  EXPECT_EQ(list->ListBox()->TopIndex(), 7);
  list->VScrollBar()->SetPosition(0);
  SendMessage(list->ListBox()->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  const int32_t top = list->ListBox()->TopIndex();
  EXPECT_GT(top, 1) << "the list's own lines and one more";
  EXPECT_EQ(list->VScrollBar()->Position(), top);
}

// An empty plain list shows clWindow; asked to paint its client into a device context it does
// and says so; with items it leaves the request to the list box.
TEST_F(SkinListBoxTest, AnEmptyListPaintsItsGround) {
  TskSkinListBox* list = List(0);
  TskListBox* inner = list->ListBox();
  EXPECT_EQ(WindowPixel(inner, 20, 20), RgbOf(clWindow));
  TBitmap target;
  target.SetSize(inner->Width(), inner->Height());
  target.Canvas()->Brush()->SetColor(clRed);
  target.Canvas()->FillRect({0, 0, target.Width(), target.Height()});
  EXPECT_EQ(SendMessage(inner->Handle(), SKM_PAINTCLIENT, reinterpret_cast<WPARAM>(target.Canvas()->Handle()), 0x41A2),
            0x41A2);
  EXPECT_EQ(target.Canvas()->Pixels(5, 5), ColorToRGB(clWindow));
  EXPECT_EQ(SendMessage(inner->Handle(), SKM_PAINTCLIENT, 0, 0x41A2), 0x41A2);
  list->Items()->Add("one");
  EXPECT_NE(SendMessage(inner->Handle(), SKM_PAINTCLIENT, 0, 0x41A2), 0x41A2);
}

// An item height of 0 counts as 1 row pixel: painting and the bars never divide by it.
TEST_F(SkinListBoxTest, AnItemHeightOfZeroDividesNothing) {
  TskSkinListBox* list = List(5);
  list->ListBox()->SetItemHeight(0);
  EXPECT_GE(list->ListBox()->RowHeight(), 1);
  list->UpdateScrollBars();
  list->ListBox()->Repaint();
  list->SetRowCount(3);
  Application->ProcessMessages();
  SUCCEED();
}

// ---- the caption buttons

// Plain caption band 20 high: a = min(17, 20 - 3) = 17; up (W - 19, 2, W - 2, 18), down 17 to
// its left, check 17 further; a band of 15 gives a = 12: 12 wide, 11 high.
TEST_F(SkinListBoxTest, CaptionButtonsLieAtTheRightOfTheBand) {
  TskSkinListBox* list = List(3);
  list->SetCaptionMode(true);
  const int W = list->Width();
  list->CalcCaptionButtons();
  EXPECT_EQ(list->CaptionButtonRect(TskSkinListBox::kCaptionUp), (TRect{W - 19, 2, W - 2, 18}));
  EXPECT_EQ(list->CaptionButtonRect(TskSkinListBox::kCaptionDown), (TRect{W - 36, 2, W - 19, 18}));
  EXPECT_EQ(list->CaptionButtonRect(TskSkinListBox::kCaptionCheck), (TRect{W - 53, 2, W - 36, 18}));
  EXPECT_EQ(list->ListBox()->Top(), 21) << "below the band";
  list->SetDefaultCaptionHeight(15);
  list->CalcCaptionButtons();
  EXPECT_EQ(list->CaptionButtonRect(TskSkinListBox::kCaptionUp), (TRect{W - 14, 2, W - 2, 13}));
}

// The reference skin with two list boxes on the normal button's look (0,0,30,20), cut at (5,4)
// and (25,4), client (5,4,25,16): its top row is FF0000 (0..4), FF8000 (5..24), FFFF00 (25..29),
// rows 0..3. Both hold an up button in the right-top corner at (25,0,29,4); "disabledlist" also
// hides its buttons behind the disabled look's 000080 piece (90,0,98,4) laid on (21,0,29,4).
// On a 100 x 60 list (dW 70) the fitted top corners lie at x 5 and 95, the client at y 4.
class SkinListBoxCaptionSkinTest : public SkinListBoxTest {
 protected:
  void SetUp() override {
    SkinListBoxTest::SetUp();
    TTempFolder folder("listbox-skin");
    const std::string ini = reference_skin::WriteSkin(folder.Path(), false);
    std::string text = ReadTextFile(ini);
    const std::string look =
        "pictureindex=0\r\nskinrect=0,0,30,20\r\nlefttoppoint=5,4\r\nrighttoppoint=25,4\r\n"
        "leftbottompoint=5,16\r\nrightbottompoint=25,16\r\nclientrect=5,4,25,16\r\nupbuttonrect=25,0,29,4\r\n";
    const std::string count = "[SKINCONTROLS]\r\ncount=30\r\n";
    ASSERT_NE(text.find(count), std::string::npos);
    text.replace(text.find(count), count.size(),
                 "[SKINCONTROLS]\r\ncount=32\r\n30=plainlist:listbox\r\n31=disabledlist:listbox\r\n");
    text += "[plainlist]\r\n" + look + "[disabledlist]\r\n" + look +
            "disabledbuttonsrect=90,0,98,4\r\nbuttonsarea=21,0,29,4\r\n";
    WriteTextFile(ini, text);
    CaptionList = new TskCompressedSkinList(Form);
    static_cast<TskSkinListItem*>(CaptionList->Skins().Add())->StoredSkin().LoadFromSkinFile(ini);
    CaptionData = new TskSkinData(Form);
    CaptionData->SetSkinList(CaptionList);
  }
  TskSkinListBox* SkinnedList(const char* name, bool buttons) {
    auto* list = new TskSkinListBox(Form);
    list->SetParent(Form);
    list->SetSkinDataName(name);
    list->SetSkinData(CaptionData);
    list->SetShowCaptionButtons(buttons);
    list->SetBounds(10, 10, 100, 60);
    Application->ProcessMessages();
    return list;
  }
  TskCompressedSkinList* CaptionList = nullptr;
  TskSkinData* CaptionData = nullptr;
};

// With the buttons hidden the picture's buttons are covered. Without a disabled look the top
// strip (5,0)-(95,3) is stretched over (5,0)-(100 + 29 - 30 = 99, 3): FF8000 reaches x 98 in rows
// 0..2, while x 99 and row 3 keep the corner's FFFF00. With one, its 000080 lies on (91,0,99,4).
// Shown buttons leave the picture as it is.
TEST_F(SkinListBoxCaptionSkinTest, HiddenCaptionButtonsAreCoveredInTheSkin) {
  struct Case {
    const char* Name;
    bool Buttons;
    int X, Y;
    uint32_t Rgb;
  };
  const Case cases[] = {
      {"plainlist", false, 96, 0, 0xFF8000},    {"plainlist", false, 98, 2, 0xFF8000},
      {"plainlist", false, 99, 1, 0xFFFF00},    {"plainlist", false, 96, 3, 0xFFFF00},
      {"plainlist", false, 50, 1, 0xFF8000},    {"plainlist", true, 96, 1, 0xFFFF00},
      {"disabledlist", false, 91, 0, 0x000080}, {"disabledlist", false, 98, 3, 0x000080},
      {"disabledlist", false, 90, 1, 0xFF8000}, {"disabledlist", false, 99, 1, 0xFFFF00},
      {"disabledlist", true, 91, 1, 0xFF8000},  {"disabledlist", true, 96, 1, 0xFFFF00},
  };
  for (const Case& c : cases) {
    TskSkinListBox* list = SkinnedList(c.Name, c.Buttons);
    ASSERT_NE(list->SkinIndex(), -1) << c.Name;
    EXPECT_EQ(WindowPixel(list, c.X, c.Y), c.Rgb)
        << c.Name << (c.Buttons ? " with" : " without") << " buttons at " << c.X << "," << c.Y;
    delete list;
  }
}

// A held up button moves the selection first at 600 ms (500 ms, then a 100-ms tick), then every
// 100 ms, and once more on release; an assigned event replaces the move.
TEST_F(SkinListBoxTest, AHeldCaptionButtonRepeats) {
  TskSkinListBox* list = List(10);
  list->SetCaptionMode(true);
  list->SetItemIndex(8);
  Application->ProcessMessages();
  const TRect up = list->CaptionButtonRect(TskSkinListBox::kCaptionUp);
  TTestClock clock;
  PressMouse(list, up.left + 5, up.top + 5);
  EXPECT_EQ(list->ItemIndex(), 8);
  clock.Run(599);
  EXPECT_EQ(list->ItemIndex(), 8);
  clock.Run(1);
  EXPECT_EQ(list->ItemIndex(), 7);
  clock.Run(200);
  EXPECT_EQ(list->ItemIndex(), 5);
  ReleaseMouse(list, up.left + 5, up.top + 5);
  EXPECT_EQ(list->ItemIndex(), 4);
  clock.Run(300);
  EXPECT_EQ(list->ItemIndex(), 4);
  int events = 0;
  list->OnDownButtonClick = [&events](TObject*) { ++events; };
  const TRect down = list->CaptionButtonRect(TskSkinListBox::kCaptionDown);
  PressMouse(list, down.left + 5, down.top + 5);
  clock.Run(700);
  ReleaseMouse(list, down.left + 5, down.top + 5);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(list->ItemIndex(), 4);
}

// Items added one by one to a list on a shown form: the item that first needs the bar makes it,
// and the layout and repaint that making it causes run an update of their own, which may take
// the bar away again before the first update has set its range.
TEST_F(SkinListBoxTest, ItemsAddedOneByOneOnAShownFormBringTheBarSafely) {
  Form->Show();
  auto* list = new TskSkinListBox(Form);
  list->SetParent(Form);
  list->SetBounds(0, 0, 200, 300);
  for (int i = 0; i < 100; ++i) list->Items()->Add("Item number " + std::to_string(i));
  list->UpdateScrollBars();
  Application->ProcessMessages();
  list->SetTopIndex(50);
  Application->ProcessMessages();
  EXPECT_EQ(list->ListBox()->TopIndex(), 50);
  ASSERT_NE(list->VScrollBar(), nullptr);
  EXPECT_EQ(list->VScrollBar()->Position(), 50);
}

// ---- the forwarded properties and events

namespace {

// A form whose handlers log what the list boxes report, each entry starting with the sender's
// name. The handlers are methods, so that the form data written back names them.
class TListEventForm : public TForm {
 public:
  CLASS_INFO(TListEventForm, TForm)
  using TForm::TForm;
  std::vector<std::string> Log;

  void StartDrag(TObject* s, TDragObject*&) { Log.push_back(Name(s) + ": start"); }
  void DragOver(TObject* s, TObject* source, int, int, TDragState state, bool& accept) {
    static const char* const states[] = {"enter", "leave", "move"};
    Log.push_back(Name(s) + ": " + states[state] + " from " + Name(source));
    accept = source != s;  // no drop onto itself
  }
  void DragDrop(TObject* s, TObject* source, int, int) { Log.push_back(Name(s) + ": drop from " + Name(source)); }
  void EndDrag(TObject* s, TObject* target, int, int) {
    Log.push_back(Name(s) + ": end on " + (target ? Name(target) : "nothing"));
  }
  void KeyPress(TObject* s, char& key) { Log.push_back(Name(s) + ": key " + key); }

  void RegisterHandlers(THandlerTable& t) override {
    t.Add("StartDrag", TStartDragEvent::Bind<&TListEventForm::StartDrag>(this));
    t.Add("DragOver", TDragOverEvent::Bind<&TListEventForm::DragOver>(this));
    t.Add("DragDrop", TDragDropEvent::Bind<&TListEventForm::DragDrop>(this));
    t.Add("EndDrag", TEndDragEvent::Bind<&TListEventForm::EndDrag>(this));
    t.Add("KeyPress", TKeyPressEvent::Bind<&TListEventForm::KeyPress>(this));
  }

 private:
  // The inner lists are named by their skinned list box.
  static std::string Name(TObject* o) {
    auto* c = static_cast<TComponent*>(o);
    if (auto* inner = dynamic_cast<TskListBox*>(c)) return inner->SkinListBox->Name() + ".ListBox";
    return c->Name();
  }
};

const char* kForwardingForm = R"(Root : TListEventForm {
  Pop : TPopupMenu { }
  A : TskSkinListBox {
    Left = 10 Top = 10 Width = 120 Height = 120
    Items = "b\na\nc" Sorted = True AutoComplete = False
    ListBoxFont.Name = "Courier New" ListBoxTabStop = False ListBoxDragMode = dmAutomatic
    ListBoxDragKind = dkDrag ListBoxDragCursor = -21 ListBoxPopupMenu = &Pop TabWidths = "40"
    OnListBoxStartDrag = @StartDrag OnListBoxEndDrag = @EndDrag OnListBoxDragOver = @DragOver
    OnListBoxKeyPress = @KeyPress
  }
  B : TskSkinListBox {
    Left = 160 Top = 10 Width = 120 Height = 120
    Items = "x\ny\nz" MultiSelect = True ExtandedSelect = False
    OnListBoxDragOver = @DragOver OnListBoxDragDrop = @DragDrop OnListBoxKeyPress = @KeyPress
  }
}
)";

}  // namespace

// Each forwarded property of the skinned list box is the inner list's, read from form data and
// written back the same.
TEST_F(SkinListBoxTest, TheForwardedPropertiesAreTheInnerListsOwn) {
  RegisterSkinCtrlsClasses();
  RegisterClasses<TPopupMenu>();
  auto* form = new TListEventForm(Application);
  TReader::ReadRootComponent(form, kForwardingForm);
  auto* a = static_cast<TskSkinListBox*>(form->FindComponent("A"));
  auto* b = static_cast<TskSkinListBox*>(form->FindComponent("B"));
  ASSERT_TRUE(a && b);
  TskListBox* inner = a->ListBox();
  struct Case {
    const char* Property;
    bool Reached;
  };
  const Case cases[] = {
      {"Items, sorted", inner->Items()->Count() == 3 && inner->Items()->Strings(0) == "a" && inner->Sorted()},
      {"MultiSelect", b->ListBox()->MultiSelect() && !inner->MultiSelect()},
      {"ExtandedSelect", !b->ListBox()->ExtendedSelect() && inner->ExtendedSelect()},
      {"AutoComplete", !inner->AutoComplete() && b->ListBox()->AutoComplete()},
      {"ListBoxFont", inner->Font()->Name() == "Courier New"},
      {"ListBoxTabStop", !inner->TabStop()},
      {"ListBoxDragMode", inner->DragMode() == dmAutomatic},
      {"ListBoxDragKind", inner->DragKind() == dkDrag},
      {"ListBoxDragCursor", inner->DragCursor == crHandPoint},
      {"ListBoxPopupMenu", inner->PopupMenu() == form->FindComponent("Pop")},
      {"TabWidths", a->TabWidths()->Count() == 1 && a->TabWidths()->Strings(0) == "40"},
      {"OnListBoxStartDrag", static_cast<bool>(inner->OnStartDrag)},
      {"OnListBoxEndDrag", static_cast<bool>(inner->OnEndDrag)},
      {"OnListBoxDragOver", static_cast<bool>(inner->OnDragOver)},
      {"OnListBoxDragDrop", static_cast<bool>(b->ListBox()->OnDragDrop)},
      {"OnListBoxKeyPress", static_cast<bool>(a->OnListBoxKeyPress)},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.Reached) << c.Property;
  const std::string written = TWriter::WriteRootComponent(form);
  for (const char* p : {"ListBoxDragMode = dmAutomatic", "OnListBoxDragOver = @DragOver", "AutoComplete = False",
                        "OnListBoxDragDrop = @DragDrop", "OnListBoxKeyPress = @KeyPress"})
    EXPECT_NE(written.find(p), std::string::npos) << p << " in\n" << written;
  delete form;
  auto* again = new TListEventForm(Application);
  TReader::ReadRootComponent(again, written);
  EXPECT_EQ(TWriter::WriteRootComponent(again), written);
  delete again;
  // The inner list is never docked: dkDock is refused as the list's own DragKind would refuse it.
  auto* docked = new TListEventForm(Application);
  try {
    TReader::ReadRootComponent(docked, "Root : TListEventForm { D : TskSkinListBox { ListBoxDragKind = dkDock } }");
    ADD_FAILURE() << "dkDock was read";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("Docking is not supported"), std::string::npos) << e.Message();
  }
  delete docked;
}

// Dragging A's inner list (dmAutomatic and dkDrag: the press starts a drag and drop) over B's and dropping it
// there: the drag events are the inner lists' own, and their handlers hear them with the inner
// lists as senders. Then the keys: A's list does not search (AutoComplete off), B's finds y, and
// both report the key through OnListBoxKeyPress with the skinned list box as sender.
TEST_F(SkinListBoxTest, TheDragAndKeyEventsComeFromTheInnerList) {
  RegisterSkinCtrlsClasses();
  RegisterClasses<TPopupMenu>();
  auto* form = new TListEventForm(Application);
  TReader::ReadRootComponent(form, kForwardingForm);
  form->SetBounds(40, 40, 400, 300);
  form->Show();
  Application->ProcessMessages();
  auto* a = static_cast<TskSkinListBox*>(form->FindComponent("A"));
  auto* b = static_cast<TskSkinListBox*>(form->FindComponent("B"));
  PressMouse(a->ListBox(), 20, 10);
  MoveMouse(a->ListBox(), 30, 15);
  MoveMouse(b->ListBox(), 20, 10);
  MoveMouse(b->ListBox(), 25, 12);
  ReleaseMouse(b->ListBox(), 25, 12);
  const std::vector<std::string> dragged = {
      "A.ListBox: start",
      "A.ListBox: enter from A.ListBox",
      "A.ListBox: move from A.ListBox",
      "A.ListBox: leave from A.ListBox",
      "B.ListBox: enter from A.ListBox",
      "B.ListBox: move from A.ListBox",
      "B.ListBox: drop from A.ListBox",
      "A.ListBox: end on B.ListBox",
  };
  EXPECT_EQ(form->Log, dragged);
  EXPECT_FALSE(a->ListBox()->Dragging());

  form->Log.clear();
  a->ListBox()->SetItemIndex(-1);
  for (auto [list, key] : {std::pair{a, 'b'}, std::pair{b, 'y'}}) {
    list->ListBox()->SetFocus();
    Application->ProcessMessages();
    DeliverKeyInput(key - 'a' + 'A', true, static_cast<uint8_t>(key));
    DeliverKeyInput(key - 'a' + 'A', false);
    Application->ProcessMessages();
  }
  EXPECT_EQ(form->Log, (std::vector<std::string>{"A: key b", "B: key y"}));
  EXPECT_EQ(a->ItemIndex(), -1) << "no search without AutoComplete";
  EXPECT_EQ(b->ItemIndex(), 1) << "x, y, z: y is found";
  delete form;
}
