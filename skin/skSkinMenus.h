// Skinned menus. TskSkinMenu is the menu engine every skinned form owns: it shows the subitems of
// a menu item as a stack of popup windows (one per open level), opens a submenu after a 500 ms
// hover or at once on a click or key, runs the chosen item's command after every window of the
// menu is gone, and tells the opener (SKM_MENUCLOSED, then SKM_MENUCOMMANDDONE after the command)
// and the form. TskSkinPopupWindow is one level, TskSkinMenuItem one row of it, each drawn from the
// skin's popup window and menu item descriptions or with system colours. TskSkinPopupMenu opens
// its items through the engine of its form's skin component; TskSkinMainMenuBar draws a main
// menu's top items as a skinned bar with its keyboard mode, overflow arrow and a maximized MDI
// child's buttons; TskSkinImagesMenu opens a grid of images. Popup windows never take the
// activation: keys reach them only through the form's application hook.
#pragma once

#include "skin/skSkinMenus/skSkinImagesMenu.h"  // IWYU pragma: export
#include "skin/skSkinMenus/skSkinMenuBar.h"     // IWYU pragma: export
#include "skin/skSkinMenus/skSkinMenuEngine.h"  // IWYU pragma: export
#include "skin/skSkinMenus/skSkinMenuRows.h"    // IWYU pragma: export
#include "skin/skSkinMenus/skSkinPopupMenu.h"   // IWYU pragma: export

// Registers the skinned menus' classes with the class library's streaming.
void RegisterSkinMenuClasses();
