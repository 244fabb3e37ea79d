/*
 * Shows a captioned pop-up that slides in from the taskbar's side of the screen, stays a while and
 * slides back. Show picks the side and starts the first of three timers; OnTimer moves the window
 * step by step and hands over from appearing to waiting to disappearing, and Hide ends the cycle.
 * m_nAnimStatus tells a repeated Show how far the cycle has come. The skin gives the window its
 * size, so it has to be set before Show. The picture is drawn when the background is erased and
 * the caption over it in OnPaint.
 */
#include "skin/TaskbarNotifier.h"

#include <algorithm>

#include "skin/ShownText.h"
#include "skin/SkinBitmap.h"
#include "ui/Cursor.h"
#include "ui/Messages.h"
#include "ui/PaintDC.h"
#include "ui/SystemMetrics.h"

IMPLEMENT_DYNAMIC(CTaskbarNotifier, CWnd)

BEGIN_MESSAGE_MAP(CTaskbarNotifier, CWnd)
  ON_WM_CREATE()
  ON_WM_MOUSEMOVE()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_MOUSELEAVE()
  ON_WM_MOUSEHOVER()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONUP()
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

// Timer period for a slide of nLength pixels in steps of nStep over dwTime; a skin shorter than
// one step slides in a single tick.
DWORD SlideInterval(DWORD dwTime, int nLength, int nStep) {
  // A skin 100 pixels high with a step of 2 takes 50 ticks, so 500 ms gives a period of 10 ms.
  const int nTicks = nStep > 0 ? nLength / nStep : 0;
  return nTicks > 0 ? dwTime / (DWORD)nTicks : dwTime;
}

}  // namespace

CTaskbarNotifier::CTaskbarNotifier()
    : m_bFixedPoint(FALSE),
      m_nFixedPointX(0),
      m_nFixedPointY(0),
      m_pWndParent(nullptr),
      m_crNormalTextColor(RGB(133, 146, 181)),
      m_crSelectedTextColor(RGB(10, 36, 106)),
      m_hCursor(nullptr),
      m_hSkinRegion(nullptr),
      m_rcText(0, 0, 0, 0),
      m_nSkinWidth(0),
      m_nSkinHeight(0),
      m_bMouseIsOver(FALSE),
      m_nAnimStatus(HIDDEN),
      m_dwTimeToShow(0),
      m_dwTimeToStay(0),
      m_dwTimeToHide(0),
      m_dwShowEvents(0),
      m_dwHideEvents(0),
      m_nStartPosX(0),
      m_nStartPosY(0),
      m_nCurrentPosX(0),
      m_nCurrentPosY(0),
      m_nTaskbarPlacement(FROM_BOTTOM),
      m_nIncrement(2) {}

CTaskbarNotifier::~CTaskbarNotifier() {
  if (m_hWnd) DestroyWindow();
}

BOOL CTaskbarNotifier::Create(CWnd* pWndParent) {
  m_pWndParent = pWndParent;
  LPCSTR szClass = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_WINDOW));
  // A tool window, so that the window manager keeps it off the task list as an owned pop-up is.
  return CreateEx(WS_EX_TOOLWINDOW, szClass, nullptr, WS_POPUP, 0, 0, 0, 0,
                  pWndParent ? pWndParent->GetSafeHwnd() : nullptr, nullptr);
}

BOOL CTaskbarNotifier::SetSkin(UINT nBitmapID, short red, short green, short blue) {
  // The old picture goes before the new one is loaded, so after a failure there is no background,
  // and OnEraseBkgnd draws none.
  if (m_biSkinBackground.GetSafeHandle()) m_biSkinBackground.DeleteObject();
  if (!m_biSkinBackground.LoadBitmap(nBitmapID)) return FALSE;
  return ApplySkin(red, green, blue);
}

