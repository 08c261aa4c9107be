// The component that skins a form. It takes the form's window procedure over and gives it back
// when it goes: the whole non-client area (frame, caption, caption buttons, icon, the window
// region) is drawn from the loaded skin, or as a plain default frame without one; hit testing,
// the client rectangle, the window states (normal, minimized as a caption strip, maximized,
// rolled up), first-show placement, magnetic moves, the fade-in and the system menu are its own,
// never the window manager's. Frame objects stand in window coordinates. A skin change reaches
// the form's skinned controls through it: before a load they forget their descriptions, after
// it they read them again, refit and repaint. With it come the soft layered border a skin may put
// around the form and the MDI tabs bar of an MDI frame form.
#pragma once

#include "skin/skSkinForm/skSkinForm.h"          // IWYU pragma: export
#include "skin/skSkinForm/skSkinFormGeometry.h"  // IWYU pragma: export
#include "skin/skSkinForm/skSkinFormLayer.h"     // IWYU pragma: export
#include "skin/skSkinForm/skSkinFormObjects.h"   // IWYU pragma: export
#include "skin/skSkinForm/skSkinFormTypes.h"     // IWYU pragma: export
#include "skin/skSkinForm/skSkinMDITabs.h"       // IWYU pragma: export

// Registers the skinned form's classes with the class library's streaming.
void RegisterSkinFormClasses();
