/*
 * Times a movie from the call that loads it until its colour can be read off the real screen. The
 * constructor shows the view and starts the page, WaitForPage must then succeed, and LoadToColour
 * calls the page's script and polls one row of pixels. All of it runs on the user-interface
 * thread, and the waits process events themselves so that the page can go on.
 */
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

#include "web/WebModule.h"

namespace qvtest {

struct CBareFlashPlayer::Impl {
  QWebEngineView view;
  bool loaded = false;
};

// Its page is drawn as the program's are: the web module is prepared before the view is made.
CBareFlashPlayer::CBareFlashPlayer(const std::string& pageUrl, int x, int y, int cx, int cy)
    : m_impl((qvweb::WebModule(), std::make_unique<Impl>())) {
  m_impl->view.setWindowFlags(Qt::FramelessWindowHint);
  // Sound may start without a click, as in the Flash control's page.
  m_impl->view.settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  m_impl->view.setGeometry(x, y, cx, cy);
  QObject::connect(&m_impl->view, &QWebEngineView::loadFinished, [impl = m_impl.get()](bool ok) { impl->loaded = ok; });
  m_impl->view.load(QUrl(QString::fromStdString(pageUrl)));
  m_impl->view.show();
}

CBareFlashPlayer::~CBareFlashPlayer() = default;

// A load that fails leaves the flag false, so it is waited for until the time-out just like a slow
// one.
bool CBareFlashPlayer::WaitForPage(int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!m_impl->loaded && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return m_impl->loaded;
}

double CBareFlashPlayer::LoadToColour(const std::string& movieUrl, int x, int y, int cx, COLORREF colour,
                                      int timeoutMs) {
  QElapsedTimer t;
  t.start();
  // The address is put into the script as it stands, so it must hold no double quote or backslash.
  m_impl->view.page()->runJavaScript(QString("load(\"%1\")").arg(QString::fromStdString(movieUrl)));
  // Worked out once, so the view must stay where it is during the wait. The colour must not
  // already show in that row, or the first pass would end the timing.
  QPoint at = m_impl->view.mapToGlobal(QPoint(x, y));
  while (t.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (ScreenRowShows(at.x(), at.y(), cx, colour)) return (double)t.nsecsElapsed() / 1e6;
  }
  return -1;
}

bool ScreenRowShows(int x, int y, int cx, COLORREF colour) {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return false;
  QImage image = s->grabWindow(0, x, y, cx, 1).toImage();
  // Goes by the width of the image, not cx, since a scaled screen can give more pixels and a
  // failed grab none.
  for (int i = 0; i < image.width(); ++i) {
    QRgb p = image.pixel(i, 0);
    if (RGB(qRed(p), qGreen(p), qBlue(p)) == colour) return true;
  }
  return false;
}

}  // namespace qvtest
