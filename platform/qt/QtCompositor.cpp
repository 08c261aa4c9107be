// Whether a compositing manager runs. Apart from the rest of the backend because Xlib's macros
// (None, Bool, Status) would clash with Qt's names there.
#include <QGuiApplication>
#include <string>

#include "platform/qt/QtWindows.h"

// After Qt: Xlib defines macros that Qt's headers would trip over.
#include <X11/Xlib.h>

namespace qtwin {

bool CompositorRunning() {
  if (!Available()) return false;
  const QString platform = QGuiApplication::platformName();
  if (platform == "offscreen") return true;
  if (platform != "xcb") return false;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return false;
  const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
  const Atom selection = XInternAtom(display, name.c_str(), False);
  return selection != 0 && XGetSelectionOwner(display, selection) != 0;
}

}  // namespace qtwin
