#include "skin/SkinableDialog.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "skin/SkinBitmap.h"
#include "system/Module.h"
#include "ui/Cursor.h"
#include "ui/PaintDC.h"

IMPLEMENT_DYNAMIC(CSkinableDialog, CDialog)

namespace {

// Skins loaded and cut on a thread of their own, each handed to one dialog.
struct CPreparedSkin {
  UINT nID = 0;
  COLORREF crKey = 0;
  COLORREF crTolerance = 0;
  HBITMAP hBitmap = nullptr;
  HRGN hRgn = nullptr;
  bool bPrepared = false;
  bool bTaken = false;
};

void FreeHandles(const CPreparedSkin& skin) {
  if (skin.hBitmap) ::DeleteObject(skin.hBitmap);
  if (skin.hRgn) ::DeleteObject(skin.hRgn);
}

struct CSkinsAhead {
  std::mutex mutex;
  std::condition_variable prepared;
  std::deque<CPreparedSkin> skins;  // in the order they are prepared
  size_t nNext = 0;                 // the next one the thread prepares
  bool bRunning = false;
  std::thread thread;
  // The thread prepares nothing more; returns once it has finished the picture under way.
  void Stop() {
    std::thread running;
    {
      std::lock_guard<std::mutex> lock(mutex);
      nNext = skins.size();
      running = std::move(thread);
    }
    if (running.joinable()) running.join();
  }
  // What nobody took is left to the end of the process: the objects' table may be gone by now.
  ~CSkinsAhead() { Stop(); }
} g_skinsAhead;

// The region of a skin already cut, kept by the thread for the next skins of the same picture and
// colours (the frame's pages share their background).
struct CCutRegion {
  UINT nID;
  COLORREF crKey, crTolerance;
  HRGN hRgn;
};

HRGN CopyOfRegion(HRGN hRgn) {
  HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
  if (copy && ::CombineRgn(copy, hRgn, nullptr, RGN_COPY) == ERROR) {
    ::DeleteObject(copy);
    copy = nullptr;
  }
  return copy;
}

HRGN RegionOf(HBITMAP hbm, UINT nID, COLORREF crKey, COLORREF crTolerance, std::vector<CCutRegion>& cut) {
  for (const CCutRegion& c : cut)
    if (c.nID == nID && c.crKey == crKey && c.crTolerance == crTolerance) return CopyOfRegion(c.hRgn);
  HRGN hRgn = BitmapToRegion(hbm, crKey, crTolerance);
  if (hRgn)
    if (HRGN kept = CopyOfRegion(hRgn)) cut.push_back({nID, crKey, crTolerance, kept});
  return hRgn;
}

void PrepareSkins() {
  CSkinsAhead& ahead = g_skinsAhead;
  HINSTANCE hInst = AfxGetInstanceHandle();
  std::vector<CCutRegion> cut;
  std::unique_lock<std::mutex> lock(ahead.mutex);
  while (ahead.nNext < ahead.skins.size()) {
    CPreparedSkin& skin = ahead.skins[ahead.nNext++];  // a deque keeps its elements where they are
    const UINT nID = skin.nID;
    const COLORREF crKey = skin.crKey, crTolerance = skin.crTolerance;
    lock.unlock();
    HBITMAP hbm = (HBITMAP)::LoadImageA(hInst, MAKEINTRESOURCE(nID), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    HRGN hRgn = hbm ? RegionOf(hbm, nID, crKey, crTolerance, cut) : nullptr;
    lock.lock();
    skin.hBitmap = hbm;
    skin.hRgn = hRgn;
    skin.bPrepared = true;
    ahead.prepared.notify_all();
  }
  ahead.bRunning = false;
  for (const CCutRegion& c : cut) ::DeleteObject(c.hRgn);
}

}  // namespace

void CSkinableDialog::PrepareSkinsAhead(const UINT* pBitmapIDs, int nCount, COLORREF crKey, COLORREF crTolerance) {
  CSkinsAhead& ahead = g_skinsAhead;
  std::unique_lock<std::mutex> lock(ahead.mutex);
  for (int i = 0; i < nCount; ++i) ahead.skins.push_back({pBitmapIDs[i], crKey, crTolerance});
  if (ahead.bRunning) return;  // the running thread goes on with these
  ahead.bRunning = true;
  // A thread that has ended is joined before the next one starts; it no longer needs the lock.
  std::thread ended = std::move(ahead.thread);
  ahead.thread = std::thread(PrepareSkins);
  lock.unlock();
  if (ended.joinable()) ended.join();
}

void CSkinableDialog::EndSkinsAhead() {
  CSkinsAhead& ahead = g_skinsAhead;
  ahead.Stop();
  std::lock_guard<std::mutex> lock(ahead.mutex);
  for (const CPreparedSkin& skin : ahead.skins)
    if (!skin.bTaken) FreeHandles(skin);
  ahead.skins.clear();
  ahead.nNext = 0;
}

BOOL CSkinableDialog::TakePreparedSkin(UINT nBitmapID, COLORREF crKey, COLORREF crTolerance, HBITMAP* phBitmap,
                                       HRGN* phRgn) {
  CSkinsAhead& ahead = g_skinsAhead;
  std::unique_lock<std::mutex> lock(ahead.mutex);
  for (CPreparedSkin& skin : ahead.skins) {
    if (skin.bTaken || skin.nID != nBitmapID || skin.crKey != crKey || skin.crTolerance != crTolerance) continue;
    ahead.prepared.wait(lock, [&] { return skin.bPrepared; });
    skin.bTaken = true;
    *phBitmap = skin.hBitmap;
    *phRgn = skin.hRgn;
    // A picture the thread could not load is loaded here, and fails here, as without it.
    if (skin.hBitmap && skin.hRgn) return TRUE;
    FreeHandles(skin);
    return FALSE;
  }
  return FALSE;
}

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
  return ApplySkinRegion(hBitmap, hBitmap ? BitmapToRegion(hBitmap, crKey, crTolerance) : nullptr, cx, cy);
}

BOOL CSkinableDialog::ApplySkinRegion(HBITMAP hBitmap, HRGN hRgn, int cx, int cy) {
  m_hSkinBitmap = hBitmap;
  if (!hBitmap) {
    if (hRgn) ::DeleteObject(hRgn);
    return FALSE;
  }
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
  return SetResourceSkin(nBitmapID, crKey, crTolerance, -1, -1);
}

BOOL CSkinableDialog::SetSkinSized(int cx, int cy, const UINT& nBitmapID, COLORREF crKey) {
  return SetResourceSkin(nBitmapID, crKey, SKIN_COLOR_TOLERANCE, cx, cy);
}

BOOL CSkinableDialog::SetResourceSkin(UINT nBitmapID, COLORREF crKey, COLORREF crTolerance, int cx, int cy) {
  delete m_pSkinBitmap;
  m_pSkinBitmap = new CSkinBitmap;
  m_hSkinBitmap = nullptr;
  HBITMAP hbm = nullptr;
  HRGN hRgn = nullptr;
  if (TakePreparedSkin(nBitmapID, crKey, crTolerance, &hbm, &hRgn))
    return ApplySkinRegion(m_pSkinBitmap->AdoptResourceBitmap(nBitmapID, hbm), hRgn, cx, cy);
  return ApplySkin(m_pSkinBitmap->LoadFromResource(nBitmapID), crKey, crTolerance, cx, cy);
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
