/*
 * Shows modal windows built in code for opening or saving a file and for choosing a skin, and
 * hands the result back to dialog components. A component's Execute creates its window, copies its
 * own settings into it, runs it modally and reads the choice back before the window is freed. In
 * the file window the list view holds the current folder, and the name field, filter, history and
 * buttons work through it. In the skin chooser a private skin data object holds both the previewed
 * skin and the choice. The skin objects are borrowed references, which Notification clears when
 * one of them is removed.
 */
#include "skin/skDialogs.h"

#include <algorithm>
#include <memory>

#include "platform/classlib/Menus.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/Resources.h"
#include "platform/runtime/SysUtils.h"
#include "skin/skMessages.h"
#include "skin/skSkinBoxCtrls/skSkinComboBox.h"
#include "skin/skSkinBoxCtrls/skSkinListBox.h"
#include "skin/skSkinCtrls/skSkinButton.h"
#include "skin/skSkinCtrls/skSkinEdit.h"
#include "skin/skSkinCtrls/skSkinFrame.h"
#include "skin/skSkinCtrls/skSkinLabel.h"
#include "skin/skSkinCtrls/skSkinPanel.h"
#include "skin/skSkinCtrls/skSkinScrollBar.h"
#include "skin/skSkinCtrls/skSkinSpeedButton.h"
#include "skin/skSkinCtrls/skSkinToolBar.h"
#include "skin/skSkinData.h"
#include "skin/skSkinForm/skSkinForm.h"
#include "skin/skSkinMenus/skSkinPopupMenu.h"
#include "skin/skSkinShellCtrls.h"
#include "skin/skfilectrl.h"