BOOL CTaskbarNotifier::SetSkinFromFile(LPCTSTR szFileName, short red, short green, short blue) {
  if (m_biSkinBackground.GetSafeHandle()) m_biSkinBackground.DeleteObject();
  HANDLE hBitmap = ::LoadImage(nullptr, szFileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
  if (!hBitmap) return FALSE;
  m_biSkinBackground.Attach(hBitmap);
  return ApplySkin(red, green, blue);
}

BOOL CTaskbarNotifier::ApplySkin(short red, short green, short blue) {
  BITMAP bm{};
  m_biSkinBackground.GetBitmap(&bm);
  m_nSkinWidth = bm.bmWidth;
  m_nSkinHeight = std::abs(bm.bmHeight);
  // A new skin resets the text area to the whole picture, so SetTextRect has to come after it.
  m_rcText.SetRect(0, 0, m_nSkinWidth, m_nSkinHeight);
  // A component of -1 means that no key colour is cut.
  if (red != -1 && green != -1 && blue != -1) {
    // Every pixel of exactly the key colour is cut; the whole width is kept.
    m_hSkinRegion = BitmapToRegion((HBITMAP)m_biSkinBackground.GetSafeHandle(), RGB(red, green, blue), 0);
    // The window takes ownership of the region. Without a window nobody would, so it is deleted,
    // and Create does not shape the window later: a skin with a key colour belongs after Create.
    if (m_hSkinRegion && m_hWnd)
      SetWindowRgn(m_hSkinRegion, TRUE);
    else if (m_hSkinRegion) {
      ::DeleteObject(m_hSkinRegion);
      m_hSkinRegion = nullptr;
    }
  }
  return TRUE;
}

void CTaskbarNotifier::SetTextColor(COLORREF crNormalTextColor, COLORREF crSelectedTextColor) {
  m_crNormalTextColor = crNormalTextColor;
  m_crSelectedTextColor = crSelectedTextColor;
  if (m_hWnd) RedrawWindow();
}

// The size is in tenths of a point, so 90 means 9 points. The styles are bit sets: 1 is bold, 2
// italic and 4 underlined, so 3 is bold italic. The window is not redrawn here.
void CTaskbarNotifier::SetTextFont(LPCTSTR szFont, int nSize, int nNormalStyle, int nSelectedStyle) {
  CFont base;
  base.CreatePointFont(nSize, szFont);
  LOGFONT lf{};
  base.GetLogFont(&lf);
  auto make = [&lf](CFont& font, int nStyle) {
    LOGFONT styled = lf;
    styled.lfWeight = (nStyle & 1) ? FW_BOLD : FW_NORMAL;
    styled.lfItalic = (nStyle & 2) ? TRUE : FALSE;
    styled.lfUnderline = (nStyle & 4) ? TRUE : FALSE;
    if (font.GetSafeHandle()) font.DeleteObject();
    font.CreateFontIndirect(&styled);
  };
  make(m_myNormalFont, nNormalStyle);
  make(m_mySelectedFont, nSelectedStyle);
}

void CTaskbarNotifier::SetTextRect(RECT rcText) { m_rcText = rcText; }

void CTaskbarNotifier::Show(LPCTSTR szCaption, DWORD dwTimeToShow, DWORD dwTimeToStay, DWORD dwTimeToHide,
                            int /*nIncrement*/) {
  m_strCaption = szCaption ? szCaption : "";
  m_dwTimeToShow = dwTimeToShow;
  m_dwTimeToStay = dwTimeToStay;
  m_dwTimeToHide = dwTimeToHide;

  CRect rcWorkArea;
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWorkArea, 0);
  const int nScreenWidth = ::GetSystemMetrics(SM_CXSCREEN);
  const int nScreenHeight = ::GetSystemMetrics(SM_CYSCREEN);

  // Fixed-point mode is asked for by the owner and wins over wherever the panel is.
  int nPlacement = FROM_BOTTOM;
  // The taskbar's side is read from what the work area lacks. On a screen 1920 wide, a work area
  // from 0 to 1860 means the right and one from 60 to 1920 the left; a full-width area starting
  // below 0 means the top. Anything else, a work area as large as the screen included, counts as
  // the bottom.
  if (m_bFixedPoint)
    nPlacement = AT_FIXED_POINT;
  else if (rcWorkArea.Width() < nScreenWidth && rcWorkArea.left == 0)
    nPlacement = FROM_RIGHT;
  else if (rcWorkArea.Width() < nScreenWidth)
    nPlacement = FROM_LEFT;
  else if (rcWorkArea.Height() < nScreenHeight && rcWorkArea.top != 0)
    nPlacement = FROM_TOP;

  const int W = m_nSkinWidth, H = m_nSkinHeight;
  // Only a hidden window takes up the new placement. One already under way keeps its side, because
  // its start position and steps belong to it.
  switch (m_nAnimStatus) {
    case HIDDEN: {
      m_nTaskbarPlacement = nPlacement;
      // The start lies just outside the work area. With its bottom at 1040 and a skin 100 high,
      // the window starts at y 1040 and rises to 940.
      switch (nPlacement) {
        case FROM_RIGHT: m_nStartPosX = rcWorkArea.right, m_nStartPosY = rcWorkArea.bottom - H; break;
        case FROM_LEFT: m_nStartPosX = rcWorkArea.left - W, m_nStartPosY = rcWorkArea.bottom - H; break;
        case FROM_TOP: m_nStartPosX = rcWorkArea.right - W, m_nStartPosY = rcWorkArea.top - H; break;
        case AT_FIXED_POINT: m_nStartPosX = m_nFixedPointX, m_nStartPosY = m_nFixedPointY; break;
        default: m_nStartPosX = rcWorkArea.right - W, m_nStartPosY = rcWorkArea.bottom; break;
      }
      // The ticks are spaced so that the whole slide takes the show (hide) time.
      const int nLength = (nPlacement == FROM_LEFT || nPlacement == FROM_RIGHT) ? W : H;
      // At a fixed point there is nothing to slide. The period of 0 is raised by Windows to its
      // minimum, and the first tick ends the phase.
      const bool bSlides = nPlacement != AT_FIXED_POINT;
      m_dwShowEvents = bSlides ? SlideInterval(m_dwTimeToShow, nLength, m_nIncrement) : 0;
      m_dwHideEvents = bSlides ? SlideInterval(m_dwTimeToHide, nLength, m_nIncrement) : 0;
      m_nCurrentPosX = m_nStartPosX;
      m_nCurrentPosY = m_nStartPosY;
      // Placed before it is shown, so that it never flashes where Hide parked it.
      PlaceWindow();
      ShowWindow(SW_SHOWNOACTIVATE);
      // The state stays HIDDEN until the first tick, so another Show before then simply starts
      // afresh.
      SetTimer(IDT_APPEARING, m_dwShowEvents, nullptr);
      break;
    }
    case STAYING:
      RedrawWindow();
      // Once the stay is over, the state is still STAYING until the first tick of the slide back.
      // That timer may already be running and would otherwise carry the window off despite the new
      // Show.
      KillTimer(IDT_DISAPPEARING);
      SetTimer(IDT_WAITING, m_dwTimeToStay, nullptr);
      break;
    case DISAPPEARING:
      KillTimer(IDT_DISAPPEARING);
      SetTimer(IDT_WAITING, m_dwTimeToStay, nullptr);
      // The window jumps straight back to its fully shown place instead of sliding in again.
      switch (m_nTaskbarPlacement) {
        case FROM_RIGHT: m_nCurrentPosX = rcWorkArea.right - W; break;
        case FROM_LEFT: m_nCurrentPosX = rcWorkArea.left; break;
        case FROM_TOP: m_nCurrentPosY = rcWorkArea.top; break;
        case AT_FIXED_POINT: break;
        default: m_nCurrentPosY = rcWorkArea.bottom - H; break;
      }
      m_nAnimStatus = STAYING;
      PlaceWindow();
      RedrawWindow();
      break;
    default:  // appearing
      // The slide goes on at its old pace with the new caption; the new stay time is used when it
      // ends.
      RedrawWindow();
      break;
  }
}

