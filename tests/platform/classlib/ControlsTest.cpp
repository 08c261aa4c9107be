/*
 * Exercises controls from layout up to whole forms: alignment, anchors, inherited fonts and
 * colours, accelerators, forms read from and written to text, and window subclassing. Most tests
 * build a parent, change one thing and compare the resulting state with a table of expected
 * values. The form test goes full circle, from loading through clicks to writing and reading back.
 * The subclass tests send messages to a plain static window and tell from the answer which link of
 * the chain replied.
 */
#include <gtest/gtest.h>

#include "platform/classlib/Forms.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/StdCtrls.h"

namespace {

// Sets the forms library up and tears it down around each test, so the Application and what it
// owns do not carry over into the next one.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override { InitializeForms(); }
  void TearDown() override { FinalizeForms(); }
};

// Equality and printing let a failed EXPECT_EQ show both boxes, for instance as (0,20 300x25).
struct TBox {
  int Left, Top, Width, Height;
  friend bool operator==(const TBox&, const TBox&) = default;
  friend std::ostream& operator<<(std::ostream& os, const TBox& b) {
    return os << "(" << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height << ")";
  }
};
TBox BoxOf(const TControl* c) { return {c->Left(), c->Top(), c->Width(), c->Height()}; }

// The parent is also the owner, so it frees the control and tests never delete the result. Size
// and alignment are set before the parent, so the control already has them when it joins the
// layout.
TControl* Child(TWinControl* parent, TAlign align, int width, int height) {
  auto* c = new TGraphicControl(parent);
  c->SetBounds(0, 0, width, height);
  c->SetAlign(align);
  c->SetParent(parent);
  return c;
}

}  // namespace

TEST_F(ControlsTest, AlignmentFillsTopBottomLeftRightThenClientInCreationOrderWithinConstraints) {
  TWinControl parent(nullptr);
  parent.SetBounds(0, 0, 300, 200);
  TControl* top1 = Child(&parent, alTop, 10, 20);
  TControl* left1 = Child(&parent, alLeft, 30, 10);
  TControl* bottom1 = Child(&parent, alBottom, 10, 10);
  TControl* top2 = Child(&parent, alTop, 10, 15);  // after left1, yet the top band comes first
  top2->Constraints()->MinHeight = 25;
  // Asks for less than the minimum of 25 set just above. The expected boxes below show 25 winning.
  top2->SetHeight(15);
  TControl* right1 = Child(&parent, alRight, 40, 10);
  TControl* client = Child(&parent, alClient, 10, 10);
  client->Constraints()->MaxWidth = 100;
  parent.Realign();

  struct Case {
    const char* Name;
    TControl* Control;
    TBox At300x200, At400x300;
  };
  // At 300x200 the top band takes 20 + 25 = 45 and the bottom 10, leaving 200 - 45 - 10 = 145 for
  // the sides and the client. Between left1 and right1 lie 260 - 30 = 230 pixels, but MaxWidth
  // holds the client to 100, placed against left1.
  const Case cases[] = {
      {"top1", top1, {0, 0, 300, 20}, {0, 0, 400, 20}},
      {"top2", top2, {0, 20, 300, 25}, {0, 20, 400, 25}},
      {"bottom1", bottom1, {0, 190, 300, 10}, {0, 290, 400, 10}},
      {"left1", left1, {0, 45, 30, 145}, {0, 45, 30, 245}},
      {"right1", right1, {260, 45, 40, 145}, {360, 45, 40, 245}},
      {"client", client, {30, 45, 100, 145}, {30, 45, 100, 245}},
  };
  for (const Case& c : cases) EXPECT_EQ(BoxOf(c.Control), c.At300x200) << c.Name;
  parent.SetBounds(0, 0, 400, 300);
  for (const Case& c : cases) EXPECT_EQ(BoxOf(c.Control), c.At400x300) << c.Name;

  // No Realign is called here, so hiding alone must lay the others out again. top2 moves up to 0
  // and left1 gains its 20 pixels: 300 - 25 - 10 = 265.
  top1->Hide();  // a hidden control takes no room
  EXPECT_EQ(BoxOf(top2), (TBox{0, 0, 400, 25}));
  EXPECT_EQ(BoxOf(left1), (TBox{0, 25, 30, 265}));
}

