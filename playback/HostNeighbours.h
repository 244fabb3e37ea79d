// What the media hosts reach through the application's main window: the main dialog, its frame
// and the frame's control bar, player screen and station page; each NULL while it is missing.
#pragma once

#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "shell/MainDialog.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"
#include "ui/WinApp.h"

namespace qvhost {

inline CString LoadText(UINT nID) {
  CString s;
  s.LoadString(nID);
  return s;
}

inline CMainDialog* MainDialog() { return dynamic_cast<CMainDialog*>(AfxGetMainWnd()); }

inline CTabPagesViewer* Frame() {
  CMainDialog* main = MainDialog();
  return main ? main->m_pFrame : nullptr;
}

inline CPlayerControlViewer* ControlBar() {
  CTabPagesViewer* frame = Frame();
  return frame ? frame->m_pControlBar : nullptr;
}

inline CPlayerScreenViewer* PlayerScreen() {
  CTabPagesViewer* frame = Frame();
  return frame ? frame->m_pPlayerScreen : nullptr;
}

inline CStationListPage* StationPage() {
  CTabPagesViewer* frame = Frame();
  return frame ? frame->m_pStationPage : nullptr;
}

}  // namespace qvhost
