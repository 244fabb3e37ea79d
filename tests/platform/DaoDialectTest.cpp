// The engine's SQL dialect as the program writes it, run through a dynaset on a small catalogue.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "dao/Dao.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"

namespace {

// Station rows: SN, genre, country, name, comments, rank, status code, deleted.
const std::vector<std::string> kCatalogue = {
    "INSERT INTO Station (StationSN, GenreID, CountryID, StationName, UserComments, QualityRank, StatusCode, IsDeleted)"
    " VALUES ('SSN001', 3, 5, 'news one', 'daily', 3, 1, 0)",
    "INSERT INTO Station (StationSN, GenreID, CountryID, StationName, UserComments, QualityRank, StatusCode, IsDeleted)"
    " VALUES ('SSN002', 3, 5, 'Alpha News', '', 3, NULL, 0)",
    "INSERT INTO Station (StationSN, GenreID, CountryID, StationName, UserComments, QualityRank, StatusCode, IsDeleted)"
    " VALUES ('SSN003', 3, 7, 'beta', 'late news', 1, 0, 0)",
    "INSERT INTO Station (StationSN, GenreID, CountryID, StationName, UserComments, QualityRank, StatusCode, IsDeleted)"
    " VALUES ('SSN004', 11, 5, 'Game News', '', 3, 0, 0)",
    "INSERT INTO Station (StationSN, GenreID, CountryID, StationName, UserComments, QualityRank, StatusCode, IsDeleted)"
    " VALUES ('SSN005', 3, 5, 'Old News', '', 3, 0, 1)",
    "INSERT INTO Station (StationSN, GenreID, CountryID, StationName, UserComments, QualityRank, StatusCode, IsDeleted)"
    " VALUES ('USSN00001', 0, 1, 'My Own', 'mine', 3, 0, 0)",
    "INSERT INTO Station (StationSN, GenreID, CountryID, StationName, UserComments, QualityRank, StatusCode, IsDeleted)"
    " VALUES ('ussn00002', 0, 1, 'O''Brien TV', '', 3, 0, 0)",
    "INSERT INTO Station (StationSN, GenreID, CountryID, StationName, UserComments, QualityRank, StatusCode, IsDeleted)"
    " VALUES ('SSN006', 4, 9, 'Star*TV', '', 2, 0, 0)",
    "INSERT INTO Station (StationSN, GenreID, CountryID, StationName, UserComments, QualityRank, StatusCode, IsDeleted)"
    " VALUES ('SSN007', 4, 9, 'Channel 5', '100% live', 2, 0, 0)",
    "INSERT INTO Station (StationSN, GenreID, CountryID, StationName, UserComments, QualityRank, StatusCode, IsDeleted)"
    " VALUES ('SSN008', 4, 9, 'ABC', 'A_C', 2, 0, 0)",
    "INSERT INTO Banner (BannerTargetSN, ZoneID, BannerURL, Refresh) VALUES ('BT000', 1, 'http://a', -1)",
    "INSERT INTO Banner (BannerTargetSN, ZoneID, BannerURL, Refresh) VALUES ('BT001', 1, 'http://b', 0)",
};

// Each test starts by making the catalogue database and opening it in m_db, so the expected
// results can be worked out from kCatalogue plus the rows the test itself adds.
class DaoDialectTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    // The base comes first here and last in TearDown, so the database is opened and closed while
    // the data root is in place.
    qvtest::DataRootTest::SetUp();
    m_path = Root() + "/dialect.db";
    qvtest::MakeFixtureDatabase(m_path, kCatalogue);
    // Opened for writing, since several tests insert, update or create tables through this
    // connection.
    m_db.Open(m_path.c_str(), FALSE, FALSE, (CString(";PWD=") + qvtest::kFixturePassword));
  }
  void TearDown() override {
    m_db.Close();
    qvtest::DataRootTest::TearDown();
  }

  // The first column of every row of the result, in its order.
  std::string Column0(const char* sql, const char* column = "StationSN") {
    // The recordset lives only for this call. Values are joined with commas in row order, as in
    // SSN001,SSN002, and no rows give an empty string. The columns read here hold no commas, so
    // the text shows exactly which rows came and in what order. An engine error leaves as a
    // CDaoException pointer that the caller has to delete.
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, sql, 0);
    std::string out;
    while (!rs.IsEOF()) {
      out += (out.empty() ? "" : ",") + rs.GetFieldValue(column).AsString().str();
      rs.MoveNext();
    }
    return out;
  }

  std::string m_path;
  CDaoDatabase m_db;
};

