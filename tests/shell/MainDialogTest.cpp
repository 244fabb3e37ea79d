// The main dialog's start-up and end on the real window system and a real channel database:
// the checkpoints in their order, the report of a start that died, the end after a failed
// start-up, the exit-time update, and the queue of hand-overs that came during the start-up.
#include <gtest/gtest.h>
#include <unistd.h>


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dao/Dao.h"
#include "database/ChannelDatabase.h"
#include "database/ClientDBManager.h"
#include "foundation/AppSettings.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"
#include "playback/PlayerControlViewer.h"
#include "shell/ShellTestSupport.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"
#include "shell/TrayIconWnd.h"
#include "testing/ModalAnswers.h"
#include "testing/ProcessTree.h"
#include "testing/TestSupport.h"
#include "testing/TrayHostSeam.h"
#include "testing/ScreenTesting.h"

namespace {

using qvtest::ModalAnswers;

// Each test starts the program through app.CreateMainDialog or app.Run and then compares what it
// left: recorded checkpoints, boxes kept by ModalAnswers, tray calls, windows and the station
// table. The database file is prepared first, because the start-up opens it. CreateMainDialog
// returns with work still waiting for a tick or a paint, so several tests check that something is
// absent and then let PumpUntil bring it about. StoredCheckpoint loads the settings into a new
// object, so it gives the code that was saved and not one held by a running dialog.
int StoredCheckpoint() {
  CAppSettings settings;
  settings.LoadAll();
  return settings.load_program_steps;
}

// Drops codes 11901 to 11905, both ends included, and keeps the rest in order: {8, 11901, 11,
// 11905, 121} becomes {8, 11, 121}.
std::vector<int> WithoutUpdaterSteps(const std::vector<int>& codes) {
  std::vector<int> out;
  for (int c : codes)
    if (c < 11901 || c > 11905) out.push_back(c);
  return out;
}

// Reads the table over a connection of its own, shared and read-only, so looking changes nothing.
// The order by StationSN fixes which station each position stands for, and the result can be
// compared with a plain list.
std::vector<long> Ranks() {
  std::vector<long> ranks;
  CDaoDatabase db;
  db.Open(qvtest::StartupDatabasePath().c_str(), FALSE, TRUE, CString(";PWD=") + qvtest::kFixturePassword);
  CDaoRecordset rs(&db);
  rs.Open(dbOpenDynaset, "SELECT QualityRank FROM Station ORDER BY StationSN", 0);
  while (!rs.IsEOF()) {
    ranks.push_back(rs.GetFieldValue("QualityRank").AsLong());
    rs.MoveNext();
  }
  rs.Close();
  db.Close();
  return ranks;
}

class MainDialogTest : public qvtest::ProgramTest {};

TEST_F(MainDialogTest, TheStartUpWritesItsCheckpointsInTheirOrder) {
  struct Case {
    const char* what;
    bool database;
    std::vector<int> expected;
    bool startupFailed;
  };
  // Both runs end in 0, so a stored 0 says that the start-up came to an end, not that it worked.
  // Without the file the codes stop after 7, and m_bStartupFailed tells the two apart.
  const Case cases[] = {
      {"a clean start", true, {6, 7, 8, 11, 121, 122, 15, 0}, false},
      {"no database", false, {6, 7, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ResetPlatformState();
    if (c.database)
      qvtest::MakeStartupDatabase();
    else
      std::remove(qvtest::StartupDatabasePath().c_str());
    // Forgets the boxes of the case before, so the search for a start-up report below sees this
    // case alone.
    ModalAnswers::Reset();
    ASSERT_TRUE(app.CreateMainDialog(1)) << "the start-up finished, also when it failed inside";
    ASSERT_NE(app.last, nullptr);
    EXPECT_EQ(WithoutUpdaterSteps(app.last->checkpoints), c.expected);
    EXPECT_EQ(app.last->m_bStartupFailed, c.startupFailed);
    EXPECT_EQ(StoredCheckpoint(), 0);
    // The previous start ended cleanly, so no start-up report was shown.
    for (const auto& q : ModalAnswers::Asked()) EXPECT_EQ(q.text.find("previous start-up"), std::string::npos);
    StopProgram();
  }
}

TEST_F(MainDialogTest, AStartThatDiedIsReportedWithItsCodeAtTheNextStart) {
  struct Case {
    int left;
    bool reported;
  };
  // The 10 shows that a code other than 0 is not enough for a report. For 8 the text has to end in
  // "Error Code: 8 !".
  for (const Case& c : {Case{0, false}, Case{10, false}, Case{8, true}, Case{11903, true}, Case{125, true}}) {
    SCOPED_TRACE(c.left);
    qvtest::MakeStartupDatabase();
    // Stored before the dialog is made, this stands for an earlier start that got as far as the
    // code and never wrote its 0.
    CAppSettings().SetLoadProgramSteps(c.left);
    ModalAnswers::Reset();
    ModalAnswers::Answer(IDOK);
    ASSERT_TRUE(app.CreateMainDialog(1));
    std::string expected = "Quovantero encountered a problem during the previous start-up. Error Code: " +
                           std::to_string(c.left) + " !";
    // Counts exact matches of the text, so other boxes of the start-up do not disturb the result,
    // and a report shown twice would fail too.
    int shown = 0;
    for (const auto& q : ModalAnswers::Asked())
      if (q.text == expected) ++shown;
    EXPECT_EQ(shown, c.reported ? 1 : 0);
    EXPECT_EQ(StoredCheckpoint(), 0) << "the start-up that followed completed";
    StopProgram();
  }
}

// A channel database that cannot be opened, each way it can fail.
enum class BadDatabase { Missing, Damaged, OtherPassword };

class FailedDatabaseStartTest : public qvtest::ProgramTest, public testing::WithParamInterface<BadDatabase> {};

// Missing needs no branch of its own, as the file has just been removed; the other two values put
// a file back. All three must end alike: the failure is noted inside CreateMainDialog, and the
// quit comes later from the message loop.
TEST_P(FailedDatabaseStartTest, EndsTheProgramOnTheFirstStartupTick) {
  // The lookups cannot be read.
  std::remove(qvtest::StartupDatabasePath().c_str());
  if (GetParam() == BadDatabase::Damaged) qvtest::WriteFile(qvtest::StartupDatabasePath(), std::string(8192, '\x5a'));
  if (GetParam() == BadDatabase::OtherPassword) {
    qvtest::MakeStartupDatabase();
    // The file itself is good here. Only the password the program takes from the environment
    // differs, so the open fails on that and not on the contents.
    setenv("QUOVANTERO_DB_PASSWORD", "another password", 1);
  }
  // Taken before the dialog is made, because the start-up timer is set during that call; the time
  // measured covers the call and the pumping after it.
  auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(app.CreateMainDialog(1));
  qvtest::CRecordingMainDialog* dialog = app.last;
  EXPECT_TRUE(dialog->m_bStartupFailed);
  EXPECT_TRUE(dialog->m_bTrayIconAdded) << "the icon comes also after a failed start-up";
  int programBoxes = 0;
  // Both the kind and the class must match, so a box of another sort that the failure brings up is
  // not counted.
  for (const auto& q : ModalAnswers::Asked())
    if (q.kind == AfxModalDialog && q.className == "CQuovantaMessageDlg") ++programBoxes;
  EXPECT_EQ(programBoxes, 1) << "the database message, and nothing else of the program's own";
  // Must stay ahead of PumpUntil: it shows that the failed start-up did not post the quit itself.
  EXPECT_FALSE(QuitPosted());
  ASSERT_TRUE(qvtest::PumpUntil([] { return QuitPosted(); }, 3000));
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  EXPECT_GE(elapsed.count(), 400) << "the end waits for the first tick of the start-up timer";
  EXPECT_FALSE(dialog->IsFrameVisible()) << "the frame was never shown";
  // One add and one delete: the icon put up after the failure is also taken down by the time the
  // quit is posted.
  EXPECT_EQ(tray.Count(NIM_ADD), 1);
  EXPECT_EQ(tray.Count(NIM_DELETE), 1);
  EXPECT_EQ(StoredCheckpoint(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachWay, FailedDatabaseStartTest,
                         testing::Values(BadDatabase::Missing, BadDatabase::Damaged, BadDatabase::OtherPassword),
                         [](const testing::TestParamInfo<BadDatabase>& info) -> std::string {
                           switch (info.param) {
                             case BadDatabase::Missing: return "Missing";
                             case BadDatabase::Damaged: return "Damaged";
                             case BadDatabase::OtherPassword: return "OtherPassword";
                           }
                           return "";
                         });

// The ranks are listed in StationSN order. On a writable file the last two go from 4 to 3, while
// 1, 2 and 3 stay; on a read-only one both 4s remain, and the exit still has to reach its quit.
TEST_F(MainDialogTest, TheExitTurnsEveryOffAirStationOnlineAndEndsAlsoWhenTheUpdateFails) {
  struct Case {
    const char* what;
    bool readOnly;
    std::vector<long> after;
  };
  const Case cases[] = {
      {"a writable database", false, {1, 2, 3, 3, 3}},
      {"a read-only database", true, {1, 2, 3, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::MakeStartupDatabase();
    ASSERT_TRUE(app.CreateMainDialog(1));
    CChannelDatabase* db = app.last->m_pDBManager->m_pDatabase;
    ASSERT_TRUE(db->IsOpen());
    // Reopens the program's own connection read-only under the running dialog, so the start-up
    // works as usual and only the update at the exit meets a database it cannot write.
    if (c.readOnly) {
      db->Close();
      db->Open(db->GetPath(), FALSE, TRUE, CString(";PWD=") + qvtest::kFixturePassword);
    }
    app.last->ExitProgram();
    EXPECT_TRUE(qvtest::PumpUntil([] { return QuitPosted(); }, 2000)) << "the loop ends in every case";
    // The program is stopped before Ranks opens the file, so the values read are those it left
    // behind.
    StopProgram();
    EXPECT_EQ(Ranks(), c.after);
  }
}

TEST_F(MainDialogTest, TheFrameIsOnTheScreenBeforeTheWebEngineStarts) {
  qvtest::MakeStartupDatabase();
  ASSERT_TRUE(app.CreateMainDialog(1));
  CTabPagesViewer* frame = app.last->GetFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsWindowVisible());
  // The start-up is over and the home page asked for, but the engine, which holds this thread
  // while it starts, waits for the frame's first paint.
  auto engineRuns = [] { return qvtest::AnyRuns(qvtest::Descendants(getpid()), "QtWebEngineProcess"); };
  // Nothing may be pumped between CreateMainDialog and this check, since a paint or tick handled
  // earlier could already have started the engine. The process is looked for among the descendants
  // of this one.
  EXPECT_FALSE(engineRuns());
  EXPECT_TRUE(qvtest::PumpUntil(engineRuns, 20000)) << "the first paint (or tick) lets the page views go";
}

// The country list reads the station table (a while over a large catalogue): the frame comes
// first.
TEST_F(MainDialogTest, TheCountryListIsFilledOnceTheFrameIsOnTheScreen) {
  qvtest::MakeStartupDatabase();
  ASSERT_TRUE(app.CreateMainDialog(1));
  CTabPagesViewer* frame = app.last->GetFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->m_pStationPage, nullptr);
  CComboBox& countries = frame->m_pStationPage->m_countryList;
  EXPECT_TRUE(frame->IsWindowVisible());
  // Looked at before any pumping; the wait that follows then handles the paint that fills the
  // list.
  EXPECT_EQ(countries.GetCount(), 0) << "the start-up is over, the frame not painted yet";
  EXPECT_TRUE(qvtest::PumpUntil([&] { return countries.GetCount() > 0; }));
  EXPECT_EQ(countries.GetCurSel(), 0);
}

// Seen by a timer that ticks while the start-up runs.
qvtest::CTestQuovantaApp* g_watchedApp = nullptr;
// These are globals because the timer takes a plain function, which a lambda can become only if it
// captures nothing.
bool g_frameShownBeforeTheOpen = false;
bool g_frameTookInputBeforeTheOpen = false;

// A file whose indexes are sorted again at this start (seconds over a large catalogue): the frame
// is on the screen while the sort runs, before the database is open; the lists come once it is.
TEST_F(MainDialogTest, AFileInAnotherOrderIsSortedWithTheFrameOnTheScreen) {
  // The 80000 added rows make the sort long enough for a 10 ms timer to tick during it. Row 17,
  // for example, is BIG17 with genre 17 MOD 15 = 2.
  qvtest::MakeStartupDatabase(
      {"INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank, StatusCode) "
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80000) "
       "SELECT 'BIG' || i, 'Name ' || i, i MOD 15, 1, -1, 1, 0 FROM n",
       "PRAGMA user_version=0"});
  const CString connect = CString(";PWD=") + qvtest::kFixturePassword;
  // A precondition: if the file did not ask for a sort, there would be no sort to see the frame
  // during.
  ASSERT_TRUE(CDaoDatabase::NeedsIndexSort(qvtest::StartupDatabasePath().c_str(), connect));
  // The timer needs a window that exists before the main dialog does, hence a small host of its
  // own.
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, "timer host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  g_watchedApp = &app;
  g_frameShownBeforeTheOpen = g_frameTookInputBeforeTheOpen = false;
  host.SetTimer(1, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    // The app is watched and not the dialog, as early ticks come before there is one; each pointer
    // below may still be null for the same reason.
    CMainDialog* main = g_watchedApp->last;
    CTabPagesViewer* frame = main ? main->GetFrame() : nullptr;
    CChannelDatabase* db = main && main->m_pDBManager ? main->m_pDBManager->m_pDatabase : nullptr;
    if (frame && frame->GetSafeHwnd() && frame->IsWindowVisible() && db && !db->IsOpen()) {
      g_frameShownBeforeTheOpen = true;
      // A click then would ask the database that is not open yet.
      for (CWnd* part : {(CWnd*)frame->m_pStationTab, (CWnd*)frame->m_pControlBar, (CWnd*)&frame->m_btnExit})
        if (part->IsWindowEnabled()) g_frameTookInputBeforeTheOpen = true;
    }
  });
  // The ticks that matter are handled inside this call. The timer is ended right after it, before
  // the flags are read.
  ASSERT_TRUE(app.CreateMainDialog(1));
  host.KillTimer(1);
  host.DestroyWindow();
  EXPECT_TRUE(g_frameShownBeforeTheOpen);
  EXPECT_FALSE(g_frameTookInputBeforeTheOpen);
  EXPECT_FALSE(CDaoDatabase::NeedsIndexSort(qvtest::StartupDatabasePath().c_str(), connect)) << "sorted";
  CTabPagesViewer* frame = app.last->GetFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->IsWindowVisible());
  // The counterpart of the check in the timer: what was disabled during the sort must take input
  // again.
  EXPECT_TRUE(frame->IsWindowEnabled());
  EXPECT_TRUE(frame->m_pStationTab->IsWindowEnabled());
  EXPECT_TRUE(frame->m_pControlBar->IsWindowEnabled());
  EXPECT_TRUE(qvtest::PumpUntil([&] { return frame->m_pStationPage->m_countryList.GetCount() > 0; }));
}

TEST_F(MainDialogTest, AHandOverDuringTheStartUpWaitsUntilTheStartUpIsOver) {
  qvtest::MakeStartupDatabase();
  // Code 8 brings up the report box, whose modal loop gives the test a moment inside the start-up.
  CAppSettings().SetLoadProgramSteps(8);
  // Starts as true so that the check below fails if the box never came and the action never ran.
  bool frameSeenDuringBox = true;
  // While the report of the previous start is open, a second start hands over task 7.
  ModalAnswers::RunWith([&](CWnd*) {
    CWnd* main = AfxGetMainWnd();
    ASSERT_NE(main, nullptr);
    main->SendMessage(WM_ACTIVATE_INSTANCE, 0, 0);
    // SendMessage returns once the handler has run, so the task has been received while the box is
    // still open. Its number 7 comes back below as the played "SSN7".
    main->SendMessage(WM_PLAY_SCHEDULED_TASK, 0, 7);
    auto* dialog = static_cast<CMainDialog*>(main);
    frameSeenDuringBox = dialog->m_pFrame != nullptr;
    EXPECT_EQ(dialog->m_pFrame, nullptr) << "the box comes before the frame";
    // Without this the box would stay open and CreateMainDialog would not return.
    qvtest::CloseActiveModalWindow();
  });
  ASSERT_TRUE(app.CreateMainDialog(1));
  qvtest::CRecordingMainDialog* dialog = app.last;
  EXPECT_FALSE(frameSeenDuringBox);
  ASSERT_NE(dialog->m_pFrame, nullptr);
  ASSERT_NE(dialog->m_pFrame->m_pControlBar, nullptr);
  // Checked before pumping; the waiting task is played only by the loop that runs next.
  EXPECT_TRUE(dialog->Frame()->Bar()->lastPlayed.IsEmpty()) << "nothing ran during the start-up";
  ASSERT_TRUE(qvtest::PumpUntil([&] { return !dialog->Frame()->Bar()->lastPlayed.IsEmpty(); }));
  EXPECT_EQ(dialog->Frame()->Bar()->lastPlayed, "SSN7");
  EXPECT_TRUE(dialog->m_bShown);
}

}  // namespace

namespace {

TEST_F(MainDialogTest, AFrameThatCannotBeMadeLeavesCheckpointZeroAfterEveryAttempt) {
  qvtest::MakeStartupDatabase();
  app.frameFails = true;
  ModalAnswers::Reset();
  EXPECT_EQ(app.Run(), 1);
  EXPECT_EQ(app.attempts, (std::vector<int>{1, 5, 6}));
  // The list runs across the attempts, three pairs of 5 and 0. The 0 that closes each pair keeps
  // the next attempt from reporting the one before it.
  EXPECT_EQ(app.checkpoints, (std::vector<int>{5, 0, 5, 0, 5, 0}));
  int programBoxes = 0;
  for (const auto& q : ModalAnswers::Asked()) {
    EXPECT_EQ(q.text.find("previous start-up"), std::string::npos) << "an attempt reported the one before it";
    if (q.kind == AfxModalDialog && q.className == "CQuovantaMessageDlg") ++programBoxes;
  }
  // Three attempts failed but only two boxes are counted, so the first two attempts must stay
  // silent.
  EXPECT_EQ(programBoxes, 2) << "the container message of the last attempt, then the loading failure";
  EXPECT_EQ(StoredCheckpoint(), 0);
}

}  // namespace
