// LIKE answered from the folded text kept in memory finds exactly the rows the matcher finds by
// reading the table, on a catalogue with letters beyond ASCII, and stays so through every kind
// of write: this connection's, a rolled-back one's, another connection's; also when the texts
// were read on a worker's connection while those writes were made.
#include <gtest/gtest.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "dao/Dao.h"
#include "dao/DaoEngine.h"
#include "dao/FoldedReadAhead.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"
#include "testing/DatabaseCheck.h"

namespace {

// Words with letters that fold beyond ASCII: accents, sharp s, Greek final sigma, dotted I,
// title-case digraphs, the Kelvin sign, Cherokee, a ligature, Cyrillic; and a name with a byte
// that is not UTF-8.
const char* const kWords[] = {"Ärzte",  "ärzte",       "École", "ECOLE",  "Straße", "STRASSE",    "ΣΟΦΊΑ", "σοφίας",
                              "İstanbul", "ǅemal",     "ǆem",   "\u212Aelvin", "kelvin", "\u13A0\u13A1", "\uAB70x",
                              "\uFB01ne", "Москва",    "МОСКВА", "jazz",  "Jazz TV", "100%",  "a_b",  "[x]", "Ω\xC3z"};
const int kWordCount = sizeof kWords / sizeof kWords[0];

std::string Quote(const std::string& s) { return AfxDaoTextLiteral(s.c_str()).str(); }

std::vector<std::string> Catalogue(int n, unsigned seed = 5) {
  std::mt19937 rng(seed);
  std::vector<std::string> rows;
  for (int i = 0; i < n; ++i) {
    std::string name = std::string(kWords[rng() % kWordCount]) + " " + kWords[rng() % kWordCount] + " " +
                       std::to_string(i);
    const int kind = (int)(rng() % 5);
    std::string comments = kind == 0 ? "NULL" : kind == 1 ? "''" : Quote(std::string(kWords[rng() % kWordCount]) + " channel");
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO Station (StationSN, GenreID, StationName, UserComments, QualityRank, IsDeleted) "
                  "VALUES ('SSN%05d', %s, %s, %s, 1, %d)",
                  i, i % 31 == 0 ? "NULL" : std::to_string(i % 15).c_str(), i % 97 == 0 ? "NULL" : Quote(name).c_str(),
                  comments.c_str(), i % 7 == 0 ? -1 : 0);
    rows.push_back(sql);
  }
  return rows;
}

// Holds the worker that reads the folded texts ahead at one of its stages until the test lets it
// go on, until a search that shares the reading meets a worker, or until it is told to stop.
class ReadAheadGate {
 public:
  using Stage = qvdao::FoldedReadAhead::Stage;
  // parts: the rowid ranges each table is read in (by that many workers). fail: the worker meets
  // an error there instead. shareRows: the rowids a sharing search reads from the top at a time.
  explicit ReadAheadGate(Stage at, bool hold = true, int parts = 1, bool fail = false, long long shareRows = 0)
      : m_at(at), m_hold(hold), m_fail(fail) {
    s_gate = this;
    qvdao::FoldedReadAhead::SetTestHook(&Hook, parts, shareRows);
  }
  ~ReadAheadGate() {
    Release();
    qvdao::FoldedReadAhead::SetTestHook(nullptr);
    s_gate = nullptr;
  }
  // Waits until the worker has reached the stage (false after 20 s).
  bool Reached() {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_reached; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released = true;
    m_changed.notify_all();
  }
  // Whether the worker, held, was told to stop.
  bool Stopped() const { return m_stopped; }
  // Whether a search met a worker and took what it had read.
  bool Met() const { return m_met; }

 private:
  static void Hook(Stage stage, const std::atomic<bool>& stop) {
    ReadAheadGate* gate = s_gate.load();
    if (gate && stage == Stage::Met) {
      gate->m_met = true;
      gate->Release();
    }
    if (!gate || stage != gate->m_at) return;
    std::unique_lock<std::mutex> lock(gate->m_mutex);
    gate->m_reached = true;
    gate->m_changed.notify_all();
    if (gate->m_fail) throw std::runtime_error("the worker failed");
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (gate->m_hold && !gate->m_released && std::chrono::steady_clock::now() < until) {
      if (stop) {
        gate->m_stopped = true;
        return;
      }
      gate->m_changed.wait_for(lock, std::chrono::milliseconds(5));
    }
  }

