/*
 * Ties a print job to the form that owns it, copies that form's picture for the base class to
 * print, and lists the properties and events that form data can set. Loaded hands the owner to
 * SetControl, which refreshes the bitmap if the control changed. CaptureForm then picks the
 * copying routine by the control's type and the EntireWindow setting.
 */
#include "app/PJForm.h"

#include <string>
#include <vector>

#include "platform/classlib/Filer.h"
#include "platform/classlib/Forms.h"

void TCustomFormPrintJob::Loaded() {
  TCustomControlPrintJob::Loaded();
  // Follows the base call, so the job is already loaded when SetControl refreshes the bitmap. An
  // owner that is not a form casts to null, which leaves the job without a control.
  if (!ComponentState().Contains(csDesigning)) SetControl(dynamic_cast<TCustomForm*>(Owner()));
}

void TCustomFormPrintJob::CaptureForm() {
  if (ComponentState().Contains(csDesigning)) return;
  // SetControl accepts any control, so the cast can fail even when one is set. CaptureControl
  // takes that case, an empty control and the framed window; only a form's client area is copied
  // directly below.
  auto* form = dynamic_cast<TCustomForm*>(Control());
  if (!form || EntireWindow()) {
    CaptureControl();
    return;
  }
  CopyWindow(form, false, form->ClientWidth(), form->ClientHeight(), Bitmap());
}

namespace {
// Form data hands enumerations over as their ordinal.
template <typename E, typename B>
auto EnumSetter(void (B::*set)(E)) {
  // B is deduced as the class that declares the setter, so setters inherited from TCustomPrintJob
  // and TCustomBitmapPrintJob fit as well as the job's own.
  return [set](TFormPrintJob& job, int value) { (job.*set)(static_cast<E>(value)); };
}
}  // namespace

const TPropertyTable& TFormPrintJob::StaticProperties() {
  using C = TFormPrintJob;
  using P = TCustomPrintJob;  // where the events are declared
  const std::vector<std::string> units = {"unPixels", "unPercents", "unInches", "unMillimeters"};
  // Built on the first call and shared afterwards. Each list of names must keep the order of its
  // enumeration, because the position is the ordinal handed to the setter: "sm50" stands at index
  // 6, the value of sm50.
  static const TPropertyTable table =
      TPropertyTable(&TComponent::StaticProperties())
          .Boolean<C>("EntireWindow", &C::EntireWindow, &C::SetEntireWindow, false)
          .Enum<C>("StretchMode", &C::StretchMode, EnumSetter(&C::SetStretchMode),
                   {"smOriginalSize", "sm1x1", "smFit", "smFitToWidth", "smFitToHeight", "smStretch", "sm50", "sm75",
                    "sm125", "sm150", "sm175", "sm200", "smCustom"},
                   smOriginalSize)
          .Integer<C>("Scale", &C::Scale, &C::SetScale, 100)
          .Boolean<C>("MultiPage", &C::MultiPage, &C::SetMultiPage, false)
          .Enum<C>("AlignVertical", &C::AlignVertical, EnumSetter(&C::SetAlignVertical),
                   {"avTop", "avCenter", "avBottom"}, avTop)
          .Enum<C>("AlignHorizontal", &C::AlignHorizontal, EnumSetter(&C::SetAlignHorizontal),
                   {"ahLeft", "ahCenter", "ahRight"}, ahLeft)
          .String<C>("Title", &C::Title, &C::Title)
          .Object<C>("Margins", [](C& c) { return c.Margins(); })
          .Enum<C>("MarginsUnits", &C::MarginsUnits, EnumSetter(&C::SetMarginsUnits), units, unPixels)
          .Enum<C>("MarginsError", &C::MarginsError, EnumSetter(&C::SetMarginsError),
                   {"meNone", "meAutoFix", "meMessageBox", "meException"}, meAutoFix)
          .Float<C>("Header", &C::Header, &C::SetHeader, 0.0)
          .Enum<C>("HeaderUnits", &C::HeaderUnits, EnumSetter(&C::SetHeaderUnits), units, unPixels)
          .Float<C>("Footer", &C::Footer, &C::SetFooter, 0.0)
          .Enum<C>("FooterUnits", &C::FooterUnits, EnumSetter(&C::SetFooterUnits), units, unPixels)
          .Enum<C>("PageMode", &C::PageMode, EnumSetter(&C::SetPageMode), {"pmDefault", "pmCustom"}, pmDefault)
          .Float<C>("PageWidth", &C::PageWidth, &C::SetPageWidth)
          .Float<C>("PageHeight", &C::PageHeight, &C::SetPageHeight)
          .Enum<C>("PageUnits", &C::PageUnits, EnumSetter(&C::SetPageUnits), units, unPixels)
          .Enum<C>("Orientation", &C::Orientation, EnumSetter(&C::SetOrientation),
                   {"orDefault", "orPortrait", "orLandscape"}, orDefault)
          .Set<C>("Options", &C::Options, &C::SetOptions, {"joMargins", "joHeader", "joFooter"}, 0u)
          .Boolean<C>("RelativeCoords", &C::RelativeCoords, &C::SetRelativeCoords, false)
          .Event<P>("OnCreate", &P::OnCreate)
          .Event<P>("OnDestroy", &P::OnDestroy)
          .Event<P>("OnDraw", &P::OnDraw)
          .Event<P>("OnPrinterSetupChange", &P::OnPrinterSetupChange)
          .Event<P>("OnStartPrint", &P::OnStartPrint)
          .Event<P>("OnEndPrint", &P::OnEndPrint)
          .Event<P>("OnPrintProgress", &P::OnPrintProgress)
          .Event<P>("OnStartPrintPage", &P::OnStartPrintPage)
          .Event<P>("OnEndPrintPage", &P::OnEndPrintPage)
          .Event<P>("OnUpdate", &P::OnUpdate);
  return table;
}

// Form data can create a component only from a registered class, so this must run before a form
// holding a TFormPrintJob is loaded.
void RegisterPJFormClasses() { RegisterClasses<TFormPrintJob>(); }
