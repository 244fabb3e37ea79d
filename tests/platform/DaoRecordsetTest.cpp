// The dynaset: fixed membership, rows read afresh, the record count, positions, finds and edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dao/Dao.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"

namespace {

// Makes n insert statements with values the tests count on. Odd rows get GenreID 1 and even rows
// 0, every third row gets QualityRank 2 and the others 3, and the first row alone has a null
// StatusCode. With n = 10 that gives five rows of each genre and three of rank 2: SSN003, SSN006
// and SSN009. Changing the pattern changes the expected counts below.
std::vector<std::string> Rows(int n) {
  std::vector<std::string> out;
  for (int i = 1; i <= n; ++i) {
    char sql[256];
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO Station (StationSN, GenreID, StationName, QualityRank, StatusCode, IsDeleted) "
                  "VALUES ('SSN%03d', %d, 'Name %03d', %d, %s, 0)",
                  i, i % 2, i, i % 3 == 0 ? 2 : 3, i == 1 ? "NULL" : "0");
    out.push_back(sql);
  }
  return out;
}

// A bound recordset over Banner, with every kind of exchange.
class CTestBannerSet : public CDaoRecordset {
 public:
  // m_nFields has to match the number of DFX calls in DoFieldExchange, so a column added there
  // must be counted here too.
  explicit CTestBannerSet(CDaoDatabase* db) : CDaoRecordset(db) { m_nFields = 6; }
  // The same calls serve both directions: a move fills the members from the row, and an update
  // takes the changed members back to the columns. SetFieldType has to come before the first DFX
  // call.
  void DoFieldExchange(CDaoFieldExchange* pFX) override {
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Text(pFX, "[BannerTargetSN]", m_BannerTargetSN);
    DFX_Long(pFX, "[ZoneID]", m_ZoneID);
    DFX_Text(pFX, "[BannerURL]", m_BannerURL);
    DFX_Text(pFX, "[BannerName]", m_BannerName);
    DFX_Long(pFX, "[Frequency]", m_Frequency);
    DFX_Bool(pFX, "[Refresh]", m_Refresh);
  }
  CString m_BannerTargetSN, m_BannerURL, m_BannerName;
  // m_Frequency starts at -1 so that a test can tell a member set to 0 by the recordset from one
  // that was not touched.
  long m_ZoneID = 0, m_Frequency = -1;
  BOOL m_Refresh = FALSE;
};

// Adds what the banner set lacks: a date column, and an ID that the test reads but does not
// assign.
class CTestHistorySet : public CDaoRecordset {
 public:
  explicit CTestHistorySet(CDaoDatabase* db) : CDaoRecordset(db) { m_nFields = 3; }
  void DoFieldExchange(CDaoFieldExchange* pFX) override {
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Long(pFX, "[ID]", m_ID);
    DFX_Text(pFX, "[StationSN]", m_StationSN);
    DFX_DateTime(pFX, "[StartTime]", m_StartTime);
  }
  long m_ID = 0;
  CString m_StationSN;
  COleDateTime m_StartTime;
};

class DaoRecordsetTest : public qvtest::DataRootTest {
 protected:
  // The base class goes first because the path is built from Root(), and the file is filled before
  // m_db opens it.
  void SetUp() override {
    qvtest::DataRootTest::SetUp();
    m_path = Root() + "/dynaset.db";
    qvtest::MakeFixtureDatabase(m_path, Rows(10));
    m_db.Open(m_path.c_str(), FALSE, FALSE, (CString(";PWD=") + qvtest::kFixturePassword));
  }
  // Closes the database before the base class tears down the data root. A test may already have
  // closed m_db, so Close has to accept a database that is not open.
  void TearDown() override {
    m_db.Close();
    qvtest::DataRootTest::TearDown();
  }
  // Key of the current row; it throws like any other field read when there is no current row.
  static std::string SN(CDaoRecordset& rs) { return rs.GetFieldValue("StationSN").AsString().str(); }
  // Takes the error code out of the exception and frees it, so the caller must not touch e
  // afterwards. The code is 0 when the exception carries no error information.
  static long Errno(CDaoException* e) {
    long code = e->m_pErrorInfo ? e->m_pErrorInfo->m_lErrorCode : 0;
    e->Delete();
    return code;
  }

  // Kept so that a test can open the same file again or write to it by path.
  std::string m_path;
  CDaoDatabase m_db;
};

