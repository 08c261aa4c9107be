/*
 * Runs an update with the user through a modal form: Execute creates a TNUWIZ, gives it the
 * wizard's look, texts and flags, connects it to the assigned TNetUpdate and shows it until it
 * closes. The texts come from a language component, whose property table and Assign both work from
 * the one list kTexts, while ApplyLanguage puts them on the form. The wizard refers to its engine
 * and language without owning them, and Notification drops a pointer when its component goes away.
 */
#include "updater/NUpdateWiz.h"

#include <memory>

#include "platform/classlib/ComCtrls.h"
#include "platform/classlib/ExtCtrls.h"
#include "platform/classlib/Menus.h"
#include "platform/classlib/StdCtrls.h"
#include "platform/runtime/Exceptions.h"
#include "updater/NUpdate/NetUpdate.h"
#include "updater/NuLogin.h"
#include "updater/NuWizForm.h"

namespace {

// The language's texts, one list for reading, writing and copying.
using TText = std::string TNetUpdateWizardLanguage::*;
struct TTextField {
  const char* Name;
  TText Field;
};
using L = TNetUpdateWizardLanguage;
// A text lacking here would still compile, but it would be neither published as a property nor
// copied by Assign. ApplyLanguage does not use this list, so a new text needs its own line there
// too.
constexpr TTextField kTexts[] = {
    {"Welcome", &L::Welcome},
    {"StartButton", &L::StartButton},
    {"NextButton", &L::NextButton},
    {"ExitButton", &L::ExitButton},
    {"CancelButton", &L::CancelButton},
    {"RestartButton", &L::RestartButton},
    {"GetUpdateButton", &L::GetUpdateButton},
    {"NewVersionFound", &L::NewVersionFound},
    {"NewVersion", &L::NewVersion},
    {"NoNewVersionAvail", &L::NoNewVersionAvail},
    {"NewVersionAvail", &L::NewVersionAvail},
    {"CurrentVersion", &L::CurrentVersion},
    {"NoFilesFound", &L::NoFilesFound},
    {"NoUpdateOnServer", &L::NoUpdateOnServer},
    {"CannotConnect", &L::CannotConnect},
    {"WhatsNew", &L::WhatsNew},
    {"License", &L::License},
    {"AcceptLicense", &L::AcceptLicense},
    {"NotAcceptLicense", &L::NotAcceptLicense},
    {"ComponentsAvail", &L::ComponentsAvail},
    {"DownloadingFiles", &L::DownloadingFiles},
    {"CurrentProgress", &L::CurrentProgress},
    {"TotalProgress", &L::TotalProgress},
    {"UpdateComplete", &L::UpdateComplete},
    {"RestartInfo", &L::RestartInfo},
    {"FailedDownload", &L::FailedDownload},
    {"WhatsNewPopup", &L::WhatsNewPopup},
    {"LicensePopup", &L::LicensePopup},
};
// Counts the entries only: a new text needs its entry and a higher number here, and a field listed
// twice would pass unnoticed.
static_assert(std::size(kTexts) == 28);

}  // namespace

// ---- TNetUpdateWizardLanguage

const TPropertyTable& TNetUpdateWizardLanguage::StaticProperties() {
  // Built once, at the first call, on top of the properties inherited from TComponent.
  static const TPropertyTable table = [] {
    TPropertyTable t(&TComponent::StaticProperties());
    for (const TTextField& text : kTexts) {
      // The accessors run long after this loop has ended, so each one captures its own copy of the
      // member pointer.
      const TText field = text.Field;
      t.String<L>(
          text.Name, [field](L& l) { return l.*field; }, [field](L& l, const std::string& v) { l.*field = v; });
    }
    return t;
  }();
  return table;
}

void TNetUpdateWizardLanguage::Assign(TPersistent* Source) {
  // The cast gives nullptr for a null Source as well as for one of another class, so both leave
  // the texts unchanged.
  auto* other = dynamic_cast<TNetUpdateWizardLanguage*>(Source);
  if (!other) return;
  for (const TTextField& text : kTexts) this->*text.Field = other->*text.Field;
}

