// The database layer on a generated catalogue of 100,000 stations, each figure beside the same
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

namespace {

constexpr int kStations = 100000;
constexpr int kPage = 40;
constexpr int kBatch = 10000;
const char* const kWords[] = {"news", "music", "sport", "movie", "kids", "travel", "science", "weather",
                              "comedy", "drama", "live", "classic", "world", "city", "retro", "jazz"};

std::string g_path;
std::string g_key;

void Exec(sqlite3* db, const std::string& sql);

void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::exit(1);
  }
}

sqlite3* OpenDirect() {
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(g_path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
  sqlite3_key(db, g_key.data(), (int)g_key.size());
  Check(sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), db, "key");
  // The same engine settings as the layer's, so the ratio shows the layer's own cost.
  Exec(db, "PRAGMA journal_mode=WAL");
  Exec(db, "PRAGMA synchronous=NORMAL");
  Exec(db, "PRAGMA cache_size=-65536");
  return db;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.substr(0, 60).c_str(), err ? err : "?");
    std::exit(1);
  }
}

void Generate() {
  std::filesystem::remove(g_path);
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(g_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db, "create");
  sqlite3_key(db, g_key.data(), (int)g_key.size());
  std::ifstream schema(QV_CHANNEL_SCHEMA_FILE);
  if (!schema) {
    std::fprintf(stderr, "cannot read %s\n", QV_CHANNEL_SCHEMA_FILE);
    std::exit(1);
  }
  std::stringstream text;
  text << schema.rdbuf();
  Exec(db, text.str());
  Exec(db, "BEGIN");
  const char* const lookups[] = {
      "INSERT INTO PlayerType VALUES ('PT1','RealPlayer'),('PT2','WMPPlayer'),('PT3','FlashPlayer'),"
      "('PT4','QuickTime'),('PT5','HTML Page')",
      "INSERT INTO StationType VALUES ('ST0','General'),('ST1','Online Live TV'),('ST2','Online Recorded TV'),"
      "('ST3','Online Video Clips')",
      "INSERT INTO Language VALUES (1,'English'),(2,'French'),(3,'German'),(4,'Spanish')",
      "INSERT INTO VideoSearchLink VALUES ('Site','http://127.0.0.1/?q=')",
      "INSERT INTO UpdateDB VALUES (3600)",
  };
  for (const char* s : lookups) Exec(db, s);
  for (int i = 0; i < 100; ++i) Exec(db, "INSERT INTO Country VALUES (" + std::to_string(i + 1) + ", 'Country " + std::to_string(i) + "')");
  for (int i = 0; i <= 14; ++i) Exec(db, "INSERT INTO Genre VALUES (" + std::to_string(i) + ", 'Genre " + std::to_string(i) + "')");
  for (int i = 0; i < 20; ++i) {
    char sql[160];
    std::snprintf(sql, sizeof sql, "INSERT INTO Banner VALUES ('BT%03d', 0, 'HelpFiles/main.html', 'B', -1, 0)", i);
    Exec(db, sql);
  }
  sqlite3_stmt* ins = nullptr;
  Check(sqlite3_prepare_v2(db,
                           "INSERT INTO Station VALUES (?, 'CSN0000', ?, 'ST1', 'PT2', 1, ?, ?, '', ?, '', '', 300, ?, ?, "
                           "0, 0, '', '', ?, 0)",
                           -1, &ins, nullptr),
        db, "prepare");
  std::mt19937 rng(42);
  for (int i = 0; i < kStations; ++i) {
    char sn[32], name[96], url[96], comments[64];
    std::snprintf(sn, sizeof sn, "SSN%08d", i);
    std::snprintf(name, sizeof name, "%s %s TV %d", kWords[rng() % 16], kWords[rng() % 16], i);
    std::snprintf(url, sizeof url, "http://127.0.0.1/stream/%d", i);
    std::snprintf(comments, sizeof comments, "%s channel", kWords[rng() % 16]);
    sqlite3_reset(ins);
    sqlite3_bind_text(ins, 1, sn, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 2, (int)(rng() % 15));
    sqlite3_bind_int(ins, 3, (int)(rng() % 100) + 1);
    sqlite3_bind_text(ins, 4, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 5, url, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 6, (int)(rng() % 4) + 1);
    sqlite3_bind_text(ins, 7, comments, -1, SQLITE_TRANSIENT);
    if (rng() % 10 == 0)
      sqlite3_bind_null(ins, 8);
    else
      sqlite3_bind_int(ins, 8, (int)(rng() % 2));
    Check(sqlite3_step(ins), db, "insert");
  }
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  Exec(db, "ANALYZE");
  sqlite3_close(db);
}

