/*
 * Hosts the QuickTime control inside a skinned dialog. DoDataExchange attaches m_player to the
 * dialog's control, OnInitDialog then applies the skin and sizes the control, and the remaining
 * playback members forward straight to m_player without keeping any state of their own.
 */
#include "playback/QTViewer.h"

#include "resource.h"
#include "skin/SkinBitmap.h"
#include "ui/DataExchange.h"

namespace {
constexpr int kControlWidth = 991;
constexpr int kControlHeight = 429;
}  // namespace

IMPLEMENT_DYNAMIC(CQTViewer, CSkinableDialog)

// Mouse presses and moves reach the base's dragging; everything else the default handling.
BEGIN_MESSAGE_MAP(CQTViewer, CSkinableDialog)
END_MESSAGE_MAP()

CQTViewer::CQTViewer(CWnd* pParent) : CSkinableDialog(IDD_QT_VIEWER, pParent) {}
CQTViewer::~CQTViewer() {}

void CQTViewer::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_QT_PLAYER, m_player);
}

BOOL CQTViewer::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_WMP_SKIN, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
  // The base's OnInitDialog has to run first, since the data exchange it triggers is what gives
  // m_player its window; without a window the placement is skipped.
  if (m_player.GetSafeHwnd()) m_player.MoveWindow(0, 0, kControlWidth, kControlHeight);
  return TRUE;
}

void CQTViewer::Play() { m_player.Play(); }
void CQTViewer::Start() { m_player.Play(); }
void CQTViewer::Stop() { m_player.Stop(); }
void CQTViewer::StopAndRewind() {
  m_player.Stop();
  m_player.Rewind();
}
long CQTViewer::GetTime() { return m_player.GetTime(); }
long CQTViewer::GetVolume() { return m_player.GetVolume(); }
void CQTViewer::SetTime(long lTime) { m_player.SetTime(lTime); }
void CQTViewer::SetVolume(long lVolume) { m_player.SetVolume(lVolume); }

void CQTViewer::MoveAndRedraw(int x, int y, int cx, int cy) {
  MoveWindow(x, y, cx, cy);
  // RDW_UPDATENOW paints before the call returns, instead of waiting for the next paint message.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}
