// The layer's web page view on Qt WebEngine, private to the layer: every page of the program is
// shown by one of these (the browser control of CHtmlView, the Flash control's player page). Each
// view has its own page on the layer's one off-the-record profile: no disk cache, no plug-ins, no
// pop-up windows, local files only from the folders given to AfxWebAllowLocalFolder. The hooks
// are called on the user-interface thread.
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

class QWebEngineProfile;

namespace qvweb {

// The profile every view uses (made on first use, after the application exists).
QWebEngineProfile* Profile();

class CWebPage : public QWebEnginePage {
 public:
  explicit CWebPage(QObject* parent);

  // A navigation of the page (the main frame or a frame inside it): false cancels it. The
  // addresses "play:" and "app:" come here too. source: the address of the document that asked,
  // empty when the program did or for a frame inside the page.
  std::function<bool(const QUrl& url, const QUrl& source, NavigationType type, bool isMainFrame)> onNavigation;
  // A page asks for a new window; none is ever made.
  std::function<void(WebWindowType type)> onNewWindow;
  std::function<void(JavaScriptConsoleMessageLevel level, const QString& message, int line, const QString& source)>
      onConsoleMessage;

  // The address the program asked for with the load in progress (empty when the page asked).
  QUrl ProgramRequest() const { return m_programRequest; }
  void LoadFromProgram(const QUrl& url);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                const QString& sourceID) override;

 private:
  QUrl m_programRequest;
  QUrl m_document;  // the document shown (its load succeeded or committed)
  friend class CWebPageView;
};

class CWebPageView : public QWebEngineView {
 public:
  explicit CWebPageView(QWidget* parent);
  ~CWebPageView() override;

  CWebPage* Page() const { return m_page; }
  // Opens an address as the program's own request.
  void Open(const QUrl& url) { m_page->LoadFromProgram(url); }

  // The context menu: true when the hook showed its own (the engine shows none). Without a hook
  // the view shows no menu at all.
  std::function<bool(const QPoint& globalPos)> onContextMenu;
  // Every key event meant for the page: true swallows it. Without a hook the page has its keys.
  std::function<bool(QKeyEvent* event)> onKey;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void WatchFocusProxy();
  CWebPage* m_page;
  QPointer<QWidget> m_watched;
};

}  // namespace qvweb
