/*
 * Routes window messages to the handlers that a class lists in its message maps. WindowProc offers
 * a message to OnWndMsg, and DefWindowProc gets what that declines. OnWndMsg splits the path:
 * WM_COMMAND goes to OnCommand, WM_NOTIFY to OnNotify, and the rest to an entry found by
 * FindMessage, whose signature code tells how to unpack wParam and lParam. Commands and
 * notifications are offered to the control that sent them before the receiving window's own maps
 * are tried. Default and GetCurrentMessage depend on t_messages, a per-thread stack that holds an
 * entry while a message is being dispatched.
 */
#include "ui/Wnd.h"

#include "gdi/Gdi.h"
#include "ui/Menu.h"
#include "ui/MessageBox.h"
#include "ui/DataExchange.h"
#include "ui/WndShared.h"

using namespace qvui;
using namespace qvwnd;

// ---- messages ---------------------------------------------------------------------------------

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  // The list holds just its terminator, so a search falls through to CCmdTarget's map. The
  // AfxSig_end entry is what stops the loops over entries; a map without it would be read past its
  // end.
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr, AfxSig_end, nullptr}};
  static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
  return &map;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessage(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const {
  // A missing control gives 0, which a caller can't tell from a control that answered 0.
  CWnd* p = GetDlgItem(nID);
  return p ? p->SendMessage(message, wParam, lParam) : 0;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
  QvWindow* w = Lookup(m_hWnd);
  if (!w) return;
  // Works on a copy of the child list, because a handler may create, destroy or reparent children
  // and so change the vector while it is being walked.
  std::vector<HWND> kids = w->children;
  for (HWND h : kids) {
    ::SendMessage(h, message, wParam, lParam);
    // Depth first: a child gets the message before its own children do, and its whole subtree is
    // done before the next sibling.
    if (bDeep)
      if (CWnd* c = FromHandle(h)) c->SendMessageToDescendants(message, wParam, lParam, bDeep);
  }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT lResult = 0;
  // A handler's result stands even when it is 0; the default procedure runs when OnWndMsg returns
  // FALSE, not when the result is zero.
  if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

// The pointer refers to an element of a vector that grows with nested dispatches, so use it at
// once or copy the message.
const MSG* CWnd::GetCurrentMessage() const { return t_messages.empty() ? nullptr : &t_messages.back(); }

LRESULT CWnd::Default() {
  const MSG* m = GetCurrentMessage();
  if (!m) return 0;
  // Copied because the default procedure may dispatch further messages, which can reallocate
  // t_messages and leave m dangling.
  MSG copy = *m;
  return DefWindowProc(copy.message, copy.wParam, copy.lParam);
}

namespace {

// Searches the most derived map first and then its bases, so a derived class's entry hides a base
// entry for the same message. Within a map the first match wins.
const AFX_MSGMAP_ENTRY* FindMessage(const AFX_MSGMAP* map, UINT message) {
  for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      // These entries also depend on a notification code, which this search doesn't compare.
      // OnCommand, OnNotify and ReflectChildNotify deal with them.
      if (e->nMessage == WM_COMMAND || e->nMessage == WM_NOTIFY || e->nMessage == QV_WM_REFLECT_COMMAND ||
          e->nMessage == QV_WM_REFLECT_NOTIFY)
        continue;
      // A registered message gets its number at run time, so the entry points to a variable
      // holding it. The test against 0 keeps a variable that is still 0 from matching message 0.
      if (e->pnRegistered ? (*e->pnRegistered == message && message != 0) : e->nMessage == message) return e;
    }
    if (!map->pfnGetBaseMap) break;
  }
  return nullptr;
}

// Relies on the colour messages having consecutive numbers, from WM_CTLCOLORMSGBOX (0x132) to
// WM_CTLCOLORSTATIC (0x138).
bool IsCtlColor(UINT m) { return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC; }

}  // namespace

