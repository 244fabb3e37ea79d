#include "media/FlashControl.h"

const CLSID CLSID_ShockwaveFlash = {0xD27CDB6E, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// Until the engine is there: a control whose movie never loads.
class CFlashControl : public COleControlStandIn {
 public:
  HRESULT Invoke(DISPID dispid, WORD wFlags, const std::vector<AFX_EVENTPARAM>& params,
                 AFX_EVENTPARAM* pResult) override {
    if (pResult) {
      pResult->vt = VT_I4;
      pResult->lVal = dispid == DISPID_FLASH_READYSTATE ? FLASH_READYSTATE_UNINITIALIZED : -1;
    }
    return S_OK;
  }
};

COleControlStandIn* MakeFlash(HWND) { return new CFlashControl(); }

struct Registration {
  Registration() { AfxRegisterControlFactory(CLSID_ShockwaveFlash, &MakeFlash); }
} g_registration;

}  // namespace
