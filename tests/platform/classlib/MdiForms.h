// An MDI frame form of 640 x 480 and an MDI child of 200 x 150, for tests of MDI behaviour.
#pragma once

#include "platform/classlib/Forms.h"

class TMdiFrameForm : public TForm {
 public:
  CLASS_INFO(TMdiFrameForm, TForm)
  explicit TMdiFrameForm(TComponent* owner) : TForm(owner) {
    SetFormStyle(fsMDIForm);
    SetBounds(0, 0, 640, 480);
  }
};

class TMdiChildForm : public TForm {
 public:
  CLASS_INFO(TMdiChildForm, TForm)
  explicit TMdiChildForm(TComponent* owner) : TForm(owner) {
    SetFormStyle(fsMDIChild);
    SetBounds(0, 0, 200, 150);
  }
};