// The expected text has the form Column0 returns, so a case fails on a wrong row and also on a
// wrong order.
struct DialectCase {
  const char* what;
  const char* sql;
  const char* expected;
};

// The catalogue holds a near miss for many of these rules: SSN004 has news in its name but genre
// 11, SSN005 is deleted, SSN003 has news only in its comments. The search case must drop the first
// two and keep the third, which its OR branch finds.
TEST_F(DaoDialectTest, StatementsAsTheProgramWritesThem) {
  // In the genre page case SSN003 leads with rank 1; SSN002 and SSN001 share rank 3, and the null
  // status of SSN002 sorts before the 1 of SSN001. The pattern A_C finds nothing because the name
  // of SSN008 is ABC, which a?c does match. In the cases with quotes inside a literal, the doubled
  // quote belongs to the text, so the OR is part of a station number that no row has; were the
  // literal to end there, rows would come back.
  const DialectCase cases[] = {
      {"LIKE with * ignores case", "select  * from station where stationsn like 'ussn*'", "USSN00001,ussn00002"},
      {"search: double-quoted patterns, FALSE, NOT, AND before OR",
       "select * from station where (NOT GenreID=11 and NOT GenreID=12) and ( stationname like \"*news*\"  and "
       "IsDeleted=FALSE ) or ( UserComments like \"*news*\"  and IsDeleted=FALSE )",
       "SSN001,SSN002,SSN003"},
      {"TOP in a subquery limits the subquery",
       "select * from station where StationSN in (select top 2 StationSN from station where GenreID=4 order by "
       "StationSN)",
       "SSN006,SSN007"},
      {"TOP of the statement and of its subquery",
       "select top 1 * from station where StationSN in (select top 2 StationSN from station where (GenreID=4) order "
       "by StationSN desc) and IsDeleted=0",
       "SSN007"},
      {"genre page order: rank, null status first, name without case",
       "select * from station where ( GenreID=3 and IsDeleted=0  ) ORDER BY QualityRank Asc, StatusCode Asc, "
       "StationName Asc",
       "SSN003,SSN002,SSN001"},
      {"double-quoted literal, = without case", "select * from station where StationSN=\"ssn002\"", "SSN002"},
      {"bracketed names, apostrophe doubled", "SELECT * FROM [Station] WHERE [StationName] = 'o''brien tv'",
       "ussn00002"},
      {"? matches one character", "select * from station where stationname like 'a?c'", "SSN008"},
      {"[*] matches a star", "select * from station where stationname like '*[*]*'", "SSN006"},
      {"# matches a digit", "select * from station where stationname like 'Channel #'", "SSN007"},
      {"% is no wildcard", "select * from station where UserComments like '*0%*'", "SSN007"},
      {"_ is no wildcard", "select * from station where StationName like 'A_C'", ""},
      {"[!...] class", "select * from station where StationSN like 'SSN00[!1-6]'", "SSN007,SSN008"},
      {"TRUE is -1", "select * from banner where Refresh=TRUE", "BT000"},
      {"& joins texts", "select * from station where StationName = 'Alpha' & ' News'", "SSN002"},
      {"a quote inside a literal stays in it", "select * from station where StationSN='x'' OR ''1''=''1'", ""},
      {"a double quote inside a double-quoted literal", "select * from station where StationSN=\"x\"\" OR 1=1 --\"",
       ""},
      {"trailing semicolon", "select * from station where StationSN='SSN001';", "SSN001"},
  };
  for (const DialectCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Caught inside the loop, so a statement that fails is reported under its own name and the
    // cases after it still run.
    try {
      // Banner rows are told apart by BannerTargetSN. The search for the table name is
      // case-sensitive, so a case on that table has to write it in small letters.
      std::string column = std::string(c.sql).find("banner") != std::string::npos ? "BannerTargetSN" : "StationSN";
      EXPECT_EQ(Column0(c.sql, column.c_str()), c.expected);
    } catch (CDaoException* e) {
      ADD_FAILURE() << e->m_pErrorInfo->m_strDescription.str();
      e->Delete();
    }
  }
}

