// The reference for the start-up probe: the smallest Qt program of the program's shape, a main
// window filling the screen with a menu bar of the same menus and a grey MDI client below it.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  for (const char* title : {"&File", "&Edit", "&Simulation", "&Animation", "&Activity", "&Window", "&Help"})
    window.menuBar()->addMenu(title)->addAction("Item");
  auto* area = new QMdiArea;
  area->setBackground(QColor(128, 128, 128));
  window.setCentralWidget(area);
  window.showMaximized();
  return app.exec();
}
