/*
 * Implements a slider that keeps its range, position and step sizes in its own fields and draws
 * itself. The public getters and setters send track-bar messages, and DefWindowProc answers them
 * from those fields, so a method call and a message from other code take the same path. Mouse,
 * timer, key and wheel input also arrives in DefWindowProc and goes through Move, which clamps,
 * stores and repaints; when the position changed, Notify tells the parent. A drag or a held press
 * ends on button release or loss of capture, which sends the closing codes.
 */
#include "ui/SliderCtrl.h"

#include <algorithm>

#include "gdi/Gdi.h"
#include "ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(TRACKBAR_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CSliderCtrl::GetPos() const { return (int)SendMessage(TBM_GETPOS); }
void CSliderCtrl::SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, (LPARAM)nPos); }
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw) {
  // The minimum goes first without a repaint, so bRedraw acts once, on the second message. Going
  // from 0..100 at 50 to 200..300, the first message already clamps the position to 200, and the
  // second keeps it.
  SendMessage(TBM_SETRANGEMIN, FALSE, (LPARAM)nMin);
  SendMessage(TBM_SETRANGEMAX, bRedraw, (LPARAM)nMax);
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) { SendMessage(TBM_SETRANGEMIN, bRedraw, (LPARAM)nMin); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) { SendMessage(TBM_SETRANGEMAX, bRedraw, (LPARAM)nMax); }
int CSliderCtrl::GetRangeMin() const { return (int)SendMessage(TBM_GETRANGEMIN); }
int CSliderCtrl::GetRangeMax() const { return (int)SendMessage(TBM_GETRANGEMAX); }
void CSliderCtrl::GetRange(int& nMin, int& nMax) const {
  nMin = GetRangeMin();
  nMax = GetRangeMax();
}
int CSliderCtrl::SetLineSize(int nSize) { return (int)SendMessage(TBM_SETLINESIZE, 0, (LPARAM)nSize); }
int CSliderCtrl::GetLineSize() const { return (int)SendMessage(TBM_GETLINESIZE); }
int CSliderCtrl::SetPageSize(int nSize) { return (int)SendMessage(TBM_SETPAGESIZE, 0, (LPARAM)nSize); }
int CSliderCtrl::GetPageSize() const { return (int)SendMessage(TBM_GETPAGESIZE); }
void CSliderCtrl::GetThumbRect(LPRECT lprc) const { SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(lprc)); }
void CSliderCtrl::GetChannelRect(LPRECT lprc) const {
  SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(lprc));
}

bool CSliderCtrl::Vertical() const { return m_hWnd && (GetStyle() & TBS_VERT); }

int CSliderCtrl::Length() const {
  if (!m_hWnd) return 0;
  CRect rc;
  GetClientRect(&rc);
  return Vertical() ? rc.Height() : rc.Width();
}

// The minimum is applied last, so it wins while the maximum lies below it.
int CSliderCtrl::Clamp(int pos) const { return std::max(m_nMin, std::min(pos, m_nMax)); }

// A range of 0 to 100 gives 20 by default, and a range under 5 still gives 1. A page size set to 0
// stays 0, and paging then moves nothing.
int CSliderCtrl::Page() const { return m_nPage >= 0 ? m_nPage : std::max(1, (m_nMax - m_nMin) / 5); }

CRect CSliderCtrl::ThumbRect() const {
  CRect rc;
  if (m_hWnd) GetClientRect(&rc);
  const int channel = std::max(0, Length() - kThumbLength);
  int start = 0;
  // The product is taken in 64 bits so that a wide range cannot overflow it. An empty range skips
  // the division by zero and leaves the thumb at the start. With 100 pixels of travel, position 25
  // of 0 to 100 starts at pixel 25.
  if (m_nMax > m_nMin) start = (int)((long long)(m_nPos - m_nMin) * channel / (m_nMax - m_nMin));
  if (Vertical()) return CRect(0, start, rc.right, start + kThumbLength);
  return CRect(start, 0, start + kThumbLength, rc.bottom);
}

