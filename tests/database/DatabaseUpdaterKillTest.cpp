// A process killed in the middle of a sliced merge, at several moments of it, keeps what the user
// saved meanwhile, a whole file with every station as it was or as the answer has it, and the old
// version; the next update merges the answer whole.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "database/ClientDBManager.h"
#include "database/DatabaseTestSupport.h"
#include "database/DatabaseUpdater.h"
#include "database/MyFavourRecordset.h"
#include "database/StationRecordset.h"
#include "helpers/ChildProcess.h"
#include "helpers/FixtureDatabase.h"
#include "helpers/UpdateServer.h"
#include "testing/DatabaseCheck.h"

namespace {

constexpr int kAnswerRows = 60000;
// The first stations of the answer are in the file already, under their old names.
constexpr int kKnownRows = 500;

std::string AnswerSN(int i) {
  char sn[16];
  std::snprintf(sn, sizeof sn, "SSN%06d", 100000 + i);
  return sn;
}

std::string NewName(int i) { return "New " + std::to_string(i); }
std::string OldName(int i) { return "Old " + std::to_string(i); }

bool HasStation(CClientDBManager& manager, const std::string& sn) {
  std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(2, ("select * from station where StationSN='" + sn + "'").c_str()));
  return set && !set->IsEOF();
}

// What the user saves, as the program's own recordsets save it: a favourite, a catalogue station
// the answer does not name renamed in its editor, and a channel of the user's own with its status.
void SaveAsTheUserDoes(CClientDBManager& manager) {
  std::unique_ptr<CDaoRecordset> favourites(manager.OpenRecordset(4, "select * from MyFavour"));
  favourites->AddNew();
  static_cast<CMyFavourRecordset*>(favourites.get())->m_FavourName = "Saved during the merge";
  favourites->Update();
  std::unique_ptr<CDaoRecordset> edited(manager.OpenRecordset(2, "select * from station where StationSN='SSN999999'"));
  edited->Edit();
  static_cast<CStationRecordset*>(edited.get())->m_StationName = "Edited during the merge";
  edited->Update();
  std::unique_ptr<CDaoRecordset> own(manager.OpenRecordset(2, "select * from station where StationSN='USSN1'"));
  own->AddNew();
  auto* st = static_cast<CStationRecordset*>(own.get());
  st->m_StationSN = "USSN1";
  st->m_StationName = "My own";
  st->m_IsUserDefined = 1;
  own->Update();
  own.reset(manager.OpenRecordset(2, "select * from station where StationSN='USSN1'"));
  own->Edit();
  static_cast<CStationRecordset*>(own.get())->m_QualityRank = 4;
  own->Update();
}

// Fetches from the address in args[0] and merges in slices as the owners do; once the merge has
// come to the moment args[2] names, saves as the user does and says so in the file args[1].
QV_CHILD_MAIN(updater_sliced_merge) {
  CClientDBManager manager(nullptr);
  if (manager.GetTableVersion(2) != 10) return 3;
  CDatabaseUpdater updater(&manager);
  updater.Reset();
  if (!updater.FetchStationUpdates(args.at(0).c_str(), "", "10")) return 4;
  const std::string& moment = args.at(2);
  if (!updater.BeginStationMerge(TRUE)) return 5;
  // The new stations come in key order: how many are in is found by their SNs.
  auto merged = [&] {
    int in = kKnownRows, out = kAnswerRows;
    while (in < out) {
      const int mid = (in + out) / 2;
      if (HasStation(manager, AnswerSN(mid))) in = mid + 1;
      else out = mid;
    }
    return in - kKnownRows;
  };
  const int answerNew = kAnswerRows - kKnownRows;
  int before = 0;
  bool saved = false;
  while (updater.ContinueMerge()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (saved) continue;
    const int now = merged(), slice = now - before;
    before = now;
    // early: once the first new station is in; middle: half of them; last: when the next slice
    // brings the rest, so the kill comes in the last one.
    const bool come = moment == "early"    ? now > 0
                      : moment == "middle" ? now >= answerNew / 2
                                           : now < answerNew && answerNew - now <= slice;
    if (come) {
      SaveAsTheUserDoes(manager);
      saved = true;
      qvtest::WriteFile(args.at(1), "saved");
    }
  }
  qvtest::WriteFile(args.at(1), "merged");
  updater.SaveStationVersion();
  return 0;
}

// The name of every station of the file, by its SN.
std::map<std::string, std::string> Names(CClientDBManager& manager) {
  std::map<std::string, std::string> names;
  std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(2, "select * from station"));
  for (auto* st = static_cast<CStationRecordset*>(set.get()); st && !st->IsEOF(); st->MoveNext())
    names[st->m_StationSN.GetString()] = st->m_StationName.GetString();
  return names;
}