// ---- ApplyLanguage

void ApplyLanguage(TNUWIZ* Form, TNetUpdateWizardLanguage* Language) {
  // Declared outside the if so that the default texts live until the function returns; the
  // reference l below may point into this object.
  std::unique_ptr<TNetUpdateWizardLanguage> defaults;
  if (!Language) {
    defaults = std::make_unique<TNetUpdateWizardLanguage>(nullptr);
    Language = defaults.get();
  }
  const TNetUpdateWizardLanguage& l = *Language;
  Form->WelcomeLabel->SetCaption(l.Welcome);
  Form->StartButton->SetCaption(l.StartButton);
  Form->ControlButton->SetCaption(l.GetUpdateButton);
  Form->Label1->SetCaption(l.WhatsNew);
  // Three buttons share the one NextButton text.
  Form->NewButton->SetCaption(l.NextButton);
  Form->EULAButton->SetCaption(l.NextButton);
  Form->FilesButton->SetCaption(l.NextButton);
  Form->Label2->SetCaption(l.License);
  Form->RAccept->SetCaption(l.AcceptLicense);
  Form->RNoAccept->SetCaption(l.NotAcceptLicense);
  Form->Label3->SetCaption(l.ComponentsAvail);
  Form->Label4->SetCaption(l.DownloadingFiles);
  Form->Label5->SetCaption(l.CurrentProgress);
  Form->Label6->SetCaption(l.TotalProgress);
  Form->CancelButton->SetCaption(l.CancelButton);
  Form->Label7->SetCaption(l.UpdateComplete);
  Form->Label8->SetCaption(l.RestartInfo);
  Form->RestartButton->SetCaption(l.RestartButton);
  // From here on the texts go to fields of the form, not to captions. GetUpdateButton and
  // NextButton go both ways: as captions above and as strings here.
  Form->NewVersionFound = l.NewVersionFound;
  Form->NewVersion = l.NewVersion;
  Form->CurrentVersion = l.CurrentVersion;
  Form->NoNewVersionAvail = l.NoNewVersionAvail;
  Form->NewVersionAvail = l.NewVersionAvail;
  Form->GetUpdateButton = l.GetUpdateButton;
  Form->ExitButton = l.ExitButton;
  Form->NoFilesFound = l.NoFilesFound;
  Form->CannotConnect = l.CannotConnect;
  Form->NoUpdateOnServer = l.NoUpdateOnServer;
  Form->NextButton = l.NextButton;
  Form->FailedDownload = l.FailedDownload;
  Form->WhatsNewPopup = l.WhatsNewPopup;
  Form->LicensePopup = l.LicensePopup;
}

// ---- TNetUpdateWizard

TNetUpdateWizard::TNetUpdateWizard(TComponent* owner) : TComponent(owner) {
  // Execute assigns this font to the form on every run, so these values apply unless the
  // application or the form data changes them.
  FFont.SetName("Verdana");
  FFont.SetSize(9);
  FFont.SetStyle({fsBold});
}

TNetUpdateWizard::~TNetUpdateWizard() {
  SetNetUpdate(nullptr);
  SetLanguage(nullptr);
}

void TNetUpdateWizard::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  // Only removals matter here. Without the resets below, a destroyed engine would leave a dangling
  // pointer that passes the check at the start of Execute.
  if (operation != opRemove) return;
  if (component == FNetUpdate) FNetUpdate = nullptr;
  if (component == FLanguage) FLanguage = nullptr;
}

