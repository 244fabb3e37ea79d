// The database layer on a generated catalogue (QV_BENCH_STATIONS, 100,000 by default), each figure beside the same
// work done directly through the SQLCipher C API in the same run (with SQLite's own NOCASE order
// and LIKE, which fold ASCII letters only).
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "BuildPaths.h"
#include "database/ClientDBManager.h"
#include "database/StationRecordset.h"
#include "foundation/Constants.h"
#include "foundation/RegistryKey.h"
#include "system/DataRoot.h"
#include "testing/BenchAnchors.h"

namespace {

const int kStations = qvtest::BenchStations();

// A figure's label with the catalogue's size.
std::string Label(const std::string& what) { return what + " [" + qvtest::Grouped(kStations) + "]"; }
// DirectPage writes the same number as LIMIT 40 in its statement, so the two must change together
// or the page checks fail.
constexpr int kPage = 40;
constexpr int kBatch = 10000;

// Both are set at the start of main, before the first OpenDirect, which reads them.
std::string g_path;
std::string g_key;

void Exec(sqlite3* db, const std::string& sql);

// Ends the run with status 1 on an error. SQLITE_ROW and SQLITE_DONE pass too, since a step
// reports success with them. Without a connection the message comes from the code alone.
void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::exit(1);
  }
}

// Opens the anchor's connection to the generated file; the caller closes it. The key has to be
// given before anything is read, because opening alone does not touch the encrypted pages.
sqlite3* OpenDirect() {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(g_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
  sqlite3_key(db, g_key.data(), (int)g_key.size());
  // The first real read of the file: a wrong key shows up here, not in the sqlite3_key call.
  Check(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), db, "key");
  // The same engine settings as the layer's, so the ratio shows the layer's own cost.
  Exec(db, "PRAGMA journal_mode=WAL");
  Exec(db, "PRAGMA synchronous=FULL");
  // A negative size counts KiB, not pages: 65536 KiB is 64 MiB, whatever the page size.
  Exec(db, "PRAGMA cache_size=-65536");
  // The layer merges the journal on a thread of its own, never in a commit.
  Exec(db, "PRAGMA journal_size_limit=8388608");
  Exec(db, "PRAGMA wal_autocheckpoint=0");
  return db;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.substr(0, 60).c_str(), err ? err : "?");
    std::exit(1);
  }
}

const char* const kGenreSql =
    "select * from station where ( GenreID=%d and IsDeleted=0  ) ORDER BY QualityRank Asc, StatusCode Asc, "
    "StationName Asc";
// Both places take the same word. AND binds tighter than OR, so the two genres are left out of the
// name matches only, and a match in UserComments counts in them too. The anchor's WHERE in the
// search below keeps this grouping; changing one side alone makes the results differ.
const char* const kSearchSql =
    "select * from station where (NOT GenreID=11 and NOT GenreID=12) and ( stationname like \"*%s*\"  and "
    "IsDeleted=FALSE ) or ( UserComments like \"*%s*\"  and IsDeleted=FALSE )";

// What the browser does with a result: the total, then one page of rows. What was shown (the
// total and the page's stations) goes into shown, to be checked against the anchor's.
void ShowPage(CStationRecordset& set, long page, std::string& shown) {
  if (set.IsEOF()) {
    shown += "0;";
    return;
  }
  // A DAO recordset counts only the rows visited so far, so the total is complete only after going
  // to the last one.
  set.MoveLast();
  long total = set.GetRecordCount();
  set.MoveFirst();
  // Pages count from 0. A page past the end is held to the last row: page 50 starts at row 2000,
  // but with 1,500 rows it starts at 1499 and shows one station.
  set.SetAbsolutePosition(std::min<long>(page * kPage, total - 1));
  shown += std::to_string(total) + ":";
  for (int k = 0; k < kPage && !set.IsEOF(); ++k) {
    shown += set.GetStationSN().str() + " ";
    set.MoveNext();
  }
  shown += ";";
}

