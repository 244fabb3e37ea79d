// A table update of 10,000 stations (half new, half changed in every field) fetched over
// loopback, read and merged into the generated catalogue (QV_BENCH_STATIONS, 100,000 by default) through the program's own classes,
// beside SQLCipher inserting the same rows in one transaction with one prepared statement, each
// on a fresh copy of the same catalogue in the same run.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BuildPaths.h"
#include "database/ClientDBManager.h"
#include "database/DatabaseUpdater.h"
#include "foundation/Constants.h"
#include "foundation/RegistryKey.h"
#include "helpers/HttpTestServer.h"
#include "system/DataRoot.h"
#include "testing/BenchAnchors.h"
#include "testing/DatabaseCheck.h"

namespace {

const int kStations = qvtest::BenchStations();
constexpr int kRows = 10000;
constexpr int kRuns = 5;

struct Row {
  std::string text[13];  // the text columns, in the table's order
  long number[8];        // the number columns, in the table's order
};

// The Station columns in the table's order: T text, N number.
constexpr char kKinds[] = "TTNTTNNTTTTTNNTNNTTNN";
const char* const kChildren[] = {"stationSN", "categorySN", "genreID", "stationTypeSN", "playerTypeSN", "languageID",
                                 "countryID", "stationName", "webURL", "streamURL", "city", "state", "bandwidth",
                                 "qualityRank", "userComments", "isUserDefined", "isDeleted", "DeleteAt",
                                 "LongStreamURL", "StatusCode", "RetryCount"};

std::vector<Row> MakeRows() {
  std::vector<Row> rows;
  for (int i = 0; i < kRows; ++i) {
    char sn[32];
    // Even rows change stations spread over the catalogue, odd rows are new.
    std::snprintf(sn, sizeof sn, "SSN%08d", i % 2 ? kStations + i : (i * 7919) % kStations);
    const std::string n = std::to_string(i);
    Row r{{sn, "CSN000" + std::to_string(2 + i % 7), "ST" + std::to_string(1 + i % 3), "PT" + std::to_string(1 + i % 5),
           "Updated station " + n, "http://127.0.0.1/web/" + n, "mms://127.0.0.1/new/" + n, "City " + n,
           "State " + n, "Updated comments on " + n, "popular", "http://127.0.0.1/long/" + n, ""},
          {1 + i % 15, 1 + i % 9, 1 + i % 100, 100 + i % 900, 1 + i % 3, 0, 0, 1 + i % 4}};
    rows.push_back(r);
  }
  return rows;
}

std::string Document(const std::vector<Row>& rows) {
  std::string out = "<?xml version=\"1.0\"?>\n<TableUpdate version=\"50\" autoUpdateFreq=\"3600\">\n";
  for (const Row& r : rows) {
    out += "<Update><Station>";
    int t = 0, n = 0;
    for (int c = 0; c < 21; ++c) {
      const std::string value = kKinds[c] == 'T' ? r.text[t++] : std::to_string(r.number[n++]);
      out += std::string("<") + kChildren[c] + ">" + value + "</" + kChildren[c] + ">";
    }
    out += "</Station><ModifyType>0</ModifyType></Update>\n";
  }
  return out + "</TableUpdate>\n";
}

double g_fetchMs = 1e18;

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double RawInsert(const std::string& path, const std::string& key, const std::vector<Row>& rows) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_key(db, key.data(), (int)key.size());
  // The same engine settings as the layer's.
  for (const char* s : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA cache_size=-65536"})
    sqlite3_exec(db, s, nullptr, nullptr, nullptr);
  sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  const auto start = std::chrono::steady_clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO Station VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1,
                         &ins, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "anchor: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
  for (const Row& r : rows) {
    sqlite3_reset(ins);
    int t = 0, n = 0;
    for (int c = 0; c < 21; ++c) {
      if (kKinds[c] == 'T') {
        const std::string& s = r.text[t++];
        if (s.empty())
          sqlite3_bind_null(ins, c + 1);
        else
          sqlite3_bind_text(ins, c + 1, s.c_str(), (int)s.size(), SQLITE_STATIC);
      } else {
        sqlite3_bind_int64(ins, c + 1, r.number[n++]);
      }
    }
    sqlite3_step(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double ms = Ms(std::chrono::steady_clock::now() - start);
  sqlite3_close(db);
  return ms;
}

double g_closeMs = 1e18;
long long g_journalBeforeClose = 0, g_journalAfterClose = -1;

long long FileSize(const std::string& path) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(path, ec);
  return ec ? -1 : (long long)n;
}

double ProgramMerge(const std::string& url, const std::string& path) {
  auto manager = std::make_unique<CClientDBManager>(nullptr);
  if (!manager->OpenDatabase()) std::exit(1);  // the file is open before the clock starts,
  // its names read in the background (the program's first update comes minutes after its start)
  double readMs = 0, readCpuMs = 0;
  qvtest::WaitForFoldedTextAhead(*manager->m_pDatabase, readMs, readCpuMs);
  auto owned = std::make_unique<CDatabaseUpdater>(manager.get());
  CDatabaseUpdater& updater = *owned;
  const auto start = std::chrono::steady_clock::now();
  updater.Reset();
  updater.ResetDocument();
  if (!updater.FetchStationUpdates(url.c_str(), "", "1") || updater.m_StationList0.GetCount() != kRows) {
    std::fprintf(stderr, "the answer was not read\n");
    std::exit(1);
  }
  const auto fetched = std::chrono::steady_clock::now();
  g_fetchMs = std::min(g_fetchMs, Ms(fetched - start));
  if (!updater.ApplyStationUpdates() || !updater.SaveStationVersion()) {
    std::fprintf(stderr, "the merge failed\n");
    std::exit(1);
  }
  const double ms = Ms(std::chrono::steady_clock::now() - start);
  // The exit's part: the manager closes the file, and its journal is merged into it.
  g_journalBeforeClose = std::max(g_journalBeforeClose, FileSize(path + "-wal"));
  owned.reset();
  const auto closing = std::chrono::steady_clock::now();
  manager.reset();
  g_closeMs = std::min(g_closeMs, Ms(std::chrono::steady_clock::now() - closing));
  g_journalAfterClose = std::max(g_journalAfterClose, FileSize(path + "-wal"));
  return ms;
}

}  // namespace

int main() {
  const std::string key = GetDatabasePassword().str();
  const std::string folder = AfxGetDataFolder("bench-update").str();
  const std::string pristine = folder + "catalogue.db", path = folder + "Quovantero.dll";
  std::printf("Generating %s stations...\n", qvtest::Grouped(kStations).c_str());
  qvtest::GenerateCatalogue(pristine, key, QV_CHANNEL_SCHEMA_FILE, kStations);
  {
    CRegistryKey reg;
    reg.Create(HKEY_LOCAL_MACHINE, PRODUCT_KEY);
    reg.SetStringValue(folder.substr(0, folder.size() - 1).c_str(), "DB Path");
  }
  {
    // The layer sorts the file's text indexes in its own order once; both sides start from that.
    std::filesystem::copy_file(pristine, path);
    CClientDBManager manager(nullptr);
    if (!manager.OpenDatabase()) std::exit(1);
    manager.CloseDatabase();
    std::filesystem::remove(pristine);
    std::filesystem::rename(path, pristine);
  }
  const std::vector<Row> rows = MakeRows();
  qvtest::HttpTestServer server;
  server.Serve("/update", qvtest::HttpResponse::Text(Document(rows), "text/xml"));
  const std::string url = server.Url("/update");

  auto fresh = [&] {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    std::filesystem::copy_file(pristine, path);
  };
  double ours = 1e18, anchor = 1e18;
  for (int run = 0; run < kRuns; ++run) {
    fresh();
    ours = std::min(ours, ProgramMerge(url, path));
    fresh();
    anchor = std::min(anchor, RawInsert(path, key, rows));
  }
  std::printf("%-58s %12s %12s %8s   %s\n", "figure (best of the runs)", "our layer", "direct", "ratio", "goal");
  qvtest::ReportFigure(("10,000-row update [" + qvtest::Grouped(kStations) + "]").c_str(), ours, anchor,
                       "under 2 s, at most 1x (the raw speed)");
  std::printf("  of which the fetch and the reading of the answer: %.2f ms\n", g_fetchMs);
  std::printf("speed against the raw insert: %.0f%%\n", 100.0 * anchor / ours);
  std::printf("closing the file after the merge: %.2f ms; journal %.1f MB before, %s after (goal: merged, well within the "
              "5 s exit grace)\n",
              g_closeMs, g_journalBeforeClose / 1048576.0, g_journalAfterClose < 0 ? "none" : "left");
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path + suffix);
    std::filesystem::remove(pristine + suffix);
  }
  return 0;
}