namespace {

// Texts of the file dialogs: the control skin's, else the program's.
enum : int32_t {
  // The names count up from 65205, so sBackHint is 65206 and sOverwrite 65219. Each number is
  // passed to SkinText along with a key: a name put in the middle would shift the numbers of those
  // after it and so change their texts.
  sLookIn = 65205,
  sBackHint,
  sUpHint,
  sNewFolderHint,
  sViewMenuHint,
  sLargeIcons,
  sSmallIcons,
  sList,
  sDetails,
  sOpen,
  sSave,
  sFileName,
  sFileType,
  sNewFolder,
  sOverwrite
};
// Stands apart from the enum because its number does not follow on from sOverwrite.
constexpr int32_t sCancel = 65238;

// The tool buttons' 16 x 16 glyphs: line drawings in one ink on a fuchsia ground that the
// button leaves out. The ink is the button's text colour in the control skin, so that a glyph
// shows on a dark skin's buttons as on a light one's.
enum TGlyph { SK_BACK, SK_UP, SK_NEWFOLDER, SK_LVSTYLE };
// Boxes are given as left, top, right, bottom with right and bottom excluded, as FillRect takes
// them: box(1, 4, 5, 5) inks columns 1 to 4 of row 4. The ground is painted first with the same
// brush, so the ink colour has to be set after it.
void DrawGlyph(TBitmap& bitmap, TGlyph glyph, TColor ink) {
  bitmap.SetSize(16, 16);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(TRect{0, 0, 16, 16});
  c->Brush()->SetColor(ink);
  const auto box = [c](int l, int t, int r, int b) { c->FillRect(TRect{l, t, r, b}); };
  // A folder's outline with its tab, 10 x 9 from (1, 6).
  const auto folder = [&box] {
    box(1, 4, 5, 5);
    box(1, 5, 2, 15);
    box(1, 14, 11, 15);
    box(10, 6, 11, 15);
    box(1, 6, 11, 7);
  };
  switch (glyph) {
    case SK_BACK:  // an arrow pointing left
      box(6, 7, 14, 10);
      // Each step inks one column of the arrow head, two pixels taller than the one before: i = 0
      // gives column 2, row 8 alone, and i = 4 gives column 6, rows 4 to 12. The shaft starts in
      // that last column.
      for (int i = 0; i < 5; ++i) box(2 + i, 8 - i, 3 + i, 9 + i);
      break;
    case SK_UP:  // a folder, and beside it an arrow pointing up
      folder();
      box(13, 4, 15, 12);
      for (int i = 0; i < 3; ++i) box(13 - i, 1 + i, 15 + i, 2 + i);
      break;
    case SK_NEWFOLDER:  // a folder and a plus
      folder();
      box(13, 0, 14, 5);
      box(11, 2, 16, 3);
      break;
    case SK_LVSTYLE:  // rows of a list
      // Three rows, starting at 2, 6 and 10: a 3 x 3 mark, and beside it a line one pixel high
      // level with the mark's middle.
      for (int row = 2; row < 14; row += 4) {
        box(1, row, 4, row + 3);
        box(6, row + 1, 15, row + 2);
      }
      break;
  }
}

// The ink of a tool button's glyph: the text colour of the skin's description of that button,
// or the plain look's button text.
TColor GlyphInk(TskSkinData* data, const char* skinDataName) {
  // The description can be null, with no skin or with a skin that does not describe this button;
  // the system's button text colour then serves.
  const TskDataSkinButtonControl* d = SkinButtonDescription(data, skinDataName);
  return d ? d->FontColor : clBtnText;
}

std::string ProgramFolder() {
  char name[4096];
  // Falls back to the current directory when the program's own path cannot be had, so the file
  // dialog still has a folder to start in.
  return GetModuleFileName(nullptr, name, sizeof name) ? ExtractFileDir(name) : GetCurrentDir();
}

template <typename T>
T* Place(TWinControl* parent, int32_t left, int32_t top, int32_t width, int32_t height) {
  // The parent is also passed as the owner, which is why no caller frees what it gets back.
  auto* control = new T(parent);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

}  // namespace

// ---- the file dialogs' window -------------------------------------------------------------------

TskOpenDlgForm::TskOpenDlgForm(TComponent* owner, bool flatButtons, TskSkinData* ctrlSkinData, bool saveMode)
    : TForm(owner), FSaveMode(saveMode), FCtrlSkinData(ctrlSkinData) {
  // The form sees keys before the focused control does, so F5 reaches FormKeyDown from the name
  // field as well as from the list.
  SetKeyPreview(true);
  SetPosition(poScreenCenter);
  SetBorderStyle(bsSingle);
  FSkinForm = new TskSkinForm(this);
  // The size comes before the Build calls because they place controls by ClientWidth. The calls
  // depend on each other too: BuildListArea ties the list to the folder combo made by
  // BuildToolBar, and BuildFileFields puts its controls on the bottom panel made by BuildListArea.
  SetClientWidth(450);
  SetClientHeight(290);
  BuildToolBar(flatButtons);
  BuildListArea();
  BuildFileFields(saveMode);
  SetActiveControl(FFileNameEdit);
  OnKeyDown = TKeyEvent::Bind<&TskOpenDlgForm::FormKeyDown>(this);
}

std::string TskOpenDlgForm::Text(const char* key, int32_t ident) const { return SkinText(FCtrlSkinData, key, ident); }

void TskOpenDlgForm::BuildToolBar(bool flatButtons) {
  const int32_t W = ClientWidth();
  FToolBar = new TskSkinToolBar(this);
  FToolBar->SetParent(this);
  FToolBar->SetBorderStyle(TskSkinBorderStyle::bvNone);
  FToolBar->SetAlign(alTop);
  FToolBar->SetDefaultHeight(25);
  FToolBar->SetSkinDataName("toolpanel");
  auto* spacer = new TskSkinBevel(FToolBar);
  spacer->SetParent(FToolBar);
  spacer->SetShape(bsSpacer);
  spacer->SetWidth(10);
  spacer->SetAlign(alLeft);
  FLookInLabel = new TskSkinStdLabel(FToolBar);
  FLookInLabel->SetParent(FToolBar);
  FLookInLabel->SetCaption(Text("FLV_LOOKIN", sLookIn));
  FLookInLabel->SetLayout(tlCenter);
  FLookInLabel->SetAlign(alLeft);
  FLookInLabel->SetAutoSize(true);
  const auto toolButton = [&](const char* hintKey, int32_t hint, const TNotifyEvent& click) {
    auto* button = new TskSkinSpeedButton(FToolBar);
    button->SetParent(FToolBar);
    button->SetDefaultWidth(27);
    button->SetDefaultHeight(25);
    button->SkinDataName = "toolbutton";
    button->SetShowHint(true);
    button->SetHint(Text(hintKey, hint));
    button->SetFlat(flatButtons);
    // Controls that share an alignment are ranked by position, so starting at the toolbar's right
    // edge puts each new button to the right of those already aligned. The order of creation is
    // thus the order on screen: back, up, new folder, gap, view.
    button->SetLeft(W);
    button->SetAlign(alRight);
    button->OnClick = click;
    return button;
  };
  FBackButton = toolButton("MSG_BTN_BACK_HINT", sBackHint, TNotifyEvent::Bind<&TskOpenDlgForm::BackClick>(this));
  FUpButton = toolButton("MSG_BTN_UP_HINT", sUpHint, TNotifyEvent::Bind<&TskOpenDlgForm::UpClick>(this));
  FNewFolderButton =
      toolButton("MSG_BTN_NEWFOLDER_HINT", sNewFolderHint, TNotifyEvent::Bind<&TskOpenDlgForm::NewFolderClick>(this));
  auto* gap = new TskSkinBevel(FToolBar);
  gap->SetParent(FToolBar);
  gap->SetShape(bsSpacer);
  gap->SetWidth(10);
  gap->SetLeft(W);
  gap->SetAlign(alRight);
  // The menu has to exist before the view button, which is given it below.
  BuildViewMenu();
  FViewButton = new TskSkinMenuSpeedButton(FToolBar);
  FViewButton->SetParent(FToolBar);
  FViewButton->SetDefaultWidth(37);
  FViewButton->SetDefaultHeight(25);
  FViewButton->SkinDataName = "toolmenubutton";
  FViewButton->SetShowHint(true);
  FViewButton->SetHint(Text("MSG_BTN_VIEWMENU_HINT", sViewMenuHint));
  FViewButton->SetFlat(flatButtons);
  FViewButton->SetSkinPopupMenu(FViewMenu);
  // Draws on all four buttons, so it can run only once the view button exists. SkinControls draws
  // them again for the skin it is given.
  DrawToolGlyphs(FCtrlSkinData);
  FViewButton->SetLeft(W);
  FViewButton->SetAlign(alRight);
  FFolderCombo = new TskSkinShellComboBox(FToolBar);
  FFolderCombo->SetParent(FToolBar);
  FFolderCombo->SetLeft(0);
  FFolderCombo->SetWidth(190);
  FFolderCombo->SetDropDownCount(10);
  // Takes the width that the label and the buttons leave over, so the 190 set above is only a
  // starting value.
  FFolderCombo->SetAlign(alClient);
}

void TskOpenDlgForm::BuildViewMenu() {
  FViewMenu = new TskSkinPopupMenu(this);
  const std::pair<const char*, int32_t> items[4] = {{"MSG_LV_ICON", sLargeIcons},
                                                    {"MSG_LV_SMALLICON", sSmallIcons},
                                                    {"MSG_LV_LIST", sList},
                                                    {"MSG_LV_DETAILS", sDetails}};
  // The menu lists large icons, small icons, list, details; the styles are 0, 1, 3 and 2 of the
  // list view, so each item keeps its style in Tag.
  const int32_t styles[4] = {vsIcon, vsSmallIcon, vsList, vsReport};
  for (int32_t i = 0; i < 4; ++i) {
    auto* item = new TMenuItem(FViewMenu);
    item->SetCaption(Text(items[i].first, items[i].second));
    item->RadioItem = true;
    // One group for the four radio items, so that one style at a time is marked.
    item->GroupIndex = 1;
    item->Tag = styles[i];
    item->OnClick = TNotifyEvent::Bind<&TskOpenDlgForm::ViewItemClick>(this);
    FViewMenu->Items()->Add(item);
    // Indexed by style and not by menu position: the third item, list, goes to slot 3 and the
    // fourth, details, to slot 2. SetViewStyle relies on this when it compares the slot number
    // with the style.
    FViewItems[styles[i]] = item;
  }
}

void TskOpenDlgForm::BuildListArea() {
  FBottomPanel = new TskSkinPanel(this);
  FBottomPanel->SetParent(this);
  FBottomPanel->SetBorderStyle(TskSkinBorderStyle::bvNone);
  FBottomPanel->SetAlign(alBottom);
  FBottomPanel->SetHeight(80);
  FListPanel = new TskSkinPanel(this);
  FListPanel->SetParent(this);
  FListPanel->SetBorderStyle(TskSkinBorderStyle::bvFrame);
  FListPanel->SetAlign(alClient);
  FHScrollBar = new TskSkinScrollBar(FListPanel);
  FHScrollBar->SetParent(FListPanel);
  FHScrollBar->SetDefaultHeight(19);
  FHScrollBar->SetBothMarkerWidth(19);
  // Both bars start disabled and are handed to the list view below, which works them from then on.
  FHScrollBar->SetEnabled(false);
  FHScrollBar->SetSkinDataName("hscrollbar");
  FHScrollBar->SetAlign(alBottom);
  FVScrollBar = new TskSkinScrollBar(FListPanel);
  FVScrollBar->SetParent(FListPanel);
  FVScrollBar->SetKind(sbVertical);
  FVScrollBar->SetDefaultWidth(19);
  FVScrollBar->SetEnabled(false);
  FVScrollBar->SetSkinDataName("vscrollbar");
  FVScrollBar->SetAlign(alRight);
  FListView = new TskSkinFileListView(FListPanel);
  FListView->SetParent(FListPanel);
  FListView->SetAlign(alClient);
  FListView->SetViewStyle(vsList);
  FListView->SetShowColumnHeaders(true);
  FListView->SetHideSelection(false);
  FListView->SetHScrollBar(FHScrollBar);
  FListView->SetVScrollBar(FVScrollBar);
  // Links the list to the folder combo in the toolbar, so the combo must have been built by now.
  FListView->SetShellComboBox(FFolderCombo);
  FListView->OnChange = TLVChangeEvent::Bind<&TskOpenDlgForm::ListChange>(this);
  FListView->OnFolderChanged = TNotifyEvent::Bind<&TskOpenDlgForm::FolderChanged>(this);
  FListView->OnDblClick = TNotifyEvent::Bind<&TskOpenDlgForm::ListDblClick>(this);
}

void TskOpenDlgForm::BuildFileFields(bool saveMode) {
  const int32_t W = ClientWidth();
  const TAnchors stretch = AnchorBit(akLeft) | AnchorBit(akTop) | AnchorBit(akRight);
  const TAnchors right = AnchorBit(akTop) | AnchorBit(akRight);
  // With the client width of 450 the field runs from 70 to 360 and the buttons from 370 to 440,
  // leaving 10 at the right edge. The anchors keep these gaps when the window is resized: the
  // fields stretch and the buttons move.
  FFileNameEdit = Place<TskSkinEdit>(FBottomPanel, 70, 10, W - 160, 21);
  FFileNameEdit->SetDefaultHeight(21);
  FFileNameEdit->SetAnchors(stretch);
  FFileNameEdit->OnKeyPress = TKeyPressEvent::Bind<&TskOpenDlgForm::EditKeyPress>(this);
  FFilterCombo = Place<TskSkinComboBox>(FBottomPanel, 70, 45, W - 160, 21);
  FFilterCombo->SetDefaultHeight(21);
  FFilterCombo->SetAnchors(stretch);
  FFilterCombo->OnChange = TNotifyEvent::Bind<&TskOpenDlgForm::FilterChange>(this);
  FOpenButton = Place<TskSkinButton>(FBottomPanel, W - 80, 10, 70, 25);
  FOpenButton->SetDefaultHeight(25);
  FOpenButton->SetCanFocused(true);
  FOpenButton->SetAnchors(right);
  FOpenButton->SetCaption(saveMode ? Text("MSG_BTN_SAVE", sSave) : Text("MSG_BTN_OPEN", sOpen));
  // The button has no ModalResult of its own, because OkClick may refuse the name and keep the
  // window open. Cancel below needs no check and closes through its ModalResult.
  FOpenButton->OnClick = TNotifyEvent::Bind<&TskOpenDlgForm::OkClick>(this);
  FCancelButton = Place<TskSkinButton>(FBottomPanel, W - 80, 45, 70, 25);
  FCancelButton->SetDefaultHeight(25);
  FCancelButton->SetCanFocused(true);
  FCancelButton->SetAnchors(right);
  FCancelButton->SetCaption(Text("MSG_BTN_CANCEL", sCancel));
  FCancelButton->ModalResult = mrCancel;
  FCancelButton->Cancel = true;
  FFileNameLabel = Place<TskSkinStdLabel>(FBottomPanel, 10, 10, 50, 16);
  FFileNameLabel->SetAutoSize(true);
  FFileNameLabel->SetCaption(Text("MSG_FILENAME", sFileName));
  FFileTypeLabel = Place<TskSkinStdLabel>(FBottomPanel, 10, 45, 50, 16);
  FFileTypeLabel->SetAutoSize(true);
  FFileTypeLabel->SetCaption(Text("MSG_FILETYPE", sFileType));
}

// The ink depends on the skin, so the pictures are made afresh for the given data and not kept. It
// reads each button's SkinDataName, which must be set before the call.
void TskOpenDlgForm::DrawToolGlyphs(TskSkinData* data) {
  const std::pair<TskSkinSpeedButton*, TGlyph> glyphs[] = {
      {FBackButton, SK_BACK}, {FUpButton, SK_UP}, {FNewFolderButton, SK_NEWFOLDER}, {FViewButton, SK_LVSTYLE}};
  for (const auto& [button, glyph] : glyphs) {
    TBitmap picture;
    DrawGlyph(picture, glyph, GlyphInk(data, button->SkinDataName.c_str()));
    button->SetGlyph(&picture);
  }
}

// The controls do not take the skin from the form: each one is handed it here by name, so a
// control added to the window needs its own line.
void TskOpenDlgForm::SkinControls(TskSkinData* data) {
  FBottomPanel->SetSkinData(data);
  FListPanel->SetSkinData(data);
  FToolBar->SetSkinData(data);
  FLookInLabel->SetSkinData(data);
  FFileNameLabel->SetSkinData(data);
  FFileTypeLabel->SetSkinData(data);
  for (TskSkinSpeedButton* button :
       {FBackButton, FUpButton, FNewFolderButton, static_cast<TskSkinSpeedButton*>(FViewButton)})
    button->SetSkinData(data);
  DrawToolGlyphs(data);
  FHScrollBar->SetSkinData(data);
  FVScrollBar->SetSkinData(data);
  FFileNameEdit->SetSkinData(data);
  FFilterCombo->SetSkinData(data);
  FFolderCombo->SetSkinDataName("combobox");
  FFolderCombo->SetSkinData(data);
  FOpenButton->SetSkinData(data);
  FCancelButton->SetSkinData(data);
  FListView->SetSkinData(data);
  FViewMenu->SetSkinData(data);
}

// Looks the mask up afresh from FFilter and the combo's selected entry, so both must be up to date
// before a call. A pattern typed into the name field goes straight to the list and is not seen
// here.
std::string TskOpenDlgForm::CurrentMask() const {
  std::vector<TskFilterEntry> entries = FilterEntries(FFilter);
  int32_t index = FFilterCombo->ItemIndex();
  return FilterMask(entries, index);
}

// The index counts from 0, while the component's FilterIndex counts from 1. The order matters:
// CurrentMask reads FFilter and the combo's selection, so the list gets its mask last.
void TskOpenDlgForm::SetFilter(const std::string& filter, int32_t index) {
  FFilter = filter;
  FFilterCombo->Items()->Clear();
  for (const TskFilterEntry& entry : FilterEntries(filter)) FFilterCombo->Items()->Add(entry.Description);
  std::vector<TskFilterEntry> entries = FilterEntries(filter);
  int32_t selected = index;
  // Called for what it does to the selected index; the mask it returns is not used here. With no
  // entries the combo gets -1, no selection.
  FilterMask(entries, selected);
  FFilterCombo->SetItemIndex(entries.empty() ? -1 : selected);
  FListView->SetMask(CurrentMask());
}

void TskOpenDlgForm::SetViewStyle(int32_t style) {
  // A style outside 0 to 3, such as a bad value set on the component, becomes the list style. It
  // would otherwise be cast to a TViewStyle that does not exist.
  if (style < 0 || style > 3) style = vsList;
  FListView->SetViewStyle(static_cast<TViewStyle>(style));
  for (int32_t i = 0; i < 4; ++i) FViewItems[i]->SetChecked(i == style);
}

void TskOpenDlgForm::ViewItemClick(TObject* sender) {
  if (auto* item = dynamic_cast<TMenuItem*>(sender)) SetViewStyle(static_cast<int32_t>(item->Tag));
}

std::string TskOpenDlgForm::Typed() const { return Trim(FFileNameEdit->Text()); }

std::string TskOpenDlgForm::FolderPath() const { return FListView->RootPath(); }

// The name with the default extension when it has none: "." + DefaultExt, else the mask's.
std::string TskOpenDlgForm::WithExtension(const std::string& path) const {
  return SavedFileName("", path, DefaultExt.empty() ? CurrentMask() : "", DefaultExt);
}

bool TskOpenDlgForm::ConfirmOverwrite(const std::string& fileName) {
  // True means go ahead: the question is asked only when the option is on and the file is already
  // there. Any answer but OK counts as no, and the callers then leave the window open.
  if (!OverwritePromt || !FileExists(fileName)) return true;
  TskSkinMessage message(this);
  message.SetSkinData(FSkinForm->SkinData());
  message.SetCtrlSkinData(FCtrlSkinData);
  return message.MessageDlg(SkinText(FCtrlSkinData, "MSG_OVERWRITE", sOverwrite), mtWarning, mbOKCancel, 0) == mrOk;
}

// Settles the result from the name field and the selected row. Setting the modal result is what
// closes the window; a plain return leaves it open for another try.
void TskOpenDlgForm::OkClick(TObject*) {
  const std::string selected = FListView->SelectedFilePath();
  const std::string typed = Typed();
  const std::string folder = FolderPath();
  if (typed.empty() && selected.empty()) return;
  if (FSaveMode) {
    // Saving goes by the typed name alone, and a selected row does not stand in for an empty
    // field. A name with a '*' is a pattern and not a file.
    if (typed.empty() || typed.find('*') != std::string::npos) return;
    // One name for the existence test, the question and the result.
    const std::string candidate = SavedFileName(folder, typed, CurrentMask(), DefaultExt);
    if (!ConfirmOverwrite(candidate)) return;
    FResultFileName = candidate;
    SetModalResult(mrOk);
    return;
  }
  // A typed name that is not the selected row's wins: the user changed it after selecting.
  std::string chosen = selected;
  // With /data/a.txt selected and "a.txt" in the field, the row's path is taken as it is. With "b"
  // typed instead, the name becomes /data/b and may gain an extension. A name that starts with '/'
  // is not joined to the folder.
  if (!typed.empty() && (selected.empty() || ExtractFileName(selected) != typed))
    chosen = WithExtension(!typed.empty() && typed[0] == '/' ? typed : IncludeTrailingPathDelimiter(folder) + typed);
  // A missing file is refused without a message; the result is cleared so that no earlier name is
  // left in it.
  if (CheckFileExists && !FileExists(chosen)) {
    FResultFileName.clear();
    return;
  }
  FResultFileName = chosen;
  SetModalResult(mrOk);
}

void TskOpenDlgForm::EditKeyPress(TObject*, char& key) {
  if (key != '\r') return;
  // Enter is used up here, so the edit does not handle it as well.
  key = 0;
  const std::string typed = Typed();
  // Enter does one of three things. A pattern such as "*.log" filters the list and a path to an
  // existing folder opens it; anything else is taken as OK. A folder's name counts as a path only
  // with a '/' in it: in /data, "logs/" opens /data/logs/, while plain "logs" goes to OkClick.
  if (typed.find('*') != std::string::npos) {
    FListView->SetMask(typed);
  } else if (typed.find('/') != std::string::npos &&
             DirectoryExists(typed[0] == '/' ? typed : IncludeTrailingPathDelimiter(FolderPath()) + typed)) {
    FListView->OpenPath(typed[0] == '/' ? typed : IncludeTrailingPathDelimiter(FolderPath()) + typed);
    FFileNameEdit->SetText("");
  } else {
    OkClick(this);
  }
}

void TskOpenDlgForm::FormKeyDown(TObject*, WORD& key, TShiftState) {
  // A caption being renamed keeps its edit; the key is used up, so the list does not read twice.
  if (key != VK_F5 || FListView->IsEditing()) return;
  FListView->RefreshItems();
  key = 0;
}

void TskOpenDlgForm::ListChange(TObject*, TListItem*, TItemChange change) {
  // Only a change of state, such as a selection, matters here. When it leaves no file selected the
  // field keeps its text, so a typed name is not lost. OnFolderChange is raised for these changes
  // too, not just when the folder changes.
  if (change != ctState) return;
  const std::string selected = FListView->SelectedFilePath();
  if (!selected.empty()) FFileNameEdit->SetText(ExtractFileName(selected));
  if (OnFolderChange) OnFolderChange(this);
}

// Takes the selected row's path directly, without reading the name field or adding an extension.
// When saving, the overwrite question still comes first.
void TskOpenDlgForm::ListDblClick(TObject*) {
  const std::string selected = FListView->SelectedFilePath();
  if (selected.empty()) return;
  if (FSaveMode && !ConfirmOverwrite(selected)) return;
  FResultFileName = selected;
  SetModalResult(mrOk);
}

void TskOpenDlgForm::NoteFolder() {
  // The history's last entry is the folder now shown. A repeat of it is skipped, so Execute can
  // call this after setting the root whether or not FolderChanged has already noted the start
  // folder.
  if (!FGoingBack && (FHistory.empty() || FHistory.back() != FolderPath())) FHistory.push_back(FolderPath());
}

void TskOpenDlgForm::FolderChanged(TObject*) {
  NoteFolder();
  if (FListView->HandleAllocated() && FListView->ItemCount() > 0) FListView->Items()->Item(0)->SetFocused(true);
  if (OnFolderChange) OnFolderChange(this);
}

void TskOpenDlgForm::BackClick(TObject*) {
  // Back needs the present folder and one before it. With /a and /b noted, it opens /a and then
  // drops /b, leaving /a as the last entry.
  if (FHistory.size() < 2) return;
  // Opening the folder can lead to FolderChanged and so to NoteFolder. The flag stops that from
  // adding the earlier folder again, which would make the pop below remove the wrong entry.
  FGoingBack = true;
  try {
    FListView->OpenPath(FHistory[FHistory.size() - 2]);
  } catch (const Exception&) {
    // The folder is gone: forget it too.
  }
  FGoingBack = false;
  FHistory.pop_back();
}

void TskOpenDlgForm::UpClick(TObject*) { FListView->GoUpOneLevel(); }

void TskOpenDlgForm::NewFolderClick(TObject*) {
  const std::string folder = FolderPath();
  // A folder can be made only under a real path; a root that is empty or does not start with '/'
  // is left alone.
  if (folder.empty() || folder[0] != '/') return;
  // Counts up even when the name turns out to be taken, so the next click goes on with the next
  // number.
  ++FNewFolderCounter;
  const std::string name = NewFolderName(SkinText(FCtrlSkinData, "MSG_NEWFOLDER", sNewFolder), FNewFolderCounter);
  const std::string path = IncludeTrailingPathDelimiter(folder) + name;
  if (DirectoryExists(path)) return;
  if (!CreateDir(path)) throw EInOutError("Unable to create directory " + path);
  FListView->RefreshItems();
  // Lets messages still waiting after the refresh be handled before the new row is looked up and
  // its caption opened for editing.
  Application->ProcessMessages();
  // The new folder's row goes straight into renaming.
  for (int32_t i = 0; i < FListView->ItemCount(); ++i)
    if (FListView->ItemAt(i)->ShownName() == name && FListView->HandleAllocated()) {
      FListView->SetItemIndex(i);
      FListView->Items()->Item(i)->EditCaption();
      break;
    }
}

void TskOpenDlgForm::FilterChange(TObject*) {
  const std::string mask = CurrentMask();
  FListView->SetMask(mask);
  // When saving, a name already typed is adapted to the new mask; when opening it stays as typed.
  if (FSaveMode && !Typed().empty()) FFileNameEdit->SetText(SwapMaskExtension(Typed(), mask));
}

// ---- the file dialog components -----------------------------------------------------------------

TskSkinOpenDialog::TskSkinOpenDialog(TComponent* owner) : TOpenDialog(owner) {
  SetFilter("All files|*.*");
  SetTitle("Open file");
  FDefaultFont.SetName("Arial");
  FDefaultFont.SetHeight(14);
}

// Only the title differs here. What sets saving apart comes from IsSave, which Execute passes to
// the window.
TskSkinSaveDialog::TskSkinSaveDialog(TComponent* owner) : TskSkinOpenDialog(owner) { SetTitle("Save file"); }

void TskSkinOpenDialog::SetOption(TOpenOption option, bool on) {
  const TOpenOptions bit = OpenOptionBit(option);
  // Sets or clears the one bit and leaves the other options as they are.
  SetOptions(on ? Options() | bit : Options() & ~bit);
}

void TskSkinOpenDialog::Notification(TComponent* component, TOperation operation) {
  TOpenDialog::Notification(component, operation);
  if (operation != opRemove) return;
  // One skin data object may serve as both references, so each is tested on its own.
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FCtrlSkinData) FCtrlSkinData = nullptr;
}

