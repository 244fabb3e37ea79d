/*
 * Slides a small topmost window in and out above the bottom edge of the screen without activating
 * it. Show picks a direction and arms a timer; each tick goes through OnTimer to SlideStep, which
 * moves the window until it meets its target, then stops the timer and records the new state. Two
 * flags guard this: m_bSliding bars a second slide during the first, and m_bDisplayed takes its
 * new value once a slide is complete.
 */
#include "skin/MessageDlg.h"

#include "foundation/ScreenHelpers.h"
#include "resource.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinButton.h"

namespace {
constexpr UINT_PTR kSlideTimer = 1;
constexpr UINT kSlideInterval = 1;  // ms between steps
}  // namespace

IMPLEMENT_DYNAMIC(CMessageDlg, CSkinableDialog)

BEGIN_MESSAGE_MAP(CMessageDlg, CSkinableDialog)
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CMessageDlg::CMessageDlg(CWnd* pParent) : CSkinableDialog(IDD_MESSAGE_PAGE, pParent) {}

CMessageDlg::~CMessageDlg() { delete m_pCloseButton; }

void CMessageDlg::ComputePositions() {
  int width = 0, height = 0;
  GetScreenResolution(width, height);
  // On a 1024 x 768 screen both points get x = 1024 - 250 - 22 = 752, and y runs between 737 and
  // 577: 160 pixels, or 80 steps.
  const int x = width - kWidth - kRightMargin;
  m_ptStart = CPoint(x, height - kBottomMargin);
  m_ptEnd = CPoint(x, height - kHeight - kBottomMargin);
}

BOOL CMessageDlg::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_MESSAGE_PAGE_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  if (m_htmlCtrl.CreateFromStatic(IDC_MESSAGE_PAGE, this)) m_htmlCtrl.MoveWindow(4, 33, 242, 124);
  m_pCloseButton = new CSkinButton();
  if (m_pCloseButton->CreateFromResources("", WS_CHILD | WS_VISIBLE, IDB_TITLE_CLOSE, IDB_TITLE_CLOSE_HOVER,
                                          IDB_TITLE_CLOSE_PRESSED, IDB_TITLE_CLOSE, SKIN_TRANSPARENT_COLOR, this,
                                          IDC_MESSAGE_PAGE_CLOSE, SKIN_COLOR_TOLERANCE))
    m_pCloseButton->SetWindowPos(nullptr, 218, 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ComputePositions();
  m_bDisplayed = FALSE;
  m_bSliding = FALSE;
  ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CMessageDlg::Show(BOOL bShow) {
  ComputePositions();
  if (m_bSliding || (bShow ? m_bDisplayed : !m_bDisplayed)) return FALSE;
  m_bSliding = TRUE;
  m_bShowing = bShow;
  if (bShow) {
    m_nSlideY = m_ptStart.y;
    SetWindowPos(&wndTopMost, m_ptStart.x, m_ptStart.y, kWidth, kHeight, SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNOACTIVATE);
  } else {
    m_nSlideY = m_ptEnd.y;
  }
  SetTimer(kSlideTimer, kSlideInterval, nullptr);
  Invalidate();
  return TRUE;
}

void CMessageDlg::SlideStep() {
  const int target = m_bShowing ? m_ptEnd.y : m_ptStart.y;
  // Clamped to the target, so the equality test below is met even when the distance is no multiple
  // of kStep.
  m_nSlideY = m_bShowing ? std::max(target, m_nSlideY - kStep) : std::min(target, m_nSlideY + kStep);
  SetWindowPos(nullptr, m_ptStart.x, m_nSlideY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_nSlideY != target) return;
  KillTimer(kSlideTimer);
  if (!m_bShowing) ShowWindow(SW_HIDE);
  m_bDisplayed = m_bShowing;
  m_bSliding = FALSE;
}

void CMessageDlg::OnTimer(UINT_PTR nIDEvent) {
  // KillTimer leaves a WM_TIMER that is already queued, so the flag drops a tick that arrives
  // after the last step.
  if (nIDEvent == kSlideTimer && m_bSliding) SlideStep();
}

BOOL CMessageDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_MESSAGE_PAGE_CLOSE) ShowWindow(SW_HIDE);
  return TRUE;
}
