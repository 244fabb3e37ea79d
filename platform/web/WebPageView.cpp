#include "web/WebPageView.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>

namespace qvweb {

CWebPage::CWebPage(QObject* parent) : QWebEnginePage(Profile(), parent) {
  // The document that asks for a navigation is the one shown. A page's own navigation changes the
  // address only once it is committed; the program's load shows its address at once, so the old
  // document stays the asking one until that load ends.
  connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
    if (m_programRequest.isEmpty()) m_document = url;
  });
  connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) return;
    if (!m_programRequest.isEmpty()) {
      m_programRequest.clear();
      m_document = url();
    }
  });
  // Permissions a page may ask for (camera, location, notifications ...) are refused.
  connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
    setFeaturePermission(origin, feature, PermissionDeniedByUser);
  });
}

void CWebPage::LoadFromProgram(const QUrl& url) {
  m_programRequest = url;
  load(url);
}

void CWebPage::LoadFromProgram(const QWebEngineHttpRequest& request) {
  m_programRequest = request.url();
  load(request);
}

bool CWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  if (!onNavigation) return true;
  QUrl source;
  bool fromProgram = type == NavigationTypeTyped || (type == NavigationTypeOther && !m_programRequest.isEmpty() &&
                                                     url == m_programRequest);
  if (isMainFrame && !fromProgram) source = m_document;
  bool go = onNavigation(url, source, type, isMainFrame);
  if (!go && fromProgram) m_programRequest.clear();
  return go;
}

QWebEnginePage* CWebPage::createWindow(WebWindowType type) {
  if (onNewWindow) onNewWindow(type);
  return nullptr;
}

void CWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                        const QString& sourceID) {
  if (onConsoleMessage) onConsoleMessage(level, message, lineNumber, sourceID);
}

CWebPageView::CWebPageView(QWidget* parent) : QWebEngineView(parent), m_page(new CWebPage(this)) {
  setPage(m_page);
  WatchFocusProxy();
}

CWebPageView::~CWebPageView() {
  if (m_watched) m_watched->removeEventFilter(this);
  // The page goes before the view that shows it.
  setPage(nullptr);
  delete m_page;
}

void CWebPageView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  if (onContextMenu && onContextMenu(event->globalPos())) return;
}

void CWebPageView::WatchFocusProxy() {
  // The engine draws into a child widget of its own that gets the keys; it comes with the first page.
  QWidget* proxy = focusProxy();
  if (!proxy || proxy == m_watched) return;
  if (m_watched) m_watched->removeEventFilter(this);
  m_watched = proxy;
  proxy->installEventFilter(this);
}

bool CWebPageView::event(QEvent* event) {
  if (event->type() == QEvent::ChildPolished || event->type() == QEvent::ChildAdded) WatchFocusProxy();
  return QWebEngineView::event(event);
}

bool CWebPageView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_watched && onKey) {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        if (onKey(static_cast<QKeyEvent*>(event))) return true;
        break;
      default: break;
    }
  }
  return QWebEngineView::eventFilter(watched, event);
}

}  // namespace qvweb
