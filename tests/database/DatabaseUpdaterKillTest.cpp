// A process killed in the middle of a merge leaves the old version and a whole database, and the
// next update brings the rows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "database/ClientDBManager.h"
#include "database/DatabaseTestSupport.h"
#include "database/DatabaseUpdater.h"
#include "database/StationRecordset.h"
#include "helpers/ChildProcess.h"
#include "helpers/FixtureDatabase.h"
#include "helpers/UpdateServer.h"
#include "testing/DatabaseCheck.h"

namespace {

constexpr int kAnswerRows = 20000;

// Fetches from the address in args[0], says so in the file args[1], then merges.
QV_CHILD_MAIN(updater_merge) {
  CClientDBManager manager(nullptr);
  if (manager.GetTableVersion(2) != 10) return 3;  // opens the file before the merge
  CDatabaseUpdater updater(&manager);
  updater.Reset();
  if (!updater.FetchStationUpdates(args.at(0).c_str(), "", "10")) return 4;
  qvtest::WriteFile(args.at(1), "fetched");
  updater.ApplyStationUpdates();
  updater.SaveStationVersion();
  return 0;
}

// Whether another process holds the write lock of a database in write-ahead mode: the first
// lock byte of its shared-memory index, held from a transaction's first write to its end.
bool WriterActive(int shmFd, pid_t pid) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 120;
  fl.l_len = 1;
  return fcntl(shmFd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK && fl.l_pid == pid;
}

long CountStations(CClientDBManager& manager) {
  std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(2, "SELECT * FROM Station"));
  if (!set || set->IsEOF()) return 0;
  set->MoveLast();
  return set->GetRecordCount();
}

class DatabaseUpdaterKillTest : public qvtest::DatabasePartsTest {};

TEST_F(DatabaseUpdaterKillTest, AMergeKilledHalfwayLeavesTheOldVersionAndAWholeFile) {
  qvtest::UpdateServer server;
  qvtest::UpdateTable t;
  t.version = 13;
  for (int i = 0; i < kAnswerRows; ++i) {
    char sn[16];
    std::snprintf(sn, sizeof sn, "SSN%06d", i);
    t.stations.push_back({qvtest::StationRow(sn, std::string("Station ") + sn), 0, {}});
  }
  server.SetTable("Station", t);
  const std::string db = CommonDatabasePath(), progress = Root() + "/progress";

  // The kill must come while the merge's transaction is open; when the merge was quicker than
  // the look at its lock, the round is run again.
  bool killed = false;
  for (int round = 0; round < 5 && !killed; ++round) {
    std::remove(db.c_str());
    std::remove(progress.c_str());
    qvtest::MakeFixtureDatabase(db, {"INSERT INTO TableVersions VALUES (2, 10, 2, 'Station', '2026-12-01')",
                                     "INSERT INTO Station (StationSN, StationName) VALUES ('SSN999999', 'Old')"});
    SetDbPath("");
    const pid_t pid = qvtest::StartChild("updater_merge", {server.ConnectorUrl(), progress});
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (qvtest::ReadFile(progress) != "fetched" && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    int shm = open((db + "-shm").c_str(), O_RDWR | O_CLOEXEC);
    bool seen = false;
    while (shm >= 0 && !seen && std::chrono::steady_clock::now() < deadline) {
      seen = WriterActive(shm, pid);
      if (seen) kill(pid, SIGKILL);
      if (!seen && kill(pid, 0) != 0) break;
    }
    if (shm >= 0) close(shm);
    if (!seen) kill(pid, SIGKILL);
    const int status = qvtest::WaitChild(pid, 30000);
    ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << "child status " << status;
    killed = seen && status == 128 + SIGKILL;
  }
  ASSERT_TRUE(killed) << "the merge never ran long enough to be killed";

  EXPECT_EQ(qvtest::DatabaseIntegrity(db, qvtest::kFixturePassword), "ok");
  CClientDBManager manager(nullptr);
  EXPECT_EQ(manager.GetTableVersion(2), 10);
  EXPECT_EQ(CountStations(manager), 1);

  CDatabaseUpdater updater(&manager);
  updater.Reset();
  ASSERT_TRUE(updater.FetchStationUpdates(server.ConnectorUrl().c_str(), "", "10"));
  EXPECT_TRUE(updater.ApplyStationUpdates());
  EXPECT_TRUE(updater.SaveStationVersion());
  EXPECT_EQ(manager.GetTableVersion(2), 13);
  EXPECT_EQ(CountStations(manager), kAnswerRows + 1);
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
