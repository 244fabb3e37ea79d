/*
 * Builds a push button whose window is cut to the visible pixels of its normal picture. Both
 * creation routes load four pictures and meet in CreateShaped, which must finish m_hRegion before
 * it calls Create, because OnCreate copies that region into the new window. Afterwards the mouse
 * handlers feed TrackHover, which tests the pointer against the same region and sets m_bHover, and
 * DrawItem picks the picture from that flag and the item state.
 */
#include "skin/SkinButton.h"

#include "skin/ControlToolTip.h"
#include "skin/SkinBitmap.h"
#include "ui/Cursor.h"

BEGIN_MESSAGE_MAP(CSkinButton, CButton)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSkinButton::CSkinButton()
    : m_pNormal(nullptr),
      m_pHover(nullptr),
      m_pPressed(nullptr),
      m_pDisabled(nullptr),
      m_bFirstDraw(TRUE),
      m_hRegion(nullptr),
      m_bHover(FALSE),
      m_bCaptured(FALSE),
      m_bHandCursor(TRUE) {}

// Deleting m_hRegion here is right because the window was given a separate copy in OnCreate.
CSkinButton::~CSkinButton() {
  delete m_pNormal;
  delete m_pHover;
  delete m_pPressed;
  delete m_pDisabled;
  if (m_hRegion) ::DeleteObject(m_hRegion);
}

// Adds the style here as well, so a control attached by subclassing, which never went through
// CreateShaped, also gets DrawItem calls.
void CSkinButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  ModifyStyle(0, BS_OWNERDRAW);
}

// The slot holds a new object even when the load fails, as the result is not checked; callers can
// therefore ask it for its handle at once.
CSkinBitmap* CSkinButton::Reload(CSkinBitmap*& pImage, UINT nID) {
  delete pImage;
  pImage = new CSkinBitmap;
  pImage->LoadFromResource(nID);
  return pImage;
}

CSkinBitmap* CSkinButton::ReloadFile(CSkinBitmap*& pImage, LPCTSTR lpszPath) {
  delete pImage;
  pImage = new CSkinBitmap;
  pImage->LoadFromFile(lpszPath);
  return pImage;
}

BOOL CSkinButton::CreateShaped(LPCTSTR lpszCaption, DWORD dwStyle, HBITMAP hShape, COLORREF crKey,
                               COLORREF crTolerance, CWnd* pParentWnd, UINT nID) {
  // This region belongs to this method: its shape is copied into m_hRegion and the handle is
  // deleted after Create.
  HRGN hRgn = hShape ? BitmapToRegion(hShape, crKey, crTolerance) : nullptr;
  if (m_hRegion) ::DeleteObject(m_hRegion);
  // CombineRgn needs an existing destination region, and the square stays as the shape when hRgn
  // is NULL.
  m_hRegion = ::CreateRectRgn(0, 0, 16, 16);
  if (hRgn) ::CombineRgn(m_hRegion, hRgn, nullptr, RGN_COPY);
  // A shape with the box (3, 2)-(63, 22) is moved by (-3, -2) and gives a 60 x 20 window.
  RECT box{};
  ::GetRgnBox(m_hRegion, &box);
  ::OffsetRgn(m_hRegion, -box.left, -box.top);
  BOOL ok = Create(lpszCaption, dwStyle | BS_OWNERDRAW, CRect(0, 0, box.right - box.left, box.bottom - box.top),
                   pParentWnd, nID);
  if (hRgn) ::DeleteObject(hRgn);
  return ok;
}

BOOL CSkinButton::CreateFromResources(LPCTSTR lpszCaption, DWORD dwStyle, const UINT& nNormalID,
                                      const UINT& nHoverID, const UINT& nPressedID, const UINT& nDisabledID,
                                      const COLORREF& crKey, CWnd* pParentWnd, UINT nID, COLORREF crTolerance) {
  // The pictures come first because the shape is cut from the normal one.
  Reload(m_pNormal, nNormalID);
  Reload(m_pHover, nHoverID);
  Reload(m_pPressed, nPressedID);
  Reload(m_pDisabled, nDisabledID);
  return CreateShaped(lpszCaption, dwStyle, (HBITMAP)m_pNormal->GetSafeHandle(), crKey, crTolerance, pParentWnd,
                      nID);
}

BOOL CSkinButton::CreateFromFiles(LPCTSTR lpszCaption, DWORD dwStyle, LPCTSTR lpszNormal, LPCTSTR lpszHover,
                                  LPCTSTR lpszPressed, LPCTSTR lpszDisabled, const COLORREF& crKey,
                                  CWnd* pParentWnd, UINT nID, COLORREF crTolerance) {
  ReloadFile(m_pNormal, lpszNormal);
  ReloadFile(m_pHover, lpszHover);
  ReloadFile(m_pPressed, lpszPressed);
  ReloadFile(m_pDisabled, lpszDisabled);
  return CreateShaped(lpszCaption, dwStyle, (HBITMAP)m_pNormal->GetSafeHandle(), crKey, crTolerance, pParentWnd,
                      nID);
}

int CSkinButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CButton::OnCreate(lpCreateStruct) == -1) return -1;
  m_bFirstDraw = TRUE;
  // The window takes its own copy; the button keeps its shape for hit testing.
  HRGN hCopy = ::CreateRectRgn(0, 0, 0, 0);
  ::CombineRgn(hCopy, m_hRegion ? m_hRegion : hCopy, nullptr, RGN_COPY);
  // The system owns hCopy once this succeeds, so it must be neither deleted nor used again.
  SetWindowRgn(hCopy, TRUE);
  return 0;
}

// Nothing is painted before the picture, which avoids a flash of background colour.
BOOL CSkinButton::OnEraseBkgnd(CDC*) { return FALSE; }

void CSkinButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  CSkinBitmap* pImage = m_pNormal;
  // Disabled wins over pressed and pressed over hover, so a hovered button that is held down shows
  // m_pPressed.
  if (lpDIS->itemState & ODS_DISABLED) pImage = m_pDisabled;
  else if (lpDIS->itemState & ODS_SELECTED) pImage = m_pPressed;
  else if (m_bHover) pImage = m_pHover;
  if (pImage) {
    CRect rc;
    GetClientRect(&rc);
    pImage->DrawClipped(CDC::FromHandle(lpDIS->hDC), rc, this);
  }
  m_bFirstDraw = FALSE;
}

LRESULT CSkinButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A quick second click is a second click, not a double click.
  if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
  return CButton::DefWindowProc(message, wParam, lParam);
}

BOOL CSkinButton::PreTranslateMessage(MSG* pMsg) {
  // Requested before each relay, so the tip needs no setup step at creation.
  CreateControlToolTip(m_toolTip, this);
  m_toolTip.RelayEvent(pMsg);
  return CButton::PreTranslateMessage(pMsg);
}

void CSkinButton::ShowHandCursor() {
  // Windows sends no WM_SETCURSOR while the mouse is captured, so the mouse handlers set the
  // cursor themselves.
  if (m_bHandCursor) ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
}

// Takes client coordinates. The capture keeps moves coming after the pointer has left the shape,
// and the first one outside ends the hover.
void CSkinButton::TrackHover(int x, int y) {
  if (HitTestRegion(x, y)) {
    // Tested before the early return below, so a capture lost during a hover is taken again on the
    // next move.
    if (CWnd::GetCapture() != this) {
      SetCapture();
      m_bCaptured = TRUE;
    }
    if (m_bHover) return;
    m_bHover = TRUE;
  } else {
    // Released only if still held here, so another window's capture is left alone.
    if (m_bCaptured && CWnd::GetCapture() == this) ::ReleaseCapture();
    m_bCaptured = FALSE;
    // Not hovered before either: the picture shown is already the right one, and painting at
    // once would paint everything else the window has pending too.
    if (!m_bHover) return;
    m_bHover = FALSE;
  }
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSkinButton::OnMouseMove(UINT nFlags, CPoint point) {
  ShowHandCursor();
  TrackHover(point.x, point.y);
  Default();
}

void CSkinButton::OnLButtonDown(UINT nFlags, CPoint point) {
  ShowHandCursor();
  Default();
}

void CSkinButton::OnLButtonUp(UINT nFlags, CPoint point) {
  ShowHandCursor();
  // Kept in a local because the members may no longer be usable after Default.
  HWND hWnd = m_hWnd;
  Default();
  // The click may have closed the dialog and this button with it.
  if (!::IsWindow(hWnd)) return;
  // Hover is dropped even if the pointer is still inside; the next move over the shape sets it
  // again.
  m_bHover = FALSE;
  if (CWnd::GetCapture() == this) ::ReleaseCapture();
  m_bCaptured = FALSE;
  Invalidate(FALSE);
}

void CSkinButton::EnableButton(BOOL bEnable) {
  EnableWindow(bEnable);
  m_bHover = FALSE;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSkinButton::ResetHover() {
  m_bHover = FALSE;
  if (m_bCaptured && CWnd::GetCapture() == this) ::ReleaseCapture();
  m_bCaptured = FALSE;
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSkinButton::SetToolTipText(const CString* pText, BOOL bActivate) {
  // Text set before the window exists is dropped, not kept for later.
  if (!pText || !m_hWnd) return;
  SetControlToolTipText(m_toolTip, this, *pText, bActivate);
}

BOOL CSkinButton::HitTestRegion(int x, int y) const {
  if (!m_hRegion) return FALSE;
  RECT box{};
  ::GetRgnBox(m_hRegion, &box);
  // Right and bottom edges are exclusive: a shape 60 wide accepts x from 0 to 59.
  if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) return FALSE;
  return ::PtInRegion(m_hRegion, x, y);
}

BOOL CSkinButton::RealizeImagePalette() {
  // The picture is only checked for being there; its palette is not touched.
  CSkinBitmap* pImage = IsWindowEnabled() ? m_pNormal : m_pDisabled;
  if (!pImage || !m_hWnd) return FALSE;
  // Palettes have no effect on a true-colour display; the button is repainted all the same.
  Invalidate(TRUE);
  return TRUE;
}