// The inverse of ThumbRect: along is where the thumb's centre should lie, so half a thumb is taken
// off to get its leading edge.
int CSliderCtrl::PosFromPoint(int along) const {
  const int channel = Length() - kThumbLength;
  if (channel <= 0 || m_nMax <= m_nMin) return m_nMin;
  const int offset = along - kThumbLength / 2;
  // Rounded to the nearest position.
  long long scaled = (long long)offset * (m_nMax - m_nMin);
  // Division truncates towards zero, so half the travel is added, or subtracted when the offset is
  // negative. With 100 pixels of travel and a range of 0 to 10, offset 37 gives (370 + 50) / 100 =
  // 4.
  int pos = m_nMin + (int)((scaled + (scaled >= 0 ? channel / 2 : -channel / 2)) / channel);
  return Clamp(pos);
}

bool CSliderCtrl::Move(int pos) {
  pos = Clamp(pos);
  if (pos == m_nPos) return false;
  m_nPos = pos;
  // No erase is needed, because Paint fills the whole client.
  if (m_hWnd) Invalidate(FALSE);
  return true;
}

void CSliderCtrl::Notify(int code, int pos) {
  if (!m_hWnd) return;
  if (HWND parent = ::GetParent(m_hWnd))
    ::SendMessage(parent, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(m_hWnd));
}

// Moves one page at most per call; the press makes the first call and the repeat timer the later
// ones, until the thumb lies under the pointer.
void CSliderCtrl::PageTowardsPress() {
  CRect t = ThumbRect();
  const int lo = Vertical() ? t.top : t.left, hi = Vertical() ? t.bottom : t.right;
  if (m_nPressAlong >= lo && m_nPressAlong < hi) return;  // the thumb has reached the pointer
  const bool before = m_nPressAlong < lo;
  if (Move(before ? m_nPos - Page() : m_nPos + Page())) Notify(before ? TB_PAGEUP : TB_PAGEDOWN);
}

void CSliderCtrl::Paint() {
  // The plain look, for a bar nobody draws: a groove and a raised thumb.
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
  CRect groove = rc;
  // Leaves a groove about 4 pixels thick, inset by half a thumb at each end, where the thumb's
  // centre stops.
  if (Vertical()) groove.DeflateRect(rc.Width() / 2 - 2, kThumbLength / 2);
  else groove.DeflateRect(kThumbLength / 2, rc.Height() / 2 - 2);
  dc.FillSolidRect(&groove, ::GetSysColor(COLOR_BTNSHADOW));
  CRect t = ThumbRect();
  dc.FillSolidRect(&t, ::GetSysColor(COLOR_HIGHLIGHT));
}

