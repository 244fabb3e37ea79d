// The Flash control's class: a window of this class id gets its stand-in from the web module,
// where the player runs; without the module the control cannot be made.
#include "media/FlashControl.h"

#include "web/WebModule.h"

const CLSID CLSID_ShockwaveFlash = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

COleControlStandIn* MakeFlash(HWND hWnd) {
  const qvweb::CWebModuleFunctions* module = qvweb::WebModule();
  return module ? module->NewFlashControl(hWnd) : nullptr;
}

struct Registration {
  Registration() { AfxRegisterControlFactory(CLSID_ShockwaveFlash, &MakeFlash); }
} g_registration;

}  // namespace
