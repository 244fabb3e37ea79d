/*
 * Turns typed C++ calls into dispatch calls on the Windows Media Player control. Each getter
 * starts from a null, zero or FALSE result and lets InvokeHelper fill it in; each setter describes
 * its argument in a parameter string. Nothing is cached, so every read asks the control again.
 */
#include "playback/WMPPlayer4Wrapper.h"

#include "foundation/AppSettings.h"
#include "ui/WinApp.h"
#include "shell/MainDialog.h"

IMPLEMENT_DYNCREATE(CWMPPlayer4Wrapper, CWnd)

BEGIN_MESSAGE_MAP(CWMPPlayer4Wrapper, CWnd)
ON_WM_HELPINFO()
END_MESSAGE_MAP()

BOOL CWMPPlayer4Wrapper::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                                UINT nID, void*) {
  // The class name and the context are ignored: the class id alone decides which control is made.
  return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CWMPPlayer4Wrapper::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

BOOL CWMPPlayer4Wrapper::OnHelpInfo(HELPINFO*) {
  // The cast gives null when there is no main window or it is of another type, and help is then
  // skipped. The TRUE below still marks the request as handled, so it goes no further.
  if (CMainDialog* main = dynamic_cast<CMainDialog*>(AfxGetMainWnd()))
    if (main->m_pSettings) main->m_pSettings->OpenHelpFile();
  return TRUE;
}

LPDISPATCH CWMPPlayer4Wrapper::GetDispatchProperty(DISPID dispid) {
  LPDISPATCH result = nullptr;
  InvokeHelper(dispid, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
  return result;
}

LPDISPATCH CWMPPlayer4Wrapper::get_controls() { return GetDispatchProperty(DISPID_WMPCORE_CONTROLS); }
LPDISPATCH CWMPPlayer4Wrapper::get_settings() { return GetDispatchProperty(DISPID_WMPCORE_SETTINGS); }
LPDISPATCH CWMPPlayer4Wrapper::get_currentMedia() { return GetDispatchProperty(DISPID_WMPCORE_CURRENTMEDIA); }
LPDISPATCH CWMPPlayer4Wrapper::get_network() { return GetDispatchProperty(DISPID_WMPCORE_NETWORK); }
LPDISPATCH CWMPPlayer4Wrapper::get_mediaCollection() { return GetDispatchProperty(DISPID_WMPCORE_MEDIACOLLECTION); }
LPDISPATCH CWMPPlayer4Wrapper::get_cdromCollection() { return GetDispatchProperty(DISPID_WMPCORE_CDROMCOLLECTION); }
LPDISPATCH CWMPPlayer4Wrapper::get_error() { return GetDispatchProperty(DISPID_WMPCORE_ERROR); }

void CWMPPlayer4Wrapper::put_URL(LPCSTR newValue) {
  // InvokeHelper takes its arguments untyped, so the compiler cannot check them: this string must
  // match the type and number of the values passed after it.
  static const BYTE parms[] = VTS_BSTR;
  InvokeHelper(DISPID_WMPCORE_URL, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

long CWMPPlayer4Wrapper::get_openState() {
  long result = 0;
  InvokeHelper(DISPID_WMPCORE_OPENSTATE, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
  return result;
}

long CWMPPlayer4Wrapper::get_playState() {
  // Zero is the player's undefined state, and CWMPViewer::GetPlayState gives the same value when
  // the control has no window.
  long result = 0;
  InvokeHelper(DISPID_WMPCORE_PLAYSTATE, DISPATCH_PROPERTYGET, VT_I4, &result, nullptr);
  return result;
}

BOOL CWMPPlayer4Wrapper::get_fullScreen() {
  // For VT_BOOL, InvokeHelper stores a full BOOL, so this must not become the narrower
  // VARIANT_BOOL.
  BOOL result = FALSE;
  InvokeHelper(DISPID_WMPOCX_FULLSCREEN, DISPATCH_PROPERTYGET, VT_BOOL, &result, nullptr);
  return result;
}

// CWMPViewer asks for TRUE only while the control reports that it is playing, but sends FALSE in
// any state, for example whenever it stops.
void CWMPPlayer4Wrapper::put_fullScreen(BOOL newValue) {
  static const BYTE parms[] = VTS_BOOL;
  InvokeHelper(DISPID_WMPOCX_FULLSCREEN, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

void CWMPPlayer4Wrapper::put_enableContextMenu(BOOL newValue) {
  static const BYTE parms[] = VTS_BOOL;
  InvokeHelper(DISPID_WMPOCX_ENABLECONTEXTMENU, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

void CWMPPlayer4Wrapper::put_uiMode(LPCSTR newValue) {
  static const BYTE parms[] = VTS_BSTR;
  InvokeHelper(DISPID_WMPOCX_UIMODE, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}

void CWMPPlayer4Wrapper::put_stretchToFit(BOOL newValue) {
  static const BYTE parms[] = VTS_BOOL;
  InvokeHelper(DISPID_WMPOCX_STRETCHTOFIT, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, newValue);
}
