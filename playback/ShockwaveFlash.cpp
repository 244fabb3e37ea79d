#include "playback/ShockwaveFlash.h"

IMPLEMENT_DYNCREATE(CShockwaveFlash, CWnd)

BOOL CShockwaveFlash::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                             UINT nID, void*) {
  return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

long CShockwaveFlash::GetLong(DISPID dispid, WORD wFlags) {
  if (!GetSafeHwnd()) return -1;
  long result = -1;
  InvokeHelper(dispid, wFlags, VT_I4, &result, nullptr);
  return result;
}

void CShockwaveFlash::Invoke0(DISPID dispid) {
  if (GetSafeHwnd()) InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

long CShockwaveFlash::GetReadyState() { return GetLong(DISPID_FLASH_READYSTATE, DISPATCH_PROPERTYGET); }
long CShockwaveFlash::GetTotalFrames() { return GetLong(DISPID_FLASH_TOTALFRAMES, DISPATCH_PROPERTYGET); }
BOOL CShockwaveFlash::GetPlaying() { return GetLong(DISPID_FLASH_PLAYING, DISPATCH_PROPERTYGET) > 0; }

void CShockwaveFlash::SetPlaying(BOOL bPlaying) {
  static const BYTE parms[] = VTS_BOOL;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_PLAYING, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bPlaying);
}

long CShockwaveFlash::GetQuality() { return GetLong(DISPID_FLASH_QUALITY, DISPATCH_PROPERTYGET); }

void CShockwaveFlash::SetQuality(long nQuality) {
  static const BYTE parms[] = VTS_I4;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_QUALITY, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, nQuality);
}

BOOL CShockwaveFlash::GetLoop() { return GetLong(DISPID_FLASH_LOOP, DISPATCH_PROPERTYGET) > 0; }

void CShockwaveFlash::SetLoop(BOOL bLoop) {
  static const BYTE parms[] = VTS_BOOL;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_LOOP, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bLoop);
}

CString CShockwaveFlash::GetMovie() {
  CString result;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_MOVIE, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
  return result;
}

void CShockwaveFlash::SetMovie(LPCSTR lpszMovie) {
  static const BYTE parms[] = VTS_BSTR;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_MOVIE, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, lpszMovie);
}

long CShockwaveFlash::GetFrameNum() { return GetLong(DISPID_FLASH_FRAMENUM, DISPATCH_PROPERTYGET); }

void CShockwaveFlash::SetFrameNum(long nFrame) {
  static const BYTE parms[] = VTS_I4;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_FRAMENUM, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, nFrame);
}

long CShockwaveFlash::GetBackgroundColor() { return GetLong(DISPID_FLASH_BACKGROUNDCOLOR, DISPATCH_PROPERTYGET); }

void CShockwaveFlash::SetBackgroundColor(long nColor) {
  static const BYTE parms[] = VTS_I4;
  if (GetSafeHwnd())
    InvokeHelper(DISPID_FLASH_BACKGROUNDCOLOR, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, nColor);
}

CString CShockwaveFlash::GetFlashVars() {
  CString result;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_FLASHVARS, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
  return result;
}

void CShockwaveFlash::SetFlashVars(LPCSTR lpszVars) {
  static const BYTE parms[] = VTS_BSTR;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_FLASHVARS, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, lpszVars);
}

void CShockwaveFlash::Play() { Invoke0(DISPID_FLASH_PLAY); }
void CShockwaveFlash::Stop() { Invoke0(DISPID_FLASH_STOP); }
void CShockwaveFlash::Back() { Invoke0(DISPID_FLASH_BACK); }
void CShockwaveFlash::Forward() { Invoke0(DISPID_FLASH_FORWARD); }
void CShockwaveFlash::Rewind() { Invoke0(DISPID_FLASH_REWIND); }
void CShockwaveFlash::StopPlay() { Invoke0(DISPID_FLASH_STOPPLAY); }

void CShockwaveFlash::GotoFrame(long FrameNum) {
  static const BYTE parms[] = VTS_I4;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_GOTOFRAME, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, FrameNum);
}

long CShockwaveFlash::CurrentFrame() { return GetLong(DISPID_FLASH_CURRENTFRAME, DISPATCH_METHOD); }
BOOL CShockwaveFlash::IsPlaying() { return GetLong(DISPID_FLASH_ISPLAYING, DISPATCH_METHOD) > 0; }
long CShockwaveFlash::PercentLoaded() { return GetLong(DISPID_FLASH_PERCENTLOADED, DISPATCH_METHOD); }

BOOL CShockwaveFlash::FrameLoaded(long FrameNum) {
  static const BYTE parms[] = VTS_I4;
  long result = 0;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_FRAMELOADED, DISPATCH_METHOD, VT_I4, &result, parms, FrameNum);
  return result > 0;
}
