#include "web/WebPageView.h"

#include <QWebEngineProfile>

namespace qvweb {

QWebEngineProfile* Profile() { return QWebEngineProfile::defaultProfile(); }

CWebPage::CWebPage(QObject* parent) : QWebEnginePage(Profile(), parent) {}

void CWebPage::LoadFromProgram(const QUrl& url) {
  m_programRequest = url;
  load(url);
}

bool CWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  return !onNavigation || onNavigation(url, QUrl(), type, isMainFrame);
}

QWebEnginePage* CWebPage::createWindow(WebWindowType type) {
  if (onNewWindow) onNewWindow(type);
  return nullptr;
}

void CWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                        const QString& sourceID) {
  if (onConsoleMessage) onConsoleMessage(level, message, lineNumber, sourceID);
}

CWebPageView::CWebPageView(QWidget* parent) : QWebEngineView(parent), m_page(new CWebPage(this)) { setPage(m_page); }

CWebPageView::~CWebPageView() = default;

void CWebPageView::contextMenuEvent(QContextMenuEvent*) {}
bool CWebPageView::eventFilter(QObject* watched, QEvent* event) { return QWebEngineView::eventFilter(watched, event); }
bool CWebPageView::event(QEvent* event) { return QWebEngineView::event(event); }
void CWebPageView::WatchFocusProxy() {}

}  // namespace qvweb