void TNetUpdateWizard::Execute() {
  // Checked before anything is created, so a missing engine leaves no form and no changed state
  // behind.
  if (!FNetUpdate) throw Exception("No NetUpdate component assigned");
  // The form goes with this call, also when something in it raises.
  std::unique_ptr<TNUWIZ> form(TCustomForm::Create<TNUWIZ>(this));
  FForm = form.get();
  // Locals are destroyed in reverse order: the engine's handlers are restored first, then FForm is
  // cleared, and the form is deleted last. Form() therefore does not return a deleted form, even
  // after an exception.
  struct TForget {
    TNetUpdateWizard* Wizard;
    ~TForget() { Wizard->FForm = nullptr; }
  } forget{this};
  form->SetBorderStyle(BorderStyle);
  // An empty billboard is not assigned, which leaves the form's own picture in place.
  if (!FBillBoard.Empty()) form->Billboard->Picture()->Assign(&FBillBoard);
  form->Font()->Assign(&FFont);
  ApplyLanguage(form.get(), FLanguage);
  // With a border, Shape1's outline takes the button face colour so that it does not show as a
  // second frame. Without one, the client area shrinks to the shape plus 2 pixels: a shape of 400
  // by 300 gives 402 by 302.
  if (BorderStyle != bsNone) {
    form->Shape1->Pen()->SetColor(clBtnFace);
    form->Shape1->Pen()->SetWidth(0);
  } else {
    form->SetClientWidth(form->Shape1->Width() + 2);
    form->SetClientHeight(form->Shape1->Height() + 2);
  }
  form->AutoRun = AutoRun;
  form->AutoStart = AutoStart;
  // Both handlers are copied before the form gets the engine, so they are the application's own
  // even if the form installs others.
  const auto progress = FNetUpdate->OnFileProgress;
  const auto cancel = FNetUpdate->OnProgressCancel;
  TNetUpdate* engine = FNetUpdate;
  form->SetNetUpdate(engine);
  struct TRestore {
    TNetUpdate* Engine;
    decltype(progress) Progress;
    decltype(cancel) Cancel;
    // Runs when ShowModal returns or raises, so the engine does not keep handlers that belong to a
    // form about to be deleted.
    ~TRestore() {
      Engine->OnFileProgress = Progress;
      Engine->OnProgressCancel = Cancel;
    }
  } restore{engine, progress, cancel};
  form->SetCaption(Caption);
  form->SetPosition(Position);
  form->ShowModal();
}

const TPropertyTable& TNetUpdateWizard::StaticProperties() {
  using C = TNetUpdateWizard;
  // The enum names stand in the order of the numeric values that the accessors cast to and from,
  // so reordering them would change what a name means. The defaults given here repeat the initial
  // values in the class and must change together with them.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Reference<C, TNetUpdate>("NetUpdate", &C::NetUpdate, &C::SetNetUpdate)
          .String<C>("Caption", &C::Caption, &C::Caption)
          .Enum<C>(
              "Position", [](C& c) { return static_cast<int>(c.Position); },
              [](C& c, int v) { c.Position = static_cast<TPosition>(v); },
              {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter", "poDesktopCenter",
               "poMainFormCenter", "poOwnerFormCenter"},
              poScreenCenter)
          .Enum<C>(
              "BorderStyle", [](C& c) { return static_cast<int>(c.BorderStyle); },
              [](C& c, int v) { c.BorderStyle = static_cast<TFormBorderStyle>(v); },
              {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}, bsDialog)
          .Boolean<C>("AutoRun", &C::AutoRun, &C::AutoRun, false)
          .Boolean<C>("AutoStart", &C::AutoStart, &C::AutoStart, false)
          .Object<C>("BillBoard", [](C& c) { return c.BillBoard(); })
          .Object<C>("Font", [](C& c) { return c.Font(); })
          .Reference<C, TNetUpdateWizardLanguage>("Language", &C::Language, &C::SetLanguage);
  return table;
}

// Registers the login form as well, so a program needs just this one call for both.
void NUpdateWizInitialization() {
  RegisterClasses<TNetUpdateWizard, TNetUpdateWizardLanguage, TNUWIZ>();
  NuLoginInitialization();
}
