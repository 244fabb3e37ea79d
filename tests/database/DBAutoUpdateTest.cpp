// The background table update: its timer sequence called tick by tick on a fake clock, the busy
// flag, the worker fetching from a loopback update server and the merge that follows (its first
// slice on the user-interface thread, the next ones on the database's worker), switching it off
// while the worker runs, and the end stopping a worker whose answer has stalled.
#include "database/DBAutoUpdate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/ClientDBManager.h"
#include "database/MyFavourRecordset.h"
#include "database/StationRecordset.h"
#include "foundation/AppSettings.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"
#include "helpers/UpdateServer.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/ShellTestSupport.h"
#include "testing/DatabaseCheck.h"
#include "testing/ModalAnswers.h"

namespace {

using qvtest::UpdateServer;
using qvtest::UpdateTable;

// The background update on a clock the test moves.
class CClockedAutoUpdate : public CDBAutoUpdate {
 public:
  using CDBAutoUpdate::CDBAutoUpdate;
  time_t now = 1000000;

 protected:
  time_t CurrentTime() const override { return now; }
};

class DBAutoUpdateTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    qvtest::ModalAnswers::Reset();
    qvtest::MakeStartupDatabase({
        "INSERT INTO Banner VALUES ('BT011', 1, '" + server.ConnectorUrl() + "', 'Updates', -1, -1)",
        "INSERT INTO TableVersions (VersionID, TableNameID, TableName) VALUES (5, 2, 'Station')",
        "INSERT INTO TableVersions (VersionID, TableNameID, TableName) VALUES (3, 9, 'BannerTarget')",
    });
    main = new CMainDialog(nullptr, 0, 1);
    main->m_pSettings = new CAppSettings();
    main->m_pSettings->LoadAll();
    main->m_pDBManager = new CClientDBManager(nullptr);
    main->m_pSettings->SetBannerSource(CAppSettings::BannersOf(main->m_pDBManager));
    ASSERT_TRUE(main->m_pDBManager->LoadAllLookups());
    main->m_pSettings->LoadUrlTable();
    update = new CClockedAutoUpdate(main);
    main->m_pDBAutoUpdate = update;
    ASSERT_TRUE(update->Create(IDD_DB_AUTO_UPDATE, nullptr));
  }
  void TearDown() override {
    if (update && update->GetSafeHwnd()) update->DestroyWindow();
    delete main;
    server.Stop();
    qvtest::ModalAnswers::Reset();
    unsetenv("QUOVANTERO_DB_PASSWORD");
    DataRootTest::TearDown();
  }
  void Tick(UINT_PTR id = IDT_DB_AUTO_UPDATE) { update->OnTimer(id); }
  // Past the wait: the next tick starts a check.
  void ElapseWait() { update->now = update->m_tCycleStart + DB_AUTO_UPDATE_MAX_FREQ; }
  bool WaitForHandOver() {
    return qvtest::PumpUntil([&] { return update->GetState() == DB_AUTO_FETCHED; }, 20000);
  }
  bool WaitForIdle() {
    return qvtest::PumpUntil([&] { return update->IsIdle(); }, 20000);
  }
  // A check from the end of the wait up to the tick that merges (or begins to).
  void RunCheckToItsMerge() {
    ElapseWait();
    Tick();
    Tick();
    ASSERT_TRUE(WaitForHandOver());
    Tick();
    Tick();
  }
  // Starts a check against the server and waits until its worker's first request has come.
  void StartCheckAgainst(UpdateServer& target) {
    update->Start();
    update->m_strUpdateAddress = target.ConnectorUrl().c_str();
    ElapseWait();
    Tick();
    Tick();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !target.ConnectorRequests().empty(); }, 20000));
  }
  CClientDBManager* Manager() const { return main->m_pDBManager; }
  // One column of a Station row, "<none>" when the row is missing.
  std::string Station(const char* sn, const char* column) {
    CString sql;
    sql.Format("select * from station where StationSN='%s'", sn);
    std::unique_ptr<CDaoRecordset> rs(Manager()->OpenRecordset(DBT_STATION, sql));
    if (!rs || rs->IsEOF()) return "<none>";
    auto* st = static_cast<CStationRecordset*>(rs.get());
    std::string value = std::string(column) == "QualityRank" ? std::to_string(st->m_QualityRank)
                                                             : std::string(st->m_StationName.GetString());
    rs->Close();
    return value;
  }
  std::vector<std::string> TablesAsked() const {
    std::vector<std::string> names;
    for (const qvtest::HttpRequest& r : server.ConnectorRequests())
      names.push_back(UpdateServer::QueryValue(r, "tableName") + "@" + UpdateServer::QueryValue(r, "versionSN"));
    return names;
  }

  UpdateServer server;
  CMainDialog* main = nullptr;
  CClockedAutoUpdate* update = nullptr;
};

