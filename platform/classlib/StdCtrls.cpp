#include "platform/classlib/StdCtrls.h"

#include "platform/classlib/EditWindow.h"
#include "platform/classlib/Forms.h"
#include "platform/gdi/Text.h"
#include "platform/runtime/SysUtils.h"

TButton::TButton(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
  SetColor(clBtnFace);
}

TButton::~TButton() = default;

void TButton::Click() {
  if (TCustomForm* form = GetParentForm(); form && FModalResult != mrNone) form->SetModalResult(FModalResult);
  TCustomControl::Click();
}

void TButton::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CM_DIALOGKEY:
      if (((message.WParam == VK_RETURN && FDefault) || (message.WParam == VK_ESCAPE && FCancel)) && CanFocus()) {
        Click();
        message.Result = 1;
      }
      return;
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char>(message.WParam)) && CanFocus()) {
        Click();
        message.Result = 1;
      }
      return;
    case WM_KEYUP:
      if (message.WParam == VK_SPACE) Click();
      TCustomControl::Dispatch(message);
      return;
    default:
      TCustomControl::Dispatch(message);
  }
}

void TButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(r);
  c->Pen()->SetColor(FDefault || Focused() ? clWindowFrame : clBtnShadow);
  c->Brush()->SetStyle(bsClear);
  c->Rectangle(r);
  std::string text = StripHotkey(Caption());
  c->Font()->SetColor(Enabled() ? clBtnText : clGrayText);
  c->TextOut((r.right - c->TextWidth(text)) / 2, (r.bottom - c->TextHeight(text)) / 2, text);
}

const TPropertyTable& TButton::StaticProperties() {
  using C = TButton;
  static const TPropertyTable table = TPropertyTable(&TWinControl::StaticProperties())
                                          .Boolean<C>("Cancel", &C::Cancel, &C::SetCancel, false)
                                          .Boolean<C>("Default", &C::Default, &C::SetDefault, false)
                                          .Integer<C>("ModalResult", &C::ModalResult, &C::SetModalResult, 0);
  return table;
}

// ---- Text fields

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  ControlStyle = csClickEvents | csSetCaption | csDoubleClicks | csFixedHeight;
  SetBounds(0, 0, 121, 21);
  SetTabStop(true);
  SetColor(clWindow);
}

LRESULT TCustomEdit::Send(UINT msg, WPARAM wParam, LPARAM lParam) { return SendMessage(Handle(), msg, wParam, lParam); }

void TCustomEdit::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  RegisterEditClass();
  CreateSubClass(params, "EDIT");
  params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  if (FBorderStyle == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
  if (!FHideSelection) params.Style |= ES_NOHIDESEL;
  if (FReadOnly) params.Style |= ES_READONLY;
  if (FPasswordChar) params.Style |= ES_PASSWORD;
  if (FCharCase == ecUpperCase) params.Style |= ES_UPPERCASE;
  if (FCharCase == ecLowerCase) params.Style |= ES_LOWERCASE;
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  SendMessage(FHandle, EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength), 0);
  SendMessage(FHandle, EM_SETPASSWORDCHAR, static_cast<uint8_t>(FPasswordChar), 0);
  SendMessage(FHandle, EM_SETMODIFY, FModified, 0);
}

void TCustomEdit::DestroyWnd() {
  FModified = SendMessage(FHandle, EM_GETMODIFY, 0, 0) != 0;
  TWinControl::DestroyWnd();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  if (v == FBorderStyle) return;
  FBorderStyle = v;
  RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase v) {
  if (v == FCharCase) return;
  FCharCase = v;
  if (v == ecUpperCase) SetText(UpperCase(Text()));
  if (v == ecLowerCase) SetText(LowerCase(Text()));
  RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool v) {
  if (v == FHideSelection) return;
  FHideSelection = v;
  RecreateWnd();
}

void TCustomEdit::SetMaxLength(int32_t v) {
  FMaxLength = std::max(0, v);
  if (HandleAllocated()) Send(EM_LIMITTEXT, static_cast<WPARAM>(FMaxLength));
}

void TCustomEdit::SetPasswordChar(char v) {
  if (v == FPasswordChar) return;
  FPasswordChar = v;
  if (HandleAllocated()) {
    Send(EM_SETPASSWORDCHAR, static_cast<uint8_t>(v));
    Invalidate();
  }
}

