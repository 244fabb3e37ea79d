// ActiveX controls of the layer: class and interface ids, the COM-style base interfaces, the
// dispatch of a control window (CWnd::CreateControl, CWnd::InvokeHelper, in OleControl.cpp), and
// the event sink maps through which a control's events reach members of its parent window.
#pragma once

#include <type_traits>
#include <vector>

#include "core/Guid.h"
#include "core/String.h"
#include "core/Types.h"
#include "dao/DaoDefs.h"
#include "ui/Wnd.h"

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (either case); FALSE on anything else.
BOOL AfxClsidFromString(LPCSTR psz, CLSID* pClsid);
// The braced upper-case form of an id.
CString AfxStringFromClsid(REFCLSID clsid);

#ifndef E_NOINTERFACE
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#endif

typedef LONG DISPID;
#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
inline constexpr VARTYPE VT_DISPATCH = 9;
inline constexpr VARTYPE VT_VOID = 24;

// The parameter-type strings of InvokeHelper and of event entries: one byte per parameter.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};
struct IDispatch : IUnknown {};
typedef IDispatch* LPDISPATCH;
typedef IUnknown* LPUNKNOWN;

extern const IID IID_IUnknown;
extern const IID IID_IDispatch;

// ---- event sink maps --------------------------------------------------------------------------

// One parameter of a fired event.
struct AFX_EVENTPARAM {
  VARTYPE vt = VT_EMPTY;
  LONG lVal = 0;
  LPDISPATCH pdispVal = nullptr;
  CString strVal;
};

struct AFX_EVENTSINKMAP_ENTRY {
  UINT nCtrlID;
  DISPID dispid;
  const char* pbParams;  // VTS_ bytes of the handler's parameters
  AFX_PMSG pfn;
};

struct AFX_EVENTSINKMAP {
  const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
  const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

#define DECLARE_EVENTSINK_MAP()                                    \
 protected:                                                        \
  static const AFX_EVENTSINKMAP* GetThisEventSinkMap();            \
  const AFX_EVENTSINKMAP* GetEventSinkMap() const override;        \
                                                                   \
 private:

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                               \
  const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); }  \
  const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap() {                                    \
    typedef theClass ThisClass;                                                                \
    (void)sizeof(ThisClass*);                                                                  \
    typedef baseClass TheBaseClass;                                                            \
    static const AFX_EVENTSINKMAP_ENTRY _eventEntries[] = {
// Handlers: void (), void (long), void (short), void (short, short), void (short, short, long,
// long), void (LPDISPATCH), void (LPCSTR), void (BOOL), void (long, long), void (long, long,
// long), void (LPCSTR, LPCSTR), void (short, long, long, LPCSTR, LPCSTR, LPCSTR). The first
// argument (the class) is there for the usual spelling; the map supplies it.
#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams) \
  {(UINT)(id), (DISPID)(dispid), vtsParams, reinterpret_cast<AFX_PMSG>(&ThisClass::pfnHandler)},
#define END_EVENTSINK_MAP()                                          \
  {0, 0, nullptr, nullptr}                                           \
  }                                                                  \
  ;                                                                  \
  static const AFX_EVENTSINKMAP eventsinkMap = {&TheBaseClass::GetThisEventSinkMap, &_eventEntries[0]}; \
  return &eventsinkMap;                                              \
  }

// Calls the handler of the control's parent window for (control id, dispid), when its map has
// one; TRUE when a handler ran. A control of the layer fires every event through this.
BOOL AfxFireControlEvent(HWND hWndControl, DISPID dispid, const std::vector<AFX_EVENTPARAM>& params);

// ---- the controls -----------------------------------------------------------------------------

// What a control of the layer implements: its dispatch properties and methods. Parameters and
// the result travel as AFX_EVENTPARAM values (a VT_DISPATCH result carries an added reference).
class COleControlStandIn {
 public:
  virtual ~COleControlStandIn() = default;
  // S_OK, or DISP_E_MEMBERNOTFOUND for a dispid it does not know.
  virtual HRESULT Invoke(DISPID dispid, WORD wFlags, const std::vector<AFX_EVENTPARAM>& params,
                         AFX_EVENTPARAM* pResult) = 0;
};
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003L)

typedef COleControlStandIn* (*AFX_CONTROL_FACTORY)(HWND hWnd);
// Registers the stand-in made for windows of a class id (the control sites of dialog templates
// and CreateControl); the layer's own controls register themselves.
void AfxRegisterControlFactory(REFCLSID clsid, AFX_CONTROL_FACTORY pfnFactory);
// The stand-in behind a window: made on first use when the window's class is a registered class
// id, NULL for any other window. It lives as long as the window.
COleControlStandIn* AfxGetControlStandIn(HWND hWnd);
