// TCustomFormPrintJob prints the form that owns it, as the screen shows it; TFormPrintJob is the
// component that form data places on a form.
#pragma once

#include "app/PJControl.h"

class TCustomFormPrintJob : public TCustomControlPrintJob {
 public:
  CLASS_INFO(TCustomFormPrintJob, TCustomControlPrintJob)
  using TCustomControlPrintJob::TCustomControlPrintJob;

  void Capture() override { CaptureForm(); }
  // Once read from form data, the job prints its owner form.
  void Loaded() override;

 protected:
  void CaptureForm();
};

class TFormPrintJob : public TCustomFormPrintJob {
 public:
  CLASS_INFO(TFormPrintJob, TCustomFormPrintJob)
  PUBLISHED_PROPERTIES()
  using TCustomFormPrintJob::TCustomFormPrintJob;
};

void RegisterPJFormClasses();
