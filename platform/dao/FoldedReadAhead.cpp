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
// A search that shares the reading reads this many rowids from the top at a time.
constexpr long long kShareRows = 4096;

std::atomic<FoldedReadAhead::Hook> g_hook{nullptr};
std::atomic<int> g_parts{0};
std::atomic<long long> g_shareRows{0};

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

void FoldedReadAhead::SetTestHook(Hook hook, int parts, long long shareRows) {
  g_parts = parts;
  g_shareRows = shareRows;
  g_hook = hook;
}

FoldedReadAhead::FoldedReadAhead(std::string path, std::string key, std::vector<FoldedIndex> indexes)
    : m_path(std::move(path)), m_key(std::move(key)), m_indexes(std::move(indexes)) {
  m_searchFrom.assign(m_indexes.size(), INT64_MAX);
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
    m_changed.wait_for(lock, kPause, [this] { return m_stop.load() || m_hurry.load(); });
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
  const Hook hook = g_hook.load();
  if (hook) hook(Stage::Opening, m_stop);
  OpenReader(first, m_path, m_key);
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
  }
  if (parts <= 0) parts = (int)std::clamp<double>(largest / (double)kPartRows, 1, MostParts());
  std::vector<std::vector<long long>> bounds;
  for (const auto& [lo, hi] : spans) {
    std::vector<long long> b{INT64_MIN};
    for (int p = 1; p < parts; ++p) b.push_back((long long)(lo + (hi - lo + 1) * p / parts));
    bounds.push_back(std::move(b));
  }
  {
    // From here on a search shares each part with its worker; what it read from the top already
    // is no worker's.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bounds = bounds;
    for (size_t k = 0; k < m_indexes.size(); ++k) {
      m_claims.emplace_back();
      for (int p = 0; p < parts; ++p) {
        m_claims[k].push_back(std::make_unique<FoldedIndex::Claim>());
        m_claims[k].back()->end = m_searchFrom[k];
      }
      m_met.emplace_back((size_t)parts);
    }
    if (hook && !m_claims.empty())
      m_claims[0][0]->batch = [this, hook, once = true]() mutable {
        if (once) hook(Stage::Midway, m_stop);
        once = false;
      };
    m_claimed = true;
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
  // Each part is what its worker read before a search met it, then the rest; a search still
  // deciding the first is waited for.
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [this] { return !m_sharing; });
  for (size_t k = 0; k < m_indexes.size(); ++k) {
    std::vector<FoldedIndex> pieces;
    for (size_t p = 0; p < read.size(); ++p) {
      pieces.push_back(std::move(*m_met[k][p]));
      pieces.push_back(std::move(read[p][k]));
    }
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
    FoldedIndex::Claim& claim = *m_claims[k][part];
    if (m_stop || !piece.Read(conn->Handle(), &m_stop, &m_progress, first, last, &claim)) return false;
    // What a search took from the top is read after it, for the searches that come later; the
    // part read until then is the search's to decide meanwhile.
    const long long at = claim.at.load();
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_met[k][part] = std::move(piece);
    }
    m_changed.notify_all();
    FoldedIndex rest(shape.Table(), shape.Columns(), shape.Kept(), shape.KeptTypes());
    if (m_stop || !rest.Read(conn->Handle(), &m_stop, &m_progress, at == INT64_MIN ? first : at + 1, last))
      return false;
    out.push_back(std::move(rest));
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

bool FoldedReadAhead::Share(size_t k, long long lowest, long long highest, const Scan& scan, const Decide& decide) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_shared || m_done || k >= m_indexes.size()) return false;
    m_shared = m_sharing = true;
    m_hurry = true;
  }
  m_changed.notify_all();
  const long long chunk = g_shareRows.load() > 0 ? g_shareRows.load() : kShareRows;
  const Hook hook = g_hook.load();
  struct Over {
    FoldedReadAhead& ahead;
    ~Over() {
      {
        std::lock_guard<std::mutex> lock(ahead.m_mutex);
        ahead.m_sharing = false;
      }
      ahead.m_changed.notify_all();
    }
  } over{*this};
  // Until the worker has cut the table into parts, from the top down on the search's own.
  long long from = INT64_MAX;
  for (;;) {
    long long first = 0, last = 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_claimed) break;
      if (m_done) return false;
      const long long top = from == INT64_MAX ? highest : from - 1;
      first = top - chunk + 1 <= lowest ? INT64_MIN : top - chunk + 1;
      last = from == INT64_MAX ? INT64_MAX : from - 1;
      m_searchFrom[k] = from = first;
    }
    scan(first, last);
    if (first == INT64_MIN) return true;
  }
  // Then each part from its top down, until the search meets its worker; the highest first.
  const size_t parts = m_claims[k].size();
  for (size_t p = parts; p-- > 0;) {
    const long long partLow = m_bounds[k][p];
    const long long floor = p == 0 ? lowest : partLow;
    const long long upper = p + 1 < parts ? m_bounds[k][p + 1] - 1 : INT64_MAX;
    FoldedIndex::Claim& claim = *m_claims[k][p];
    for (;;) {
      const long long end = claim.end.load(), at = claim.at.load();
      if (end <= partLow) break;  // the whole part was the search's
      if (at != INT64_MIN && end <= at + 1) {
        if (hook) hook(Stage::Met, m_stop);
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!DecideMet(lock, k, p, end, decide)) return false;
        break;
      }
      const long long last = end == INT64_MAX ? upper : std::min(end - 1, upper);
      const long long below = std::min(last, highest) - chunk + 1;
      // The worker's rows below what the search takes are its own; one not reading yet leaves it all.
      const long long first = at != INT64_MIN ? std::max(below, at + 1) : below <= floor ? partLow : below;
      claim.end.store(first);
      if (first <= last) scan(first, last);
    }
  }
  return true;
}

bool FoldedReadAhead::DecideMet(std::unique_lock<std::mutex>& lock, size_t k, size_t p, long long below,
                                const Decide& decide) {
  long long seen = m_progress.load();
  auto moved = std::chrono::steady_clock::now();
  while (!m_met[k][p] && !m_done && !m_stop) {
    m_changed.wait_for(lock, std::chrono::milliseconds(20));
    const long long now = m_progress.load();
    if (now != seen) {
      seen = now;
      moved = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - moved > kStalled) {
      return false;
    }
  }
  return m_met[k][p] && decide(*m_met[k][p], below);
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
