#include "dao/FoldedReadAhead.h"

#include <string.h>
#include <time.h>

#include <algorithm>
#include <chrono>

#include "core/Exceptions.h"
#include "dao/DaoEngine.h"

namespace qvdao {

namespace {

// A file opened and closed again at once (a check, a test, a swap) starts no reading.
constexpr auto kPause = std::chrono::milliseconds(100);
// A worker whose rows have not moved for this long (a lock it waits for) is given up.
constexpr auto kStalled = std::chrono::seconds(2);

// A table is read in parts of at least this many rows, each by a worker of its own.
constexpr long long kPartRows = 250000;

std::atomic<FoldedReadAhead::Hook> g_hook{nullptr};
std::atomic<int> g_parts{0};

double ThreadCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

// Workers at once: half the processors (the rest for the program), three at most.
int MostParts() { return std::clamp((int)std::thread::hardware_concurrency() / 2, 1, 3); }

// A read-only connection of the file that reads each page once, in order: a small cache will do.
void OpenReader(Connection& conn, const std::string& path, const std::string& key) {
  conn.Open(path, true, false, key);
  conn.Run("PRAGMA cache_size=-4096");
}

// The connection's snapshot of the file from here on, until it closes.
void TakeSnapshot(Connection& conn) {
  conn.Begin();
  conn.Run("SELECT count(*) FROM sqlite_master");
}

}  // namespace

void FoldedReadAhead::SetTestHook(Hook hook, int parts) {
  g_parts = parts;
  g_hook = hook;
}

FoldedReadAhead::FoldedReadAhead(std::string path, std::string key, std::vector<FoldedIndex> indexes)
    : m_path(std::move(path)), m_key(std::move(key)), m_indexes(std::move(indexes)) {
  m_worker = std::thread([this] { Run(); });
}

FoldedReadAhead::~FoldedReadAhead() {
  m_stop = true;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
  }
  m_changed.notify_all();
  if (m_worker.joinable()) m_worker.join();
  explicit_bzero(m_key.data(), m_key.size());
}

void FoldedReadAhead::Run() {
  bool ok = false;
  double ms = 0, helpersCpuMs = 0;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, kPause, [this] { return m_stop.load(); });
  }
  if (!m_stop) {
    m_begun = true;
    const auto start = std::chrono::steady_clock::now();
    try {
      ok = ReadAll(helpersCpuMs);
    } catch (CException* e) {
      e->Delete();
    } catch (...) {
    }
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  const double cpu = ThreadCpuMilliseconds() + helpersCpuMs;
  std::lock_guard<std::mutex> lock(m_mutex);
  m_ok = ok && !m_stop;
  m_ms = ms;
  m_cpuMs = cpu;
  m_done = true;
  m_changed.notify_all();
}

bool FoldedReadAhead::ReadAll(double& helpersCpuMs) {
  Connection first;
  OpenReader(first, m_path, m_key);
  const Hook hook = g_hook.load();
  if (hook) hook(Stage::Opened, m_stop);
  TakeSnapshot(first);
  // Each table's rowids cut into as many ranges as there are workers; the first range has no
  // lower end and the last no upper end, so every row is in one.
  int parts = g_parts.load();
  std::vector<std::pair<double, double>> spans;
  double largest = 0;
  for (const FoldedIndex& index : m_indexes) {
    long long lowest = 0, highest = 0;
    first.RowidRange(index.Table(), lowest, highest);
    const double lo = (double)lowest, hi = (double)highest;
    spans.emplace_back(lo, hi);
    largest = std::max(largest, hi - lo + 1);
    if (hi >= lo) m_total += (long long)(hi - lo + 1);
  }
  if (parts <= 0) parts = (int)std::clamp<double>(largest / (double)kPartRows, 1, MostParts());
  std::vector<std::vector<long long>> bounds;
  for (const auto& [lo, hi] : spans) {
    std::vector<long long> b{INT64_MIN};
    for (int p = 1; p < parts; ++p) b.push_back((long long)(lo + (hi - lo + 1) * p / parts));
    bounds.push_back(std::move(b));
  }
  if (hook) hook(Stage::Reading, m_stop);

  std::vector<std::vector<FoldedIndex>> read((size_t)parts);
  std::vector<char> partOk((size_t)parts, 0);
  std::vector<double> partCpuMs((size_t)parts, 0);
  std::vector<std::thread> helpers;
  struct Joined {
    std::vector<std::thread>& threads;
    ~Joined() {
      for (std::thread& t : threads)
        if (t.joinable()) t.join();
    }
  } joined{helpers};
  for (size_t p = 1; p < (size_t)parts; ++p)
    helpers.emplace_back([this, p, &bounds, &read, &partOk, &partCpuMs] {
      try {
        partOk[p] = ReadPart(nullptr, bounds, p, read[p]);
      } catch (CException* e) {
        e->Delete();
      } catch (...) {
      }
      // A part that failed stops the others: nothing of the reading is used.
      if (!partOk[p]) m_stop = true;
      partCpuMs[p] = ThreadCpuMilliseconds();
    });
  try {
    partOk[0] = ReadPart(&first, bounds, 0, read[0]);
  } catch (...) {
    m_stop = true;
    throw;
  }
  if (!partOk[0]) m_stop = true;
  for (std::thread& t : helpers) t.join();
  for (size_t p = 1; p < (size_t)parts; ++p) helpersCpuMs += partCpuMs[p];
  for (char ok : partOk)
    if (!ok) return false;
  for (size_t k = 0; k < m_indexes.size(); ++k) {
    std::vector<FoldedIndex> pieces;
    for (auto& part : read) pieces.push_back(std::move(part[k]));
    m_indexes[k] = FoldedIndex::Join(std::move(pieces));
  }
  return true;
}

bool FoldedReadAhead::ReadPart(Connection* open, const std::vector<std::vector<long long>>& bounds, size_t part,
                               std::vector<FoldedIndex>& out) {
  Connection own;
  Connection* conn = open;
  if (!conn) {
    OpenReader(own, m_path, m_key);
    TakeSnapshot(own);
    conn = &own;
  }
  for (size_t k = 0; k < m_indexes.size(); ++k) {
    const FoldedIndex& shape = m_indexes[k];
    FoldedIndex piece(shape.Table(), shape.Columns(), shape.Kept(), shape.KeptTypes());
    const long long first = bounds[k][part];
    const long long last = part + 1 < bounds[k].size() ? bounds[k][part + 1] - 1 : INT64_MAX;
    if (m_stop || !piece.Read(conn->Handle(), &m_stop, &m_progress, first, last)) return false;
    out.push_back(std::move(piece));
  }
  return true;
}

bool FoldedReadAhead::WaitDone(bool untilStalled) {
  std::unique_lock<std::mutex> lock(m_mutex);
  long long seen = m_progress.load();
  auto moved = std::chrono::steady_clock::now();
  while (!m_done) {
    m_changed.wait_for(lock, std::chrono::milliseconds(100));
    const long long now = m_progress.load();
    if (now != seen) {
      seen = now;
      moved = std::chrono::steady_clock::now();
    } else if (untilStalled && std::chrono::steady_clock::now() - moved > kStalled) {
      return false;
    }
  }
  return m_ok;
}

std::vector<FoldedIndex> FoldedReadAhead::Take() {
  if (!WaitDone(true)) return {};
  return std::move(m_indexes);
}

bool FoldedReadAhead::Wait() { return WaitDone(false); }

bool FoldedReadAhead::Ended() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_done;
}

}  // namespace qvdao
