/*
 * Builds a skinned page from a header picture and a child station browser, and puts off the first
 * loading of stations until the page is shown. OnInitDialog makes the browser through the virtual
 * NewBrowser and then creates its window. Until that window exists, OnShowWindow leaves
 * m_bFirstShow set, so a later show tries again.
 */
#include "shell/GameListPage.h"

#include "foundation/FreeHelpers.h"
#include "resource.h"
#include "skin/SkinBitmap.h"
#include "ui/DataExchange.h"
#include "ui/MessageBox.h"

namespace {

constexpr int kBrowserX = 1, kBrowserY = 50, kBrowserWidth = 990, kBrowserHeight = 387;
constexpr int kHeaderX = 10, kHeaderY = 3, kHeaderWidth = 404, kHeaderHeight = 33;

}  // namespace

IMPLEMENT_DYNAMIC(CGameListPage, CSkinableDialog)

BEGIN_MESSAGE_MAP(CGameListPage, CSkinableDialog)
  ON_WM_SHOWWINDOW()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CGameListPage::CGameListPage(CWnd* pParent)
    : CSkinableDialog(IDD_LIST_PAGE, pParent), m_pBrowser(nullptr), m_bFirstShow(TRUE) {}

CGameListPage::~CGameListPage() {
  if (m_pBrowser) {
    // The window goes first, while the object that handles its messages still exists.
    if (m_pBrowser->GetSafeHwnd()) m_pBrowser->DestroyWindow();
    delete m_pBrowser;
  }
}

void CGameListPage::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_GENRE_PICTURE, m_header);
}

CStationListViewer* CGameListPage::NewBrowser() { return new CStationListViewer(this); }

BOOL CGameListPage::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_LIST_PAGE, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);

  m_pBrowser = NewBrowser();
  // On failure the object stays without a window, so code that uses m_pBrowser must test the
  // handle as well as the pointer.
  if (!m_pBrowser->Create(IDD_STATION_LIST_VIEWER, this)) {
    ::MessageBox(GetSafeHwnd(), LoadText(IDS_STATION_PAGE_FAILED), LoadText(IDS_ALERT_CAPTION), MB_OK);
  } else {
    m_pBrowser->MoveWindow(kBrowserX, kBrowserY, kBrowserWidth, kBrowserHeight);
    m_pBrowser->ShowWindow(SW_SHOWNORMAL);
  }

  if (m_headerBitmap.LoadBitmap(IDB_GAME_HEADER))
    m_header.SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_headerBitmap.GetSafeHandle()));
  // Placed after the picture is set, because a static control can resize itself to a new image.
  m_header.SetWindowPos(nullptr, kHeaderX, kHeaderY, kHeaderWidth, kHeaderHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
  return TRUE;
}

void CGameListPage::OnShowWindow(BOOL bShow, UINT nStatus) {
  CSkinableDialog::OnShowWindow(bShow, nStatus);
  if (!bShow || !m_bFirstShow) return;
  // A browser without its window has no lists to fill.
  if (!m_pBrowser || !m_pBrowser->GetSafeHwnd()) return;
  // Cleared before the load, so a show that arrives during it does not start a second one.
  m_bFirstShow = FALSE;
  m_pBrowser->LoadStations(4, GAME_GENRE_ID, "", 1, 0, "");
}

void CGameListPage::OnMouseMove(UINT nFlags, CPoint point) {}

void CGameListPage::OnLButtonDown(UINT nFlags, CPoint point) {}