TEST_F(DBAutoUpdateTest, StartReadsTheLocalStateAndTheFirstCheckComesAfterTwoMinutes) {
  ASSERT_TRUE(update->Start());
  EXPECT_EQ(update->GetState(), DB_AUTO_WAITING);
  EXPECT_TRUE(update->m_bEnabled) << "the option valueFive is on by default";
  EXPECT_EQ(update->m_lLocalStationVersion, 5);
  EXPECT_EQ(update->m_lLocalBannerTargetVersion, 3);
  EXPECT_EQ(update->m_strUpdateAddress.str(), server.ConnectorUrl());
  EXPECT_EQ(update->m_strInstallationId.str(), "");
  EXPECT_EQ(main->m_pSettings->load_program_steps, DB_AUTO_STEP_LOCAL_STATE) << "the last checkpoint of the start";

  update->now += DB_AUTO_UPDATE_FIRST_WAIT - 1;
  Tick();
  EXPECT_EQ(update->GetState(), DB_AUTO_WAITING);
  EXPECT_EQ(update->m_lInterval, DB_AUTO_UPDATE_FIRST_WAIT);
  update->now += 1;
  Tick();
  EXPECT_EQ(update->GetState(), DB_AUTO_FETCH);
  EXPECT_EQ(update->m_tCycleStart, update->now) << "the interval runs from the start of the check";
  EXPECT_FALSE(update->m_bFirstWait);
}

TEST_F(DBAutoUpdateTest, LaterWaitsAreTheServersIntervalWithinItsBounds) {
  const struct {
    long freq;
    long wait;
  } cases[] = {{1799, 3600}, {1800, 1800}, {43200, 43200}, {43201, 3600}, {0, 3600}, {-5, 3600}};
  update->Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.freq);
    Manager()->SetCachedAutoUpdateFreq(c.freq);
    update->m_bFirstWait = FALSE;
    update->m_tCycleStart = update->now - c.wait + 1;
    Tick();
    EXPECT_EQ(update->m_lInterval, c.wait);
    EXPECT_EQ(update->GetState(), DB_AUTO_WAITING);
    update->now += 1;
    Tick();
    EXPECT_EQ(update->GetState(), DB_AUTO_FETCH);
    update->m_nState = DB_AUTO_WAITING;
  }
}

TEST_F(DBAutoUpdateTest, OtherTimersBusyTicksAndDisabledTicksLeaveTheCycleAlone) {
  update->Start();
  ElapseWait();
  Tick(IDT_DB_AUTO_UPDATE + 1);
  EXPECT_EQ(update->GetState(), DB_AUTO_WAITING) << "another timer's tick";
  update->m_bBusy = TRUE;
  Tick();
  EXPECT_EQ(update->GetState(), DB_AUTO_WAITING) << "a tick while the last one still runs";
  update->m_bBusy = FALSE;

  for (int state : {DB_AUTO_FETCH, DB_AUTO_FETCHED, DB_AUTO_MERGE, DB_AUTO_REREAD}) {
    SCOPED_TRACE(state);
    update->m_nState = state;
    update->Disable();
    Tick();
    EXPECT_EQ(update->GetState(), DB_AUTO_WAITING) << "an unfinished cycle is abandoned";
    EXPECT_FALSE(update->m_bBusy);
  }
  EXPECT_TRUE(server.ConnectorRequests().empty());
  EXPECT_EQ(update->Rearm(), 5);
  EXPECT_TRUE(update->m_bEnabled);
  EXPECT_TRUE(update->m_bFirstWait);
}

