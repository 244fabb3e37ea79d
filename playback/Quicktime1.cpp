/*
 * Turns typed calls on the QuickTime control into dispatch calls by id. Each public member picks
 * an id and goes through one of three private helpers, chosen by shape: no value, a long returned,
 * or a long passed.
 */
#include "playback/Quicktime1.h"

#include "media/OleControl.h"

// {02BF25D5-8C17-4B23-BC80-D3488ABDDC6B}
const CLSID CLSID_QuickTimeControl = {0x02BF25D5, 0x8C17, 0x4B23, {0xBC, 0x80, 0xD3, 0x48, 0x8A, 0xBD, 0xDC, 0x6B}};

IMPLEMENT_DYNCREATE(CQuicktime1, CWnd)

BOOL CQuicktime1::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                         void*) {
  // The window class name and the context are ignored, because the class id alone selects the
  // control.
  return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CQuicktime1::CallMethod(DISPID dispid) { InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }

long CQuicktime1::CallLongResult(DISPID dispid) {
  long result = 0;
  InvokeHelper(dispid, DISPATCH_METHOD, VT_I4, &result, nullptr);
  return result;
}

void CQuicktime1::CallLongArgument(DISPID dispid, long lValue) {
  // The parameter string tells InvokeHelper how to read its variable arguments, so it must match
  // the type of lValue.
  static const BYTE parms[] = VTS_I4;
  InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, lValue);
}

void CQuicktime1::Play() { CallMethod(DISPID_QT_PLAY); }
void CQuicktime1::Stop() { CallMethod(DISPID_QT_STOP); }
void CQuicktime1::Rewind() { CallMethod(DISPID_QT_REWIND); }
void CQuicktime1::SetVolume(long lVolume) { CallLongArgument(DISPID_QT_SET_VOLUME, lVolume); }
long CQuicktime1::GetVolume() { return CallLongResult(DISPID_QT_GET_VOLUME); }
long CQuicktime1::GetTime() { return CallLongResult(DISPID_QT_GET_TIME); }
void CQuicktime1::SetTime(long lTime) { CallLongArgument(DISPID_QT_SET_TIME, lTime); }
