// A table update of 10,000 stations (half new, half changed in every field) fetched over
// loopback, read and merged into the generated catalogue (QV_BENCH_STATIONS, 100,000 by default)
// through the program's own classes, beside a bare SQLCipher connection with the program's
// settings running the merge's own statements in key order, committed in slices of the same
// length; a second line gives a plain INSERT OR REPLACE of the same rows in one transaction, which
// is less work (it keeps no local web page and commits once). Each side runs on a fresh copy of the
// same catalogue in the same run, and the merge must leave the same rows as its anchor. Then a
// 1,000,000-row answer (QV_BENCH_MERGE_ROWS) is merged as the program merges it, in slices between
// passes of the event loop: the longest of them is the longest stall of the window; and the
// process's memory before the fetch, at its peak and once the merged answer is let go.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BuildPaths.h"
#include "core/TextCase.h"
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
// The large merge's rows: QV_BENCH_MERGE_ROWS when it is a number from 10,000 to the most an
// answer may bring.
int BigRows() {
  const char* text = std::getenv("QV_BENCH_MERGE_ROWS");
  const long n = text ? std::strtol(text, nullptr, 10) : 0;
  return n >= 10000 && n <= CDatabaseUpdater::MAX_ANSWER_ROWS ? (int)n : 1000000;
}
const int kBigRows = BigRows();
constexpr int kRuns = 5;
constexpr long kVersion = 50;

// The Station columns in the table's order: T text, N number.
constexpr int kColumns = 21;
constexpr char kKinds[] = "TTNTTNNTTTTTNNTNNTTNN";
constexpr int kTexts = 12, kNumbers = 9;
constexpr int Count(char kind) {
  int n = 0;
  for (int c = 0; c < kColumns; ++c) n += kKinds[c] == kind;
  return n;
}
// Every column has its slot in a row.
static_assert(Count('T') == kTexts && Count('N') == kNumbers && kTexts + kNumbers == kColumns);
const char* const kChildren[] = {"stationSN", "categorySN", "genreID", "stationTypeSN", "playerTypeSN", "languageID",
                                 "countryID", "stationName", "webURL", "streamURL", "city", "state", "bandwidth",
                                 "qualityRank", "userComments", "isUserDefined", "isDeleted", "DeleteAt",
                                 "LongStreamURL", "StatusCode", "RetryCount"};
constexpr int kWebUrl = 8;  // kept on an update of list 0

struct Row {
  std::string text[kTexts];  // the text columns, in the table's order
  long number[kNumbers];     // the number columns, in the table's order
};

std::vector<Row> MakeRows() {
  std::vector<Row> rows;
  for (int i = 0; i < kRows; ++i) {
    char sn[32];
    // Even rows change stations spread over the catalogue, odd rows are new.
    std::snprintf(sn, sizeof sn, "SSN%08d", i % 2 ? kStations + i : (i * 7919) % kStations);
    const std::string n = std::to_string(i);
    Row r{{sn, "CSN000" + std::to_string(2 + i % 7), "ST" + std::to_string(1 + i % 3), "PT" + std::to_string(1 + i % 5),
           "Updated station " + n, "http://127.0.0.1/web/" + n, "mms://127.0.0.1/new/" + n, "City " + n,
           "State " + n, "Updated comments on " + n, "popular", "http://127.0.0.1/long/" + n},
          {1 + i % 15, 1 + i % 9, 1 + i % 100, 100 + i % 900, 1 + i % 3, 0, 0, 1 + i % 4, i % 6}};
    rows.push_back(r);
  }
  return rows;
}

std::string Document(const std::vector<Row>& rows) {
  std::string out = "<?xml version=\"1.0\"?>\n<TableUpdate version=\"" + std::to_string(kVersion) +
                    "\" autoUpdateFreq=\"3600\">\n";
  for (const Row& r : rows) {
    out += "<Update><Station>";
    int t = 0, n = 0;
    for (int c = 0; c < kColumns; ++c) {
      const std::string value = kKinds[c] == 'T' ? r.text[t++] : std::to_string(r.number[n++]);
      out += std::string("<") + kChildren[c] + ">" + value + "</" + kChildren[c] + ">";
    }
    out += "</Station><ModifyType>0</ModifyType></Update>\n";
  }
  return out + "</TableUpdate>\n";
}

