/*
 * Builds the two print dialogs on a common form that lists the printers and handles OK. Execute
 * makes the form and shows it; on OK the form calls Check, shows its message if there is one, and
 * otherwise calls Apply and closes. Apply writes the choices to Printer() and, for the print
 * dialog, back to the TPrintDialog, so Cancel changes neither.
 */
#include "platform/classlib/PrintDialogs.h"

#include <memory>

#include "platform/classlib/Dialogs.h"
#include "platform/classlib/Printers.h"
#include "platform/runtime/SysUtils.h"

std::string CheckPageRange(int32_t from, int32_t to, int32_t minPage, int32_t maxPage) {
  // With pages 1 to 10 allowed, 3 to 12 fails at the upper end and 5 to 4 fails on the order.
  if (from >= minPage && to <= maxPage && from <= to) return {};
  return Format("The pages must lie between %d and %d, and the first may not come after the last.", {minPage, maxPage});
}

std::string CheckCopies(int32_t copies) {
  if (copies >= 1 && copies <= 999) return {};
  return "The number of copies must lie between 1 and 999.";
}

namespace {

// What both print dialogs start with: the printer list with the program's printer chosen.
class TPrinterForm : public TCommonDialogForm {
 public:
  CLASS_INFO(TPrinterForm, TCommonDialogForm)
  TPrinterForm(TComponent* owner, int32_t clientHeight) : TCommonDialogForm(owner, 360, clientHeight) {
    FPrinterCombo = Add<TComboBox>(80, 12, 272, 23);
    FPrinterCombo->SetStyle(csDropDownList);
    FPrinterCombo->Items()->Assign(*Printer()->Printers());
    // PrinterIndex turns an unset choice (-1) into a real index, so the list starts on the printer
    // that would be used.
    FPrinterCombo->SetItemIndex(Printer()->PrinterIndex());
    AddLabel("&Printer:", 8, 16, FPrinterCombo);
    // With mrNone the button does not close the dialog by itself; OkClick does so once Check has
    // passed.
    auto* ok = AddButton("OK", 176, clientHeight - 33, mrNone);
    ok->SetDefault(true);
    ok->OnClick = TNotifyEvent::Bind<&TPrinterForm::OkClick>(this);
    AddButton("Cancel", 268, clientHeight - 33, mrCancel)->SetCancel(true);
    SetActiveControl(FPrinterCombo);
  }

 protected:
  // Empty when the choices can be taken, else the message to show.
  virtual std::string Check() { return {}; }
  virtual void Apply() { Printer()->SetPrinterIndex(FPrinterCombo->ItemIndex()); }

 private:
  // Check and Apply are virtual, so one handler serves both dialogs. The modal result is set last:
  // if Apply raises, as Printer() does while a document is printing, the dialog does not close
  // with mrOk.
  void OkClick(TObject*) {
    if (const std::string problem = Check(); !problem.empty()) {
      MessageDlg(problem, mtWarning, MsgDlgButton(mbOK), 0);
      return;
    }
    Apply();
    SetModalResult(mrOk);
  }

  TComboBox* FPrinterCombo = nullptr;
};

class TPrintForm : public TPrinterForm {
 public:
  CLASS_INFO(TPrintForm, TPrinterForm)
  explicit TPrintForm(TComponent* owner) : TPrinterForm(owner, 180) {
    FAllPages = Add<TRadioButton>(8, 48, 120, 19);
    FAllPages->SetCaption("&All pages");
    FPageNums = Add<TRadioButton>(8, 76, 72, 19);
    FPageNums->SetCaption("Pa&ges");
    FFromEdit = Add<TEdit>(120, 74, 48, 23);
    AddLabel("&from:", 84, 78, FFromEdit)->SetWidth(34);
    FToEdit = Add<TEdit>(200, 74, 48, 23);
    AddLabel("&to:", 176, 78, FToEdit)->SetWidth(22);
    FCopiesEdit = Add<TEdit>(120, 108, 48, 23);
    AddLabel("&Copies:", 8, 112, FCopiesEdit);
  }

  // Must run before the form is shown, because Check and Apply work on the dialog stored here.
  void Start(TPrintDialog& dialog) {
    FDialog = &dialog;
    SetCaption("Print");
    // Without poPageNums the page fields are disabled and "All pages" is chosen, even when
    // PrintRange is prPageNums. prSelection has no button of its own and also shows as "All
    // pages".
    const bool pageNums = dialog.Options() & PrintOptionBit(poPageNums);
    FPageNums->SetEnabled(pageNums);
    FFromEdit->SetEnabled(pageNums);
    FToEdit->SetEnabled(pageNums);
    (pageNums && dialog.PrintRange() == prPageNums ? FPageNums : FAllPages)->SetChecked(true);
    FFromEdit->SetText(IntToStr(dialog.FromPage()));
    FToEdit->SetText(IntToStr(dialog.ToPage()));
    FCopiesEdit->SetText(IntToStr(dialog.Copies()));
  }