  static inline std::atomic<ReadAheadGate*> s_gate{nullptr};
  const Stage m_at;
  const bool m_hold;
  const bool m_fail;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_reached = false, m_released = false;
  std::atomic<bool> m_stopped{false};
  std::atomic<bool> m_met{false};
};

class DaoFoldedIndexTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    qvtest::DataRootTest::SetUp();
    m_path = Root() + "/folded.db";
    qvtest::MakeFixtureDatabase(m_path, Catalogue(1500));
    OpenIndexed();
    m_plain.Open(m_path.c_str(), FALSE, FALSE, Connect());
  }
  void TearDown() override {
    m_indexed.Close();
    m_plain.Close();
    qvtest::DataRootTest::TearDown();
  }

  static CString Connect() { return CString(";PWD=") + qvtest::kFixturePassword; }
  void OpenIndexed() {
    m_indexed.Close();
    m_indexed.Open(m_path.c_str(), FALSE, FALSE, Connect());
    // As the program keeps it: the searched texts, and the genre and deleted flag beside them.
    m_indexed.IndexFoldedText("Station", {"StationName", "UserComments"}, {"GenreID", "IsDeleted"});
  }
  // How often the index read the whole table on its own connection.
  int TablesReadHere() { return m_indexed.GetEngine()->Folded(0)->TablesRead(); }

  // head: the statement before the condition, in the caller's spelling.
  static std::vector<std::string> Found(CDaoDatabase& db, const std::string& where,
                                        const std::string& head = "SELECT * FROM Station WHERE ") {
    CDaoRecordset rs(&db);
    rs.Open(dbOpenDynaset, (head + where).c_str());
    std::vector<std::string> sns;
    for (; !rs.IsEOF(); rs.MoveNext()) sns.push_back(rs.GetFieldValue("StationSN").AsString().str());
    // A row that is no longer there would be skipped by the moves, yet counted.
    if (!sns.empty()) rs.MoveLast();
    sns.push_back("count " + std::to_string(rs.GetRecordCount()));
    return sns;
  }

  // The search as the program writes it, through the index and through the matcher alone (a
  // LIKE on an expression, which the index never answers), on the same connection.
  void ExpectSameSearch(const std::string& pattern, const char* step,
                        const std::string& head = "SELECT * FROM Station WHERE ") {
    const std::string lit = "\"" + pattern + "\"";
    auto search = [&](const char* name, const char* comments) {
      return std::string("(NOT GenreID=11 and NOT GenreID=12) and ( ") + name + " like " + lit +
             " and IsDeleted=FALSE ) or ( " + comments + " like " + lit + " and IsDeleted=FALSE )";
    };
    EXPECT_EQ(Found(m_indexed, search("stationname", "UserComments"), head),
              Found(m_indexed, search("(stationname & '')", "(UserComments & '')")))
        << step << ": " << head << pattern;
  }

  void ExpectSameSearches(const char* step, const std::string& head = "SELECT * FROM Station WHERE ") {
    for (const char* p : {"*ärzte*", "*ÄRZTE*", "*e*", "*Straße*", "*strasse*", "*ss*", "*σοφίας*", "*ΣΟΦΊΑΣ*", "*ς*",
                          "*i̇stanbul*", "*İ*", "*ǆ*", "*Ǆem*", "*kelvin*", "*\u212A*", "*\u13A0*", "*\uAB70*",
                          "*ﬁ*", "*москва*", "*jazz tv*", "*100[%]*", "*100%*", "*a_b*", "*[[]x]*", "*\xC3*", "*Ω*",
                          "*", "é*", "*1?3*", "*#0*", "*[à-ê]*", "*[!a-z]*", "*CHANNEL", "Jazz*", "*jazz tv 1*",
                          "*zz*zz*", "*NOPE*", "**", "*7*"})
      ExpectSameSearch(p, step, head);
  }

  std::string m_path;
  CDaoDatabase m_indexed;
  CDaoDatabase m_plain;
};

TEST_F(DaoFoldedIndexTest, FindsWhatTheMatcherFinds) {
  ExpectSameSearches("as generated");
  const std::string where = "stationname like '*ärzte*' or UserComments like '*É*'";
  EXPECT_EQ(Found(m_indexed, where), Found(m_plain, where));
  EXPECT_GT(m_indexed.GetFoldedIndexBytes(), 1500u * 8) << "the index answered";
  EXPECT_EQ(m_plain.GetFoldedIndexBytes(), 0u);
}

