// The page of a view, in the web module: a page view over the view's window whose events become
// the view's virtual members.
#include "web/HtmlView.h"

#include <QKeyEvent>
#include <QPointer>
#include <QQuickWidget>
#include <QScreen>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>

#include <functional>
#include <memory>

#include "ui/Messages.h"
#include "ui/WindowImpl.h"
#include "web/WebModule.h"
#include "webengine/WebPageView.h"

namespace qvweb {

namespace {

QByteArray Utf8(const QString& s) { return s.toUtf8(); }

// An address the program gives: a local path becomes a file address.
QUrl AddressOf(LPCSTR lpszURL) {
  QString text = QString::fromUtf8(lpszURL ? lpszURL : "");
  if (text.startsWith('/')) return QUrl::fromLocalFile(text);
  return QUrl(text);
}

// "Name: value" lines, separated by CR LF.
void SetHeaders(QWebEngineHttpRequest* request, LPCSTR lpszHeaders) {
  if (!lpszHeaders) return;
  const QList<QByteArray> lines = QByteArray(lpszHeaders).split('\n');
  for (QByteArray line : lines) {
    line = line.trimmed();
    int colon = line.indexOf(':');
    if (colon <= 0) continue;
    request->setHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
  }
}

}  // namespace

// What the page's events need of the browser; it outlives the browser while an event of its page
// is being handled (a view may be destroyed from inside one of its own events).
struct BrowserCore {
  CHtmlView* view = nullptr;
  QPointer<CWebPageView> page;
  bool noHistory = false;
  bool loading = false;
  int inEvent = 0;  // how many of the page's events are being handled
};

namespace {

// Marks an event of the page as being handled while it lives.
class CInEvent {
 public:
  explicit CInEvent(const std::shared_ptr<BrowserCore>& core) : m_core(core) { ++m_core->inEvent; }
  ~CInEvent() { --m_core->inEvent; }

 private:
  std::shared_ptr<BrowserCore> m_core;
};

}  // namespace

namespace {

bool BeforeNavigate(const std::shared_ptr<BrowserCore>& core, const QUrl& url, const QList<QUrl>& sources,
                    bool mainFrame) {
  if (!core->view) return false;
  QByteArray address = Utf8(url.toString());
  CStringArray from;
  for (const QUrl& u : sources) from.Add(Utf8(u.toString()).constData());
  CByteArray posted;
  BOOL cancel = FALSE;
  CHtmlView::SetNavigationSources(core->view, from);
  core->view->OnBeforeNavigate2(address.constData(), 0, mainFrame ? "" : "_frame", posted, "", &cancel);
  if (core->view) CHtmlView::SetNavigationSources(core->view, CStringArray());
  return !cancel && core->view;
}

void LoadingChanged(const std::shared_ptr<BrowserCore>& core, const QWebEngineLoadingInfo& info) {
  QByteArray address = Utf8(info.url().toString());
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      core->loading = true;
      if (core->view) core->view->OnDownloadBegin();
      break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
      core->loading = false;
      if (core->noHistory && core->page) core->page->history()->clear();
      if (core->view) core->view->OnDownloadComplete();
      if (core->view) core->view->OnNavigateComplete2(address.constData());
      if (core->view) core->view->OnDocumentComplete(address.constData());
      break;
    case QWebEngineLoadingInfo::LoadFailedStatus: {
      core->loading = false;
      if (core->view) core->view->OnDownloadComplete();
      BOOL cancel = FALSE;
      // An HTTP error answer gives its status; a network failure the engine's negative code.
      DWORD code = (DWORD)info.errorCode();
      if (core->view) core->view->OnNavigateError(address.constData(), "", code, &cancel);
      break;
    }
    case QWebEngineLoadingInfo::LoadStoppedStatus:
      core->loading = false;
      if (core->view) core->view->OnDownloadComplete();
      break;
  }
}

bool TranslateKey(const std::shared_ptr<BrowserCore>& core, QKeyEvent* k) {
  if (!core->view) return false;
  UINT vk = qvui::VirtualKeyOf(k);
  bool press = k->type() == QEvent::KeyPress;
  bool alt = k->modifiers() & Qt::AltModifier;
  MSG msg{};
  msg.hwnd = core->view->m_hWnd;
  msg.message = press ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
  msg.wParam = vk;
  msg.lParam = MAKELPARAM(1, 0) | (press ? 0 : (LPARAM)0xC0000000);
  return core->view->OnTranslateAccelerator(&msg, nullptr, 0) == S_OK;
}

// Keeps the page view over the whole of the view's window.
class CResizeFilter : public QObject {
 public:
  CResizeFilter(QObject* parent, std::function<void()> fn) : QObject(parent), m_fn(std::move(fn)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) m_fn();
    return false;
  }

