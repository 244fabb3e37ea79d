// The layer's web page view on Qt WebEngine, private to the layer: every page of the program is
// shown by one of these (the browser control of CHtmlView, the Flash control's player page). Each
// view has its own page on the layer's one off-the-record profile: no disk cache, no plug-ins, no
// pop-up windows, local files only from the folders given to AfxWebAllowLocalFolder. The hooks
// are called on the user-interface thread. What the engine shows of a page by itself is text:
// the title of the element under the pointer, which it makes the view's tip, through the layer's
// tip filter (ui/PlainText.h), and the page's boxes through the layer's plain box texts.
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <functional>

class QWebEngineProfile;

namespace qvweb {

// The profile every view uses (made on first use, after the application exists; the module is
// prepared then, if it was not yet).
QWebEngineProfile* Profile();
// The page command schemes and the pages' drawing, before the engine starts; once.
void PrepareModule();
// Whether an address is a page command ("play:", "app:"): no page is ever loaded from one.
bool IsCommandAddress(const QUrl& url);

class CWebPage : public QWebEnginePage {
 public:
  explicit CWebPage(QObject* parent);

  // A navigation of the page (the main frame or a frame inside it): false cancels it. The
  // addresses "play:" and "app:" come here too. sources: the documents that may have asked (see
  // Sources); empty when the program did, or for a frame inside the page. A command a web
  // document gives the main frame comes a moment later, once the engine has said which document
  // started it: then sources holds only the documents of that document's origin (none when a
  // frame of another origin did), and the command loads nothing whatever the answer.
  std::function<bool(const QUrl& url, const QList<QUrl>& sources, NavigationType type, bool isMainFrame)>
      onNavigation;
  // A page asks for a new window; none is ever made.
  std::function<void(WebWindowType type)> onNewWindow;
  std::function<void(JavaScriptConsoleMessageLevel level, const QString& message, int line, const QString& source)>
      onConsoleMessage;

  // Loads as the program's own request.
  void LoadFromProgram(const QUrl& url);
  void LoadFromProgram(const QWebEngineHttpRequest& request);
  // The documents one of which asks for a navigation of the main frame now. The engine tells
  // when a page's own navigation has replaced the document, but not when one the program asked
  // for has: until that load ends, the document shown before it and the one it opens (with its
  // redirects) may each be the one asking.
  QList<QUrl> Sources() const;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  // A page's alert, confirm and prompt, in boxes of the view that show the page's words as text
  // (the engine's own boxes show them with their markup escaped into entities).
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                        QString* result) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                const QString& sourceID) override;

 private:
  void LoadEnded(const QUrl& url, bool bShown);
  void AddProgramLoad(const QUrl& url);
  // The engine asks for a command's address: initiator is the origin of the document that
  // started the navigation (empty or opaque when the engine does not say).
  void CommandRequested(const QUrl& url, const QUrl& initiator);
  struct CPendingCommand {
    QUrl url;
    QList<QUrl> documents;  // that may have asked (Sources)
    QUrl redirectFrom;      // the address a redirect came from, if it is one
    NavigationType type;
  };
  QList<CPendingCommand> m_commands;  // commands of the main frame waiting for their initiator
  QList<QUrl> m_programLoads;  // the program's loads under way (and their redirects)
  QUrl m_document;     // the document shown before them
  QUrl m_lastRequest;  // the last navigation of the main frame let through
  friend class CWebPageView;
  friend class CInitiatorFilter;
};

class CWebPageView : public QWebEngineView {
 public:
  explicit CWebPageView(QWidget* parent);
  ~CWebPageView() override;

  CWebPage* Page() const { return m_page; }
  // Opens an address as the program's own request.
  void Open(const QUrl& url) { m_page->LoadFromProgram(url); }

  // The context menu: the hook shows the program's own, if any; the engine's is never shown.
  std::function<bool(const QPoint& globalPos)> onContextMenu;  // true: a menu was shown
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