// Terms the index must not answer (a NULL text is left out by LIKE, but kept by NOT LIKE's
// opposite), and terms it answers inside brackets and beside other conditions.
TEST_F(DaoFoldedIndexTest, NegatedAndComparedTermsKeepTheirNullRows) {
  for (const char* where :
       {"NOT (UserComments LIKE '*jazz*')", "NOT UserComments LIKE '*jazz*'", "UserComments NOT LIKE '*jazz*'",
        "(UserComments LIKE '*jazz*') = 0", "GenreID = 3 AND (UserComments LIKE '*e*' OR StationName LIKE '*σ*')",
        "((StationName LIKE '*ärz*')) AND NOT ((UserComments LIKE '*ärz*'))", "StationName LIKE ?"}) {
    if (std::string(where).find('?') != std::string::npos) {
      CDaoRecordset a(&m_indexed), b(&m_plain);
      CDaoParameters p{COleVariant("*É*")};
      a.Open(dbOpenDynaset, (std::string("SELECT * FROM Station WHERE ") + where).c_str(), 0, p);
      b.Open(dbOpenDynaset, (std::string("SELECT * FROM Station WHERE ") + where).c_str(), 0, p);
      a.MoveLast();
      b.MoveLast();
      EXPECT_EQ(a.GetRecordCount(), b.GetRecordCount()) << where;
      continue;
    }
    EXPECT_EQ(Found(m_indexed, where), Found(m_plain, where)) << where;
  }
}

// Conditions on the genre and the deleted flag beside the LIKE terms are decided in memory; any
// other column, a qualified name or an order by a text sends the query to the table. Both give
// the table's rows in the table's order.
TEST_F(DaoFoldedIndexTest, ConditionsOnKeptColumnsAnswerAsTheTable) {
  for (const char* where :
       {"GenreID = '3' AND StationName LIKE '*e*'", "GenreID IS NULL AND StationName LIKE '*a*'",
        "GenreID > 12 OR UserComments LIKE '*channel*' AND NOT IsDeleted = 0",
        "StationName LIKE '*e*' AND GenreID IN (SELECT GenreID FROM Station WHERE StationSN = 'SSN00004')",
        "StationName LIKE '*e*' AND rowid = 5", "StationName LIKE '*e*' AND rowid = '6'",
        "StationName LIKE '*e*' ORDER BY GenreID DESC, StationSN", "StationName LIKE '*ss*' ORDER BY StationName",
        "QualityRank = 1 AND StationName LIKE '*e*'", "Station.GenreID = 3 AND StationName LIKE '*e*'",
        "UserComments LIKE '*jazz*' AND IsDeleted = FALSE AND GenreID BETWEEN 2 AND 9"})
    EXPECT_EQ(Found(m_indexed, where), Found(m_plain, where)) << where;
}

// The comparisons of kept columns decided in memory, with SQL's unknown for a NULL genre (one
// row in 31): under NOT, in either order, beside OR branches without a LIKE term, and as a bare
// truth value.
TEST_F(DaoFoldedIndexTest, KeptComparisonsDecidedInMemoryKeepSqlsUnknown) {
  for (const char* where :
       {"(NOT GenreID=11 and NOT GenreID=12) and ( stationname like \"*e*\"  and IsDeleted=FALSE ) or "
        "( UserComments like \"*e*\"  and IsDeleted=FALSE )",
        "NOT GenreID = 3 AND StationName LIKE '*a*'", "NOT (GenreID <> 3 OR IsDeleted = 0) AND StationName LIKE '*a*'",
        "GenreID < 4 OR StationName LIKE '*ß*'", "3 >= GenreID AND StationName LIKE '*e*'",
        "GenreID <> 0 AND NOT NOT StationName LIKE '*e*'", "IsDeleted AND StationName LIKE '*e*'",
        "NOT IsDeleted AND StationName LIKE '*e*'", "IsDeleted = -1 AND UserComments LIKE '*channel*'",
        "IsDeleted = TRUE OR GenreID = 14 AND StationName LIKE '*σ*'", "[GenreID] = 5 AND StationName LIKE '*e*'",
        "GenreID <= 2 AND (StationName LIKE '*e*' OR UserComments LIKE '*e*' OR GenreID = 1)",
        "(StationName LIKE '*zzz-none*' OR NOT GenreID > 7) AND IsDeleted = 0",
        "StationName LIKE '*e*' AND GenreID = 1.5", "StationName LIKE '*e*' AND GenreID = 1 = 1"})
    EXPECT_EQ(Found(m_indexed, where), Found(m_plain, where)) << where;
}