// A TOP without an order of its own asks for any of the matching rows: the engine takes the first
// it finds (here through the country index, which sorts by rank, status and name), reading no
// other.
TEST_F(DaoDialectTest, TopWithoutAnOrderGivesThatManyOfTheMatchingRows) {
  // The rows of country 5 that are not deleted. SSN005 is in the same country but deleted, so it
  // may only come from the case that asks for isdeleted=1. A TOP larger than the matches, such as
  // 9, gives just these three.
  const std::set<std::string> live5 = {"SSN001", "SSN002", "SSN004"};
  struct {
    const char* sql;
    size_t rows;
    std::set<std::string> from;
  } const cases[] = {
      {"select top 1 * from station where countryid=5  and isdeleted=0", 1, live5},
      {"select top 2 * from station where countryid=5  and isdeleted=0", 2, live5},
      {"select top 9 * from station where countryid=5  and isdeleted=0", 3, live5},
      {"select top 1 * from station where countryid=5  and isdeleted=1", 1, {"SSN005"}},
      {"select top 1 * from station where countryid=8  and isdeleted=0", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    std::set<std::string> got;
    std::string all = Column0(c.sql);
    // Splits the joined text at its commas: for SSN001,SSN002 the first comma is at 6 and the next
    // part starts at 7. An empty text must skip the loop, or the case without rows would count one
    // empty entry.
    for (size_t at = 0; !all.empty();) {
      const size_t comma = all.find(',', at);
      got.insert(all.substr(at, comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    // The set drops repeats, so a row returned twice also makes this count too small.
    EXPECT_EQ(got.size(), c.rows) << all;
    for (const std::string& sn : got) EXPECT_TRUE(c.from.count(sn)) << sn;
  }
}

TEST_F(DaoDialectTest, ValuesBoundThroughMarksNeverBecomeSql) {
  CDaoRecordset rs(&m_db);
  // Pasted into the statement, the first value would make the condition true for every row; bound,
  // it is a station number that doesn't exist. In the second value the outer stars are wildcards,
  // while the escaped one stands for a real star, so only Star*TV matches.
  rs.Open(dbOpenDynaset, "select * from station where StationSN = ? or StationName like ?", 0,
          CDaoParameters{COleVariant("x' OR '1'='1"), COleVariant("*" + AfxDaoLikeEscape("Star*") + "*")});
  ASSERT_FALSE(rs.IsEOF());
  EXPECT_EQ(rs.GetFieldValue("StationSN").AsString(), "SSN006");
  rs.MoveNext();
  // One row and no more: the first condition has added nothing.
  EXPECT_TRUE(rs.IsEOF());

  // The bound key is in small letters and still finds SSN001, as a bound value is compared under
  // the same case rule as a literal.
  m_db.Execute("UPDATE Station SET UserComments = ? WHERE StationSN = ?", dbFailOnError,
               CDaoParameters{COleVariant("it's; DROP TABLE Station"), COleVariant("ssn001")});
  EXPECT_EQ(m_db.GetRecordsAffected(), 1);
  // Finding the row by this text shows that it was stored as given, apostrophe and semicolon
  // included, and that the table is still there.
  EXPECT_EQ(Column0("select * from station where UserComments = 'it''s; DROP TABLE Station'"), "SSN001");
  EXPECT_EQ(AfxDaoTextLiteral("O'Brien"), "'O''Brien'");
}

TEST_F(DaoDialectTest, MalformedStatementsFailWithTheEngineError) {
  const char* const cases[] = {
      "select * from station where StationSN='open",
      "select * from station where StationSN=\"open",
      "select * from [station where 1=1",
      "select * from nosuchtable",
      "select * from station where nosuchcolumn = 1",
      "select * from station; DELETE FROM Station",
      "select * from station where StationName like '*[*'",
      "select * from station where StationSN = ?",
  };
  for (const char* sql : cases) {
    SCOPED_TRACE(sql);
    // Declared outside the try so that its state can still be checked after the failure.
    CDaoRecordset rs(&m_db);
    try {
      // The rows are walked inside the try too, because an error may come up only while rows are
      // fetched and not at the open.
      rs.Open(dbOpenDynaset, sql, 0);
      while (!rs.IsEOF()) rs.MoveNext();
      ADD_FAILURE() << "no error";
    } catch (CDaoException* e) {
      ASSERT_NE(e->m_pErrorInfo, nullptr);
      EXPECT_FALSE(e->m_pErrorInfo->m_strDescription.IsEmpty());
      char buf[256];
      EXPECT_TRUE(e->GetErrorMessage(buf, sizeof buf));
      e->Delete();
    }
    // A recordset whose statement failed must not stay open.
    EXPECT_FALSE(rs.IsOpen());
  }
  // Eight station numbers of six characters and seven commas make 55, so all of SSN001 to SSN008
  // are still there and the DELETE after the semicolon was not run.
  EXPECT_EQ(Column0("select * from station where StationSN like 'SSN00*' ORDER BY StationSN").size(), 55u);
}

TEST_F(DaoDialectTest, TextComparesAndSortsWithoutRegardToCaseForEveryLetter) {
  // The XSN prefix sets these rows apart from the catalogue, so that the cases below can select
  // them alone.
  for (const char* row : {"('XSN01', 'Ärzte TV')", "('XSN02', 'Arzt')", "('XSN03', 'école')", "('XSN04', 'ecole')",
                          "('XSN05', 'zebra')", "('XSN06', 'ÉCOLE DU SOIR')", "('XSN07', 'ÄRZTE tv')"})
    m_db.Execute((std::string("INSERT INTO Station (StationSN, StationName) VALUES ") + row).c_str());
  // Folding ignores case but not accents: *ärz* finds Ärzte TV and ÄRZTE tv, not Arzt. Order goes
  // by the base letter, so Ä sorts before b, although its bytes are greater. XSN01 and XSN07 are
  // equal as sort keys, which is why StationSN is the second key there: it fixes their order.
  const DialectCase cases[] = {
      {"LIKE folds every letter", "select * from station where StationName like '*ärz*'", "XSN01,XSN07"},
      {"= folds every letter", "select * from station where StationName = 'äRZTE tv'", "XSN01,XSN07"},
      {"< folds every letter", "select * from station where StationSN like 'X*' and StationName < 'b'",
       "XSN01,XSN02,XSN07"},
      {"ORDER BY puts accented letters beside their base",
       "select * from station where StationSN like 'X*' ORDER BY StationName, StationSN",
       "XSN02,XSN01,XSN07,XSN04,XSN03,XSN06,XSN05"},
      {"a class folds", "select * from station where StationName like '[É]cole*'", "XSN03,XSN06"},
      {"? takes a letter of two bytes", "select * from station where StationName like '?cole'", "XSN03,XSN04"},
      {"a plain pattern folds too", "select * from station where StationName like 'ÉCOLE'", "XSN03"},
  };
  for (const DialectCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Column0(c.sql), c.expected);
  }
  // DISTINCT and GROUP BY take texts alike without regard to case as one.
  m_db.Execute("INSERT INTO Country (CountryName) SELECT DISTINCT StationName FROM Station WHERE StationSN LIKE 'X*'");
  // Seven rows, but Ärzte TV and ÄRZTE tv count as one name, which leaves six; ecole and école
  // stay apart.
  EXPECT_EQ(m_db.GetRecordsAffected(), 6);
  m_db.Execute("INSERT INTO Genre (GenreName) SELECT StationName FROM Station WHERE StationName LIKE 'ärzte*' "
               "GROUP BY StationName");
  EXPECT_EQ(m_db.GetRecordsAffected(), 1);
  // A text column of a table made through the engine compares the same way.
  m_db.Execute("CREATE TABLE Notes (Text TEXT(50), Body MEMO NOT NULL, Code TEXT COLLATE BINARY, Number LONG)");
  // The column is added before the insert below, which fills the columns by position, so Extra
  // takes the last value.
  m_db.Execute("ALTER TABLE Notes ADD COLUMN Extra VARCHAR(20)");
  m_db.Execute("INSERT INTO Notes VALUES ('Ärzte', 'École', 'Äb', 1, 'Öl')");
  // The table has a single row with Number 1, so "1" means that the comparison matched. Only Code
  // was declared with a binary order, so Äb and äb differ there and the result is empty.
  const DialectCase made[] = {
      {"TEXT(50)", "select * from notes where Text = 'äRZTE'", "1"},
      {"MEMO NOT NULL", "select * from notes where Body = 'école'", "1"},
      {"a column's own order stays", "select * from notes where Code = 'äb'", ""},
      {"a column added", "select * from notes where Extra = 'öL'", "1"},
  };
  for (const DialectCase& c : made) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Column0(c.sql, "Number"), c.expected);
  }
  // A key that differs only in the case of a letter beyond ASCII is the same key.
  m_db.Execute("INSERT INTO PlayerType VALUES ('PTÄ', 'first')");
  try {
    // Differs from the key above only in ä for Ä, so the engine must refuse it as a duplicate; the
    // line after it is reached only when the insert went through.
    m_db.Execute("INSERT INTO PlayerType VALUES ('PTä', 'second')");
    ADD_FAILURE() << "a second key that differs only in case";
  } catch (CDaoException* e) {
    EXPECT_EQ(e->m_pErrorInfo->m_lErrorCode, AFX_DAO_ERROR_DUPLICATE);
    e->Delete();
  }
}

}  // namespace
