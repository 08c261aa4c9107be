/*
 * Checks that skin descriptions, the records naming pictures, rectangles, fonts and colours for a
 * skin element, are built from the right keyword and filled from the right INI keys. A keyword
 * goes to one of two factories, one for controls and one for objects, and the description it
 * returns then reads the section that carries its own name. The INI texts give most kinds a value
 * that differs from the default, so a key landing in the wrong field shows up, while keys left out
 * pin the defaults. The last tests write a description back to its section and read records that
 * take no section name from the caller.
 */
#include <gtest/gtest.h>

#include "skin/skSkinData.h"
#include "tests/skin/SkinTestText.h"

namespace {

// The name does double duty: it becomes the description's IDName and selects the INI section to
// read. An unknown keyword gives null and nothing is read, so callers that use the result at once
// must pass a keyword from the factory's table.
std::unique_ptr<TskDataSkinControl> ReadControl(TCustomIniFile& ini, const std::string& keyword,
                                                const std::string& name) {
  auto control = CreateSkinControl(keyword, name);
  if (control) control->ReadFromIni(ini);
  return control;
}

// The object counterpart of ReadControl. The two cannot be swapped, because the factories give the
// same word different meanings: "button" is a TskDataSkinButtonControl there and a
// TskDataSkinButton here.
std::unique_ptr<TskDataSkinObject> ReadObject(TCustomIniFile& ini, const std::string& keyword,
                                              const std::string& name) {
  auto object = CreateSkinObject(keyword, name);
  if (object) object->ReadFromIni(ini);
  return object;
}

// A class added to a factory needs its row here. ClassName() is compared as text, so a keyword
// wired to a parent class fails even though the object would still convert to the expected type.
TEST(SkinDescriptions, EveryControlKeywordGivesItsClassAndUnknownWordsNone) {
  struct Case {
    const char* keyword;
    const char* className;
  } cases[] = {
      {"bevel", "TskDataSkinBevel"},
      {"stdlabel", "TskDataSkinStdLabelControl"},
      {"treeview", "TskDataSkinTreeView"},
      {"listview", "TskDataSkinListView"},
      {"richedit", "TskDataSkinRichEdit"},
      {"slider", "TskDataSkinSlider"},
      {"mainmenubar", "TskDataSkinMainMenuBar"},
      {"tab", "TskDataSkinTabControl"},
      {"grid", "TskDataSkinGridControl"},
      {"button", "TskDataSkinButtonControl"},
      {"menubutton", "TskDataSkinMenuButtonControl"},
      {"panel", "TskDataSkinPanelControl"},
      {"expanel", "TskDataSkinExPanelControl"},
      {"checkradio", "TskDataSkinCheckRadioControl"},
      {"label", "TskDataSkinLabelControl"},
      {"gauge", "TskDataSkinGaugeControl"},
      {"splitter", "TskDataSkinSplitterControl"},
      {"trackbar", "TskDataSkinTrackBarControl"},
      {"updown", "TskDataSkinUpDownControl"},
      {"controlbar", "TskDataSkinControlBar"},
      {"edit", "TskDataSkinEditControl"},
      {"memo", "TskDataSkinMemoControl"},
      {"spinedit", "TskDataSkinSpinEditControl"},
      {"listbox", "TskDataSkinListBox"},
      {"checklistbox", "TskDataSkinCheckListBox"},
      {"combobox", "TskDataSkinComboBox"},
      {"scrollbar", "TskDataSkinScrollBarControl"},
      {"scrollbox", "TskDataSkinScrollBoxControl"},
  };
  for (const Case& c : cases) {
    auto control = CreateSkinControl(c.keyword, "x");
    // An assertion rather than an expectation, since the next lines dereference the pointer.
    ASSERT_TRUE(control) << c.keyword;
    EXPECT_EQ(control->ClassName(), c.className);
    EXPECT_EQ(control->IDName, "x");
  }
  // The memo section below relies on this parent: it is read as a memo, yet its buttonrect is
  // expected to arrive too.
  EXPECT_TRUE(CreateSkinControl("memo", "m")->InheritsFrom("TskDataSkinEditControl"));
  // Near misses matter here: "Button" shows that keywords are matched with their case, and
  // "stdbutton" is a valid word, but only for the object factory.
  for (const char* word : {"Button", "", "custom", "stdbutton"}) EXPECT_FALSE(CreateSkinControl(word, "x")) << word;

  struct ObjectCase {
    const char* keyword;
    const char* className;
  } objects[] = {
      {"button", "TskDataSkinButton"},
      {"stdbutton", "TskDataSkinStdButton"},
      {"mainmenubarbutton", "TskDataSkinMainMenuBarButton"},
      {"animate", "TskDataSkinAnimate"},
      {"caption", "TskDataSkinCaption"},
      {"menuitem", "TskDataSkinMenuItem"},
      {"mainmenubaritem", "TskDataSkinMainMenuBarItem"},
      {"userobject", "TskDataUserObject"},
  };
  for (const ObjectCase& c : objects) {
    auto object = CreateSkinObject(c.keyword, "o");
    ASSERT_TRUE(object) << c.keyword;
    EXPECT_EQ(object->ClassName(), c.className);
  }
  // The trailing space is deliberate: the factory compares the word as given and does not trim it.
  EXPECT_FALSE(CreateSkinObject("caption ", "o"));
}

// One section per kind, each with a value that only a correct reader puts in the right field.
const char* kControls = R"(
[bevel1]
pictureindex=2
skinrect=1,2,3,4
lightcolor=255
[label1]
fontcolor=65280
[tree1]
bgcolor=12345
fontstyle=fsbold
[slider1]
hthumbrect=5,6,7,8
edgesize=3
[bar1]
itemsrect=0,0,100,20
menubaritem=mainmenubaritem
[tab1]
updown=hupdown
tableftoffset=4
[grid1]
fixedfontheight=11
[button1]
lefttoppoint=3,3
clientrect=3,3,20,17
stretchtype=stvert
downskinrect=0,42,60,63
[menubutton1]
trackbuttonrect=60,0,72,21
fontheight=9
[panel1]
alignment=taleftjustify
bgpictureindex=0
[expanel1]
vrestorebuttondownrect=9,9,18,18
[check1]
grayedcheckimagerect=1,1,13,13
morphkind=mkgradient
[gauge1]
vertical=1
progressanimationtimerinterval=40
[splitter1]
grippertransparent=1
[track1]
activebuttonrect=10,0,20,10
[updown1]
lefttoppoint=4,4
rightbottompoint=9,9
clientrect=2,2,8,8
downdownbuttonrect=0,20,16,30
[controlbar1]
gripoffset2=5
[edit1]
unenabledbuttonrect=1,2,3,4
[memo1]
activebgcolor=777
buttonrect=4,3,2,1
[spin1]
activedownbuttonrect=1,1,2,2
[list1]
vscrollbarname=myvbar
[checklist1]
itemcheckrect=2,2,14,14
itemrightoffset=6
[combo1]
listboxname=list1
[scroll1]
thumbminsize=12
[scrollbox1]
bgpictureindex=1
)";

