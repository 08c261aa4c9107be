/*
 * Runs the open and save dialogs as a form built in code over its own folder listing. The rules
 * stand outside the form: ParseFilter reads the filter string, FolderEntries lists a folder and
 * DecideFileName says what a typed name leads to. The form holds the current folder and filter and
 * sends typed names and double clicks alike through Decide, which lists again, leaves the dialog
 * open, or stores the path and closes with mrOk. Only after mrOk does Execute copy the answer into
 * the dialog component.
 */
#include "platform/classlib/FileDialogs.h"

#include <algorithm>
#include <memory>

#include "platform/classlib/Dialogs.h"
#include "platform/runtime/FileUtils.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Empty parts are kept, so "a||b" gives "a", "" and "b", and an empty text gives one empty part.
// ParseFilter relies on this, as it pairs the parts by position.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

bool HasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// A folder's full name without a trailing delimiter ("/" stays).
std::string FolderName(const std::string& path) {
  const std::string full = ExcludeTrailingPathDelimiter(ExpandFileName(path));
  return full.empty() ? std::string(1, PathDelim) : full;
}

}  // namespace

std::vector<TFileFilter> ParseFilter(const std::string& filter) {
  std::vector<TFileFilter> result;
  if (filter.empty()) return result;
  const std::vector<std::string> parts = Split(filter, '|');
  // Parts come in pairs, description then masks. "Text|*.txt; *.md|All" gives Text with "*.txt"
  // and "*.md", and All, which has no masks of its own, with "*".
  for (size_t i = 0; i < parts.size(); i += 2) {
    TFileFilter choice{parts[i], {}};
    if (i + 1 < parts.size())
      for (const std::string& mask : Split(parts[i + 1], ';'))
        if (!Trim(mask).empty()) choice.Masks.push_back(Trim(mask));
    if (choice.Masks.empty()) choice.Masks.push_back("*");
    result.push_back(std::move(choice));
  }
  return result;
}

bool MatchesFilter(const std::string& name, const TFileFilter& filter) {
  for (const std::string& mask : filter.Masks)
    if (mask == "*" || MatchesFileMask(name, mask)) return true;
  return false;
}

TFileDecision DecideFileName(const std::string& folder, const std::string& typed, const std::string& defaultExt,
                             TOpenOptions options, bool save) {
  const std::string name = Trim(typed);
  if (name.empty()) return {};
  // A name that starts with the delimiter is a full path; others count from the folder shown.
  std::string path = name[0] == PathDelim ? name : IncludeTrailingPathDelimiter(folder) + name;
  if (HasWildcard(ExtractFileName(path))) return {TFileAction::Filter, path, {}};
  // Tested before the default extension is added, or typing docs would look for docs.txt instead
  // of opening the folder docs. The test is repeated further down because the name with its
  // extension may be a folder too.
  if (DirectoryExists(path)) return {TFileAction::Navigate, FolderName(path), {}};
  path = ExpandFileName(path);
  // With "txt" as the default, report becomes report.txt while report.md stays as typed.
  if (!defaultExt.empty() && ExtractFileExt(path).empty()) path += "." + defaultExt;
  const std::string shown = ExtractFileName(path);
  const bool mustExist = options & OpenOptionBit(ofFileMustExist);
  // ofFileMustExist brings the folder test with it, so a wrong folder is reported as such and not
  // as a missing file.
  if ((mustExist || options & OpenOptionBit(ofPathMustExist)) && !DirectoryExists(ExtractFileDir(path)))
    return {TFileAction::Refuse, path, shown + "\nThe folder does not exist.\nCheck the path and try again."};
  if (mustExist && !FileExists(path))
    return {TFileAction::Refuse, path, shown + "\nFile not found.\nCheck the file name and try again."};
  if (DirectoryExists(path)) return {TFileAction::Navigate, path, {}};
  if (save && options & OpenOptionBit(ofOverwritePrompt) && FileExists(path))
    return {TFileAction::Confirm, path, shown + " already exists.\nDo you want to replace it?"};
  return {TFileAction::Accept, path, {}};
}