// Opening reaches just the first row, so the count is 1 however many rows match. MoveLast reaches
// the rest, and going back to the start does not lower the count again.
TEST_F(DaoRecordsetTest, RecordCountIsTheRowsReachedSoFar) {
  struct Case {
    const char* sql;
    long afterOpen, afterMoveLast;
  } cases[] = {
      {"select * from station", 1, 10},
      {"select * from station where qualityrank=2", 1, 3},
      {"select * from station where StationSN='SSN004'", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, c.sql, 0);
    EXPECT_FALSE(rs.IsEOF());
    EXPECT_FALSE(rs.IsBOF());
    EXPECT_EQ(rs.GetRecordCount(), c.afterOpen);
    rs.MoveLast();
    EXPECT_EQ(rs.GetRecordCount(), c.afterMoveLast);
    rs.MoveFirst();
    EXPECT_EQ(rs.GetRecordCount(), c.afterMoveLast);
  }
}

// Without an order of its own a dynaset gives its rows in the order they were added, also where
// the engine finds them through an index kept in another order.
TEST_F(DaoRecordsetTest, WithoutAnOrderRowsComeAsTheyWereAdded) {
  // The keys are added out of key order, so a walk along the key index would show itself by giving
  // AA1 before ZZ9.
  for (const char* sn : {"ZZ9", "AA1", "MM5"})
    m_db.Execute((std::string("INSERT INTO Station (StationSN, StationName, QualityRank) VALUES ('") + sn +
                  "', 'Added " + sn + "', 2)").c_str(),
                 dbFailOnError);
  const char* const every = "SSN001 SSN002 SSN003 SSN004 SSN005 SSN006 SSN007 SSN008 SSN009 SSN010 ZZ9 AA1 MM5";
  struct Case {
    const char* sql;
    const char* sns;
  } cases[] = {
      {"select * from station", every},
      {"select * from station where StationSN > 'A'", every},
      {"select * from station where StationSN < 'SSN003' or StationSN > 'T'", "SSN001 SSN002 ZZ9 AA1 MM5"},
      {"select * from station where StationName like 'Added*'", "ZZ9 AA1 MM5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    CDaoRecordset rs(&m_db);
    rs.Open(dbOpenDynaset, c.sql, 0);
    std::string walked;
    for (; !rs.IsEOF(); rs.MoveNext()) walked += (walked.empty() ? "" : " ") + SN(rs);
    EXPECT_EQ(walked, c.sns);
  }
}

// An empty result is at both ends at once, and a move in either direction reports that there is no
// current record instead of doing nothing.
TEST_F(DaoRecordsetTest, MovesOnAnEmptyResultThrow) {
  CDaoRecordset rs(&m_db);
  rs.Open(dbOpenDynaset, "select * from station where StationSN='none'", 0);
  EXPECT_TRUE(rs.IsEOF());
  EXPECT_TRUE(rs.IsBOF());
  EXPECT_EQ(rs.GetRecordCount(), 0);
  // Pointers to the four moves let one loop hold them all to the same rule.
  void (CDaoRecordset::*moves[])() = {&CDaoRecordset::MoveFirst, &CDaoRecordset::MoveNext, &CDaoRecordset::MoveLast,
                                      &CDaoRecordset::MovePrev};
  for (auto move : moves) {
    try {
      (rs.*move)();
      ADD_FAILURE() << "a move on an empty result did not throw";
    } catch (CDaoException* e) {
      EXPECT_EQ(Errno(e), AFX_DAO_ERROR_NO_CURRENT_RECORD);
    }
  }
  try {
    rs.GetFieldValue("StationSN");
    ADD_FAILURE();
  } catch (CDaoException* e) {
    EXPECT_EQ(Errno(e), AFX_DAO_ERROR_NO_CURRENT_RECORD);
  }
}

// One step past the last row is allowed and sets IsEOF; a second step throws but keeps the
// position, so MovePrev still lands on the last row. The start mirrors this: MovePrev from the
// first row sets IsBOF, and MoveNext returns to that row.
TEST_F(DaoRecordsetTest, WalkingPastTheEndAndTheStart) {
  CDaoRecordset rs(&m_db);
  rs.Open(dbOpenDynaset, "select * from station where GenreID=1 order by StationSN", 0);
  std::string seen;
  while (!rs.IsEOF()) {
    seen += SN(rs) + " ";
    rs.MoveNext();
  }
  EXPECT_EQ(seen, "SSN001 SSN003 SSN005 SSN007 SSN009 ");
  try {
    rs.MoveNext();
    ADD_FAILURE();
  } catch (CDaoException* e) {
    EXPECT_EQ(Errno(e), AFX_DAO_ERROR_NO_CURRENT_RECORD);
  }
  rs.MovePrev();
  EXPECT_EQ(SN(rs), "SSN009");
  rs.MoveFirst();
  rs.MovePrev();
  EXPECT_TRUE(rs.IsBOF());
  rs.MoveNext();
  EXPECT_EQ(SN(rs), "SSN001");
}

TEST_F(DaoRecordsetTest, AbsolutePositionIsZeroBased) {
  CDaoRecordset rs(&m_db);
  rs.Open(dbOpenDynaset, "select * from station order by StationName desc", 0);
  // The order is descending, so position p holds row 10 - p: position 4 is SSN006. The jumps go
  // both forward and back.
  const struct {
    long pos;
    const char* sn;
  } cases[] = {{0, "SSN010"}, {4, "SSN006"}, {9, "SSN001"}, {2, "SSN008"}};
  for (const auto& c : cases) {
    rs.SetAbsolutePosition(c.pos);
    EXPECT_EQ(SN(rs), c.sn) << c.pos;
    EXPECT_EQ(rs.GetAbsolutePosition(), c.pos);
  }
  // The jump to position 9 reached the last row, so the count is complete without a MoveLast.
  EXPECT_EQ(rs.GetRecordCount(), 10);
  // Valid positions run from 0 to 9; -1 and 10 are the nearest values outside.
  for (long bad : {-1L, 10L, 1000L}) {
    try {
      rs.SetAbsolutePosition(bad);
      ADD_FAILURE() << bad;
    } catch (CDaoException* e) {
      EXPECT_EQ(Errno(e), AFX_DAO_ERROR_INVALID_ARGUMENT);
    }
  }
}

TEST_F(DaoRecordsetTest, MembershipIsFixedAndRowsAreReadAfresh) {
  CDaoRecordset ranked(&m_db);
  ranked.Open(dbOpenDynaset, "select * from station where qualityrank=2", 0);
  // Edited out of the filter while walking: every member is still visited.
  int visited = 0;
  while (!ranked.IsEOF()) {
    // This edit makes the row fail the set's own filter. The members were settled at Open, so
    // MoveNext still finds the next of the three; a set that ran its query again would lose its
    // place.
    ranked.Edit();
    ranked.SetFieldValue("QualityRank", COleVariant(3L));
    ranked.Update();
    ++visited;
    ranked.MoveNext();
  }
  EXPECT_EQ(visited, 3);
  CDaoRecordset check(&m_db);
  // A new set runs the filter anew and finds nothing, which shows that the edits were stored.
  check.Open(dbOpenDynaset, "select * from station where qualityrank=2", 0);
  EXPECT_TRUE(check.IsEOF());

  // A change made elsewhere shows on the next move; a row added elsewhere does not join.
  CDaoRecordset all(&m_db);
  all.Open(dbOpenDynaset, "select * from station order by StationSN", 0);
  m_db.Execute("UPDATE Station SET StationName='Renamed' WHERE StationSN='SSN002'", dbFailOnError);
  // SSN000 would sort before every other row, so if it joined the set both the count and the first
  // row checked at the end would be wrong.
  m_db.Execute("INSERT INTO Station (StationSN, StationName) VALUES ('SSN000', 'First')", dbFailOnError);
  all.MoveNext();
  EXPECT_EQ(all.GetFieldValue("StationName").AsString(), "Renamed");
  // Rows read ahead by the last move still show every change made since, and no rolled-back one.
  m_db.Execute("UPDATE Station SET StationName='Renamed 3' WHERE StationSN='SSN003'", dbFailOnError);
  all.MoveNext();
  EXPECT_EQ(all.GetFieldValue("StationName").AsString(), "Renamed 3");
  // The update covers two rows but only SSN004 is visited before the rollback. SSN005 must then
  // show its old name, even if it was read ahead while the change was still in force.
  m_db.m_pWorkspace->BeginTrans();
  m_db.Execute("UPDATE Station SET StationName='Undone' WHERE StationSN IN ('SSN004', 'SSN005')", dbFailOnError);
  all.MoveNext();
  EXPECT_EQ(all.GetFieldValue("StationName").AsString(), "Undone");
  m_db.m_pWorkspace->Rollback();
  all.MoveNext();
  EXPECT_EQ(all.GetFieldValue("StationName").AsString(), "Name 005");
  all.MoveLast();
  // Still the ten rows of the opening, not eleven.
  EXPECT_EQ(all.GetRecordCount(), 10);
  all.MoveFirst();
  EXPECT_EQ(SN(all), "SSN001");
}

// The set stands on SSN001 when the two rows after it vanish, so a single MoveNext has to pass
// over both.
TEST_F(DaoRecordsetTest, RowsDeletedUnderTheSetAreHolesThatMovesSkip) {
  CDaoRecordset rs(&m_db);
  rs.Open(dbOpenDynaset, "select * from station order by StationSN", 0);
  m_db.Execute("DELETE FROM Station WHERE StationSN IN ('SSN002', 'SSN003')", dbFailOnError);
  rs.MoveNext();
  EXPECT_EQ(SN(rs), "SSN004");
  // Delete does not move on: the position stays on the deleted row, where reads throw until the
  // next move.
  rs.Delete();
  try {
    rs.GetFieldValue("StationSN");
    ADD_FAILURE();
  } catch (CDaoException* e) {
    EXPECT_EQ(Errno(e), AFX_DAO_ERROR_RECORD_DELETED);
  }
  rs.MoveNext();
  EXPECT_EQ(SN(rs), "SSN005");
  rs.MoveLast();
  // Ten members less the two deleted elsewhere and the one deleted through the set.
  EXPECT_EQ(rs.GetRecordCount(), 7);
}

TEST_F(DaoRecordsetTest, FindFirstAndFindNextOnTheFiltersTheProgramUses) {
  CDaoRecordset rs(&m_db);
  rs.Open(dbOpenDynaset, "SELECT * FROM Station", 0);
  // The text comparison ignores case, as it does in a query, and a doubled quote inside the
  // literal stands for one quote.
  EXPECT_TRUE(rs.FindFirst("StationSN = 'ssn007'"));
  EXPECT_EQ(SN(rs), "SSN007");
  EXPECT_FALSE(rs.FindFirst("StationSN = 'O''Missing'"));
  EXPECT_EQ(SN(rs), "SSN007");  // a failed find keeps the current row
  // FindFirst searches from the start of the set, not from the current row: the set stands on
  // SSN007 and the match is SSN002. FindNext goes on after the current row.
  EXPECT_TRUE(rs.FindFirst("GenreID = 0"));
  EXPECT_EQ(SN(rs), "SSN002");
  EXPECT_TRUE(rs.FindNext("GenreID = 0"));
  EXPECT_EQ(SN(rs), "SSN004");
  EXPECT_TRUE(rs.FindLast("GenreID = 0"));
  EXPECT_EQ(SN(rs), "SSN010");
  // The set already stands on the last match, SSN010, so nothing follows it.
  EXPECT_FALSE(rs.FindNext("GenreID = 0"));

  // Rows outside the set are not found, rows added through it are.
  CDaoRecordset some(&m_db);
  some.Open(dbOpenDynaset, "select * from station where GenreID=1", 0);
  EXPECT_FALSE(some.FindFirst("StationSN = 'SSN002'"));
  // The new row has GenreID 7 and fails the set's filter, yet it becomes a member because it was
  // added through the set.
  some.AddNew();
  some.SetFieldValue("StationSN", "SSN'X");
  some.SetFieldValue("GenreID", COleVariant(7L));
  some.Update();
  EXPECT_TRUE(some.FindFirst("StationSN = 'ssn''x'"));
  EXPECT_EQ(some.GetFieldValue("GenreID").lVal, 7);
  some.MoveLast();
  // Five rows with GenreID 1 and the one added.
  EXPECT_EQ(some.GetRecordCount(), 6);
}

TEST_F(DaoRecordsetTest, FieldValuesByName) {
  // The rows are written by path and not through m_db, before the recordset is opened.
  qvtest::RunOnDatabase(m_path, {"INSERT INTO Banner (BannerTargetSN, ZoneID, Refresh) VALUES ('BT001', 4, -1)",
                                 "INSERT INTO Banner (BannerTargetSN, ZoneID, Refresh) VALUES ('BT002', 0, 0)"});
  CDaoRecordset rs(&m_db);
  rs.Open(dbOpenDynaset, "SELECT * FROM [Banner]", 0);
  // Column names match without regard to case, and square brackets around them are optional.
  COleVariant zone = rs.GetFieldValue("zoneid");
  EXPECT_EQ(zone.vt, VT_I4);
  EXPECT_EQ(zone.lVal, 4);
  COleVariant refresh = rs.GetFieldValue("[Refresh]");
  EXPECT_EQ(refresh.vt, VT_BOOL);
  // True is -1 in a variant boolean, so code must not compare it with 1.
  EXPECT_EQ(refresh.boolVal, -1);
  EXPECT_EQ(rs.GetFieldValue("BannerTargetSN").vt, VT_BSTR);
  // The insert named no BannerURL, and a column without a value reads as a null variant, not as an
  // empty string.
  EXPECT_EQ(rs.GetFieldValue("BannerURL").vt, VT_NULL);
  rs.MoveNext();
  EXPECT_EQ(rs.GetFieldValue("Refresh").boolVal, 0);
  // Written through a variant: true is stored as -1.
  rs.Edit();
  rs.SetFieldValue("Refresh", COleVariant(1L, VT_BOOL));
  rs.Update();
  EXPECT_EQ(rs.GetFieldValue("Refresh").boolVal, -1);
  try {
    rs.GetFieldValue("NoSuchColumn");
    ADD_FAILURE();
  } catch (CDaoException* e) {
    EXPECT_EQ(Errno(e), AFX_DAO_ERROR_FIELD_NOT_FOUND);
  }
  // The update above ended the edit, so a further write needs an Edit or AddNew of its own.
  try {
    rs.SetFieldValue("ZoneID", COleVariant(1L));
    ADD_FAILURE() << "SetFieldValue without Edit";
  } catch (CDaoException* e) {
    EXPECT_EQ(Errno(e), AFX_DAO_ERROR_UPDATE_WITHOUT_EDIT);
  }
}

TEST_F(DaoRecordsetTest, FieldExchangeOnMovesAndUpdates) {
  CTestBannerSet set(&m_db);
  set.Open(dbOpenDynaset, "SELECT * FROM Banner", 0);
  EXPECT_TRUE(set.IsEOF());
  // AddNew comes before the members are assigned, and Update then stores those that were given a
  // value.
  set.AddNew();
  set.m_BannerTargetSN = "BT011";
  set.m_ZoneID = 0;  // a zero is a value, not "unset"
  set.m_BannerURL = "http://127.0.0.1/update";
  set.m_Refresh = TRUE;
  set.Update();
  // Moves to the new row, so that the members checked next are loaded from the table and are not
  // just what was assigned above.
  set.MoveFirst();
  EXPECT_EQ(set.m_BannerTargetSN, "BT011");
  EXPECT_EQ(set.GetFieldValue("ZoneID").vt, VT_I4);
  EXPECT_EQ(set.GetFieldValue("Frequency").vt, VT_NULL);  // left unset by AddNew
  // The column is null but the member reads 0, so the member alone cannot tell a null from a
  // stored zero; GetFieldValue can.
  EXPECT_EQ(set.m_Frequency, 0);
  EXPECT_EQ(set.GetFieldValue("Refresh").boolVal, -1);

  // Only what changed is written: a change made elsewhere to another column survives.
  CDaoRecordset other(&m_db);
  other.Open(dbOpenDynaset, "SELECT * FROM Banner", 0);
  // Both sets have an edit open on the same row, and the other one is stored first. This set then
  // writes ZoneID alone, and its members are read again after Update, which is how m_BannerName
  // comes to show the other set's value.
  set.Edit();
  other.Edit();
  other.SetFieldValue("BannerName", "named elsewhere");
  other.Update();
  set.m_ZoneID = 9;
  set.Update();
  EXPECT_EQ(set.m_BannerName, "named elsewhere");
  EXPECT_EQ(set.m_ZoneID, 9);

  CTestHistorySet history(&m_db);
  history.Open(dbOpenDynaset, "select  *  from history", 0);
  // Two rows are added because the second ID shows that the numbering goes on: m_ID is not
  // assigned here and must come back as 2.
  for (int i = 0; i < 2; ++i) {
    history.AddNew();
    history.m_StationSN = "SSN001";
    history.m_StartTime = COleDateTime(2026, 12, 15, 10, 30, 0);
    history.Update();
  }
  history.MoveLast();
  EXPECT_EQ(history.m_ID, 2);  // numbered by the engine
  EXPECT_EQ(history.m_StartTime.GetHour(), 10);
  EXPECT_EQ(history.m_StartTime.GetMinute(), 30);
}

// Closing a database closes the recordsets opened on it but leaves the objects usable: once m_db
// is open again, the same recordset can be opened again.
TEST_F(DaoRecordsetTest, ClosingTheDatabaseClosesItsRecordsets) {
  CDaoRecordset a(&m_db), b(&m_db);
  a.Open(dbOpenDynaset, "select * from station", 0);
  b.Open(dbOpenDynaset, "select * from genre", 0);
  m_db.Close();
  EXPECT_FALSE(a.IsOpen());
  EXPECT_FALSE(b.IsOpen());
  m_db.Open(m_path.c_str(), FALSE, FALSE, (CString(";PWD=") + qvtest::kFixturePassword));
  a.Open(dbOpenDynaset, "select * from station", 0);
  // Ends DAO as a whole, which has to close the open database along with its recordset.
  AfxDaoTerm();
  EXPECT_FALSE(a.IsOpen());
  EXPECT_FALSE(m_db.IsOpen());
}

}  // namespace
