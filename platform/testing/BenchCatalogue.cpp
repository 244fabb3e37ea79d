// The benchmarks' generated catalogue, written straight through SQLCipher, and their timing.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testing/BenchAnchors.h"

namespace qvtest {

namespace {

// GenerateCatalogue picks from this with rng() % 16, so the list must keep exactly sixteen entries
// unless those draws change too.
const char* const kWords[] = {"news", "music", "sport", "movie", "kids", "travel", "science", "weather",
                              "comedy", "drama", "live", "classic", "world", "city", "retro", "jazz"};

// Lets through the three codes that are not errors, so one check serves opening, preparing and
// stepping. With a connection the message is its own last error, otherwise the general text for
// the code.
void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    std::exit(1);
  }
}

// sqlite3_exec runs all statements in the string one after another, which is why the whole schema
// can go through one call. A failure prints only the first 60 characters of the SQL and ends the
// process.
void Exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.substr(0, 60).c_str(), err ? err : "?");
    std::exit(1);
  }
}

}  // namespace

std::vector<int> BenchStationSizes(const std::vector<int>& defaults) {
  const char* text = std::getenv("QV_BENCH_STATIONS");
  if (!text || !*text) return defaults;
  std::vector<int> sizes;
  // For "1000,50000" strtol stops at the comma, p moves there and the loop's ++p steps past it.
  // One bad entry drops the whole list, not just itself: a trailing comma leaves nothing to parse
  // (end == p), and a number too large for long comes back as the greatest long, which fails the
  // upper limit.
  for (const char* p = text;; ++p) {
    char* end = nullptr;
    const long n = std::strtol(p, &end, 10);
    if (end == p || (*end && *end != ',') || n < 1000 || n > 10000000) {
      std::fprintf(stderr, "QV_BENCH_STATIONS=%s is not counts from 1000 to 10000000; using the default\n", text);
      return defaults;
    }
    sizes.push_back((int)n);
    if (!*end) return sizes;
    p = end;
  }
}

int BenchStations() {
  const char* text = std::getenv("QV_BENCH_STATIONS");
  // The default holds one size, so a different number of sizes can come only from a variable that
  // is set. That is why text cannot be null in the message below.
  const std::vector<int> sizes = BenchStationSizes({100000});
  if (sizes.size() != 1) {
    std::fprintf(stderr, "QV_BENCH_STATIONS=%s is more than one count; using 100000\n", text);
    return 100000;
  }
  return sizes[0];
}

namespace {

// A pid of 0 reads this process. The field name is matched with its colon at the start of a line,
// and the kernel gives these values in kilobytes, hence the 1024. When the process is gone the
// stream fails to open, the loop never runs and the result is 0.
long long StatusBytes(int pid, const char* field) {
  std::ifstream status(pid ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status"));
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0) return std::atoll(line.c_str() + n) * 1024;
  return 0;
}

}  // namespace

long long ResidentBytes(int pid) { return StatusBytes(pid, "VmRSS:"); }

// Writing 5 here makes the kernel lower the peak mark to the present resident size, so a later
// PeakResidentBytes covers only what came after. The temporary stream is flushed and closed at the
// end of the statement.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

long long PeakResidentBytes() { return StatusBytes(0, "VmHWM:"); }

std::string Grouped(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // In 1234567 that is at i = 1 (six left) and i = 4 (three left), giving 1,234,567; the test of
    // i keeps a comma from leading 123.
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

// The steady clock keeps a change of the system time out of the figures. With runs at 1 this is a
// plain stopwatch, which is how TimeBoth uses it; with 0 it returns 0 through Median.
double TimeMedian(const std::function<void()>& work, int runs) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return Median(std::move(ms));
}

double Median(std::vector<double> figures) {
  if (figures.empty()) return 0;
  std::sort(figures.begin(), figures.end());
  const size_t m = figures.size() / 2;
  // An even count has no middle figure, so the two around the middle are averaged: 1, 2, 4, 10
  // gives 3. The vector came by value, so sorting it leaves the caller's order alone.
  return figures.size() % 2 ? figures[m] : (figures[m - 1] + figures[m]) / 2;
}

// runs must be at least 1, since the minimum of an empty vector cannot be dereferenced.
std::pair<double, double> TimeBoth(const std::function<void()>& ours, const std::function<void()>& anchor, int runs) {
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    a.push_back(TimeMedian(ours, 1));
    b.push_back(TimeMedian(anchor, 1));
  }
  return {*std::min_element(a.begin(), a.end()), *std::min_element(b.begin(), b.end())};
}

std::pair<double, double> MedianOfRoundsInTurn(const std::function<double()>& ours,
                                               const std::function<double()>& anchor, int rounds) {
  std::vector<double> a, b;
  for (int i = 0; i < rounds; ++i) {
    a.push_back(ours());
    b.push_back(anchor());
  }
  return {Median(std::move(a)), Median(std::move(b))};
}

