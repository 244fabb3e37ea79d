#include "skin/SkinableDialog.h"

#include "skin/SkinBitmap.h"
#include "ui/Cursor.h"
#include "ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CSkinableDialog, CDialog)

BEGIN_MESSAGE_MAP(CSkinableDialog, CDialog)
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSkinableDialog::CSkinableDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd),
      m_pSkinBitmap(nullptr),
      m_hSkinBitmap(nullptr),
      m_bDragging(FALSE),
      m_nAnchorX(0),
      m_nAnchorY(0),
      m_hCursor(nullptr),
      m_hWindowRgn(nullptr) {}

CSkinableDialog::~CSkinableDialog() {
  // The skin object deletes its bitmap; the handle is only an alias of it. The cursor is one
  // the caller handed over (a stock cursor is never freed by DestroyCursor).
  delete m_pSkinBitmap;
  m_pSkinBitmap = nullptr;
  m_hSkinBitmap = nullptr;
  if (m_hCursor) ::DestroyCursor(m_hCursor);
  m_hCursor = nullptr;
}

void CSkinableDialog::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CSkinableDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

BOOL CSkinableDialog::ApplySkin(HBITMAP hBitmap, COLORREF crKey, COLORREF crTolerance, int cx, int cy) {
  m_hSkinBitmap = hBitmap;
  if (!hBitmap) return FALSE;
  HRGN hRgn = BitmapToRegion(hBitmap, crKey, crTolerance);
  if (!hRgn) return FALSE;
  m_hWindowRgn = hRgn;
  if (cx < 0) {
    RECT box{};
    ::GetRgnBox(hRgn, &box);
    cx = box.right - box.left;
    cy = box.bottom - box.top;
  }
  SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);
  SetWindowRgn(hRgn, TRUE);
  return TRUE;
}

BOOL CSkinableDialog::SetSkin(const UINT& nBitmapID, COLORREF crKey, COLORREF crTolerance) {
  delete m_pSkinBitmap;
  m_pSkinBitmap = new CSkinBitmap;
  m_hSkinBitmap = nullptr;
  return ApplySkin(m_pSkinBitmap->LoadFromResource(nBitmapID), crKey, crTolerance, -1, -1);
}

BOOL CSkinableDialog::SetSkinSized(int cx, int cy, const UINT& nBitmapID, COLORREF crKey) {
  delete m_pSkinBitmap;
  m_pSkinBitmap = new CSkinBitmap;
  m_hSkinBitmap = nullptr;
  return ApplySkin(m_pSkinBitmap->LoadFromResource(nBitmapID), crKey, SKIN_COLOR_TOLERANCE, cx, cy);
}

BOOL CSkinableDialog::SetSkinFromFile(LPCTSTR lpszPath, COLORREF crKey, COLORREF crTolerance) {
  delete m_pSkinBitmap;
  m_pSkinBitmap = new CSkinBitmap;
  m_hSkinBitmap = nullptr;
  return ApplySkin(m_pSkinBitmap->LoadFromFile(lpszPath), crKey, crTolerance, -1, -1);
}

void CSkinableDialog::SetSkinCursor(HCURSOR hCursor) { m_hCursor = hCursor; }

void CSkinableDialog::DrawRegionOutline(int x, int y) {
  if (!m_drawDC.GetSafeHdc()) return;
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 0, 0);
  if (GetWindowRgn((HRGN)rgn.GetSafeHandle()) == ERROR) return;
  rgn.OffsetRgn(x - m_nAnchorX, y - m_nAnchorY);
  int oldRop = m_drawDC.SetROP2(R2_NOT);
  CBrush brush;
  brush.CreateSolidBrush(RGB(0, 0, 0));
  m_drawDC.FrameRgn(&rgn, &brush, 3, 3);
  m_drawDC.SetROP2(oldRop);
}

BOOL CSkinableDialog::RealizeSkinPalette() {
  if (!m_pSkinBitmap) return FALSE;
  CDC* pDC = GetDC();
  if (!pDC) return FALSE;
  // Palettes change nothing on a true-colour display; the window is repainted all the same.
  ReleaseDC(pDC);
  Invalidate(TRUE);
  return TRUE;
}

void CSkinableDialog::OnPaint() {
  CPaintDC dc(this);
  if (m_pSkinBitmap) m_pSkinBitmap->Draw(&dc, 0, 0);
}

void CSkinableDialog::OnLButtonDown(UINT nFlags, CPoint point) {
  m_nAnchorX = point.x;
  m_nAnchorY = point.y;
  m_bDragging = TRUE;
  SetCapture();
}

void CSkinableDialog::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_hCursor) ::SetCursor(m_hCursor);
  if (m_bDragging) {
    CRect rc;
    GetWindowRect(&rc);
    SetWindowPos(nullptr, rc.left + point.x - m_nAnchorX, rc.top + point.y - m_nAnchorY, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    return;
  }
  Default();
}

void CSkinableDialog::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bDragging) {
    m_bDragging = FALSE;
    ::ReleaseCapture();
    return;
  }
  Default();
}