// Each block reads one section of kControls and checks the keys special to that kind, together
// with some fields whose keys the section leaves out. The dynamic_cast results are used without a
// null test, so the keyword and the cast type in a block have to agree.
TEST(SkinDescriptions, EveryControlKindReadsItsOwnKeysAndTheDefaults) {
  auto ini = SkinIni(kControls);
  auto bevel = ReadControl(*ini, "bevel", "bevel1");
  auto* b = dynamic_cast<TskDataSkinBevel*>(bevel.get());
  EXPECT_EQ(b->PictureIndex, 2);
  // An absent picture index reads as -1, not 0, because 0 is a usable index: the panel section
  // below sets bgpictureindex=0 and expects 0 back.
  EXPECT_EQ(b->MaskPictureIndex, -1);
  EXPECT_EQ(b->SkinRect, (TRect{1, 2, 3, 4}));
  EXPECT_EQ(b->LightColor, 255);
  EXPECT_EQ(b->DarkColor, 0);

  auto label = ReadControl(*ini, "stdlabel", "label1");
  auto* l = dynamic_cast<TskDataSkinStdLabelControl*>(label.get());
  EXPECT_EQ(l->FontColor, 65280);
  // Colours hold red in the low byte and blue in the high one: 16711680 is 0xFF0000, so blue,
  // while the 65280 read above is 0x00FF00, green.
  EXPECT_EQ(l->ActiveFontColor, 16711680) << "blue when absent";
  EXPECT_EQ(l->FontName, "Arial");
  EXPECT_EQ(l->FontHeight, 14);

  auto tree = ReadControl(*ini, "treeview", "tree1");
  EXPECT_EQ(dynamic_cast<TskDataSkinTreeView*>(tree.get())->BgColor, 12345);
  // The section spells the style fsbold in lower case, and it becomes a set with that single
  // member.
  EXPECT_EQ(dynamic_cast<TskDataSkinTreeView*>(tree.get())->FontStyle, TFontStyles{fsBold});

  auto slider = ReadControl(*ini, "slider", "slider1");
  EXPECT_EQ(dynamic_cast<TskDataSkinSlider*>(slider.get())->HThumbRect, (TRect{5, 6, 7, 8}));
  EXPECT_EQ(dynamic_cast<TskDataSkinSlider*>(slider.get())->EdgeSize, 3);

  auto bar = ReadControl(*ini, "mainmenubar", "bar1");
  EXPECT_EQ(dynamic_cast<TskDataSkinMainMenuBar*>(bar.get())->MenuBarItemName, "mainmenubaritem");
  // A name without a key comes back empty, unlike the scroll bar names of the list box below,
  // which have defaults of their own.
  EXPECT_EQ(dynamic_cast<TskDataSkinMainMenuBar*>(bar.get())->CloseButtonName, "");

  auto tab = ReadControl(*ini, "tab", "tab1");
  EXPECT_EQ(dynamic_cast<TskDataSkinTabControl*>(tab.get())->UpDown, "hupdown");
  EXPECT_EQ(dynamic_cast<TskDataSkinTabControl*>(tab.get())->TabLeftOffset, 4);
  EXPECT_EQ(dynamic_cast<TskDataSkinTabControl*>(tab.get())->BgPictureIndex, -1);

  auto grid = ReadControl(*ini, "grid", "grid1");
  EXPECT_EQ(dynamic_cast<TskDataSkinGridControl*>(grid.get())->FixedFontHeight, 11);
  // Only the height of the fixed font is in the section. The name falls back by itself, so a
  // section may give part of a font.
  EXPECT_EQ(dynamic_cast<TskDataSkinGridControl*>(grid.get())->FixedFontName, "Arial");

  auto button = ReadControl(*ini, "button", "button1");
  auto* bc = dynamic_cast<TskDataSkinButtonControl*>(button.get());
  EXPECT_EQ(bc->LeftTopPoint, (TPoint{3, 3}));
  EXPECT_EQ(bc->ClientRect, (TRect{3, 3, 20, 17}));
  EXPECT_EQ(bc->StretchType, stVert);
  EXPECT_EQ(bc->DownSkinRect, (TRect{0, 42, 60, 63}));
  // From here on the block checks keys that [button1] does not contain. Skins that omit them
  // depend on these values, so changing a default changes how such skins look.
  EXPECT_EQ(bc->AnimateInterval, 25);
  EXPECT_EQ(bc->GlowLayerAlphaBlendValue, 255);
  EXPECT_EQ(bc->GlowLayerPictureIndex, -1);
  EXPECT_EQ(bc->FontHeight, 14);
  EXPECT_EQ(bc->FontName, "Arial");

  auto menuButton = ReadControl(*ini, "menubutton", "menubutton1");
  auto* mb = dynamic_cast<TskDataSkinMenuButtonControl*>(menuButton.get());
  EXPECT_EQ(mb->TrackButtonRect, (TRect{60, 0, 72, 21}));
  EXPECT_EQ(mb->FontHeight, 9) << "the parent's keys are read too";

  auto panel = ReadControl(*ini, "panel", "panel1");
  EXPECT_EQ(dynamic_cast<TskDataSkinPanelControl*>(panel.get())->Alignment, taLeftJustify);
  // Zero was chosen because it differs from the -1 of a missing key and would expose a reader that
  // treats 0 as absent.
  EXPECT_EQ(dynamic_cast<TskDataSkinPanelControl*>(panel.get())->BgPictureIndex, 0);

  auto expanel = ReadControl(*ini, "expanel", "expanel1");
  EXPECT_EQ(dynamic_cast<TskDataSkinExPanelControl*>(expanel.get())->VRestoreButtonDownRect, (TRect{9, 9, 18, 18}));

  auto check = ReadControl(*ini, "checkradio", "check1");
  EXPECT_EQ(dynamic_cast<TskDataSkinCheckRadioControl*>(check.get())->GrayedCheckImageRect, (TRect{1, 1, 13, 13}));
  EXPECT_EQ(dynamic_cast<TskDataSkinCheckRadioControl*>(check.get())->MorphKind, mkGradient);

  auto gauge = ReadControl(*ini, "gauge", "gauge1");
  EXPECT_TRUE(dynamic_cast<TskDataSkinGaugeControl*>(gauge.get())->Vertical);
  EXPECT_EQ(dynamic_cast<TskDataSkinGaugeControl*>(gauge.get())->ProgressAnimationTimerInterval, 40);

  auto splitter = ReadControl(*ini, "splitter", "splitter1");
  EXPECT_TRUE(dynamic_cast<TskDataSkinSplitterControl*>(splitter.get())->GripperTransparent);

  auto track = ReadControl(*ini, "trackbar", "track1");
  EXPECT_EQ(dynamic_cast<TskDataSkinTrackBarControl*>(track.get())->ActiveButtonRect, (TRect{10, 0, 20, 10}));

  auto updown = ReadControl(*ini, "updown", "updown1");
  auto* ud = dynamic_cast<TskDataSkinUpDownControl*>(updown.get());
  // The section does give these keys, with 4,4 and 9,9 and 2,2,8,8. Zeros here therefore prove
  // that the values are discarded for this kind, not merely that they were missing.
  EXPECT_EQ(ud->LeftTopPoint, (TPoint{0, 0})) << "up-down buttons have no frame";
  EXPECT_EQ(ud->RightBottomPoint, (TPoint{0, 0}));
  EXPECT_EQ(ud->ClientRect, (TRect{0, 0, 0, 0}));
  // Only the frame is dropped; the button rectangles of the same section are still read.
  EXPECT_EQ(ud->DownDownButtonRect, (TRect{0, 20, 16, 30}));

  auto controlBar = ReadControl(*ini, "controlbar", "controlbar1");
  auto* cb = dynamic_cast<TskDataSkinControlBar*>(controlBar.get());
  // Both item offsets are absent and default to 3, while gripoffset2=5 reaches its own field. A
  // mix-up between the offsets would show as a 5 in the wrong place.
  EXPECT_EQ(cb->ItemOffset1, 3);
  EXPECT_EQ(cb->ItemOffset2, 3);
  EXPECT_EQ(cb->GripOffset2, 5);

  auto edit = ReadControl(*ini, "edit", "edit1");
  EXPECT_EQ(dynamic_cast<TskDataSkinEditControl*>(edit.get())->UnenabledButtonRect, (TRect{1, 2, 3, 4}));

  auto memo = ReadControl(*ini, "memo", "memo1");
  EXPECT_EQ(dynamic_cast<TskDataSkinMemoControl*>(memo.get())->ActiveBgColor, 777);
  // The right edge (2) is less than the left (4), and the bottom (1) less than the top (3). The
  // rectangle must come back exactly as written, without its sides being swapped into order.
  EXPECT_EQ(dynamic_cast<TskDataSkinMemoControl*>(memo.get())->ButtonRect, (TRect{4, 3, 2, 1}));

  auto spin = ReadControl(*ini, "spinedit", "spin1");
  EXPECT_EQ(dynamic_cast<TskDataSkinSpinEditControl*>(spin.get())->ActiveDownButtonRect, (TRect{1, 1, 2, 2}));

  auto list = ReadControl(*ini, "listbox", "list1");
  auto* lb = dynamic_cast<TskDataSkinListBox*>(list.get());
  EXPECT_EQ(lb->VScrollBarName, "myvbar");
  // Naming one scroll bar leaves the others at their default names, so each name falls back
  // separately.
  EXPECT_EQ(lb->HScrollBarName, "hscrollbar");
  EXPECT_EQ(lb->BothHScrollBarName, "bothhscrollbar");

  auto checkList = ReadControl(*ini, "checklistbox", "checklist1");
  auto* cl = dynamic_cast<TskDataSkinCheckListBox*>(checkList.get());
  EXPECT_EQ(cl->ItemCheckRect, (TRect{2, 2, 14, 14}));
  EXPECT_EQ(cl->ItemRightOffset, 6);
  EXPECT_EQ(cl->VScrollBarName, "vscrollbar");

  auto combo = ReadControl(*ini, "combobox", "combo1");
  EXPECT_EQ(dynamic_cast<TskDataSkinComboBox*>(combo.get())->ListBoxName, "list1");

  auto scroll = ReadControl(*ini, "scrollbar", "scroll1");
  EXPECT_EQ(dynamic_cast<TskDataSkinScrollBarControl*>(scroll.get())->ThumbMinSize, 12);

  auto scrollBox = ReadControl(*ini, "scrollbox", "scrollbox1");
  EXPECT_EQ(dynamic_cast<TskDataSkinScrollBoxControl*>(scrollBox.get())->BgPictureIndex, 1);

  // A missing section is not an error: the keyword alone creates the control, and reading leaves
  // it with no picture (-1) and an empty rectangle.
  auto missing = ReadControl(*ini, "bevel", "nosuchsection");
  EXPECT_EQ(missing->PictureIndex, -1);
  EXPECT_EQ(missing->SkinRect, (TRect{0, 0, 0, 0}));
}

