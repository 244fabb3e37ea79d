/*
 * Gives a window whose class name is a braced class id a control object from the factory
 * registered for that id, and carries calls both ways. Downward, InvokeHelper unpacks its
 * arguments by their type bytes, has the object found or made, and converts its result. Upward,
 * AfxFireControlEvent searches the parent's sink maps and calls the handler through the signature
 * its entry names. A factory has to be registered before a control of its id is created. The
 * tables and the firing count have no lock, so two threads must not use them at once.
 */
#include "media/OleControl.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include "ui/WindowImpl.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

BOOL AfxClsidFromString(LPCSTR psz, CLSID* pClsid) {
  // 38 is two braces, 32 digits and four dashes; checked first, it keeps every index below inside
  // the text.
  if (!psz || !pClsid || std::strlen(psz) != 38 || psz[0] != '{' || psz[37] != '}') return FALSE;
  // With the brace at 0, eight digits fill 1 to 8 and the first dash is at 9; groups of four put
  // the others at 14, 19 and 24.
  static const int kDashes[] = {9, 14, 19, 24};
  BYTE bytes[16];
  int n = 0;
  for (int i = 1; i < 37;) {
    if (i == kDashes[0] || i == kDashes[1] || i == kDashes[2] || i == kDashes[3]) {
      if (psz[i] != '-') return FALSE;
      ++i;
      continue;
    }
    int v = 0;
    // Each group has an even number of digits, so a pair never straddles a dash and 16 pairs fill
    // the array exactly. "C0" gives 12 * 16 + 0 = 192.
    for (int k = 0; k < 2; ++k, ++i) {
      char c = psz[i];
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return FALSE;
      v = v * 16 + d;
    }
    bytes[n++] = (BYTE)v;
  }
  // Shifting builds the fields the same way on any byte order: 00 02 04 00 becomes 0x00020400. The
  // output is written only now, so a failed parse leaves it untouched.
  pClsid->Data1 = (DWORD)bytes[0] << 24 | (DWORD)bytes[1] << 16 | (DWORD)bytes[2] << 8 | bytes[3];
  pClsid->Data2 = (WORD)(bytes[4] << 8 | bytes[5]);
  pClsid->Data3 = (WORD)(bytes[6] << 8 | bytes[7]);
  std::memcpy(pClsid->Data4, bytes + 8, 8);
  return TRUE;
}

CString AfxStringFromClsid(REFCLSID c) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", (unsigned)c.Data1, c.Data2,
                c.Data3, c.Data4[0], c.Data4[1], c.Data4[2], c.Data4[3], c.Data4[4], c.Data4[5], c.Data4[6],
                c.Data4[7]);
  return CString(buf);
}

