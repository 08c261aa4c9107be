// The 3D parameter dialog: separation, phases and full size (the 3D surface has a fixed
// wavelength). Shown modally by the main window like the 2D dialog, with the same settings.
#pragma once

#include "app/Interf.h"

class TInterferensForm3D : public TParameterDialog {
 public:
  CLASS_INFO(TInterferensForm3D, TParameterDialog)
  explicit TInterferensForm3D(TComponent* owner);
};

extern TInterferensForm3D* InterferensForm3D;
void RegisterInterf3dClasses();
