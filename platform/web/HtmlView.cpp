// CHtmlView and the browser the view talks to. The page itself is made by the web module
// (WebModule.h); until then, and while the page views are held, the view's browser keeps what it
// is asked and hands it to the page once there is one.
#include "web/HtmlView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/WindowImpl.h"
#include "web/WebModule.h"

const IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

namespace qvweb {

namespace {

// Xlib's, declared here: its header's macros clash with the layer's names.
extern "C" int XSync(Display* display, int discard);

// Waits until the X server has done every request sent to it (a round trip).
void SyncWithWindowSystem() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 && x11->display()) XSync(x11->display(), 0);  // keeps the events queued
}

// Pages are drawn through the GPU only when QT_QUICK_BACKEND asks for it (see WebSetUp.cpp).
bool PagesDrawnByTheGpu() {
  const char* backend = std::getenv("QT_QUICK_BACKEND");
  return backend && *backend && std::strncmp(backend, "software", 8) != 0;
}

}  // namespace

// The browser of one view. Its page is made at once, or, while the page views are held, at the
// release; what the view is asked meanwhile is done then: its scroll bars, then each navigation
// in turn. A question about the page other than its address while no navigation was asked makes
// the page at once.
class CBrowserProxy : public CBrowserUnknown<IWebBrowser2> {
 public:
  CBrowserProxy(CHtmlView* pView, QWidget* host) : m_view(pView), m_host(host) {
    if (HeldPages().holding) {
      HeldPages().waiting.push_back(this);
      if (PagesDrawnByTheGpu())
        if (const CWebModuleFunctions* module = WebModule()) m_placeholder = module->NewPagePlaceholder(host);
      return;
    }
    MakePage();
  }
  ~CBrowserProxy() override {
    Unwait();
    if (m_page) m_page->Release();
  }

  void MakePage() {
    if (m_made) return;
    m_made = true;
    Unwait();
    const CWebModuleFunctions* module = m_host && m_view ? WebModule() : nullptr;
    if (!module) return;
    delete m_placeholder;
    m_page = module->NewBrowserControl(m_view, m_host);
    if (m_scrollBarsSet) m_page->ShowScrollBars(m_scrollBars);
    std::vector<CHeldRequest> requests;
    requests.swap(m_heldRequests);
    for (const CHeldRequest& r : requests)
      m_page->Navigate2(r.url, r.flags, nullptr, r.headers, r.post.empty() ? nullptr : r.post.data(),
                        (DWORD)r.post.size());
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

  // The view is going: no more events reach it.
  void Detach() {
    m_view = nullptr;
    Unwait();
    m_heldRequests.clear();
    if (m_page) m_page->Detach();
  }

  void ShowScrollBars(bool show) {
    m_scrollBarsSet = true;
    m_scrollBars = show;
    if (m_page) m_page->ShowScrollBars(show);
  }

  HRESULT Navigate2(LPCSTR lpszURL, DWORD dwFlags, LPCSTR lpszTargetFrameName, LPCSTR lpszHeaders,
                    const void* pvPostData, DWORD dwPostDataLen) override {
    // A page that waits for the release loads it then; what it tells of the load comes through
    // the event loop in any case.
    if (!m_made) {
      if (!lpszURL || !*lpszURL) return E_FAIL;
      CHeldRequest r{lpszURL, dwFlags, lpszHeaders ? lpszHeaders : "", {}};
      if (pvPostData && dwPostDataLen) {
        const char* p = static_cast<const char*>(pvPostData);
        r.post.assign(p, p + dwPostDataLen);
      }
      m_heldRequests.push_back(std::move(r));
      return S_OK;
    }
    if (!m_page) return E_FAIL;
    return m_page->Navigate2(lpszURL, dwFlags, lpszTargetFrameName, lpszHeaders, pvPostData, dwPostDataLen);
  }
  HRESULT Refresh() override { return Page() ? m_page->Refresh() : E_FAIL; }
  HRESULT Refresh2(int nLevel) override { return Page() ? m_page->Refresh2(nLevel) : E_FAIL; }
  HRESULT Stop() override { return Page() ? m_page->Stop() : E_FAIL; }
  HRESULT GoBack() override { return Page() ? m_page->GoBack() : E_FAIL; }
  HRESULT GoForward() override { return Page() ? m_page->GoForward() : E_FAIL; }
  HRESULT GoHome() override { return Page() ? m_page->GoHome() : E_FAIL; }
  HRESULT put_FullScreen(VARIANT_BOOL b) override { return Page() ? m_page->put_FullScreen(b) : S_OK; }
  HRESULT get_FullScreen(VARIANT_BOOL* pb) override {
    if (!pb) return E_POINTER;
    if (m_page) return m_page->get_FullScreen(pb);
    *pb = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT put_Silent(VARIANT_BOOL) override { return S_OK; }  // the engine shows no script error boxes
  HRESULT get_Busy(VARIANT_BOOL* pb) override {
    if (!pb) return E_POINTER;
    if (m_page) return m_page->get_Busy(pb);
    *pb = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_LocationURL(CString* ps) override {
    if (!ps) return E_POINTER;
    if (!m_heldRequests.empty()) MakePage();
    if (m_page) return m_page->get_LocationURL(ps);
    *ps = CString();
    return S_OK;
  }
  HRESULT get_LocationName(CString* ps) override {
    if (!ps) return E_POINTER;
    if (!m_heldRequests.empty()) MakePage();
    if (m_page) return m_page->get_LocationName(ps);
    *ps = CString();
    return S_OK;
  }

 private:
  // The page, made now if it waits.
  bool Page() {
    MakePage();
    return m_page != nullptr;
  }
  void Unwait() {
    std::vector<CBrowserProxy*>& waiting = HeldPages().waiting;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
  }

  struct CHeldRequest {
    CString url;
    DWORD flags;
    CString headers;
    std::vector<char> post;
  };
  struct CHeldPages {
    bool holding = false;
    std::vector<CBrowserProxy*> waiting;  // in the order the views were made
  };
  static CHeldPages& HeldPages() {
    static CHeldPages held;
    return held;
  }

  CHtmlView* m_view;
  QPointer<QWidget> m_host;
  IBrowserControl* m_page = nullptr;
  bool m_made = false;
  QPointer<QWidget> m_placeholder;  // while the page waits
  bool m_scrollBarsSet = false;
  bool m_scrollBars = true;
  std::vector<CHeldRequest> m_heldRequests;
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
  m_pControl = new qvweb::CBrowserProxy(this, host);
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

void AfxWebHoldPageViews(BOOL bHold) { qvweb::CBrowserProxy::Hold(bHold != FALSE); }

void CHtmlView::SetNavigationSources(CHtmlView* pView, const CStringArray& sources) {
  pView->m_navigationSources.RemoveAll();
  pView->m_navigationSources.Append(sources);
}
