// The tables of a connection's folded indexes read on a worker, on a read-only connection of the
// file of its own (its own snapshot, its own key derivation), so that the connection that asked
// need not read them at its first LIKE. The worker first waits a moment, so that a file opened
// only briefly costs nothing; it stops within a few thousand rows when told. Used only inside
// platform/dao.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dao/FoldedIndex.h"

namespace qvdao {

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
  // After the end: how long the worker read (from its pause's end), and the processor time it used.
  double Milliseconds() const { return m_ms; }
  double CpuMilliseconds() const { return m_cpuMs; }

  // For tests: called on the worker when its connection is open (before the first row) and again
  // once it has read its first rows (its snapshot of the file taken), each time with the flag that
  // tells it to stop.
  enum class Stage { Opened, Reading };
  using Hook = void (*)(Stage stage, const std::atomic<bool>& stop);
  static void SetTestHook(Hook hook);

 private:
  void Run();
  bool WaitDone(bool untilStalled);

  const std::string m_path;
  std::string m_key;
  std::vector<FoldedIndex> m_indexes;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_begun{false};
  std::atomic<long long> m_progress{0};
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_done = false;
  bool m_ok = false;
  double m_ms = 0, m_cpuMs = 0;
  std::thread m_worker;
};

}  // namespace qvdao