const char* kObjects = R"(
[max]
hint=Maximize
command=cmmaximize
skinrect=1,1,17,15
[maxsmall]
hint=maximize
command=cmmaximize
[min]
command=cmMinimize
[roll]
hint=Roll Up
command=cmrollup
[own]
hint=Maximize
command=cmmaximize
restorehint=Back
[anim]
morphing=1
hint=Minimize
command=cmminimize
[item]
checkimagerect=2,2,14,14
activeradioimagerect=3,3,3,9
radioimagerect=5,5,9,9
[user]
hint=Hello
activepictureindex=3
skinrect=4,4,8,8
[baritem]
UnenabledFontColor=4242
disableskinrsect=1,2,3,4
[caption]
reflactioncolor=99
reflectionoffset=2
[plainbutton]
disableskinrsect=1,2,3,4
)";

// Beyond plain reading, object kinds derive some fields from others and ignore some keys. The
// sections in kObjects come in contrasting sets, so compare them with each other when a check here
// fails.
TEST(SkinDescriptions, ObjectKindsApplyTheirOwnRules) {
  auto ini = SkinIni(kObjects);
  auto max = ReadObject(*ini, "stdbutton", "max");
  // No restorehint is given, so the text is derived from the hint "Maximize".
  EXPECT_EQ(dynamic_cast<TskDataSkinStdButton*>(max.get())->RestoreHint, "Restore");
  EXPECT_EQ(dynamic_cast<TskDataSkinStdButton*>(max.get())->Command, cmMaximize);
  auto maxSmall = ReadObject(*ini, "stdbutton", "maxsmall");
  // This section differs from [max] in the case of its hint and still has cmmaximize. The empty
  // result shows that the derived text depends on the exact hint, not on the command.
  EXPECT_EQ(dynamic_cast<TskDataSkinStdButton*>(maxSmall.get())->RestoreHint, "");
  auto min = ReadObject(*ini, "mainmenubarbutton", "min");
  // The section's cmMinimize, written with a capital M, is expected to give cmMinimizeToTray. The
  // cast also shows that a menu bar button can be used as a TskDataSkinStdButton.
  EXPECT_EQ(dynamic_cast<TskDataSkinStdButton*>(min.get())->Command, cmMinimizeToTray);
  auto roll = ReadObject(*ini, "stdbutton", "roll");
  EXPECT_EQ(dynamic_cast<TskDataSkinStdButton*>(roll.get())->RestoreHint, "Restore");
  auto own = ReadObject(*ini, "stdbutton", "own");
  // An explicit restorehint wins over the one that the hint "Maximize" would give.
  EXPECT_EQ(dynamic_cast<TskDataSkinStdButton*>(own.get())->RestoreHint, "Back");

  auto anim = ReadObject(*ini, "animate", "anim");
  auto* a = dynamic_cast<TskDataSkinAnimate*>(anim.get());
  // The section says morphing=1, yet the field must end up false: this kind overrides the value it
  // was given.
  EXPECT_FALSE(a->Morphing);
  EXPECT_EQ(a->CountFrames, 1);
  EXPECT_EQ(a->TimerInterval, 50);
  EXPECT_EQ(a->RestoreHint, "Restore");

  auto item = ReadObject(*ini, "menuitem", "item");
  auto* mi = dynamic_cast<TskDataSkinMenuItem*>(item.get());
  // The active check rectangle has no key at all and takes the normal 2,2,14,14. The active radio
  // rectangle is given as 3,3,3,9, whose left and right are equal; with a width of 0 it counts as
  // empty despite its height of 6, and 5,5,9,9 replaces it. The arrow has neither rectangle, so it
  // stays all zeros.
  EXPECT_EQ(mi->ActiveCheckImageRect, (TRect{2, 2, 14, 14}));
  EXPECT_EQ(mi->ActiveRadioImageRect, (TRect{5, 5, 9, 9})) << "an empty active rectangle takes the normal one";
  EXPECT_EQ(mi->ActiveArrowImageRect, (TRect{0, 0, 0, 0}));

  auto user = ReadObject(*ini, "userobject", "user");
  // The hint and activepictureindex=3 are present in [user] but must not be taken over; this kind
  // keeps its defaults for them and still reads skinrect.
  EXPECT_EQ(user->Hint, "");
  EXPECT_EQ(user->ActivePictureIndex, -1);
  EXPECT_EQ(user->GlowLayerAlphaBlendValue, 255);
  EXPECT_EQ(user->SkinRect, (TRect{4, 4, 8, 8}));

  auto barItem = ReadObject(*ini, "mainmenubaritem", "baritem");
  EXPECT_EQ(dynamic_cast<TskDataSkinMainMenuItem*>(barItem.get())->UnenabledFontColor, 4242);
  auto caption = ReadObject(*ini, "caption", "caption");
  // The key is spelt reflactioncolor in the INI text, just as DisableSkinRect below is filled from
  // disableskinrsect. These spellings are part of the format being tested, so do not tidy them in
  // kObjects.
  EXPECT_EQ(dynamic_cast<TskDataSkinCaption*>(caption.get())->ReflectionColor, 99);
  EXPECT_EQ(dynamic_cast<TskDataSkinCaption*>(caption.get())->ReflectionOffset, 2);
  EXPECT_EQ(dynamic_cast<TskDataSkinCaption*>(caption.get())->GlowSize, 3);
  auto plain = ReadObject(*ini, "button", "plainbutton");
  EXPECT_EQ(dynamic_cast<TskDataSkinButton*>(plain.get())->DisableSkinRect, (TRect{1, 2, 3, 4}));
}

