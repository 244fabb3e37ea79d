#include "testing/FlashBenchAnchor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace qvtest {

struct CBareFlashPlayer::Impl {
  QWebEngineView view;
  bool loaded = false;
  int cx = 0, cy = 0;
};

CBareFlashPlayer::CBareFlashPlayer(const std::string& pageUrl, int x, int y, int cx, int cy)
    : m_impl(std::make_unique<Impl>()) {
  m_impl->cx = cx;
  m_impl->cy = cy;
  m_impl->view.setWindowFlags(Qt::FramelessWindowHint);
  // Sound may start without a click, as in the Flash control's page.
  m_impl->view.settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  m_impl->view.setGeometry(x, y, cx, cy);
  QObject::connect(&m_impl->view, &QWebEngineView::loadFinished, [impl = m_impl.get()](bool ok) { impl->loaded = ok; });
  m_impl->view.load(QUrl(QString::fromStdString(pageUrl)));
  m_impl->view.show();
}

CBareFlashPlayer::~CBareFlashPlayer() = default;

bool CBareFlashPlayer::WaitForPage(int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!m_impl->loaded && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return m_impl->loaded;
}

double CBareFlashPlayer::LoadToColour(const std::string& movieUrl, COLORREF colour, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  m_impl->view.page()->runJavaScript(QString("load(\"%1\")").arg(QString::fromStdString(movieUrl)));
  // A quarter down the middle: the movie's background, above its moving square.
  QPoint centre = m_impl->view.mapToGlobal(QPoint(m_impl->cx / 2, m_impl->cy / 4));
  while (t.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (ScreenPixel(centre.x(), centre.y()) == colour) return (double)t.nsecsElapsed() / 1e6;
  }
  return -1;
}

COLORREF ScreenPixel(int x, int y) {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return CLR_INVALID;
  QImage image = s->grabWindow(0, x, y, 1, 1).toImage();
  if (image.isNull()) return CLR_INVALID;
  QRgb p = image.pixel(0, 0);
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

}  // namespace qvtest
