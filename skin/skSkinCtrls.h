// The skinned controls: the bases that tie a control to a description of the skin source (looked
// up again before every paint, resize and skin change, never cached), fit the description's
// eight-point frame to any size, paint it off screen in one blit and cut the window to its mask;
// and the controls the program's dialogs place on them. Without a skin, or with a description
// name the skin does not hold, every control draws a full plain look of system colours.
#pragma once

#include "skin/skSkinCtrls/skSkinButton.h"         // IWYU pragma: export
#include "skin/skSkinCtrls/skSkinCheckRadioBox.h"  // IWYU pragma: export
#include "skin/skSkinCtrls/skSkinControl.h"        // IWYU pragma: export
#include "skin/skSkinCtrls/skSkinEdit.h"           // IWYU pragma: export
#include "skin/skSkinCtrls/skSkinFrame.h"          // IWYU pragma: export
#include "skin/skSkinCtrls/skSkinLabel.h"          // IWYU pragma: export
#include "skin/skSkinCtrls/skSkinPanel.h"          // IWYU pragma: export
#include "skin/skSkinCtrls/skSkinScrollBar.h"      // IWYU pragma: export
#include "skin/skSkinCtrls/skSkinSlider.h"         // IWYU pragma: export
#include "skin/skSkinCtrls/skSkinSpeedButton.h"    // IWYU pragma: export
#include "skin/skSkinCtrls/skSkinToolBar.h"        // IWYU pragma: export
#include "skin/skSkinCtrls/skSkinViews.h"          // IWYU pragma: export

// Registers every class of the unit (and the skin form's) with the class library's streaming.
void RegisterSkinCtrlsClasses();