void TCustomEdit::SetReadOnly(bool v) {
  FReadOnly = v;
  if (HandleAllocated()) Send(EM_SETREADONLY, v);
}

bool TCustomEdit::Modified() { return HandleAllocated() ? Send(EM_GETMODIFY) != 0 : FModified; }

void TCustomEdit::SetModified(bool v) {
  FModified = v;
  if (HandleAllocated()) Send(EM_SETMODIFY, v);
}

int32_t TCustomEdit::SelStart() {
  DWORD start = 0;
  Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  return static_cast<int32_t>(start);
}

void TCustomEdit::SetSelStart(int32_t v) { Send(EM_SETSEL, static_cast<WPARAM>(v), v); }

int32_t TCustomEdit::SelLength() {
  DWORD start = 0, end = 0;
  Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int32_t>(end - start);
}

void TCustomEdit::SetSelLength(int32_t v) {
  int32_t start = SelStart();
  Send(EM_SETSEL, static_cast<WPARAM>(start), start + v);
  Send(EM_SCROLLCARET);
}

std::string TCustomEdit::SelText() {
  std::vector<char32_t> chars = DecodeText(Text().c_str(), -1).Chars;
  auto start = std::min<size_t>(static_cast<size_t>(SelStart()), chars.size());
  auto length = std::min<size_t>(static_cast<size_t>(SelLength()), chars.size() - start);
  return EncodeUtf8(std::span<const char32_t>(chars.data() + start, length));
}

void TCustomEdit::SetSelText(const std::string& text) {
  Send(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TCustomEdit::SelectAll() { Send(EM_SETSEL, 0, -1); }
void TCustomEdit::ClearSelection() { Send(WM_CLEAR); }
void TCustomEdit::CopyToClipboard() { Send(WM_COPY); }
void TCustomEdit::CutToClipboard() { Send(WM_CUT); }
void TCustomEdit::PasteFromClipboard() { Send(WM_PASTE); }
bool TCustomEdit::CanUndo() { return Send(EM_CANUNDO) != 0; }
void TCustomEdit::Undo() { Send(WM_UNDO); }
void TCustomEdit::ClearUndo() { Send(EM_EMPTYUNDOBUFFER); }
void TCustomEdit::Clear() { SetText(""); }

void TCustomEdit::TextFromWindow() {
  FTextFromWindow = true;
  SetText(GetWindowText(FHandle));
  FTextFromWindow = false;
}

void TCustomEdit::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case CN_COMMAND:
      if (HIWORD(message.WParam) == EN_CHANGE && !(ControlState & csCreating)) {
        TextFromWindow();
        Change();
      }
      return;
    case CM_TEXTCHANGED:
      // Text that came from the window needs no trip back to it.
      if (FTextFromWindow)
        TControl::Dispatch(message);
      else
        TWinControl::Dispatch(message);
      return;
    default:
      TWinControl::Dispatch(message);
  }
}