void CTaskbarNotifier::Hide() {
  // Every timer, not only the current state's: the stay may be over with the slide back not yet
  // begun.
  KillTimer(IDT_APPEARING);
  KillTimer(IDT_WAITING);
  KillTimer(IDT_DISAPPEARING);
  SetWindowPos(nullptr, 0, 1200, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(SW_HIDE);
  m_nAnimStatus = HIDDEN;
}

void CTaskbarNotifier::PlaceWindow() {
  SetWindowPos(nullptr, m_nCurrentPosX, m_nCurrentPosY, m_nSkinWidth, m_nSkinHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

int CTaskbarNotifier::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_hCursor = ::LoadCursor(nullptr, IDC_HAND);
  return 0;
}

void CTaskbarNotifier::OnDestroy() { CWnd::OnDestroy(); }

void CTaskbarNotifier::OnMouseMove(UINT nFlags, CPoint point) {
  // Each request is used up when its message arrives, so every move renews it. The handlers for
  // hover and leave ignore repeats through m_bMouseIsOver, which keeps the window from being
  // redrawn at each move.
  TRACKMOUSEEVENT t{};
  t.cbSize = sizeof(t);
  t.dwFlags = TME_HOVER | TME_LEAVE;
  t.hwndTrack = m_hWnd;
  t.dwHoverTime = 1;
  ::TrackMouseEvent(&t);
  CWnd::OnMouseMove(nFlags, point);
}

void CTaskbarNotifier::OnMouseHover(UINT, CPoint) {
  if (m_bMouseIsOver) return;
  m_bMouseIsOver = TRUE;
  RedrawWindow();
}

void CTaskbarNotifier::OnMouseLeave() {
  if (!m_bMouseIsOver) return;
  m_bMouseIsOver = FALSE;
  RedrawWindow();
}

BOOL CTaskbarNotifier::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest == HTCLIENT) {
    ::SetCursor(m_hCursor);
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CTaskbarNotifier::OnLButtonUp(UINT nFlags, CPoint point) {
  // Posted rather than sent, so the parent reacts only after this handler is done with the window.
  if (m_pWndParent && m_pWndParent->GetSafeHwnd()) m_pWndParent->PostMessage(WM_NOTIFIER_CLICKED, 0, 0);
  CWnd::OnLButtonUp(nFlags, point);
}

BOOL CTaskbarNotifier::OnEraseBkgnd(CDC* pDC) {
  CDC memDC;
  if (!memDC.CreateCompatibleDC(pDC) || !m_biSkinBackground.GetSafeHandle()) return TRUE;
  CBitmap* pOld = memDC.SelectObject(&m_biSkinBackground);
  pDC->BitBlt(0, 0, m_nSkinWidth, m_nSkinHeight, &memDC, 0, 0, SRCCOPY);
  // A bitmap still selected into a device context cannot be deleted, which SetSkin has to do
  // later.
  memDC.SelectObject(pOld);
  return TRUE;
}

void CTaskbarNotifier::OnPaint() {
  CPaintDC dc(this);
  CFont& font = m_bMouseIsOver ? m_mySelectedFont : m_myNormalFont;
  CFont* pOldFont = font.GetSafeHandle() ? dc.SelectObject(&font) : nullptr;
  dc.SetTextColor(m_bMouseIsOver ? m_crSelectedTextColor : m_crNormalTextColor);
  dc.SetBkMode(TRANSPARENT);
  const UINT format = DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_END_ELLIPSIS;
  dc.DrawText(FitShownText(&dc, m_strCaption, m_rcText, format), &m_rcText, format);
  if (pOldFont) dc.SelectObject(pOldFont);
}

// Each sliding tick tests the position before moving, so arrival is noticed one tick after the
// last step. From y 1040 with a height of 101 and a step of 2, tick 50 reaches 940, tick 51 is
// held at 939 instead of 938, and tick 52 finds nothing left to do and starts the stay.
void CTaskbarNotifier::OnTimer(UINT_PTR nIDEvent) {
  const int W = m_nSkinWidth, H = m_nSkinHeight, step = m_nIncrement;
  switch (nIDEvent) {
    case IDT_APPEARING: {
      m_nAnimStatus = APPEARING;
      // One step inward, never past the fully shown place.
      bool bOut = false;
      switch (m_nTaskbarPlacement) {
        case FROM_TOP:
          if (m_nCurrentPosY - m_nStartPosY < H) m_nCurrentPosY = std::min(m_nCurrentPosY + step, m_nStartPosY + H);
          else bOut = true;
          break;
        case FROM_LEFT:
          if (m_nCurrentPosX - m_nStartPosX < W) m_nCurrentPosX = std::min(m_nCurrentPosX + step, m_nStartPosX + W);
          else bOut = true;
          break;
        case FROM_RIGHT:
          if (m_nStartPosX - W < m_nCurrentPosX) m_nCurrentPosX = std::max(m_nCurrentPosX - step, m_nStartPosX - W);
          else bOut = true;
          break;
        case AT_FIXED_POINT: bOut = true; break;
        default:
          if (m_nStartPosY - H < m_nCurrentPosY) m_nCurrentPosY = std::max(m_nCurrentPosY - step, m_nStartPosY - H);
          else bOut = true;
          break;
      }
      if (bOut) {
        KillTimer(IDT_APPEARING);
        SetTimer(IDT_WAITING, m_dwTimeToStay, nullptr);
        m_nAnimStatus = STAYING;
      }
      PlaceWindow();
      break;
    }
    case IDT_WAITING:
      // Timers repeat until killed, and the stay must end only once.
      KillTimer(IDT_WAITING);
      SetTimer(IDT_DISAPPEARING, m_dwHideEvents, nullptr);
      break;
    case IDT_DISAPPEARING: {
      m_nAnimStatus = DISAPPEARING;
      bool bBack = false;
      // The way back ends at the stored start position, even if the work area has changed since.
      switch (m_nTaskbarPlacement) {
        case FROM_TOP:
          if (m_nStartPosY < m_nCurrentPosY) m_nCurrentPosY = std::max(m_nCurrentPosY - step, m_nStartPosY);
          else bBack = true;
          break;
        case FROM_LEFT:
          if (m_nStartPosX < m_nCurrentPosX) m_nCurrentPosX = std::max(m_nCurrentPosX - step, m_nStartPosX);
          else bBack = true;
          break;
        case FROM_RIGHT:
          if (m_nCurrentPosX < m_nStartPosX) m_nCurrentPosX = std::min(m_nCurrentPosX + step, m_nStartPosX);
          else bBack = true;
          break;
        case AT_FIXED_POINT: bBack = true; break;
        default:
          if (m_nCurrentPosY < m_nStartPosY) m_nCurrentPosY = std::min(m_nCurrentPosY + step, m_nStartPosY);
          else bBack = true;
          break;
      }
      if (bBack) {
        // Hide has parked the window and stopped the timers; going on to PlaceWindow would move it
        // back to the slide's position.
        Hide();
        return;
      }
      PlaceWindow();
      break;
    }
    default:
      CWnd::OnTimer(nIDEvent);
      break;
  }
}
