// The skinned open and save dialogs over a temporary folder: the window's layout, the names they
// answer for typed input, the folder history, new folders, what the list shows under a mask and
// how it sorts, the look-in box's entries, and the change notifier's thread.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/classlib/Filer.h"
#include "platform/runtime/Exceptions.h"
#include "platform/user/UserInput.h"
#include "skin/skDialogs.h"
#include "skin/skSkinData.h"
#include "skin/skSkinShellCtrls.h"
#include "tests/skin/SkinControlFixture.h"

namespace {

namespace fs = std::filesystem;

class FileDialogs : public SkinControlTest {
 protected:
  void SetUp() override {
    SkinControlTest::SetUp();
    Folder = (fs::temp_directory_path() / ("skfiledlg-" + std::to_string(getpid()))).string();
    fs::create_directories(Folder + "/sub/deeper/deepest");
    fs::create_directories(Folder + "/alpha");
    std::ofstream(Folder + "/photo.jpg") << "123";
    std::ofstream(Folder + "/Picture.JPEG") << "1";
    std::ofstream(Folder + "/notes.txt") << "12345";
    std::ofstream(Folder + "/big.asi") << std::string(100, 'x');
  }
  void TearDown() override {
    Application->OnIdle = nullptr;
    SkinControlTest::TearDown();
    fs::remove_all(Folder);
  }
  // Runs `look` once, the first time the dialog's loop waits for input.
  void WhenShown(TskSkinOpenDialog* dialog, std::function<void(TskOpenDlgForm*)> look) {
    Look = std::move(look);
    Application->OnIdle = [this, dialog](TObject*) {
      if (!Look || !dialog->RunningForm()) return;
      auto run = std::move(Look);
      Look = nullptr;
      TskOpenDlgForm* form = dialog->RunningForm();
      run(form);
      PostMessage(form->Handle(), WM_NULL, 0, 0);
    };
  }
  // The list's shown names in order.
  static std::vector<std::string> Shown(TskSkinFileListView* list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list->ItemCount(); ++i) names.push_back(list->ItemAt(i)->ShownName());
    return names;
  }
  TskSkinFileListView* ListOnForm() {
    auto* list = new TskSkinFileListView(Form);
    list->SetParent(Form);
    list->SetBounds(0, 0, 300, 200);
    list->SetRoot(Folder);
    return list;
  }

  std::string Folder;
  std::function<void(TskOpenDlgForm*)> Look;
};

// Keys the dialog's loop takes from the queue: characters, Enter "\r" and Esc "\x1b".
void QueueText(const std::string& keys) {
  for (char c : keys) {
    const int key = c == '\r' ? VK_RETURN : c == 0x1B ? VK_ESCAPE : c >= 'a' && c <= 'z' ? c - 'a' + 'A' : VK_OEM_7;
    DeliverKeyInput(key, true, static_cast<uint8_t>(c));
    DeliverKeyInput(key, false);
  }
}

// The window at 450 x 290 and widened to 600: the edit and the file-type box start at x 70 and
// end 90 pixels before the right edge (width W - 160); Open and Cancel stand 80 pixels from it
// (x W - 80), 70 x 25, at y 10 and 45 of the bottom panel.
TEST_F(FileDialogs, TheWindowKeepsItsControlsAtTheRightEdge) {
  for (int32_t width : {450, 600}) {
    SCOPED_TRACE(width);
    TskOpenDlgForm form(Application, false, nullptr, false);
    form.SetClientWidth(width);
    form.SetClientHeight(290);
    EXPECT_EQ(form.ClientWidth(), width);
    EXPECT_EQ(form.FileNameEdit()->Left(), 70);
    EXPECT_EQ(form.FileNameEdit()->Top(), 10);
    EXPECT_EQ(form.FileNameEdit()->Width(), width - 160);
    EXPECT_EQ(form.FilterCombo()->Left(), 70);
    EXPECT_EQ(form.FilterCombo()->Top(), 45);
    EXPECT_EQ(form.FilterCombo()->Width(), width - 160);
    for (auto [button, top] : {std::pair{form.OpenButton(), 10}, std::pair{form.CancelButton(), 45}}) {
      EXPECT_EQ(button->Left(), width - 80);
      EXPECT_EQ(button->Top(), top);
      EXPECT_EQ(button->Width(), 70);
    }
    EXPECT_EQ(form.CancelButton()->ModalResult, mrCancel);
    EXPECT_EQ(form.OpenButton()->Caption(), "&Open");
  }
  TskOpenDlgForm save(Application, false, nullptr, true);
  EXPECT_EQ(save.OpenButton()->Caption(), "&Save");
}