TEST_F(ControlsTest, AnchorsKeepDistancesToTheEdgesTheyName) {
  TWinControl parent(nullptr);
  parent.SetBounds(0, 0, 300, 200);
  struct Case {
    TAnchors Anchors;
    TBox After;
  };
  // The parent grows by 100 each way. A control tied only to the right and bottom edges moves by
  // 100, from 250,150 to 350,250. One tied to two opposite edges stretches instead, from 20 to 120
  // wide or from 10 to 110 high.
  const Case cases[] = {
      {kDefaultAnchors, {250, 150, 20, 10}},
      {AnchorBit(akRight) | AnchorBit(akBottom), {350, 250, 20, 10}},
      {AnchorBit(akLeft) | AnchorBit(akRight) | AnchorBit(akTop), {250, 150, 120, 10}},
      {AnchorBit(akLeft) | AnchorBit(akTop) | AnchorBit(akBottom), {250, 150, 20, 110}},
  };
  std::vector<TControl*> controls;
  for (const Case& c : cases) {
    TControl* control = Child(&parent, alNone, 20, 10);
    control->SetBounds(250, 150, 20, 10);
    control->SetAnchors(c.Anchors);
    controls.push_back(control);
  }
  parent.SetBounds(0, 0, 400, 300);
  for (size_t i = 0; i < controls.size(); ++i) EXPECT_EQ(BoxOf(controls[i]), cases[i].After) << i;
}

TEST_F(ControlsTest, ParentFontAndColorFollowTheParentUntilSetOwn) {
  TWinControl parent(nullptr);
  auto* child = new TGraphicControl(&parent);
  child->SetParentColor(true);
  child->SetParent(&parent);
  parent.Font()->SetName("Arial");
  parent.SetColor(clRed);
  EXPECT_EQ(child->Font()->Name(), "Arial");
  EXPECT_EQ(child->Color(), clRed);
  // Changing a single attribute detaches the whole font, so the name stays at the Arial inherited
  // earlier.
  child->Font()->SetHeight(-20);  // its own font from now on
  parent.Font()->SetName("Courier New");
  EXPECT_EQ(child->Font()->Name(), "Arial");
  EXPECT_FALSE(child->ParentFont());
}

TEST(HotkeyTest, TheLetterAfterTheAmpersandIsTheAccelerator) {
  struct Case {
    const char* Caption;
    char Key;
    const char* Plain;
  };
  // A doubled ampersand stands for a literal one and gives no key, and one at the very end stays
  // in the text. The key is reported in upper case: "Save &as" gives 'A'.
  for (auto [caption, key, plain] :
       {Case{"&File", 'F', "File"}, Case{"Save &as", 'A', "Save as"}, Case{"R&&D", 0, "R&D"},
        Case{"R&&D &x", 'X', "R&D x"}, Case{"Plain", 0, "Plain"}, Case{"End&", 0, "End&"}}) {
    EXPECT_EQ(GetHotkey(caption), key) << caption;
    EXPECT_EQ(StripHotkey(caption), plain) << caption;
  }
}

namespace {

class TOtherForm : public TForm {
 public:
  CLASS_INFO(TOtherForm, TForm)
  using TForm::TForm;
};

class TLiveForm : public TForm {
 public:
  CLASS_INFO(TLiveForm, TForm)
  using TForm::TForm;
  int Created = 0, Clicks = 0, Goes = 0;
  void FormCreate(TObject*) { ++Created; }
  void ButtonClick(TObject*) { ++Clicks; }
  void ActionGoExecute(TObject*) { ++Goes; }
  // Ties each handler's name to the method of this very instance, so that text naming a handler
  // can reach it and the counts stay separate for each form.
  void RegisterHandlers(THandlerTable& t) override {
    t.Add("FormCreate", TNotifyEvent::Bind<&TLiveForm::FormCreate>(this));
    t.Add("ButtonClick", TNotifyEvent::Bind<&TLiveForm::ButtonClick>(this));
    t.Add("ActionGoExecute", TNotifyEvent::Bind<&TLiveForm::ActionGoExecute>(this));
  }
};

}  // namespace