 protected:
  std::string Check() override {
    if (std::string problem = CheckCopies(Number(FCopiesEdit)); !problem.empty()) return problem;
    // The page fields count only when they are in use, so odd text in them does not stop printing
    // all pages.
    if (!FPageNums->Checked()) return {};
    return CheckPageRange(Number(FFromEdit), Number(FToEdit), FDialog->MinPage(), FDialog->MaxPage());
  }

  void Apply() override {
    // The inherited part selects the printer. The copies then go both to Printer(), which prints
    // with them, and to the dialog, which shows them the next time.
    TPrinterForm::Apply();
    const int32_t copies = Number(FCopiesEdit);
    Printer()->SetCopies(copies);
    FDialog->SetCopies(copies);
    const bool pageNums = FPageNums->Checked();
    FDialog->SetPrintRange(pageNums ? prPageNums : prAllPages);
    FDialog->SetFromPage(pageNums ? Number(FFromEdit) : FDialog->MinPage());
    FDialog->SetToPage(pageNums ? Number(FToEdit) : FDialog->MaxPage());
  }

 private:
  // Anything that is not a number counts as 0, which no check accepts.
  static int32_t Number(TEdit* edit) { return StrToIntDef(Trim(edit->Text()), 0); }

  // Not owned: Start points it at the dialog whose Execute is running, which outlives the form.
  TPrintDialog* FDialog = nullptr;
  TRadioButton *FAllPages = nullptr, *FPageNums = nullptr;
  TEdit *FFromEdit = nullptr, *FToEdit = nullptr, *FCopiesEdit = nullptr;
};

class TPrinterSetupForm : public TPrinterForm {
 public:
  CLASS_INFO(TPrinterSetupForm, TPrinterForm)
  explicit TPrinterSetupForm(TComponent* owner) : TPrinterForm(owner, 140) {
    SetCaption("Print Setup");
    FPortrait = Add<TRadioButton>(8, 48, 120, 19);
    FPortrait->SetCaption("P&ortrait");
    FLandscape = Add<TRadioButton>(8, 76, 120, 19);
    FLandscape->SetCaption("&Landscape");
    (Printer()->Orientation() == poLandscape ? FLandscape : FPortrait)->SetChecked(true);
  }

 protected:
  // A new printer or orientation makes Printer() drop its device context, so the next one is
  // created with both choices.
  void Apply() override {
    TPrinterForm::Apply();
    Printer()->SetOrientation(FLandscape->Checked() ? poLandscape : poPortrait);
  }

 private:
  TRadioButton *FPortrait = nullptr, *FLandscape = nullptr;
};

}  // namespace

bool TPrintDialog::Execute() {
  // The form has no owner, so the unique_ptr alone frees it, also when ShowModal raises.
  std::unique_ptr<TPrintForm> form(TCustomForm::Create<TPrintForm>(nullptr));
  form->Start(*this);
  return form->ShowModal() == mrOk;
}

bool TPrinterSetupDialog::Execute() {
  std::unique_ptr<TPrinterSetupForm> form(TCustomForm::Create<TPrinterSetupForm>(nullptr));
  return form->ShowModal() == mrOk;
}

const TPropertyTable& TPrintDialog::StaticProperties() {
  using C = TPrintDialog;
  // The name lists follow the order of their enums, as a name's place is its value: poPageNums is
  // the second option, thus bit 1. A new enum value needs its name at the same place.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Integer<C>("Copies", &C::Copies, &C::SetCopies, 1)
          .Integer<C>("FromPage", &C::FromPage, &C::SetFromPage, 0)
          .Integer<C>("MaxPage", &C::MaxPage, &C::SetMaxPage, 0)
          .Integer<C>("MinPage", &C::MinPage, &C::SetMinPage, 0)
          .Set<C>("Options", &C::Options, &C::SetOptions,
                  {"poPrintToFile", "poPageNums", "poSelection", "poWarning", "poHelp", "poDisablePrintToFile"}, 0)
          .Enum<C>("PrintRange", &C::PrintRange, &C::FPrintRange, {"prAllPages", "prSelection", "prPageNums"},
                   prAllPages)
          .Integer<C>("ToPage", &C::ToPage, &C::SetToPage, 0);
  return table;
}
