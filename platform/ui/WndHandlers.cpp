/*
 * Supplies the handlers that run when a derived class does not override them. Each ends in
 * Default(), which carries on with the message being handled, so the unpacked parameters are
 * mostly ignored; those that must answer cast its result to their own type. An override that calls
 * the base handler therefore gets the default behaviour with the message as it arrived. Colour and
 * owner-draw requests differ: they are first offered to the control they are about.
 */
#include "ui/Wnd.h"

#include "ui/WndShared.h"

using namespace qvui;
using namespace qvwnd;

// ---- default handlers -------------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
HBRUSH CWnd::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT) {
  // The control may choose its own colours: it gets the raw message through OnChildNotify, and if
  // it accepts, its reply is the brush. The test against this keeps a window from notifying
  // itself.
  if (pWnd && pWnd != this) {
    LRESULT r = 0;
    // The raw wParam and lParam are not among the parameters, so they are taken from the current
    // message. Without one the control is not asked.
    const MSG* m = GetCurrentMessage();
    if (m && pWnd->OnChildNotify(m->message, m->wParam, m->lParam, &r)) return reinterpret_cast<HBRUSH>(r);
  }
  return reinterpret_cast<HBRUSH>(Default());
}
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnMouseLeave() { Default(); }
void CWnd::OnMouseHover(UINT, CPoint) { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDIS) {
  // The request usually arrives at the parent, while the drawing code sits in the control's own
  // class. Only a control with a permanent CWnd is asked, since a temporary wrapper would have no
  // override to run.
  if (lpDIS && lpDIS->hwndItem && lpDIS->hwndItem != m_hWnd)
    if (CWnd* c = FromHandlePermanent(lpDIS->hwndItem)) {
      const MSG* m = GetCurrentMessage();
      // A control that accepts has done its drawing, so the default is skipped. No result is
      // collected, as this handler returns none.
      if (m && c->OnChildNotify(WM_DRAWITEM, m->wParam, m->lParam, nullptr)) return;
    }
  Default();
}
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