void ExpectSavedAsTheUserSaved(CClientDBManager& manager) {
  std::unique_ptr<CDaoRecordset> favourites(manager.OpenRecordset(4, "select * from MyFavour where FavourName='Saved during the merge'"));
  EXPECT_TRUE(favourites && !favourites->IsEOF()) << "the favourite";
  std::unique_ptr<CDaoRecordset> own(manager.OpenRecordset(2, "select * from station where StationSN='USSN1'"));
  ASSERT_TRUE(own && !own->IsEOF()) << "the user's own channel";
  EXPECT_EQ(static_cast<CStationRecordset*>(own.get())->m_StationName, "My own");
  EXPECT_EQ(static_cast<CStationRecordset*>(own.get())->m_QualityRank, 4) << "its status";
}

class DatabaseUpdaterKillTest : public qvtest::DatabasePartsTest {};

TEST_F(DatabaseUpdaterKillTest, WhatTheUserSavedDuringAMergeSurvivesAKillAtAnyMomentOfIt) {
  qvtest::UpdateServer server;
  qvtest::UpdateTable t;
  t.version = 13;
  for (int i = 0; i < kAnswerRows; ++i) t.stations.push_back({qvtest::StationRow(AnswerSN(i), NewName(i)), 0, {}});
  server.SetTable("Station", t);
  const std::string db = CommonDatabasePath(), progress = Root() + "/progress";
  std::vector<std::string> fixture = {"INSERT INTO TableVersions VALUES (2, 10, 2, 'Station', '2026-12-01')",
                                      "INSERT INTO Station (StationSN, StationName) VALUES ('SSN999999', 'Untouched')"};
  for (int i = 0; i < kKnownRows; ++i)
    fixture.push_back("INSERT INTO Station (StationSN, StationName, QualityRank) VALUES ('" + AnswerSN(i) + "', '" +
                      OldName(i) + "', 2)");

  for (const char* moment : {"early", "middle", "last"}) {
    SCOPED_TRACE(moment);
    // The kill must come before the merge has ended; when the merge was quicker than the kill,
    // the round is run again.
    bool killed = false;
    for (int round = 0; round < 5 && !killed; ++round) {
      for (const char* suffix : {"", "-wal", "-shm"}) std::remove((db + suffix).c_str());
      std::remove(progress.c_str());
      qvtest::MakeFixtureDatabase(db, fixture);
      SetDbPath("");
      const pid_t pid = qvtest::StartChild("updater_sliced_merge", {server.ConnectorUrl(), progress, moment});
      ASSERT_GT(pid, 0);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      std::string said;
      while ((said = qvtest::ReadFile(progress)).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      // One instant after the writes returned.
      kill(pid, SIGKILL);
      const int status = qvtest::WaitChild(pid, 30000);
      ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << "child status " << status;
      ASSERT_FALSE(said.empty()) << "the merge never came to the moment";
      killed = said == "saved" && status == 128 + SIGKILL && qvtest::ReadFile(progress) == "saved";
    }
    ASSERT_TRUE(killed) << "the merge always ended before the kill";

    EXPECT_EQ(qvtest::DatabaseIntegrity(db, qvtest::kFixturePassword), "ok");
    CClientDBManager manager(nullptr);
    EXPECT_EQ(manager.GetTableVersion(2), 10) << "the version of a merge killed stays";
    ExpectSavedAsTheUserSaved(manager);
    std::map<std::string, std::string> names = Names(manager);
    EXPECT_EQ(names["SSN999999"], "Edited during the merge");
    int merged = 0;
    for (int i = 0; i < kAnswerRows; ++i) {
      const auto it = names.find(AnswerSN(i));
      const std::string now = it == names.end() ? "<none>" : it->second;
      const std::string before = i < kKnownRows ? OldName(i) : "<none>";
      ASSERT_TRUE(now == before || now == NewName(i)) << AnswerSN(i) << " is " << now;
      merged += now == NewName(i);
    }
    EXPECT_GT(merged, 0);
    EXPECT_LT(merged, kAnswerRows);

    // The next update asks from the old version and merges the answer whole; what was saved stays.
    CDatabaseUpdater updater(&manager);
    updater.Reset();
    ASSERT_TRUE(updater.FetchStationUpdates(server.ConnectorUrl().c_str(), "", "10"));
    EXPECT_TRUE(manager.ResetQualityRank());
    EXPECT_TRUE(updater.ApplyStationUpdates());
    EXPECT_TRUE(updater.SaveStationVersion());
    EXPECT_EQ(manager.GetTableVersion(2), 13);
    names = Names(manager);
    for (int i = 0; i < kAnswerRows; ++i) ASSERT_EQ(names[AnswerSN(i)], NewName(i));
    EXPECT_EQ(names["SSN999999"], "Edited during the merge");
    ExpectSavedAsTheUserSaved(manager);
    EXPECT_EQ(names.size(), (size_t)kAnswerRows + 2);
    EXPECT_TRUE(Boxes().empty());
  }
}

}  // namespace
