#include "platform/qt/QtApplication.h"

#include <QApplication>
#include <cstdlib>

#include "platform/qt/QtWindows.h"

void EnsureQtApplication() {
  if (QCoreApplication::instance()) return;
  // Menus, hints and glow windows need absolute placement and a global cursor position, which
  // only the X11 platform gives; on Wayland desktops the program runs through XWayland.
  setenv("QT_QPA_PLATFORM", "xcb", 0);
  // A window asked to repaint is painted on the event loop's next turn rather than some
  // milliseconds later: the presents of one turn still become one paint, and what was drawn
  // shows as soon as the loop is free (a new picture, the first window at start).
  setenv("QT_QPA_UPDATE_IDLE_TIME", "0", 0);
  // Qt keeps references to the arguments for the application's whole life.
  static int argc = 1;
  static char name[] = "tarvolin";
  static char* argv[] = {name, nullptr};
  // Lives until the process ends; destroying it from a static destructor would race with the
  // other platform objects' clean-up.
  // A widgets application: the notification-area icon is a widgets-level service of Qt. No
  // widget is ever made; every window stays our own surface.
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
  qtwin::RememberScreenDisplay();
}

// Under the leak checker: the font configuration library keeps caches that Qt hands over at
// start and never frees while the application object lives (it lives until exit).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
