/*
 * Sets up the shared parameter dialog for 3D: separation up to 6, no wavelength entry or picture
 * choices.
 */
#include "app/Interf3d.h"

#include "skin/skSkinForm.h"

TInterferensForm3D* InterferensForm3D = nullptr;

TInterferensForm3D::TInterferensForm3D(TComponent* owner)
    : TParameterDialog(owner, {s3DParametersCaption, sSeparation3DEntryLabel, 6, false}) {}

void RegisterInterf3dClasses() {
  RegisterSkinFormClasses();
  RegisterClasses<TInterferensForm3D>();
}