// Returns TRUE if a handler took the message, with its result in *pResult when pResult isn't null.
// On FALSE the caller is expected to run the default processing.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT lResult = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam)) return FALSE;
    if (pResult) *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
    if (!p || !OnNotify(wParam, lParam, &lResult)) return FALSE;
    if (pResult) *pResult = lResult;
    return TRUE;
  }
  // One map entry serves the whole range of colour messages: they are looked up as
  // WM_CTLCOLORSTATIC, and the handler learns the real kind from its last argument.
  const AFX_MSGMAP_ENTRY* e = FindMessage(GetMessageMap(), IsCtlColor(message) ? (UINT)WM_CTLCOLORSTATIC : message);
  if (!e) {
    // Owner drawing and colours go to the control that asked when its owner maps nothing.
    HWND child = nullptr;
    if (message == WM_DRAWITEM && lParam) child = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)->hwndItem;
    if (IsCtlColor(message)) child = reinterpret_cast<HWND>(lParam);
    // The test against m_hWnd keeps a window from passing its own message back to itself.
    if (child && child != m_hWnd)
      if (CWnd* c = FromHandlePermanent(child)) return c->OnChildNotify(message, wParam, lParam, pResult);
    return FALSE;
  }
  // Entries store handlers as the general type AFX_PMSG. Writing pfn and reading another member
  // restores the handler's real type, so the member used in a case must agree with the signature
  // code. A new signature needs both a member here and a case below.
  union {
    AFX_PMSG pfn;
    void (CWnd::*vv)();
    void (CWnd::*vw)(UINT);
    void (CWnd::*vb)(BOOL);
    void (CWnd::*vt)(UINT_PTR);
    void (CWnd::*vwp)(UINT, CPoint);
    BOOL (CWnd::*bD)(CDC*);
    HBRUSH (CWnd::*hDWw)(CDC*, CWnd*, UINT);
    void (CWnd::*vwii)(UINT, int, int);
    void (CWnd::*vii)(int, int);
    BOOL (CWnd::*bWww)(CWnd*, UINT, UINT);
    void (CWnd::*vwl)(UINT, LPARAM);
    LRESULT (CWnd::*lp)(CPoint);
    int (CWnd::*is)(LPCREATESTRUCT);
    void (CWnd::*vW)(CWnd*);
    void (CWnd::*vWp)(CWnd*, CPoint);
    void (CWnd::*vwww)(UINT, UINT, UINT);
    BOOL (CWnd::*bwsp)(UINT, short, CPoint);
    void (CWnd::*vwwW)(UINT, UINT, CScrollBar*);
    void (CWnd::*vOWNER)(int, LPDRAWITEMSTRUCT);
    void (CWnd::*vMEAS)(int, LPMEASUREITEMSTRUCT);
    void (CWnd::*vwWb)(UINT, CWnd*, BOOL);
    void (CWnd::*vbw)(BOOL, UINT);
    void (CWnd::*vPOS)(WINDOWPOS*);
    void (CWnd::*vMMI)(MINMAXINFO*);
    int (CWnd::*iWww)(CWnd*, UINT, UINT);
    void (CWnd::*vMwb)(CMenu*, UINT, BOOL);
    LRESULT (CWnd::*lwl)(WPARAM, LPARAM);
    BOOL (CWnd::*bHELPINFO)(HELPINFO*);
    HCURSOR (CWnd::*hv)();
  } mm;
  mm.pfn = e->pfn;
  switch (e->nSig) {
    case AfxSig_vv: (this->*mm.vv)(); break;
    case AfxSig_vw: (this->*mm.vw)((UINT)wParam); break;
    case AfxSig_vb: (this->*mm.vb)((BOOL)wParam); break;
    case AfxSig_vt: (this->*mm.vt)((UINT_PTR)wParam); break;
    case AfxSig_vwp: (this->*mm.vwp)((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); break;
    case AfxSig_bD: lResult = (this->*mm.bD)(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); break;
    case AfxSig_hDWw: {
      // The CTLCOLOR_ codes run in the order of the messages: WM_CTLCOLOREDIT is 0x133, and 0x133
      // - 0x132 gives 1, which is CTLCOLOR_EDIT.
      UINT kind = message == WM_CTLCOLORMSGBOX ? CTLCOLOR_MSGBOX : message - WM_CTLCOLORMSGBOX;
      lResult = reinterpret_cast<LRESULT>(
          (this->*mm.hDWw)(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)), kind));
      break;
    }
    case AfxSig_vwii: (this->*mm.vwii)((UINT)wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)); break;
    // The words are signed. A window moved to x = -5 arrives with low word 0xFFFB, which the cast
    // to short turns back into -5 instead of 65531.
    case AfxSig_vii: (this->*mm.vii)((short)LOWORD(lParam), (short)HIWORD(lParam)); break;
    case AfxSig_bWww:
      // The hit-test code is signed, since HTERROR is -2 and HTTRANSPARENT is -1; the high word is
      // the mouse message and stays unsigned.
      lResult = (this->*mm.bWww)(FromHandle(reinterpret_cast<HWND>(wParam)), (short)LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vwl: (this->*mm.vwl)((UINT)wParam, lParam); break;
    case AfxSig_lp: lResult = (this->*mm.lp)(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); break;
    case AfxSig_is: lResult = (this->*mm.is)(reinterpret_cast<LPCREATESTRUCT>(lParam)); break;
    // WM_CAPTURECHANGED carries the other window in lParam, while the other messages with this
    // signature carry it in wParam.
    case AfxSig_vW: (this->*mm.vW)(FromHandle(reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? lParam : wParam))); break;
    case AfxSig_vWp:
      (this->*mm.vWp)(FromHandle(reinterpret_cast<HWND>(wParam)), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case AfxSig_vwww: (this->*mm.vwww)((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); break;
    case AfxSig_bwsp:
      // For the wheel the low word holds the key flags and the high word a signed distance: 0xFF88
      // becomes -120, one notch towards the user.
      lResult = (this->*mm.bwsp)(LOWORD(wParam), (short)HIWORD(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      break;
    case AfxSig_vwwW:
      (this->*mm.vwwW)(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam))));
      break;
    // The handler returns nothing, so TRUE is reported for it as the sign that the item was drawn.
    case AfxSig_vOWNER: (this->*mm.vOWNER)((int)wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); lResult = TRUE; break;
    case AfxSig_vMEAS: (this->*mm.vMEAS)((int)wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); lResult = TRUE; break;
    case AfxSig_vwWb: (this->*mm.vwWb)(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam)); break;
    case AfxSig_vbw: (this->*mm.vbw)((BOOL)wParam, (UINT)lParam); break;
    case AfxSig_vPOS: (this->*mm.vPOS)(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case AfxSig_vMMI: (this->*mm.vMMI)(reinterpret_cast<MINMAXINFO*>(lParam)); break;
    case AfxSig_iWww:
      lResult = (this->*mm.iWww)(FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_vMwb:
      (this->*mm.vMwb)(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), LOWORD(lParam), HIWORD(lParam));
      break;
    case AfxSig_lwl: lResult = (this->*mm.lwl)(wParam, lParam); break;
    case AfxSig_bHELPINFO: lResult = (this->*mm.bHELPINFO)(reinterpret_cast<HELPINFO*>(lParam)); break;
    case AfxSig_hv: lResult = reinterpret_cast<LRESULT>((this->*mm.hv)()); break;
    // An unknown signature can't be called, so the message counts as not handled and WindowProc
    // goes on to the default procedure.
    default: return FALSE;
  }
  if (pResult) *pResult = lResult;
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT nID = LOWORD(wParam);
  int nCode = HIWORD(wParam);
  HWND hCtl = reinterpret_cast<HWND>(lParam);
  // lParam is null for commands from menus and accelerators, which have no control to ask first.
  if (hCtl && hCtl != m_hWnd) {
    if (CWnd* c = FromHandlePermanent(hCtl))
      if (c->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
  }
  // The control declined, so the command is routed by ID and code through OnCmdMsg.
  return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // lParam must not be null here; OnWndMsg checks it before the call.
  NMHDR* p = reinterpret_cast<NMHDR*>(lParam);
  if (p->hwndFrom && p->hwndFrom != m_hWnd)
    if (CWnd* c = FromHandlePermanent(p->hwndFrom))
      if (c->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult)) return TRUE;
  UINT nID = (UINT)p->idFrom;
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      // An entry covers a range of control IDs with both ends included: nID 100 and nLastID 105
      // match 100 and 105 but not 106.
      if (e->nMessage != WM_NOTIFY || e->nCode != p->code || nID < e->nID || nID > e->nLastID) continue;
      LRESULT dummy = 0;
      // Handlers write through this pointer unconditionally, so a caller without interest in the
      // result gets a local one.
      LRESULT* pr = pResult ? pResult : &dummy;
      if (e->nSig == AfxSig_vNMHDRpl)
        (this->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(p, pr);
      else if (e->nSig == AfxSig_vwNMHDRpl)
        (this->*reinterpret_cast<void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*)>(e->pfn))(nID, p, pr);
      return TRUE;
    }
    if (!map->pfnGetBaseMap) break;
  }
  return FALSE;
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Lets a control handle its own notifications: the message is looked up in the control's maps
// under its reflected number. Messages other than WM_COMMAND and WM_NOTIFY return FALSE, which
// sends owner drawing and colours back to default processing unless OnChildNotify is overridden.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  UINT reflected = 0, code = 0;
  if (message == WM_COMMAND) {
    reflected = QV_WM_REFLECT_COMMAND;
    code = HIWORD(wParam);
  } else if (message == WM_NOTIFY) {
    reflected = QV_WM_REFLECT_NOTIFY;
    code = reinterpret_cast<NMHDR*>(lParam)->code;
  } else {
    return FALSE;
  }
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
      // No ID is compared, since the control receiving the call is the one that sent the
      // notification.
      if (e->nMessage != reflected || e->nCode != code) continue;
      if (e->nSig == AfxSig_vv) {
        (this->*e->pfn)();
      } else if (e->nSig == AfxSig_vNMHDRpl) {
        LRESULT dummy = 0;
        (this->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(reinterpret_cast<NMHDR*>(lParam),
                                                                                    pResult ? pResult : &dummy);
      }
      return TRUE;
    }
    if (!map->pfnGetBaseMap) break;
  }
  return FALSE;
}

// FALSE lets the message go on to its window; TRUE from an override means it has been consumed.
BOOL CWnd::PreTranslateMessage(MSG* pMsg) { return FALSE; }

// Moves data between controls and members through DoDataExchange, from the controls if
// bSaveAndValidate is TRUE and to them otherwise. A CUserException ends the exchange and gives
// FALSE; values transferred before it stay changed. Other exceptions pass to the caller.
BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}