bool TskSkinOpenDialog::Execute() {
  if (OnShow) OnShow(this);
  // Declared before the window, so it is destroyed after it: OnClose runs once the window is gone.
  // It also runs when something below throws, so a handler called through OnShow is matched by
  // OnClose from here on.
  struct TClose {
    TskSkinOpenDialog* Dialog;
    ~TClose() {
      Dialog->FForm = nullptr;
      if (Dialog->OnClose) Dialog->OnClose(Dialog);
    }
  } close{this};
  auto form = std::make_unique<TskOpenDlgForm>(Application, ToolButtonsTransparent, FCtrlSkinData, IsSave());
  FForm = form.get();
  form->OverwritePromt = OverwritePromt();
  form->CheckFileExists = CheckFileExists();
  form->DefaultExt = DefaultExt();
  form->OnFolderChange = OnFolderChange;
  form->SetCaption(Title().empty() ? DefaultTitle() : Title());
  TskSkinForm* skinForm = form->SkinForm();
  skinForm->SetBorderIcons(0);
  skinForm->SetSkinData(FSkinData);
  skinForm->SetMenusSkinData(FCtrlSkinData);
  skinForm->MinWidth = DialogMinWidth;
  skinForm->MinHeight = DialogMinHeight;
  skinForm->SetAlphaBlend(AlphaBlend);
  skinForm->AlphaBlendAnimation = AlphaBlendAnimation;
  skinForm->SetAlphaBlendValue(AlphaBlendValue);
  for (TskSkinCustomComboBox* combo : {static_cast<TskSkinCustomComboBox*>(form->FolderCombo()),
                                       static_cast<TskSkinCustomComboBox*>(form->FilterCombo())}) {
    combo->AlphaBlend = CtrlAlphaBlend;
    combo->AlphaBlendValue = CtrlAlphaBlendValue;
    combo->AlphaBlendAnimation = CtrlAlphaBlendAnimation;
    combo->SetDefaultFont(&FDefaultFont);
  }
  form->OpenButton()->SetDefaultFont(&FDefaultFont);
  form->CancelButton()->SetDefaultFont(&FDefaultFont);
  form->ListView()->SetDefaultFont(&FDefaultFont);

  // The start folder: FileName's folder, else InitialDir when it exists, else the program's.
  std::string start = ExtractFileDir(FileName());
  if (start.empty() || !DirectoryExists(start))
    start = !InitialDir().empty() && DirectoryExists(InitialDir()) ? InitialDir() : ProgramFolder();
  // What the list shows is settled before it has a folder, so the folder is read once.
  form->ListView()->SetObjectTypes(ShellObjectBit(otFolders) | ShellObjectBit(otNonFolders) |
                                   (ShowHiddenFiles ? ShellObjectBit(otHidden) : 0));
  form->ListView()->SetMultiSelect(MultiSelection);
  form->ListView()->HeaderSkinDataName = LVHeaderSkinDataName;
  // FilterIndex counts from 1 and the combo from 0; the way back after the dialog adds the 1
  // again.
  form->SetFilter(Filter(), FilterIndex() - 1);
  form->ListView()->SetRoot(start);
  form->SetViewStyle(ViewStyle);
  form->SkinControls(FCtrlSkinData);
  const bool skinnedFrame = FSkinData && !FSkinData->SkinEmpty;
  // The skin's frame is not the plain frame a window yet to be made is measured by: sized
  // before its window exists, the form would show, and hand back, a client smaller by the
  // difference at every run.
  form->HandleNeeded();
  // A size of 0 means not set and gives 450 x 290. The size is stored after each run, so the next
  // one opens as large as the user left it.
  form->SetClientWidth(DialogWidth > 0 ? DialogWidth : 450);
  form->SetClientHeight(DialogHeight > 0 ? DialogHeight : 290);
  if (skinnedFrame) {
    // The skin's frame has a least size: a stored width of 400 with a minimum of 480 opens at 480,
    // while a width of 600 stays.
    form->SetClientWidth(std::max(form->ClientWidth(), skinForm->MinFormWidth()));
    form->SetClientHeight(std::max(form->ClientHeight(), skinForm->MinFormHeight()));
  }
  form->FileNameEdit()->SetText(ExtractFileName(FileName()));
  // Makes the start folder the first entry of the history, so that Back can return to it.
  form->NoteFolder();
  const bool accepted = form->ShowModal() == mrOk;
  // The filter, size and view style are kept after Cancel too; the file name and the list of files
  // change only when the dialog was accepted.
  SetFilterIndex(form->FilterCombo()->ItemIndex() + 1);
  DialogWidth = form->ClientWidth();
  DialogHeight = form->ClientHeight();
  ViewStyle = form->ListView()->ViewStyle();
  if (accepted) {
    std::string name = form->ResultFileName();
    // A double-clicked row gets here without passing through OkClick, so the extension rule is
    // applied here for both routes.
    if (IsSave()) name = SavedFileName("", name, form->CurrentMask(), DefaultExt());
    SetFileName(name);
    form->ListView()->GetSelectedFiles(&FFiles);
    // With no row selected, as when the name was typed, the list still holds the chosen name.
    if (FFiles.Count() == 0) FFiles.Add(name);
  }
  return accepted;
}

