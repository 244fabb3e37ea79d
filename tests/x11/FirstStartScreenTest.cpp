// A first start over a channel database whose indexes are in the old order, seen as the user
// sees it: the frame shows while the file is sorted, with the sort's line and a bar that moves in
// the frame itself; meanwhile its parts take no clicks and the frame can be dragged; the lists
// are there as the sort ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "database/ChannelDatabase.h"
#include "database/ClientDBManager.h"
#include "playback/PlayerControlViewer.h"
#include "shell/StationListCtrl.h"
#include "testing/ModalAnswers.h"
#include "shell/StationListPage.h"
#include "shell/StationListViewer.h"
#include "x11/ProgramScreen.h"

namespace {

// What the test sees while the file is sorted (from a timer that ticks meanwhile).
struct CSeenDuringSort {
  CQuovantaApp* app = nullptr;
  std::vector<CString> lines;
  std::vector<int> percents;
  bool progressInTheFrame = true;
  bool partTookInput = false;
  bool frameTookNoInput = false;
  bool dragged = false;
  CPoint dragFrom, movedTo;
  bool moved = false;
  qvtest::Picture shot;
} g_seen;

constexpr int kDragX = 40, kDragY = 30;

void WatchTheSort(HWND, UINT, UINT_PTR, DWORD) {
  auto* main = dynamic_cast<CMainDialog*>(g_seen.app->m_pMainWnd);
  CTabPagesViewer* frame = main ? main->m_pFrame : nullptr;
  CChannelDatabase* db = main && main->m_pDBManager ? main->m_pDBManager->m_pDatabase : nullptr;
  if (!frame || !frame->GetSafeHwnd() || !frame->IsWindowVisible() || !db || db->IsOpen()) return;
  CSkinLabel& label = frame->m_progressLabel;
  if (!label.GetSafeHwnd() || !frame->m_progressBar.GetSafeHwnd()) {
    g_seen.progressInTheFrame = false;
    return;
  }
  CRect frameRect, labelRect, barRect;
  frame->GetWindowRect(&frameRect);
  label.GetWindowRect(&labelRect);
  frame->m_progressBar.GetWindowRect(&barRect);
  if (label.GetParent() != frame || !label.IsWindowVisible() || !frame->m_progressBar.IsWindowVisible() ||
      !frameRect.PtInRect(labelRect.TopLeft()) || !frameRect.PtInRect(barRect.BottomRight()))
    g_seen.progressInTheFrame = false;
  if (g_seen.lines.empty() || g_seen.lines.back() != label.GetLabelText()) g_seen.lines.push_back(label.GetLabelText());
  const int percent = frame->m_progressBar.GetPos();
  if (g_seen.percents.empty() || g_seen.percents.back() != percent) g_seen.percents.push_back(percent);
  // Each part of the frame leads to the database.
  for (CWnd* part : std::vector<CWnd*>{frame->m_pStationTab, frame->m_pGameTab, frame->m_pPlayerTab,
                                       frame->m_pControlBar, frame->m_pStationPage, &frame->m_btnExit,
                                       &frame->m_btnMenu})
    if (part && part->GetSafeHwnd() && part->IsWindowEnabled()) g_seen.partTookInput = true;
  if (!frame->IsWindowEnabled()) g_seen.frameTookNoInput = true;
  if (g_seen.shot.IsNull() && percent > 0) g_seen.shot = qvtest::GrabScreen();
  if (!g_seen.dragged) {
    // The user drags the frame by its title band; the events come with the next passes.
    g_seen.dragged = true;
    g_seen.dragFrom = frameRect.TopLeft();
    const int x = frameRect.left + 300, y = frameRect.top + 12;
    std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " mousedown 1 mousemove " +
                 std::to_string(x + kDragX) + " " + std::to_string(y + kDragY) + " mouseup 1 >/dev/null 2>&1")
                    .c_str());
  } else if (frameRect.TopLeft() == g_seen.dragFrom + CSize(kDragX, kDragY)) {
    g_seen.moved = true;
    g_seen.movedTo = frameRect.TopLeft();
  }
}

class FirstStartScreenTest : public qvtest::ProgramScreenTest {
 protected:
  void SetUp() override {
    ProgramScreenTest::SetUp();
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  }
};

TEST_F(FirstStartScreenTest, TheSortsProgressShowsInTheFrameWhichMovesAndTheListsComeAsItEnds) {
  g_seen = CSeenDuringSort{};
  g_seen.app = &app;
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "timer host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  host.SetTimer(1, 20, WatchTheSort);
  // Enough stations for the sort to last a few of the timer's ticks.
  ASSERT_NO_FATAL_FAILURE(StartProgram(
      {"INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank, StatusCode) "
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
       "SELECT 'BIG' || i, 'Name ' || i, i MOD 15, 1, 0, 1, 0 FROM n",
       "PRAGMA user_version=0"}));
  host.KillTimer(1);
  host.DestroyWindow();

  ASSERT_FALSE(g_seen.percents.empty()) << "the frame was on the screen while the file was sorted";
  EXPECT_TRUE(g_seen.progressInTheFrame) << "the line and the bar are the frame's, inside it";
  EXPECT_EQ(g_seen.percents.front(), 0);
  EXPECT_TRUE(std::is_sorted(g_seen.percents.begin(), g_seen.percents.end()));
  EXPECT_GT(g_seen.percents.back(), 0) << "the bar moves as the sort goes";
  ASSERT_FALSE(g_seen.lines.empty());
  EXPECT_EQ(g_seen.lines.front(), CChannelDatabase::SortProgressText() + "  0%");
  EXPECT_FALSE(g_seen.partTookInput) << "no part of the frame takes a click before the database is open";
  EXPECT_FALSE(g_seen.frameTookNoInput) << "the frame itself takes its dragging";
  EXPECT_TRUE(g_seen.moved) << "the frame was dragged during the sort";
  if (!g_seen.shot.IsNull()) {
    EXPECT_TRUE(g_seen.shot.Save(Shot("first-start-sorting.png")));
  }

  // Then the progress is gone, the frame stays where the user put it, and its parts answer.
  EXPECT_EQ(startedAt, g_seen.movedTo);
  EXPECT_EQ(frame->m_progressLabel.GetSafeHwnd(), nullptr);
  EXPECT_EQ(frame->m_progressBar.GetSafeHwnd(), nullptr);
  ASSERT_TRUE(frame->m_pStationTab && frame->m_pStationTab->IsWindowEnabled());
  EXPECT_TRUE(frame->m_pControlBar->IsWindowEnabled());
  CRect tab;
  frame->m_pStationTab->GetWindowRect(&tab);
  std::system(("xdotool mousemove " + std::to_string(tab.CenterPoint().x) + " " + std::to_string(tab.CenterPoint().y) +
               " click 1 >/dev/null 2>&1")
                  .c_str());
  CStationListViewer* browser = frame->GetStationPage()->GetStationListViewer();
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(qvtest::PumpUntil([&] { return browser->m_pLeftList->GetItemCount() > 0; }, 10000))
      << "the Station tab clicked shows its list";
  EXPECT_TRUE(qvtest::PumpUntil([&] { return frame->m_pStationPage->m_countryList.GetCount() > 0; }, 10000));
  qvtest::Pump(300);
  EXPECT_TRUE(SaveFrame("first-start-sorted.png"));
}

}  // namespace
