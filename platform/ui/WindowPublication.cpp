#include "ui/WindowPublication.h"

#include <map>
#include <memory>

#include "core/Exceptions.h"
#include "ui/RemoteWindow.h"
#include "ui/WinApp.h"
#include "ui/WindowImpl.h"

namespace {

std::map<HWND, std::unique_ptr<CRemoteWindowPublication>>& Published() {
  static std::map<HWND, std::unique_ptr<CRemoteWindowPublication>> published;
  return published;
}

// What another process may send: the private messages (WM_USER and above), which carry plain
// numbers. The system's own messages carry pointers into the sender's memory or drive the
// window in ways only this process may, so they are answered with 0 and not delivered.
LRESULT Deliver(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message < WM_USER || !qvui::Lookup(hWnd)) return 0;
  try {
    return ::SendMessage(hWnd, message, wParam, lParam);
  } catch (CException* e) {
    e->Delete();
  } catch (...) {
  }
  return 0;
}

}  // namespace

namespace qvui {

void PublishIfMainWindow(QvWindow* w) {
  CWinApp* app = AfxGetApp();
  if (!w || !w->wnd || !app || app->m_pMainWnd != w->wnd) return;
  auto pub = std::make_unique<CRemoteWindowPublication>();
  HWND hWnd = w->hwnd;
  if (!pub->Publish(w->text, [hWnd](UINT m, WPARAM wp, LPARAM lp) { return Deliver(hWnd, m, wp, lp); })) return;
  Published()[hWnd] = std::move(pub);
}

void RetitlePublished(QvWindow* w) {
  if (!w) return;
  auto it = Published().find(w->hwnd);
  if (it != Published().end()) it->second->SetTitle(w->text);
}

void UnpublishWindow(QvWindow* w) {
  if (!w) return;
  auto it = Published().find(w->hwnd);
  if (it == Published().end()) return;
  it->second->Unpublish();
  Published().erase(it);
}

}  // namespace qvui
