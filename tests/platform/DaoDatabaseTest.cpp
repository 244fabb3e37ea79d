// Opening the file with its password, statements that change all rows or none, a commit the
// engine refuses, and a writer killed in the middle of a transaction.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/TextCase.h"
#include "dao/Dao.h"
#include "dao/DaoEngine.h"
#include "BuildPaths.h"
#include "helpers/ChildProcess.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"

namespace {

CString Connect(const char* password) { return CString(";PWD=") + password; }

// The error code of opening the file (0 when it opens); ahead, opened first on a worker thread.
long OpenError(const std::string& path, const char* connect, bool ahead = false) {
  CDaoDatabase db;
  try {
    if (ahead) db.OpenAhead(path.c_str(), FALSE, connect);
    db.Open(path.c_str(), FALSE, FALSE, connect);
  } catch (CDaoException* e) {
    long code = e->m_pErrorInfo->m_lErrorCode;
    // The password never appears in what the engine reports.
    EXPECT_EQ(e->m_pErrorInfo->m_strDescription.Find(qvtest::kFixturePassword), -1);
    e->Delete();
    EXPECT_FALSE(db.IsOpen());
    return code;
  }
  EXPECT_TRUE(db.IsOpen());
  return 0;
}

long CountStations(CDaoDatabase& db) {
  CDaoRecordset rs(&db);
  rs.Open(dbOpenDynaset, "select * from station", 0);
  if (rs.IsEOF()) return 0;
  rs.MoveLast();
  return rs.GetRecordCount();
}

using DaoDatabaseTest = qvtest::DataRootTest;

TEST_F(DaoDatabaseTest, OpensOnlyWithThePasswordItWasMadeWith) {
  std::string path = Root() + "/keyed.db";
  qvtest::MakeFixtureDatabase(path);
  std::string plain = Root() + "/not-a-database.db";
  qvtest::WriteFile(plain, std::string(4096, 'x'));
  std::string empty = Root() + "/empty.db";
  qvtest::WriteFile(empty, "");
  std::string cut = Root() + "/cut.db";
  qvtest::WriteFile(cut, qvtest::ReadFile(path).substr(0, 100));
  const struct {
    std::string path;
    CString connect;
    long error;
  } cases[] = {
      {path, Connect(qvtest::kFixturePassword), 0},
      {path, Connect("wrong password"), AFX_DAO_ERROR_BAD_PASSWORD},
      {path, Connect(""), AFX_DAO_ERROR_BAD_PASSWORD},
      {path, CString(""), AFX_DAO_ERROR_BAD_PASSWORD},
      {plain, Connect(qvtest::kFixturePassword), AFX_DAO_ERROR_BAD_PASSWORD},
      {empty, Connect(qvtest::kFixturePassword), AFX_DAO_ERROR_UNRECOGNIZED_FORMAT},
      {empty, CString(""), AFX_DAO_ERROR_UNRECOGNIZED_FORMAT},
      {cut, Connect(qvtest::kFixturePassword), AFX_DAO_ERROR_UNRECOGNIZED_FORMAT},
      {Root() + "/missing.db", Connect(qvtest::kFixturePassword), AFX_DAO_ERROR_FILE_NOT_FOUND},
      {Root(), Connect(qvtest::kFixturePassword), AFX_DAO_ERROR_FILE_NOT_FOUND},
  };
  for (bool ahead : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path + " " + c.connect.str().substr(0, 6) + (ahead ? " ahead" : ""));
      EXPECT_EQ(OpenError(c.path, c.connect, ahead), c.error);
    }
  EXPECT_FALSE(std::filesystem::exists(Root() + "/missing.db"));  // a failed open creates nothing
  // and writes nothing
  EXPECT_EQ(std::filesystem::file_size(empty), 0u);
  EXPECT_EQ(qvtest::ReadFile(cut), qvtest::ReadFile(path).substr(0, 100));
  EXPECT_EQ(qvtest::ReadFile(plain), std::string(4096, 'x'));
}