void TCustomEdit::DoEnter() {
  if (FAutoSelect && !(ControlState & csLButtonDown) && !(GetWindowLong(FHandle, GWL_STYLE) & ES_MULTILINE))
    SelectAll();
  TWinControl::DoEnter();
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

const TPropertyTable& TCustomEdit::StaticProperties() {
  using C = TCustomEdit;
  static const TPropertyTable table =
      TPropertyTable(&TWinControl::StaticProperties())
          .Boolean<C>("AutoSelect", &C::AutoSelect, &C::SetAutoSelect, true)
          .Enum<C>(
              "BorderStyle", &C::BorderStyle, [](C& c, int v) { c.SetBorderStyle(static_cast<TBorderStyle>(v)); },
              {"bsNone", "bsSingle"}, bsSingle)
          .Enum<C>(
              "CharCase", &C::CharCase, [](C& c, int v) { c.SetCharCase(static_cast<TEditCharCase>(v)); },
              {"ecNormal", "ecUpperCase", "ecLowerCase"}, ecNormal)
          .Boolean<C>("HideSelection", &C::HideSelection, &C::SetHideSelection, true)
          .Integer<C>("MaxLength", &C::MaxLength, &C::SetMaxLength, 0)
          .Integer<C>(
              "PasswordChar", [](C& c) { return static_cast<uint8_t>(c.PasswordChar()); },
              [](C& c, int64_t v) { c.SetPasswordChar(static_cast<char>(v)); }, 0)
          .Boolean<C>("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false)
          .String<C>("Text", &C::Text, &C::SetText)
          .Event<C>("OnChange", &C::OnChange);
  return table;
}

// ---- Memo lines

std::vector<std::string> TMemoStrings::Read() const {
  if (FUpdating) return FPending;
  TStringList lines;
  lines.SetText(FMemo->Text());
  std::vector<std::string> result;
  for (int32_t i = 0; i < lines.Count(); ++i) result.push_back(lines.Strings(i));
  return result;
}

void TMemoStrings::Write(const std::vector<std::string>& lines) {
  if (FUpdating) {
    FPending = lines;
    return;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  FMemo->SetText(text);
}

int32_t TMemoStrings::Count() const { return static_cast<int32_t>(Read().size()); }

std::string TMemoStrings::Strings(int32_t index) const {
  std::vector<std::string> lines = Read();
  if (index < 0 || index >= static_cast<int32_t>(lines.size())) Error("List index out of bounds (%d)", index);
  return lines[static_cast<size_t>(index)];
}

void TMemoStrings::SetStrings(int32_t index, const std::string& s) {
  std::vector<std::string> lines = Read();
  if (index < 0 || index >= static_cast<int32_t>(lines.size())) Error("List index out of bounds (%d)", index);
  lines[static_cast<size_t>(index)] = s;
  Write(lines);
}

void TMemoStrings::Insert(int32_t index, const std::string& s) {
  std::vector<std::string> lines = Read();
  if (index < 0 || index > static_cast<int32_t>(lines.size())) Error("List index out of bounds (%d)", index);
  lines.insert(lines.begin() + index, s);
  Write(lines);
}

void TMemoStrings::Delete(int32_t index) {
  std::vector<std::string> lines = Read();
  if (index < 0 || index >= static_cast<int32_t>(lines.size())) Error("List index out of bounds (%d)", index);
  lines.erase(lines.begin() + index);
  Write(lines);
}

void TMemoStrings::Clear() { Write({}); }

void TMemoStrings::SetUpdateState(bool updating) {
  if (updating) {
    FPending = Read();
    FUpdating = true;
  } else {
    FUpdating = false;
    Write(FPending);
    FPending.clear();
  }
}

// ---- Memo

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner) {
  SetBounds(0, 0, 185, 89);
  ControlStyle &= ~csFixedHeight;
  SetAutoSelect(false);
}

void TCustomMemo::CreateParams(TCreateParams& params) {
  TCustomEdit::CreateParams(params);
  params.Style |= ES_MULTILINE;
  if (FWordWrap) params.Style &= ~ES_AUTOHSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) params.Style |= WS_HSCROLL;
}

void TCustomMemo::SetScrollBars(TScrollStyle v) {
  if (v == FScrollBars) return;
  FScrollBars = v;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool v) {
  if (v == FWordWrap) return;
  FWordWrap = v;
  RecreateWnd();
}

void TCustomMemo::Dispatch(TMessage& message) {
  if (message.Msg == CM_WANTSPECIALKEY &&
      ((message.WParam == VK_RETURN && FWantReturns) || (message.WParam == VK_TAB && FWantTabs))) {
    message.Result = 1;
    return;
  }
  TCustomEdit::Dispatch(message);
}

void TCustomMemo::KeyPress(char& key) {
  TCustomEdit::KeyPress(key);
  if ((key == '\r' && !FWantReturns) || (key == '\t' && !FWantTabs)) key = 0;
}

const TPropertyTable& TCustomMemo::StaticProperties() {
  using C = TCustomMemo;
  static const TPropertyTable table =
      TPropertyTable(&TCustomEdit::StaticProperties())
          .String<C>(
              "Lines", [](C& c) { return c.Lines()->Text(); },
              [](C& c, const std::string& v) { c.Lines()->SetText(v); })
          .Enum<C>(
              "ScrollBars", &C::ScrollBars, [](C& c, int v) { c.SetScrollBars(static_cast<TScrollStyle>(v)); },
              {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}, ssNone)
          .Boolean<C>("WordWrap", &C::WordWrap, &C::SetWordWrap, true)
          .Boolean<C>("WantReturns", &C::WantReturns, &C::SetWantReturns, true)
          .Boolean<C>("WantTabs", &C::WantTabs, &C::SetWantTabs, false);
  return table;
}

void RegisterStdCtrlsClasses() { RegisterClasses<TButton, TEdit, TMemo>(); }