TEST_F(DaoFoldedIndexTest, StaysInStepWithEveryWrite) {
  ExpectSameSearches("before the writes");
  struct Step {
    const char* what;
    std::vector<std::string> sql;
  };
  const Step steps[] = {
      {"rows added", {"INSERT INTO Station (StationSN, StationName, UserComments, IsDeleted) VALUES "
                      "('NEW1', 'Neue ÄRZTE', 'STRASSE', 0)",
                      "INSERT INTO Station (StationSN, StationName, IsDeleted) VALUES ('NEW2', 'Москва jazz TV', 0)"}},
      {"names changed", {"UPDATE Station SET StationName = 'ΣΟΦΊΑΣ neu' WHERE StationSN = 'SSN00003'",
                         "UPDATE Station SET UserComments = NULL WHERE StationSN LIKE 'SSN000*'"}},
      {"rows removed", {"DELETE FROM Station WHERE StationSN LIKE 'SSN001*'"}},
      {"a row replaced", {"INSERT OR REPLACE INTO Station (StationSN, StationName, IsDeleted) VALUES "
                          "('SSN00200', 'replaced kelvin', 0)"}},
      {"rows marked deleted", {"UPDATE Station SET IsDeleted = -1 WHERE GenreID = 4"}},
      {"rows restored", {"UPDATE Station SET IsDeleted = 0 WHERE IsDeleted = -1 AND GenreID = 1"}},
      {"genres changed", {"UPDATE Station SET GenreID = 11 WHERE GenreID = 3", "UPDATE Station SET GenreID = NULL WHERE GenreID = 2",
                          "UPDATE Station SET GenreID = 12, IsDeleted = -1 WHERE StationSN = 'SSN00500'"}},
      // A kept value that is no whole number: the table answers until it is one again.
      {"a genre written as text", {"UPDATE Station SET GenreID = 'eleven' WHERE GenreID = 13"}},
      {"the genre a number again", {"UPDATE Station SET GenreID = 11 WHERE GenreID = 'eleven'"}},
  };
  for (const Step& step : steps) {
    for (const std::string& sql : step.sql) m_indexed.Execute(sql.c_str());
    ExpectSameSearches(step.what);
  }

  // A transaction rolled back after the index read its rows, and a savepoint rolled back.
  m_indexed.m_pWorkspace->BeginTrans();
  m_indexed.Execute("UPDATE Station SET StationName = 'Transient ärzte' WHERE GenreID = 5");
  m_indexed.Execute("DELETE FROM Station WHERE GenreID = 6");
  ExpectSameSearch("*transient*", "inside the transaction");
  m_indexed.m_pWorkspace->BeginTrans();
  m_indexed.Execute("UPDATE Station SET StationName = 'Inner jazz' WHERE GenreID = 7");
  m_indexed.Execute("UPDATE Station SET IsDeleted = 1 - IsDeleted, GenreID = 11 WHERE GenreID = 7 AND StationSN LIKE '*[02468]'");
  ExpectSameSearch("*inner*", "inside the savepoint");
  m_indexed.m_pWorkspace->Rollback();
  ExpectSameSearch("*inner*", "after the savepoint");
  m_indexed.m_pWorkspace->Rollback();
  ExpectSameSearches("after the rollback");

  // A statement that fails half-way changes nothing.
  try {
    m_indexed.Execute("UPDATE Station SET StationSN = 'SSN00500', StationName = 'clash' WHERE GenreID = 8");
    ADD_FAILURE() << "the statement clashes with a key";
  } catch (CDaoException* e) {
    e->Delete();
  }
  ExpectSameSearch("*clash*", "after a failed statement");

  // Another connection's writes.
  m_plain.Execute("UPDATE Station SET StationName = 'Fremd ÄRZTE' WHERE GenreID = 9");
  m_plain.Execute("DELETE FROM Station WHERE GenreID = 10");
  ExpectSameSearches("after another connection wrote");
}

