// The tables of a connection's folded indexes read on a worker, on a read-only connection of the
// file of its own (its own snapshot, its own key derivation), so that the connection that asked
// need not read them at its first LIKE. A large table is read in rowid ranges by up to three
// workers at once, each on a connection of its own, and the parts joined. The worker first waits
// a moment, so that a file opened only briefly costs nothing; it stops within a few thousand rows
// when told. Used only inside platform/dao.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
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
  // The rows read so far by all workers, and the rows there are to read (the tables' rowid
  // spans, so a few more than there are; 0 until the first worker has looked).
  void Progress(long long& read, long long& total) const {
    read = m_progress.load(std::memory_order_relaxed);
    total = m_total.load(std::memory_order_relaxed);
  }
  // After the end: how long the worker read (from its pause's end), and the processor time it used.
  double Milliseconds() const { return m_ms; }
  double CpuMilliseconds() const { return m_cpuMs; }

  // For tests: called on the first worker when its connection is open (before the first row) and
  // again once its snapshot of the file is taken (the other parts' workers are started then), each
  // time with the flag that tells it to stop. parts, when above 0, is the number of rowid ranges
  // each table is read in, whatever its size.
  enum class Stage { Opened, Reading };
  using Hook = void (*)(Stage stage, const std::atomic<bool>& stop);
  static void SetTestHook(Hook hook, int parts = 0);

 private:
  void Run();
  bool ReadAll(double& helpersCpuMs);
  // Opens a connection of its own and reads part of every table (the rowids in bounds[k][part]
  // to bounds[k][part + 1] - 1); throws what the engine threw.
  bool ReadPart(Connection* open, const std::vector<std::vector<long long>>& bounds, size_t part,
                std::vector<FoldedIndex>& out);
  bool WaitDone(bool untilStalled);

  const std::string m_path;
  std::string m_key;
  std::vector<FoldedIndex> m_indexes;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_begun{false};
  std::atomic<long long> m_progress{0};
  std::atomic<long long> m_total{0};
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_done = false;
  bool m_ok = false;
  double m_ms = 0, m_cpuMs = 0;
  std::thread m_worker;
};

}  // namespace qvdao