const TPropertyTable& TskSkinOpenDialog::StaticProperties() {
  using C = TskSkinOpenDialog;
  // Built on the first call and shared from then on, starting from the parent class's table. The 0
  // given for the two sizes matches Execute, where 0 stands for the standard size.
  static const TPropertyTable table =
      TPropertyTable(&TOpenDialog::StaticProperties())
          .Boolean<C>("CheckFileExists", &C::CheckFileExists, &C::SetCheckFileExists, false)
          .Boolean<C>("OverwritePromt", &C::OverwritePromt, &C::SetOverwritePromt, false)
          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
          .Reference<C, TskSkinData>("CtrlSkinData", &C::CtrlSkinData, &C::SetCtrlSkinData)
          .Boolean<C>("ShowHiddenFiles", &C::ShowHiddenFiles, &C::ShowHiddenFiles, false)
          .Boolean<C>("ToolButtonsTransparent", &C::ToolButtonsTransparent, &C::ToolButtonsTransparent, false)
          .Integer<C>("DialogWidth", &C::DialogWidth, &C::DialogWidth, 0)
          .Integer<C>("DialogHeight", &C::DialogHeight, &C::DialogHeight, 0)
          .String<C>("LVHeaderSkinDataName", &C::LVHeaderSkinDataName, &C::LVHeaderSkinDataName);
  return table;
}