void ReportFigure(const char* what, double ours, double anchor, const char* goal) {
  // The ratio is ours over the anchor's, so 3 ms against 2 ms prints 1.50x and a figure below 1
  // means ours was faster.
  std::printf("%-58s %9.2f ms %9.2f ms %7.2fx   %s\n", what, ours, anchor, ours / anchor, goal);
}

namespace {
// A static inside the function is made at the first call, so folders can be registered from
// another file's static initialisation too.
std::vector<std::string>& FoldersOfAFailedEnd() {
  static std::vector<std::string> folders;
  return folders;
}
}  // namespace

void RemoveAtFailedEnd(const std::string& folder) { FoldersOfAFailedEnd().push_back(folder); }

void ExpectSameResult(const char* what, const std::string& ours, const std::string& anchor) {
  if (ours == anchor) return;
  std::fprintf(stderr, "RESULT DIFFERS: %s\n  ours:   %.200s\n  anchor: %.200s\n", what, ours.c_str(), anchor.c_str());
  // At once: windows and engines the benchmark still holds must not run their ends. Its own
  // folders go first.
  std::fflush(nullptr);
  for (const std::string& folder : FoldersOfAFailedEnd()) {
    std::error_code ec;
    // The overload with an error code reports a failure instead of throwing it, so one folder that
    // cannot be removed does not keep the others or the exit from happening.
    std::filesystem::remove_all(folder, ec);
  }
  std::_Exit(1);
}

void ExpectSameResult(const char* what, long long ours, long long anchor) {
  ExpectSameResult(what, std::to_string(ours), std::to_string(anchor));
}

void GenerateCatalogue(const std::string& path, const std::string& key, const std::string& schemaFile, int nStations) {
  // The schema and the rows need an empty database, so an earlier file at this path goes first; a
  // missing one is no error.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  Check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db, "create");
  // The key has to be set before the first statement touches the file, or the pages would not be
  // written with it.
  sqlite3_key(db, key.data(), (int)key.size());
  std::ifstream schema(schemaFile);
  if (!schema) {
    std::fprintf(stderr, "cannot read %s\n", schemaFile.c_str());
    std::exit(1);
  }
  std::stringstream text;
  text << schema.rdbuf();
  Exec(db, text.str());
  // One transaction holds all the inserts. Without it each row would be a commit of its own with
  // its own writes to disk, which at 100,000 rows would take far longer.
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
  // The ids run from 1 to 100 and the genres below from 0 to 14. The station loop draws rng() %
  // 100 + 1 and rng() % 15 to match, so each station's country and genre exists.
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
  // The fixed seed repeats the same draws at every run, so runs of one build at one size measure
  // the same rows. Adding or removing a draw in the loop shifts all the values after it.
  std::mt19937 rng(42);
  for (int i = 0; i < nStations; ++i) {
    char sn[32], name[96], url[96], comments[64];
    std::snprintf(sn, sizeof sn, "SSN%08d", i);
    std::snprintf(name, sizeof name, "%s %s TV %d", kWords[rng() % 16], kWords[rng() % 16], i);
    std::snprintf(url, sizeof url, "http://127.0.0.1/stream/%d", i);
    std::snprintf(comments, sizeof comments, "%s channel", kWords[rng() % 16]);
    // A statement that has been stepped refuses new values until it is reset; on the first pass
    // this changes nothing.
    sqlite3_reset(ins);
    // SQLITE_TRANSIENT makes the library copy the text, as these buffers belong to one pass of the
    // loop.
    sqlite3_bind_text(ins, 1, sn, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 2, (int)(rng() % 15));
    sqlite3_bind_int(ins, 3, (int)(rng() % 100) + 1);
    sqlite3_bind_text(ins, 4, name, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 5, url, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 6, (int)(rng() % 4) + 1);
    sqlite3_bind_text(ins, 7, comments, -1, SQLITE_TRANSIENT);
    // About one station in ten gets NULL in the last bound column, and the rest 0 or 1, so queries
    // meet all three cases.
    if (rng() % 10 == 0)
      sqlite3_bind_null(ins, 8);
    else
      sqlite3_bind_int(ins, 8, (int)(rng() % 2));
    Check(sqlite3_step(ins), db, "insert");
  }
  // The statement must go before the connection, since sqlite3_close refuses to close while one is
  // still open.
  sqlite3_finalize(ins);
  Exec(db, "COMMIT");
  // Run after the rows are in, so that the query planner's statistics describe the full tables.
  Exec(db, "ANALYZE");
  sqlite3_close(db);
}

}  // namespace qvtest
