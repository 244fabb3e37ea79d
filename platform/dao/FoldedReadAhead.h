// The tables of a connection's folded indexes read on a worker, on a read-only connection of the
// file of its own (its own snapshot, its own key derivation), so that the connection that asked
// need not read them at its first LIKE. A large table is read in rowid ranges by up to three
// workers at once, each on a connection of its own, and the parts joined. The worker first waits
// a moment, so that a file opened only briefly costs nothing; it stops within a few thousand rows
// when told. A search that comes meanwhile shares the table with them: it reads from the top
// down while they read upward, and takes what they read below the point where the two meet.
// Used only inside platform/dao.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dao/FoldedIndex.h"

namespace qvdao {

class Connection;

class FoldedReadAhead {
 public:
  // indexes: indexes of the tables and columns to read that have read nothing yet.
  FoldedReadAhead(std::string path, std::string key, std::vector<FoldedIndex> indexes);
  // Stops the reading and waits for the worker (at most the rest of a key's derivation).
  ~FoldedReadAhead();
  FoldedReadAhead(const FoldedReadAhead&) = delete;
  FoldedReadAhead& operator=(const FoldedReadAhead&) = delete;

  // Whether the worker has gone past its first pause and opened, or is opening, its connection.
  bool Begun() const { return m_begun.load(); }
  // Waits for the reading while it moves on (it gives up on a worker stopped for seconds) and
  // hands over the indexes read; empty when it failed, was stopped or stalled.
  std::vector<FoldedIndex> Take();
  // Waits for the end without taking anything; whether every table was read.
  bool Wait();
  // Whether the reading is over (read, failed or stopped); never waits.
  bool Ended();
  // After the end: how long the worker read (from its pause's end), and the processor time it used.
  double Milliseconds() const { return m_ms; }
  double CpuMilliseconds() const { return m_cpuMs; }

  // For a search on the connection's thread while the workers read table k (its rowids there
  // from lowest to highest): the rows from the top down to where the workers have come are given
  // to scan (first and last rowid) to answer; of each part the workers read below that point,
  // decide is given what was read and the rowid below which it answers. So the search and the
  // workers share the table instead of both reading it; a worker not reading yet leaves its part
  // to scan. It starts a worker still in its first pause at once. Once in a reading; false when it
  // cannot share (already shared, the reading failed, stopped or stalled, or decide failed): what
  // scan and decide were given is then not the whole table. scan may throw.
  using Scan = std::function<void(long long first, long long last)>;
  using Decide = std::function<bool(const FoldedIndex& read, long long below)>;
  bool Share(size_t k, long long lowest, long long highest, const Scan& scan, const Decide& decide);

  // For tests: called on the first worker before it opens its connection (the key's derivation),
  // when its connection is open (before the first row), once its snapshot of the file is taken
  // (the other parts' workers are started then), and after the first few hundred rows of its part
  // of the first table; and on a search that shares the reading when it has met a worker, before
  // it waits for what the worker read. Each time with the flag that tells the workers to stop.
  // parts, when above 0, is the number of rowid ranges each table is read in, whatever its size;
  // shareRows, when above 0, the rowids a sharing search reads from the top at a time.
  enum class Stage { Opening, Opened, Reading, Midway, Met };
  using Hook = void (*)(Stage stage, const std::atomic<bool>& stop);
  static void SetTestHook(Hook hook, int parts = 0, long long shareRows = 0);

 private:
  void Run();
  bool ReadAll(double& helpersCpuMs);
  // Opens a connection of its own and reads part of every table (the rowids in bounds[k][part]
  // to bounds[k][part + 1] - 1); throws what the engine threw.
  bool ReadPart(Connection* open, const std::vector<std::vector<long long>>& bounds, size_t part,
                std::vector<FoldedIndex>& out);
  bool WaitDone(bool untilStalled);
  // Share's part p of table k, once the search has met its worker: waits for what the worker
  // read and decides it. Holds lock.
  bool DecideMet(std::unique_lock<std::mutex>& lock, size_t k, size_t p, long long below, const Decide& decide);

  const std::string m_path;
  std::string m_key;
  std::vector<FoldedIndex> m_indexes;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_begun{false};
  std::atomic<bool> m_hurry{false};
  std::atomic<long long> m_progress{0};
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_done = false;
  // A search's share (under m_mutex). Before the claims are made: by table, the lowest rowid the
  // search read from the top (INT64_MAX for none). After: by table and part, each part's lowest
  // rowid, its claim, and what its worker read once the search has met it.
  bool m_shared = false;
  bool m_sharing = false;
  bool m_claimed = false;
  std::vector<long long> m_searchFrom;
  std::vector<std::vector<long long>> m_bounds;
  std::vector<std::vector<std::unique_ptr<FoldedIndex::Claim>>> m_claims;
  std::vector<std::vector<std::optional<FoldedIndex>>> m_met;
  bool m_ok = false;
  double m_ms = 0, m_cpuMs = 0;
  std::thread m_worker;
};

}  // namespace qvdao
