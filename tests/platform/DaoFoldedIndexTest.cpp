// LIKE answered from the folded text kept in memory finds exactly the rows the matcher finds by
// reading the table, on a catalogue with letters beyond ASCII, and stays so through every kind
// of write: this connection's, a rolled-back one's, another connection's.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dao/Dao.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"

namespace {

// Words with letters that fold beyond ASCII: accents, sharp s, Greek final sigma, dotted I,
// title-case digraphs, the Kelvin sign, Cherokee, a ligature, Cyrillic; and a name with a byte
// that is not UTF-8.
const char* const kWords[] = {"Ärzte",  "ärzte",       "École", "ECOLE",  "Straße", "STRASSE",    "ΣΟΦΊΑ", "σοφίας",
                              "İstanbul", "ǅemal",     "ǆem",   "\u212Aelvin", "kelvin", "\u13A0\u13A1", "\uAB70x",
                              "\uFB01ne", "Москва",    "МОСКВА", "jazz",  "Jazz TV", "100%",  "a_b",  "[x]", "Ω\xC3z"};
const int kWordCount = sizeof kWords / sizeof kWords[0];

std::string Quote(const std::string& s) { return AfxDaoTextLiteral(s.c_str()).str(); }

std::vector<std::string> Catalogue(int n) {
  std::mt19937 rng(5);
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

class DaoFoldedIndexTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    qvtest::DataRootTest::SetUp();
    m_path = Root() + "/folded.db";
    qvtest::MakeFixtureDatabase(m_path, Catalogue(1500));
    const CString connect = CString(";PWD=") + qvtest::kFixturePassword;
    m_indexed.Open(m_path.c_str(), FALSE, FALSE, connect);
    // As the program keeps it: the searched texts, and the genre and deleted flag beside them.
    m_indexed.IndexFoldedText("Station", {"StationName", "UserComments"}, {"GenreID", "IsDeleted"});
    m_plain.Open(m_path.c_str(), FALSE, FALSE, connect);
  }
  void TearDown() override {
    m_indexed.Close();
    m_plain.Close();
    qvtest::DataRootTest::TearDown();
  }

  static std::vector<std::string> Found(CDaoDatabase& db, const std::string& where) {
    CDaoRecordset rs(&db);
    rs.Open(dbOpenDynaset, ("SELECT * FROM Station WHERE " + where).c_str());
    std::vector<std::string> sns;
    for (; !rs.IsEOF(); rs.MoveNext()) sns.push_back(rs.GetFieldValue("StationSN").AsString().str());
    // A row that is no longer there would be skipped by the moves, yet counted.
    if (!sns.empty()) rs.MoveLast();
    sns.push_back("count " + std::to_string(rs.GetRecordCount()));
    return sns;
  }

  // The search as the program writes it, through the index and through the matcher alone (a
  // LIKE on an expression, which the index never answers), on the same connection.
  void ExpectSameSearch(const std::string& pattern, const char* step) {
    const std::string lit = "\"" + pattern + "\"";
    auto search = [&](const char* name, const char* comments) {
      return std::string("(NOT GenreID=11 and NOT GenreID=12) and ( ") + name + " like " + lit +
             " and IsDeleted=FALSE ) or ( " + comments + " like " + lit + " and IsDeleted=FALSE )";
    };
    EXPECT_EQ(Found(m_indexed, search("stationname", "UserComments")),
              Found(m_indexed, search("(stationname & '')", "(UserComments & '')")))
        << step << ": " << pattern;
  }

  void ExpectSameSearches(const char* step) {
    for (const char* p : {"*ärzte*", "*ÄRZTE*", "*e*", "*Straße*", "*strasse*", "*ss*", "*σοφίας*", "*ΣΟΦΊΑΣ*", "*ς*",
                          "*i̇stanbul*", "*İ*", "*ǆ*", "*Ǆem*", "*kelvin*", "*\u212A*", "*\u13A0*", "*\uAB70*",
                          "*ﬁ*", "*москва*", "*jazz tv*", "*100[%]*", "*100%*", "*a_b*", "*[[]x]*", "*\xC3*", "*Ω*",
                          "*", "é*", "*1?3*", "*#0*", "*[à-ê]*", "*[!a-z]*", "*CHANNEL", "Jazz*", "*jazz tv 1*",
                          "*zz*zz*", "*NOPE*", "**", "*7*"})
      ExpectSameSearch(p, step);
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
  EXPECT_THROW(m_indexed.Execute("UPDATE Station SET StationSN = 'SSN00500', StationName = 'clash' WHERE GenreID = 8"),
               CDaoException*);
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

}  // namespace
