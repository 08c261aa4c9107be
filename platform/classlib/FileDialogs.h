// The plain file dialogs TOpenDialog and TSaveDialog, and the base of every common dialog. A
// dialog is a modal form of standard controls: the folder's entries in a list, the file name in
// an edit, the filter in a combo box, OK and Cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/Classes.h"
#include "platform/classlib/Filer.h"
#include "platform/classlib/Forms.h"
#include "platform/classlib/StdCtrls.h"

class TCommonDialog : public TComponent {
 public:
  CLASS_INFO(TCommonDialog, TComponent)
  explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
  // Shows the dialog modally; true when the user confirmed.
  virtual bool Execute() = 0;
};

// The window of a common dialog: a fixed-size modal form made in code, centred on the screen,
// with helpers that place its standard controls.
class TCommonDialogForm : public TForm {
 public:
  CLASS_INFO(TCommonDialogForm, TForm)
  TCommonDialogForm(TComponent* owner, int32_t clientWidth, int32_t clientHeight);

 protected:
  template <typename T>
  T* Add(int32_t left, int32_t top, int32_t width, int32_t height) {
    auto* control = new T(this);
    control->SetParent(this);
    control->SetBounds(left, top, width, height);
    return control;
  }
  // A label whose '&' letter, with Alt, focuses `focus`.
  TLabel* AddLabel(const std::string& caption, int32_t left, int32_t top, TWinControl* focus = nullptr);
  TButton* AddButton(const std::string& caption, int32_t left, int32_t top, TModalResult result);
};

enum TOpenOption { ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofFileMustExist };
using TOpenOptions = uint32_t;  // bit i = TOpenOption i
constexpr TOpenOptions OpenOptionBit(TOpenOption o) { return 1u << o; }

// One choice of a dialog's filter: "Text files" with the masks {"*.txt", "*.text"}.
struct TFileFilter {
  std::string Description;
  std::vector<std::string> Masks;
};
// "Text|*.txt;*.text|All|*" gives two choices; an empty filter gives none. A description
// without masks matches every file.
std::vector<TFileFilter> ParseFilter(const std::string& filter);
// Whether a file name matches one of the masks (letter case ignored; "*" and "*.*" match all).
bool MatchesFilter(const std::string& name, const TFileFilter& filter);

// The entries of a folder as a file dialog lists them: "../" first (except at the root), then
// the folders with a trailing '/', then the files the filter lets through, each group by name
// without regard to case. Hidden entries are left out.
std::vector<std::string> FolderEntries(const std::string& folder, const TFileFilter& filter);

// What OK does with the name typed in a file dialog.
enum class TFileAction {
  Ignore,    // nothing typed
  Navigate,  // a folder: show it (Path)
  Filter,    // a mask such as "*.txt": list by it (Path)
  Refuse,    // show Message and stay
  Confirm,   // ask Message (Yes/No); Yes accepts Path
  Accept     // done: Path is the chosen file
};
struct TFileDecision {
  TFileAction Action = TFileAction::Ignore;
  std::string Path;
  std::string Message;
};
// `typed` is taken relative to `folder`; a name without an extension gets `defaultExt`.
TFileDecision DecideFileName(const std::string& folder, const std::string& typed, const std::string& defaultExt,
                             TOpenOptions options, bool save);

class TOpenDialog : public TCommonDialog {
 public:
  CLASS_INFO(TOpenDialog, TCommonDialog)
  PUBLISHED_PROPERTIES()
  explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}

  // Starts in InitialDir (else the folder of FileName, else the current folder) with
  // FileName's name typed in; on OK FileName is the chosen file's full path and FilterIndex
  // the chosen filter. On Cancel nothing changes.
  bool Execute() override;

  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& title) { FTitle = title; }
  const std::string& Filter() const { return FFilter; }
  void SetFilter(const std::string& filter) { FFilter = filter; }
  // 1-based; out of range counts as 1.
  int32_t FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int32_t index) { FFilterIndex = index; }
  const std::string& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const std::string& dir) { FInitialDir = dir; }
  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& name) { FFileName = name; }
  // Without the dot.
  const std::string& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const std::string& ext);
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions options) { FOptions = options; }

 protected:
  virtual bool IsSave() const { return false; }
  virtual std::string DefaultTitle() const { return "Open"; }

 private:
  std::string FTitle, FFilter, FInitialDir, FFileName, FDefaultExt;
  int32_t FFilterIndex = 1;
  TOpenOptions FOptions = OpenOptionBit(ofHideReadOnly);
};

class TSaveDialog : public TOpenDialog {
 public:
  CLASS_INFO(TSaveDialog, TOpenDialog)
  explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

 protected:
  bool IsSave() const override { return true; }
  std::string DefaultTitle() const override { return "Save As"; }
};