TEST_F(DaoFoldedIndexTest, ATableMadeAgainIsReadAfresh) {
  ExpectSameSearch("*jazz*", "before");
  m_indexed.Execute("DROP TABLE Station");
  m_indexed.Execute(
      "CREATE TABLE Station (StationSN TEXT NOT NULL COLLATE NOCASE PRIMARY KEY, GenreID INTEGER, StationName TEXT "
      "COLLATE NOCASE, UserComments TEXT COLLATE NOCASE, IsDeleted INTEGER)");
  m_indexed.Execute("INSERT INTO Station VALUES ('A', 1, 'JAZZ again', NULL, 0)");
  m_indexed.Execute("INSERT INTO Station VALUES ('B', 1, 'none', 'Jazz', 0)");
  EXPECT_EQ(Found(m_indexed, "StationName LIKE '*jazz*' OR UserComments LIKE '*jazz*'"),
            (std::vector<std::string>{"A", "B", "count 2"}));
  m_indexed.Execute("UPDATE Station SET StationName = 'gone' WHERE StationSN = 'A'");
  EXPECT_EQ(Found(m_indexed, "StationName LIKE '*jazz*' OR UserComments LIKE '*jazz*'"),
            (std::vector<std::string>{"B", "count 1"}));
}

// The texts read on a worker's connection while this one writes: the first search after the
// hand-over sees every write, whether made before the worker's snapshot or after it, committed or
// rolled back, and does not read the table itself; a write by another connection meanwhile makes
// it read the table afresh.
TEST_F(DaoFoldedIndexTest, WritesMadeWhileTheTextsAreReadAheadAreSeen) {
  using Stage = qvdao::FoldedReadAhead::Stage;
  const std::vector<std::string> writes = {
      "INSERT INTO Station (StationSN, StationName, UserComments, IsDeleted) VALUES ('NEW1', 'Neue ÄRZTE', 'STRASSE', 0)",
      "UPDATE Station SET StationName = 'ΣΟΦΊΑΣ neu', GenreID = 3 WHERE StationSN = 'SSN00003'",
      "UPDATE Station SET UserComments = 'jazz tv' WHERE StationSN LIKE 'SSN000*'",
      "DELETE FROM Station WHERE StationSN LIKE 'SSN001*'",
      "INSERT OR REPLACE INTO Station (StationSN, StationName, IsDeleted) VALUES ('SSN00200', 'replaced kelvin', 0)",
      "UPDATE Station SET IsDeleted = -1 WHERE GenreID = 4",
      "UPDATE Station SET GenreID = 11 WHERE GenreID = 5"};
  enum Around { Plain, RolledBack, OpenBefore, OpenBeforeRolledBack, ByAnother };
  const struct {
    const char* what;
    Stage at;
    Around around;
    int tablesRead;
  } cases[] = {
      {"written after the worker's snapshot", Stage::Reading, Plain, 0},
      {"written before the worker's snapshot", Stage::Opened, Plain, 0},
      {"written and rolled back after the snapshot", Stage::Reading, RolledBack, 0},
      {"a transaction open when the reading began, committed after", Stage::Reading, OpenBefore, 0},
      {"a transaction open when the reading began, rolled back after", Stage::Reading, OpenBeforeRolledBack, 0},
      {"written by another connection", Stage::Reading, ByAnother, 1},
  };
  for (int parts : {1, 3})
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", in " + std::to_string(parts) + " parts");
    qvtest::MakeFixtureDatabase(m_path + ".new", Catalogue(1500));
    m_indexed.Close();
    m_plain.Close();
    std::filesystem::rename(m_path + ".new", m_path);
    OpenIndexed();
    m_plain.Open(m_path.c_str(), FALSE, FALSE, Connect());
    ReadAheadGate gate(c.at, true, parts);
    auto run = [&](CDaoDatabase& db, size_t from, size_t to) {
      for (size_t k = from; k < to; ++k) db.Execute(writes[k].c_str());
    };
    if (c.around == OpenBefore || c.around == OpenBeforeRolledBack) {
      m_indexed.m_pWorkspace->BeginTrans();
      run(m_indexed, 0, 3);
    }
    m_indexed.ReadFoldedTextAhead();
    ASSERT_TRUE(gate.Reached());
    switch (c.around) {
      case Plain: run(m_indexed, 0, writes.size()); break;
      case RolledBack:
        m_indexed.m_pWorkspace->BeginTrans();
        run(m_indexed, 0, writes.size());
        m_indexed.m_pWorkspace->Rollback();
        break;
      case OpenBefore:
      case OpenBeforeRolledBack:
        run(m_indexed, 3, writes.size());
        if (c.around == OpenBefore)
          m_indexed.m_pWorkspace->CommitTrans();
        else
          m_indexed.m_pWorkspace->Rollback();
        break;
      case ByAnother: run(m_plain, 0, writes.size()); break;
    }
    gate.Release();
    // The searches come after the reading's end: while it goes on they are the engine's own.
    double ms = 0, cpuMs = 0;
    qvtest::WaitForFoldedTextAhead(m_indexed, ms, cpuMs);
    ExpectSameSearches("after the hand-over");
    EXPECT_EQ(TablesReadHere(), c.tablesRead);
    // And the writes after it.
    m_indexed.Execute("UPDATE Station SET StationName = 'later ärzte' WHERE GenreID = 6");
    ExpectSameSearch("*ärzte*", "after a later write");
  }
}