// The median of a few runs, in milliseconds.
double Time(const std::function<void()>& work, int runs = 7) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

// Both sides run in turns, so that both meet the same load of the machine: the best run of each,
// in ms (the least disturbed by other work on the machine).
std::pair<double, double> TimeBoth(const std::function<void()>& ours, const std::function<void()>& direct, int runs) {
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    a.push_back(Time(ours, 1));
    b.push_back(Time(direct, 1));
  }
  return {*std::min_element(a.begin(), a.end()), *std::min_element(b.begin(), b.end())};
}

void Report(const char* what, double ours, double direct, const char* goal) {
  std::printf("%-44s %9.2f ms %9.2f ms %7.2fx   %s\n", what, ours, direct, ours / direct, goal);
}

const char* const kGenreSql =
    "select * from station where ( GenreID=%d and IsDeleted=0  ) ORDER BY QualityRank Asc, StatusCode Asc, "
    "StationName Asc";
const char* const kSearchSql =
    "select * from station where (NOT GenreID=11 and NOT GenreID=12) and ( stationname like \"*%s*\"  and "
    "IsDeleted=FALSE ) or ( UserComments like \"*%s*\"  and IsDeleted=FALSE )";

// What the browser does with a result: the total, then one page of rows.
long ShowPage(CStationRecordset& set, long page, std::string& sink) {
  if (set.IsEOF()) return 0;
  set.MoveLast();
  long total = set.GetRecordCount();
  set.MoveFirst();
  set.SetAbsolutePosition(std::min<long>(page * kPage, total - 1));
  for (int k = 0; k < kPage && !set.IsEOF(); ++k) {
    sink += set.GetStationSN();
    sink += set.GetStationName();
    set.MoveNext();
  }
  return total;
}

long DirectPage(sqlite3* db, const char* where, const char* order, const std::vector<std::string>& texts, long page,
                std::string& sink) {
  sqlite3_stmt* count = nullptr;
  Check(sqlite3_prepare_v2(db, (std::string("SELECT count(*) FROM Station WHERE ") + where).c_str(), -1, &count, nullptr), db,
        "count");
  for (size_t i = 0; i < texts.size(); ++i) sqlite3_bind_text(count, (int)i + 1, texts[i].c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_step(count);
  long total = sqlite3_column_int(count, 0);
  sqlite3_finalize(count);
  sqlite3_stmt* rows = nullptr;
  std::string sql = std::string("SELECT * FROM Station WHERE ") + where + order + " LIMIT 40 OFFSET " +
                    std::to_string(std::min<long>(page * kPage, total - 1));
  Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &rows, nullptr), db, "page");
  for (size_t i = 0; i < texts.size(); ++i) sqlite3_bind_text(rows, (int)i + 1, texts[i].c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(rows) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(rows); ++c) sqlite3_column_text(rows, c);
    sink += (const char*)sqlite3_column_text(rows, 0);
    sink += (const char*)sqlite3_column_text(rows, 7);
  }
  sqlite3_finalize(rows);
  return total;
}

}  // namespace

