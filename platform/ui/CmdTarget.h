// CCmdTarget and message maps: tables that route window messages and commands to members.
#pragma once

// A message map keeps handlers of every signature in one member-pointer type and calls each
// through its own signature again; the casts between those types are the design.
#pragma GCC diagnostic ignored "-Wcast-function-type"

#include "core/Object.h"
#include "ui/Messages.h"

class CCmdTarget;
class CCmdUI;
struct AFX_EVENTSINKMAP;
typedef void (CCmdTarget::*AFX_PMSG)();

// How a map entry's member is called; the dispatcher casts the member back to this signature.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_vv,      // void ()
  AfxSig_vw,      // void (UINT)
  AfxSig_vb,      // void (BOOL)
  AfxSig_vt,      // void (UINT_PTR)               OnTimer
  AfxSig_vwp,     // void (UINT, CPoint)           mouse buttons and moves
  AfxSig_bD,      // BOOL (CDC*)                   OnEraseBkgnd
  AfxSig_hDWw,    // HBRUSH (CDC*, CWnd*, UINT)    OnCtlColor
  AfxSig_vwii,    // void (UINT, int, int)         OnSize
  AfxSig_vii,     // void (int, int)               OnMove
  AfxSig_bWww,    // BOOL (CWnd*, UINT, UINT)      OnSetCursor
  AfxSig_vwl,     // void (UINT, LPARAM)           OnSysCommand
  AfxSig_lp,      // LRESULT (CPoint)              OnNcHitTest
  AfxSig_is,      // int (LPCREATESTRUCT)          OnCreate
  AfxSig_vW,      // void (CWnd*)                  OnSetFocus, OnKillFocus, OnCaptureChanged
  AfxSig_vWp,     // void (CWnd*, CPoint)          OnContextMenu
  AfxSig_vwww,    // void (UINT, UINT, UINT)       keys
  AfxSig_bwsp,    // BOOL (UINT, short, CPoint)    OnMouseWheel
  AfxSig_vwwW,    // void (UINT, UINT, CScrollBar*) scrolling
  AfxSig_vOWNER,  // void (int, LPDRAWITEMSTRUCT)  OnDrawItem
  AfxSig_vMEAS,   // void (int, LPMEASUREITEMSTRUCT) OnMeasureItem
  AfxSig_vwWb,    // void (UINT, CWnd*, BOOL)      OnActivate
  AfxSig_vbw,     // void (BOOL, UINT)             OnShowWindow
  AfxSig_vPOS,    // void (WINDOWPOS*)             OnWindowPosChanged
  AfxSig_vMMI,    // void (MINMAXINFO*)            OnGetMinMaxInfo
  AfxSig_iWww,    // int (CWnd*, UINT, UINT)       OnMouseActivate
  AfxSig_vMwb,    // void (CMenu*, UINT, BOOL)     OnInitMenuPopup
  AfxSig_lwl,     // LRESULT (WPARAM, LPARAM)      ON_MESSAGE, ON_REGISTERED_MESSAGE
  AfxSig_cmdui,   // void (CCmdUI*)                ON_UPDATE_COMMAND_UI
  AfxSig_cmduiw,  // void (UINT, CCmdUI*)          ON_UPDATE_COMMAND_UI_RANGE
  AfxSig_vNMHDRpl,   // void (NMHDR*, LRESULT*)       ON_NOTIFY
  AfxSig_vwNMHDRpl,  // void (UINT, NMHDR*, LRESULT*) ON_NOTIFY_RANGE
  AfxSig_bNMHDRpl,   // BOOL (NMHDR*, LRESULT*)       ON_NOTIFY_REFLECT_EX
  AfxSig_bHELPINFO,  // BOOL (HELPINFO*)              OnHelpInfo
  AfxSig_hv,         // HCURSOR ()                    OnQueryDragIcon
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;         // WM_COMMAND and WM_NOTIFY entries carry their code and id range
  UINT nCode;
  UINT nID;
  UINT nLastID;
  const UINT* pnRegistered;  // ON_REGISTERED_MESSAGE: the variable that holds the message number
  UINT_PTR nSig;
  AFX_PMSG pfn;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// Codes of OnCmdMsg besides the control notification codes.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)
 public:
  CCmdTarget() = default;
  ~CCmdTarget() override = default;

  // Routes a command (nCode CN_COMMAND or a notification code) or a CN_UPDATE_COMMAND_UI query
  // (pExtra is the CCmdUI) through the message map; TRUE when an entry took it.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);

  // The wait cursor, counted: shown while the count is above 0.
  void BeginWaitCursor();
  void EndWaitCursor();
  void RestoreWaitCursor();

  virtual const AFX_MSGMAP* GetMessageMap() const;
  static const AFX_MSGMAP* GetThisMessageMap();
  // The events of ActiveX controls routed to members (media/OleControl.h); none here.
  virtual const AFX_EVENTSINKMAP* GetEventSinkMap() const { return nullptr; }
  static const AFX_EVENTSINKMAP* GetThisEventSinkMap() { return nullptr; }

 protected:
  // Finds the entry for (nMessage, nCode, nID) in a chain of maps; nullptr when none.
  static const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID);
};

