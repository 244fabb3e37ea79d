/*
 * Runs the program's main dialog inside the test process and looks at it through pictures of the X
 * screen. StartProgram prepares a fresh database and settings, creates the dialog, waits for its
 * frame and moves that to a fixed place, which SaveFrame relies on. The other helpers turn list
 * rows into screen points or compare successive grabs to detect motion. TearDown undoes this in
 * reverse, also after a start that failed halfway.
 */
#include "x11/ProgramScreen.h"

#include <cstdlib>
#include <filesystem>

#include "ChannelDatabasePlacement.h"
#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "helpers/FixtureDatabase.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListPage.h"
#include "shell/StationListViewer.h"
#include "system/SpecialFolders.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"

namespace qvtest {

std::string ProgramScreenTest::DatabasePath() {
  return AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll";
}

void ProgramScreenTest::StartProgram(const std::vector<std::string>& statements) {
  ASSERT_NE(PlatformName(), "offscreen");
  ResetUiState();
  ModalAnswers::Reset();
  unsetenv("QUOVANTERO_DB_PASSWORD");
  // Placed afresh as an installation places it, with the local clips beside it.
  std::filesystem::remove(DatabasePath());
  std::string error;
  ASSERT_TRUE(PlaceChannelDatabase(QV_BINARY_DIR, AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str(), &error)) << error;
  // The rows go in before the dialog is created, so the program starts with them already in its
  // database.
  if (!statements.empty()) RunOnDatabase(DatabasePath(), statements, GetDatabasePassword().str());
  CAppSettings().SetFirstRun(FALSE);
  app.m_pszAppName = "Quovantero";
  ASSERT_TRUE(app.CreateMainDialog(1));
  main = dynamic_cast<CMainDialog*>(app.m_pMainWnd);
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return main->IsFrameVisible() != FALSE; }, 20000));
  frame = main->m_pFrame;
  CRect placed;
  frame->GetWindowRect(&placed);
  // Read before the move below, which overwrites the start-up position.
  startedAt = placed.TopLeft();
  frame->SetWindowPos(nullptr, kX, kY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  std::filesystem::create_directories(QV_BINARY_DIR "/screenshots");
}

bool ProgramScreenTest::SaveFrame(const std::string& file) {
  // A margin of 10 pixels on each side: the grab starts at 30, 90 and spans 1020 x 620 around a
  // frame of 1000 x 600 at 40, 100.
  return GrabScreen().Copy(kX - 10, kY - 10, 1020, 620).Save(Shot(file));
}

bool ProgramScreenTest::StationRowOnScreen(const char* sn, CPoint* pPoint) {
  CStationListCtrl* list = frame->GetStationPage()->GetStationListViewer()->m_pLeftList;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    if (list->GetItemText(row, 0).CompareNoCase(sn) != 0) continue;
    CRect rc;
    if (!list->GetItemRect(row, &rc, LVIR_BOUNDS)) return false;
    // The item rectangle is in the list's client coordinates, while a click needs screen ones. A
    // row from y 200 to 220 then gives a point at y 210.
    list->ClientToScreen(&rc);
    *pPoint = CPoint(rc.left + 60, (rc.top + rc.bottom) / 2);
    return true;
  }
  return false;
}

Picture ProgramScreenTest::GrabWindow(CWnd* pWnd) {
  CRect rc;
  pWnd->GetWindowRect(&rc);
  return GrabScreen().Copy(rc.left, rc.top, rc.Width(), rc.Height());
}

bool ProgramScreenTest::PictureMoves(CWnd* pWnd, const Picture& first) {
  return PumpUntil([&] { return first.CountChanged(GrabWindow(pWnd)) > 200; }, 5000);
}

bool PictureKeepsMoving(const CRect& r) {
  auto grab = [&] { return GrabScreen().Copy(r.left, r.top, r.Width(), r.Height()); };
  Picture last = grab();
  for (int change = 0; change < 3; ++change) {
    Picture now;
    // The grab that passes the test is kept in now and becomes the next baseline, so each round
    // needs a further change.
    if (!PumpUntil([&] { return last.CountChanged(now = grab()) > 200; }, 3000)) return false;
    last = now;
  }
  return true;
}

bool HasXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

int Xdotool(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

void ProgramScreenTest::TearDown() {
  // The frame is still null when the start failed before the dialog showed it.
  if (frame && frame->GetControlBar()) frame->GetControlBar()->StopMedia();
  app.ExitInstance();
  ResetUiState();
  DataRootTest::TearDown();
}

void RtspProgramScreenTest::SetUp() {
  DataRootTest::SetUp();
  ASSERT_GT(rtsp.Port(), 0) << "the RTSP test server did not start";
  // A fatal failure leaves only StartProgram itself; without this check the next line would use a
  // null frame.
  ASSERT_NO_FATAL_FAILURE(StartProgram({RtspStationRow(kRtspSN, rtsp.Url())}));
  bar = frame->GetControlBar();
  screen = frame->m_pPlayerScreen;
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(screen, nullptr);
  Pump(300);
}

}  // namespace qvtest