TEST_F(DBAutoUpdateTest, ANewerStationAnswerIsMergedOnTheTickAfterTheHandOver) {
  UpdateTable stations;
  stations.version = 9;
  stations.stations.push_back({qvtest::StationRow("SSN1", "One renamed")});
  stations.stations.push_back({qvtest::StationRow("SSN77", "Seventy-seven")});
  server.SetTable("Station", stations);
  UpdateTable banners;
  banners.version = 3;  // not newer
  banners.banners.push_back({qvtest::BannerRow("BT011", "http://127.0.0.1:1/elsewhere")});
  server.SetTable("BannerTarget", banners);

  update->Start();
  ElapseWait();
  Tick();
  Tick();
  ASSERT_TRUE(WaitForHandOver());
  EXPECT_EQ(TablesAsked(), (std::vector<std::string>{"BannerTarget@3", "Station@5"}));
  Tick();
  EXPECT_EQ(update->GetState(), DB_AUTO_MERGE);
  EXPECT_EQ(Station("SSN77", "StationName"), "<none>") << "the worker writes nothing";
  EXPECT_EQ(Station("SSN2", "QualityRank"), "2");

  Tick();
  EXPECT_EQ(update->GetState(), DB_AUTO_REREAD);
  EXPECT_EQ(Station("SSN77", "StationName"), "Seventy-seven");
  EXPECT_EQ(Station("SSN1", "StationName"), "One renamed");
  EXPECT_EQ(Station("SSN2", "QualityRank"), "3") << "new stations stop being new before a merge";
  EXPECT_EQ(Manager()->GetTableVersion(DBT_STATION), 9);
  EXPECT_EQ(Manager()->GetTableVersion(DBT_BANNER), 3);
  EXPECT_EQ(main->m_pSettings->GetBT011Url().str(), server.ConnectorUrl()) << "the Banner answer was not newer";

  Tick();
  EXPECT_EQ(update->GetState(), DB_AUTO_WAITING);
  EXPECT_EQ(update->m_lLocalStationVersion, 9);
  EXPECT_TRUE(update->IsIdle());
}

TEST_F(DBAutoUpdateTest, ANewerBannerAnswerAloneChangesTheLinksTheirVersionAndTheInterval) {
  UpdateTable banners;
  banners.version = 4;
  banners.autoUpdateFreq = 2400;
  banners.banners.push_back({qvtest::BannerRow("BT011", server.ConnectorUrl() + "?moved=1")});
  server.SetTable("BannerTarget", banners);
  UpdateTable stations;
  stations.version = 5;  // not newer
  stations.autoUpdateFreq = 7200;
  stations.stations.push_back({qvtest::StationRow("SSN77", "Seventy-seven")});
  server.SetTable("Station", stations);

  update->Start();
  ElapseWait();
  Tick();
  Tick();
  ASSERT_TRUE(WaitForHandOver());
  for (int i = 0; i < 3; ++i) Tick();
  EXPECT_EQ(update->GetState(), DB_AUTO_WAITING);
  EXPECT_EQ(Manager()->GetTableVersion(DBT_BANNER), 4);
  EXPECT_EQ(Manager()->GetTableVersion(DBT_STATION), 5);
  EXPECT_EQ(Station("SSN77", "StationName"), "<none>");
  EXPECT_EQ(Station("SSN2", "QualityRank"), "2");
  EXPECT_EQ(Manager()->GetAutoUpdateFreq(), 7200) << "the interval of the Station answer, fetched last";
  EXPECT_EQ(update->m_strUpdateAddress.str(), server.ConnectorUrl() + "?moved=1")
      << "the link targets come from the Banner rows as merged";
}

TEST_F(DBAutoUpdateTest, AnAnswerThatComesWhileSwitchedOffIsDroppedUnlessReArmedMeanwhile) {
  for (bool rearm : {false, true}) {
    SCOPED_TRACE(rearm ? "re-armed" : "left off");
    UpdateServer stalled;
    stalled.SetFault("BannerTarget", qvtest::UpdateFault::Stalled);
    ASSERT_NO_FATAL_FAILURE(StartCheckAgainst(stalled));
    update->Disable();
    Tick();
    EXPECT_EQ(update->GetState(), DB_AUTO_WAITING);
    EXPECT_FALSE(update->IsIdle()) << "state 0 with the worker still fetching is not idle";
    if (rearm) {
      update->now += 50;
      update->Rearm();
      update->m_strUpdateAddress = stalled.ConnectorUrl().c_str();
    }
    stalled.Stop();
    if (rearm) {
      ASSERT_TRUE(WaitForHandOver()) << "the worker still hands over";
      for (int i = 0; i < 3; ++i) Tick();
      EXPECT_EQ(update->GetState(), DB_AUTO_WAITING);
      EXPECT_EQ(update->m_tCycleStart, update->now) << "the next check counts from the re-arm";
    } else {
      ASSERT_TRUE(WaitForIdle());
      Tick();
      EXPECT_EQ(update->GetState(), DB_AUTO_WAITING);
    }
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Manager()->GetTableVersion(DBT_STATION), 5);
  }
}