TEST_F(DaoDatabaseTest, AnOpenAheadIsTakenOnlyByTheSameOpen) {
  std::string path = Root() + "/ahead.db";
  qvtest::MakeFixtureDatabase(path, {"INSERT INTO Station (StationSN) VALUES ('SSN1')"});
  std::string other = Root() + "/other.db";
  qvtest::MakeFixtureDatabase(other);
  const CString right = Connect(qvtest::kFixturePassword);
  // An open with other arguments opens what it asks for, never the connection made ahead.
  const struct {
    std::string path;
    CString connect;
    long error;
    long stations;
  } cases[] = {
      {path, right, 0, 1},
      {other, right, 0, 0},
      {path, Connect("wrong password"), AFX_DAO_ERROR_BAD_PASSWORD, -1},
      {Root() + "/missing.db", right, AFX_DAO_ERROR_FILE_NOT_FOUND, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " " + c.connect.str().substr(0, 6));
    CDaoDatabase db;
    db.OpenAhead(path.c_str(), FALSE, right);
    long error = 0;
    try {
      db.Open(c.path.c_str(), FALSE, FALSE, c.connect);
    } catch (CDaoException* e) {
      error = e->m_pErrorInfo->m_lErrorCode;
      e->Delete();
    }
    EXPECT_EQ(error, c.error);
    if (!error) { EXPECT_EQ(CountStations(db), c.stations); }
  }
  // A failed open ahead that nobody takes leaves the next open as it was.
  {
    CDaoDatabase db;
    db.OpenAhead(path.c_str(), FALSE, Connect("wrong password"));
    db.Open(path.c_str(), FALSE, FALSE, right);
    EXPECT_EQ(CountStations(db), 1);
  }
  // Closed before it is taken, the connection made ahead is closed too: the file can go.
  {
    CDaoDatabase db;
    db.OpenAhead(path.c_str(), FALSE, right);
    db.Close();
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(OpenError(path, right), 0);
  }
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  EXPECT_FALSE(std::filesystem::exists(Root() + "/missing.db"));
}