// The count and the page are two statements over the same WHERE, with texts bound to ?1, ?2 and so
// on in both. where and order are pasted into the SQL as they are. With an empty order the rows
// come as the engine scans them, and the comparison needs the layer to give them in that same
// order.
void DirectPage(sqlite3* db, const char* where, const char* order, const std::vector<std::string>& texts, long page,
                std::string& shown) {
  sqlite3_stmt* count = nullptr;
  Check(sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM Station WHERE ") + where).c_str(), -1, &count, nullptr), db,
        "count");
  for (size_t i = 0; i < texts.size(); ++i) sqlite3_bind_text(count, (int)i + 1, texts[i].c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(count);
  long total = sqlite3_column_int(count, 0);
  sqlite3_finalize(count);
  // Returning here also keeps total - 1 below from becoming an offset of -1.
  if (total == 0) {
    shown += "0;";
    return;
  }
  shown += std::to_string(total) + ":";
  sqlite3_stmt* rows = nullptr;
  std::string sql = std::string("SELECT * FROM Station WHERE ") + where + order + " LIMIT 40 OFFSET " +
                    std::to_string(std::min<long>(page * kPage, total - 1));
  Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &rows, nullptr), db, "page");
  for (size_t i = 0; i < texts.size(); ++i) sqlite3_bind_text(rows, (int)i + 1, texts[i].c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(rows) == SQLITE_ROW) {
    // Every column is fetched, so that the anchor pays for decoding whole rows and not just the
    // one column it shows.
    for (int c = 0; c < sqlite3_column_count(rows); ++c) sqlite3_column_text(rows, c);
    shown += std::string((const char*)sqlite3_column_text(rows, 0)) + " ";
  }
  sqlite3_finalize(rows);
  shown += ";";
}

}  // namespace

