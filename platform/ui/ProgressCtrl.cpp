/*
 * Runs a progress bar whose methods only send PBM_ messages, while DefWindowProc does the work on
 * the members. A message sent from elsewhere therefore takes the same path as a method call.
 * Changes to range or position pass through Clamp and invalidate the window, and WM_PAINT draws
 * the bar from the current state.
 */
#include "ui/ProgressCtrl.h"

#include <algorithm>

#include "gdi/Gdi.h"
#include "ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(PROGRESS_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CProgressCtrl::SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
void CProgressCtrl::SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, (WPARAM)nLower, (LPARAM)nUpper); }
void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
  PBRANGE r{};
  SendMessage(PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
  nLower = r.iLow;
  nUpper = r.iHigh;
}
int CProgressCtrl::GetPos() const { return (int)SendMessage(PBM_GETPOS); }
int CProgressCtrl::SetPos(int nPos) { return (int)SendMessage(PBM_SETPOS, (WPARAM)nPos); }
int CProgressCtrl::OffsetPos(int nPos) { return (int)SendMessage(PBM_DELTAPOS, (WPARAM)nPos); }
int CProgressCtrl::SetStep(int nStep) { return (int)SendMessage(PBM_SETSTEP, (WPARAM)nStep); }
int CProgressCtrl::StepIt() { return (int)SendMessage(PBM_STEPIT); }

// The lower limit wins when the range is inverted: with 10 to 0, any position gives 10.
int CProgressCtrl::Clamp(int pos) const { return std::max(m_nLower, std::min(pos, m_nUpper)); }

LRESULT CProgressCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Repaints only when the position really moved, and returns the old one as the message's result.
  auto changed = [this](int old) {
    if (m_hWnd && old != m_nPos) Invalidate(FALSE);
    return (LRESULT)old;
  };
  switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // The result has 16 bits for each limit; PBM_GETRANGE returns them in full.
      LRESULT old = MAKELONG((WORD)m_nLower, (WORD)m_nUpper);
      if (message == PBM_SETRANGE) {
        // The cast to short restores the sign: -5 travels as 0xFFFB.
        m_nLower = (short)LOWORD(lParam);
        m_nUpper = (short)HIWORD(lParam);
      } else {
        m_nLower = (int)wParam;
        m_nUpper = (int)lParam;
      }
      // A narrower range may leave the position outside: 80 becomes 50 when 0 to 100 shrinks to 0
      // to 50.
      m_nPos = Clamp(m_nPos);
      if (m_hWnd) Invalidate(FALSE);
      return old;
    }
    case PBM_GETRANGE: {
      if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) {
        r->iLow = m_nLower;
        r->iHigh = m_nUpper;
      }
      return wParam ? m_nLower : m_nUpper;
    }
    case PBM_SETPOS: {
      int old = m_nPos;
      m_nPos = Clamp((int)wParam);
      return changed(old);
    }
    case PBM_DELTAPOS: {
      int old = m_nPos;
      m_nPos = Clamp(m_nPos + (int)wParam);
      return changed(old);
    }
    case PBM_SETSTEP: {
      int old = m_nStep;
      m_nStep = (int)wParam;
      return old;
    }
    case PBM_STEPIT: {
      int old = m_nPos;
      // With 0 to 100 and a step of 10, 95 goes to 105 and wraps to 5.
      m_nPos += m_nStep;
      // Stepping past the end starts again from the beginning.
      if (m_nPos > m_nUpper) m_nPos = m_nLower + (m_nPos - m_nUpper);
      // Still needed after the wrap: a negative step can fall below the lower limit, and a step
      // larger than the range can overshoot again.
      m_nPos = Clamp(m_nPos);
      return changed(old);
    }
    case PBM_GETPOS: return m_nPos;
    case PBM_SETBARCOLOR: {
      COLORREF old = m_crBar;
      m_crBar = (COLORREF)lParam;
      if (m_hWnd) Invalidate(FALSE);
      return old;
    }
    // Claims the erase as done, since WM_PAINT fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
      // The plain look, for a bar nobody draws: a face-coloured well with a solid bar.
      CPaintDC dc(this);
      CRect rc;
      GetClientRect(&rc);
      dc.FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
      // An empty range would divide by zero below, so only the well is drawn.
      if (m_nUpper > m_nLower) {
        CRect bar = rc;
        // Position 25 of 0 to 100 gives 0.25, so 50 pixels of a 200 pixel width; a vertical bar
        // grows up from the bottom.
        double f = (double)(m_nPos - m_nLower) / (m_nUpper - m_nLower);
        if (GetStyle() & PBS_VERTICAL) bar.top = rc.bottom - (int)(f * rc.Height());
        else bar.right = rc.left + (int)(f * rc.Width());
        dc.FillSolidRect(&bar, m_crBar == CLR_DEFAULT ? ::GetSysColor(COLOR_HIGHLIGHT) : m_crBar);
      }
      return 0;
    }
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}