// The round trip covers the value types that need conversion to text: rectangles, sets,
// enumerations, flags and colours.
TEST(SkinDescriptions, WritingASectionAndReadingItBackGivesTheSameValues) {
  auto ini = SkinIni("[b]\nunknown=1\nfontname=Tahoma\n");
  TskDataSkinButtonControl written("b");
  // Reading first gives the untouched fields their INI defaults and picks up Tahoma, which must
  // then survive because it is held in a field, while unknown=1 has no field to carry it.
  written.ReadFromIni(*ini);
  written.SkinRect = {1, 2, 30, 40};
  written.ClientRect = {3, 3, 27, 37};
  written.FontStyle = TFontStyles{fsItalic, fsUnderline};
  written.StretchType = stHorz;
  written.MorphKind = mkPush;
  written.Morphing = true;
  written.ActiveFontColor = 0x123456;
  written.WriteToIni(*ini);
  EXPECT_FALSE(ini->ValueExists("b", "unknown")) << "the section holds only the description's keys";
  // A fresh object is used so that the values compared below can only have come from the INI text.
  TskDataSkinButtonControl read("b");
  read.ReadFromIni(*ini);
  EXPECT_EQ(read.FontName, "Tahoma");
  EXPECT_EQ(read.SkinRect, written.SkinRect);
  EXPECT_EQ(read.ClientRect, written.ClientRect);
  EXPECT_EQ(read.FontStyle, written.FontStyle);
  EXPECT_EQ(read.StretchType, stHorz);
  EXPECT_EQ(read.MorphKind, mkPush);
  EXPECT_TRUE(read.Morphing);
  EXPECT_EQ(read.ActiveFontColor, 0x123456);

  // This one is filled by hand and never read, so it tests the no-frame rule on the writing side:
  // 5,5 goes in and 0,0 comes out. The empty fallback passed to ReadString tells a written zero
  // from a key that was not written.
  TskDataSkinUpDownControl updown("u");
  updown.LeftTopPoint = {5, 5};
  updown.ClientRect = {1, 1, 2, 2};
  updown.WriteToIni(*ini);
  EXPECT_EQ(ini->ReadString("u", "lefttoppoint", ""), "0,0");
  EXPECT_EQ(ini->ReadString("u", "clientrect", ""), "0,0,0,0");
}

