/*
 * Builds a small station database for the editing tests and reads it back as plain text. SetUp
 * creates the database from a fixed list of INSERT statements and then loads a manager on it,
 * which the tests share with their dialogs. Rows and Row query through that same manager, so it
 * has to exist whenever they are called. A test that gives it up in between must call
 * ReopenDatabase before querying again.
 */
#include "shell/StationEditingTestSupport.h"

#include "helpers/FixtureDatabase.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"

namespace qvtest {

// Lookup rows are inserted out of key order, so a list that relied on insertion order would begin
// with QuickTime or United Kingdom. The three stations differ on purpose-built points: SSN100 is
// not user defined, USSN00007 has different short and long addresses, and the third has quotes in
// its SN, doubled here as SQL requires.
std::vector<std::string> StationEditingRows() {
  return {
      "INSERT INTO PlayerType VALUES ('PT4', 'QuickTime')",
      "INSERT INTO PlayerType VALUES ('PT1', 'RealPlayer')",
      "INSERT INTO PlayerType VALUES ('PT5', 'HTML Page')",
      "INSERT INTO PlayerType VALUES ('PT2', 'WMPPlayer')",
      "INSERT INTO PlayerType VALUES ('PT3', 'FlashPlayer')",
      "INSERT INTO StationType VALUES ('ST0', 'General')",
      "INSERT INTO StationType VALUES ('ST1', 'Online Live TV')",
      "INSERT INTO Country VALUES (5, 'United Kingdom')",
      "INSERT INTO Country VALUES (1, 'United States')",
      "INSERT INTO Country VALUES (36, 'China')",
      "INSERT INTO Genre VALUES (0, 'General')",
      "INSERT INTO Genre VALUES (3, 'Music')",
      "INSERT INTO Genre VALUES (5, 'Sports')",
      "INSERT INTO Language VALUES (5, 'French')",
      "INSERT INTO Language VALUES (1, 'English')",
      "INSERT INTO UpdateDB VALUES (1800)",
      "INSERT INTO VideoSearchLink VALUES ('Site', 'http://127.0.0.1/search?q=')",
      "INSERT INTO Banner VALUES ('BT018', 2, 'HelpFiles/mainpage.html', 'Main', -1, -1)",
      "INSERT INTO Station (StationSN, CategorySN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, CountryID, "
      "StationName, WebURL, StreamURL, City, State, Bandwidth, QualityRank, UserComments, IsUserDefined, IsDeleted, "
      "DeleteAt, LongStreamURL, StatusCode, RetryCount) VALUES ('SSN100', 'CSN0002', 3, 'ST1', 'PT2', 5, 5, "
      "'Catalogue One', 'http://web.example/one', 'mms://stream.example/one', 'Leeds', 'Yorkshire', 300, 3, '', 0, "
      "0, '', '', 0, 0)",
      "INSERT INTO Station (StationSN, CategorySN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, CountryID, "
      "StationName, WebURL, StreamURL, City, State, Bandwidth, QualityRank, UserComments, IsUserDefined, IsDeleted, "
      "DeleteAt, LongStreamURL, StatusCode, RetryCount) VALUES ('USSN00007', 'CSN0001', 5, 'ST0', 'PT3', 1, 36, "
      "'My Own', 'http://web.example/own', 'http://stream.example/short', 'Beijing', '', 0, 9, 'mine', 1, 0, '', "
      "'http://stream.example/own.flv', 0, 0)",
      "INSERT INTO Station (StationSN, CategorySN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, CountryID, "
      "StationName, WebURL, StreamURL, City, State, Bandwidth, QualityRank, UserComments, IsUserDefined, IsDeleted, "
      "DeleteAt, LongStreamURL, StatusCode, RetryCount) VALUES ('x'' or StationSN<>''', 'CSN0002', 3, 'ST1', 'PT2', "
      "1, 1, 'Quoted Key', 'http://web.example/q', 'rtsp://stream.example/q', '', '', 0, 3, '', 1, 0, '', '', 0, 0)",
  };
}

// The database must be in place before the manager is made, because LoadAllLookups reads the
// tables straight away.
void StationDatabaseTest::SetUp() {
  DatabasePartsTest::SetUp();
  ResetUiState();
  ModalAnswers::Reset();
  MakeFixtureDatabase(CommonDatabasePath(), StationEditingRows());
  SetDbPath("");
  manager = std::make_unique<CClientDBManager>(nullptr);
  manager->LoadAllLookups();
}

// Releases the manager first, while the database it works on is still there, and leaves the base
// class until last.
void StationDatabaseTest::TearDown() {
  manager.reset();
  ModalAnswers::Reset();
  DatabasePartsTest::TearDown();
}

void StationDatabaseTest::ReopenDatabase() {
  // The explicit reset matters: assignment alone would build the new manager while the old one
  // still existed.
  manager.reset();
  manager = std::make_unique<CClientDBManager>(nullptr);
  manager->LoadAllLookups();
}

// Returns one string per record. A failure is reported to the running test and not thrown, so the
// caller goes on with whatever was read up to then.
std::vector<std::string> StationDatabaseTest::Rows(const char* sql) {
  std::vector<std::string> rows;
  if (!manager->m_pDatabase->EnsureOpen()) {
    ADD_FAILURE() << "the database does not open";
    return rows;
  }
  CDaoRecordset rs(manager->m_pDatabase);
  try {
    rs.Open(dbOpenDynaset, sql);
    for (; !rs.IsEOF(); rs.MoveNext()) {
      std::string row;
      // An empty field still gets its separator, so a, nothing and b become a||b and the columns
      // keep their places.
      for (short i = 0; i < rs.GetFieldCount(); ++i) row += (i ? "|" : "") + rs.GetFieldValue(i).AsString().str();
      rows.push_back(row);
    }
    rs.Close();
  } catch (CException* e) {
    char text[512] = {0};
    e->GetErrorMessage(text, sizeof text);
    // An MFC exception caught by pointer has to be deleted by its catcher, here after its message
    // has been copied into text.
    e->Delete();
    ADD_FAILURE() << sql << ": " << text;
  }
  return rows;
}

std::string StationDatabaseTest::Row(const char* sql) {
  std::vector<std::string> rows = Rows(sql);
  // Any count other than one yields a text such as <0 rows>, so a comparison fails with a readable
  // reason instead of an index out of range.
  return rows.size() == 1 ? rows[0] : "<" + std::to_string(rows.size()) + " rows>";
}

}  // namespace qvtest
