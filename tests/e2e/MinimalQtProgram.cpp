// The reference for the start-up probe: the smallest Qt program of the program's shape, a main
// window filling the screen with a menu bar of the same menus and a grey MDI client below it.
// (Without a window manager a maximized window keeps its first size, so it is placed over the
// screen's available area, as the program places its main window.)
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  for (const char* title : {"&File", "&Edit", "&Simulation", "&Animation", "&Activity", "&Window", "&Help"})
    window.menuBar()->addMenu(title)->addAction("Item");
  auto* area = new QMdiArea;
  area->setBackground(QColor(128, 128, 128));
  window.setCentralWidget(area);
  window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
  window.show();
  return app.exec();
}
