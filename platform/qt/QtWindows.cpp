#include "platform/qt/QtWindows.h"

#include <qpa/qwindowsysteminterface.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QRegion>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <utility>

#include "platform/qt/QtApplication.h"
#include "platform/qt/QtDirectPresent.h"

namespace qtwin {
namespace {

EventSink& Sink() {
  static EventSink sink = nullptr;
  return sink;
}

SurfaceSource& Source() {
  static SurfaceSource source = nullptr;
  return source;
}

Event Make(EventKind kind, uintptr_t window, POINT global = {}) {
  Event e;
  e.kind = kind;
  e.window = window;
  e.global = global;
  return e;
}

void Emit(Event e) {
  if (Sink()) Sink()(e);
}

int ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 3;
    default:
      return 0;
  }
}

// Virtual keys of the keys the system's code looks at; letters and digits are their upper-case
// ASCII codes, as virtual keys are.
int VirtualKeyOf(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  static const std::map<int, int> table = {
      {Qt::Key_Backspace, 0x08},   {Qt::Key_Tab, 0x09},       {Qt::Key_Backtab, 0x09},      {Qt::Key_Return, 0x0D},
      {Qt::Key_Enter, 0x0D},       {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},      {Qt::Key_Alt, 0x12},
      {Qt::Key_Pause, 0x13},       {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},       {Qt::Key_Space, 0x20},
      {Qt::Key_PageUp, 0x21},      {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},          {Qt::Key_Home, 0x24},
      {Qt::Key_Left, 0x25},        {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},        {Qt::Key_Down, 0x28},
      {Qt::Key_Print, 0x2C},       {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},       {Qt::Key_Help, 0x2F},
      {Qt::Key_Meta, 0x5B},        {Qt::Key_Menu, 0x5D},      {Qt::Key_NumLock, 0x90},      {Qt::Key_ScrollLock, 0x91},
      {Qt::Key_Semicolon, 0xBA},   {Qt::Key_Plus, 0xBB},      {Qt::Key_Equal, 0xBB},        {Qt::Key_Comma, 0xBC},
      {Qt::Key_Minus, 0xBD},       {Qt::Key_Period, 0xBE},    {Qt::Key_Slash, 0xBF},        {Qt::Key_QuoteLeft, 0xC0},
      {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD}, {Qt::Key_Apostrophe, 0xDE}};
  auto it = table.find(key);
  return it == table.end() ? 0 : it->second;
}

class NativeWindow : public QRasterWindow {
 public:
  explicit NativeWindow(uintptr_t id) : id_(id) {}

  QRect placed;                  // the geometry we asked for last
  std::deque<QPoint> requested;  // positions asked for whose move events may still come
  bool shaped = false;

  // What changed is shown at the next update, several presents in one go.
  void Present(const QRegion& region) {
    pending_ += region;
    requestUpdate();
  }

 protected:
  bool event(QEvent* e) override {
    // The window system's expose comes again as a paint event, which Qt would answer by painting
    // the whole window into a full-size buffer of its own: megabytes that a window shown
    // straight from its surface never needs.
    if (e->type() == QEvent::Paint) {
      const bool shown = std::exchange(shownOnExpose_, false) ||
                         ShowDirectly(static_cast<QPaintEvent*>(e)->region() & QRect(QPoint(0, 0), size()));
      if (shown) return true;
    }
    if (e->type() == QEvent::UpdateRequest && !pending_.isEmpty()) {
      const QRegion region = pending_;
      pending_ = QRegion();
      // A window not exposed is shown whole when it is.
      if (isExposed()) Show(region);
    }
    return QRasterWindow::event(e);
  }
  void exposeEvent(QExposeEvent* e) override {
    if (isExposed()) {
      if ((shownOnExpose_ = ShowDirectly(QRect(QPoint(0, 0), size())))) return;
      qtCurrent_ = true;  // the window is painted whole from the surface
    }
    QRasterWindow::exposeEvent(e);
  }