namespace {

struct Factory {
  CLSID clsid;
  AFX_CONTROL_FACTORY make;
};

// Built on the first call, so a registration made during static initialization finds it ready.
std::vector<Factory>& Factories() {
  static std::vector<Factory> f;
  return f;
}

// Above zero while a handler may be on the stack; the teardown of a window reads it to put off the
// delete.
int g_firing = 0;  // events being fired, nested

std::map<HWND, std::unique_ptr<COleControlStandIn>>& StandIns() {
  static std::map<HWND, std::unique_ptr<COleControlStandIn>> m;
  return m;
}

// ON_EVENT casts every handler to AFX_PMSG, and it must be cast back to its real type before the
// call. A new signature needs a type here and a branch in CallHandler.
typedef void (CCmdTarget::*PFN_V)();
typedef void (CCmdTarget::*PFN_L)(long);
typedef void (CCmdTarget::*PFN_S)(short);
typedef void (CCmdTarget::*PFN_SS)(short, short);
typedef void (CCmdTarget::*PFN_SSLL)(short, short, long, long);
typedef void (CCmdTarget::*PFN_D)(LPDISPATCH);
typedef void (CCmdTarget::*PFN_T)(LPCSTR);
typedef void (CCmdTarget::*PFN_B)(BOOL);
typedef void (CCmdTarget::*PFN_LL)(long, long);
typedef void (CCmdTarget::*PFN_LLL)(long, long, long);
typedef void (CCmdTarget::*PFN_TT)(LPCSTR, LPCSTR);
typedef void (CCmdTarget::*PFN_SLLTTT)(short, long, long, LPCSTR, LPCSTR, LPCSTR);

bool CallHandler(CCmdTarget* t, const AFX_EVENTSINKMAP_ENTRY& e, const std::vector<AFX_EVENTPARAM>& p) {
  std::string sig = e.pbParams ? e.pbParams : "";
  // The signature comes from the map and the values from the control, so a missing value reads as
  // 0 or "". An entry of two longs fired with only 7 calls the handler with (7, 0).
  auto n = [&](size_t i) -> LONG { return i < p.size() ? p[i].lVal : 0; };
  auto text = [&](size_t i) -> LPCSTR { return i < p.size() ? (LPCSTR)p[i].strVal : ""; };
  if (sig == VTS_NONE) (t->*e.pfn)();
  else if (sig == VTS_I4) (t->*reinterpret_cast<PFN_L>(e.pfn))(n(0));
  else if (sig == VTS_I2) (t->*reinterpret_cast<PFN_S>(e.pfn))((short)n(0));
  else if (sig == VTS_I2 VTS_I2) (t->*reinterpret_cast<PFN_SS>(e.pfn))((short)n(0), (short)n(1));
  else if (sig == VTS_I2 VTS_I2 VTS_I4 VTS_I4)
    (t->*reinterpret_cast<PFN_SSLL>(e.pfn))((short)n(0), (short)n(1), n(2), n(3));
  else if (sig == VTS_DISPATCH)
    (t->*reinterpret_cast<PFN_D>(e.pfn))(p.empty() ? nullptr : p[0].pdispVal);
  else if (sig == VTS_BSTR)
    (t->*reinterpret_cast<PFN_T>(e.pfn))(p.empty() ? "" : (LPCSTR)p[0].strVal);
  else if (sig == VTS_BOOL) (t->*reinterpret_cast<PFN_B>(e.pfn))((BOOL)n(0));
  else if (sig == VTS_I4 VTS_I4) (t->*reinterpret_cast<PFN_LL>(e.pfn))(n(0), n(1));
  else if (sig == VTS_I4 VTS_I4 VTS_I4) (t->*reinterpret_cast<PFN_LLL>(e.pfn))(n(0), n(1), n(2));
  else if (sig == VTS_BSTR VTS_BSTR) (t->*reinterpret_cast<PFN_TT>(e.pfn))(text(0), text(1));
  else if (sig == VTS_I2 VTS_I4 VTS_I4 VTS_BSTR VTS_BSTR VTS_BSTR)
    (t->*reinterpret_cast<PFN_SLLTTT>(e.pfn))((short)n(0), n(1), n(2), text(3), text(4), text(5));
  else return false;
  return true;
}

}  // namespace

void AfxRegisterControlFactory(REFCLSID clsid, AFX_CONTROL_FACTORY pfnFactory) {
  for (Factory& f : Factories())
    if (f.clsid == clsid) {
      f.make = pfnFactory;
      return;
    }
  Factories().push_back({clsid, pfnFactory});
}

COleControlStandIn* AfxGetControlStandIn(HWND hWnd) {
  auto& m = StandIns();
  auto it = m.find(hWnd);
  if (it != m.end()) return it->second.get();
  QvWindow* w = qvui::Lookup(hWnd);
  if (!w || w->destroyed || !w->widget) return nullptr;
  CLSID clsid;
  // CreateControl uses the braced id as the class name; an ordinary name fails the parse and gives
  // NULL.
  if (!AfxClsidFromString(w->className, &clsid)) return nullptr;
  for (const Factory& f : Factories()) {
    if (!(f.clsid == clsid)) continue;
    COleControlStandIn* s = f.make(hWnd);
    // Nothing is stored on a refusal, so a later call asks the factory again.
    if (!s) return nullptr;
    m[hWnd].reset(s);
    // The stand-in goes with its window (its engine's threads with it); when the window goes
    // inside an event, only once the event loop runs again, so that no handler pulls the
    // control from under itself.
    std::function<void()> previous = w->freeControlData;
    w->freeControlData = [hWnd, previous] {
      if (previous) previous();
      auto found = StandIns().find(hWnd);
      if (found == StandIns().end()) return;
      // Released first, since erasing an owning entry would delete the object at once, even in the
      // middle of its own event.
      COleControlStandIn* gone = found->second.release();
      StandIns().erase(found);
      if (g_firing == 0)
        delete gone;
      else
        QMetaObject::invokeMethod(QCoreApplication::instance(), [gone] { delete gone; }, Qt::QueuedConnection);
    };
    return s;
  }
  return nullptr;
}