int main() {
  g_key = GetDatabasePassword().str();
  std::string folder = AfxGetDataFolder("bench").str();
  g_path = folder + "Quovantero.dll";
  std::printf("Generating %s stations...\n", qvtest::Grouped(kStations).c_str());
  qvtest::GenerateCatalogue(g_path, g_key, QV_CHANNEL_SCHEMA_FILE, kStations);
  {
    // The folder ends in a separator, as the file name is appended to it directly; the registry
    // value goes in without it. It is written before any manager is made, since those are given no
    // path here.
    CRegistryKey key;
    key.Create(HKEY_LOCAL_MACHINE, PRODUCT_KEY);
    key.SetStringValue(folder.substr(0, folder.size() - 1).c_str(), "DB Path");
  }
  std::printf("%-58s %12s %12s %8s   %s\n", "figure (best of the runs)", "our layer", "direct", "ratio", "goal");

  // The first open of a file SQLite sorted in its own order sorts its text indexes again, once;
  // beside it the same sorting in SQLite's order, done first so that ours is what stays.
  double direct = qvtest::TimeMedian([&] {
    sqlite3* db = OpenDirect();
    Exec(db, "REINDEX NOCASE");
    sqlite3_close(db);
  }, 1);
  double ours = qvtest::TimeMedian([&] {
    // Timed once only: after this open the indexes are sorted, and a second round would measure an
    // ordinary open.
    CClientDBManager manager(nullptr);
    if (!manager.LoadAllLookups()) std::exit(1);
  }, 1);
  qvtest::ReportFigure(Label("first open of a file sorted by SQLite").c_str(), ours, direct, "once per file");

  // Open and every lookup.
  std::tie(ours, direct) = qvtest::TimeBoth([&] {
    CClientDBManager manager(nullptr);
    if (!manager.LoadAllLookups()) std::exit(1);
  }, [&] {
    sqlite3* db = OpenDirect();
    // These tables stand for the work of LoadAllLookups; the ratio is fair only while both sides
    // read the same ones.
    for (const char* t : {"PlayerType", "Country", "Genre", "Language", "UpdateDB", "Banner", "StationType",
                          "VideoSearchLink"}) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + t).c_str(), -1, &s, nullptr);
      while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s); ++c) sqlite3_column_text(s, c);
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
  }, 7);
  qvtest::ReportFigure(Label("open + LoadAllLookups").c_str(), ours, direct, "within 2x");

  // From here one manager and one direct connection stay open side by side on the same file for
  // all the remaining figures.
  CClientDBManager manager(nullptr);
  manager.LoadAllLookups();
  sqlite3* db = OpenDirect();
  // Each side has its own counter, so both go through the genres in the same order: 1, 2 up to 10,
  // then 1 again. A shared counter would give them different genres and the results would not
  // match.
  int genre = 0, genreDirect = 0;
  std::string oursShown, directShown;
  std::tie(ours, direct) = qvtest::TimeBoth(
      [&] {
        char sql[256];
        std::snprintf(sql, sizeof sql, kGenreSql, 1 + genre++ % 10);
        // The cast is unchecked, so 2 has to be the table id for which the manager makes a
        // CStationRecordset.
        std::unique_ptr<CStationRecordset> set(static_cast<CStationRecordset*>(manager.OpenRecordset(2, sql)));
        ShowPage(*set, 50, oursShown);
      },
      [&] {
        std::string where = "GenreID=" + std::to_string(1 + genreDirect++ % 10) + " AND IsDeleted=0";
        DirectPage(db, where.c_str(), " ORDER BY QualityRank, StatusCode, StationName", {}, 50, directShown);
      },
      21);
  qvtest::ExpectSameResult("genre page", oursShown, directShown);
  qvtest::ReportFigure(Label("genre page of 40 (about " + qvtest::Grouped(kStations / 15) + " rows, page 51)").c_str(), ours, direct, "under 10 ms, within 2x");

  // The anchor is SQLite's own LIKE, which folds ASCII letters only; ours folds every letter.
  auto search = [&](const std::vector<const char*>& words, const char* what) {
    size_t w = 0, wDirect = 0;
    std::string oursFound, directFound;
    std::tie(ours, direct) = qvtest::TimeBoth(
        [&] {
          char sql[512];
          const char* word = words[w++ % words.size()];
          std::snprintf(sql, sizeof sql, kSearchSql, word, word);
          std::unique_ptr<CStationRecordset> set(static_cast<CStationRecordset*>(manager.OpenRecordset(2, sql)));
          ShowPage(*set, 0, oursFound);
        },
        [&] {
          // SQL's % takes the place of the * in the layer's statement.
          std::string word = std::string("%") + words[wDirect++ % words.size()] + "%";
          DirectPage(db,
                     "(NOT GenreID=11 AND NOT GenreID=12) AND (StationName LIKE ?1 AND IsDeleted=0) OR "
                     "(UserComments LIKE ?1 AND IsDeleted=0)",
                     "", {word}, 0, directFound);
        },
        9);
    qvtest::ExpectSameResult(what, oursFound, directFound);
    qvtest::ReportFigure(Label(what).c_str(), ours, direct, "under 50 ms, within 2x");
  };
  search({"jazz TV 1", "retro", "classic city", "weather"}, "LIKE search over every name");
  // The rows must still be equal here, so this holds only while no generated text matches these
  // words solely through the other case of an accented letter.
  search({"ärz", "École"}, "  a word beyond ASCII");

  // A table update: 10,000 rows found by SN and changed, in one transaction.
  std::vector<std::string> sns;
  // The fixed seed draws the same stations in every run. Draws may repeat: 10,000 out of 100,000
  // stations give roughly 9,500 different ones.
  std::mt19937 rng(7);
  for (int i = 0; i < kBatch; ++i) {
    char sn[32];
    std::snprintf(sn, sizeof sn, "SSN%08d", (int)(rng() % kStations));
    sns.push_back(sn);
  }
  // Far above any generated bandwidth, so that a round's rows are told by their value.
  long rank = 1900000000;
  // A station drawn twice is written twice but is one row, so the checks expect this number and
  // not kBatch.
  const long long distinctSns = (long long)std::set<std::string>(sns.begin(), sns.end()).size();
  // The rows that carry the last round's values, as the direct connection reads them.
  auto rowsWritten = [&] {
    // The direct connection sees the layer's changes only once they are committed, so this is
    // called after a batch has ended its transaction.
    sqlite3_stmt* count = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT count(*) FROM Station WHERE Bandwidth=?1 AND QualityRank=?2", -1, &count,
                             nullptr),
          db, "count written");
    // The starting value leaves room below the 32-bit limit of 2147483647 for the one step that
    // each batch adds.
    sqlite3_bind_int(count, 1, (int)rank);
    sqlite3_bind_int(count, 2, (int)(1 + rank % 4));
    sqlite3_step(count);
    long long n = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    return n;
  };
  auto directBatch = [&] {
    // Both sides raise the same counter, so each batch writes a value no earlier one used. The
    // first gets 1900000001, and a QualityRank of 1 + 1 = 2.
    ++rank;
    Exec(db, "BEGIN");
    sqlite3_stmt* up = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Station SET QualityRank=?, Bandwidth=? WHERE StationSN=?", -1, &up, nullptr);
    for (const std::string& sn : sns) {
      // A statement that has been stepped must be reset before new values can be bound to it.
      sqlite3_reset(up);
      sqlite3_bind_int(up, 1, (int)(1 + rank % 4));
      sqlite3_bind_int(up, 2, (int)rank);
      // SQLITE_STATIC makes no copy of the text; sns is not changed while the statement lives.
      sqlite3_bind_text(up, 3, sn.c_str(), -1, SQLITE_STATIC);
      sqlite3_step(up);
    }
    sqlite3_finalize(up);
    Exec(db, "COMMIT");
  };
  auto editBatch = [&] {
    ++rank;
    std::unique_ptr<CStationRecordset> set(
        static_cast<CStationRecordset*>(manager.OpenRecordset(2, "SELECT * FROM Station")));
    manager.m_pDatabase->m_pWorkspace->BeginTrans();
    for (const std::string& sn : sns) {
      // The SN needs no escaping inside the quotes, being only letters and digits such as
      // SSN00000042.
      if (!set->FindFirst(("StationSN = '" + sn + "'").c_str())) std::exit(1);
      // The fields are set between Edit and Update: Edit opens the current row for change, and
      // Update writes it.
      set->Edit();
      set->m_QualityRank = 1 + rank % 4;
      set->m_Bandwidth = (long)rank;
      set->Update();
    }
    manager.m_pDatabase->m_pWorkspace->CommitTrans();
  };
  // Each side once more, untimed, to check that it changed every row it was given.
  auto checkBatch = [&](const char* what, const std::function<void()>& oursBatch) {
    oursBatch();
    // Counted before the direct batch runs, because that one raises rank and overwrites the same
    // rows.
    long long oursRows = rowsWritten();
    directBatch();
    qvtest::ExpectSameResult(what, oursRows, distinctSns);
    qvtest::ExpectSameResult(what, rowsWritten(), distinctSns);
  };
  std::tie(ours, direct) = qvtest::TimeBoth(editBatch, directBatch, 3);
  checkBatch("10,000 row changes", editBatch);
  qvtest::ReportFigure(Label("10,000 row changes in one transaction").c_str(), ours, direct, "within 2x");

  auto executeBatch = [&] {
    ++rank;
    manager.m_pDatabase->m_pWorkspace->BeginTrans();
    // The values follow the order of the question marks. The layer gets the statement's text anew
    // for each row, while the direct side prepares it once.
    for (const std::string& sn : sns)
      manager.m_pDatabase->Execute("UPDATE Station SET QualityRank=?, Bandwidth=? WHERE StationSN=?", dbFailOnError,
                                   CDaoParameters{COleVariant((long)(1 + rank % 4)), COleVariant((long)rank),
                                                  COleVariant(sn.c_str())});
    manager.m_pDatabase->m_pWorkspace->CommitTrans();
  };
  std::tie(ours, direct) = qvtest::TimeBoth(executeBatch, directBatch, 3);
  checkBatch("10,000 Execute calls", executeBatch);
  qvtest::ReportFigure(Label("  the same as 10,000 Execute calls").c_str(), ours, direct, "within 2x");
  // Closed before the memory is read, so that the anchor's page cache is given up first.
  sqlite3_close(db);
  std::printf("%-58s %9.1f MB (folded index %.1f MB)\n", Label("memory of the process").c_str(),
              qvtest::ResidentBytes() / 1048576.0, manager.m_pDatabase->GetFoldedIndexBytes() / 1048576.0);
  return 0;
}