namespace {

constexpr int32_t sPreviewCaption = 65203, sPreviewButton = 65204, sOkCaption = 65237, sCancelCaption = 65238;

TskSkinButton* AddDialogButton(TWinControl* parent, const std::string& caption, int32_t left, int32_t top) {
  auto* button = new TskSkinButton(parent);
  button->SetParent(parent);
  button->SetCaption(caption);
  button->SetDefaultHeight(25);
  button->SetBounds(left, top, 70, 25);
  return button;
}

}  // namespace

TskSelectSkinDlgForm::TskSelectSkinDlgForm(TComponent* owner, TskSkinData* ctrlSkinData, int32_t startIndex,
                                           TskCompressedSkinList* skinList)
    : TForm(owner), FSkinList(skinList) {
  SetPosition(poScreenCenter);
  SetBorderStyle(bsSingle);
  FSkinForm = new TskSkinForm(this);

  // The preview is a real form set inside the chooser, so it can carry a skinned frame of its own.
  // It is disabled, so the user cannot work it.
  FPreviewForm = new TForm(this);
  FPreviewForm->SetParent(this);
  FPreviewForm->SetCaption(SkinText(ctrlSkinData, "MSG_PREVIEWSKIN", sPreviewCaption));
  FPreviewForm->SetEnabled(false);
  FPreviewForm->SetBorderIcons(0);
  FPreviewForm->SetBounds(0, 0, 220, 170);
  // The preview has its own skin data, so trying out skins does not touch those the program uses.
  // Only the texts are taken over from the control skin.
  FPreviewSkinData = new TskSkinData(this);
  if (ctrlSkinData) FPreviewSkinData->SetResourceStrData(ctrlSkinData->ResourceStrData());
  FPreviewButton = new TskSkinButton(FPreviewForm);
  FPreviewButton->SetParent(FPreviewForm);
  FPreviewButton->SetBounds(20, 20, 100, FPreviewButton->Height());
  FPreviewButton->SetCaption(SkinText(ctrlSkinData, "MSG_PREVIEWBUTTON", sPreviewButton));
  FPreviewButton->SetSkinData(FPreviewSkinData);
  FPreviewSkinForm = new TskSkinForm(FPreviewForm);
  FPreviewSkinForm->SetSkinData(FPreviewSkinData);

  FOkButton = AddDialogButton(this, SkinText(ctrlSkinData, "MSG_BTN_OK", sOkCaption), 260, 200);
  FOkButton->SetDefault(true);
  FOkButton->SetCanFocused(true);
  FOkButton->OnClick = TNotifyEvent::Bind<&TskSelectSkinDlgForm::OkClick>(this);
  FCancelButton = AddDialogButton(this, SkinText(ctrlSkinData, "MSG_BTN_CANCEL", sCancelCaption), 340, 200);
  FCancelButton->SetCanFocused(true);
  FCancelButton->ModalResult = mrCancel;
  FCancelButton->Cancel = true;

  FListBox = new TskSkinListBox(this);
  FListBox->SetParent(this);
  FListBox->SetBounds(10, 10, 170, 170);
  FListBox->OnListBoxClick = TNotifyEvent::Bind<&TskSelectSkinDlgForm::ListBoxClick>(this);
  FListBox->OnListBoxDblClick = TNotifyEvent::Bind<&TskSelectSkinDlgForm::ListBoxDblClick>(this);
  // The loop's condition also covers a missing list, which leaves the box empty. Rows are added in
  // the list's order, so a row's number is the skin's index.
  for (int32_t i = 0; skinList && i < skinList->Skins().Count(); ++i) {
    const TskSkinListItem* item = skinList->Skins().GetItem(i);
    FListBox->Items()->Add(item->Description.empty() ? item->Name : item->Description);
  }
  const bool inList = skinList && startIndex >= 0 && startIndex < skinList->Skins().Count();
  FListBox->SetItemIndex(inList ? startIndex : -1);
  // The index goes in before the list, so that the start skin is already chosen when the list
  // arrives. Assigning the list is the step that can throw on a damaged skin, hence the guard
  // around it.
  FPreviewSkinData->SetSkinIndex(startIndex);
  try {
    FPreviewSkinData->SetSkinList(skinList);
  } catch (const Exception&) {
    // The start skin is damaged: the preview stays plain until another is highlighted.
  }

  // Fits the smallest client of 420 x 240: the list box ends at 180, the preview runs from 190 to
  // 410, and both end at 180, above the buttons at 200.
  FPreviewForm->SetLeft(190);
  FPreviewForm->SetTop(10);
  FPreviewForm->SetVisible(true);
  SetActiveControl(FListBox->ListBox());
}

