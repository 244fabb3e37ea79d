#include "web/WebPageView.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>

namespace qvweb {

CWebPage::CWebPage(QObject* parent) : QWebEnginePage(Profile(), parent) {
  // A page's own navigation shows its address once its document is there; the program's load
  // shows its address at once, so that one counts only when it ends.
  connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
    if (m_programLoads.isEmpty()) m_document = url;
  });
  connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
    // A stopped navigation that the program did not ask for (a page command the hook cancelled)
    // shows no document of its own.
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
      LoadEnded(info.url(), info.status() != QWebEngineLoadingInfo::LoadStoppedStatus);
  });
  // Permissions a page may ask for (camera, location, notifications ...) are refused.
  connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
    setFeaturePermission(origin, feature, PermissionDeniedByUser);
  });
}

void CWebPage::LoadFromProgram(const QUrl& url) {
  AddProgramLoad(url);
  load(url);
}

void CWebPage::LoadFromProgram(const QWebEngineHttpRequest& request) {
  AddProgramLoad(request.url());
  load(request);
}

void CWebPage::AddProgramLoad(const QUrl& url) {
  // A load that another replaced before it ended may still have shown its document; the few
  // latest stay in the count until one of the later loads ends.
  constexpr int kMaxPending = 8;
  m_programLoads.append(url);
  if (m_programLoads.size() > kMaxPending) m_programLoads.removeFirst();
}

void CWebPage::LoadEnded(const QUrl& url, bool bShown) {
  int i = m_programLoads.lastIndexOf(url);
  if (i >= 0) m_programLoads.erase(m_programLoads.begin(), m_programLoads.begin() + i + 1);
  if (i >= 0 || (bShown && m_programLoads.isEmpty())) m_document = url;
}

QList<QUrl> CWebPage::Sources() const {
  QList<QUrl> sources;
  if (!m_document.isEmpty()) sources.append(m_document);
  for (const QUrl& u : m_programLoads)
    if (!sources.contains(u)) sources.append(u);
  return sources;
}

bool CWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  bool fromProgram = type == NavigationTypeTyped || (!m_programLoads.isEmpty() && url == m_programLoads.last() &&
                                                     type != NavigationTypeLinkClicked &&
                                                     type != NavigationTypeRedirect);
  QList<QUrl> sources;
  if (isMainFrame && !fromProgram) {
    sources = Sources();
    // A redirect comes from the server of the address before it, or from a script of the
    // document: the engine does not say which.
    if (type == NavigationTypeRedirect && !m_lastRequest.isEmpty() && !sources.contains(m_lastRequest))
      sources.append(m_lastRequest);
  }
  bool go = !onNavigation || onNavigation(url, sources, type, isMainFrame);
  if (isMainFrame && go) {
    m_lastRequest = url;
    // A redirect of the program's load opens another document than the one asked for.
    if (type == NavigationTypeRedirect && !m_programLoads.isEmpty()) AddProgramLoad(url);
  }
  if (!go && fromProgram) m_programLoads.removeAll(url);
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
