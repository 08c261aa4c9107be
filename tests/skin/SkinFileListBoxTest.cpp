// The filter combo box and the file list box: the entries a filter text gives, the mask handed
// to the list, the names a folder lists under a mask and a file type, and the path given back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/classlib/Printers.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/FileUtils.h"
#include "skin/skSkinPrinter.h"
#include "skin/skfilectrl.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

std::vector<std::string> Entries(TStrings* items) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < items->Count(); ++i) out.push_back(items->Strings(i));
  return out;
}

class FileListBox : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    Folder = CreateTempDir("filelistbox");
    for (const char* name : {"b.b", "a.a", "c.c", "d.a", ".hidden.a"}) std::ofstream(Folder + "/" + name) << "x";
    CreateDir(Folder + "/sub");
    CreateDir(Folder + "/sub.a");
    CreateDir(Folder + "/sub/deep");
    std::ofstream(Folder + "/sub/deep/e.e") << "x";
    std::ofstream(Folder + "/sub/deep/f.f") << "x";
  }
  void TearDown() override {
    SkinControlTest::TearDown();
    for (const char* name : {"b.b", "a.a", "c.c", "d.a", ".hidden.a", "sub/deep/e.e", "sub/deep/f.f"})
      DeleteFile(Folder + "/" + name);
    for (const char* name : {"sub/deep", "sub", "sub.a"}) RemoveDir(Folder + "/" + name);
    RemoveDir(Folder);
  }
  TskSkinFileListBox* NewList() {
    auto* list = Place<TskSkinFileListBox>(10, 10, 145, 200);
    list->SetDirectory(Folder);
    return list;
  }
  std::string Folder;
};

TEST_F(FileListBox, TheFilterTextGivesDescriptionsAndMasks) {
  // Pairs of description and mask; a description without a mask is dropped.
  struct Case {
    const char* filter;
    std::vector<std::string> entries;
    std::string firstMask;
  } cases[] = {
      {"A|*.a|B|*.b|C", {"A", "B"}, "*.a"},
      {"Pictures|*.jpg;*.jpeg", {"Pictures"}, "*.jpg;*.jpeg"},
      {"Only a description", {}, "*.*"},
      {"", {}, "*.*"},
  };
  auto* combo = Place<TskSkinFilterComboBox>(10, 10, 150, 20);
  EXPECT_EQ(combo->Filter(), "All files (*.*)|*.*");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    combo->SetFilter(c.filter);
    EXPECT_EQ(Entries(combo->Items()), c.entries);
    EXPECT_EQ(combo->MaskCount(), static_cast<int32_t>(c.entries.size()));
    EXPECT_EQ(combo->GetMask(), c.firstMask);
  }
}

TEST_F(FileListBox, GetMaskWithoutASelectionSelectsTheLast) {
  auto* combo = Place<TskSkinFilterComboBox>(10, 10, 150, 20);
  combo->SetFilter("A|*.a|B|*.b|C|*.c");
  EXPECT_EQ(combo->ItemIndex(), 0);
  combo->ListBox()->SetItemIndex(-1);
  EXPECT_EQ(combo->GetMask(), "*.c");
  EXPECT_EQ(combo->ItemIndex(), 2);
  // The same text in other letters changes nothing: the selection stays.
  combo->SetFilter("a|*.A|b|*.B|c|*.C");
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Items()->Strings(0), "A");
}

