#include "testing/DatabaseCheck.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstring>

#include "dao/DaoDatabase.h"
#include "dao/DaoEngine.h"

namespace qvtest {

bool WaitForFoldedTextAhead(CDaoDatabase& db, double& ms, double& cpuMs) {
  ms = cpuMs = 0;
  return db.GetEngine() && db.GetEngine()->WaitFoldedTextAhead(ms, cpuMs);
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
