/*
 * Checks the text format for component trees: parsing it, filling live objects from it, writing
 * them back and reporting damaged data. The test classes publish their members through static
 * property tables or DefineProperties, and TReader and TWriter move values between those and the
 * text. ParseFormData is called directly where the parsed data or a syntax error is enough. The
 * fixture registers the classes that the text may name before each test. The last tests do the
 * same for a bitmap held as a property.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/classlib/Bitmap.h"
#include "platform/classlib/Filer.h"

namespace {

// A plain persistent object inside a control, with no name or owner of its own; the text reaches
// its members by dotted names such as Font.Height.
class TTestFont : public TPersistent {
 public:
  CLASS_INFO(TTestFont, TPersistent)
  PUBLISHED_PROPERTIES()
  std::string Name = "Arial";
  // Has to equal the default in the property table. Values at their default are not written, so
  // with another start value here a written form would read back differently.
  int32_t Height = -11;
};

class TTestItem : public TCollectionItem {
 public:
  CLASS_INFO(TTestItem, TCollectionItem)
  PUBLISHED_PROPERTIES()
  using TCollectionItem::TCollectionItem;
  std::string Caption;
  std::vector<uint8_t> Data;

 protected:
  // Data is not in the property table; it travels as a raw block through these two callbacks.
  void DefineProperties(TFiler* filer) override {
    filer->DefineBinaryProperty(
        "Data",
        [this](TStream& s) {
          // The stream holds exactly this block, so its size is the length of the data and no
          // count is stored in front. The empty checks avoid taking the address of, or moving,
          // zero bytes.
          Data.resize(static_cast<size_t>(s.Size()));
          if (!Data.empty()) s.ReadBuffer(Data.data(), static_cast<int32_t>(Data.size()));
        },
        [this](TStream& s) {
          if (!Data.empty()) s.WriteBuffer(Data.data(), static_cast<int32_t>(Data.size()));
        },
        true);
  }
};

// The order has to match the name list given for Align in the property table, since the names
// there stand for 0, 1, 2 and 3.
enum TTestAlign { alNone, alTop, alBottom, alClient };
// These are bit positions, not masks: [akLeft, akRight] is 1 + 4 = 5, and the default of 3 is
// akLeft with akTop. The name list in the table has to keep this order.
enum TTestAnchor { akLeft, akTop, akRight, akBottom };

// Has a property of every kind the table offers, so that one form text can exercise them all. The
// start values of its fields repeat the defaults in the table.
class TTestControl : public TComponent {
 public:
  CLASS_INFO(TTestControl, TComponent)
  PUBLISHED_PROPERTIES()
  explicit TTestControl(TComponent* owner) : TComponent(owner), Items(CollectionItemClass<TTestItem>()) {}
  int32_t Left() const { return FLeft; }
  void SetLeft(int32_t v) { FLeft = v; }
  double Ratio = 1.0;
  bool Visible = true;
  int Align = alNone;
  uint32_t Anchors = (1u << akLeft) | (1u << akTop);
  std::string Caption;
  TTestControl* Buddy = nullptr;
  TTestFont Font;
  TCollection Items;
  TNotifyEvent OnClick;
  // Kept apart from the owner: the parent follows the nesting in the text, while the owner is the
  // form for all of them.
  TComponent* Parent = nullptr;
  int LoadedCalls = 0;
  // Starts as true, so the later check passes only if Loaded ran and found csReading already
  // cleared.
  bool ReadingWhenLoaded = true;
  void SetParentComponent(TComponent* parent) override { Parent = parent; }
  TComponent* GetParentComponent() const override { return Parent; }
  void Loaded() override {
    // The base class goes first, so the state recorded below is the one it leaves behind.
    TComponent::Loaded();
    ++LoadedCalls;
    ReadingWhenLoaded = ComponentState().Contains(csReading);
  }

 private:
  int32_t FLeft = 0;
};

class TTestForm : public TTestControl {
 public:
  CLASS_INFO(TTestForm, TTestControl)
  using TTestControl::TTestControl;
  int Clicks = 0;
  void ButtonClick(TObject*) { ++Clicks; }
  void FormCreate(TObject*) {}
  // The text names handlers as strings, so each one has to be entered here under the name used
  // after '@'. A name that is not entered is a read error.
  void RegisterHandlers(THandlerTable& t) override {
    t.Add("ButtonClick", TNotifyEvent::Bind<&TTestForm::ButtonClick>(this));
    t.Add("FormCreate", TNotifyEvent::Bind<&TTestForm::FormCreate>(this));
  }
};

}  // namespace

const TPropertyTable& TTestFont::StaticProperties() {
  // Built once, on first use, starting from the parent's table so that inherited properties stay
  // available. The other tables here follow the same pattern.
  static const TPropertyTable table = TPropertyTable(&TPersistent::StaticProperties())
                                          .String<TTestFont>("Name", &TTestFont::Name, &TTestFont::Name)
                                          .Integer<TTestFont>("Height", &TTestFont::Height, &TTestFont::Height, -11);
  return table;
}

const TPropertyTable& TTestItem::StaticProperties() {
  static const TPropertyTable table = TPropertyTable(&TCollectionItem::StaticProperties())
                                          .String<TTestItem>("Caption", &TTestItem::Caption, &TTestItem::Caption);
  return table;
}

const TPropertyTable& TTestControl::StaticProperties() {
  using C = TTestControl;
  // Left goes through its getter and setter, while the plain fields are given twice, once for
  // reading and once for writing. Font and Items return the address of the member, so the reader
  // fills the existing object and does not replace it. The last argument of the simple kinds is
  // the default, which is left out when writing.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Integer<C>("Left", &C::Left, &C::SetLeft, 0)
          .Float<C>("Ratio", &C::Ratio, &C::Ratio, 1.0)
          .Boolean<C>("Visible", &C::Visible, &C::Visible, true)
          .Enum<C>("Align", &C::Align, &C::Align, {"alNone", "alTop", "alBottom", "alClient"}, alNone)
          .Set<C>("Anchors", &C::Anchors, &C::Anchors, {"akLeft", "akTop", "akRight", "akBottom"}, 3u)
          .String<C>("Caption", &C::Caption, &C::Caption)
          .Reference<C, TTestControl>("Buddy", &C::Buddy, &C::Buddy)
          .Object<C>("Font", [](C& c) { return &c.Font; })
          .Object<C>("Items", [](C& c) { return &c.Items; })
          .Event<C>("OnClick", &C::OnClick)
          .Integer<C>("Tag", &C::Tag, &C::Tag, 0);
  return table;
}

class FilerTest : public ::testing::Test {
 protected:
  // Text can only create objects of registered classes; any other class name fails with "Class ...
  // not found".
  void SetUp() override { RegisterClasses<TTestControl, TTestForm>(); }
};

namespace {
// Covers the less usual spellings too: neighbouring strings are joined into one, -$10 is
// hexadecimal for -16, and Buddy names a component that appears further down.
const char* kForm = R"(# a form with one of everything
MainForm : TTestForm {
  Left = 10
  Caption = "Main \"window\"" " 2.2"
  Font.Name = "Times New Roman"
  Font.Height = -16
  Items = (
    { Caption = "first"  Data = <0300000000000000> }
    { Caption = "second" }
  )
  Panel1 : TTestControl {
    Align = alTop
    Anchors = [akLeft, akRight]
    Ratio = 0.25
    Buddy = &Button1      # defined later: resolved after reading
    Button1 : TTestControl {
      Left = -$10
      Visible = False
      OnClick = @ButtonClick
      Tag = 7
    }
  }
}
)";
}  // namespace

TEST_F(FilerTest, FormDataBecomesALiveFormWithEveryPropertyKind) {
  TTestForm form(nullptr);
  // The root already exists and is filled in place; the components nested in the text are created
  // by the reader.
  TReader::ReadRootComponent(&form, kForm);
  EXPECT_EQ(form.Name(), "MainForm");
  EXPECT_EQ(form.Left(), 10);
  EXPECT_EQ(form.Caption, "Main \"window\" 2.2");
  EXPECT_EQ(form.Font.Name, "Times New Roman");
  EXPECT_EQ(form.Font.Height, -16);
  ASSERT_EQ(form.Items.Count(), 2);
  auto* first = static_cast<TTestItem*>(form.Items.Items(0));
  EXPECT_EQ(first->Caption, "first");
  // Two digits make a byte, so the 16 digits in the text give 8 bytes.
  EXPECT_EQ(first->Data, (std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0, 0}));

  // The form finds Button1 directly although it sits inside Panel1, because lookup goes by owner
  // and not by parent.
  auto* panel = dynamic_cast<TTestControl*>(form.FindComponent("Panel1"));
  auto* button = dynamic_cast<TTestControl*>(form.FindComponent("Button1"));
  ASSERT_TRUE(panel && button);
  EXPECT_EQ(button->Owner(), &form);  // everything belongs to the form...
  EXPECT_EQ(button->Parent, panel);   // ...and nests under its parent
  EXPECT_EQ(panel->Align, alTop);
  EXPECT_EQ(panel->Anchors, (1u << akLeft) | (1u << akRight));
  EXPECT_DOUBLE_EQ(panel->Ratio, 0.25);
  EXPECT_EQ(panel->Buddy, button);
  EXPECT_EQ(button->Left(), -16);
  EXPECT_FALSE(button->Visible);
  EXPECT_EQ(button->Tag, 7);
  ASSERT_TRUE(button->OnClick);
  // Firing the event shows that the name was bound to this very form, not merely found.
  button->OnClick(button);
  EXPECT_EQ(form.Clicks, 1);
  // Loaded has to run exactly once for the root and for each child, and only after reading is
  // over; csLoading must be gone by the end.
  for (TTestControl* c : {static_cast<TTestControl*>(&form), panel, button}) {
    EXPECT_EQ(c->LoadedCalls, 1);
    EXPECT_FALSE(c->ReadingWhenLoaded);
    EXPECT_FALSE(c->ComponentState().Contains(csLoading));
  }
}

TEST_F(FilerTest, WritingBackAndReadingAgainGivesTheSameData) {
  TTestForm form(nullptr);
  TReader::ReadRootComponent(&form, kForm);
  std::string written = TWriter::WriteRootComponent(&form);
  TTestForm again(nullptr);
  TReader::ReadRootComponent(&again, written);
  // The two written texts are compared with each other and not with kForm, whose comments, layout
  // and spelled-out values need not survive.
  EXPECT_EQ(TWriter::WriteRootComponent(&again), written);
  // And the written text holds the values, not just itself.
  auto* button = dynamic_cast<TTestControl*>(again.FindComponent("Button1"));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Left(), -16);
  EXPECT_EQ(static_cast<TTestItem*>(again.Items.Items(0))->Data.size(), 8u);
  EXPECT_EQ(written.find("Visible = True"), std::string::npos) << "defaults are not written";
}

TEST_F(FilerTest, ReferencesAcrossFormsResolveWhenTheOtherFormIsLoaded) {
  TTestForm first(nullptr);
  TReader::ReadRootComponent(&first, "FormA : TTestForm { Buddy = &FormB.Target }");
  // A reference into a form that is not loaded yet is left null and kept waiting, without an
  // error. A missing name without a form in front fails at once, as the next test shows.
  EXPECT_EQ(first.Buddy, nullptr);
  TTestForm second(nullptr);
  TReader::ReadRootComponent(&second, "FormB : TTestForm { Target : TTestControl { } }");
  // Reading the second form is what fills in the pointer in the first; nothing is called on the
  // first again.
  EXPECT_EQ(first.Buddy, second.FindComponent("Target"));
}

TEST_F(FilerTest, DamagedFormDataNamesTheLineAndTheProperty) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"F : TTestForm {\n  Left = \"x\"\n}", "Line 2: property Left: Invalid property value: an integer expected"},
      {"F : TTestForm {\n\n  Nope = 1\n}", "Line 3: property Nope: Property Nope does not exist"},
      {"F : TTestForm {\n  Align = alMiddle\n}", "Line 2: property Align: Invalid property value alMiddle"},
      {"F : TTestForm {\n  X : TUnknown { }\n}", "Line 2: Class TUnknown not found"},
      {"F : TTestForm {\n  Caption = \"open\n}", "Line 2: unterminated string"},
      {"F : TTestForm {\n  Left = 1\n", "Line 3: '}' expected before the end of the text"},
      {"F : TTestForm {\n  Buddy = &Missing\n}", "Line 2: property Buddy: Component Missing not found"},
      {"F : TTestForm {\n  OnClick = @Missing\n}", "Line 2: property OnClick: Handler Missing not found"},
      {"F : TTestForm {\n  Items = ( { Data = 5 } )\n}",
       "Line 2: property Items[0].Data: Invalid property value: binary data expected"},
      {"F : TTestForm {\n  Items = <0A1>\n}", "Line 2: odd number of hexadecimal digits"},
      {"F : TTestForm {\n  Ratio = 1,5\n}", "Line 2: identifier expected"},
      {"F : TTestForm {\n  Left = 12abc\n}", "Line 2: invalid number 12abc"},
      {"F : TCollection { }", "Line 1: form data of TCollection cannot be read into a TTestForm"},
  };
  for (const Case& c : cases) {
    // Each case gets a new form, so nothing half read by one case can affect the next.
    TTestForm form(nullptr);
    try {
      TReader::ReadRootComponent(&form, c.text);
      // Reached only when no error was thrown, which is itself a failure.
      ADD_FAILURE() << "no error for: " << c.text;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.text;
    }
  }
}

// Binary blocks: two digits a byte in either case, with spaces, commas, line ends and comments
// (even ones holding a '>') allowed between any two digits; the line of a bad digit is named.
TEST_F(FilerTest, BinaryBlocksReadTheirDigitsAcrossSpacingAndComments) {
  struct Case {
    const char* block;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"<>", {}},
      {"<0aFf>", {0x0A, 0xFF}},
      {"<0 a, F\n f>", {0x0A, 0xFF}},
      {"<7E # a comment > with a mark\n  12\n3C>", {0x7E, 0x12, 0x3C}},
  };
  for (const Case& c : cases) {
    TFormObject data = ParseFormData(std::string("F : TTestForm {\n  Data = ") + c.block + "\n  Left = 1\n}");
    ASSERT_EQ(data.Properties.size(), 2u) << c.block;
    EXPECT_EQ(data.Properties[0].Value.Bytes, c.bytes) << c.block;
    // Data starts on line 2; Left follows on the line after the block's last one.
    EXPECT_EQ(data.Properties[1].Line, 3 + static_cast<int>(std::count(c.block, c.block + strlen(c.block), '\n')))
        << c.block;
  }
  struct Damaged {
    const char* text;
    const char* message;
  } damaged[] = {
      {"F : TTestForm {\n  Data = <0A\n  0G>\n}", "Line 3: hexadecimal digit or '>' expected"},
      {"F : TTestForm {\n  Data = <0A # > only in a comment\n}", "Line 3: hexadecimal digit or '>' expected"},
      {"F : TTestForm {\n  Data = <0A", "Line 2: hexadecimal digit or '>' expected"},
  };
  for (const Damaged& d : damaged) {
    try {
      ParseFormData(d.text);
      ADD_FAILURE() << "no error for: " << d.text;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), d.message) << d.text;
    }
  }
}

TEST_F(FilerTest, NestingIsBoundedWithAClearError) {
  // 20,000 levels, far past the stack's end were they followed by recursion.
  constexpr int kDeep = 20000;
  std::string objects, items;
  for (int i = 0; i < kDeep; ++i) objects += "C" + std::to_string(i) + " : TTestControl {\n";
  objects += std::string(kDeep, '}');
  items = "F : TTestForm {\n  Items = ";
  for (int i = 0; i < kDeep; ++i) items += "( { Sub = ";
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"F : TTestForm {\n" + objects + "}", "Line 201: objects nested deeper than 200 levels"},
      {items, "Line 2: objects nested deeper than 200 levels"},
  };
  for (const Case& c : cases) {
    try {
      ParseFormData(c.text);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // 200 levels are read.
  std::string deepest;
  // F counts as a level itself, so 199 nested objects make exactly 200.
  for (int i = 0; i < 199; ++i) deepest += "C" + std::to_string(i) + " : TTestControl {\n";
  EXPECT_NO_THROW(ParseFormData("F : TTestForm {\n" + deepest + std::string(199, '}') + "}"));
}

TEST_F(FilerTest, FormsMadeTwiceUnderOneOwnerGetNumberedNames) {
  // Names have to be unique under one owner, so the name in the data is only a starting point.
  TComponent owner(nullptr);
  const char* data = "Child : TTestForm {\n  Left = 3\n}\n";
  std::vector<TTestForm*> forms;
  for (int i = 0; i < 3; ++i) {
    forms.push_back(new TTestForm(&owner));
    TReader::ReadRootComponent(forms.back(), data);
  }
  EXPECT_EQ(forms[0]->Name(), "Child");
  EXPECT_EQ(forms[1]->Name(), "Child_1");
  EXPECT_EQ(forms[2]->Name(), "Child_2");
  EXPECT_EQ(forms[2]->Left(), 3);
  // A freed name is taken again by the next one.
  delete forms[1];
  auto* again = new TTestForm(&owner);
  // With the second form gone, _1 is the lowest free number and is used before _3.
  TReader::ReadRootComponent(again, data);
  EXPECT_EQ(again->Name(), "Child_1");
}

// ---- pictures in form data

namespace {

// A root holding one picture, stored while Keep is on.
class TPictureHolder : public TComponent {
 public:
  CLASS_INFO(TPictureHolder, TComponent)
  PUBLISHED_PROPERTIES()
  using TComponent::TComponent;
  TBitmap Pic;
  // Given to the table as the condition for storing Pic, so the writer skips the picture while
  // this is false.
  bool Keep = true;
};

}  // namespace

const TPropertyTable& TPictureHolder::StaticProperties() {
  using C = TPictureHolder;
  static const TPropertyTable table = TPropertyTable(&TComponent::StaticProperties())
                                          .Object<C>(
                                              "Pic", [](C& c) { return &c.Pic; }, &C::Keep);
  return table;
}

// A 3 x 2 picture of 24 bits is a BMP file of 14 + 40 + 2 rows of 12 bytes (9 padded to 4) =
// 78 (4E) bytes: the data is that size, then the file, whose own size field says 78 again.
TEST_F(FilerTest, APictureIsStoredAsItsSizeAndItsFileAndReadBackPixelForPixel) {
  TPictureHolder holder(nullptr);
  holder.SetName("Holder");
  holder.Pic.SetPixelFormat(pf24bit);
  holder.Pic.SetSize(3, 2);
  // The colours differ in every channel and between the rows, so swapped red and blue or rows read
  // upside down would show.
  const TColor colours[2][3] = {{0x0000FF, 0x00FF00, 0xFF0000}, {0x123456, 0xFFFFFF, 0x000000}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) holder.Pic.Canvas()->SetPixels(x, y, colours[y][x]);
  // Both sizes are stored in four bytes, lowest first, which turns 78 into 4E000000.
  const std::string written = TWriter::WriteRootComponent(&holder);
  // Blocks of more than 32 bytes start on a line of their own.
  EXPECT_NE(written.find("Pic.Data = <\n    4E000000424D4E000000"), std::string::npos) << written;

  TPictureHolder again(nullptr);
  // This class is not registered, and need not be: it appears only as the root, which the test
  // makes itself.
  TReader::ReadRootComponent(&again, written);
  ASSERT_EQ(again.Pic.Width(), 3);
  ASSERT_EQ(again.Pic.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(again.Pic.Canvas()->Pixels(x, y), colours[y][x]) << x << "," << y;

  // Not stored: nothing of it is written; an empty picture writes no data either.
  holder.Keep = false;
  // Searching for "Pic." catches any part of the picture, not just its data.
  EXPECT_EQ(TWriter::WriteRootComponent(&holder).find("Pic."), std::string::npos);
  TPictureHolder empty(nullptr);
  empty.SetName("Empty");
  EXPECT_EQ(TWriter::WriteRootComponent(&empty).find("Pic."), std::string::npos);
}

// Damaged picture data is a read error at its line, and the picture read so far stays as it was.
TEST_F(FilerTest, DamagedPictureDataNamesTheLineAndTheProblem) {
  // The first four bytes give the size, lowest first, and must equal the number of bytes after
  // them: 05000000 says 5 where 2 follow. The size is unsigned, so FFFFFFFF is reported as
  // 4294967295 and not as -1. The fourth case has the right size, so it gets as far as the check
  // of the image itself.
  struct Case {
    const char* data;
    const char* message;
  } cases[] = {
      {"<4E00>", "Line 2: property Pic.Data: Bitmap data too short"},
      {"<05000000 424D>", "Line 2: property Pic.Data: Bitmap data of 2 bytes gives its size as 5"},
      {"<FFFFFFFF 424D>", "Line 2: property Pic.Data: Bitmap data of 2 bytes gives its size as 4294967295"},
      {"<02000000 5858>", "Line 2: property Pic.Data: Bitmap image is not valid"},
      {"7", "Line 2: property Pic.Data: Invalid property value: binary data expected"},
  };
  for (const Case& c : cases) {
    TPictureHolder holder(nullptr);
    // Gives the holder a picture of known size, so the width check after the error can tell
    // whether it was disturbed.
    holder.Pic.SetSize(4, 4);
    try {
      TReader::ReadRootComponent(&holder, std::string("H : TPictureHolder {\n  Pic.Data = ") + c.data + "\n}\n");
      ADD_FAILURE() << "no error for " << c.data;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.data;
    }
    EXPECT_EQ(holder.Pic.Width(), 4) << c.data;
  }
  // A size of 0 is an empty picture.
  TPictureHolder holder(nullptr);
  // Starts with a picture, so that Empty below proves the size of 0 cleared it.
  holder.Pic.SetSize(4, 4);
  TReader::ReadRootComponent(&holder, "H : TPictureHolder {\n  Pic.Data = <00000000>\n}\n");
  EXPECT_TRUE(holder.Pic.Empty());
}