int main() {
  g_key = GetDatabasePassword().str();
  std::string folder = AfxGetDataFolder("bench").str();
  g_path = folder + "Quovantero.dll";
  std::printf("Generating %d stations...\n", kStations);
  Generate();
  {
    CRegistryKey key;
    key.Create(HKEY_LOCAL_MACHINE, PRODUCT_KEY);
    key.SetStringValue(folder.substr(0, folder.size() - 1).c_str(), "DB Path");
  }
  std::string sink;
  std::printf("%-44s %12s %12s %8s   %s\n", "figure (best of the runs)", "our layer", "direct", "ratio", "goal");

  // The first open of a file SQLite sorted in its own order sorts its text indexes again, once;
  // beside it the same sorting in SQLite's order, done first so that ours is what stays.
  double direct = Time([&] {
    sqlite3* db = OpenDirect();
    Exec(db, "REINDEX NOCASE");
    sqlite3_close(db);
  }, 1);
  double ours = Time([&] {
    CClientDBManager manager(nullptr);
    if (!manager.LoadAllLookups()) std::exit(1);
  }, 1);
  Report("first open of a file sorted by SQLite", ours, direct, "once per file");

  // Open and every lookup.
  std::tie(ours, direct) = TimeBoth([&] {
    CClientDBManager manager(nullptr);
    if (!manager.LoadAllLookups()) std::exit(1);
  }, [&] {
    sqlite3* db = OpenDirect();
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
  Report("open + LoadAllLookups", ours, direct, "within 2x");

  CClientDBManager manager(nullptr);
  manager.LoadAllLookups();
  sqlite3* db = OpenDirect();
  int genre = 0, genreDirect = 0;
  std::tie(ours, direct) = TimeBoth(
      [&] {
        char sql[256];
        std::snprintf(sql, sizeof sql, kGenreSql, 1 + genre++ % 10);
        std::unique_ptr<CStationRecordset> set(static_cast<CStationRecordset*>(manager.OpenRecordset(2, sql)));
        ShowPage(*set, 50, sink);
      },
      [&] {
        std::string where = "GenreID=" + std::to_string(1 + genreDirect++ % 10) + " AND IsDeleted=0";
        DirectPage(db, where.c_str(), " ORDER BY QualityRank, StatusCode, StationName", {}, 50, sink);
      },
      21);
  Report("genre page of 40 (about 6,700 rows, page 51)", ours, direct, "under 10 ms, within 2x");

  // The anchor is SQLite's own LIKE, which folds ASCII letters only; ours folds every letter.
  auto search = [&](const std::vector<const char*>& words, const char* what) {
    size_t w = 0, wDirect = 0;
    std::tie(ours, direct) = TimeBoth(
        [&] {
          char sql[512];
          const char* word = words[w++ % words.size()];
          std::snprintf(sql, sizeof sql, kSearchSql, word, word);
          std::unique_ptr<CStationRecordset> set(static_cast<CStationRecordset*>(manager.OpenRecordset(2, sql)));
          ShowPage(*set, 0, sink);
        },
        [&] {
          std::string word = std::string("%") + words[wDirect++ % words.size()] + "%";
          DirectPage(db,
                     "(NOT GenreID=11 AND NOT GenreID=12) AND (StationName LIKE ?1 AND IsDeleted=0) OR "
                     "(UserComments LIKE ?1 AND IsDeleted=0)",
                     "", {word}, 0, sink);
        },
        9);
    Report(what, ours, direct, "under 50 ms, within 2x");
  };
  search({"jazz TV 1", "retro", "classic city", "weather"}, "LIKE search over 100,000 names");
  search({"ärz", "École"}, "  a word beyond ASCII");

  // A table update: 10,000 rows found by SN and changed, in one transaction.
  std::vector<std::string> sns;
  std::mt19937 rng(7);
  for (int i = 0; i < kBatch; ++i) {
    char sn[32];
    std::snprintf(sn, sizeof sn, "SSN%08d", (int)(rng() % kStations));
    sns.push_back(sn);
  }
  long rank = 0;
  auto directBatch = [&] {
    ++rank;
    Exec(db, "BEGIN");
    sqlite3_stmt* up = nullptr;
    sqlite3_prepare_v2(db, "UPDATE Station SET QualityRank=?, Bandwidth=? WHERE StationSN=?", -1, &up, nullptr);
    for (const std::string& sn : sns) {
      sqlite3_reset(up);
      sqlite3_bind_int(up, 1, (int)(1 + rank % 4));
      sqlite3_bind_int(up, 2, (int)rank);
      sqlite3_bind_text(up, 3, sn.c_str(), -1, SQLITE_STATIC);
      sqlite3_step(up);
    }
    sqlite3_finalize(up);
    Exec(db, "COMMIT");
  };
  std::tie(ours, direct) = TimeBoth(
      [&] {
        ++rank;
        std::unique_ptr<CStationRecordset> set(
            static_cast<CStationRecordset*>(manager.OpenRecordset(2, "SELECT * FROM Station")));
        manager.m_pDatabase->m_pWorkspace->BeginTrans();
        for (const std::string& sn : sns) {
          if (!set->FindFirst(("StationSN = '" + sn + "'").c_str())) std::exit(1);
          set->Edit();
          set->m_QualityRank = 1 + rank % 4;
          set->m_Bandwidth = (long)rank;
          set->Update();
        }
        manager.m_pDatabase->m_pWorkspace->CommitTrans();
      },
      directBatch, 3);
  Report("10,000 row changes in one transaction", ours, direct, "within 2x");

  std::tie(ours, direct) = TimeBoth(
      [&] {
        ++rank;
        manager.m_pDatabase->m_pWorkspace->BeginTrans();
        for (const std::string& sn : sns)
          manager.m_pDatabase->Execute("UPDATE Station SET QualityRank=?, Bandwidth=? WHERE StationSN=?", dbFailOnError,
                                       CDaoParameters{COleVariant((long)(1 + rank % 4)), COleVariant((long)rank),
                                                      COleVariant(sn.c_str())});
        manager.m_pDatabase->m_pWorkspace->CommitTrans();
      },
      directBatch, 3);
  Report("  the same as 10,000 Execute calls", ours, direct, "within 2x");
  sqlite3_close(db);
  std::printf("(checksum %zu)\n", sink.size());
  return 0;
}