// The rowid range the reading and a search meanwhile split the table by is found at the table's
// two ends, reading a few pages, not every row (as min() and max() in one select would).
TEST_F(DaoFoldedIndexTest, TheRowidRangeIsFoundWithoutReadingTheRows) {
  qvdao::Connection conn;
  conn.Open(m_path, true, false, qvtest::kFixturePassword);
  int pages = 0, unused = 0;
  sqlite3_db_status(conn.Handle(), SQLITE_DBSTATUS_CACHE_MISS, &pages, &unused, 1);
  long long lo = 0, hi = 0;
  ASSERT_TRUE(conn.RowidRange("Station", lo, hi));
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 1500);
  sqlite3_db_status(conn.Handle(), SQLITE_DBSTATUS_CACHE_MISS, &pages, &unused, 0);
  EXPECT_LE(pages, 8) << "pages read for the range";
  conn.Close();
  m_indexed.Execute("DELETE FROM Station");
  conn.Open(m_path, true, false, qvtest::kFixturePassword);
  EXPECT_FALSE(conn.RowidRange("Station", lo, hi)) << "an empty table";
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
}

// A search asked while the worker reads is answered by the engine over the table and what the
// worker has read until the reading is over, then from what the worker read; one asked before
// the worker began starts it at once, and leaves the reading to it; one whose worker failed reads
// the table itself. Same rows.
TEST_F(DaoFoldedIndexTest, ASearchDuringTheReadingAheadFindsTheSameRows) {
  using Stage = qvdao::FoldedReadAhead::Stage;
  for (int parts : {1, 3}) {
    ReadAheadGate gate(Stage::Opened, false, parts);
    OpenIndexed();
    m_indexed.ReadFoldedTextAhead();
    ASSERT_TRUE(gate.Reached());
    ExpectSameSearches(parts == 1 ? "while the worker reads" : "while the workers read");
    EXPECT_EQ(TablesReadHere(), 0);
  }
  OpenIndexed();
  m_indexed.ReadFoldedTextAhead();
  ExpectSameSearches("before the worker began");
  EXPECT_EQ(TablesReadHere(), 0);
  for (Stage at : {Stage::Opened, Stage::Reading}) {
    ReadAheadGate gate(at, false, 3, true);
    OpenIndexed();
    m_indexed.ReadFoldedTextAhead();
    ASSERT_TRUE(gate.Reached());
    ExpectSameSearches("after the worker failed");
    EXPECT_EQ(TablesReadHere(), 1);
  }
  {
    // The engine answers over the table while the worker is held, however long; the reading goes
    // on, and once it is over the index answers from what the worker read.
    ReadAheadGate gate(Stage::Reading);
    OpenIndexed();
    m_indexed.ReadFoldedTextAhead();
    ASSERT_TRUE(gate.Reached());
    // In any spelling of the statement's words, the program's own among them.
    ExpectSameSearches("with the worker held", "select * from station where ");
    for (const char* head : {"SELECT * FROM Station WHERE ", "Select * From [Station] Where "}) {
      ExpectSameSearch("*ärzte*", "with the worker held", head);
      ExpectSameSearch("*jazz tv*", "with the worker held", head);
    }
    EXPECT_EQ(TablesReadHere(), 0);
    EXPECT_FALSE(gate.Stopped());
    gate.Release();
    double ms = 0, cpuMs = 0;
    EXPECT_TRUE(qvtest::WaitForFoldedTextAhead(m_indexed, ms, cpuMs)) << "still the worker's to finish";
    ExpectSameSearches("after the worker let go");
    EXPECT_EQ(TablesReadHere(), 0);
  }
}