void TskSelectSkinDlgForm::ShowInPreview(int32_t index) {
  // An index outside the list is ignored, and so is the skin already shown, which saves loading it
  // again on a repeated click.
  if (!FSkinList || index < 0 || index >= FSkinList->Skins().Count() || index == FPreviewSkinData->SkinIndex()) return;
  try {
    FPreviewSkinData->SetSkinIndex(index);
  } catch (const Exception&) {
    // A damaged skin: the preview shows the plain look; the caller finds the fault if it is chosen.
  }
}

void TskSelectSkinDlgForm::ListBoxClick(TObject*) { ShowInPreview(FListBox->ItemIndex()); }

void TskSelectSkinDlgForm::ListBoxDblClick(TObject* sender) {
  // OkClick judges by the preview's index and not by the list box, so the preview has to follow
  // the row first.
  ShowInPreview(FListBox->ItemIndex());
  OkClick(sender);
}

// OK takes only a skin of the list; with none highlighted the chooser stays open.
void TskSelectSkinDlgForm::OkClick(TObject*) {
  const int32_t index = FPreviewSkinData->SkinIndex();
  if (FSkinList && index >= 0 && index < FSkinList->Skins().Count()) SetModalResult(mrOk);
}

TskSelectSkinDialog::TskSelectSkinDialog(TComponent* owner) : TComponent(owner) {
  FDefaultFont.SetName("Arial");
  FDefaultFont.SetHeight(14);
}

