// What the HTML benchmarks and fuzz targets set up once: the HTML units started on the offscreen
// window system, and a shown form of a given size holding one control.
#pragma once

#include <cstdlib>

#include "html/HtmlParser.h"
#include "html/HtmlShared.h"
#include "html/HtmlStyles.h"
#include "platform/classlib/Forms.h"

inline void StartHtmlOffscreen() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  InitializeForms();
  HtmlStylesInitialization();
  HtmlParserInitialization();
  HtmlSharedInitialization();
}

// A control of type C on a new form of width x height, filling it when `fill`; the form is shown.
template <class C>
C* ControlOnShownForm(int width, int height, bool fill) {
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, width, height);
  auto* control = new C(form);
  control->SetParent(form);
  if (fill) control->SetAlign(alClient);
  form->Show();
  return control;
}
