// The web module, private to the layer: everything that runs on the web engine (the page views,
// the engine's profile, the Flash control's player page) is built into a library of its own,
// libqv_web.so beside the program, which the layer opens with dlopen when it first needs it. So
// the engine's libraries, the largest the program uses, are not loaded and relocated before the
// program's first window. The module calls the layer back through the symbols the program
// exports (cmake/ProgramExports.list).
#pragma once

#include "media/OleControl.h"
#include "web/WebBrowser.h"

class CHtmlView;
class QWidget;

namespace qvweb {

// The page of one view, as the module makes it: the browser interface, and what the view asks of
// it besides.
struct IBrowserControl : IWebBrowser2 {
  // The page's scroll bars (both go together: the engine has one switch).
  virtual void ShowScrollBars(bool bShow) = 0;
  // The view is going: no more of the page's events reach it.
  virtual void Detach() = 0;
};

// A browser's IUnknown: one count of references, and the browser's interfaces.
template <class TBrowser>
class CBrowserUnknown : public TBrowser {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IWebBrowser2) {
      *ppvObject = static_cast<IWebBrowser2*>(this);
      this->AddRef();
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

 protected:
  virtual ~CBrowserUnknown() = default;

 private:
  ULONG m_refs = 1;
};

// What the module gives the layer; its version must match the layer's.
struct CWebModuleFunctions {
  int nVersion;
  // Once, on the user-interface thread, before anything else of the module: the page command
  // schemes and the pages' drawing.
  void (*Prepare)();
  // The page of a view, in host (the view's widget), made at once.
  IBrowserControl* (*NewBrowserControl)(CHtmlView* pView, QWidget* host);
  // A hidden widget in host that prepares its top-level window for pages drawn through the GPU,
  // while the window is still hidden; the layer asks for one only when pages are drawn so.
  QWidget* (*NewPagePlaceholder)(QWidget* host);
  // The Flash control's stand-in for its window.
  COleControlStandIn* (*NewFlashControl)(HWND hWnd);
};

constexpr int kWebModuleVersion = 2;
// The module's one exported symbol: a C function returning its table.
constexpr char kWebModuleEntry[] = "qv_web_module_functions";

// The module, opened at the first call and prepared; nullptr when it cannot be opened (it is
// missing, or does not match), which is said once on stderr. User-interface thread only.
const CWebModuleFunctions* WebModule();

}  // namespace qvweb