TEST_F(FileDialogs, ExecuteSizesTheWindowAndStartsInTheInitialFolder) {
  TskSkinOpenDialog dialog(nullptr);
  dialog.SetInitialDir(Folder);
  bool looked = false;
  WhenShown(&dialog, [&](TskOpenDlgForm* form) {
    looked = true;
    EXPECT_EQ(form->ClientWidth(), 450);
    EXPECT_EQ(form->ClientHeight(), 290);
    EXPECT_EQ(form->ListView()->RootPath(), Folder);
    EXPECT_EQ(form->Caption(), "Open file");
    EXPECT_TRUE(form->ViewItem(vsList)->Checked());
    form->CancelButton()->ButtonClick();
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(looked);
  EXPECT_EQ(dialog.FilterIndex(), 1);
  EXPECT_EQ(dialog.ViewStyle, vsList);
}

// The size the user leaves is the size of the next opening. Calm's frame takes 8 x 32 pixels
// around the client and Ember's 10 x 33, both more than a plain frame: opened and closed six
// times, at the first size (450 x 290) and at a size the user chose (600 x 400), the client
// keeps its size at every opening and is remembered as it was.
TEST_F(FileDialogs, TheWindowKeepsItsSizeFromOneOpeningToTheNext) {
  struct Case {
    int32_t width, height;
  } cases[] = {{450, 290}, {600, 400}};
  for (const char* skin : {"calm", "ember"}) {
    TskCompressedStoredSkin stored(nullptr);
    ASSERT_TRUE(stored.LoadFromSkinFile(std::string(TARVOLIN_SKIN_SOURCES "/") + skin + "/" + skin + ".ini"));
    TskSkinData data(nullptr);
    data.SetCompressedStoredSkin(&stored);
    ASSERT_FALSE(data.SkinEmpty);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(skin) + " at " + std::to_string(c.width) + " x " + std::to_string(c.height));
      TskSkinOpenDialog dialog(nullptr);
      dialog.SetSkinData(&data);
      dialog.SetCtrlSkinData(&data);
      dialog.SetInitialDir(Folder);
      if (c.width != 450) {
        dialog.DialogWidth = c.width;
        dialog.DialogHeight = c.height;
      }
      for (int opening = 1; opening <= 6; ++opening) {
        SCOPED_TRACE(opening);
        int32_t shownWidth = 0, shownHeight = 0;
        WhenShown(&dialog, [&](TskOpenDlgForm* form) {
          shownWidth = form->ClientWidth();
          shownHeight = form->ClientHeight();
          form->CancelButton()->ButtonClick();
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(shownWidth, c.width);
        EXPECT_EQ(shownHeight, c.height);
        EXPECT_EQ(dialog.DialogWidth, c.width);
        EXPECT_EQ(dialog.DialogHeight, c.height);
      }
    }
  }
}

// The tool buttons' glyphs are drawn in one ink, the text colour of the skin's tool-button
// descriptions, so that they show on a dark skin's buttons as on a light one's; without those
// descriptions, the plain button text. Ink pixels: (7, 8) of the back arrow's shaft, (13, 8) of
// the up arrow's, (1, 10) of a folder's left side, (2, 3) of the view glyph's first row mark.
TEST_F(FileDialogs, TheToolGlyphsTakeTheButtonsTextColour) {
  struct Case {
    const char* Name;
    bool Described;
    TColor Tool, Menu;
  } cases[] = {
      {"plain", false, clBtnText, clBtnText},
      {"a dark skin's light text", true, static_cast<TColor>(0xECE8E4), static_cast<TColor>(0xE0E0E0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Described) {
      for (auto [name, colour] : {std::pair{"toolbutton", c.Tool}, std::pair{"toolmenubutton", c.Menu}}) {
        auto d = std::make_unique<TskDataSkinButtonControl>(name);
        d->FontColor = colour;
        Data->SkinControls.push_back(std::move(d));
      }
    }
    TskOpenDlgForm form(Application, false, Data, false);
    const struct {
      TskSkinSpeedButton* Button;
      int X, Y;
      TColor Ink;
    } glyphs[] = {{form.BackButton(), 7, 8, c.Tool},
                  {form.UpButton(), 13, 8, c.Tool},
                  {form.NewFolderButton(), 1, 10, c.Tool},
                  {form.ViewButton(), 2, 3, c.Menu}};
    for (const auto& g : glyphs) {
      EXPECT_EQ(g.Button->Glyph()->Canvas()->Pixels(g.X, g.Y), ColorToRGB(g.Ink)) << g.Button->Hint();
      EXPECT_EQ(g.Button->Glyph()->Canvas()->Pixels(0, 15), clFuchsia) << "the ground the button leaves out";
    }
  }
}

// The details view's column header is drawn from the description LVHeaderSkinDataName names, as
// form data gives it. The reference skin has no "resizebutton", so by default the header is plain
// (clBtnFace at (2, 2) inside its frame); "button" puts that description's left-top corner
// piece (FF0000, 5 x 4) there.
TEST_F(FileDialogs, TheListHeaderTakesTheNamedDescription) {
  struct Case {
    const char* Stored;  // the form data's property, or nothing
    const char* Name;
    uint32_t Rgb;
  } cases[] = {
      {"", "resizebutton", RgbOf(clBtnFace)},
      {"LVHeaderSkinDataName = \"button\"", "button", 0xFF0000},
  };
  RegisterSkinDialogsClasses();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TForm root(nullptr);
    TReader::ReadRootComponent(&root, std::string("Root : TForm {\n  D : TskSkinOpenDialog { ") + c.Stored + " }\n}\n");
    auto* dialog = static_cast<TskSkinOpenDialog*>(root.FindComponent("D"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->LVHeaderSkinDataName, c.Name);
    dialog->SetInitialDir(Folder);
    dialog->SetCtrlSkinData(Data);
    dialog->ViewStyle = vsReport;
    uint32_t shown = 0;
    WhenShown(dialog, [&](TskOpenDlgForm* form) {
      EXPECT_EQ(form->ListView()->HeaderSkinDataName, c.Name);
      HWND header = form->ListView()->HeaderWindow();
      ASSERT_NE(header, nullptr);
      HDC dc = GetDC(header);
      SendMessage(header, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
      shown = Rgb(GetPixel(dc, 2, 2));
      ReleaseDC(header, dc);
      form->CancelButton()->ButtonClick();
    });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_EQ(shown, c.Rgb);
  }
}

// The name a typed text gives: the mask's extension, else the default one, only when the name has
// none; an absolute path stays as typed; open mode takes an existing file only when it checks.
TEST_F(FileDialogs, TypedNamesGiveOneFileName) {
  struct Case {
    const char* name;
    bool save;
    const char* filter;
    const char* defaultExt;
    const char* keys;
    bool chosen;
    std::string file;
  } cases[] = {
      {"save, jpg mask", true, "JPEG|*.jpg", "", "pic\r", true, Folder + "/pic.jpg"},
      {"save, all files and asi default", true, "All files|*.*", "asi", "pic\r", true, Folder + "/pic.asi"},
      {"save, own extension kept", true, "JPEG|*.jpg", "", "pic.png\r", true, Folder + "/pic.png"},
      {"save, a pattern is no name", true, "All files|*.*", "", "a*\r\x1b", false, ""},
      {"open, existing file", false, "All files|*.*", "", "notes.txt\r", true, Folder + "/notes.txt"},
      {"open, missing file stays open", false, "All files|*.*", "", "none.txt\r\x1b", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TskSkinOpenDialog> dialog(c.save ? new TskSkinSaveDialog(nullptr) : new TskSkinOpenDialog(nullptr));
    dialog->SetInitialDir(Folder);
    dialog->SetFilter(c.filter);
    dialog->SetDefaultExt(c.defaultExt);
    dialog->SetCheckFileExists(true);
    QueueText(c.keys);
    ASSERT_EQ(dialog->Execute(), c.chosen);
    if (c.chosen) {
      EXPECT_EQ(dialog->FileName(), c.file);
    }
  }
}

TEST_F(FileDialogs, SavingOverAnExistingFileAsksAboutTheNameThatIsWritten) {
  // "big" with the .asi mask is big.asi, which exists: the question comes, Esc keeps the dialog
  // open, and a second Esc cancels it.
  TskSkinSaveDialog dialog(nullptr);
  dialog.SetInitialDir(Folder);
  dialog.SetFilter("Animation|*.asi");
  dialog.SetOverwritePromt(true);
  QueueText("big\r\x1b\x1b");
  EXPECT_FALSE(dialog.Execute());
  // Enter on the question accepts it.
  QueueText("big\r\r");
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), Folder + "/big.asi");
}

TEST_F(FileDialogs, OpenModeTakesATypedNameThatDiffersFromTheSelectedRow) {
  TskSkinOpenDialog dialog(nullptr);
  dialog.SetInitialDir(Folder);
  WhenShown(&dialog, [&](TskOpenDlgForm* form) {
    TskSkinFileListView* list = form->ListView();
    for (int32_t i = 0; i < list->ItemCount(); ++i)
      if (list->ItemAt(i)->ShownName() == "photo.jpg") list->SetItemIndex(i);
    EXPECT_EQ(list->SelectedFilePath(), Folder + "/photo.jpg");
    form->FileNameEdit()->SetText("notes.txt");
    form->OkClick(nullptr);
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), Folder + "/notes.txt");
}

TEST_F(FileDialogs, AFilterChangeSwapsOnlyTheExtension) {
  TskOpenDlgForm form(Application, false, nullptr, true);
  form.ListView()->SetRoot(Folder);
  form.SetFilter("JPEG|*.jpg|Animation|*.asi;*.asx|All|*.*", 0);
  form.FileNameEdit()->SetText("my.holiday.jpg");
  struct Case {
    int32_t index;
    const char* text;
  } cases[] = {{1, "my.holiday.asi"}, {2, "my.holiday.asi"}, {0, "my.holiday.jpg"}};
  for (const Case& c : cases) {
    form.FilterCombo()->SetItemIndex(c.index);
    EXPECT_EQ(form.FileNameEdit()->Text(), c.text);
  }
  // The list's mask is the selected mask, never the description.
  form.FilterCombo()->SetItemIndex(1);
  EXPECT_EQ(form.ListView()->Mask(), "*.asi;*.asx");
}

TEST_F(FileDialogs, BackReturnsThroughTheVisitedFolders) {
  TskOpenDlgForm form(Application, false, nullptr, false);
  form.Show();
  form.ListView()->SetRoot(Folder);
  form.NoteFolder();
  const std::string first = Folder + "/sub", second = first + "/deeper", third = second + "/deepest";
  for (const std::string& folder : {first, second, third}) form.ListView()->OpenPath(folder);
  form.BackClick(nullptr);
  EXPECT_EQ(form.ListView()->RootPath(), second);
  form.BackClick(nullptr);
  EXPECT_EQ(form.ListView()->RootPath(), first);
  // A fourth folder, then back: the first again.
  form.ListView()->OpenPath(Folder + "/alpha");
  form.BackClick(nullptr);
  EXPECT_EQ(form.ListView()->RootPath(), first);
  form.Hide();
}

TEST_F(FileDialogs, NewFolderTakesTheNextFreeNumber) {
  TskOpenDlgForm form(Application, false, nullptr, false);
  form.ListView()->SetRoot(Folder + "/alpha");
  form.NewFolderClick(nullptr);
  form.NewFolderClick(nullptr);
  EXPECT_TRUE(fs::is_directory(Folder + "/alpha/New Folder"));
  EXPECT_TRUE(fs::is_directory(Folder + "/alpha/New Folder(2)"));
  EXPECT_EQ(Shown(form.ListView()), (std::vector<std::string>{"New Folder", "New Folder(2)"}));
}

TEST_F(FileDialogs, TheMaskDecidesWhichFilesShowAndFoldersAlwaysDo) {
  TskSkinFileListView* list = ListOnForm();
  struct Case {
    const char* mask;
    std::vector<std::string> names;
  } cases[] = {
      {"JPEG|*.jpg;*.jpeg", {"alpha", "sub", "photo.jpg", "Picture.JPEG"}},
      {"*", {"alpha", "sub", "big.asi", "notes.txt", "photo.jpg", "Picture.JPEG"}},
      {"", {"alpha", "sub"}},
      {"*.asi", {"alpha", "sub", "big.asi"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    list->SetMask(c.mask);
    EXPECT_EQ(Shown(list), c.names);
  }
}

// The list shows the folder as it was read, through the dialog's filter: with the activities'
// filter a page ending in .htm shows and one ending in .html does not; a page added while the
// dialog is open shows once F5 reads the folder again.
TEST_F(FileDialogs, F5ReadsTheFolderAgain) {
  fs::create_directories(Folder + "/pages");
  std::ofstream(Folder + "/pages/waves.htm") << "x";
  std::ofstream(Folder + "/pages/waves.html") << "x";
  TskSkinOpenDialog dialog(nullptr);
  dialog.SetInitialDir(Folder + "/pages");
  dialog.SetFilter("HTML|*.htm");
  bool looked = false;
  WhenShown(&dialog, [&](TskOpenDlgForm* form) {
    looked = true;
    TskSkinFileListView* list = form->ListView();
    EXPECT_EQ(Shown(list), std::vector<std::string>{"waves.htm"});
    std::ofstream(Folder + "/pages/added.htm") << "x";
    SendMessage(list->Handle(), WM_KEYDOWN, VK_F5, 0);
    EXPECT_EQ(Shown(list), (std::vector<std::string>{"added.htm", "waves.htm"}));
    form->CancelButton()->ButtonClick();
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(looked);
}

// F5 reads the folder again wherever the focus is in the dialog: in the file-name box, where it
// starts, in the file-type box, on the Open button and in the list. Each press shows the page
// added just before it.
TEST_F(FileDialogs, F5ReadsTheFolderAgainWhereverTheFocusIs) {
  fs::create_directories(Folder + "/pages");
  std::ofstream(Folder + "/pages/waves.htm") << "x";
  TskSkinOpenDialog dialog(nullptr);
  dialog.SetInitialDir(Folder + "/pages");
  dialog.SetFilter("HTML|*.htm");
  struct Case {
    const char* focus;
    std::function<TWinControl*(TskOpenDlgForm*)> control;
    const char* added;
  } cases[] = {
      {"the file-name box", [](TskOpenDlgForm* f) -> TWinControl* { return f->FileNameEdit(); }, "a.htm"},
      {"the file-type box", [](TskOpenDlgForm* f) -> TWinControl* { return f->FilterCombo(); }, "b.htm"},
      {"the Open button", [](TskOpenDlgForm* f) -> TWinControl* { return f->OpenButton(); }, "c.htm"},
      {"the list", [](TskOpenDlgForm* f) -> TWinControl* { return f->ListView(); }, "d.htm"},
  };
  bool looked = false;
  WhenShown(&dialog, [&](TskOpenDlgForm* form) {
    looked = true;
    TskSkinFileListView* list = form->ListView();
    // The focus starts in the file-name box: the first case presses F5 without moving it.
    EXPECT_EQ(form->ActiveControl(), form->FileNameEdit());
    std::vector<std::string> expected{"waves.htm"};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.focus);
      TWinControl* control = c.control(form);
      if (control != form->FileNameEdit()) control->SetFocus();
      ASSERT_EQ(GetFocus(), control->Handle());
      std::ofstream(Folder + "/pages/" + c.added) << "x";
      expected.insert(expected.end() - 1, c.added);
      DeliverKeyInput(VK_F5, true);
      DeliverKeyInput(VK_F5, false);
      Application->ProcessMessages();
      EXPECT_EQ(Shown(list), expected);
    }
    form->CancelButton()->ButtonClick();
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(looked);
}

class ClickableList : public TskSkinFileListView {
 public:
  using TskSkinFileListView::ColClick;
  using TskSkinFileListView::TskSkinFileListView;
};

// Sizes: notes.txt 5, photo.jpg 3, Picture.JPEG 1, big.asi 100 bytes.
TEST_F(FileDialogs, ColumnClicksSortWithFoldersFirst) {
  auto* list = new ClickableList(Form);
  list->SetParent(Form);
  list->SetBounds(0, 0, 400, 200);
  list->SetRoot(Folder);
  list->SetViewStyle(vsReport);
  ASSERT_EQ(list->Columns()->Count(), 4);
  struct Case {
    int32_t column;
    std::vector<std::string> names;
  } cases[] = {
      {1, {"alpha", "sub", "Picture.JPEG", "photo.jpg", "notes.txt", "big.asi"}},
      {1, {"sub", "alpha", "big.asi", "notes.txt", "photo.jpg", "Picture.JPEG"}},
      {0, {"alpha", "sub", "big.asi", "notes.txt", "photo.jpg", "Picture.JPEG"}},
  };
  for (const Case& c : cases) {
    list->ColClick(list->Columns()->Items(c.column));
    EXPECT_EQ(Shown(list), c.names);
  }
  // The details of a folder are empty texts; a file's size is its byte count.
  for (int32_t i = 0; i < list->ItemCount(); ++i) {
    TskShellFolder* item = list->ItemAt(i);
    item->LoadDetails(3);
    if (item->ShownName() == "alpha") {
      EXPECT_EQ(item->DetailText(1) + item->DetailText(2) + item->DetailText(3), "");
    } else if (item->ShownName() == "big.asi") {
      EXPECT_EQ(item->DetailText(1), "100");
      EXPECT_EQ(item->DetailText(2), ".asi");
    }
  }
}

TEST_F(FileDialogs, ABadRootKeepsTheOldOne) {
  TskSkinFileListView* list = ListOnForm();
  for (const char* root : {"", "relative/path", "rfPrinters"}) {
    SCOPED_TRACE(root);
    try {
      list->SetRoot(root);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string("Error setting path: \"") + root + "\"");
    }
    EXPECT_EQ(list->RootPath(), Folder);
  }
}

// The look-in box: the desktop root lists the desktop, its children one level in and the
// computer's children two levels in; a folder three levels below "/" adds its chain.
TEST_F(FileDialogs, TheLookInBoxShowsThePathDownToTheFolder) {
  struct Indent {
    int32_t level, pixels;
  } indents[] = {{0, 0}, {1, 8}, {2, 16}, {3, 24}, {5, 40}};
  for (const Indent& i : indents) EXPECT_EQ(TskSkinShellComboBox::IndentPixels(i.level), i.pixels);

  auto* combo = new TskSkinShellComboBox(Form);
  combo->SetParent(Form);
  combo->SetRoot("rfDesktop");
  ASSERT_GT(combo->EntryCount(), 2);
  EXPECT_EQ(combo->Entry(0).Caption, "Desktop");
  EXPECT_EQ(combo->Entry(0).IndentLevel, 0);
  const int32_t computer = combo->IndexOfIdList(MakeItemIdList({"VComputer"}));
  ASSERT_GE(computer, 0);
  EXPECT_EQ(combo->Entry(computer).IndentLevel, 1);
  EXPECT_EQ(combo->Entry(computer + 1).Caption, "/");
  EXPECT_EQ(combo->Entry(computer + 1).IndentLevel, 2);
  const int32_t rootEntries = combo->EntryCount();

  // Folder is /tmp/skfiledlg-N: "tmp" under "/", then the test folder, then sub: 3 more entries.
  combo->ShowPath(*ParseDisplayName(Folder + "/sub"));
  EXPECT_EQ(combo->EntryCount(), rootEntries + 3);
  const int32_t sub = combo->ItemIndex();
  EXPECT_EQ(combo->Entry(sub).Caption, "sub");
  EXPECT_EQ(combo->Entry(sub).IndentLevel, combo->Entry(computer + 1).IndentLevel + 3);
  EXPECT_EQ(combo->Entry(sub - 1).Caption, fs::path(Folder).filename().string());

  // Written in lower case the desktop root is valid but leaves the computer closed.
  auto* lower = new TskSkinShellComboBox(Form);
  lower->SetParent(Form);
  lower->SetRoot("rfdesktop");
  const int32_t closed = lower->IndexOfIdList(MakeItemIdList({"VComputer"}));
  ASSERT_GE(closed, 0);
  for (int32_t i = 0; i < lower->EntryCount(); ++i)
    EXPECT_LE(lower->Entry(i).IndentLevel, 1) << lower->Entry(i).Caption;
  EXPECT_EQ(lower->Entry(closed).Caption, "Computer");
  // An index past the end is the last entry's folder; without entries there is none.
  EXPECT_EQ(lower->ItemFolder(lower->EntryCount() + 5), lower->ItemFolder(lower->EntryCount() - 1));
  TskSkinShellComboBox empty(nullptr);
  EXPECT_EQ(empty.ItemFolder(0), nullptr);
}

// Pumps the window thread's queued calls for up to `ms` milliseconds or until `done`: the
// notifier's thread hands its changes over through them.
bool PumpUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) {
    CheckSynchronize();
    std::this_thread::yield();
  }
  return done();
}

TEST_F(FileDialogs, TheNotifierReportsChangesOnTheWindowThread) {
  TskShellChangeNotifier notifier(nullptr);
  notifier.SetRoot(Folder + "/alpha");
  EXPECT_FALSE(notifier.Watching());
  int calls = 0;
  uint32_t thread = 0;
  notifier.SetOnChange([&] {
    ++calls;
    thread = GetCurrentThreadId();
  });
  EXPECT_TRUE(notifier.Watching());
  // The watch opens on the thread a moment after it starts (or after a new root), so each kind
  // of change is made on fresh names until one is reported, for 3 s at most.
  const auto seen = [&](const std::function<void(int)>& change) {
    const int before = calls;
    for (int n = 0; n < 300; ++n) {
      change(n);
      if (PumpUntil([&] { return calls > before; }, 10)) return true;
    }
    return false;
  };
  struct Step {
    const char* what;
    std::function<void(int)> change;
  } steps[] = {
      {"create", [&](int n) { std::ofstream(Folder + "/alpha/f" + std::to_string(n)) << "x"; }},
      {"rename",
       [&](int n) {
         fs::rename(Folder + "/alpha/f0", Folder + "/alpha/g" + std::to_string(n));
         std::ofstream(Folder + "/alpha/f0");
       }},
      {"delete", [&](int n) { fs::remove(Folder + "/alpha/g" + std::to_string(n)); }},
      // A new root wakes the thread at once: changes there are reported, none in the old one
      // having come first.
      {"new root",
       [&](int n) {
         if (n == 0) notifier.SetRoot(Folder + "/sub");
         std::ofstream(Folder + "/sub/new" + std::to_string(n)) << "x";
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_TRUE(seen(step.change));
    EXPECT_EQ(thread, MainThreadID());
  }
}

TEST_F(FileDialogs, FreeingTheNotifierWhileChangesArriveIsClean) {
  for (int round = 0; round < 5; ++round) {
    auto notifier = std::make_unique<TskShellChangeNotifier>(nullptr);
    notifier->SetRoot(Folder + "/alpha");
    int calls = 0;
    notifier->SetOnChange([&calls] { ++calls; });
    std::thread writer([this, round] {
      for (int i = 0; i < 50; ++i)
        std::ofstream(Folder + "/alpha/w" + std::to_string(round) + "-" + std::to_string(i)) << i;
    });
    notifier.reset();
    writer.join();
    CheckSynchronize();
  }
}

}  // namespace