// A window whose timer runs only while the message loop does.
#define WM_WITNESS_POSTED (WM_APP + 77)

class CLoopWitness : public CWnd {
 public:
  std::function<void()> onTick;
  int ticks = 0;
  int posted = 0;

 protected:
  afx_msg void OnTimer(UINT_PTR) {
    ++ticks;
    if (onTick) onTick();
  }
  afx_msg LRESULT OnPosted(WPARAM, LPARAM) {
    ++posted;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLoopWitness, CWnd)
  ON_WM_TIMER()
  ON_MESSAGE(WM_WITNESS_POSTED, OnPosted)
END_MESSAGE_MAP()

// The end of the background update while its worker waits for a stalled server: the fetch is
// cancelled, so the end comes while the server still holds the request, and nothing of the
// cycle is merged. The witness's timer runs only inside the end's wait (the one place the
// message loop runs here); it ends the server's stall after 10 s, which only a hang reaches,
// since the updater's own time-outs are longer.
TEST_F(DBAutoUpdateTest, TheEndStopsAWorkerWaitingForAStalledServerAtOnce) {
  const struct {
    const char* name;
    bool mainDialogsEnd;  // else StopWorker alone
  } cases[] = {{"StopWorker", false}, {"the main dialog's end", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (update->GetState() != DB_AUTO_WAITING) {
      // A fresh background update for the next case: a stopped one never starts a worker again.
      update->DestroyWindow();
      main->m_pDBAutoUpdate = nullptr;
      delete update;
      update = new CClockedAutoUpdate(main);
      main->m_pDBAutoUpdate = update;
      ASSERT_TRUE(update->Create(IDD_DB_AUTO_UPDATE, nullptr));
    }
    UpdateServer stalled;
    stalled.SetFault("BannerTarget", qvtest::UpdateFault::Stalled);
    UpdateTable newer;
    newer.version = 9;
    newer.stations.push_back({qvtest::StationRow("SSN77", "Never merged")});
    stalled.SetTable("Station", newer);
    ASSERT_NO_FATAL_FAILURE(StartCheckAgainst(stalled));
    ASSERT_FALSE(update->IsIdle());

    CLoopWitness witness;
    ASSERT_TRUE(witness.CreateEx(0, nullptr, "witness", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    bool hung = false;
    witness.onTick = [&] {
      hung = true;
      stalled.Stop();
    };
    witness.SetTimer(1, 10000, nullptr);
    // Messages posted before the end are handled while it waits, as the message loop would.
    ASSERT_TRUE(witness.PostMessage(WM_WITNESS_POSTED));
    ASSERT_TRUE(witness.PostMessage(WM_WITNESS_POSTED));
    if (c.mainDialogsEnd) {
      update->DestroyWindow();
      delete main;
      main = nullptr;
      update = nullptr;
    } else {
      update->StopWorker();
      EXPECT_FALSE(update->m_bWorkerRunning);
      for (int i = 0; i < 3; ++i) Tick();
      EXPECT_FALSE(update->m_bWorkerRunning) << "no worker starts after the end";
    }
    EXPECT_EQ(witness.posted, 2);
    witness.KillTimer(1);
    witness.DestroyWindow();
    EXPECT_FALSE(hung) << "the end waited for the stalled server";
    EXPECT_EQ(stalled.ConnectorRequests().size(), 1u) << "a stopped worker asks for nothing more";
    CClientDBManager manager(nullptr);
    EXPECT_EQ(manager.GetTableVersion(DBT_STATION), 5);
    EXPECT_EQ(manager.GetTableVersion(DBT_BANNER), 3);
  }
}

}  // namespace

namespace {

constexpr int kLargeAnswer = 20000;

// A Station answer far larger than one slice of a merge: new stations SSN1000 on.
void ServeLargeAnswer(UpdateServer& server, long version = 9, const std::string& name = "Large ") {
  UpdateTable stations;
  stations.version = version;
  for (int i = 0; i < kLargeAnswer; ++i)
    stations.stations.push_back({qvtest::StationRow("SSN" + std::to_string(1000 + i), name + std::to_string(i))});
  server.SetTable("Station", stations);
}

TEST_F(DBAutoUpdateTest, ALargeMergeRunsInSlicesWhileTheEventLoopGoesOn) {
  ServeLargeAnswer(server);
  update->Start();
  RunCheckToItsMerge();
  EXPECT_EQ(update->GetState(), DB_AUTO_MERGE) << "the tick came back before the merge ended";
  EXPECT_TRUE(update->IsMerging());
  EXPECT_FALSE(update->IsIdle()) << "a live update waits for the merge";
  // The first rows come within a few slices (the first may go to the order's sorting on a slow
  // build); the merge's own connection sees them while it still runs.
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] { return Station("SSN1000", "StationName") == "Large 0" || !update->IsMerging(); }, 120000));
  EXPECT_TRUE(update->IsMerging()) << "the merge's own connection sees its rows";

  int passes = 0;
  ASSERT_TRUE(qvtest::PumpUntil([&] { return ++passes, !update->IsMerging(); }, 120000));
  EXPECT_GT(passes, 2) << "the event loop ran between the slices";
  EXPECT_EQ(update->GetState(), DB_AUTO_REREAD);
  EXPECT_EQ(Station("SSN1000", "StationName"), "Large 0");
  EXPECT_EQ(Station(("SSN" + std::to_string(999 + kLargeAnswer)).c_str(), "StationName"),
            "Large " + std::to_string(kLargeAnswer - 1));
  EXPECT_EQ(Station("SSN2", "QualityRank"), "3");
  EXPECT_EQ(Manager()->GetTableVersion(DBT_STATION), 9);
  Tick();
  EXPECT_TRUE(update->IsIdle());
  EXPECT_EQ(update->m_lLocalStationVersion, 9);
}

// The name of every station of the large answer (SSN1000 on) as the table holds it now, "<none>"
// for one that is not there.
std::vector<std::string> LargeAnswerNames(CClientDBManager* manager) {
  std::vector<std::string> names(kLargeAnswer, "<none>");
  std::unique_ptr<CDaoRecordset> rs(manager->OpenRecordset(DBT_STATION, "select * from station"));
  for (auto* st = static_cast<CStationRecordset*>(rs.get()); st && !st->IsEOF(); st->MoveNext()) {
    const int n = std::atoi(st->m_StationSN.GetString() + 3) - 1000;
    if (n >= 0 && n < kLargeAnswer) names[(size_t)n] = st->m_StationName.GetString();
  }
  return names;
}

// A merge stopped anywhere, by each of its causes, leaves every station as it was or as the answer
// has it and keeps the old version; no slice comes after the stop; and the next cycle, asking from
// the old version, merges the answer whole.
TEST_F(DBAutoUpdateTest, AMergeStoppedAnywhereIsMergedWholeByTheNextCycle) {
  const struct {
    const char* how;
    std::function<void()> stop;
    bool restarts = false;  // the next cycle is the next start's
  } stops[] = {
      {"disabled (a live update begins)", [this] {
         update->SetEnabled(FALSE);
         Tick();
       }},
      {"its updater reset", [this] { update->m_updater.Reset(); }},
      {"a statement that fails", [this] {
         // One station per stream from here on: the answer's last station breaks that.
         const std::string last = "SSN" + std::to_string(999 + kLargeAnswer);
         qvtest::RunOnDatabase(qvtest::StartupDatabasePath(),
                               {"UPDATE Station SET StreamURL = 'mms://127.0.0.1/moved' WHERE StationSN = '" + last + "'",
                                "UPDATE Station SET StreamURL = 'mms://127.0.0.1/stream/" + last + "' WHERE StationSN = 'SSN1'",
                                "CREATE UNIQUE INDEX OneStationPerStream ON Station (StreamURL) WHERE StreamURL <> ''"});
         ASSERT_TRUE(qvtest::PumpUntil([this] { return !update->IsMerging(); }, 120000));
         EXPECT_EQ(qvtest::ModalAnswers::Asked().size(), 1u) << "the engine's error is shown";
         qvtest::RunOnDatabase(qvtest::StartupDatabasePath(), {"DROP INDEX OneStationPerStream"});
       }},
      {"the program's exit", [this] { update->StopWorker(); }, true},
  };
  update->Start();
  std::vector<std::string> before = LargeAnswerNames(Manager());
  long version = 5;
  int round = 0;
  for (const auto& s : stops) {
    SCOPED_TRACE(s.how);
    const std::string name = "Round " + std::to_string(round) + " ";
    ServeLargeAnswer(server, 10 + round, name);
    update->Rearm();
    RunCheckToItsMerge();
    ASSERT_TRUE(update->IsMerging());
    // Some slices, then the stop.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return Station("SSN1000", "StationName") == name + "0"; }, 120000));
    s.stop();
    // A reset updater is seen by the merge's next tick.
    ASSERT_TRUE(qvtest::PumpUntil([this] { return !update->IsMerging(); }, 1000));
    EXPECT_EQ(Manager()->GetTableVersion(DBT_STATION), version) << "the rows come again";
    const std::vector<std::string> stopped = LargeAnswerNames(Manager());
    int merged = 0;
    for (int i = 0; i < kLargeAnswer; ++i) {
      const std::string answer = name + std::to_string(i);
      ASSERT_TRUE(stopped[(size_t)i] == before[(size_t)i] || stopped[(size_t)i] == answer)
          << "SSN" << 1000 + i << " is " << stopped[(size_t)i];
      merged += stopped[(size_t)i] == answer;
    }
    EXPECT_GT(merged, 0);
    EXPECT_LT(merged, kLargeAnswer) << "stopped before its end";
    qvtest::Pump(50);
    EXPECT_EQ(LargeAnswerNames(Manager()), stopped) << "no slice comes after the stop";

    if (s.restarts) {
      // The next start's background update.
      update->DestroyWindow();
      delete update;
      update = new CClockedAutoUpdate(main);
      main->m_pDBAutoUpdate = update;
      ASSERT_TRUE(update->Create(IDD_DB_AUTO_UPDATE, nullptr));
      update->Start();
    }
    qvtest::ModalAnswers::Reset();
    update->Rearm();
    RunCheckToItsMerge();
    ASSERT_TRUE(qvtest::PumpUntil([&] { return !update->IsMerging(); }, 120000));
    EXPECT_EQ(qvtest::UpdateServer::QueryValue(server.ConnectorRequests().back(), "versionSN"), std::to_string(version));
    version = 10 + round++;
    EXPECT_EQ(Manager()->GetTableVersion(DBT_STATION), version);
    before = LargeAnswerNames(Manager());
    for (int i = 0; i < kLargeAnswer; ++i) ASSERT_EQ(before[(size_t)i], name + std::to_string(i));
    EXPECT_EQ(Station("SSN2", "QualityRank"), "3");
    EXPECT_TRUE(qvtest::ModalAnswers::Asked().empty());
  }
}

// The program's own writes between the slices of a merge, through its recordsets: a favourite
// added and a station's name edited; each is read back at once, while the merge runs.
void WriteAsTheUserDoes(CClientDBManager* manager) {
  std::unique_ptr<CDaoRecordset> favourites(manager->OpenRecordset(DBT_MYFAVOUR, "select * from MyFavour"));
  ASSERT_TRUE(favourites);
  favourites->AddNew();
  static_cast<CMyFavourRecordset*>(favourites.get())->m_FavourName = "Written meanwhile";
  favourites->Update();
  favourites->Close();
  std::unique_ptr<CDaoRecordset> station(manager->OpenRecordset(DBT_STATION, "select * from station where StationSN='SSN2'"));
  ASSERT_TRUE(station && !station->IsEOF());
  station->Edit();
  static_cast<CStationRecordset*>(station.get())->m_StationName = "Edited meanwhile";
  station->Update();
  station->Close();
}

TEST_F(DBAutoUpdateTest, TheProgramsWritesDuringAMergeStayWhateverTheMergeComesTo) {
  const struct {
    const char* how;
    std::function<void(CDBAutoUpdate&)> end;
    bool merged;
  } ends[] = {
      {"disabled (a live update begins)", [](CDBAutoUpdate& u) {
         u.SetEnabled(FALSE);
         u.OnTimer(IDT_DB_AUTO_UPDATE);
       }, false},
      {"the merge's end", [](CDBAutoUpdate& u) {
         ASSERT_TRUE(qvtest::PumpUntil([&] { return !u.IsMerging(); }, 120000));
       }, true},
      // Last: no update starts after it.
      {"the program's exit", [](CDBAutoUpdate& u) { u.StopWorker(); }, false},
  };
  update->Start();
  int round = 0;
  long version = 5;
  for (const auto& e : ends) {
    SCOPED_TRACE(e.how);
    const std::string name = "Round " + std::to_string(round) + " ";
    ServeLargeAnswer(server, 10 + round, name);
    update->Rearm();
    RunCheckToItsMerge();
    ASSERT_TRUE(update->IsMerging());
    qvtest::Pump(60);
    WriteAsTheUserDoes(Manager());
    EXPECT_EQ(Station("SSN2", "StationName"), "Edited meanwhile") << "a read sees the write at once";
    qvtest::Pump(60);
    ASSERT_TRUE(update->IsMerging());
    e.end(*update);
    EXPECT_FALSE(update->IsMerging());
    if (e.merged) version = 10 + round;
    EXPECT_EQ(Manager()->GetTableVersion(DBT_STATION), version) << "a merge stopped keeps the old version";
    EXPECT_EQ(Station("SSN2", "StationName"), "Edited meanwhile");
    std::unique_ptr<CDaoRecordset> favourites(
        Manager()->OpenRecordset(DBT_MYFAVOUR, "select * from MyFavour where FavourName='Written meanwhile'"));
    ASSERT_TRUE(favourites);
    long count = 0;
    if (!favourites->IsEOF()) {
      favourites->MoveLast();
      count = favourites->GetRecordCount();
    }
    EXPECT_EQ(count, ++round) << "each favourite added stays";
    favourites->Close();
  }
}

// The merge's statements, once, wait until the event loop has run (up to 5 s), as a write does on a
// busy disk: after the first slice the window goes on meanwhile.
std::atomic<bool> g_loopRan{false};
std::atomic<int> g_waits{0};
std::atomic<bool> g_loopRanWhileWaiting{false};
void WaitForTheLoopOnce() {
  if (g_waits++ != 0) return;
  for (int i = 0; i < 5000 && !g_loopRan; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  g_loopRanWhileWaiting = g_loopRan.load();
}

TEST_F(DBAutoUpdateTest, ASliceThatWaitsOnTheDiskHoldsNoWindow) {
  ServeLargeAnswer(server);
  update->Start();
  RunCheckToItsMerge();
  ASSERT_TRUE(update->IsMerging());
  qvtest::OnEngineSteps(*Manager()->m_pDatabase, WaitForTheLoopOnce);
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] {
        if (g_waits > 0) g_loopRan = true;
        return !update->IsMerging();
      },
      120000));
  qvtest::OnEngineSteps(*Manager()->m_pDatabase, nullptr);
  EXPECT_GT(g_waits, 0);
  EXPECT_TRUE(g_loopRanWhileWaiting) << "the event loop ran while a slice waited";
  EXPECT_EQ(Manager()->GetTableVersion(DBT_STATION), 9);
}

// A merge that meets an engine error.
class CFailingMergeAutoUpdate : public CClockedAutoUpdate {
 public:
  using CClockedAutoUpdate::CClockedAutoUpdate;
  int merges = 0;

 protected:
  void Merge() override {
    ++merges;
    AfxThrowNotSupportedException();
  }
};

TEST_F(DBAutoUpdateTest, AnEngineErrorInTheMergeEndsOnlyThatCycle) {
  update->DestroyWindow();
  main->m_pDBAutoUpdate = nullptr;
  delete update;
  auto* failing = new CFailingMergeAutoUpdate(main);
  update = failing;
  main->m_pDBAutoUpdate = update;
  ASSERT_TRUE(update->Create(IDD_DB_AUTO_UPDATE, nullptr));
  update->Start();
  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(cycle);
    RunCheckToItsMerge();
    EXPECT_EQ(failing->merges, cycle);
    EXPECT_FALSE(update->m_bBusy) << "the busy flag goes down with the error";
    EXPECT_EQ(update->GetState(), DB_AUTO_WAITING);
  }
  EXPECT_EQ(qvtest::ModalAnswers::Asked().size(), 2u) << "each error is shown";
}

}  // namespace