TEST_F(ControlsTest, FormDataBecomesALiveFormWithControlsMenusActionsAndHandlers) {
  RegisterClasses<TLiveForm, TOtherForm>();
  auto* other = new TOtherForm(Application);
  other->SetName("OtherForm");
  auto* otherPopup = new TPopupMenu(other);
  otherPopup->SetName("OtherPopup");
  // Must come before the form below is created, since its button refers to a menu on this other
  // form by name.
  RegisterGlobalRoot(other);

  auto* form = TCustomForm::Create<TLiveForm>(Application);
  EXPECT_EQ(form->Created, 1);
  EXPECT_EQ(form->Caption(), "Live & well");
  EXPECT_EQ(form->BorderStyle(), bsDialog);
  EXPECT_EQ(form->BorderIcons(), 1u << biSystemMenu);
  EXPECT_EQ(form->ClientWidth(), 400);
  EXPECT_EQ(form->ClientHeight(), 300);
  EXPECT_TRUE(form->KeyPreview());
  EXPECT_EQ(form->Font()->Style(), (TFontStyles{fsBold, fsItalic}));

  auto* panel = dynamic_cast<TWinControl*>(form->FindComponent("Panel1"));
  auto* button1 = dynamic_cast<TButton*>(form->FindComponent("Button1"));
  auto* button2 = dynamic_cast<TButton*>(form->FindComponent("Button2"));
  ASSERT_TRUE(panel && button1 && button2);
  EXPECT_EQ(button1->Parent(), panel);
  EXPECT_EQ(button1->Owner(), form);
  EXPECT_EQ(BoxOf(panel), (TBox{0, 0, 400, 60}));  // aligned once loaded
  EXPECT_EQ(panel->Color(), 0x00FF8000);
  EXPECT_EQ(button1->Font()->Name(), "Arial");  // ParentFont through the panel
  EXPECT_EQ(button1->Font()->Height(), -14);
  EXPECT_EQ(button1->Anchors(), AnchorBit(akTop) | AnchorBit(akRight));
  EXPECT_TRUE(button1->ShowHint());
  EXPECT_EQ(button1->PopupMenu(), otherPopup);
  EXPECT_EQ(form->ActiveControl(), button2);
  EXPECT_EQ(button2->TabOrder(), 0);
  EXPECT_EQ(button2->Caption(), "&Go");  // from its action
  button1->Click();
  button2->Click();
  EXPECT_EQ(form->Clicks, 1);
  EXPECT_EQ(form->Goes, 1);
  EXPECT_EQ(form->ModalResult(), mrOk);

  // Compares text with text: writing the form, reading it into an empty one and writing that again
  // must change nothing. The popup menu lives on another form, so it has to be written as a path
  // through that form's name.
  std::string written = TWriter::WriteRootComponent(form);
  TLiveForm again(nullptr);
  TReader::ReadRootComponent(&again, written);
  EXPECT_EQ(TWriter::WriteRootComponent(&again), written);
  EXPECT_NE(written.find("PopupMenu = &OtherForm.OtherPopup"), std::string::npos) << written;
  UnregisterGlobalRoot(other);
}

TEST_F(ControlsTest, DamagedFormDataNamesTheLineAndTheProperty) {
  struct Case {
    const char* Text;
    const char* Expected;
  };
  const Case cases[] = {
      {"F : TForm {\n  Align = alMiddle\n}\n", "Line 2"},
      {"F : TForm {\n  Left = 1\n  Panel : TWinControl {\n    Anchors = [akLeft, akNowhere]\n  }\n}\n", "Line 4"},
      {"F : TForm {\n  Menu = &NoSuchMenu\n}\n", "NoSuchMenu"},
      {"F : TForm {\n  Button : TNoSuchButton {\n  }\n}\n", "TNoSuchButton"},
  };
  // Each case gets a new form, and ADD_FAILURE does not end the test, so one text that loads
  // without error does not hide the results of the others.
  for (const Case& c : cases) {
    TForm form(nullptr);
    try {
      TReader::ReadRootComponent(&form, c.Text);
      ADD_FAILURE() << "no error for " << c.Text;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.Message()).find(c.Expected), std::string::npos) << e.Message();
    }
  }
}