// A large answer of small rows: the catalogue's stations renamed, then new ones.
std::string BigDocument() {
  std::string out = "<?xml version=\"1.0\"?>\n<TableUpdate version=\"" + std::to_string(kVersion) +
                    "\" autoUpdateFreq=\"3600\">\n";
  out.reserve((size_t)kBigRows * 140);
  char row[256];
  for (int i = 0; i < kBigRows; ++i) {
    std::snprintf(row, sizeof row,
                  "<Update><Station><stationSN>SSN%08d</stationSN><genreID>%d</genreID><stationName>Big %d</stationName>"
                  "<streamURL>http://127.0.0.1/s/%d</streamURL></Station></Update>\n",
                  i, 1 + i % 15, i, i);
    out += row;
  }
  return out + "</TableUpdate>\n";
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Check(sqlite3* db, int rc, const char* what) {
  if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW) return;
  std::fprintf(stderr, "anchor, %s: %s\n", what, sqlite3_errmsg(db));
  std::exit(1);
}

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* stmt = nullptr;
  Check(db, sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), sql.c_str());
  return stmt;
}

// The file's text indexes are sorted in the program's order without regard to case.
int NoCase(void*, int na, const void* a, int nb, const void* b) {
  return qvtext::CollateNoCase(std::string_view((const char*)a, (size_t)na), std::string_view((const char*)b, (size_t)nb));
}

// A bare connection with the settings the layer gives the program's: the same pragmas (a commit
// on the disk when it returns) and text order, and no automatic checkpoint at commit (the layer
// merges its journal on a thread of its own).
sqlite3* OpenBare(const std::string& path, const std::string& key) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, NoCase, nullptr);
  sqlite3_key(db, key.data(), (int)key.size());
  sqlite3_busy_timeout(db, 5000);
  for (const char* s : {"SELECT count(*) FROM sqlite_master", "PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                        "PRAGMA journal_size_limit=8388608", "PRAGMA wal_autocheckpoint=0", "PRAGMA cache_size=-65536"})
    Check(db, sqlite3_exec(db, s, nullptr, nullptr, nullptr), s);
  return db;
}

// The work in one transaction on the connection, which is closed after: the milliseconds from
// its begin to its commit.
double InTransaction(sqlite3* db, const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  Check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), "BEGIN");
  work();
  Check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "COMMIT");
  const double ms = Ms(std::chrono::steady_clock::now() - start);
  sqlite3_close(db);
  return ms;
}

void BindColumn(sqlite3_stmt* stmt, int param, const Row& r, int column) {
  int t = 0, n = 0;
  for (int c = 0; c < column; ++c) (kKinds[c] == 'T' ? t : n)++;
  if (kKinds[column] == 'N') {
    sqlite3_bind_int64(stmt, param, r.number[n]);
  } else if (r.text[t].empty()) {
    sqlite3_bind_null(stmt, param);
  } else {
    sqlite3_bind_text(stmt, param, r.text[t].c_str(), (int)r.text[t].size(), SQLITE_STATIC);
  }
}

