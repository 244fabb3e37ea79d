/*
 * Turns what Qt draws or the screen shows into plain pixel data, and acts on windows as the window
 * system would. Widget, screen and BMP images that become a Picture pass through FromImage, which
 * gives them one pixel layout; a window without a widget ends as a null picture or CLR_INVALID.
 * The window grabs make the widget paint itself, whereas GrabScreen reads what is on the display,
 * other windows included.
 */
#include "testing/ScreenTesting.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindow>

#include "ui/Wnd.h"
#include "ui/WindowImpl.h"

namespace qvtest {

namespace {

Picture FromImage(const QImage& image) {
  if (image.isNull()) return Picture();
  // One fixed format lets each line be read as QRgb, whatever the source. The channels are then
  // taken one by one, because QRgb keeps blue in its low byte and COLORREF keeps red there.
  QImage img = image.convertToFormat(QImage::Format_RGB32);
  const int width = img.width(), height = img.height();
  std::vector<COLORREF> px((size_t)width * height);
  for (int y = 0; y < height; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    COLORREF* out = px.data() + (size_t)y * width;
    for (int x = 0; x < width; ++x) out[x] = RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
  }
  return Picture(width, height, std::move(px));
}

QWidget* WidgetOfWnd(CWnd* pWnd) { return pWnd ? qvui::WidgetOf(pWnd->GetSafeHwnd()) : nullptr; }

}  // namespace

Picture::Picture(int width, int height, std::vector<COLORREF> pixels)
    : m_pixels(std::move(pixels)), m_width(width), m_height(height) {
  // The check uses m_pixels because pixels has been moved from. A mismatch gives a null picture,
  // so a Picture that is not null has exactly width * height pixels.
  if ((size_t)width * height != m_pixels.size() || width <= 0 || height <= 0) *this = Picture();
}

Picture Picture::FromBmp(const BYTE* data, DWORD size) {
  if (!data || !size) return Picture();
  return FromImage(QImage::fromData(data, (int)size, "BMP"));
}

COLORREF Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
  return m_pixels[(size_t)y * m_width + x];
}

Picture Picture::Copy(int x, int y, int width, int height) const {
  // Both corners are clipped to the picture: Copy(-2, 3, 5, 20) on a 10 by 10 one spans columns 0
  // to 2 and rows 3 to 9, so the result is 3 by 7.
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + width, m_width), y1 = std::min(y + height, m_height);
  if (x1 <= x0 || y1 <= y0) return Picture();
  std::vector<COLORREF> px;
  px.reserve((size_t)(x1 - x0) * (y1 - y0));
  for (int row = y0; row < y1; ++row)
    for (int col = x0; col < x1; ++col) px.push_back(At(col, row));
  return Picture(x1 - x0, y1 - y0, std::move(px));
}

int Picture::CountChanged(const Picture& other) const {
  int n = 0;
  for (int y = 0; y < std::min(m_height, other.m_height); ++y)
    for (int x = 0; x < std::min(m_width, other.m_width); ++x) n += At(x, y) != other.At(x, y);
  return n;
}

bool Picture::Save(const std::string& path) const {
  if (IsNull()) return false;
  QImage img(m_width, m_height, QImage::Format_RGB32);
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      COLORREF c = At(x, y);
      img.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  const QString file = QString::fromStdString(path);
  QDir().mkpath(QFileInfo(file).absolutePath());
  return img.save(file, "PNG");
}

GrabbedWindow::GrabbedWindow(CWnd* pWnd) {
  // Assigns the Picture part alone; without a widget it stays null.
  if (QWidget* w = WidgetOfWnd(pWnd)) static_cast<Picture&>(*this) = FromImage(w->grab().toImage());
}

COLORREF PaintWholeWindow(CWnd* pWnd, int x, int y) {
  QWidget* w = WidgetOfWnd(pWnd);
  if (!w) return CLR_INVALID;
  const QImage img = w->grab().toImage();
  if (!img.valid(x, y)) return CLR_INVALID;
  const QRgb c = img.pixel(x, y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

COLORREF GrabPixel(CWnd* pWnd, int x, int y) {
  QWidget* w = WidgetOfWnd(pWnd);
  if (!w) return CLR_INVALID;
  // Just the one pixel is grabbed, so it lies at (0, 0) of the image and not at (x, y).
  return FromImage(w->grab(QRect(x, y, 1, 1)).toImage()).At(0, 0);
}

Picture GrabScreen() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? FromImage(s->grabWindow(0).toImage()) : Picture();
}

SIZE ScreenSize() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? SIZE{s->geometry().width(), s->geometry().height()} : SIZE{0, 0};
}

std::string PlatformName() { return QGuiApplication::platformName().toStdString(); }

bool IsSystemTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void MouseDoubleClick(CWnd* pWnd, int x, int y) {
  QWidget* w = WidgetOfWnd(pWnd);
  if (!w) return;
  QWidget* top = w->window();
  top->winId();
  QWindow* win = top->windowHandle();
  QPointF local = QPointF(w->mapTo(top, QPoint(x, y)));
  QPointF global = QPointF(win->mapToGlobal(local.toPoint()));
  QCursor::setPos(global.toPoint());
  // Each step carries the buttons held after it, so the releases hold none. The second press comes
  // ahead of the double-click event, and both hold the left button.
  const struct {
    QEvent::Type type;
    Qt::MouseButtons buttons;
  } steps[] = {{QEvent::MouseButtonPress, Qt::LeftButton},
               {QEvent::MouseButtonRelease, Qt::NoButton},
               {QEvent::MouseButtonPress, Qt::LeftButton},
               {QEvent::MouseButtonDblClick, Qt::LeftButton},
               {QEvent::MouseButtonRelease, Qt::NoButton}};
  for (const auto& s : steps) {
    QMouseEvent e(s.type, local, local, global, Qt::LeftButton, s.buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(win, &e);
  }
}

void CloseThroughWindowSystem(HWND hWnd) {
  // close() sends a close event, which the window may refuse.
  if (QWidget* w = qvui::WidgetOf(hWnd)) w->close();
}

void CloseActiveModalWindow() {
  if (QWidget* box = QApplication::activeModalWidget()) box->close();
}

RECT ActiveModalWindowRect() {
  QWidget* box = QApplication::activeModalWidget();
  if (!box) return RECT{0, 0, 0, 0};
  const QRect r = box->frameGeometry();
  // QRect::right() is left + width - 1, but a RECT's right edge lies just outside: left 100 and
  // width 50 give 150, not 149.
  return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool QuitPosted(int* pCode) { return qvui::QuitPending(pCode); }

struct Backdrop::Impl : QWidget {
  Impl() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {}
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(18, 32, 58));
    g.setColorAt(1, QColor(52, 22, 66));
    p.fillRect(rect(), g);
    // The glow is laid over the gradient, its alpha falling from 70 at the centre to 0 at a radius
    // of 0.6 widths.
    QRadialGradient glow(width() * 0.3, height() * 0.25, width() * 0.6);
    glow.setColorAt(0, QColor(90, 140, 220, 70));
    glow.setColorAt(1, QColor(90, 140, 220, 0));
    p.fillRect(rect(), glow);
  }
};

Backdrop::Backdrop(int x, int y, int width, int height) : m_impl(std::make_unique<Impl>()) {
  m_impl->setGeometry(x, y, width, height);
  m_impl->show();
}

// Defined here, where Impl is complete, as unique_ptr needs in order to delete it.
Backdrop::~Backdrop() = default;

}  // namespace qvtest