TEST_F(DaoDatabaseTest, ThePasswordIsWhatFollowsPwdInTheConnectText) {
  const struct {
    const char* connect;
    const char* password;
  } cases[] = {
      {";PWD=secret", "secret"},
      {";pwd=Secret", "Secret"},
      {";LANGID=0x0409;CP=1252;COUNTRY=0;PWD=ıx", "ıx"},
      {";LANGID=ı;PWD=secret", "secret"},  // "ı" is one byte shorter in capitals
      {";LANGID=0x0409", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AfxDaoPasswordOf(c.connect), c.password) << c.connect;
  EXPECT_EQ(AfxDaoPasswordOf(nullptr), "");
}

TEST_F(DaoDatabaseTest, AnIndexSortedInSqlitesOwnOrderIsSortedAgain) {
  // A file as SQLite alone makes it: its NOCASE indexes sorted by bytes after folding ASCII.
  std::string path = Root() + "/sqlite-order.db";
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  sqlite3_key(raw, qvtest::kFixturePassword, (int)std::strlen(qvtest::kFixturePassword));
  ASSERT_EQ(sqlite3_exec(raw, qvtest::ReadFile(QV_CHANNEL_SCHEMA_FILE).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<std::string> keys;
  for (const char* first : {"a", "ä", "e", "é", "o", "ö", "z", "_", "-", "0", "ß", "ø", "Ω"})
    for (const char* second : {"x", "Y", "1", "é"}) keys.push_back(std::string(first) + second);
  for (const std::string& k : keys) {
    std::string sql = "INSERT INTO Category (CategorySN, CategoryName) VALUES ('" + k + "', '" + k + "')";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << k;
  }
  sqlite3_close(raw);

  CDaoDatabase db;
  db.Open(path.c_str(), FALSE, FALSE, Connect(qvtest::kFixturePassword));
  // Every key is found through the index, also in capitals.
  for (const std::string& k : keys) {
    for (const std::string& asked : {k, qvtext::ToUpper(k)}) {
      SCOPED_TRACE(asked);
      CDaoRecordset rs(&db);
      rs.Open(dbOpenDynaset, "select * from category where CategorySN = ?", 0,
              CDaoParameters{COleVariant(asked.c_str())});
      ASSERT_FALSE(rs.IsEOF());
      EXPECT_EQ(rs.GetFieldValue("CategorySN").AsString(), k.c_str());
    }
  }
}

TEST_F(DaoDatabaseTest, AStatementChangesAllItsRowsOrNone) {
  std::string path = Root() + "/atomic.db";
  qvtest::MakeFixtureDatabase(path, {"INSERT INTO Station (StationSN, QualityRank) VALUES ('SSN1', 4)",
                                     "INSERT INTO Station (StationSN, QualityRank) VALUES ('SSN2', 4)",
                                     "INSERT INTO Station (StationSN, QualityRank) VALUES ('SSN3', 4)"});
  CDaoDatabase db;
  db.Open(path.c_str(), FALSE, FALSE, Connect(qvtest::kFixturePassword));
  // The second row collides with the first: nothing at all is changed.
  try {
    db.Execute("UPDATE Station SET StationSN='same', QualityRank=3", dbFailOnError);
    ADD_FAILURE();
  } catch (CDaoException* e) {
    EXPECT_EQ(e->m_pErrorInfo->m_lErrorCode, AFX_DAO_ERROR_DUPLICATE);
    e->Delete();
  }
  CDaoRecordset rs(&db);
  rs.Open(dbOpenDynaset, "select * from station where QualityRank=4", 0);
  rs.MoveLast();
  EXPECT_EQ(rs.GetRecordCount(), 3);
  db.Execute("UPDATE Station SET QualityRank=3 WHERE QualityRank=4", dbFailOnError);
  EXPECT_EQ(db.GetRecordsAffected(), 3);
  try {
    db.Execute("select * from station", dbFailOnError);
    ADD_FAILURE();
  } catch (CDaoException* e) {
    EXPECT_EQ(e->m_pErrorInfo->m_lErrorCode, AFX_DAO_ERROR_SELECT_EXECUTED);
    e->Delete();
  }

  // A workspace transaction rolled back leaves nothing behind.
  db.m_pWorkspace->BeginTrans();
  db.Execute("DELETE FROM Station", dbFailOnError);
  EXPECT_EQ(CountStations(db), 0);
  db.m_pWorkspace->Rollback();
  EXPECT_EQ(CountStations(db), 3);
}

// One column of a row of Station, "<none>" when the row is missing.
std::string StationColumn(CDaoDatabase& db, const char* sn, const char* column) {
  CDaoRecordset rs(&db);
  rs.Open(dbOpenDynaset, CString("select * from station where StationSN='") + sn + "'", 0);
  if (rs.IsEOF()) return "<none>";
  return rs.GetFieldValue(column).AsString().str();
}

// A commit the engine refuses (a full disk, a busy file) leaves nothing of its transaction and
// the connection usable, in place and in a step on the worker, where the error comes back when
// asked whether the step still runs; a write after it is committed on its own.
TEST_F(DaoDatabaseTest, ACommitTheEngineRefusesLeavesNothingOfItsTransaction) {
  int round = 0;
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "in a step on the worker" : "in place");
    const std::string path = Root() + "/refused" + std::to_string(++round) + ".db";
    qvtest::MakeFixtureDatabase(path, {"INSERT INTO Station (StationSN, StationName) VALUES ('SSN1', 'One')"});
    {
      CDaoDatabase db;
      db.Open(path.c_str(), FALSE, FALSE, Connect(qvtest::kFixturePassword));
      static int refusals;
      refusals = 1;
      sqlite3_commit_hook(db.GetEngine()->Handle(), [](void*) { return refusals-- > 0 ? 1 : 0; }, nullptr);
      auto slice = [&db] {
        db.m_pWorkspace->BeginTrans();
        db.Execute("INSERT INTO Station (StationSN, StationName) VALUES ('SSN2', 'refused')", dbFailOnError);
        db.Execute("UPDATE Station SET StationName = 'refused' WHERE StationSN = 'SSN1'", dbFailOnError);
        db.m_pWorkspace->CommitTrans();
      };
      bool thrown = false;
      try {
        if (ahead) {
          db.StepAhead(slice);
          while (db.IsStepping()) std::this_thread::yield();
        } else {
          slice();
        }
      } catch (CDaoException* e) {
        thrown = true;
        e->Delete();
      }
      EXPECT_TRUE(thrown);
      EXPECT_FALSE(db.IsStepping()) << "the error is told once";
      EXPECT_EQ(StationColumn(db, "SSN1", "StationName"), "One");
      EXPECT_EQ(StationColumn(db, "SSN2", "StationName"), "<none>");
      db.Execute("UPDATE Station SET StationName = 'after' WHERE StationSN = 'SSN1'", dbFailOnError);
      sqlite3_commit_hook(db.GetEngine()->Handle(), nullptr, nullptr);
    }
    CDaoDatabase db;
    db.Open(path.c_str(), FALSE, FALSE, Connect(qvtest::kFixturePassword));
    EXPECT_EQ(StationColumn(db, "SSN1", "StationName"), "after");
    EXPECT_EQ(CountStations(db), 1);
  }
}

// Writes batches of 500 rows, each in one transaction, and reports each commit in a file.
QV_CHILD_MAIN(dao_batch_writer) {
  const std::string& path = args.at(0);
  const std::string& progress = args.at(1);
  CDaoDatabase db;
  db.Open(path.c_str(), FALSE, FALSE, Connect(qvtest::kFixturePassword));
  for (int batch = 0;; ++batch) {
    db.m_pWorkspace->BeginTrans();
    for (int i = 0; i < 500; ++i) {
      char sn[32];
      std::snprintf(sn, sizeof sn, "SSN%d_%d", batch, i);
      db.Execute("INSERT INTO Station (StationSN, StationName) VALUES (?, 'written')", dbFailOnError,
                 CDaoParameters{COleVariant(sn)});
    }
    db.m_pWorkspace->CommitTrans();
    qvtest::WriteFile(progress + ".tmp", std::to_string(batch + 1));
    std::filesystem::rename(progress + ".tmp", progress);
  }
}

TEST_F(DaoDatabaseTest, AWriterKilledMidTransactionLeavesTheFileWhole) {
  std::string path = Root() + "/killed.db";
  std::string progress = Root() + "/progress";
  qvtest::MakeFixtureDatabase(path);
  pid_t pid = qvtest::StartChild("dao_batch_writer", {path, progress});
  ASSERT_GT(pid, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::atoi(qvtest::ReadFile(progress).c_str()) < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(std::atoi(qvtest::ReadFile(progress).c_str()), 3) << "the writer made no progress";
  kill(pid, SIGKILL);
  EXPECT_EQ(qvtest::WaitChild(pid, 10000), 128 + SIGKILL);
  int committed = std::atoi(qvtest::ReadFile(progress).c_str());

  // Whole: the engine's own check passes, and only committed batches are there.
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  sqlite3_key(raw, qvtest::kFixturePassword, (int)std::strlen(qvtest::kFixturePassword));
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ((const char*)sqlite3_column_text(check, 0), "ok");
  sqlite3_finalize(check);
  sqlite3_close(raw);

  CDaoDatabase db;
  db.Open(path.c_str(), FALSE, FALSE, Connect(qvtest::kFixturePassword));
  long rows = CountStations(db);
  EXPECT_EQ(rows % 500, 0);
  EXPECT_GE(rows, committed * 500L);
  EXPECT_LE(rows, (committed + 1) * 500L);
  db.Execute("INSERT INTO Station (StationSN) VALUES ('after')", dbFailOnError);
}

// The journal is merged into the file soon after a write, while the connection stays open and
// idle: the file alone (as a process killed then, or a copy, leaves it) holds the rows. The close
// then leaves no journal.
TEST_F(DaoDatabaseTest, AnIdleConnectionMergesItsJournalIntoTheFile) {
  const std::string path = Root() + "/idle.db", copy = Root() + "/copy.db";
  qvtest::MakeFixtureDatabase(path);
  CDaoDatabase db;
  db.Open(path.c_str(), FALSE, FALSE, Connect(qvtest::kFixturePassword));
  db.m_pWorkspace->BeginTrans();
  for (int i = 0; i < 3000; ++i)
    db.Execute(("INSERT INTO Station (StationSN, StationName) VALUES ('S" + std::to_string(i) +
                "', 'a name long enough to fill some pages " + std::to_string(i) + "')")
                   .c_str());
  db.m_pWorkspace->CommitTrans();
  ASSERT_GT(std::filesystem::file_size(path + "-wal"), 0u);
  long copied = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (copied != 3000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::filesystem::remove(copy);
    std::filesystem::copy_file(path, copy);
    CDaoDatabase alone;
    try {
      alone.Open(copy.c_str(), FALSE, TRUE, Connect(qvtest::kFixturePassword));
      copied = CountStations(alone);
    } catch (CDaoException* e) {
      // Copied while the journal was being merged into it: torn, so not merged yet.
      e->Delete();
    }
  }
  EXPECT_EQ(copied, 3000) << "the file alone holds what was written";
  db.Close();
  for (const char* suffix : {"-wal", "-shm"}) EXPECT_FALSE(std::filesystem::exists(path + suffix)) << suffix;
}

}  // namespace