// The first search while the texts are read ahead shares the table with the workers: the engine
// from the top down, what the workers read below where the two meet. At every stage of the
// reading, in one part and in three, with rows written meanwhile here or by another connection,
// it finds what the matcher finds, and the index the workers hand over afterwards is whole.
TEST_F(DaoFoldedIndexTest, ASearchSharingTheReadingFindsWhatTheMatcherFinds) {
  using Stage = qvdao::FoldedReadAhead::Stage;
  enum When { Before, Deriving, Opened, Cut, Midway, After };
  const struct {
    const char* what;
    When when;
    Stage at;
  } stages[] = {
      {"before the worker begins", Before, Stage::Opening},
      {"during the worker's key derivation", Deriving, Stage::Opening},
      {"with the worker's connection open", Opened, Stage::Opened},
      {"with the table cut into parts", Cut, Stage::Reading},
      {"with the worker midway", Midway, Stage::Midway},
      {"after the reading", After, Stage::Opening},
  };
  enum Writes { None, Here, ByAnother };
  // Each round changes rows all through the table: names with an "e" and without by turns, new
  // rows, and ten rows gone from the low rowids a worker reads first.
  auto write = [](CDaoDatabase& db, int round) {
    const std::string r = std::to_string(round);
    db.Execute((std::string("UPDATE Station SET StationName = '") + (round % 2 ? "neue Ärzte" : "Москва") +
                "' WHERE StationSN LIKE 'SSN0*5'")
                   .c_str());
    db.Execute(("INSERT INTO Station (StationSN, StationName, IsDeleted) VALUES ('NEW" + r + "', 'Straße neu', 0)").c_str());
    db.Execute(("DELETE FROM Station WHERE StationSN LIKE 'SSN00" + std::string(round < 10 ? "0" : "") + r + "*'").c_str());
  };
  int round = 0;
  for (int parts : {1, 3})
  for (const auto& stage : stages)
  for (Writes writes : {None, Here, ByAnother}) {
    SCOPED_TRACE(std::string(stage.what) + ", in " + std::to_string(parts) + " parts" +
                 (writes == Here ? ", rows written here" : writes == ByAnother ? ", rows written by another" : ""));
    const bool held = stage.when != Before && stage.when != After;
    ReadAheadGate gate(stage.at, held, parts, false, 64);
    OpenIndexed();
    m_indexed.ReadFoldedTextAhead();
    if (held) {
      ASSERT_TRUE(gate.Reached());
    }
    double ms = 0, cpuMs = 0;
    if (stage.when == After) {
      ASSERT_TRUE(qvtest::WaitForFoldedTextAhead(m_indexed, ms, cpuMs));
    }
    if (writes != None) write(writes == Here ? m_indexed : m_plain, ++round);
    ExpectSameSearch("*e*", "the first search");
    // Midway the search meets the held worker and takes what it read.
    if (stage.when == Midway && writes != ByAnother) {
      EXPECT_TRUE(gate.Met());
    }
    gate.Release();
    ExpectSameSearch("*ärzte*", "a search after it");
    qvtest::WaitForFoldedTextAhead(m_indexed, ms, cpuMs);
    ExpectSameSearches("once the reading is over");
    EXPECT_EQ(TablesReadHere(), writes == ByAnother ? 1 : 0);
  }
}

// Closing the file while its texts are read ahead stops the worker (held at either stage, it is
// told to stop); a file put in its place and opened again is read afresh, never from the old one.
TEST_F(DaoFoldedIndexTest, ClosingWhileTheTextsAreReadAheadStopsTheReading) {
  using Stage = qvdao::FoldedReadAhead::Stage;
  for (Stage at : {Stage::Opened, Stage::Reading}) {
    ReadAheadGate gate(at);
    OpenIndexed();
    m_indexed.ReadFoldedTextAhead();
    ASSERT_TRUE(gate.Reached());
    m_indexed.Close();
    EXPECT_TRUE(gate.Stopped());
    EXPECT_FALSE(m_indexed.IsOpen());
  }
  // Swapped while it read: another catalogue in the file's place.
  const auto count = [&](CDaoDatabase& db) { return Found(db, "StationName LIKE '*jazz*'").back(); };
  const std::string before = count(m_plain);
  {
    ReadAheadGate gate(Stage::Reading);
    OpenIndexed();
    m_indexed.ReadFoldedTextAhead();
    ASSERT_TRUE(gate.Reached());
    m_indexed.Close();
    m_plain.Close();
    qvtest::MakeFixtureDatabase(m_path + ".new", Catalogue(900, 11));
    std::filesystem::rename(m_path + ".new", m_path);
  }
  OpenIndexed();
  m_indexed.ReadFoldedTextAhead();
  double ms = 0, cpuMs = 0;
  EXPECT_TRUE(qvtest::WaitForFoldedTextAhead(m_indexed, ms, cpuMs));
  m_plain.Open(m_path.c_str(), FALSE, FALSE, Connect());
  EXPECT_NE(count(m_plain), before);
  EXPECT_EQ(count(m_indexed), count(m_plain));
  ExpectSameSearches("in the new file");
  EXPECT_EQ(TablesReadHere(), 0);
}

