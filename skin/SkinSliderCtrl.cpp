/*
 * Gives a track bar a new look while leaving its behaviour to the native control. The mouse button
 * and move handlers pass their messages on through Default to DefWindowProc, which reads the
 * position before and after the native handling and reports a change to the parent. Painting asks
 * the native control where its thumb is, draws the two channel strips around that place and moves
 * the child thumb window onto it. Nothing is drawn until the slider has both strips and a thumb.
 */
#include "skin/SkinSliderCtrl.h"

#include "skin/SkinImageStrip.h"
#include "system/Module.h"
#include "system/WindowsFolder.h"
#include "ui/Cursor.h"
#include "ui/PaintDC.h"

HCURSOR LoadHandCursor() {
  if (HCURSOR hand = ::LoadCursor(nullptr, IDC_HAND)) return hand;
  // Older systems keep the hand in the help viewer.
  char dir[MAX_PATH] = {};
  UINT n = ::GetWindowsDirectoryA(dir, sizeof(dir));
  // On success n is the length without the terminating null; sizeof(dir) or more is the size that
  // would have been needed, and dir is then not usable.
  if (n == 0 || n >= sizeof(dir)) return nullptr;
  CString path(dir);
  if (path.Right(1) != "\\" && path.Right(1) != "/") path += "\\";
  path += "winhlp32.exe";
  HMODULE module = ::LoadLibraryA(path);
  if (!module) return nullptr;
  // The cursor belongs to the module and goes with it, so a copy is taken before FreeLibrary.
  HCURSOR copy = nullptr;
  if (HCURSOR c = ::LoadCursor(module, MAKEINTRESOURCE(106))) copy = ::CopyIcon(c);
  ::FreeLibrary(module);
  return copy;
}

BEGIN_MESSAGE_MAP(CSkinSliderCtrl, CSliderCtrl)
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEWHEEL()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CSkinSliderCtrl::CSkinSliderCtrl()
    : m_pBeforeThumb(nullptr), m_pAfterThumb(nullptr), m_hCursor(nullptr), m_bOwnsImages(FALSE), m_nThumbOffset(0) {}

CSkinSliderCtrl::~CSkinSliderCtrl() {
  FreeImages();
  if (m_toolTip.m_hWnd) m_toolTip.DestroyWindow();
  if (m_thumb.m_hWnd) m_thumb.DestroyWindow();
}

void CSkinSliderCtrl::FreeImages() {
  // Strips given through SetChannelStrips are the caller's and are only forgotten here.
  if (m_bOwnsImages) {
    delete m_pBeforeThumb;
    delete m_pAfterThumb;
  }
  m_pBeforeThumb = m_pAfterThumb = nullptr;
  m_bOwnsImages = FALSE;
}

