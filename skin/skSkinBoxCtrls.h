// The skinned step controls (up-down, spin edit), list box and combo box: the controls that hold
// a value or a list and step or drop it down, drawn from the skin's pictures or plain.
#pragma once

#include "skin/skSkinBoxCtrls/skSkinComboBox.h"  // IWYU pragma: export
#include "skin/skSkinBoxCtrls/skSkinListBox.h"   // IWYU pragma: export
#include "skin/skSkinBoxCtrls/skStepControls.h"  // IWYU pragma: export

// Registers every class of the unit with the class library's streaming.
void RegisterSkinBoxCtrlsClasses();
