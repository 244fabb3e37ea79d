/*
 * Shows one frame of a strip as the whole window and changes it as the mouse enters, presses,
 * releases and leaves. The mouse handlers choose m_nFrame and call Redraw, and the drawing itself
 * is done in OnEraseBkgnd, as there is no paint handler. After updating its own state the window
 * may send WM_COMMAND to the parent and pass the mouse message on to it.
 */
#include "skin/SkinThumbWnd.h"

#include <algorithm>

#include "skin/SkinBitmap.h"
#include "skin/SkinImageStrip.h"
#include "ui/Cursor.h"

BEGIN_MESSAGE_MAP(CSkinThumbWnd, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_SETCURSOR()
  ON_WM_MOUSELEAVE()
  ON_WM_MOUSEHOVER()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSkinThumbWnd::CSkinThumbWnd()
    : m_nFrame(0),
      m_pImage(nullptr),
      m_hCursor(nullptr),
      m_bLatched(FALSE),
      m_bToggleMode(FALSE),
      m_bForward(FALSE),
      m_bTracking(FALSE),
      m_bOwnsImage(FALSE),
      m_bNotifyOnPress(FALSE) {}

CSkinThumbWnd::~CSkinThumbWnd() {
  FreeImage();
  if (m_hWnd) DestroyWindow();
}

void CSkinThumbWnd::FreeImage() {
  if (m_bOwnsImage) delete m_pImage;
  m_pImage = nullptr;
  m_bOwnsImage = FALSE;
}

BOOL CSkinThumbWnd::Create(DWORD dwStyle, CWnd* pParentWnd, UINT nID) {
  static const CString cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                 (HBRUSH)::GetStockObject(BLACK_BRUSH));
  return CWnd::Create(cls, "", dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

void CSkinThumbWnd::SetImage(UINT nBitmapID, int nFrameWidth, int nFrameHeight) {
  FreeImage();
  m_pImage = new CSkinImageStrip(nBitmapID, nFrameWidth, nFrameHeight, FALSE);
  m_bOwnsImage = TRUE;
  // Without a window the strip is only kept. Create neither sizes nor shapes the window from it
  // later, so SetImage belongs after Create.
  if (!m_hWnd) return;
  SetWindowPos(nullptr, 0, 0, m_pImage->GetFrameWidth(), m_pImage->GetFrameHeight(), SWP_NOZORDER | SWP_NOACTIVATE);
  CutKeyColour(nBitmapID);
}

void CSkinThumbWnd::CutKeyColour(UINT nBitmapID) {
  // Every frame has the first one's shape; the key colour around it is cut away, so the channel
  // shows there instead of magenta.
  CSkinBitmap bitmap;
  HBITMAP hbm = bitmap.LoadFromResource(nBitmapID);
  HRGN shape = hbm ? BitmapToRegion(hbm, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE) : nullptr;
  if (!shape) return;
  HRGN frame = ::CreateRectRgn(0, 0, m_pImage->GetFrameWidth(), m_pImage->GetFrameHeight());
  ::CombineRgn(shape, shape, frame, RGN_AND);
  ::DeleteObject(frame);
  // From here on the system owns the region, so it is not deleted.
  SetWindowRgn(shape, TRUE);
}

void CSkinThumbWnd::SetImageStrip(CSkinImageStrip* pStrip) {
  FreeImage();
  m_pImage = pStrip;
  if (m_hWnd && m_pImage)
    SetWindowPos(nullptr, 0, 0, m_pImage->GetFrameWidth(), m_pImage->GetFrameHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CSkinThumbWnd::FrameCount() const { return m_pImage ? m_pImage->GetFrameCount() : 0; }

void CSkinThumbWnd::Redraw() {
  if (!m_hWnd) return;
  // The erase flag is essential: the frame is drawn in OnEraseBkgnd, and without it the old one
  // would stay.
  Invalidate(TRUE);
  UpdateWindow();
}

BOOL CSkinThumbWnd::OnEraseBkgnd(CDC* pDC) {
  // A latched thumb asks for the pressed frame even when the strip is shorter; the last frame
  // stands in rather than a blank thumb.
  if (m_pImage && FrameCount() > 0)
    m_pImage->DrawFrameAt(pDC, std::min(m_nFrame, FrameCount() - 1), FALSE, nullptr);
  return TRUE;
}

BOOL CSkinThumbWnd::OnSetCursor(CWnd*, UINT, UINT) {
  if (!m_hCursor) return FALSE;
  ::SetCursor(m_hCursor);
  return TRUE;
}

void CSkinThumbWnd::OnMouseMove(UINT nFlags, CPoint point) {
  // A tracking request ends once the leave message is sent, so OnMouseLeave clears the flag and
  // the next entry asks again. A failed request is retried on the next move.
  if (!m_bTracking) {
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_HOVER | TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    tme.dwHoverTime = 1;
    m_bTracking = ::TrackMouseEvent(&tme);
  }
  if (m_bForward) ForwardToParent(WM_MOUSEMOVE, nFlags, point);
}

void CSkinThumbWnd::OnMouseHover(UINT, CPoint) {
  m_nFrame = m_bLatched ? 2 : FrameCount() > 1 ? 1 : 0;
  Redraw();
}

void CSkinThumbWnd::OnMouseLeave() {
  m_nFrame = (m_bLatched && FrameCount() > 1) ? 2 : 0;
  m_bTracking = FALSE;
  Redraw();
}

void CSkinThumbWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  // The frame depends on the latch before it is flipped. In toggle mode with three frames, the
  // first press shows frame 2 and latches, and the release leaves it; the second press shows frame
  // 0 and unlatches, and the release shows the hover frame 1.
  m_nFrame = (!m_bLatched && FrameCount() >= 3) ? 2 : 0;
  if (m_bToggleMode) m_bLatched = !m_bLatched;
  Redraw();
  if (m_bNotifyOnPress) NotifyParent();
  if (m_bForward) ForwardToParent(WM_LBUTTONDOWN, nFlags, point);
}

void CSkinThumbWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  if (!m_bLatched) {
    m_nFrame = FrameCount() > 1 ? 1 : 0;
    Redraw();
  }
  if (!m_bNotifyOnPress) NotifyParent();
  if (m_bForward) ForwardToParent(WM_LBUTTONUP, nFlags, point);
}

void CSkinThumbWnd::NotifyParent() {
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, (WPARAM)GetDlgCtrlID(), reinterpret_cast<LPARAM>(m_hWnd));
}

void CSkinThumbWnd::ForwardToParent(UINT message, UINT nFlags, CPoint point) {
  CWnd* parent = GetParent();
  if (!parent) return;
  // The parent expects its own client coordinates: with the thumb at (40, 3), a point (5, 6) in it
  // becomes (45, 9).
  ClientToScreen(&point);
  parent->ScreenToClient(&point);
  parent->SendMessage(message, nFlags, MAKELPARAM(point.x, point.y));
}
