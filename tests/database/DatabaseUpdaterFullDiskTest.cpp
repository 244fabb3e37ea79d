// A table update merged into a file on a full disk: the merge stops, the old version stays, and
// the journal it grew is merged and cut at once, so the disk is given back while the program runs;
// the log says the answer is merged again, and once there is room the next update merges it whole.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "database/ClientDBManager.h"
#include "database/DatabaseTestSupport.h"
#include "database/DatabaseUpdater.h"
#include "helpers/ChildProcess.h"
#include "helpers/FixtureDatabase.h"
#include "helpers/UpdateServer.h"
#include "testing/DatabaseCheck.h"
#include "testing/ModalAnswers.h"

namespace {

constexpr int kAnswerRows = 60000;
constexpr long long kMB = 1024 * 1024;
constexpr int kSkipped = 77;

std::string AnswerSN(int i) {
  char sn[16];
  std::snprintf(sn, sizeof sn, "SSN%06d", 100000 + i);
  return sn;
}

long long FreeBytes(const std::string& folder) {
  struct statvfs vfs {};
  return statvfs(folder.c_str(), &vfs) == 0 ? (long long)vfs.f_bavail * (long long)vfs.f_frsize : -1;
}

long long FileBytes(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : 0;
}

// Puts the folder args[0] on a small file system of this process's own (it goes with the process),
// with what the folder held, opens the file there and fills the disk but for args[4] bytes; merges the answer of args[1]
// there, then makes room and merges it again. Writes what it saw to args[2], its stderr to args[3].
QV_CHILD_MAIN(merge_on_full_disk) {
  const std::string folder = args.at(0), db = folder + "/Quovantero.dll", filler = folder + "/filler";
  std::map<std::string, std::string> held;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) held[entry.path().filename().string()] = qvtest::ReadFile(entry.path().string());
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64m,mode=0700") != 0)
    return kSkipped;
  for (const auto& [name, bytes] : held) qvtest::WriteFile(folder + "/" + name, bytes);
  if (!std::freopen(args.at(3).c_str(), "w", stderr)) return 9;
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  qvtest::ModalAnswers::Reset();

  std::ostringstream said;
  CClientDBManager manager(nullptr);
  if (manager.GetTableVersion(2) != 10) return 3;
  // The disk fills while the program runs.
  const long long room = std::stoll(args.at(4));
  {
    std::ofstream fill(filler, std::ios::binary);
    for (size_t block : {1024 * 1024, 4096})
      while (FreeBytes(folder) >= room + (long long)block && fill.write(std::string(block, 'x').data(), block))
        fill.flush();
  }
  const long long fileBefore = FileBytes(db), freeBefore = FreeBytes(folder);
  CDatabaseUpdater updater(&manager);
  updater.Reset();
  if (!updater.FetchStationUpdates(args.at(1).c_str(), "", "10")) return 4;
  if (!updater.BeginStationMerge()) return 5;
  while (updater.ContinueMerge()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  said << "merged " << (updater.GetMergeResult() ? 1 : 0) << "\n";
  said << "stored " << (updater.SaveStationVersion() ? 1 : 0) << "\n";
  const auto cut = [&] { return qvtest::PollUntil([&] { return FileBytes(db + "-wal") == 0; }, 10000) ? 1 : 0; };
  // The journal is given back while the program runs, within moments of the failure.
  said << "cut while full " << cut() << "\n";
  // What the merge took and did not give back: the free space lost beyond the file's growth.
  said << "kept from the disk " << (freeBefore - FreeBytes(folder)) - (FileBytes(db) - fileBefore) << "\n";
  said << "version " << manager.GetTableVersion(2) << "\n";
  said << "integrity " << qvtest::DatabaseIntegrity(db, qvtest::kFixturePassword) << "\n";

  // Room made by another program: what the journal still holds goes into the file without a write
  // of this one.
  std::filesystem::remove(filler);
  said << "cut once there is room " << cut() << "\n";
  updater.Reset();
  if (!updater.FetchStationUpdates(args.at(1).c_str(), "", "10")) return 6;
  said << "merged again " << (updater.ApplyStationUpdates() && updater.SaveStationVersion() ? 1 : 0) << "\n";
  said << "version then " << manager.GetTableVersion(2) << "\n";
  std::unique_ptr<CDaoRecordset> last(manager.OpenRecordset(2, ("select * from station where StationSN='" +
                                                                 AnswerSN(kAnswerRows - 1) + "'").c_str()));
  said << "last row " << (last && !last->IsEOF() ? 1 : 0) << "\n";
  qvtest::WriteFile(args.at(2), said.str());
  return 0;
}

std::string Value(const std::string& said, const std::string& what) {
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(what + " ", 0) == 0) return line.substr(what.size() + 1);
  return "<not said>";
}