TEST_F(FileListBox, ListsWhatTheMaskAndTheFileTypeLetThrough) {
  // The folder holds a.a, b.b, c.c, d.a, .hidden.a and the folders sub, sub.a (and "." and "..",
  // which the file search names too). Folders come in square brackets, sorted with the files as
  // the list box sorts: by the letters first, so "[sub.a]" after "d.a"; "[..]" before "[.]".
  struct Case {
    const char* name;
    std::string mask;
    TskFileType type;
    std::vector<std::string> shown;
  } cases[] = {
      {"one pattern", "*.a", FileAttrBit(skftNormal), {"a.a", "d.a"}},
      {"two patterns", "*.b;*.a", FileAttrBit(skftNormal), {"a.a", "b.b", "d.a"}},
      {"folders too", "*.a", FileAttrBit(skftNormal) | FileAttrBit(skftDirectory), {"a.a", "d.a", "[sub.a]"}},
      {"folders only", "*.*", FileAttrBit(skftDirectory), {"[..]", "[.]", "[sub.a]", "[sub]"}},
      {"hidden too", "*.a", FileAttrBit(skftNormal) | FileAttrBit(skftHidden), {".hidden.a", "a.a", "d.a"}},
      {"nothing matches", "*.z", FileAttrBit(skftNormal), {}},
  };
  auto* list = NewList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list->SetMask(c.mask);
    list->SetFileType(c.type);
    std::vector<std::string> shown = Entries(list->Items());
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(FileListBox, TheComboHandsItsMaskToTheListAndTheListItsNameToTheEdit) {
  auto* list = NewList();
  auto* combo = Place<TskSkinFilterComboBox>(10, 220, 150, 20);
  auto* edit = new TEdit(Form);
  edit->SetParent(Form);
  combo->SetFileList(list);
  list->SetFileEdit(edit);
  combo->SetFilter("B files|*.b|A files|*.a");
  EXPECT_EQ(list->Mask(), "*.b");
  EXPECT_EQ(Entries(list->Items()), std::vector<std::string>{"b.b"});
  // Nothing selected: the edit shows the mask.
  EXPECT_EQ(edit->Text(), "*.b");
  combo->SetItemIndex(1);
  EXPECT_EQ(list->Mask(), "*.a");
  EXPECT_EQ(Entries(list->Items()), (std::vector<std::string>{"a.a", "d.a"}));
  list->SetItemIndex(1);
  list->ListBoxClick();
  EXPECT_EQ(edit->Text(), "d.a");
  EXPECT_EQ(list->GetFileName(), Folder + "/d.a");
  // The links go when their components do.
  delete combo;
  EXPECT_EQ(list->FilterComboBox(), nullptr);
  delete edit;
  EXPECT_EQ(list->FileEdit(), nullptr);
}

// A form that holds the file controls loads once the skinned controls are registered: the
// classes, their own properties and the combo's link to the list come from the form data.
TEST_F(FileListBox, FormDataNamingTheFileControlsLoads) {
  RegisterSkinCtrlsClasses();
  TForm root(nullptr);
  TReader::ReadRootComponent(&root,
                             "Root : TForm {\n"
                             "  L : TskSkinFileListBox { Mask = \"*.a\" }\n"
                             "  F : TskSkinFilterComboBox { Filter = \"A files|*.a|All|*.*\" FileList = &L }\n"
                             "}\n");
  auto* list = dynamic_cast<TskSkinFileListBox*>(root.FindComponent("L"));
  auto* combo = dynamic_cast<TskSkinFilterComboBox*>(root.FindComponent("F"));
  ASSERT_TRUE(list && combo);
  EXPECT_EQ(list->Mask(), "*.a");
  EXPECT_EQ(Entries(combo->Items()), (std::vector<std::string>{"A files", "All"}));
  EXPECT_EQ(combo->FileList(), list);
  EXPECT_EQ(list->FilterComboBox(), combo);
}

TEST_F(FileListBox, SetFileNameShowsThePathsFolder) {
  struct Case {
    const char* name;
    std::string startMask, path;  // the path below the temporary folder
    std::string directory, mask;
    int32_t selected;
    std::string fileName;  // below the temporary folder, "" for none
  } cases[] = {
      // A name with "*" switches to its folder and becomes the mask.
      {"pattern", "*.*", "/sub/deep/*.f", "/sub/deep", "*.f", -1, ""},
      // A file of the list is selected: a.a, b.b, c.c, d.a.
      {"file", "*.*", "/b.b", "", "*.*", 1, "/b.b"},
      // A file the mask hides becomes the mask and is selected.
      {"hidden by the mask", "*.f", "/sub/deep/e.e", "/sub/deep", "e.e", 0, "/sub/deep/e.e"},
      // A name that is a folder is gone into.
      {"folder", "*.*", "/sub/deep", "/sub/deep", "*.*", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* list = NewList();
    list->SetMask(c.startMask);
    list->SetFileName(Folder + c.path);
    EXPECT_EQ(list->Directory(), Folder + c.directory);
    EXPECT_EQ(list->Mask(), c.mask);
    EXPECT_EQ(list->ItemIndex(), c.selected);
    EXPECT_EQ(list->GetFileName(), c.fileName.empty() ? "" : Folder + c.fileName);
    delete list;
  }
  auto* list = NewList();
  EXPECT_THROW(list->SetDirectory(Folder + "/missing"), EInOutError);
  EXPECT_EQ(list->Directory(), Folder);
}

// The print settings the main window keeps: copies go to the program's printer, which prints
// at least one.
TEST(SkinPrintDialog, CopiesReachThePrinter) {
  struct Case {
    int32_t copies, printerCopies;
  } cases[] = {{3, 3}, {1, 1}, {0, 1}};
  TskSkinPrintDialog dialog(nullptr);
  EXPECT_EQ(dialog.Copies(), 0);
  EXPECT_EQ(dialog.Title(), "Print");
  EXPECT_EQ(dialog.DefaultLabelFont()->Name(), "Arial");
  EXPECT_EQ(dialog.DefaultLabelFont()->Height(), 14);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copies);
    dialog.SetCopies(c.copies);
    EXPECT_EQ(dialog.Copies(), c.copies);
    EXPECT_EQ(Printer()->Copies(), c.printerCopies);
    std::string device;
    DEVMODE mode;
    Printer()->GetPrinter(device, mode);
    EXPECT_EQ(mode.dmCopies, c.printerCopies);
  }
}

}  // namespace
