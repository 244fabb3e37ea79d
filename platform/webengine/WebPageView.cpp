#include "webengine/WebPageView.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include "ui/PlainText.h"

namespace qvweb {

// The page's own request filter (the profile's runs before it): the engine tells here, and not
// when it asks whether to navigate, the origin of the document that started a navigation.
class CInitiatorFilter : public QWebEngineUrlRequestInterceptor {
 public:
  explicit CInitiatorFilter(CWebPage* page) : QWebEngineUrlRequestInterceptor(page), m_page(page) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override {
    if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame && IsCommandAddress(info.requestUrl()))
      m_page->CommandRequested(info.requestUrl(), info.initiator());
  }

 private:
  CWebPage* m_page;
};

namespace {

int DefaultPort(const QUrl& url) {
  if (url.scheme() == "http") return 80;
  if (url.scheme() == "https") return 443;
  return -1;
}

// Whether a document's address is of the origin the engine names (scheme, host, port); an
// opaque or missing origin is no document's.
bool IsOfOrigin(const QUrl& document, const QUrl& origin) {
  if (!origin.isValid() || origin.isEmpty() || origin.scheme().isEmpty()) return false;
  return document.scheme() == origin.scheme() &&
         document.host(QUrl::FullyEncoded) == origin.host(QUrl::FullyEncoded) &&
         document.port(DefaultPort(document)) == origin.port(DefaultPort(origin));
}

}  // namespace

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
  setUrlRequestInterceptor(new CInitiatorFilter(this));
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
  QList<QUrl> documents;
  QUrl redirectFrom;
  if (isMainFrame && !fromProgram) {
    documents = Sources();
    // A redirect comes from the server of the address before it, or from a script of the
    // document: the engine does not say which.
    if (type == NavigationTypeRedirect && !m_lastRequest.isEmpty() && !documents.contains(m_lastRequest))
      redirectFrom = m_lastRequest;
  }
  // A command the page gives its main frame waits until the engine says who started it: a frame
  // of another site may aim a link or a script at the top document, and is not that document.
  // Only when the document shown is a local one, it is decided here: a local document holds no
  // frame of a web site (the engine loads nothing remote into it), and the engine ends a command
  // of a local document before its request unless the user clicked.
  bool local = history()->currentItem().url().isLocalFile();
  if (isMainFrame && !fromProgram && onNavigation && IsCommandAddress(url) && !local) {
    constexpr int kMaxPendingCommands = 8;
    m_commands.append({url, documents, redirectFrom, type});
    if (m_commands.size() > kMaxPendingCommands) m_commands.removeFirst();
    return true;
  }
  QList<QUrl> sources = documents;
  if (!redirectFrom.isEmpty()) sources.append(redirectFrom);
  bool go = !onNavigation || onNavigation(url, sources, type, isMainFrame);
  if (isMainFrame && go && !IsCommandAddress(url)) {
    m_lastRequest = url;
    // A redirect of the program's load opens another document than the one asked for.
    if (type == NavigationTypeRedirect && !m_programLoads.isEmpty()) AddProgramLoad(url);
  }
  if (!go && fromProgram) m_programLoads.removeAll(url);
  return go;
}

void CWebPage::CommandRequested(const QUrl& url, const QUrl& initiator) {
  CPendingCommand command{url, {}, {}, NavigationTypeOther};
  for (qsizetype i = 0; i < m_commands.size(); ++i)
    if (m_commands[i].url == url) {
      command = m_commands.takeAt(i);
      break;
    }
  // Of the documents that may have asked, those of the origin that did; the server a redirect
  // came from stays one of the sources.
  QList<QUrl> sources;
  for (const QUrl& document : command.documents)
    if (IsOfOrigin(document, initiator)) sources.append(document);
  if (!sources.isEmpty() && !command.redirectFrom.isEmpty()) sources.append(command.redirectFrom);
  // The hook may run a command with a loop of its own (a message box): from the event loop, not
  // inside the engine's request.
  QMetaObject::invokeMethod(
      this,
      [this, url, sources, type = command.type] {
        if (onNavigation) onNavigation(url, sources, type, true);
      },
      Qt::QueuedConnection);
}

QWebEnginePage* CWebPage::createWindow(WebWindowType type) {
  if (onNewWindow) onNewWindow(type);
  return nullptr;
}

namespace {

// A page's box, over its view, titled with the origin that asks. Made on the heap: the view may
// go while the box is up (its page replaced or closed), and the box goes with it.
template <class Dialog>
int RunPageDialog(QPointer<Dialog> dialog) {
  const int result = dialog->exec();
  delete dialog.data();
  return result;
}

QString PageBoxTitle(const char* kind, const QUrl& origin) {
  return QStringLiteral("Javascript %1 - %2").arg(QLatin1String(kind), origin.toString());
}

bool AskPageBox(QWebEnginePage* page, const char* kind, const QUrl& origin, const QString& msg,
                QMessageBox::StandardButtons buttons) {
  QPointer<QMessageBox> box = new QMessageBox(QWebEngineView::forPage(page));
  qvui::SetWindowTitle(box, PageBoxTitle(kind, origin));
  qvui::SetMessageText(box, msg);
  box->setIcon(QMessageBox::Information);
  box->setStandardButtons(buttons);
  return RunPageDialog(box) == QMessageBox::Ok;
}

}  // namespace

void CWebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
  AskPageBox(this, "Alert", securityOrigin, msg, QMessageBox::Ok);
}

bool CWebPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
  return AskPageBox(this, "Confirm", securityOrigin, msg, QMessageBox::Ok | QMessageBox::Cancel);
}

bool CWebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                                QString* result) {
  QPointer<QInputDialog> dialog = new QInputDialog(QWebEngineView::forPage(this));
  qvui::SetWindowTitle(dialog, PageBoxTitle("Prompt", securityOrigin));
  qvui::SetLabelText(dialog, msg);
  dialog->setTextValue(defaultValue);
  // Read before the dialog goes.
  QObject::connect(dialog, &QInputDialog::textValueSelected, dialog, [result](const QString& text) {
    if (result) *result = text;
  });
  return RunPageDialog(dialog) == QDialog::Accepted;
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
