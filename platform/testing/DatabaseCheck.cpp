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

struct Hold {
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false, released = false;
};
Hold g_hold;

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
  g_hold.reached = g_hold.released = false;
  qvdao::FoldedReadAhead::SetTestHook(&HoldReading);
}

FoldedReadingHeld::~FoldedReadingHeld() {
  {
    std::lock_guard<std::mutex> lock(g_hold.mutex);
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

void OnEngineSteps(CDaoDatabase& db, void (*onSteps)()) {
  static void (*s_onSteps)() = nullptr;
  s_onSteps = onSteps;
  sqlite3* handle = db.GetEngine()->Handle();
  if (onSteps)
    sqlite3_progress_handler(handle, 1000, [](void*) { return s_onSteps ? (s_onSteps(), 0) : 0; }, nullptr);
  else
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

void OnEngineStatements(CDaoDatabase& db, void (*onStatement)()) {
  static void (*s_onStatement)() = nullptr;
  s_onStatement = onStatement;
  sqlite3* handle = db.GetEngine()->Handle();
  if (onStatement)
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, [](unsigned, void*, void*, void*) { return s_onStatement ? (s_onStatement(), 0) : 0; },
                     nullptr);
  else
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
}

void OnEngineCommits(CDaoDatabase& db, void (*onCommit)()) {
  static void (*s_onCommit)() = nullptr;
  s_onCommit = onCommit;
  sqlite3* handle = db.GetEngine()->Handle();
  if (onCommit)
    sqlite3_commit_hook(handle, [](void*) { return s_onCommit ? (s_onCommit(), 0) : 0; }, nullptr);
  else
    sqlite3_commit_hook(handle, nullptr, nullptr);
}

std::string DatabaseIntegrity(const std::string& path, const std::string& password) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open";
  }
  sqlite3_key(db, password.c_str(), (int)password.size());
  std::string result = "no answer";
  sqlite3_stmt* check = nullptr;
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