// A step on the database's worker (a slice of a table update's merge) holds a statement for a
// while; every use of the database from this thread meanwhile waits until the step has ended, and
// none of its statements runs while the step's does: a search sharing the reading of the texts
// ahead, a recordset, a write, a transaction, a query definition, the index's figures, the close.
struct StepWatch {
  std::atomic<std::thread::id> worker;
  std::atomic<bool> inside{false}, slept{false}, ended{false}, overlapped{false};
};
StepWatch g_step;

void SleepInsideTheStep() {
  if (std::this_thread::get_id() != g_step.worker.load() || g_step.slept.exchange(true)) return;
  g_step.inside = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  g_step.inside = false;
}

void SeeWhoRuns() {
  if (std::this_thread::get_id() != g_step.worker.load() && g_step.inside) g_step.overlapped = true;
}

TEST_F(DaoFoldedIndexTest, EveryUseOfTheDatabaseWaitsForAStepOnTheWorker) {
  using Stage = qvdao::FoldedReadAhead::Stage;
  const struct {
    const char* use;
    std::function<void(CDaoDatabase&)> run;
  } uses[] = {
      {"a search while the texts are read ahead",
       [](CDaoDatabase& db) { EXPECT_GT(Found(db, "StationName LIKE '*jazz*'").size(), 1u); }},
      {"a recordset", [](CDaoDatabase& db) { Found(db, "GenreID = 3"); }},
      {"an action statement", [](CDaoDatabase& db) { db.Execute("UPDATE Station SET City = 'here' WHERE GenreID = 3"); }},
      {"a recordset's new row",
       [](CDaoDatabase& db) {
         CDaoRecordset rs(&db);
         rs.Open(dbOpenDynaset, "SELECT * FROM Station WHERE StationSN = 'none'");
         rs.AddNew();
         rs.SetFieldValue("StationSN", COleVariant("SSNSTEP"));
         rs.Update();
       }},
      {"a query definition",
       [](CDaoDatabase& db) {
         CDaoQueryDef q(&db);
         q.Create(nullptr, "UPDATE Station SET City = ? WHERE GenreID = 4");
         q.SetParamValue(0, COleVariant("there"));
         q.Execute();
       }},
      {"a transaction",
       [](CDaoDatabase& db) {
         db.m_pWorkspace->BeginTrans();
         db.Execute("DELETE FROM Station WHERE GenreID = 5");
         db.m_pWorkspace->Rollback();
       }},
      {"the index's memory", [](CDaoDatabase& db) { EXPECT_GT(db.GetFoldedIndexBytes(), 0u); }},
      {"whether the texts are read", [](CDaoDatabase& db) { db.IsFoldedTextRead(); }},
      {"the close", [](CDaoDatabase& db) { db.Close(); }},
  };
  for (const auto& u : uses) {
    SCOPED_TRACE(u.use);
    // The texts stay unread: the first search shares the reading with the worker.
    ReadAheadGate gate(Stage::Reading);
    OpenIndexed();
    m_indexed.ReadFoldedTextAhead();
    ASSERT_TRUE(gate.Reached());
    g_step.inside = g_step.slept = g_step.ended = g_step.overlapped = false;
    g_step.worker = std::thread::id();
    qvtest::OnEngineSteps(m_indexed, SleepInsideTheStep);
    qvtest::OnEngineStatements(m_indexed, SeeWhoRuns);
    m_indexed.StepAhead([this] {
      g_step.worker = std::this_thread::get_id();
      m_indexed.Execute("UPDATE Station SET City = City");
      g_step.ended = true;
    });
    for (int i = 0; i < 2000 && !g_step.inside; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(g_step.inside) << "the step's statement never began";
    u.run(m_indexed);
    EXPECT_TRUE(g_step.ended) << "it did not wait for the step";
    EXPECT_FALSE(g_step.overlapped) << "a statement ran beside the step's";
    if (m_indexed.IsOpen()) {
      EXPECT_FALSE(m_indexed.IsStepping());
      qvtest::OnEngineSteps(m_indexed, nullptr);
      qvtest::OnEngineStatements(m_indexed, nullptr);
    }
  }
}

}  // namespace