// The rows in the order of their keys without regard to case, as the merge writes them.
std::vector<const Row*> InKeyOrder(const std::vector<Row>& rows) {
  std::vector<std::pair<std::string, const Row*>> keyed;
  for (const Row& r : rows) {
    std::string key = r.text[0];
    for (char& c : key) c = (char)std::toupper((unsigned char)c);
    keyed.emplace_back(key, &r);
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const Row*> out;
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

int g_ourSlices = 0, g_anchorSlices = 0;

// The merge's own statements on the bare connection: an UPDATE by key of every column but the
// key and the web page, an INSERT of all of them when no row matched, in transactions of the
// merge's slice length, each committed before the next begins; then the table's version in a
// transaction of its own. The milliseconds from the first begin to the last commit.
double BareMerge(const std::string& path, const std::string& key, const std::vector<Row>& rows) {
  sqlite3* db = OpenBare(path, key);
  std::string set, columns, marks;
  for (int c = 0; c < kColumns; ++c) {
    columns += std::string(c ? ", " : "") + kChildren[c];
    marks += c ? ", ?" : "?";
    if (c && c != kWebUrl) set += std::string(set.empty() ? "" : ", ") + kChildren[c] + " = ?";
  }
  const auto exec = [db](const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql); };
  const auto start = std::chrono::steady_clock::now();
  sqlite3_stmt* update = Prepare(db, "UPDATE Station SET " + set + " WHERE stationSN = ?");
  sqlite3_stmt* insert = Prepare(db, "INSERT INTO Station (" + columns + ") VALUES (" + marks + ")");
  const std::vector<const Row*> ordered = InKeyOrder(rows);
  const auto slice = std::chrono::milliseconds(CDatabaseUpdater::MERGE_SLICE_MS);
  g_anchorSlices = 0;
  for (size_t next = 0; next < ordered.size();) {
    exec("BEGIN");
    ++g_anchorSlices;
    for (const auto deadline = std::chrono::steady_clock::now() + slice;
         next < ordered.size() && std::chrono::steady_clock::now() < deadline; ++next) {
      const Row* r = ordered[next];
      sqlite3_reset(update);
      int p = 1;
      for (int c = 1; c < kColumns; ++c)
        if (c != kWebUrl) BindColumn(update, p++, *r, c);
      BindColumn(update, p, *r, 0);
      Check(db, sqlite3_step(update), "update");
      if (sqlite3_changes(db) == 0) {
        sqlite3_reset(insert);
        for (int c = 0; c < kColumns; ++c) BindColumn(insert, c + 1, *r, c);
        Check(db, sqlite3_step(insert), "insert");
      }
    }
    exec("COMMIT");
  }
  sqlite3_finalize(update);
  sqlite3_finalize(insert);
  exec("BEGIN");
  ++g_anchorSlices;
  sqlite3_stmt* version = Prepare(db, "UPDATE TableVersions SET VersionID = ? WHERE TableNameID = 2");
  sqlite3_bind_int64(version, 1, kVersion);
  Check(db, sqlite3_step(version), "version");
  sqlite3_finalize(version);
  if (sqlite3_changes(db) == 0) {
    sqlite3_stmt* add = Prepare(db, "INSERT INTO TableVersions (VersionID, TableNameID, TableName, UpdatedDate) "
                                    "VALUES (?, 2, 'Station', '2026-12-17')");
    sqlite3_bind_int64(add, 1, kVersion);
    Check(db, sqlite3_step(add), "version row");
    sqlite3_finalize(add);
  }
  exec("COMMIT");
  const double ms = Ms(std::chrono::steady_clock::now() - start);
  sqlite3_close(db);
  return ms;
}

// What was usual before: one prepared INSERT OR REPLACE of all columns, which also replaces the
// local web page of a changed station and stores no version.
double PlainInsert(const std::string& path, const std::string& key, const std::vector<Row>& rows) {
  sqlite3* db = OpenBare(path, key);
  return InTransaction(db, [&] {
    sqlite3_stmt* ins = Prepare(db, "INSERT OR REPLACE INTO Station VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const Row& r : rows) {
      sqlite3_reset(ins);
      for (int c = 0; c < kColumns; ++c) BindColumn(ins, c + 1, r, c);
      Check(db, sqlite3_step(ins), "insert or replace");
    }
    sqlite3_finalize(ins);
  });
}

// What a merge left: the number of stations, the Station version and every column of the rows
// the answer named.
std::string Outcome(const std::string& path, const std::string& key, const std::vector<Row>& rows) {
  sqlite3* db = OpenBare(path, key);
  std::string out;
  sqlite3_stmt* count = Prepare(db, "SELECT count(*) FROM Station");
  Check(db, sqlite3_step(count), "count");
  out += "stations " + std::to_string(sqlite3_column_int64(count, 0));
  sqlite3_finalize(count);
  sqlite3_stmt* version = Prepare(db, "SELECT VersionID FROM TableVersions WHERE TableNameID = 2");
  out += ", version " + std::string(sqlite3_step(version) == SQLITE_ROW ? std::to_string(sqlite3_column_int64(version, 0)) : "none");
  sqlite3_finalize(version);
  unsigned long long hash = 1469598103934665603ull;
  sqlite3_stmt* row = Prepare(db, "SELECT * FROM Station WHERE StationSN = ?");
  for (const Row& r : rows) {
    sqlite3_reset(row);
    sqlite3_bind_text(row, 1, r.text[0].c_str(), (int)r.text[0].size(), SQLITE_STATIC);
    if (sqlite3_step(row) != SQLITE_ROW) return out + ", missing " + r.text[0];
    for (int c = 0; c < sqlite3_column_count(row); ++c) {
      const unsigned char* v = sqlite3_column_text(row, c);
      for (const unsigned char* p = v ? v : (const unsigned char*)"\x01"; *p; ++p) hash = (hash ^ *p) * 1099511628211ull;
      hash = (hash ^ 0xff) * 1099511628211ull;
    }
  }
  sqlite3_finalize(row);
  sqlite3_close(db);
  char digest[32];
  std::snprintf(digest, sizeof digest, "%016llx", hash);
  return out + ", rows " + digest;
}

double g_fetchMs = 1e18;
int g_longestPiece = 0, g_pieces = 0;
double g_closeMs = 1e18;
long long g_journalBeforeClose = 0, g_journalAfterClose = -1;

long long FileSize(const std::string& path) {
  std::error_code ec;
  const auto n = std::filesystem::file_size(path, ec);
  return ec ? -1 : (long long)n;
}

double g_searchMs = 0;
int g_searchRows = 0;
long long g_memoryBefore = 0, g_memoryPeak = 0, g_memoryAfter = 0, g_indexBefore = 0, g_indexAfter = 0;

void CountCommit() { ++g_ourSlices; }

// The manager with its file open and its names read (the program's first update comes minutes
// after its start), and the answer fetched and read on a worker, as the owners fetch it.
std::unique_ptr<CClientDBManager> OpenAndFetch(CDatabaseUpdater& updater, const std::string& url, int nRows) {
  auto manager = std::make_unique<CClientDBManager>(nullptr);
  if (!manager->OpenDatabase()) std::exit(1);
  double readMs = 0, readCpuMs = 0;
  qvtest::WaitForFoldedTextAhead(*manager->m_pDatabase, readMs, readCpuMs);
  updater.m_pDBManager = manager.get();
  g_memoryBefore = qvtest::ResidentBytes();
  g_indexBefore = (long long)manager->m_pDatabase->GetFoldedIndexBytes();
  qvtest::ResetPeakResident();
  const auto start = std::chrono::steady_clock::now();
  BOOL fetched = FALSE;
  std::thread worker([&] {
    updater.Reset();
    updater.ResetDocument();
    fetched = updater.FetchStationUpdates(url.c_str(), "", "1");
  });
  worker.join();
  if (!fetched || updater.m_StationList0.GetCount() != nRows) {
    std::fprintf(stderr, "the answer was not read\n");
    std::exit(1);
  }
  g_fetchMs = std::min(g_fetchMs, Ms(std::chrono::steady_clock::now() - start));
  g_ourSlices = 0;
  qvtest::OnEngineCommits(*manager->m_pDatabase, CountCommit);
  return manager;
}

// The merge and the stored version through the program's classes.
double ProgramMerge(const std::string& url, const std::string& path) {
  auto updater = std::make_unique<CDatabaseUpdater>();
  auto manager = OpenAndFetch(*updater, url, kRows);
  const auto start = std::chrono::steady_clock::now();
  if (!updater->ApplyStationUpdates() || !updater->SaveStationVersion()) {
    std::fprintf(stderr, "the merge failed\n");
    std::exit(1);
  }
  const double ms = Ms(std::chrono::steady_clock::now() - start);
  qvtest::OnEngineCommits(*manager->m_pDatabase, nullptr);
  // The exit's part: the manager closes the file, and its journal is merged into it.
  g_journalBeforeClose = std::max(g_journalBeforeClose, FileSize(path + "-wal"));
  updater.reset();
  const auto closing = std::chrono::steady_clock::now();
  manager.reset();
  g_closeMs = std::min(g_closeMs, Ms(std::chrono::steady_clock::now() - closing));
  g_journalAfterClose = std::max(g_journalAfterClose, FileSize(path + "-wal"));
  return ms;
}

// The large merge as the owners run it: the longest single piece of work on the calling thread,
// the whole merge's time, and the memory once the owner has let the merged answer go.
void BigMerge(const std::string& url, double& stallMs, double& totalMs) {
  auto updater = std::make_unique<CDatabaseUpdater>();
  auto manager = OpenAndFetch(*updater, url, kBigRows);
  const auto start = std::chrono::steady_clock::now();
  stallMs = 0;
  int pieces = 0;
  // Each call is one pass of the owner's timer; the event loop runs between them.
  auto piece = [&](const std::function<bool()>& work) {
    const auto begun = std::chrono::steady_clock::now();
    const bool more = work();
    const double ms = Ms(std::chrono::steady_clock::now() - begun);
    if (ms > stallMs) {
      stallMs = ms;
      g_longestPiece = pieces;
    }
    ++pieces;
    return more;
  };
  if (!piece([&] { return updater->BeginStationMerge() != FALSE; })) std::exit(1);
  // The owners' timer comes again a millisecond after each pass.
  while (piece([&] { return updater->ContinueMerge() != FALSE; }))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (!updater->GetMergeResult() || !piece([&] { return updater->SaveStationVersion() != FALSE; })) {
    std::fprintf(stderr, "the large merge failed\n");
    std::exit(1);
  }
  totalMs = Ms(std::chrono::steady_clock::now() - start);
  g_pieces = pieces;
  qvtest::OnEngineCommits(*manager->m_pDatabase, nullptr);
  piece([&] {
    updater->ReleaseRows();
    return false;
  });
  // The rows are freed on the updater's own thread, which its end joins.
  updater.reset();
  g_memoryPeak = qvtest::PeakResidentBytes();
  g_memoryAfter = qvtest::ResidentBytes();
  g_indexAfter = (long long)manager->m_pDatabase->GetFoldedIndexBytes();
  // The first search of the names after it, as the station browser's search box asks it.
  const auto searched = std::chrono::steady_clock::now();
  std::unique_ptr<CDaoRecordset> set(manager->OpenRecordset(2, "select * from station where StationName like '*big 4242*'"));
  for (; set && !set->IsEOF(); set->MoveNext()) ++g_searchRows;
  g_searchMs = Ms(std::chrono::steady_clock::now() - searched);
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
  double ours = 1e18, anchor = 1e18, plain = 1e18;
  std::string ourOutcome, anchorOutcome;
  for (int run = 0; run < kRuns; ++run) {
    fresh();
    ours = std::min(ours, ProgramMerge(url, path));
    ourOutcome = Outcome(path, key, rows);
    fresh();
    anchor = std::min(anchor, BareMerge(path, key, rows));
    anchorOutcome = Outcome(path, key, rows);
    qvtest::ExpectSameResult("10,000-row update", ourOutcome, anchorOutcome);
    fresh();
    plain = std::min(plain, PlainInsert(path, key, rows));
  }
  const std::string size = "[" + qvtest::Grouped(kStations) + "]";
  std::printf("%-58s %12s %12s %8s   %s\n", "figure (best of the runs)", "our layer", "direct", "ratio", "goal");
  qvtest::ReportFigure(("10,000-row merge, same statements " + size).c_str(), ours, anchor,
                       "at most 1x (the bare connection)");
  std::printf("  committed %d times, the version's among them (the anchor %d times)\n", g_ourSlices, g_anchorSlices);
  qvtest::ReportFigure(("  beside a plain INSERT OR REPLACE " + size).c_str(), ours, plain,
                       "none (less work: no kept web page, one commit)");
  std::printf("  same result as the anchor: %s\n", ourOutcome.c_str());
  std::printf("  the fetch and the reading of the answer: %.2f ms\n", g_fetchMs);
  std::printf("closing the file after the merge: %.2f ms; journal %.1f MB before, %s after (goal: merged, well within the "
              "5 s exit grace)\n",
              g_closeMs, g_journalBeforeClose / 1048576.0, g_journalAfterClose < 0 ? "none" : "left");

  {
    server.Serve("/big", qvtest::HttpResponse::Text(BigDocument(), "text/xml"));
    fresh();
    double stallMs = 0, totalMs = 0;
    g_fetchMs = 1e18;
    BigMerge(server.Url("/big"), stallMs, totalMs);
    std::printf("%s-row merge %s: %.0f ms in all, the longest stall of the window %.1f ms (goal: under 100 ms; piece "
                "%d of %d: the begin, the first slice, the asks whether a slice on the database's worker has ended, the "
                "version); fetched and read in %.0f ms on the worker\n",
                qvtest::Grouped(kBigRows).c_str(), size.c_str(), totalMs, stallMs, g_longestPiece + 1, g_pieces,
                g_fetchMs);
    std::printf("  committed %d times; memory %.0f MB before the fetch, %.0f MB at its peak, %.0f MB once the merged "
                "answer is let go, the new stations' search index's %.0f MB among them (goal: the index's "
                "growth and at most 100 MB more)\n",
                g_ourSlices, g_memoryBefore / 1048576.0, g_memoryPeak / 1048576.0, g_memoryAfter / 1048576.0,
                (g_indexAfter - g_indexBefore) / 1048576.0);
    std::printf("  the first search of the names after it: %.1f ms, %d stations (goal: under 100 ms, the new names "
                "read into the index by the merge's own steps)\n",
                g_searchMs, g_searchRows);
  }
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::remove(path + suffix);
    std::filesystem::remove(pristine + suffix);
  }
  return 0;
}