class DatabaseUpdaterFullDiskTest : public qvtest::DatabasePartsTest {};

TEST_F(DatabaseUpdaterFullDiskTest, AMergeThatFailsOnAFullDiskGivesItsJournalBack) {
  if (geteuid() != 0) GTEST_SKIP() << "a file system of the test's own needs root";
  qvtest::UpdateServer server;
  qvtest::UpdateTable t;
  t.version = 13;
  for (int i = 0; i < kAnswerRows; ++i)
    t.stations.push_back({qvtest::StationRow(AnswerSN(i), "A station of the answer " + std::to_string(i)), 0, {}});
  server.SetTable("Station", t);
  const std::string db = CommonDatabasePath();
  qvtest::MakeFixtureDatabase(db, {"INSERT INTO TableVersions VALUES (2, 10, 2, 'Station', '2026-12-01')",
                                   "INSERT INTO Station (StationSN, StationName) VALUES ('SSN999999', 'Kept')"});
  SetDbPath("");
  const std::string folder = std::filesystem::path(db).parent_path().string();
  const std::string report = Root() + "/report", log = Root() + "/child-stderr";
  // Room for a few pages (the disk was full before the update came), and room for a few slices.
  for (const long long room : {32 * 1024LL, 2 * kMB}) {
    SCOPED_TRACE("room " + std::to_string(room));
    std::remove(report.c_str());
    const pid_t pid = qvtest::StartChild("merge_on_full_disk",
                                         {folder, server.ConnectorUrl(), report, log, std::to_string(room)});
    ASSERT_GT(pid, 0);
    const int status = qvtest::WaitChild(pid, 240000);
    if (status == kSkipped) GTEST_SKIP() << "no file system of the test's own could be mounted";
    ASSERT_EQ(status, 0) << qvtest::ReadFile(log);
    const std::string said = qvtest::ReadFile(report);
    SCOPED_TRACE(said);
    EXPECT_EQ(Value(said, "merged"), "0") << "the disk is full";
    EXPECT_EQ(Value(said, "stored"), "0");
    EXPECT_EQ(Value(said, "version"), "10");
    EXPECT_EQ(Value(said, "integrity"), "ok");
    // With a few pages of room the first slice fails and nothing of the merge stays: the journal
    // is cut at once. With more, the rows of the slices before the failure stay, and the last of
    // them may wait in the journal for room in the file: it is merged and cut once there is.
    if (room < kMB) {
      EXPECT_EQ(Value(said, "cut while full"), "1");
      EXPECT_LE(std::stoll(Value(said, "kept from the disk")), 0) << "the disk is given back";
    }
    EXPECT_EQ(Value(said, "cut once there is room"), "1");
    EXPECT_NE(qvtest::ReadFile(log).find("merged again at the next update"), std::string::npos)
        << qvtest::ReadFile(log);
    EXPECT_EQ(Value(said, "merged again"), "1") << "once there is room";
    EXPECT_EQ(Value(said, "version then"), "13");
    EXPECT_EQ(Value(said, "last row"), "1");
  }
}

}  // namespace
