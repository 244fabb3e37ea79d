/*
 * Adds a checked state and a second set of pictures to the skin button. The plain creators fill
 * the base class's pictures, the check creators fill this class's four and the base's disabled
 * one, and DrawItem chooses between the two looks by whether all four are present. Checking is
 * done by SetCheck alone, while a release outside the shape can uncheck. The mouse handlers update
 * their flags first and then pass the message to the base class.
 */
#include "skin/SkinCheckButton.h"

#include "skin/SkinBitmap.h"

BEGIN_MESSAGE_MAP(CSkinCheckButton, CSkinButton)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSkinCheckButton::CSkinCheckButton()
    : m_pChecked(nullptr),
      m_pCheckNormal(nullptr),
      m_pFourth(nullptr),
      m_pCheckHover(nullptr),
      m_bChecked(FALSE),
      m_bReleasedInside(FALSE),
      m_bPressed(FALSE),
      m_nClickX(33),
      m_nClickY(23),
      m_nClickFlags(MK_LBUTTON) {}

// m_pDisabled is filled by the check creators too, but the base class owns and deletes it.
CSkinCheckButton::~CSkinCheckButton() {
  delete m_pChecked;
  delete m_pCheckNormal;
  delete m_pFourth;
  delete m_pCheckHover;
}

BOOL CSkinCheckButton::CreatePlainButton(LPCTSTR lpszCaption, DWORD dwStyle, const UINT& nNormalID,
                                         const UINT& nHoverID, const UINT& nPressedID, const UINT& nDisabledID,
                                         const COLORREF& crKey, CWnd* pParentWnd, UINT nID) {
  return CreateFromResources(lpszCaption, dwStyle, nNormalID, nHoverID, nPressedID, nDisabledID, crKey, pParentWnd,
                             nID, SKIN_COLOR_TOLERANCE);
}

BOOL CSkinCheckButton::CreatePlainButtonFromFiles(LPCTSTR lpszCaption, DWORD dwStyle, LPCTSTR lpszNormal,
                                                  LPCTSTR lpszHover, LPCTSTR lpszPressed, LPCTSTR lpszDisabled,
                                                  const COLORREF& crKey, CWnd* pParentWnd, UINT nID) {
  return CreateFromFiles(lpszCaption, dwStyle, lpszNormal, lpszHover, lpszPressed, lpszDisabled, crKey, pParentWnd,
                         nID, SKIN_COLOR_TOLERANCE);
}

BOOL CSkinCheckButton::CreateCheckButton(LPCTSTR lpszCaption, DWORD dwStyle, UINT nNormalID, UINT nHoverID,
                                         UINT nCheckedID, UINT nFourthID, UINT nDisabledID, COLORREF crKey,
                                         CWnd* pParentWnd, UINT nID) {
  Reload(m_pCheckNormal, nNormalID);
  // The handle stays valid through the reloads below, since they replace other pictures only.
  HBITMAP hShape = (HBITMAP)m_pCheckNormal->GetSafeHandle();
  Reload(m_pCheckHover, nHoverID);
  Reload(m_pChecked, nCheckedID);
  Reload(m_pFourth, nFourthID);
  Reload(m_pDisabled, nDisabledID);
  return CreateShaped(lpszCaption, dwStyle, hShape, crKey, SKIN_COLOR_TOLERANCE, pParentWnd, nID);
}

BOOL CSkinCheckButton::CreateCheckButtonFromFiles(LPCTSTR lpszCaption, DWORD dwStyle, LPCTSTR lpszNormal,
                                                  LPCTSTR lpszHover, LPCTSTR lpszChecked, LPCTSTR lpszFourth,
                                                  LPCTSTR lpszDisabled, COLORREF crKey, CWnd* pParentWnd,
                                                  UINT nID) {
  ReloadFile(m_pCheckNormal, lpszNormal);
  HBITMAP hShape = (HBITMAP)m_pCheckNormal->GetSafeHandle();
  ReloadFile(m_pCheckHover, lpszHover);
  ReloadFile(m_pChecked, lpszChecked);
  ReloadFile(m_pFourth, lpszFourth);
  ReloadFile(m_pDisabled, lpszDisabled);
  return CreateShaped(lpszCaption, dwStyle, hShape, crKey, SKIN_COLOR_TOLERANCE, pParentWnd, nID);
}

void CSkinCheckButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // All four must exist, even m_pFourth, which is never drawn. A picture whose load failed still
  // counts as present, because Reload leaves an object in the slot.
  if (!m_pChecked || !m_pCheckNormal || !m_pFourth || !m_pCheckHover) {
    CSkinButton::DrawItem(lpDIS);
    return;
  }
  CSkinBitmap* pImage = m_pCheckNormal;
  // Checked wins over hover, so a checked button looks the same under the pointer. ODS_SELECTED is
  // not looked at, so holding the button down changes no picture here.
  if (lpDIS->itemState & ODS_DISABLED) pImage = m_pDisabled;
  else if (m_bChecked) pImage = m_pChecked;
  else if (m_bHover) pImage = m_pCheckHover;
  if (pImage) {
    CRect rc;
    GetClientRect(&rc);
    pImage->DrawClipped(CDC::FromHandle(lpDIS->hDC), rc, this);
  }
  m_bFirstDraw = FALSE;
}

void CSkinCheckButton::SetCheck(BOOL bCheck) {
  // The picture follows the checked state alone: an unchanged one needs no repaint.
  const BOOL bChanged = m_bChecked != bCheck;
  m_bChecked = bCheck;
  // Both flags follow the check, so after SetCheck(TRUE) a release that had no press before it
  // takes the first branch of OnLButtonUp and leaves the button checked.
  m_bReleasedInside = bCheck;
  m_bPressed = bCheck;
  // A checked tab shows the arrow.
  m_bHandCursor = !bCheck;
  // Without a window only the state is stored, and the first paint shows it.
  if (m_hWnd && bChanged) Invalidate(FALSE);
}

void CSkinCheckButton::SimulateClick(UINT nFlags, int x, int y) {
  m_nClickX = x;
  m_nClickY = y;
  m_nClickFlags = nFlags;
  // SendMessage runs each handler before it returns, so the hover is handled before the release.
  // No WM_LBUTTONDOWN is sent, so m_bPressed keeps its earlier value.
  SendMessage(WM_MOUSEMOVE, nFlags, MAKELPARAM(x, y));
  SendMessage(WM_LBUTTONUP, nFlags, MAKELPARAM(x, y));
}

// Leaves m_bChecked as it is. The move below works only while the shape does not reach client
// point (200, 200).
void CSkinCheckButton::ClearPressState() {
  m_bReleasedInside = FALSE;
  m_bPressed = FALSE;
  // A point outside every tab button: drops the hover and the capture.
  SendMessage(WM_MOUSEMOVE, m_nClickFlags, MAKELPARAM(200, 200));
}

void CSkinCheckButton::OnMouseMove(UINT nFlags, CPoint point) { CSkinButton::OnMouseMove(nFlags, point); }

void CSkinCheckButton::OnLButtonDown(UINT nFlags, CPoint point) {
  m_nClickX = point.x;
  m_nClickY = point.y;
  m_nClickFlags = nFlags;
  m_bPressed = TRUE;
  // Cleared so that the release that follows is judged by where it happens.
  m_bReleasedInside = FALSE;
  CSkinButton::OnLButtonDown(nFlags, point);
}

void CSkinCheckButton::OnLButtonUp(UINT nFlags, CPoint point) {
  // Both flags are set only when no press came since the last SetCheck(TRUE) or release inside;
  // the state then stays as it is, wherever the pointer was.
  if (m_bPressed && m_bReleasedInside) {
    point = CPoint(m_nClickX, m_nClickY);
  } else if (HitTestRegion(point.x, point.y)) {
    // A release inside does not check the button; it is only recorded for the owner to read.
    m_bReleasedInside = TRUE;
  } else {
    // Undoes the check and brings the hand cursor back; the repaint comes from the base handler.
    m_bChecked = FALSE;
    m_bReleasedInside = FALSE;
    m_bPressed = FALSE;
    m_bHandCursor = TRUE;
  }
  // Comes last because the click it delivers may destroy the window.
  CSkinButton::OnLButtonUp(nFlags, point);
}