 private:
  std::function<void()> m_fn;
};

}  // namespace

// The browser of one view: the page view inside the view's window, its events turned into the
// view's virtual members.
class CBrowserControl : public CBrowserUnknown<IBrowserControl> {
 public:
  CBrowserControl(CHtmlView* pView, QWidget* host) : m_core(std::make_shared<BrowserCore>()), m_host(host) {
    m_core->view = pView;
    if (!host) return;
    auto* view = new CWebPageView(host);
    m_core->page = view;
    view->setGeometry(host->rect());
    view->show();
    m_context = new QObject;
    m_filter = new CResizeFilter(m_context, [this] {
      if (m_core->page && !m_fullScreen && m_host) m_core->page->setGeometry(m_host->rect());
    });
    host->installEventFilter(m_filter);
    std::shared_ptr<BrowserCore> core = m_core;
    CWebPage* page = view->Page();
    page->onNavigation = [core](const QUrl& url, const QList<QUrl>& sources, QWebEnginePage::NavigationType,
                                bool main) {
      CInEvent in(core);
      return BeforeNavigate(core, url, sources, main);
    };
    page->onNewWindow = [core](QWebEnginePage::WebWindowType) {
      CInEvent in(core);
      if (!core->view) return;
      LPDISPATCH disp = nullptr;
      BOOL cancel = FALSE;
      core->view->OnNewWindow2(&disp, &cancel);
      if (disp) disp->Release();  // no window is opened for a page, whatever the answer
    };
    view->onContextMenu = [core](const QPoint& global) {
      CInEvent in(core);
      if (!core->view) return false;
      POINT pt{global.x(), global.y()};
      return core->view->OnShowContextMenu(CONTEXT_MENU_DEFAULT, &pt, nullptr, nullptr) == S_OK;
    };
    view->onKey = [core](QKeyEvent* k) {
      CInEvent in(core);
      return TranslateKey(core, k);
    };
    QObject::connect(page, &QWebEnginePage::loadingChanged, m_context, [core](const QWebEngineLoadingInfo& info) {
      CInEvent in(core);
      LoadingChanged(core, info);
    });
    QObject::connect(page, &QWebEnginePage::loadProgress, m_context, [core](int p) {
      CInEvent in(core);
      if (core->view) core->view->OnProgressChange(p, 100);
    });
    QObject::connect(page, &QWebEnginePage::titleChanged, m_context, [core](const QString& title) {
      CInEvent in(core);
      if (core->view) core->view->OnTitleChange(Utf8(title).constData());
    });
    // The status line of a page is the address of the link under the mouse.
    QObject::connect(page, &QWebEnginePage::linkHovered, m_context, [core](const QString& link) {
      CInEvent in(core);
      if (core->view) core->view->OnStatusTextChange(Utf8(link).constData());
    });
  }

  ~CBrowserControl() override {
    m_core->view = nullptr;
    if (m_host) m_host->removeEventFilter(m_filter);
    delete m_context;
    // The page goes at once (before the program may end); from inside one of its own events,
    // once that has returned.
    if (m_core->page) {
      m_core->page->hide();
      m_core->page->Page()->triggerAction(QWebEnginePage::Stop);
      if (m_core->inEvent) m_core->page->deleteLater();
      else delete m_core->page;
    }
    if (m_fullScreenWindow) {
      if (m_core->inEvent) m_fullScreenWindow->deleteLater();
      else delete m_fullScreenWindow;
    }
  }

  void Detach() override { m_core->view = nullptr; }