// The state of a command's user-interface item (a menu item) asked through ON_UPDATE_COMMAND_UI.
class CCmdUI {
 public:
  UINT m_nID = 0;
  UINT m_nIndex = 0;
  class CMenu* m_pMenu = nullptr;
  CCmdTarget* m_pOther = nullptr;
  BOOL m_bEnableChanged = FALSE;

  virtual ~CCmdUI() = default;
  virtual void Enable(BOOL bOn = TRUE);
  virtual void SetCheck(int nCheck = 1);
  virtual void SetRadio(BOOL bOn = TRUE) { SetCheck(bOn ? 1 : 0); }
  virtual void SetText(LPCSTR lpszText);
  BOOL DoUpdate(CCmdTarget* pTarget);
};

#define DECLARE_MESSAGE_MAP()                              \
 protected:                                                \
  static const AFX_MSGMAP* GetThisMessageMap();            \
  const AFX_MSGMAP* GetMessageMap() const override;        \
                                                           \
 private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }    \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                    \
    typedef theClass ThisClass;                                                        \
    typedef baseClass TheBaseClass;                                                    \
    (void)sizeof(ThisClass*);                                                          \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                              \
  {0, 0, 0, 0, nullptr, AfxSig_end, (AFX_PMSG) nullptr}                                \
  }                                                                                    \
  ;                                                                                    \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                  \
  }

// Entries name their handlers bare (ON_COMMAND(IDOK, OnOK)); the map supplies the class.
#define QV_MSG_ENTRY(msg, sig, type, fn) {msg, 0, 0, 0, nullptr, sig, (AFX_PMSG)(static_cast<type>(&ThisClass::fn))},