void CSkinSliderCtrl::SizeTo(const CSkinImageStrip* pStrip) {
  if (m_hWnd && pStrip)
    SetWindowPos(nullptr, 0, 0, pStrip->GetFrameWidth(), pStrip->GetFrameHeight(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSkinSliderCtrl::SetChannelImages(UINT nAfterThumbID, UINT nBeforeThumbID) {
  FreeImages();
  m_pAfterThumb = new CSkinImageStrip(nAfterThumbID, 0, 0, FALSE);
  m_pBeforeThumb = new CSkinImageStrip(nBeforeThumbID, 0, 0, FALSE);
  m_bOwnsImages = TRUE;
  SizeTo(m_pBeforeThumb);
}

void CSkinSliderCtrl::SetChannelStrips(CSkinImageStrip* pAfterThumb, CSkinImageStrip* pBeforeThumb) {
  FreeImages();
  m_pAfterThumb = pAfterThumb;
  m_pBeforeThumb = pBeforeThumb;
  SizeTo(m_pBeforeThumb);
}

BOOL CSkinSliderCtrl::MakeThumbWindow() {
  if (!m_hWnd || !m_thumb.Create(WS_CHILD | WS_VISIBLE, this, 0)) return FALSE;
  m_thumb.SetForward(TRUE);
  // The thumb is a window of its own covering part of the slider, so it is a second tool with the
  // same text. A tip that cannot be created does not fail the thumb; UpdatePositionTip checks for
  // its window.
  if (m_toolTip.Create(this)) {
    m_toolTip.AddTool(this, "");
    m_toolTip.AddTool(&m_thumb, "");
    m_toolTip.SetDelayTime(TTDT_AUTOMATIC, 100);
  }
  return TRUE;
}

void CSkinSliderCtrl::CreateThumb(UINT nThumbID, int nFrameWidth, int nFrameHeight) {
  if (m_thumb.m_hWnd || nThumbID == 0) return;
  if (!MakeThumbWindow()) return;
  m_thumb.SetImage(nThumbID, nFrameWidth, nFrameHeight);
  UpdatePositionTip();
  Invalidate();
}

void CSkinSliderCtrl::CreateThumbFromRect(const RECT& rect) {
  if (m_thumb.m_hWnd) return;
  if (!MakeThumbWindow()) return;
  const CRect r(rect);
  m_thumb.SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  UpdatePositionTip();
  Invalidate();
}

void CSkinSliderCtrl::UpdatePositionTip() {
  if (!m_toolTip.m_hWnd) return;
  CString text;
  text.Format("%d%%", (int)SendMessage(TBM_GETPOS));
  m_toolTip.UpdateTipText(text, this);
  if (m_thumb.m_hWnd) m_toolTip.UpdateTipText(text, &m_thumb);
}

CRect CSkinSliderCtrl::GetSkinThumbRect() const {
  CRect n;
  SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&n));
  CRect w;
  if (m_thumb.m_hWnd) m_thumb.GetClientRect(&w);
  const int cx = w.Width(), cy = w.Height(), o = m_nThumbOffset;
  CRect t;
  // Only the coordinate along the track comes from the native thumb; the one across it is
  // m_nThumbOffset, and the size is the thumb window's.
  if (GetStyle() & TBS_VERT) {
    t.left = o;
    t.right = o + cx;
    t.top = n.top + (cy - n.Height()) / 2;
    t.bottom = t.top + cy;
  } else {
    t.top = o;
    t.bottom = o + cy;
    t.left = n.left + (cx - n.Width()) / 2;
    t.right = t.left + cx;
  }
  return t;
}

// With bMoveThumb the before-picture runs on beneath the thumb, and the thumb window is then moved
// to its place; without it the thumb's own area is left alone, so a drawn thumb is not painted
// over. In a channel 200 wide with the thumb at 40 to 52, the first case draws 0 to 52 and 52 to
// 200, the second 0 to 40 and 52 to 200.
void CSkinSliderCtrl::DrawChannel(CDC* pDC, BOOL bMoveThumb) {
  if (!m_thumb.m_hWnd || !m_pBeforeThumb || !m_pAfterThumb) return;
  CRect c;
  GetClientRect(&c);
  const CRect t = GetSkinThumbRect();
  // A width or height of 0 would mean the whole picture to DrawFrame; here it means nothing.
  if (GetStyle() & TBS_VERT) {
    const int upTo = bMoveThumb ? t.bottom : t.top;
    if (upTo > 0) m_pBeforeThumb->DrawFrame(pDC, 0, 0, c.Width(), upTo, 0, 0, FALSE, FALSE);
    if (c.bottom - t.bottom > 0)
      m_pAfterThumb->DrawFrame(pDC, 0, t.bottom, c.Width(), c.bottom - t.bottom, 0, t.bottom, FALSE, FALSE);
  } else {
    const int upTo = bMoveThumb ? t.right : t.left;
    if (upTo > 0) m_pBeforeThumb->DrawFrame(pDC, 0, 0, upTo, c.Height(), 0, 0, FALSE, FALSE);
    if (c.right - t.right > 0)
      m_pAfterThumb->DrawFrame(pDC, t.right, 0, c.right - t.right, c.Height(), t.right, 0, FALSE, FALSE);
  }
  if (bMoveThumb) {
    CRect now;
    m_thumb.GetWindowRect(&now);
    ScreenToClient(&now);
    // A thumb already in place is left alone, so that a repaint of the channel does not also
    // repaint the thumb.
    if (now.TopLeft() != t.TopLeft()) {
      m_thumb.SetWindowPos(nullptr, t.left, t.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      m_thumb.Invalidate();
    }
  }
}

BOOL CSkinSliderCtrl::PreTranslateMessage(MSG* pMsg) {
  if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(pMsg);
  return CSliderCtrl::PreTranslateMessage(pMsg);
}

LRESULT CSkinSliderCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class is asked directly, because SendMessage would come back into this override.
  const int before = m_hWnd ? CSliderCtrl::DefWindowProc(TBM_GETPOS, 0, 0) : 0;
  const LRESULT result = CSliderCtrl::DefWindowProc(message, wParam, lParam);
  if (!m_hWnd || message == TBM_GETPOS) return result;
  const bool moved = CSliderCtrl::DefWindowProc(TBM_GETPOS, 0, 0) != before;
  if (moved || message == WM_LBUTTONDOWN)
    if (HWND parent = ::GetParent(m_hWnd))
      ::SendMessage(parent, WM_SKINSLIDER_MOVING, (WPARAM)GetDlgCtrlID(), reinterpret_cast<LPARAM>(m_hWnd));
  return result;
}

BOOL CSkinSliderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

// The wheel is swallowed: the bar moves only by hand.
BOOL CSkinSliderCtrl::OnMouseWheel(UINT, short, CPoint) { return TRUE; }

BOOL CSkinSliderCtrl::OnSetCursor(CWnd*, UINT, UINT) {
  if (!m_hCursor) return FALSE;
  ::SetCursor(m_hCursor);
  return TRUE;
}

void CSkinSliderCtrl::OnLButtonDown(UINT, CPoint) { Default(); }

void CSkinSliderCtrl::OnPaint() {
  CPaintDC dc(this);
  DrawChannel(&dc, TRUE);
}

void CSkinSliderCtrl::OnLButtonUp(UINT, CPoint) {
  // This only marks the window; the paint comes after the handler, when Default has already let
  // the native control finish the drag.
  Invalidate();
  UpdatePositionTip();
  Default();
}

void CSkinSliderCtrl::OnMouseMove(UINT, CPoint) {
  if (CDC* pDC = GetDC()) {
    DrawChannel(pDC, FALSE);
    ReleaseDC(pDC);
  }
  UpdatePositionTip();
  Default();
}
