#include "web/HtmlView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQuickWidget>
#include <QScreen>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineSettings>
#include <qguiapplication_platform.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "ui/Messages.h"
#include "ui/WindowImpl.h"
#include "web/WebPageView.h"

const IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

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

// Xlib's, declared here: its header's macros clash with the layer's names.
extern "C" int XSync(Display* display, int discard);

// Waits until the X server has done every request sent to it (a round trip).
void SyncWithWindowSystem() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 && x11->display()) XSync(x11->display(), 0);  // keeps the events queued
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
class CBrowserControl : public IWebBrowser2 {
 public:
  CBrowserControl(CHtmlView* pView, QWidget* host) : m_core(std::make_shared<BrowserCore>()), m_host(host) {
    m_core->view = pView;
    if (HeldPages().holding) {
      HeldPages().waiting.push_back(this);
      // A page view draws through the GPU, and a top-level window that gets its first such child
      // while on the screen is made again (it vanishes for a moment). A hidden widget of the same
      // kind tells the window now, while the program has not shown it yet.
      m_placeholder = new QQuickWidget(host);
      m_placeholder->hide();
      return;
    }
    MakePage();
  }

  // A view made while the page views are held gets its page now, and the page does what was
  // asked of the view meanwhile: its scroll bars, then each navigation in turn.
  void MakePage() {
    if (m_made) return;
    m_made = true;
    std::vector<CBrowserControl*>& waiting = HeldPages().waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
    if (!m_host) return;
    QWidget* host = m_host;
    auto* view = new CWebPageView(host);
    delete m_placeholder;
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
    if (m_scrollBarsSet) ShowScrollBars(m_scrollBars);
    std::vector<CHeldRequest> requests;
    requests.swap(m_heldRequests);
    for (CHeldRequest& r : requests) {
      m_core->noHistory = r.noHistory;
      m_core->page->Page()->LoadFromProgram(r.request);
    }
  }

  // While held, a view is made without its page; the release makes the pages of every view
  // still waiting, in the order the views were made.
  static void Hold(bool hold) {
    HeldPages().holding = hold;
    if (hold) return;
    // What the program painted meanwhile may still wait in the connection to the X server, and
    // the engine's set-up holds this thread for a while: the server draws it first.
    if (!HeldPages().waiting.empty()) SyncWithWindowSystem();
    while (!HeldPages().waiting.empty()) HeldPages().waiting.front()->MakePage();
  }

  ~CBrowserControl() {
    std::vector<CBrowserControl*>& waiting = HeldPages().waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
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

  // The view is going: no more events reach it.
  void Detach() { m_core->view = nullptr; }

  void ShowScrollBars(bool show) {
    m_scrollBarsSet = true;
    m_scrollBars = show;
    if (m_core->page) m_core->page->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, show);
  }

  HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser2) {
      *ppvObject = static_cast<IWebBrowser2*>(this);
      AddRef();
      return S_OK;
    }
    *ppvObject = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }

  HRESULT Navigate2(LPCSTR lpszURL, DWORD dwFlags, LPCSTR, LPCSTR lpszHeaders, const void* pvPostData,
                    DWORD dwPostDataLen) override {
    if (m_made && !m_core->page) return E_FAIL;
    QUrl url = AddressOf(lpszURL);
    if (!url.isValid() || url.isEmpty()) return E_FAIL;
    QWebEngineHttpRequest request(url);
    SetHeaders(&request, lpszHeaders);
    if (pvPostData && dwPostDataLen) {
      request.setMethod(QWebEngineHttpRequest::Post);
      request.setPostData(QByteArray(static_cast<const char*>(pvPostData), (int)dwPostDataLen));
    }
    // A page that waits for the release loads it then; what it tells of the load comes through
    // the event loop in any case.
    if (!m_made) {
      m_heldRequests.push_back({request, (dwFlags & navNoHistory) != 0});
      return S_OK;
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
    MakePage();
    if (!m_core->page) return E_FAIL;
    m_core->page->Open(QUrl("about:blank"));
    return S_OK;
  }
  HRESULT put_FullScreen(VARIANT_BOOL b) override {
    MakePage();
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
    if (!m_heldRequests.empty()) MakePage();
    *ps = m_core->page ? CString(Utf8(m_core->page->Page()->url().toString()).constData()) : CString();
    return S_OK;
  }
  HRESULT get_LocationName(CString* ps) override {
    if (!ps) return E_POINTER;
    if (!m_heldRequests.empty()) MakePage();
    *ps = m_core->page ? CString(Utf8(m_core->page->Page()->title()).constData()) : CString();
    return S_OK;
  }

 private:
  HRESULT Action(QWebEnginePage::WebAction action) {
    MakePage();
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

  struct CHeldRequest {
    QWebEngineHttpRequest request;
    bool noHistory;
  };
  struct CHeldPages {
    bool holding = false;
    std::vector<CBrowserControl*> waiting;  // in the order the views were made
  };
  static CHeldPages& HeldPages() {
    static CHeldPages held;
    return held;
  }

  std::shared_ptr<BrowserCore> m_core;
  QPointer<QWidget> m_host;
  bool m_made = false;
  QPointer<QQuickWidget> m_placeholder;  // while the page waits
  bool m_scrollBarsSet = false;
  bool m_scrollBars = true;
  std::vector<CHeldRequest> m_heldRequests;
  QObject* m_context = nullptr;  // the connections to the page end with it
  QObject* m_filter = nullptr;
  QPointer<QWidget> m_fullScreenWindow;
  ULONG m_refs = 1;
  bool m_fullScreen = false;
};

}  // namespace qvweb