#define ON_WM_CREATE() QV_MSG_ENTRY(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() QV_MSG_ENTRY(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY() QV_MSG_ENTRY(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_PAINT() QV_MSG_ENTRY(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
#define ON_WM_CLOSE() QV_MSG_ENTRY(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
#define ON_WM_TIMER() QV_MSG_ENTRY(WM_TIMER, AfxSig_vt, void (CWnd::*)(UINT_PTR), OnTimer)
#define ON_WM_SIZE() QV_MSG_ENTRY(WM_SIZE, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() QV_MSG_ENTRY(WM_MOVE, AfxSig_vii, void (CWnd::*)(int, int), OnMove)
#define ON_WM_ERASEBKGND() QV_MSG_ENTRY(WM_ERASEBKGND, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
#define ON_WM_CTLCOLOR() QV_MSG_ENTRY(WM_CTLCOLORSTATIC, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_MOUSEMOVE() QV_MSG_ENTRY(WM_MOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_LBUTTONDOWN() QV_MSG_ENTRY(WM_LBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() QV_MSG_ENTRY(WM_LBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() QV_MSG_ENTRY(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() QV_MSG_ENTRY(WM_RBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() QV_MSG_ENTRY(WM_RBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() QV_MSG_ENTRY(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() QV_MSG_ENTRY(WM_MBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MOUSEWHEEL() QV_MSG_ENTRY(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_MOUSELEAVE() QV_MSG_ENTRY(WM_MOUSELEAVE, AfxSig_vv, void (CWnd::*)(), OnMouseLeave)
#define ON_WM_MOUSEHOVER() QV_MSG_ENTRY(WM_MOUSEHOVER, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseHover)
#define ON_WM_SETCURSOR() QV_MSG_ENTRY(WM_SETCURSOR, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_SYSCOMMAND() QV_MSG_ENTRY(WM_SYSCOMMAND, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_NCHITTEST() QV_MSG_ENTRY(WM_NCHITTEST, AfxSig_lp, LRESULT (CWnd::*)(CPoint), OnNcHitTest)
#define ON_WM_SETFOCUS() QV_MSG_ENTRY(WM_SETFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() QV_MSG_ENTRY(WM_KILLFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED() QV_MSG_ENTRY(WM_CAPTURECHANGED, AfxSig_vW, void (CWnd::*)(CWnd*), OnCaptureChanged)
#define ON_WM_KEYDOWN() QV_MSG_ENTRY(WM_KEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() QV_MSG_ENTRY(WM_KEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() QV_MSG_ENTRY(WM_CHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() QV_MSG_ENTRY(WM_SYSKEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_HSCROLL() QV_MSG_ENTRY(WM_HSCROLL, AfxSig_vwwW, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() QV_MSG_ENTRY(WM_VSCROLL, AfxSig_vwwW, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_DRAWITEM() QV_MSG_ENTRY(WM_DRAWITEM, AfxSig_vOWNER, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() QV_MSG_ENTRY(WM_MEASUREITEM, AfxSig_vMEAS, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_ACTIVATE() QV_MSG_ENTRY(WM_ACTIVATE, AfxSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_SHOWWINDOW() QV_MSG_ENTRY(WM_SHOWWINDOW, AfxSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_WINDOWPOSCHANGED() QV_MSG_ENTRY(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_GETMINMAXINFO() QV_MSG_ENTRY(WM_GETMINMAXINFO, AfxSig_vMMI, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_MOUSEACTIVATE() QV_MSG_ENTRY(WM_MOUSEACTIVATE, AfxSig_iWww, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_SYSCOLORCHANGE() QV_MSG_ENTRY(WM_SYSCOLORCHANGE, AfxSig_vv, void (CWnd::*)(), OnSysColorChange)
#define ON_WM_ENABLE() QV_MSG_ENTRY(WM_ENABLE, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_HELPINFO() QV_MSG_ENTRY(WM_HELP, AfxSig_bHELPINFO, BOOL (CWnd::*)(HELPINFO*), OnHelpInfo)
#define ON_WM_QUERYDRAGICON() QV_MSG_ENTRY(WM_QUERYDRAGICON, AfxSig_hv, HCURSOR (CWnd::*)(), OnQueryDragIcon)
#define ON_WM_INITMENUPOPUP() QV_MSG_ENTRY(WM_INITMENUPOPUP, AfxSig_vMwb, void (CWnd::*)(CMenu*, UINT, BOOL), OnInitMenuPopup)

#define ON_MESSAGE(message, memberFxn) \
  {message, 0, 0, 0, nullptr, AfxSig_lwl, (AFX_PMSG)(static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn))},
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
  {0xC000, 0, 0, 0, &nMessageVariable, AfxSig_lwl,        \
   (AFX_PMSG)(static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(&ThisClass::memberFxn))},

#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, AfxSig_vv, static_cast<AFX_PMSG>(&ThisClass::memberFxn)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                  \
  {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), nullptr, AfxSig_vw,       \
   (AFX_PMSG)(static_cast<void (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn))},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                     \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), nullptr, AfxSig_cmdui, \
   (AFX_PMSG)(static_cast<void (CCmdTarget::*)(CCmdUI*)>(&ThisClass::memberFxn))},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                         \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), nullptr, AfxSig_cmduiw, \
   (AFX_PMSG)(static_cast<void (CCmdTarget::*)(UINT, CCmdUI*)>(&ThisClass::memberFxn))},
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, AfxSig_vv, static_cast<AFX_PMSG>(&ThisClass::memberFxn)},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                    \
  {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr, AfxSig_vw, \
   (AFX_PMSG)(static_cast<void (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn))},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)

#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                         \
  {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, AfxSig_vNMHDRpl, \
   (AFX_PMSG)(static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(&ThisClass::memberFxn))},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                               \
  {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr, AfxSig_vwNMHDRpl, \
   (AFX_PMSG)(static_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(&ThisClass::memberFxn))},
// Reflected notifications: a control handles its own WM_NOTIFY before its parent sees it.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                    \
  {0xBC4E, (UINT)(wNotifyCode), 0, 0, nullptr, AfxSig_vNMHDRpl,                       \
   (AFX_PMSG)(static_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(&ThisClass::memberFxn))},
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
  {0xBC11, (UINT)(wNotifyCode), 0, 0, nullptr, AfxSig_vv, static_cast<AFX_PMSG>(&ThisClass::memberFxn)},
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)

// The message numbers reflected messages travel under inside a control's map.
#define QV_WM_REFLECT_NOTIFY 0xBC4E
#define QV_WM_REFLECT_COMMAND 0xBC11