BOOL AfxFireControlEvent(HWND hWndControl, DISPID dispid, const std::vector<AFX_EVENTPARAM>& params) {
  HWND hParent = ::GetParent(hWndControl);
  // Handlers are members of the parent's CWnd, so without one the event is dropped.
  CWnd* parent = hParent ? CWnd::FromHandlePermanent(hParent) : nullptr;
  if (!parent) return FALSE;
  UINT id = (UINT)::GetDlgCtrlID(hWndControl);
  const AFX_EVENTSINKMAP_ENTRY* entry = nullptr;
  // The walk goes from the most derived map to its bases and stops at the first match, so a
  // derived entry hides a base entry for the same id and dispid.
  for (const AFX_EVENTSINKMAP* map = parent->GetEventSinkMap(); map && !entry;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e->pfn && !entry; ++e)
      if (e->nCtrlID == id && e->dispid == dispid) entry = e;
  }
  if (!entry) return FALSE;
  ++g_firing;
  bool called = CallHandler(parent, *entry, params);
  --g_firing;
  return called ? TRUE : FALSE;
}

BOOL CWnd::CreateControl(LPCSTR pszClass, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID) {
  CLSID clsid;
  if (!AfxClsidFromString(pszClass, &clsid)) return FALSE;
  return CreateControl(clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CWnd::CreateControl(const GUID& clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID) {
  // Checked before the window is made, so an unregistered id creates nothing.
  bool known = false;
  for (const Factory& f : Factories()) known = known || f.clsid == clsid;
  if (!known) return FALSE;
  CString name = AfxStringFromClsid(clsid);
  // The window itself, whatever Create a subclass makes of it (a wrapper's Create comes here).
  if (!CWnd::Create(name, lpszWindowName, dwStyle, rect, pParentWnd, nID)) return FALSE;
  if (!AfxGetControlStandIn(m_hWnd)) {
    DestroyWindow();
    return FALSE;
  }
  return TRUE;
}

void CWnd::InvokeHelper(LONG dwDispID, WORD wFlags, unsigned short vtRet, void* pvRet, const BYTE* pbParamInfo,
                        ...) {
  std::vector<AFX_EVENTPARAM> params;
  va_list ap;
  va_start(ap, pbParamInfo);
  // One byte describes each argument and a zero byte ends the list; the bytes must match what the
  // caller really passed.
  for (const BYTE* b = pbParamInfo; b && *b; ++b) {
    AFX_EVENTPARAM p;
    p.vt = *b;
    switch (*b) {
      case VT_I2:
      // A short is promoted to int when passed through the ellipsis, so it is read back as int.
      case VT_BOOL: p.lVal = va_arg(ap, int); break;
      case VT_I4: p.lVal = va_arg(ap, long); break;
      case VT_BSTR: {
        LPCSTR s = va_arg(ap, LPCSTR);
        p.strVal = s ? s : "";
        break;
      }
      case VT_DISPATCH: p.pdispVal = va_arg(ap, LPDISPATCH); break;
      default: break;
    }
    params.push_back(p);
  }
  va_end(ap);

  AFX_EVENTPARAM result;
  COleControlStandIn* s = m_hWnd ? AfxGetControlStandIn(m_hWnd) : nullptr;
  if (s) s->Invoke(dwDispID, wFlags, params, &result);
  if (!pvRet) {
    // Nobody takes the result here, so its added reference is given back.
    if (result.pdispVal) result.pdispVal->Release();
    return;
  }
  // The caller's variable must have the type vtRet names, because it is written through a cast.
  switch (vtRet) {
    case VT_I4: *static_cast<long*>(pvRet) = result.lVal; break;
    case VT_I2: *static_cast<short*>(pvRet) = (short)result.lVal; break;
    case VT_BOOL: *static_cast<BOOL*>(pvRet) = result.lVal ? TRUE : FALSE; break;
    case VT_BSTR: *static_cast<CString*>(pvRet) = result.strVal; break;
    // The reference passes to the caller, who has to release it.
    case VT_DISPATCH: *static_cast<LPDISPATCH*>(pvRet) = result.pdispVal; break;
    default:
      if (result.pdispVal) result.pdispVal->Release();
      break;
  }
}
