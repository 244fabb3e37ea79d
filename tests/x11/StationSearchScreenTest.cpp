// A station search of the real program on a real X server while the catalogue's folded names are
// still read (held, as the reading of a large catalogue lasts): the browser says "Searching..."
// below its list, on the screen before the search runs, and takes the line away when it ends; a
// search answered from the names read shows no such line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ClientDBManager.h"
#include "database/ChannelDatabase.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/StationListPage.h"
#include "shell/StationListViewer.h"
#include "shell/TabPagesViewer.h"
#include "testing/DatabaseCheck.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "x11/ProgramScreen.h"

namespace {

// A browser of the station page that notes, as each of its statements is opened, whether the
// searching line was shown and how much of it the screen showed then.
class CProbeViewer : public CStationListViewer {
 public:
  struct Seen {
    bool shown = false;
    std::string text;
    int changed = 0;  // pixels of the line's place that differ from the screen before the search
  };
  std::vector<Seen> seen;
  qvtest::Picture before;

 protected:
  CStationRecordset* OpenStatement(CClientDBManager* pManager, const CString& strStatement) override {
    CRect rc;
    m_lblSearching.GetWindowRect(&rc);
    Seen now;
    now.shown = m_lblSearching.IsWindowVisible();
    now.text = m_lblSearching.GetLabelText().str();
    now.changed = qvtest::GrabScreen()
                      .Copy(rc.left, rc.top, rc.Width(), rc.Height())
                      .CountChanged(before.Copy(rc.left, rc.top, rc.Width(), rc.Height()));
    seen.push_back(now);
    return CStationListViewer::OpenStatement(pManager, strStatement);
  }
};

class StationSearchScreen : public qvtest::ProgramScreenTest {};

TEST_F(StationSearchScreen, ASearchWhileTheNamesAreReadSaysSoOnTheScreenBeforeItRuns) {
  CProbeViewer probe;
  const CString search = CTabPagesViewer::BuildStationSearch("HLS test");
  {
    qvtest::FoldedReadingHeld held;
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_TRUE(held.Reached());
    CStationListPage* page = frame->GetStationPage();
    ASSERT_NE(page, nullptr);
    frame->SelectTab(IDC_TAB_STATION);
    // In the place of the page's own browser.
    page->GetStationListViewer()->ShowWindow(SW_HIDE);
    ASSERT_TRUE(probe.Create(IDD_STATION_LIST_VIEWER, page));
    probe.ShowWindow(SW_SHOW);
    qvtest::Pump(300);
    probe.before = qvtest::GrabScreen();
    EXPECT_FALSE(probe.m_lblSearching.IsWindowVisible());

    EXPECT_TRUE(probe.LoadStations(7, search, "Search Result", 1, 0, ""));
    EXPECT_EQ(probe.GetTotalItemCount(), 2) << "the two open movie streams";
    ASSERT_EQ(probe.seen.size(), 1u);
    EXPECT_TRUE(probe.seen[0].shown);
    EXPECT_EQ(probe.seen[0].text, "Searching...");
    EXPECT_GT(probe.seen[0].changed, 20) << "the line is on the screen before the search runs";
    EXPECT_FALSE(probe.m_lblSearching.IsWindowVisible()) << "and goes when it ends";
  }
  double ms = 0, cpuMs = 0;
  ASSERT_TRUE(qvtest::WaitForFoldedTextAhead(*main->GetDBManager()->m_pDatabase, ms, cpuMs));
  EXPECT_TRUE(probe.LoadStations(7, search, "Search Result", 1, 0, ""));
  EXPECT_EQ(probe.GetTotalItemCount(), 2);
  ASSERT_EQ(probe.seen.size(), 2u);
  EXPECT_FALSE(probe.seen[1].shown) << "a search answered from the names read shows no line";
  probe.DestroyWindow();
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

}  // namespace
