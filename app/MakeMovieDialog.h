// The animation dialog: 2D or 3D, one or two sides, wavelength, separation and phases of the
// animation the maker then makes.
#pragma once

#include "app/Interf.h"

class TLFDialog : public TParameterDialog {
 public:
  CLASS_INFO(TLFDialog, TParameterDialog)
  explicit TLFDialog(TComponent* owner);

  // Valid entries go to the maker, which is then shown; the dialog closes first.
  void OkKnappClick(TObject* Sender) override;
  // Cancel only closes: the animation dialog leaves DialogCancelled to the simulation dialogs.
  void AvbrytKnappClick(TObject* Sender) override;
  // The 2D/3D choice: 3D frames always use a wavelength of 60 pixels and sources in the middle.
  void skSkinCheckRadioBox2Click(TObject* Sender);
  void RegisterHandlers(THandlerTable& table) override;
};

extern TLFDialog* LFDialog;
void RegisterMakeMovieDialogClasses();
