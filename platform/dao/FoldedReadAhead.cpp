#include "dao/FoldedReadAhead.h"

#include <string.h>
#include <time.h>

#include <chrono>

#include "core/Exceptions.h"
#include "dao/DaoEngine.h"

namespace qvdao {

namespace {

// A file opened and closed again at once (a check, a test, a swap) starts no reading.
constexpr auto kPause = std::chrono::milliseconds(100);
// A worker whose rows have not moved for this long (a lock it waits for) is given up.
constexpr auto kStalled = std::chrono::seconds(2);

std::atomic<FoldedReadAhead::Hook> g_hook{nullptr};

double ThreadCpuMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

}  // namespace

void FoldedReadAhead::SetTestHook(Hook hook) { g_hook = hook; }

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
  double ms = 0;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait_for(lock, kPause, [this] { return m_stop.load(); });
  }
  if (!m_stop) {
    m_begun = true;
    const auto start = std::chrono::steady_clock::now();
    try {
      Connection reader;
      reader.Open(m_path, true, false, m_key);
      explicit_bzero(m_key.data(), m_key.size());
      // The pages are read once, in order: a small cache of them will do.
      reader.Run("PRAGMA cache_size=-4096");
      const Hook hook = g_hook.load();
      if (hook) hook(Stage::Opened, m_stop);
      // One snapshot of the file for every table; the writes after it are the asker's to read.
      reader.Begin();
      reader.Run("SELECT count(*) FROM sqlite_master");
      if (hook) hook(Stage::Reading, m_stop);
      ok = true;
      for (FoldedIndex& index : m_indexes)
        if (m_stop || !index.Read(reader.Handle(), &m_stop, &m_progress)) ok = false;
      reader.Rollback();
    } catch (CException* e) {
      e->Delete();
      ok = false;
    } catch (...) {
      ok = false;
    }
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  const double cpu = ThreadCpuMilliseconds();
  std::lock_guard<std::mutex> lock(m_mutex);
  m_ok = ok && !m_stop;
  m_ms = ms;
  m_cpuMs = cpu;
  m_done = true;
  m_changed.notify_all();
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

}  // namespace qvdao