void TskSelectSkinDialog::SetSkinList(TskCompressedSkinList* value) { SetReference(FSkinList, value); }

void TskSelectSkinDialog::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FSkinList) FSkinList = nullptr;
  if (component == FSkinData) FSkinData = nullptr;
  if (component == FCtrlSkinData) FCtrlSkinData = nullptr;
}

bool TskSelectSkinDialog::Execute(int32_t currentIndex) {
  // Without a list there is nothing to choose from, so no window is shown and the answer is the
  // same as for Cancel.
  if (!FSkinList) return false;
  auto form = std::make_unique<TskSelectSkinDlgForm>(Application, FCtrlSkinData, currentIndex, FSkinList);
  form->InitializeForm();
  FForm = form.get();
  // Declared after the window, so it runs before the window is freed and FForm never points to a
  // freed form. It does so on each way out, exceptions included.
  struct TClear {
    TskSelectSkinDlgForm*& Form;
    ~TClear() { Form = nullptr; }
  } clear{FForm};
  form->SetCaption(FTitle);
  TskSkinForm* skinForm = form->SkinForm();
  skinForm->SetBorderIcons(0);
  skinForm->SetSkinData(FSkinData);
  skinForm->SetMenusSkinData(FCtrlSkinData);
  skinForm->SetAlphaBlend(AlphaBlend);
  skinForm->AlphaBlendAnimation = AlphaBlendAnimation;
  skinForm->SetAlphaBlendValue(AlphaBlendValue);
  for (TskSkinButton* button : {form->OkButton(), form->CancelButton()}) {
    button->SetDefaultFont(&FDefaultFont);
    button->SetSkinData(FCtrlSkinData);
  }
  form->ListBox()->SetDefaultFont(&FDefaultFont);
  form->ListBox()->SetSkinData(FCtrlSkinData);
  const bool skinned = FSkinData && !FSkinData->SkinEmpty;
  // 420 x 240 holds the fixed layout; a skin whose frame needs more makes it larger. A minimum
  // width of 380 still gives 420, one of 500 gives 500.
  form->SetClientWidth(skinned ? std::max(skinForm->MinFormWidth(), 420) : 420);
  form->SetClientHeight(skinned ? std::max(skinForm->MinFormHeight(), 240) : 240);
  // Reset before the dialog is shown, so that after Cancel no earlier choice is left to be taken
  // for a new one.
  FSelectedSkinIndex = -1;
  if (form->ShowModal() != mrOk) return false;
  // Has to be read while the window lives, since the preview's skin data belongs to it. OkClick
  // has already made sure that the index is in the list.
  FSelectedSkinIndex = form->PreviewSkinData()->SkinIndex();
  return true;
}

const TPropertyTable& TskSelectSkinDialog::StaticProperties() {
  using C = TskSelectSkinDialog;
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Reference<C, TskSkinData>("SkinData", &C::SkinData, &C::SetSkinData)
          .Reference<C, TskCompressedSkinList>("SkinList", &C::SkinList, &C::SetSkinList)
          .Reference<C, TskSkinData>("CtrlSkinData", &C::CtrlSkinData, &C::SetCtrlSkinData)
          .Object<C>("DefaultFont", [](C& c) { return c.DefaultFont(); })
          .String<C>("Title", &C::Title, &C::SetTitle)
          .Boolean<C>("AlphaBlend", &C::AlphaBlend, &C::AlphaBlend, false)
          .Integer<C>("AlphaBlendValue", &C::AlphaBlendValue, &C::AlphaBlendValue, 200)
          .Boolean<C>("AlphaBlendAnimation", &C::AlphaBlendAnimation, &C::AlphaBlendAnimation, false);
  return table;
}

void RegisterSkinDialogsClasses() { RegisterClasses<TskSkinOpenDialog, TskSkinSaveDialog, TskSelectSkinDialog>(); }