namespace {

// A method that counts WM_USER + 1 (answering 7) and hands every other message on.
struct TCounter {
  // Set by the test once the subclass exists, because the subclass takes the bound method in its
  // constructor. It must be set before any message other than WM_USER + 1 arrives, as Method
  // passes those through it.
  TWindowSubclass* Link = nullptr;
  int Seen = 0;
  LRESULT Answer = 7;
  void Method(TMessage& m) {
    if (m.Msg == WM_USER + 1) {
      ++Seen;
      m.Result = Answer;
      return;
    }
    Link->CallSaved(m);
  }
};

// The text has three characters, so a WM_GETTEXTLENGTH answer of 3 shows that the static's own
// procedure was reached. The caller destroys the window. EXPECT is used because ASSERT cannot
// stand in a function that returns a value.
HWND PlainWindow() {
  HWND h = CreateWindowEx(0, "STATIC", "abc", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(h, nullptr);
  return h;
}

}  // namespace

// Two subclasses stacked on one window: each sees the messages in turn, the saved procedure still
// answers what they hand on, and taking them off in either order leaves a working chain.
TEST_F(ControlsTest, ASubclassedWindowHandsOnAndGivesItsProcedureBack) {
  HWND h = PlainWindow();
  const auto original = GetWindowLongPtr(h, GWLP_WNDPROC);
  TCounter a, b;
  // Different answers, 7 and 9, tell which subclass replied.
  b.Answer = 9;
  auto first = std::make_unique<TWindowSubclass>(h, TEvent<void(TMessage&)>::Bind<&TCounter::Method>(&a));
  a.Link = first.get();
  EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 7);
  EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 3);  // handed on to the static's own procedure
  {
    // On top of the first: its answer wins; taken off while on top, the first is back.
    TWindowSubclass second(h, TEvent<void(TMessage&)>::Bind<&TCounter::Method>(&b));
    b.Link = &second;
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 9);
    EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 3);
  }
  EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 7);
  // Three WM_USER + 1 messages were sent so far, but the middle one stopped at `b`.
  EXPECT_EQ(a.Seen, 2);
  // Stacked again, the first taken off beneath the second: the second still reaches the static.
  auto second = std::make_unique<TWindowSubclass>(h, TEvent<void(TMessage&)>::Bind<&TCounter::Method>(&b));
  b.Link = second.get();
  first.reset();
  EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 3);
  // A window that does not know the message would also answer 0, so the final count of 2 in `b` is
  // what proves that it replied.
  b.Answer = 0;
  EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 0);
  second.reset();
  EXPECT_EQ(SendMessage(h, WM_GETTEXTLENGTH, 0, 0), 3);
  EXPECT_EQ(a.Seen, 2);
  EXPECT_EQ(b.Seen, 2);
  DestroyWindow(h);
  EXPECT_NE(original, 0);
}

// The window goes first: its subclass outlives it harmlessly, and the freed slot serves again.
TEST_F(ControlsTest, ASubclassOutlivesItsWindow) {
  TCounter a;
  for (int round = 0; round < 40; ++round) {  // more rounds than slots
    HWND h = PlainWindow();
    TWindowSubclass link(h, TEvent<void(TMessage&)>::Bind<&TCounter::Method>(&a));
    a.Link = &link;
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 0, 0), 7);
    // The window goes while `link` is still in scope, so the link's destructor runs each round
    // with no window left.
    DestroyWindow(h);
    EXPECT_EQ(link.Handle(), nullptr);
  }
  // A null window is refused at construction.
  EXPECT_THROW(TWindowSubclass(nullptr, {}), EOSError);
}
