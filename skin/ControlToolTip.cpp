/*
 * Builds a control's tip on demand and keeps it to one tool: setting the text makes the window if
 * needed, then adds or updates that tool.
 */
#include "skin/ControlToolTip.h"

namespace {
constexpr int kMaxTipWidth = 400;
constexpr UINT kToolId = 1;
}  // namespace

void CreateControlToolTip(CToolTipCtrl& tip, CWnd* pControl) {
  // A repeated call does nothing, so SetControlToolTipText can call this every time.
  if (tip.GetSafeHwnd() || !pControl->m_hWnd) return;
  tip.Create(pControl);
  tip.Activate(FALSE);
  tip.SetMaxTipWidth(kMaxTipWidth);
}

void SetControlToolTipText(CToolTipCtrl& tip, CWnd* pControl, const CString& text, BOOL bActivate) {
  CreateControlToolTip(tip, pControl);
  if (tip.GetToolCount() == 0) {
    CRect rc;
    pControl->GetClientRect(&rc);
    tip.AddTool(pControl, text, &rc, kToolId);
  } else {
    tip.UpdateTipText(text, pControl, kToolId);
  }
  tip.Activate(bActivate);
}