LRESULT CSliderCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TBM_GETPOS: return m_nPos;
    case TBM_GETRANGEMIN: return m_nMin;
    case TBM_GETRANGEMAX: return m_nMax;
    case TBM_SETPOS:
      // Does not notify the parent, so the parent can set the position from its own scroll handler
      // without a loop.
      Move((int)lParam);
      return 0;
    case TBM_SETRANGE:
      // Both ends arrive as signed 16-bit words; the cast turns 0xFF9C back into -100.
      m_nMin = (short)LOWORD(lParam);
      m_nMax = (short)HIWORD(lParam);
      m_nPos = Clamp(m_nPos);
      if (m_hWnd && wParam) Invalidate(FALSE);
      return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      (message == TBM_SETRANGEMIN ? m_nMin : m_nMax) = (int)lParam;
      m_nPos = Clamp(m_nPos);
      if (m_hWnd && wParam) Invalidate(FALSE);
      return 0;
    case TBM_SETPAGESIZE: {
      // Page() rather than the field, so the first call returns the default in use and not -1.
      int old = Page();
      m_nPage = std::max(0, (int)lParam);
      return old;
    }
    case TBM_GETPAGESIZE: return Page();
    case TBM_SETLINESIZE: {
      int old = m_nLine;
      m_nLine = std::max(0, (int)lParam);
      return old;
    }
    case TBM_GETLINESIZE: return m_nLine;
    case TBM_GETTHUMBRECT:
      if (auto* r = reinterpret_cast<LPRECT>(lParam)) *r = ThumbRect();
      return 0;
    case TBM_GETCHANNELRECT:
      if (auto* r = reinterpret_cast<LPRECT>(lParam)) {
        CRect c;
        GetClientRect(&c);
        if (Vertical()) c.DeflateRect(0, kThumbLength / 2);
        else c.DeflateRect(kThumbLength / 2, 0);
        *r = c;
      }
      return 0;
    case WM_LBUTTONDOWN: {
      CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
      const int along = Vertical() ? pt.y : pt.x;
      CRect t = ThumbRect();
      SetFocus();
      // Capture keeps the moves and the release coming here when the pointer leaves the window.
      SetCapture();
      if (t.PtInRect(pt)) {
        m_bDragging = true;
        // The distance from the thumb's centre to the press, taken off again on each move so that
        // the thumb does not jump. A thumb from 40 to 50 pressed at 48 gives 3.
        m_nGrabOffset = along - ((Vertical() ? t.top : t.left) + kThumbLength / 2);
      } else {
        m_bPaging = true;
        m_nPressAlong = along;
        PageTowardsPress();
        SetTimer(kRepeatTimer, 300, nullptr);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (m_bDragging) {
        CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
        if (Move(PosFromPoint((Vertical() ? pt.y : pt.x) - m_nGrabOffset))) Notify(TB_THUMBTRACK, m_nPos);
      } else if (m_bPaging) {
        CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
        // Only the target changes here; the timer does the paging.
        m_nPressAlong = Vertical() ? pt.y : pt.x;
      }
      return 0;
    case WM_TIMER:
      if (wParam != kRepeatTimer) break;
      if (m_bPaging) {
        // Setting the same timer again replaces the first 300 ms wait with a 100 ms repeat.
        SetTimer(kRepeatTimer, 100, nullptr);
        PageTowardsPress();
      } else {
        KillTimer(kRepeatTimer);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      const bool dragged = m_bDragging, paged = m_bPaging;
      // Cleared before the capture is released, since the release can bring WM_CAPTURECHANGED back
      // into this case; with both flags down it sends no second set of closing codes.
      m_bDragging = m_bPaging = false;
      if (paged) KillTimer(kRepeatTimer);
      if (message == WM_LBUTTONUP && ::GetCapture() == m_hWnd) ::ReleaseCapture();
      if (dragged) Notify(TB_THUMBPOSITION, m_nPos);
      if (dragged || paged) Notify(TB_ENDTRACK);
      return 0;
    }
    case WM_KEYDOWN: {
      int code = -1, pos = m_nPos;
      switch (wParam) {
        case VK_LEFT:
        case VK_UP: code = TB_LINEUP, pos -= m_nLine; break;
        case VK_RIGHT:
        case VK_DOWN: code = TB_LINEDOWN, pos += m_nLine; break;
        case VK_PRIOR: code = TB_PAGEUP, pos -= Page(); break;
        case VK_NEXT: code = TB_PAGEDOWN, pos += Page(); break;
        case VK_HOME: code = TB_TOP, pos = m_nMin; break;
        case VK_END: code = TB_BOTTOM, pos = m_nMax; break;
      }
      // Keys without a code go on to the base class.
      if (code < 0) break;
      if (Move(pos)) {
        Notify(code);
        Notify(TB_ENDTRACK);
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // A notch forward is a line towards the minimum.
      const int notches = (short)HIWORD(wParam) / 120;
      if (notches && m_nLine && Move(m_nPos - notches * m_nLine)) {
        Notify(notches > 0 ? TB_LINEUP : TB_LINEDOWN);
        Notify(TB_ENDTRACK);
      }
      return TRUE;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}