  // Straight from the window's pixels, only where the window system asks.
  void paintEvent(QPaintEvent* e) override {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    SurfacePixels pixels;
    QRegion rest = e->region();
    if (Source() && Source()(id_, pixels) && pixels.pixels && pixels.width > 0 && pixels.height > 0) {
      // Blue-green-red-alpha bytes are Qt's 32-bit formats on a little-endian machine.
      const QImage view(pixels.pixels, pixels.width, pixels.height, pixels.stride,
                        pixels.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
      const QRegion shown = rest & QRect(0, 0, pixels.width, pixels.height);
      // The window's surface carries alpha for a compositor: the fourth byte of an opaque
      // window's pixels is no alpha of its own and would be copied as it is, so those are made
      // opaque on the way.
      for (const QRect& r : shown)
        if (pixels.alpha)
          painter.drawImage(r.topLeft(), view, r);
        else
          DrawOpaque(painter, pixels, r);
      rest -= shown;
    }
    for (const QRect& r : rest) painter.fillRect(r, Qt::transparent);
  }
  void mouseMoveEvent(QMouseEvent* e) override { Mouse(EventKind::MouseMove, e); }
  void mousePressEvent(QMouseEvent* e) override { Mouse(EventKind::MouseDown, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { Mouse(EventKind::MouseUp, e); }
  // Double clicks are worked out by the window manager from the presses themselves: Qt has
  // already delivered this second press as a press of its own.
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
  void wheelEvent(QWheelEvent* e) override {
    Event ev = Make(EventKind::Wheel, id_, Global(e->globalPosition()));
    ev.delta = e->angleDelta().y();
    if (ev.delta) Emit(ev);
    e->accept();
  }
  void keyPressEvent(QKeyEvent* e) override { Key(EventKind::KeyDown, e); }
  void keyReleaseEvent(QKeyEvent* e) override { Key(EventKind::KeyUp, e); }
  void focusInEvent(QFocusEvent*) override { Emit(Make(EventKind::Activated, id_)); }
  // Focus moving between our own windows follows our activation; only losing it to another
  // program is news.
  void focusOutEvent(QFocusEvent*) override {
    if (!QGuiApplication::focusWindow()) Emit(Make(EventKind::Deactivated, id_));
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the program decides whether it closes
    Emit(Make(EventKind::Close, id_));
  }
  // Our own placements come back as move events, possibly late; only a position we never asked
  // for is the window system's doing.
  void moveEvent(QMoveEvent* e) override {
    auto echo = std::find(requested.begin(), requested.end(), e->pos());
    if (echo != requested.end()) {
      requested.erase(requested.begin(), echo + 1);
      return;
    }
    if (!isVisible() || e->pos() == placed.topLeft()) return;
    placed.moveTopLeft(e->pos());
    Emit(Make(EventKind::Moved, id_, {e->pos().x(), e->pos().y()}));
  }

 private:
  static POINT Global(QPointF p) { return {static_cast<LONG>(p.x()), static_cast<LONG>(p.y())}; }
  void Mouse(EventKind kind, QMouseEvent* e) {
    Event ev = Make(kind, id_, Global(e->globalPosition()));
    ev.button = ButtonOf(e->button());
    Emit(ev);
    e->accept();
  }
  void Key(EventKind kind, QKeyEvent* e) {
    Event ev = Make(kind, id_);
    ev.virtualKey = VirtualKeyOf(e->key());
    if (e->key() == Qt::Key_Shift) ev.virtualKey = 0x10;
    QString text = e->text();
    if (kind == EventKind::KeyDown && !text.isEmpty() && text.at(0).unicode() >= 0x08)
      ev.character = text.at(0).unicode();
    if (ev.virtualKey || ev.character) Emit(ev);
    e->accept();
  }
  // An opaque window's pixels go through one band of rows kept for every window and every paint:
  // a copy of the whole rectangle would take fresh memory on each present, and touching fresh
  // memory costs far more than the copy itself.
  static void DrawOpaque(QPainter& painter, const SurfacePixels& pixels, const QRect& r) {
    constexpr int kBandRows = 32;
    static QImage band;
    if (band.width() < r.width())
      band = QImage(std::max(r.width(), band.width()), kBandRows, QImage::Format_ARGB32_Premultiplied);
    for (int top = r.top(); top <= r.bottom(); top += kBandRows) {
      const int rows = std::min(kBandRows, r.bottom() + 1 - top);
      // The width is read once: the row's stores could alias the rectangle's own ints, which
      // would keep the loop from being vectorised.
      const int width = r.width(), left = r.left();
      for (int y = 0; y < rows; ++y) {
        const auto* from =
            reinterpret_cast<const uint32_t*>(pixels.pixels + static_cast<ptrdiff_t>(top + y) * pixels.stride) + left;
        auto* to = reinterpret_cast<uint32_t*>(band.scanLine(y));
        for (int x = 0; x < width; ++x) to[x] = from[x] | 0xFF000000u;
      }
      painter.drawImage(QPoint(r.left(), top), band, QRect(0, 0, r.width(), rows));
    }
  }
  // Straight from the surface where the display allows, else painted through Qt's own buffer;
  // that buffer holds nothing current once the window was shown directly, so it is painted whole.
  void Show(const QRegion& region) {
    if (ShowDirectly(region)) return;
    update(qtCurrent_ ? region : QRegion(QRect(QPoint(0, 0), size())));
    qtCurrent_ = true;
  }
  bool ShowDirectly(const QRegion& region) {
    SurfacePixels pixels;
    if (!Source() || !Source()(id_, pixels) || !pixels.pixels) return false;
    std::vector<RECT> rects;
    for (const QRect& r : region) rects.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    if (!direct_.Show(winId(), pixels, rects)) return false;
    qtCurrent_ = false;
    return true;
  }
  uintptr_t id_;
  QRegion pending_;
  TDirectPresent direct_;
  bool qtCurrent_ = false;
  bool shownOnExpose_ = false;  // the paint event that follows the expose has nothing to do
};

std::map<uintptr_t, std::unique_ptr<NativeWindow>>& Windows() {
  static auto* windows = new std::map<uintptr_t, std::unique_ptr<NativeWindow>>;
  return *windows;
}

// The cursor the program shows now. Every window carries it, those made later too: a window that
// was never given one shows the window system's default, not the arrow.
QCursor& CurrentCursor() {
  static auto* cursor = new QCursor(Qt::ArrowCursor);
  return *cursor;
}

NativeWindow* Get(uintptr_t id) {
  auto it = Windows().find(id);
  return it == Windows().end() ? nullptr : it->second.get();
}

Qt::WindowFlags FlagsOf(WindowFlags f) {
  Qt::WindowFlags flags = Qt::FramelessWindowHint;
  flags |= f.popup ? Qt::ToolTip : f.tool ? Qt::Tool : Qt::Window;
  if (f.topmost) flags |= Qt::WindowStaysOnTopHint;
  if (f.noActivate) flags |= Qt::WindowDoesNotAcceptFocus;
  if (f.inputTransparent) flags |= Qt::WindowTransparentForInput;
  return flags;
}

RECT ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

bool Available() {
  if (!QCoreApplication::instance()) {
    // Only the main thread may make the application object.
    if (syscall(SYS_gettid) != getpid()) return false;
    EnsureQtApplication();
  }
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

namespace {

void ScreensChanged() { Emit(Make(EventKind::ScreensChanged, 0)); }

void WatchScreen(QScreen* screen) {
  QObject::connect(screen, &QScreen::geometryChanged, ScreensChanged);
  QObject::connect(screen, &QScreen::availableGeometryChanged, ScreensChanged);
}

// A new resolution, a task bar that grows, a screen plugged in or out: each reaches the sink.
void WatchScreens() {
  static bool watching = false;
  if (watching || !qGuiApp) return;
  watching = true;
  for (QScreen* screen : QGuiApplication::screens()) WatchScreen(screen);
  QObject::connect(qGuiApp, &QGuiApplication::screenAdded, [](QScreen* screen) {
    WatchScreen(screen);
    ScreensChanged();
  });
  QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, ScreensChanged);
  QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, ScreensChanged);
}

}  // namespace

void SetEventSink(EventSink sink) {
  Sink() = sink;
  if (sink) WatchScreens();
}

void ResizeScreenForTesting(RECT bounds, RECT work) {
  QScreen* screen = Available() ? QGuiApplication::primaryScreen() : nullptr;
  if (!screen) return;
  auto rect = [](const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); };
  QWindowSystemInterface::handleScreenGeometryChange(screen, rect(bounds), rect(work));
  QWindowSystemInterface::flushWindowSystemEvents();
}

std::vector<Screen> Screens() {
  std::vector<Screen> result;
  if (!Available()) return result;
  const auto screens = QGuiApplication::screens();
  QScreen* primary = QGuiApplication::primaryScreen();
  for (QScreen* s : screens) {
    Screen sc{ToRect(s->geometry()), ToRect(s->availableGeometry()), s->depth()};
    if (s == primary)
      result.insert(result.begin(), sc);
    else
      result.push_back(sc);
  }
  return result;
}

void CreateNativeWindow(uintptr_t id, const std::string& title, WindowFlags flags) {
  if (!Available() || Get(id)) return;
  auto window = std::make_unique<NativeWindow>(id);
  window->setFlags(FlagsOf(flags));
  window->setTitle(QString::fromStdString(title));
  // Only a window whose pixels may carry alpha asks for an alpha channel: the window system's
  // buffer of such a window is cleared to transparent before every paint, a whole extra pass over
  // the window that an opaque window, which covers every pixel it paints, does not need.
  if (flags.alpha) {
    QSurfaceFormat format = window->format();
    format.setAlphaBufferSize(8);
    window->setFormat(format);
  }
  window->setCursor(CurrentCursor());
  Windows()[id] = std::move(window);
}

void DestroyNativeWindow(uintptr_t id) {
  auto it = Windows().find(id);
  if (it == Windows().end()) return;
  it->second->hide();
  Windows().erase(it);
}

bool HasNativeWindow(uintptr_t id) { return Get(id) != nullptr; }

void SetNativeGeometry(uintptr_t id, RECT r) {
  NativeWindow* w = Get(id);
  if (!w) return;
  QRect rect(r.left, r.top, std::max<int>(1, r.right - r.left), std::max<int>(1, r.bottom - r.top));
  w->placed = rect;
  if (w->geometry() == rect) return;
  if (w->geometry().topLeft() != rect.topLeft()) {
    w->requested.push_back(rect.topLeft());
    if (w->requested.size() > 64) w->requested.pop_front();
  }
  w->setGeometry(rect);
}

void SetNativeVisible(uintptr_t id, bool visible, bool activate) {
  NativeWindow* w = Get(id);
  if (!w || w->isVisible() == visible) {
    if (w && visible && activate) w->requestActivate();
    return;
  }
  if (!visible) {
    w->hide();
    return;
  }
  w->setGeometry(w->placed);
  w->show();
  if (activate) w->requestActivate();
}

void SetNativeFlags(uintptr_t id, WindowFlags flags) {
  NativeWindow* w = Get(id);
  if (!w) return;
  if (w->flags() != FlagsOf(flags)) w->setFlags(FlagsOf(flags));
}

void SetNativeTitle(uintptr_t id, const std::string& title) {
  NativeWindow* w = Get(id);
  QString text = QString::fromStdString(title);
  if (w && w->title() != text) w->setTitle(text);
}

void RaiseNativeWindow(uintptr_t id) {
  // The offscreen platform has no stacking to change.
  if (QGuiApplication::platformName() == "offscreen") return;
  if (NativeWindow* w = Get(id)) w->raise();
}

void SetSurfaceSource(SurfaceSource source) { Source() = source; }

void PresentNativeWindow(uintptr_t id, const std::vector<RECT>& rects) {
  NativeWindow* w = Get(id);
  if (!w || rects.empty()) return;
  QRegion region;
  for (const RECT& r : rects) region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  w->Present(region);
}

void SetNativeShape(uintptr_t id, bool shaped, const std::vector<RECT>& rects) {
  NativeWindow* w = Get(id);
  if (!w) return;
  if (!shaped) {
    if (w->shaped) w->setMask(QRegion());
    w->shaped = false;
    return;
  }
  w->shaped = true;
  QRegion region;
  for (const RECT& r : rects) region += QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  // An empty shape would mean "no shape" to the window system; one transparent pixel hides it.
  if (region.isEmpty()) region = QRegion(-1, -1, 1, 1);
  w->setMask(region);
}

void SetNativeOpacity(uintptr_t id, double opacity) {
  if (NativeWindow* w = Get(id)) w->setOpacity(opacity);
}

bool StartNativeMove(uintptr_t id) {
  NativeWindow* w = Get(id);
  return w && w->startSystemMove();
}

void ProcessNativeEvents(int timeoutMs) {
  if (!Available()) return;
  auto* dispatcher = QAbstractEventDispatcher::instance();
  if (timeoutMs == 0 || !dispatcher) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  std::unique_ptr<QTimer> timer;
  if (timeoutMs > 0) {
    timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->start(timeoutMs);
  }
  QCoreApplication::sendPostedEvents();
  dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  QCoreApplication::sendPostedEvents();
}

void WakeNativeEvents() {
  auto* app = QCoreApplication::instance();
  if (!app) return;
  if (auto* dispatcher = QAbstractEventDispatcher::instance(app->thread())) dispatcher->wakeUp();
}

namespace {

Qt::CursorShape StandardShape(uintptr_t standardId) {
  static const std::map<uintptr_t, Qt::CursorShape> shapes = {
      {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
      {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
      {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},
      {32646, Qt::SizeAllCursor},   {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
      {32650, Qt::BusyCursor},      {32651, Qt::WhatsThisCursor}};
  auto it = shapes.find(standardId);
  return it == shapes.end() ? Qt::ArrowCursor : it->second;
}

void ShowCursorEverywhere(const QCursor& cursor) {
  CurrentCursor() = cursor;
  // Qt passes over a window whose cursor is this shape already, unless it never had one.
  for (auto& [id, w] : Windows()) w->setCursor(cursor);
}

}  // namespace

void SetNativeCursor(uintptr_t standardId) {
  if (!Available()) return;
  ShowCursorEverywhere(QCursor(StandardShape(standardId)));
}

void PrepareNativeCursor(uintptr_t standardId) {
  if (!Available()) return;
  // Made but never shown, and none of the program's windows: a cursor set on it only fills the
  // window system's cache of cursor pictures.
  static QWindow* holder = [] {
    auto* window = new QWindow;
    window->resize(1, 1);
    window->create();
    return window;
  }();
  holder->setCursor(QCursor(StandardShape(standardId)));
}

void SetNativeCursorPicture(const uint32_t* pixels, int width, int height, POINT hotspot) {
  if (!Available() || !pixels || width <= 0 || height <= 0) return;
  QImage view(reinterpret_cast<const uchar*>(pixels), width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
  ShowCursorEverywhere(QCursor(QPixmap::fromImage(view.copy()), hotspot.x, hotspot.y));
}

POINT NativeCursorPos() {
  if (!Available()) return {};
  QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

void SetNativeCursorPos(POINT p) {
  if (Available()) QCursor::setPos(p.x, p.y);
}

// The window system's bell (the platform plugin rings it; the offscreen one stays silent).
void NativeBeep() {
  if (Available()) QApplication::beep();
}

void SetClipboardText(const std::string& utf8) {
  if (Available()) QGuiApplication::clipboard()->setText(QString::fromStdString(utf8));
}

bool ClipboardText(std::string& utf8) {
  if (!Available() || !ClipboardHasText()) return false;
  utf8 = QGuiApplication::clipboard()->text().toStdString();
  return true;
}

void SetClipboardImage(const uint8_t* pixels, int width, int height, int stride) {
  if (!Available() || !pixels || width <= 0 || height <= 0) return;
  QImage view(pixels, width, height, stride, QImage::Format_RGB32);
  QGuiApplication::clipboard()->setImage(view.copy());
}

bool ClipboardImage(std::vector<uint8_t>& pixels, int& width, int& height) {
  if (!Available() || !ClipboardHasImage()) return false;
  QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return false;
  width = image.width();
  height = image.height();
  pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4, image.constScanLine(y),
                static_cast<size_t>(width) * 4);
  return true;
}

bool ClipboardHasText() {
  if (!Available()) return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText();
}

bool ClipboardHasImage() {
  if (!Available()) return false;
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage();
}

void ClearClipboard() {
  if (Available()) QGuiApplication::clipboard()->clear();
}

}  // namespace qtwin