std::vector<std::string> FolderEntries(const std::string& folder, const TFileFilter& filter) {
  std::vector<std::string> folders, files;
  TSearchRec entry;
  if (FindFirst(IncludeTrailingPathDelimiter(folder) + "*", faDirectory, entry) == 0) {
    do {
      if (entry.Attr & faDirectory) {
        // Folders skip the filter, so they can be walked whatever it is. The delimiter at the end
        // marks an entry as a folder; EntryClick and OkClick tell the kinds apart by it.
        if (entry.Name != "." && entry.Name != "..") folders.push_back(entry.Name + PathDelim);
      } else if (MatchesFilter(entry.Name, filter)) {
        files.push_back(entry.Name);
      }
    } while (FindNext(entry) == 0);
    FindClose(entry);
  }
  const auto byName = [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  std::vector<std::string> entries;
  // Added even when the search finds nothing, so an empty folder still offers a way up; the root
  // has none.
  if (folder != std::string(1, PathDelim)) entries.push_back(std::string("..") + PathDelim);
  entries.insert(entries.end(), folders.begin(), folders.end());
  entries.insert(entries.end(), files.begin(), files.end());
  return entries;
}

namespace {

// The dialog's window, made in code: the folder, its entries, the file name, the filter, OK
// and Cancel. OK decides with DecideFileName; the form closes with mrOk once a file is chosen.
class TFileDialogForm : public TCommonDialogForm {
 public:
  CLASS_INFO(TFileDialogForm, TCommonDialogForm)
  explicit TFileDialogForm(TComponent* owner) : TCommonDialogForm(owner, 428, 284) {
    AddLabel("Look in:", 8, 10);
    FFolderLabel = AddLabel("", 100, 10);
    FFolderLabel->SetWidth(320);
    FEntries = Add<TListBox>(8, 32, 412, 168);
    FEntries->OnClick = TNotifyEvent::Bind<&TFileDialogForm::EntryClick>(this);
    FEntries->OnDblClick = TNotifyEvent::Bind<&TFileDialogForm::EntryDblClick>(this);
    // The edit is made before its label because the label takes it as the control to focus.
    FNameEdit = Add<TEdit>(100, 212, 224, 23);
    AddLabel("File &name:", 8, 216, FNameEdit);
    FFilterCombo = Add<TComboBox>(100, 248, 224, 23);
    FFilterCombo->SetStyle(csDropDownList);
    FFilterCombo->OnChange = TNotifyEvent::Bind<&TFileDialogForm::FilterChange>(this);
    AddLabel("Files of &type:", 8, 252, FFilterCombo);
    // mrNone keeps a click from closing the form by itself, as the name must pass Decide first.
    // Cancel needs no handler: its own result closes the form.
    FOkButton = AddButton("", 336, 212, mrNone);
    FOkButton->SetDefault(true);
    FOkButton->OnClick = TNotifyEvent::Bind<&TFileDialogForm::OkClick>(this);
    AddButton("Cancel", 336, 248, mrCancel)->SetCancel(true);
  }

  void Start(const TOpenDialog& dialog, bool save, const std::string& title) {
    FDialog = &dialog;
    FSave = save;
    SetCaption(title);
    FOkButton->SetCaption(save ? "&Save" : "&Open");
    FFilters = ParseFilter(dialog.Filter());
    if (FFilters.empty()) FFilters.push_back({"All files", {"*"}});
    for (const TFileFilter& filter : FFilters) FFilterCombo->Items()->Add(filter.Description);
    const int32_t index = dialog.FilterIndex();
    // FilterIndex counts from 1 and the combo from 0: 2 selects item 1, while 0 or a number past
    // the end selects the first item.
    FFilterCombo->SetItemIndex(index >= 1 && index <= static_cast<int32_t>(FFilters.size()) ? index - 1 : 0);
    FFilter = FFilters[static_cast<size_t>(FFilterCombo->ItemIndex())];
    FFolder = StartFolder(dialog);
    FNameEdit->SetText(ExtractFileName(dialog.FileName()));
    SetActiveControl(FNameEdit);
    Relist();
  }

  std::string Chosen;
  int32_t FilterIndex() { return FFilterCombo->ItemIndex() + 1; }

 private:
  static std::string StartFolder(const TOpenDialog& dialog) {
    // InitialDir is tried before the folder of FileName; the current directory serves when neither
    // exists.
    for (const std::string& folder : {dialog.InitialDir(), ExtractFileDir(dialog.FileName())})
      if (!folder.empty() && DirectoryExists(folder)) return ExcludeTrailingPathDelimiter(ExpandFileName(folder));
    return GetCurrentDir();
  }

  void Relist() {
    FFolderLabel->SetCaption(FFolder);
    TStrings* items = FEntries->Items();
    items->BeginUpdate();
    items->Clear();
    for (const std::string& entry : FolderEntries(FFolder, FFilter)) items->Add(entry);
    items->EndUpdate();
  }

  std::string SelectedEntry() {
    const int32_t index = FEntries->ItemIndex();
    return index >= 0 ? FEntries->Items()->Strings(index) : std::string();
  }

  void EntryClick(TObject*) {
    const std::string entry = SelectedEntry();
    if (!entry.empty() && entry.back() != PathDelim) FNameEdit->SetText(entry);
  }

  // Opens folders as well as files: "../" in /data/docs makes /data/docs/../, which is a folder
  // and comes out as /data.
  void EntryDblClick(TObject*) { Decide(SelectedEntry()); }

  void FilterChange(TObject*) {
    FFilter = FFilters[static_cast<size_t>(std::max(0, FFilterCombo->ItemIndex()))];
    Relist();
  }

  // Enter on a folder in the list opens it; otherwise OK takes the typed name.
  void OkClick(TObject*) {
    const std::string entry = SelectedEntry();
    if (ActiveControl() == FEntries && !entry.empty() && entry.back() == PathDelim) return Decide(entry);
    Decide(FNameEdit->Text());
  }

  // Accept and a confirmed replacement break out of the switch to the lines that store the path
  // and close the form. The other cases return and leave the dialog open.
  void Decide(const std::string& typed) {
    const TFileDecision d = DecideFileName(FFolder, typed, FDialog->DefaultExt(), FDialog->Options(), FSave);
    switch (d.Action) {
      case TFileAction::Ignore:
        return;
      case TFileAction::Navigate:
        FFolder = d.Path;
        FNameEdit->SetText("");
        return Relist();
      case TFileAction::Filter:
        if (DirectoryExists(ExtractFileDir(d.Path))) FFolder = ExtractFileDir(d.Path);
        // The typed mask replaces the current filter without touching the combo, so FilterIndex
        // still gives the item selected there. Choosing another item brings a listed filter back.
        FFilter = {ExtractFileName(d.Path), {ExtractFileName(d.Path)}};
        FNameEdit->SetText("");
        return Relist();
      case TFileAction::Refuse:
        MessageDlg(d.Message, mtWarning, MsgDlgButton(mbOK), 0);
        return;
      case TFileAction::Confirm:
        if (MessageDlg(d.Message, mtConfirmation, mbYesNo, 0) != mrYes) return;
        break;
      case TFileAction::Accept:
        break;
    }
    Chosen = d.Path;
    SetModalResult(mrOk);
  }

  // Borrowed, and read again at each decision, so the dialog given to Start must outlive its use
  // by the form.
  const TOpenDialog* FDialog = nullptr;
  bool FSave = false;
  std::string FFolder;
  // Runs in step with the combo's items, so an item index is also an index here. Start makes sure
  // there is at least one.
  std::vector<TFileFilter> FFilters;
  TFileFilter FFilter;
  TLabel* FFolderLabel = nullptr;
  TListBox* FEntries = nullptr;
  TEdit* FNameEdit = nullptr;
  TComboBox* FFilterCombo = nullptr;
  TButton* FOkButton = nullptr;
};

}  // namespace

TCommonDialogForm::TCommonDialogForm(TComponent* owner, int32_t clientWidth, int32_t clientHeight) : TForm(owner) {
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(clientWidth);
  SetClientHeight(clientHeight);
}

TLabel* TCommonDialogForm::AddLabel(const std::string& caption, int32_t left, int32_t top, TWinControl* focus) {
  auto* label = Add<TLabel>(left, top, 90, 17);
  label->SetCaption(caption);
  label->SetFocusControl(focus);
  return label;
}

TButton* TCommonDialogForm::AddButton(const std::string& caption, int32_t left, int32_t top, TModalResult result) {
  auto* button = Add<TButton>(left, top, 84, 25);
  button->SetCaption(caption);
  button->SetModalResult(result);
  return button;
}

bool TOpenDialog::Execute() {
  // The form has no owner, so the unique_ptr frees it on each way out.
  std::unique_ptr<TFileDialogForm> form(TCustomForm::Create<TFileDialogForm>(nullptr));
  form->Start(*this, IsSave(), FTitle.empty() ? DefaultTitle() : FTitle);
  // Any other result leaves the file name and filter index as they were.
  if (form->ShowModal() != mrOk) return false;
  FFileName = form->Chosen;
  FFilterIndex = form->FilterIndex();
  return true;
}

// Kept without its leading dot, since DecideFileName adds one: ".txt" is stored as "txt".
void TOpenDialog::SetDefaultExt(const std::string& ext) { FDefaultExt = ext.starts_with('.') ? ext.substr(1) : ext; }

const TPropertyTable& TOpenDialog::StaticProperties() {
  using C = TOpenDialog;
  // ofHideReadOnly is on by default but has no effect in DecideFileName, which tests the other
  // three options.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .String<C>("DefaultExt", &C::DefaultExt, &C::SetDefaultExt)
          .String<C>("FileName", &C::FileName, &C::SetFileName)
          .String<C>("Filter", &C::Filter, &C::SetFilter)
          .Integer<C>("FilterIndex", &C::FilterIndex, &C::SetFilterIndex, 1)
          .String<C>("InitialDir", &C::InitialDir, &C::SetInitialDir)
          .Set<C>("Options", &C::Options, &C::SetOptions,
                  {"ofOverwritePrompt", "ofHideReadOnly", "ofPathMustExist", "ofFileMustExist"},
                  OpenOptionBit(ofHideReadOnly))
          .String<C>("Title", &C::Title, &C::SetTitle);
  return table;
}