IMPLEMENT_DYNCREATE(CHtmlView, CWnd)

BEGIN_MESSAGE_MAP(CHtmlView, CWnd)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CHtmlView::CHtmlView() = default;

CHtmlView::~CHtmlView() { ReleaseBrowser(); }

BOOL CHtmlView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, void* pContext) {
  if (!CWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext)) return FALSE;
  QWidget* host = qvui::WidgetOf(m_hWnd);
  if (!host) {
    DestroyWindow();
    return FALSE;
  }
  m_pControl = new qvweb::CBrowserControl(this, host);
  m_pBrowserApp = m_pControl;
  return TRUE;
}

void CHtmlView::Navigate2(LPCSTR lpszURL, DWORD dwFlags, LPCSTR lpszTargetFrameName, LPCSTR lpszHeaders,
                          LPVOID lpvPostData, DWORD dwPostDataLen) {
  if (m_pBrowserApp)
    m_pBrowserApp->Navigate2(lpszURL, dwFlags, lpszTargetFrameName, lpszHeaders, lpvPostData, dwPostDataLen);
}

void CHtmlView::Refresh() {
  if (m_pBrowserApp) m_pBrowserApp->Refresh();
}

void CHtmlView::Refresh2(int nLevel) {
  if (m_pBrowserApp) m_pBrowserApp->Refresh2(nLevel);
}

void CHtmlView::Stop() {
  if (m_pBrowserApp) m_pBrowserApp->Stop();
}

void CHtmlView::GoBack() {
  if (m_pBrowserApp) m_pBrowserApp->GoBack();
}

void CHtmlView::GoForward() {
  if (m_pBrowserApp) m_pBrowserApp->GoForward();
}

void CHtmlView::GoHome() {
  if (m_pBrowserApp) m_pBrowserApp->GoHome();
}

CString CHtmlView::GetLocationURL() const {
  CString s;
  if (m_pBrowserApp) m_pBrowserApp->get_LocationURL(&s);
  return s;
}

CString CHtmlView::GetLocationName() const {
  CString s;
  if (m_pBrowserApp) m_pBrowserApp->get_LocationName(&s);
  return s;
}

BOOL CHtmlView::GetBusy() const {
  VARIANT_BOOL b = VARIANT_FALSE;
  if (m_pBrowserApp) m_pBrowserApp->get_Busy(&b);
  return b != VARIANT_FALSE;
}

void CHtmlView::SetFullScreen(BOOL bNewValue) {
  if (m_pBrowserApp) m_pBrowserApp->put_FullScreen(bNewValue ? VARIANT_TRUE : VARIANT_FALSE);
}

void CHtmlView::ShowScrollBar(int, BOOL bShow) {
  if (m_pControl) m_pControl->ShowScrollBars(bShow != FALSE);
}

BOOL CHtmlView::GetFullScreen() const {
  VARIANT_BOOL b = VARIANT_FALSE;
  if (m_pBrowserApp) m_pBrowserApp->get_FullScreen(&b);
  return b != VARIANT_FALSE;
}

void CHtmlView::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL*) {}
void CHtmlView::OnNavigateComplete2(LPCSTR) {}
void CHtmlView::OnDocumentComplete(LPCSTR) {}

void CHtmlView::OnNavigateError(LPCSTR, LPCSTR, DWORD, BOOL* pbCancel) {
  if (pbCancel) *pbCancel = FALSE;
}

void CHtmlView::OnNewWindow2(LPDISPATCH*, BOOL*) {}
void CHtmlView::OnStatusTextChange(LPCSTR lpszText) { m_strStatusText = lpszText ? lpszText : ""; }
void CHtmlView::OnTitleChange(LPCSTR) {}
void CHtmlView::OnCommandStateChange(long, BOOL) {}
void CHtmlView::OnProgressChange(long, long) {}
void CHtmlView::OnDownloadBegin() {}
void CHtmlView::OnDownloadComplete() {}
HRESULT CHtmlView::OnShowContextMenu(DWORD, LPPOINT, LPUNKNOWN, LPDISPATCH) { return S_FALSE; }
HRESULT CHtmlView::OnTranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }

void CHtmlView::PostNcDestroy() { delete this; }

void CHtmlView::OnDestroy() {
  ReleaseBrowser();
  CWnd::OnDestroy();
}

void CHtmlView::ReleaseBrowser() {
  if (m_pControl) m_pControl->Detach();
  m_pControl = nullptr;
  if (m_pBrowserApp) {
    m_pBrowserApp->Release();
    m_pBrowserApp = nullptr;
  }
}

void AfxWebStartEngine() { qvweb::Profile(); }

void AfxWebHoldPageViews(BOOL bHold) { qvweb::CBrowserControl::Hold(bHold != FALSE); }

void CHtmlView::SetNavigationSources(CHtmlView* pView, const CStringArray& sources) {
  pView->m_navigationSources.RemoveAll();
  pView->m_navigationSources.Append(sources);
}
