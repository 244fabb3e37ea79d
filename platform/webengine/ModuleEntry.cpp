// The web module's one entry: the table of what it gives the layer (web/WebModule.h).
#include "web/WebModule.h"

#include "webengine/WebPageView.h"

namespace qvweb {

IBrowserControl* NewBrowserControl(CHtmlView* pView, QWidget* host);
QWidget* NewPagePlaceholder(QWidget* host);
COleControlStandIn* NewFlashControl(HWND hWnd);

namespace {

const CWebModuleFunctions kFunctions = {kWebModuleVersion, PrepareModule, NewBrowserControl, NewPagePlaceholder,
                                        NewFlashControl};

}  // namespace

}  // namespace qvweb

extern "C" __attribute__((visibility("default"))) const qvweb::CWebModuleFunctions* qv_web_module_functions() {
  return &qvweb::kFunctions;
}
