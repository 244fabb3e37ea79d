// A kept action statement: translated once, run again and again with new values, each value
// bound (never read as SQL), inside and outside transactions.
#include <gtest/gtest.h>

#include <string>

#include "dao/Dao.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"

namespace {

using DaoQueryDefTest = qvtest::DataRootTest;

// The password goes in as a ";PWD=" connect string, so it has to be the one the fixture database
// was made with.
CString Connect() { return CString(";PWD=") + qvtest::kFixturePassword; }

// Reads the table through a recordset of its own, in key order, so the result shows what the
// database holds and not what a definition reports. A row comes out as "SSN1=One;".
std::string Names(CDaoDatabase& db) {
  std::string out;
  CDaoRecordset rs(&db);
  rs.Open(dbOpenDynaset, "SELECT * FROM Station ORDER BY StationSN", 0);
  for (; !rs.IsEOF(); rs.MoveNext()) {
    // The type is tested before the text is read, because a null name carries no string; it is
    // spelled NULL in the result.
    COleVariant name = rs.GetFieldValue("StationName");
    out += std::string(rs.GetFieldValue("StationSN").bstrVal) + "=" +
           (name.vt == VT_NULL ? std::string("NULL") : std::string(name.bstrVal)) + ";";
  }
  return out;
}

TEST_F(DaoQueryDefTest, RunsAgainWithTheValuesSetSince) {
  const std::string path = Root() + "/querydef.db";
  qvtest::MakeFixtureDatabase(path, {"INSERT INTO Station (StationSN, StationName) VALUES ('SSN1', 'One')"});
  CDaoDatabase db;
  db.Open(path.c_str(), FALSE, FALSE, Connect());
  CDaoQueryDef update(&db), insert(&db);
  // The literal 'Locked' sits beside two placeholders and must not be counted as a parameter.
  // Parameters are numbered from 0 in the order of the question marks: 0 is the new name, 1 the
  // key.
  update.Create(nullptr, "UPDATE Station SET StationName = ? WHERE StationSN = ? AND StationName <> 'Locked'");
  insert.Create(nullptr, "INSERT INTO Station (StationSN, StationName) VALUES (?, ?)");
  EXPECT_EQ(update.GetParameterCount(), 2);
  EXPECT_EQ(insert.GetParameterCount(), 2);

  const struct {
    const char* sn;
    const char* name;  // NULL: no value
    long affected;     // by the update; 0 inserts the row
  } rows[] = {
      {"ssn1", "Renamed", 1},                           // the key compares without regard to case
      {"SSN2", "Two'; DELETE FROM Station; --", 0},     // a value is only ever a value
      {"SSN3", nullptr, 0},
      {"SSN2", "Two again", 1},
  };
  // Both definitions run inside this one transaction and see each other's uncommitted work: the
  // last row updates the SSN2 that the second row inserted.
  db.m_pWorkspace->BeginTrans();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.sn);
    if (r.name)
      update.SetParamValue(0, COleVariant(r.name));
    else
      update.SetParamValueNull(0);
    update.SetParamValue(1, COleVariant(r.sn));
    update.Execute();
    EXPECT_EQ(update.GetRecordsAffected(), r.affected);
    // No row was updated, so the key is new and the same values go in through the other
    // definition, where the key is parameter 0 and the name parameter 1.
    if (r.affected == 0) {
      insert.SetParamValue(0, COleVariant(r.sn));
      if (r.name)
        insert.SetParamValue(1, COleVariant(r.name));
      else
        insert.SetParamValueNull(1);
      insert.Execute();
      EXPECT_EQ(insert.GetRecordsAffected(), 1);
    }
  }
  db.m_pWorkspace->CommitTrans();
  EXPECT_EQ(Names(db), "SSN1=Renamed;SSN2=Two again;SSN3=NULL;");

  // Rolled back with its transaction like any statement.
  db.m_pWorkspace->BeginTrans();
  // Only the key is set here; parameter 1 was last set to null, for SSN3.
  insert.SetParamValue(0, COleVariant("SSN4"));
  insert.Execute();
  db.m_pWorkspace->Rollback();
  EXPECT_EQ(Names(db), "SSN1=Renamed;SSN2=Two again;SSN3=NULL;");

  // A failing run throws and the definition stays usable.
  insert.SetParamValue(0, COleVariant("SSN1"));
  bool threw = false;
  try {
    insert.Execute();
  } catch (CDaoException* e) {
    threw = true;
    // The exception is caught by pointer, so the handler has to free it.
    e->Delete();
  }
  EXPECT_TRUE(threw) << "the key exists";
  insert.SetParamValue(0, COleVariant("SSN5"));
  insert.SetParamValue(1, COleVariant("Five"));
  insert.Execute();
  // SSN4 is absent because of the rollback, and the refused insert left the row SSN1 as it was.
  EXPECT_EQ(Names(db), "SSN1=Renamed;SSN2=Two again;SSN3=NULL;SSN5=Five;");
  db.Close();
}

// Create must throw and leave the definition closed for a query that returns rows, for a
// definition with a name, for LIKE against a parameter and for an unclosed literal.
TEST_F(DaoQueryDefTest, RefusesWhatItCannotKeep) {
  const std::string path = Root() + "/refusals.db";
  qvtest::MakeFixtureDatabase(path);
  CDaoDatabase db;
  db.Open(path.c_str(), FALSE, FALSE, Connect());
  const struct {
    const char* name;
    const char* sql;
  } refused[] = {
      {nullptr, "SELECT * FROM Station"},
      {"Stored", "DELETE FROM Station"},
      {nullptr, "DELETE FROM Station WHERE StationName LIKE ?"},
      {nullptr, "UPDATE Station SET 'unclosed"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.sql);
    // A new definition for each case, so that IsOpen tells of this Create alone.
    CDaoQueryDef q(&db);
    bool threw = false;
    try {
      q.Create(r.name, r.sql);
    } catch (CDaoException* e) {
      threw = true;
      e->Delete();
    }
    EXPECT_TRUE(threw);
    EXPECT_FALSE(q.IsOpen());
  }
  CDaoQueryDef q(&db);
  q.Create(nullptr, "DELETE FROM Station WHERE StationSN = ?");
  // With one parameter the sole valid index is 0; these two lie just outside on either side.
  for (int index : {-1, 1}) {
    bool threw = false;
    try {
      q.SetParamValue(index, COleVariant("x"));
    } catch (CDaoException* e) {
      threw = true;
      e->Delete();
    }
    EXPECT_TRUE(threw) << index;
  }
  // The definition outlives the connection it was created on, and running it then has to end in a
  // CDaoException.
  db.Close();
  bool threw = false;
  try {
    q.Execute();
  } catch (CDaoException* e) {
    threw = true;
    e->Delete();
  }
  EXPECT_TRUE(threw) << "the database is closed";
}

}  // namespace
