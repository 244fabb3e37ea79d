/*
 * Reaches into the database layer in three ways: it parks the read-ahead worker at a chosen stage,
 * hangs a test's callbacks on a connection, and opens a file separately to check it. The parking
 * shares one global state between the worker, which waits in the hook, and the test, which waits
 * in Reached and releases the worker in the destructor.
 */
#include "testing/DatabaseCheck.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "dao/DaoDatabase.h"
#include "dao/DaoEngine.h"
#include "dao/FoldedReadAhead.h"

namespace qvtest {

namespace {

// Both flags are read and written under the mutex; the one condition variable announces either
// change.
struct Hold {
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false, released = false;
};
Hold g_hold;

// Runs on the thread that reads. The wait is cut into 5 ms slices because stop is a bare atomic
// whose change need not notify this condition variable.
void HoldReading(qvdao::FoldedReadAhead::Stage stage, const std::atomic<bool>& stop) {
  if (stage != qvdao::FoldedReadAhead::Stage::Reading) return;
  std::unique_lock<std::mutex> lock(g_hold.mutex);
  g_hold.reached = true;
  g_hold.changed.notify_all();
  while (!g_hold.released && !stop) g_hold.changed.wait_for(lock, std::chrono::milliseconds(5));
}

}  // namespace

FoldedReadingHeld::FoldedReadingHeld() {
  std::lock_guard<std::mutex> lock(g_hold.mutex);
  // Cleared before the hook goes in; a release left from an earlier hold would let the next
  // reading straight through.
  g_hold.reached = g_hold.released = false;
  qvdao::FoldedReadAhead::SetTestHook(&HoldReading);
}

FoldedReadingHeld::~FoldedReadingHeld() {
  {
    std::lock_guard<std::mutex> lock(g_hold.mutex);
    // Released as well as unhooked, because removing the hook does not free a reader already
    // waiting inside it.
    g_hold.released = true;
  }
  g_hold.changed.notify_all();
  qvdao::FoldedReadAhead::SetTestHook(nullptr);
}

bool FoldedReadingHeld::Reached() {
  std::unique_lock<std::mutex> lock(g_hold.mutex);
  return g_hold.changed.wait_for(lock, std::chrono::seconds(20), [] { return g_hold.reached; });
}

bool WaitForFoldedTextAhead(CDaoDatabase& db, double& ms, double& cpuMs) {
  ms = cpuMs = 0;
  return db.GetEngine() && db.GetEngine()->WaitFoldedTextAhead(ms, cpuMs);
}

// The hooks below carry the test's function as their data.
using Call = void (*)();

void OnEngineSteps(CDaoDatabase& db, void (*onSteps)()) {
  // A null callback also passes 0 steps, which removes the handler. The lambda returns 0 because
  // another value would interrupt the running statement.
  sqlite3_progress_handler(db.GetEngine()->Handle(), onSteps ? 1000 : 0,
                           onSteps ? +[](void* f) { return reinterpret_cast<Call>(f)(), 0; } : nullptr,
                           reinterpret_cast<void*>(onSteps));
}

void OnEngineStatements(CDaoDatabase& db, void (*onStatement)()) {
  sqlite3_trace_v2(db.GetEngine()->Handle(), onStatement ? SQLITE_TRACE_STMT : 0,
                   onStatement ? +[](unsigned, void* f, void*, void*) { return reinterpret_cast<Call>(f)(), 0; } : nullptr,
                   reinterpret_cast<void*>(onStatement));
}

void OnEngineCommits(CDaoDatabase& db, void (*onCommit)()) {
  // The 0 returned lets the commit go on; another value would turn it into a rollback.
  sqlite3_commit_hook(db.GetEngine()->Handle(),
                      onCommit ? +[](void* f) { return reinterpret_cast<Call>(f)(), 0; } : nullptr,
                      reinterpret_cast<void*>(onCommit));
}

std::string DatabaseIntegrity(const std::string& path, const std::string& password) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // A failed open usually still leaves a handle that has to be closed.
    sqlite3_close(db);
    return "cannot open";
  }
  sqlite3_key(db, password.c_str(), (int)password.size());
  std::string result = "no answer";
  sqlite3_stmt* check = nullptr;
  // A wrong password is not noticed until the file is read here, so it comes back as the engine's
  // error text.
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
      sqlite3_step(check) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(check, 0);
    result = text ? (const char*)text : "";
  } else {
    result = sqlite3_errmsg(db);
  }
  sqlite3_finalize(check);
  sqlite3_close(db);
  return result;
}

}  // namespace qvtest
