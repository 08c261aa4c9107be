// The push button: Click on mouse, Space, its '&' accelerator, Enter when it is the Default
// button and Esc when it is the Cancel button; its ModalResult closes a modal form.
#pragma once

#include "platform/classlib/ActnList.h"
#include "platform/classlib/Controls.h"
#include "platform/classlib/Forms.h"
#include "platform/runtime/Lists.h"

class TButton : public TCustomControl {
 public:
  CLASS_INFO(TButton, TCustomControl)
  PUBLISHED_PROPERTIES()
  explicit TButton(TComponent* owner);
  ~TButton() override;

  bool Default() const { return FDefault; }
  void SetDefault(bool v) { FDefault = v; }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool v) { FCancel = v; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult v) { FModalResult = v; }
  void Click() override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& message) override;

 private:
  bool FDefault = false, FCancel = false;
  TModalResult FModalResult = mrNone;
};

// ---- Text fields and lists: TCustomEdit over the EDIT window (TEdit, TCustomMemo, TMemo),
// TCustomListBox over the LISTBOX window (TListBox) and TCustomComboBox over the COMBOBOX
// window (TComboBox). Their windows draw themselves; the controls keep the class library's
// properties and turn the windows' notifications into events.

using TBorderStyle = TFormBorderStyle;  // bsNone or bsSingle for controls
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TCustomEdit : public TWinControl {
 public:
  CLASS_INFO(TCustomEdit, TWinControl)
  PUBLISHED_PROPERTIES()
  explicit TCustomEdit(TComponent* owner);

  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool v) { FAutoSelect = v; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle v);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase v);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool v);
  int32_t MaxLength() const { return FMaxLength; }
  void SetMaxLength(int32_t v);
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char v);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v);
  bool Modified();
  void SetModified(bool v);

  // Selection in characters from the start of the text.
  int32_t SelStart();
  void SetSelStart(int32_t v);
  int32_t SelLength();
  void SetSelLength(int32_t v);
  std::string SelText();
  void SetSelText(const std::string& text);
  void SelectAll();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  bool CanUndo();
  void Undo();
  void ClearUndo();
  void Clear();

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& message) override;
  void DoEnter() override;
  virtual void Change();

 private:
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  void TextFromWindow();

  bool FAutoSelect = true;
  TBorderStyle FBorderStyle = bsSingle;
  TEditCharCase FCharCase = ecNormal;
  bool FHideSelection = true;
  int32_t FMaxLength = 0;
  char FPasswordChar = 0;
  bool FReadOnly = false;
  bool FModified = false;        // kept while there is no window
  bool FTextFromWindow = false;  // the window's text is being copied into Text
};

class TEdit : public TCustomEdit {
 public:
  CLASS_INFO(TEdit, TCustomEdit)
  using TCustomEdit::TCustomEdit;
};

class TCustomMemo;

// A memo's lines: the lines of its text as CR LF (or a lone CR or LF) ends them, not as the
// window wraps them, so that saving the lines keeps the text as it was.
class TMemoStrings : public TStrings {
 public:
  CLASS_INFO(TMemoStrings, TStrings)
  explicit TMemoStrings(TCustomMemo* memo) : FMemo(memo) {}
  int32_t Count() const override;
  std::string Strings(int32_t index) const override;
  void SetStrings(int32_t index, const std::string& s) override;
  void Insert(int32_t index, const std::string& s) override;
  void Delete(int32_t index) override;
  void Clear() override;

 protected:
  // Between BeginUpdate and EndUpdate the lines are kept here and reach the memo once.
  void SetUpdateState(bool updating) override;

 private:
  std::vector<std::string> Read() const;
  void Write(const std::vector<std::string>& lines);

  TCustomMemo* FMemo;
  std::vector<std::string> FPending;
  bool FUpdating = false;
};

class TCustomMemo : public TCustomEdit {
 public:
  CLASS_INFO(TCustomMemo, TCustomEdit)
  PUBLISHED_PROPERTIES()
  explicit TCustomMemo(TComponent* owner);

  TStrings* Lines() { return &FLines; }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle v);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool v) { FWantReturns = v; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool v) { FWantTabs = v; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void Dispatch(TMessage& message) override;
  void KeyPress(char& key) override;

 private:
  TMemoStrings FLines{this};
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
};

class TMemo : public TCustomMemo {
 public:
  CLASS_INFO(TMemo, TCustomMemo)
  using TCustomMemo::TCustomMemo;
};

void RegisterStdCtrlsClasses();