  void ShowScrollBars(bool show) override {
    if (m_core->page) m_core->page->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, show);
  }

  HRESULT Navigate2(LPCSTR lpszURL, DWORD dwFlags, LPCSTR, LPCSTR lpszHeaders, const void* pvPostData,
                    DWORD dwPostDataLen) override {
    if (!m_core->page) return E_FAIL;
    QUrl url = AddressOf(lpszURL);
    if (!url.isValid() || url.isEmpty()) return E_FAIL;
    QWebEngineHttpRequest request(url);
    SetHeaders(&request, lpszHeaders);
    if (pvPostData && dwPostDataLen) {
      request.setMethod(QWebEngineHttpRequest::Post);
      request.setPostData(QByteArray(static_cast<const char*>(pvPostData), (int)dwPostDataLen));
    }
    m_core->noHistory = (dwFlags & navNoHistory) != 0;
    m_core->page->Page()->LoadFromProgram(request);
    return S_OK;
  }
  HRESULT Refresh() override { return Action(QWebEnginePage::Reload); }
  HRESULT Refresh2(int nLevel) override {
    return Action(nLevel == REFRESH_COMPLETELY ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
  }
  HRESULT Stop() override { return Action(QWebEnginePage::Stop); }
  HRESULT GoBack() override { return Action(QWebEnginePage::Back); }
  HRESULT GoForward() override { return Action(QWebEnginePage::Forward); }
  HRESULT GoHome() override {
    if (!m_core->page) return E_FAIL;
    m_core->page->Open(QUrl("about:blank"));
    return S_OK;
  }
  HRESULT put_FullScreen(VARIANT_BOOL b) override {
    SetFullScreen(b != VARIANT_FALSE);
    return S_OK;
  }
  HRESULT get_FullScreen(VARIANT_BOOL* pb) override {
    if (!pb) return E_POINTER;
    *pb = m_fullScreen ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT put_Silent(VARIANT_BOOL) override { return S_OK; }  // the engine shows no script error boxes
  HRESULT get_Busy(VARIANT_BOOL* pb) override {
    if (!pb) return E_POINTER;
    *pb = m_core->loading ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_LocationURL(CString* ps) override {
    if (!ps) return E_POINTER;
    *ps = m_core->page ? CString(Utf8(m_core->page->Page()->url().toString()).constData()) : CString();
    return S_OK;
  }
  HRESULT get_LocationName(CString* ps) override {
    if (!ps) return E_POINTER;
    *ps = m_core->page ? CString(Utf8(m_core->page->Page()->title()).constData()) : CString();
    return S_OK;
  }

 private:
  HRESULT Action(QWebEnginePage::WebAction action) {
    if (!m_core->page) return E_FAIL;
    m_core->page->page()->triggerAction(action);
    return S_OK;
  }

  // Full screen: the page moves into a window of its own over the screen, and back.
  void SetFullScreen(bool on) {
    CWebPageView* view = m_core->page;
    if (on == m_fullScreen || !view || !m_host) return;
    m_fullScreen = on;
    if (on) {
      if (!m_fullScreenWindow) m_fullScreenWindow = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
      if (QScreen* s = m_host->screen()) m_fullScreenWindow->setGeometry(s->geometry());
      view->setParent(m_fullScreenWindow);
      view->setGeometry(m_fullScreenWindow->rect());
      view->show();
      m_fullScreenWindow->showFullScreen();
    } else {
      view->setParent(m_host);
      view->setGeometry(m_host->rect());
      view->show();
      m_fullScreenWindow->hide();
    }
  }

  std::shared_ptr<BrowserCore> m_core;
  QPointer<QWidget> m_host;
  QObject* m_context = nullptr;  // the connections to the page end with it
  QObject* m_filter = nullptr;
  QPointer<QWidget> m_fullScreenWindow;
  bool m_fullScreen = false;
};

IBrowserControl* NewBrowserControl(CHtmlView* pView, QWidget* host) { return new CBrowserControl(pView, host); }

// Made hidden in a window that is still hidden, it makes the window ready for pages drawn through
// the GPU: a window on the screen that gets its first such child is made again (it vanishes for a
// moment).
QWidget* NewPagePlaceholder(QWidget* host) {
  auto* placeholder = new QQuickWidget(host);
  placeholder->hide();
  return placeholder;
}

}  // namespace qvweb
