// The notification-area icons over Qt's tray icon.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <map>
#include <memory>

#include "platform/qt/QtWindows.h"

namespace qtwin {

namespace {

// Keeps one Qt tray icon per caller's id, made by the first SetTrayIcon and changed in place by
// later ones. Activations pass from Qt's signal to the one shared sink.
qtwin::TraySink& TraySinkRef() {
  static TraySink sink = nullptr;
  return sink;
}

std::map<uintptr_t, std::unique_ptr<QSystemTrayIcon>>& TrayIcons() {
  // Never freed, so no icon is destroyed at exit after the application object has gone.
  static auto* icons = new std::map<uintptr_t, std::unique_ptr<QSystemTrayIcon>>;
  return *icons;
}

}  // namespace

bool TrayAvailable() { return Available() && QSystemTrayIcon::isSystemTrayAvailable(); }

void SetTraySink(TraySink sink) { TraySinkRef() = sink; }

bool SetTrayIcon(uintptr_t id, const uint32_t* argb, int width, int height, const std::string& tip) {
  if (!TrayAvailable()) return false;
  auto& slot = TrayIcons()[id];
  if (!slot) {
    slot = std::make_unique<QSystemTrayIcon>();
    QObject::connect(slot.get(), &QSystemTrayIcon::activated, [id](QSystemTrayIcon::ActivationReason reason) {
      const int code = reason == QSystemTrayIcon::Trigger       ? 1
                       : reason == QSystemTrayIcon::DoubleClick ? 2
                       : reason == QSystemTrayIcon::Context     ? 3
                       : reason == QSystemTrayIcon::MiddleClick ? 4
                                                                : 0;
      // The sink is looked up at each activation, so a later SetTraySink also serves icons already
      // made.
      if (code && TraySinkRef()) TraySinkRef()(id, code);
    });
  }
  // Without a picture, an existing icon keeps its old one and only the tip changes.
  if (argb && width > 0 && height > 0) {
    // Wraps the caller's unpadded, non-premultiplied rows; copy() detaches the icon from that
    // memory.
    QImage image(reinterpret_cast<const uchar*>(argb), width, height, width * 4, QImage::Format_ARGB32);
    slot->setIcon(QIcon(QPixmap::fromImage(image.copy())));
  }
  slot->setToolTip(QString::fromStdString(tip));
  slot->show();
  return true;
}

// Erasing destroys the Qt icon, which removes it from the tray; an unknown id does nothing.
void RemoveTrayIcon(uintptr_t id) { TrayIcons().erase(id); }

}  // namespace qtwin