// These records read without being given a section name, and take defaults key by key when part or
// all of a section is absent.
TEST(SkinRecords, MissingSectionsGiveDefaultsAndSystemColours) {
  auto ini = SkinIni("[SKINCOLORS]\ncbtnface=12632256\n[HINTWINDOW]\nfontheight=11\n");
  TskSkinColors colors;
  EXPECT_EQ(colors.BtnFace, 0) << "black until the first load";
  colors.ReadFromIni(*ini);
  EXPECT_EQ(colors.BtnFace, 12632256);
  // The negative defaults are system colour references, 0xFF000000 plus an index: -16777198 is
  // 0xFF000012, index 18, the button text colour. They follow the user's system colours, unlike
  // the fixed 12632256 (0xC0C0C0) read for BtnFace.
  EXPECT_EQ(colors.BtnText, -16777198);
  EXPECT_EQ(colors.BtnShadow, -16777200);
  EXPECT_EQ(colors.BtnHighlight, -16777196);
  TskDataSkinLayerFrame frame;
  // Set to 5 beforehand so that the -1 below proves reading resets the field; a reader that
  // skipped a missing section would leave the 5.
  frame.PictureIndex = 5;
  frame.ReadFromIni(*ini);
  EXPECT_EQ(frame.PictureIndex, -1);
  EXPECT_EQ(frame.LayerAlphaBlendValue, 255);
  TskDataSkinHintWindow hint;
  // The value 12 is there before any reading; the section then replaces it with 11 while the
  // absent font name becomes Arial.
  EXPECT_EQ(hint.FontHeight, 12);
  hint.ReadFromIni(*ini);
  EXPECT_EQ(hint.FontHeight, 11);
  EXPECT_EQ(hint.FontName, "Arial");
}

}  // namespace
