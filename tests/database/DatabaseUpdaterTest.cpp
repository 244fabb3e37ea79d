// The table updates against the loopback update server: the request, the answer's rows and
// versions, the merge rules, every bad answer or refused row changing nothing it should not, and
// an update cancelled from another thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/BannerRecordSet.h"
#include "database/CategoryRecordset.h"
#include "database/ClientDBManager.h"
#include "database/DatabaseTestSupport.h"
#include "database/DatabaseUpdater.h"
#include "database/StationRecordset.h"
#include "database/UpdateDBRecordSet.h"
#include "foundation/Constants.h"
#include "helpers/FixtureDatabase.h"
#include "helpers/UpdateServer.h"
#include "inet/WinInet.h"

namespace {

using qvtest::StationRow;
using qvtest::StationUpdate;
using qvtest::UpdateTable;

// Every column of a station in one line, so that a whole row compares at once.
std::string Describe(const CStationRecord& r) {
  // Texts go in as they are and numbers in decimal, joined by a bar, so one string comparison
  // covers the whole row. Stations and Described both go through here, so the order of the columns
  // is free. A column added to the table must be added here, in InsertStatement and in Stations,
  // or a wrong value in it would pass unnoticed.
  return std::string(r.StationSN) + "|" + r.CategorySN.str() + "|" + std::to_string(r.GenreID) + "|" +
         r.StationTypeSN.str() + "|" + r.PlayerTypeSN.str() + "|" + std::to_string(r.LanguageID) + "|" +
         std::to_string(r.CountryID) + "|" + r.StationName.str() + "|" + r.WebURL.str() + "|" + r.StreamURL.str() +
         "|" + r.City.str() + "|" + r.State.str() + "|" + std::to_string(r.Bandwidth) + "|" +
         std::to_string(r.QualityRank) + "|" + r.UserComments.str() + "|" + std::to_string(r.IsUserDefined) + "|" +
         std::to_string(r.IsDeleted) + "|" + r.DeleteAt.str() + "|" + r.LongStreamURL.str() + "|" +
         std::to_string(r.RetryCount) + "|" + std::to_string(r.StatusCode);
}

// The statement names its columns, so it does not depend on their order in the table, but the
// values below must follow the order of the names exactly. Two numbers swapped would still be
// valid SQL and would only show as a puzzling difference in a later comparison.
std::string InsertStatement(const CStationRecord& r) {
  // The surrounding text has no quotes of its own: the literal this returns brings them. Numbers
  // are appended bare, so a text column added without q would break the statement.
  auto q = [](const CString& s) { return std::string(AfxDaoTextLiteral(s)); };
  return "INSERT INTO Station (StationSN, CategorySN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, CountryID, "
         "StationName, WebURL, StreamURL, City, State, Bandwidth, QualityRank, UserComments, IsUserDefined, "
         "IsDeleted, DeleteAt, LongStreamURL, RetryCount, StatusCode) VALUES (" +
         q(r.StationSN) + ", " + q(r.CategorySN) + ", " + std::to_string(r.GenreID) + ", " + q(r.StationTypeSN) +
         ", " + q(r.PlayerTypeSN) + ", " + std::to_string(r.LanguageID) + ", " + std::to_string(r.CountryID) + ", " +
         q(r.StationName) + ", " + q(r.WebURL) + ", " + q(r.StreamURL) + ", " + q(r.City) + ", " + q(r.State) +
         ", " + std::to_string(r.Bandwidth) + ", " + std::to_string(r.QualityRank) + ", " + q(r.UserComments) +
         ", " + std::to_string(r.IsUserDefined) + ", " + std::to_string(r.IsDeleted) + ", " + q(r.DeleteAt) + ", " +
         q(r.LongStreamURL) + ", " + std::to_string(r.RetryCount) + ", " + std::to_string(r.StatusCode) + ")";
}

// The record is taken by value, so the caller's row is left alone and the changed copy can
// initialise a const.
CStationRecord WithWeb(CStationRecord r, const char* web) {
  r.WebURL = web;
  return r;
}

// What makes a row the user's own here is both the flag and the key the tests pass, which starts
// with USSN where a catalogue key starts with SSN. The merge tests expect such a row to come out
// unchanged.
CStationRecord UserChannel(const char* sn) {
  CStationRecord r = StationRow(sn, "My own channel");
  r.IsUserDefined = 1;
  r.CategorySN = "CSN0001";
  return r;
}

// Each test gets a new object of this class, and with it its own loopback server. The usual order
// in a test is MakeDatabase, then an answer set on the server, then a manager on the file, then an
// updater on the manager, then UpdateStations.
class DatabaseUpdaterTest : public qvtest::DatabasePartsTest {
 protected:
  // The update server address is set through a free function and so outlives a test. Some tests
  // point it at a server that ends with them, so it is put back to the default before the base
  // class cleans up.
  void TearDown() override {
    SetUpdateServerAddress(GetUpdateConnectorLocation());
    qvtest::DatabasePartsTest::TearDown();
  }
  // A database with these stations, a Banner row BT011, UpdateDB 1800 and Station version 10.
  void MakeDatabase(const std::vector<CStationRecord>& stations, bool withVersionRows = true) {
    std::vector<std::string> rows = {"INSERT INTO UpdateDB VALUES (1800)",
                                     "INSERT INTO Banner VALUES ('BT016', 0, 'http://127.0.0.1/report', 'Report', 5, 0)"};
    // Without these rows GetTableVersion gives -1, which is how the tests get a local copy that
    // has no version yet.
    if (withVersionRows) {
      // The first number is the table id that GetTableVersion takes and the second the version:
      // Station is table 2 at version 10, Banner is table 9 at version 4. The tests send these as
      // the local versions "10" and "4".
      rows.push_back("INSERT INTO TableVersions VALUES (2, 10, 2, 'Station', '2026-12-01')");
      rows.push_back("INSERT INTO TableVersions VALUES (9, 4, 9, 'Banner', '2026-12-01')");
    }
    for (const CStationRecord& r : stations) rows.push_back(InsertStatement(r));
    qvtest::MakeFixtureDatabase(CommonDatabasePath(), rows);
    SetDbPath("");
  }

  // Reads the table back through the program's own recordset and not by direct SQL, so the
  // comparison also covers how the columns are bound. The result is keyed by station SN, so the
  // order in which the rows come does not matter.
  std::map<std::string, std::string> Stations(CClientDBManager& manager) {
    std::map<std::string, std::string> out;
    std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(2, "SELECT * FROM Station"));
    EXPECT_NE(set, nullptr);
    // EXPECT_NE lets the function go on after a failure, so the null set has to be left here
    // before it is used. The empty map then fails the caller's comparison as well.
    if (!set) return out;
    auto* s = static_cast<CStationRecordset*>(set.get());
    for (; !s->IsEOF(); s->MoveNext()) {
      // The recordset's members and the record's are two separate sets of fields, so each is
      // copied by hand to let Describe serve both. A field forgotten here would keep the new
      // record's initial value and differ from the expected row.
      CStationRecord r;
      r.StationSN = s->m_StationSN;
      r.CategorySN = s->m_CategorySN;
      r.GenreID = s->m_GenreID;
      r.StationTypeSN = s->m_StationTypeSN;
      r.PlayerTypeSN = s->m_PlayerTypeSN;
      r.LanguageID = s->m_LanguageID;
      r.CountryID = s->m_CountryID;
      r.StationName = s->m_StationName;
      r.WebURL = s->m_WebURL;
      r.StreamURL = s->m_StreamURL;
      r.City = s->m_City;
      r.State = s->m_State;
      r.Bandwidth = s->m_Bandwidth;
      r.QualityRank = s->m_QualityRank;
      r.UserComments = s->m_UserComments;
      r.IsUserDefined = s->m_IsUserDefined;
      r.IsDeleted = s->m_IsDeleted;
      r.DeleteAt = s->m_DeleteAt;
      r.LongStreamURL = s->m_LongStreamURL;
      r.RetryCount = s->m_RetryCount;
      r.StatusCode = s->m_StatusCode;
      // The key is taken as stored, with its case, so a merge that rewrote SSN1 as ssn1 would show
      // as a missing and an extra station.
      out[r.StationSN.str()] = Describe(r);
    }
    return out;
  }

  // The expected side of a comparison with Stations: the same keys and the same line for each row.
  // The order of the list passed in has no effect, as both sides are sorted by the map.
  static std::map<std::string, std::string> Described(const std::vector<CStationRecord>& rows) {
    std::map<std::string, std::string> out;
    for (const CStationRecord& r : rows) out[r.StationSN.str()] = Describe(r);
    return out;
  }

  // A missing set or an empty table gives -99, a value no test stores, so it cannot be taken for a
  // stored interval, not even for 0.
  long UpdateDBFreq(CClientDBManager& manager) {
    std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(16, "SELECT * FROM UpdateDB"));
    return set && !set->IsEOF() ? static_cast<CUpdateDBRecordSet*>(set.get())->m_AutoUpdateFreq : -99;
  }

  // A fetch of the Station table as the owners run it, then the merge and the version.
  struct Outcome {
    BOOL fetched, applied, saved;
  };
  // All three steps run even when the fetch fails. That is intended: the tests for bad answers
  // check that the merge and the saving of the version also return FALSE then, and an early return
  // here would hide that.
  Outcome UpdateStations(CDatabaseUpdater& updater, long localVersion) {
    // Reset clears what the previous update left, so one updater can be used for several rounds.
    // It does not lift a cancel: that needs ResetCancel, as the cancel test shows.
    updater.Reset();
    updater.ResetDocument();
    Outcome o{};
    // The local version travels as text in versionSN, and -1 is passed when there is no version
    // row. The answer's rows wait in the updater's lists until the merge on the next line.
    o.fetched = updater.FetchStationUpdates(m_server.ConnectorUrl().c_str(), "", std::to_string(localVersion).c_str());
    o.applied = updater.ApplyStationUpdates();
    o.saved = updater.SaveStationVersion();
    return o;
  }

  // As a member it outlives the managers and updaters, which are locals of the test bodies, so it
  // is still there when they are destroyed.
  qvtest::UpdateServer m_server;
};

TEST_F(DatabaseUpdaterTest, TheRequestNamesTableAndVersionWithEveryValueEncoded) {
  const std::string connector = m_server.ConnectorUrl();
  const std::string location = m_server.HostAndPort() + "/standalone/connection/DatabaseUpdateConnector.php";
  // Sets the address used when a fetch names none. It has no scheme, which the first case and the
  // two fetches at the end rely on.
  SetUpdateServerAddress(location.c_str());
  const struct {
    std::string address, guid, version;
    const char* table;
    std::string expected;
  } cases[] = {
      {"", "", "-1", "Station", "http://" + location + "?GUID=&versionSN=-1&tableName=Station"},
      {connector, "", "12", "BannerTarget", connector + "?GUID=&versionSN=12&tableName=BannerTarget"},
      {location, "", "3", "Station", "http://" + location + "?GUID=&versionSN=3&tableName=Station"},
      {connector, "a b&c=d", "7#x", "Station", connector + "?GUID=a%20b%26c%3Dd&versionSN=7%23x&tableName=Station"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(CDatabaseUpdater::BuildRequestUrl(c.address.c_str(), c.guid.c_str(), c.version.c_str(), c.table),
                 c.expected.c_str());
  }
  // The server sees exactly that.
  CDatabaseUpdater updater;
  // No database is needed: the updater has no manager and just the requests are looked at. What
  // the fetches return is ignored, and the server keeps the requests in the order they came.
  updater.FetchStationUpdates("", "", "-1");
  updater.FetchBannerTargetUpdates("", "", "4");
  const auto requests = m_server.ConnectorRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/standalone/connection/DatabaseUpdateConnector.php?GUID=&versionSN=-1&tableName=Station");
  EXPECT_EQ(requests[1].target,
            "/standalone/connection/DatabaseUpdateConnector.php?GUID=&versionSN=4&tableName=BannerTarget");
}

// The local rows each stand for one rule: a web page the merge must keep, one it must replace, a
// row to be marked deleted, a row the answer leaves out and a channel of the user's own.
TEST_F(DatabaseUpdaterTest, NewChangedAndDeletedRowsMergeWithTheirVersion) {
  const CStationRecord kept = WithWeb(StationRow("SSN1", "Kept web page"), "http://local/kept");
  const CStationRecord replaced = WithWeb(StationRow("SSN2", "Replaced web page"), "http://local/replaced");
  const CStationRecord deleted = StationRow("SSN3", "Going away");
  const CStationRecord untouched = StationRow("SSN9", "Not in the answer");
  const CStationRecord user = UserChannel("USSN1");
  MakeDatabase({kept, replaced, deleted, untouched, user});

  UpdateTable t;
  t.version = 12;
  t.autoUpdateFreq = 7200;
  CStationRecord keptNew = StationRow("ssn1", "Kept, renamed");  // keys compare without regard to case
  keptNew.WebURL = "http://server/kept";
  CStationRecord replacedNew = StationRow("SSN2", "Replaced, renamed");
  CStationRecord deletedNew = deleted;
  deletedNew.IsDeleted = 1;
  deletedNew.StreamURL = "mms://127.0.0.1/gone";
  // The second member is the ModifyType. Type 0 inserts or updates and keeps the web page the
  // local row has; type 1 only updates, takes the answer's web page and adds no unknown station;
  // type 2 is passed over. A row without a type is treated like type 0.
  t.stations = {{keptNew, 0, {}},
                {replacedNew, 1, {}},
                {deletedNew, std::nullopt, {}},              // no ModifyType: insert or update
                {StationRow("SSN4", "Brand new"), 0, {}},
                {StationRow("SSN5", "Update only, unknown"), 1, {}},
                {StationRow("SSN6", "Ignored"), 2, {}},
                {StationRow("SSN4", "Brand new, twice"), 0, {}}};  // a second row for one key updates it
  std::string body = qvtest::UpdateDocument(t);
  // An Update without a Station element is skipped, and the names may be written in any case.
  body.replace(body.find("<Update>"), 8, "<Update><Other/></Update><UPDATE>");
  // The search for the closing tag starts at the <UPDATE> just written. From the start of the body
  // it would find the </Update> of the inserted element and leave the two elements badly nested.
  // The lengths 8 and 9 are those of "<Update>" and "</Update>".
  body.replace(body.find("</Update>", body.find("<UPDATE>")), 9, "</UPDATE>");
  m_server.SetRawAnswer("Station", body);

  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  const Outcome o = UpdateStations(updater, 10);
  EXPECT_TRUE(o.fetched);
  EXPECT_TRUE(o.applied);
  EXPECT_TRUE(o.saved);
  EXPECT_EQ(updater.m_lStationVersion, 12);
  EXPECT_EQ(updater.m_lUpdateInterval, 7200);
  // Four rows are of the insert-or-update kind: ssn1, SSN3 without a type, and SSN4 twice. The two
  // in the other list are SSN2 and SSN5; SSN6 with type 2 is in neither.
  EXPECT_EQ(updater.m_StationList0.GetCount(), 4);
  EXPECT_EQ(updater.m_StationList1.GetCount(), 2);

  CStationRecord keptWant = keptNew;
  // The row sent as ssn1 updates SSN1, and the key keeps the case it has in the file. Name and the
  // other columns come from the answer, while the web page stays the local one.
  keptWant.StationSN = "SSN1";
  keptWant.WebURL = "http://local/kept";
  CStationRecord brandNew = StationRow("SSN4", "Brand new, twice");
  // SSN5 and SSN6 are missing from the expected rows on purpose: one was an update of a station
  // that does not exist, the other had a type that is not merged. The second SSN4 row gives the
  // name.
  EXPECT_EQ(Stations(manager), Described({keptWant, replacedNew, deletedNew, brandNew, untouched, user}));
  EXPECT_EQ(manager.GetTableVersion(2), 12);
  EXPECT_EQ(manager.GetTableVersion(9), 4) << "only the merged table's version moves";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DatabaseUpdaterTest, VersionsAreStoredAndAMissingVersionRowIsAdded) {
  // The third case is an answer without a version. It counts as version 0 and is still a good
  // answer, so its row is merged and 0 replaces the stored 10.
  const struct {
    bool versionRows;
    std::optional<long> answerVersion;
    long localBefore, storedAfter, fetched;
  } cases[] = {
      {true, 12, 10, 12, 12},
      {false, 12, -1, 12, 12},  // no row yet: it is added, so the next cycle asks from 12
      {true, std::nullopt, 10, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.versionRows);
    MakeDatabase({}, c.versionRows);
    UpdateTable t;
    t.version = c.answerVersion;
    t.stations = {{StationRow("SSN7", "Seven"), 0, {}}};
    m_server.SetTable("Station", t);
    {
      // The block ends the manager and the updater before the file is removed below, so the next
      // round starts with a new file and a new manager.
      CClientDBManager manager(nullptr);
      EXPECT_EQ(manager.GetTableVersion(2), c.localBefore);
      CDatabaseUpdater updater(&manager);
      // A new updater starts at 1 and the fetch then sets the answer's version. A failed fetch
      // leaves 0, so the three states can be told apart.
      EXPECT_EQ(updater.m_lStationVersion, 1);
      const Outcome o = UpdateStations(updater, c.localBefore);
      EXPECT_TRUE(o.fetched && o.applied && o.saved);
      EXPECT_EQ(updater.m_lStationVersion, c.fetched);
      EXPECT_EQ(manager.GetTableVersion(2), c.storedAfter);
    }
    std::remove(CommonDatabasePath().c_str());
  }
}

TEST_F(DatabaseUpdaterTest, TheIntervalComesFromTheAnswer) {
  MakeDatabase({});
  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  // The value before any answer. The test then follows the interval through a good answer, a
  // failed fetch, an answer without the attribute, and a round with no answer at all.
  EXPECT_EQ(updater.m_lUpdateInterval, 20);
  const std::string url = m_server.ConnectorUrl();

  UpdateTable banner;
  banner.autoUpdateFreq = 5400;
  m_server.SetTable("BannerTarget", banner);
  // The two tables are set apart from each other: BannerTarget answers with 5400 while Station
  // fails, so the second fetch below has an interval to lose.
  m_server.SetFault("Station", qvtest::UpdateFault::ServerError);
  updater.FetchBannerTargetUpdates(url.c_str(), "", "4");
  EXPECT_EQ(updater.m_lUpdateInterval, 5400);
  updater.FetchStationUpdates(url.c_str(), "", "10");
  EXPECT_EQ(updater.m_lUpdateInterval, 5400) << "a failed fetch keeps the interval an answer gave";
  // The return value is FALSE although the interval is stored, as the next line shows. A caller
  // cannot tell success from it; the stored value is what counts.
  EXPECT_FALSE(updater.SaveAutoUpdateFreq());
  EXPECT_EQ(UpdateDBFreq(manager), 5400);

  UpdateTable noInterval;
  noInterval.autoUpdateFreq = std::nullopt;
  m_server.SetTable("Station", noInterval);
  // A fault stays on its table until it is set again, so it must be taken away before the new
  // Station answer can be served.
  m_server.SetFault("Station", qvtest::UpdateFault::None);
  updater.FetchStationUpdates(url.c_str(), "", "10");
  EXPECT_EQ(updater.m_lUpdateInterval, 0) << "an answer without the attribute";

  // After the reset neither fetch brings an interval. Saving must then leave the 5400 in the file
  // and write neither the starting value nor the 0 of the previous answer.
  updater.Reset();
  m_server.SetFault("BannerTarget", qvtest::UpdateFault::ServerError);
  m_server.SetFault("Station", qvtest::UpdateFault::ServerError);
  updater.FetchBannerTargetUpdates(url.c_str(), "", "4");
  updater.FetchStationUpdates(url.c_str(), "", "10");
  updater.SaveAutoUpdateFreq();
  EXPECT_EQ(UpdateDBFreq(manager), 5400) << "no answer, nothing stored";
}

TEST_F(DatabaseUpdaterTest, BadAnswersChangeNothing) {
  const CStationRecord existing = StationRow("SSN1", "Existing");
  MakeDatabase({existing});
  // The good answer would rename SSN1 and add SSN2, so a part of it merged by mistake shows in the
  // station comparison, and its version 30 shows in the version check.
  UpdateTable good;
  good.version = 30;
  good.stations = {{StationRow("SSN1", "Overwritten"), 0, {}}, {StationRow("SSN2", "Added"), 0, {}}};
  // Each failure is paired with the code GetFetchError must give, so the caller can tell a server
  // that answered badly from one that answered late or broke off. A body that came through but
  // cannot be read as an update gives the invalid response code.
  const struct {
    const char* what;
    qvtest::UpdateFault fault;
    const char* raw;  // a body of its own instead of the good answer
    DWORD error;      // what the updater says went wrong
  } cases[] = {
      {"malformed XML", qvtest::UpdateFault::MalformedXml, nullptr, ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"status 500", qvtest::UpdateFault::ServerError, nullptr, ERROR_INTERNET_HTTP_STATUS},
      {"stalled", qvtest::UpdateFault::Stalled, nullptr, ERROR_INTERNET_TIMEOUT},
      {"truncated", qvtest::UpdateFault::Truncated, nullptr, ERROR_INTERNET_CONNECTION_ABORTED},
      {"not XML", qvtest::UpdateFault::None, "Service temporarily unavailable", ERROR_HTTP_INVALID_SERVER_RESPONSE},
      {"empty body", qvtest::UpdateFault::None, "", ERROR_HTTP_INVALID_SERVER_RESPONSE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The choice is made by a null pointer and not by the length of the text, so a case that gives
    // a body of its own gets it whatever its size.
    if (c.raw)
      m_server.SetRawAnswer("Station", c.raw);
    else
      m_server.SetTable("Station", good);
    // Set in each round, also to None, since the fault of the round before would otherwise still
    // apply.
    m_server.SetFault("Station", c.fault);
    CClientDBManager manager(nullptr);
    CDatabaseUpdater updater(&manager);
    updater.m_Document.SetTimeouts(2000, 300, 3000);  // the stalled answer fails soon
    const Outcome o = UpdateStations(updater, 10);
    EXPECT_FALSE(o.fetched);
    EXPECT_FALSE(o.applied);
    EXPECT_FALSE(o.saved);
    // Zero and not the starting value 1: after a failed fetch there is no version that could be
    // saved.
    EXPECT_EQ(updater.m_lStationVersion, 0);
    EXPECT_TRUE(updater.m_StationList0.IsEmpty());
    EXPECT_EQ(Stations(manager), Described({existing}));
    EXPECT_EQ(manager.GetTableVersion(2), 10);
    EXPECT_EQ(updater.GetFetchError(), c.error);
  }
  // Nothing listening, and then an answer: the failure is said, and forgotten at the next reset.
  CClientDBManager manager(nullptr);
  // A new updater, so the short time-outs set in the loop do not apply here, and no earlier
  // failure is carried over.
  CDatabaseUpdater updater(&manager);
  const std::string closed = "http://127.0.0.1:" + std::to_string(qvtest::RefusedPort()) + "/connector";
  EXPECT_FALSE(updater.FetchStationUpdates(closed.c_str(), "", "10"));
  EXPECT_EQ(updater.GetFetchError(), (DWORD)ERROR_INTERNET_CANNOT_CONNECT);
  m_server.SetFault("Station", qvtest::UpdateFault::None);
  m_server.SetTable("Station", good);
  // UpdateStations begins with Reset, and that is what clears the connection error checked above.
  // The good answer then leaves the error at 0.
  EXPECT_TRUE(UpdateStations(updater, 10).fetched);
  EXPECT_EQ(updater.GetFetchError(), 0u);
  EXPECT_TRUE(Boxes().empty());
}

// An update cancelled while its first fetch waits for a stalled server: that fetch ends at
// once (its time-outs are the updater's own, far longer than the wait), the fetch after it
// sends nothing, and the update ends as a failed one. Once the cancel is lifted the next
// update runs as usual.
TEST_F(DatabaseUpdaterTest, ACancelEndsTheFetchInFlightAndTheRestOfTheUpdate) {
  const CStationRecord existing = StationRow("SSN1", "Existing");
  MakeDatabase({existing});
  UpdateTable newer;
  newer.version = 30;
  newer.stations = {{StationRow("SSN1", "Overwritten"), 0, {}}, {StationRow("SSN2", "Added"), 0, {}}};
  m_server.SetTable("Station", newer);
  // Just the banner fetch is stalled. Station has a good, newer answer ready, so if the second
  // fetch fails it is because of the cancel and not because of the server.
  m_server.SetFault("BannerTarget", qvtest::UpdateFault::Stalled);
  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  // The update runs on a thread of its own so that Cancel can come from this one. Both resets are
  // inside the task and come before its first request.
  std::future<std::pair<BOOL, BOOL>> update = std::async(std::launch::async, [&] {
    updater.Reset();
    updater.ResetDocument();
    const BOOL bBanners = updater.FetchBannerTargetUpdates(m_server.ConnectorUrl().c_str(), "", "4");
    const BOOL bStations = updater.FetchStationUpdates(m_server.ConnectorUrl().c_str(), "", "10");
    return std::make_pair(bBanners, bStations);
  });
  // Waiting for the first request makes sure the fetch is in flight and the resets are done before
  // Cancel is called. Cancelled earlier, the test would only show that no fetch starts.
  ASSERT_TRUE(m_server.Http().WaitForRequests(1, std::chrono::seconds(20)));
  updater.Cancel();
  // Only a hang is caught here: the stalled answer never comes.
  const bool ended = update.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // A future from std::async waits for its task when it is destroyed. If the cancel did not work,
  // the ASSERT below would return and hang there, so the server is stopped first to end the fetch.
  if (!ended) m_server.Stop();
  ASSERT_TRUE(ended) << "the cancel did not end the fetch";
  // After get the task has finished, so the updater's members can be read from this thread without
  // a race.
  const std::pair<BOOL, BOOL> fetched = update.get();
  EXPECT_FALSE(fetched.first);
  EXPECT_FALSE(fetched.second);
  EXPECT_EQ(m_server.ConnectorRequests().size(), 1u) << "the Station fetch never went out";
  // Both versions are 0, so the merges and saves below have nothing to work with and the file
  // keeps versions 10 and 4.
  EXPECT_EQ(updater.m_lBannerTargetVersion, 0);
  EXPECT_EQ(updater.m_lStationVersion, 0);
  EXPECT_TRUE(updater.m_StationList0.IsEmpty());
  EXPECT_FALSE(updater.ApplyStationUpdates());
  EXPECT_FALSE(updater.SaveStationVersion());
  EXPECT_FALSE(updater.SaveBannerTargetVersion());
  EXPECT_EQ(Stations(manager), Described({existing}));
  EXPECT_EQ(manager.GetTableVersion(2), 10);
  EXPECT_EQ(manager.GetTableVersion(9), 4);

  // Reset alone keeps the cancel; only ResetCancel lifts it.
  const Outcome stillCancelled = UpdateStations(updater, 10);
  // UpdateStations has called Reset, and still the fetch fails and the server's count of requests
  // stays at 1. An owner that wants to update again after a cancel must call ResetCancel first.
  EXPECT_FALSE(stillCancelled.fetched);
  EXPECT_EQ(m_server.ConnectorRequests().size(), 1u);
  updater.ResetCancel();
  const Outcome o = UpdateStations(updater, 10);
  EXPECT_TRUE(o.fetched && o.applied && o.saved);
  EXPECT_EQ(manager.GetTableVersion(2), 30);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DatabaseUpdaterTest, RowsThatAreNoCatalogueRowsAreRefused) {
  const CStationRecord user = UserChannel("USSN00120");
  const CStationRecord existing = StationRow("SSN1", "Existing");
  MakeDatabase({user, existing});
  // This row aims at the user's channel by its exact key and the next by the same key in lower
  // case, since keys compare without regard to case. The third has a catalogue key but says it is
  // user defined.
  CStationRecord userSameKey = StationRow("USSN00120", "Taken over");
  CStationRecord lowerUser = StationRow("ussn00120", "Taken over too");
  CStationRecord flagged = StationRow("SSN50", "Says it is the user's");
  flagged.IsUserDefined = 1;
  // Each of these fails as a station key: quotes and SQL text, a trailing space, a wildcard, 21
  // characters, the key of a category, and no text. None may reach a statement, where the first
  // could match more rows than one.
  const char* injections[] = {"SSN1' OR '1'='1", "SSN1\"; DELETE FROM Station; --", "SSN1 ", "SSN1%",
                              "SSN123456789012345678", "CSN0001", ""};
  UpdateTable t;
  t.version = 11;
  t.stations = {{userSameKey, 0, {}}, {lowerUser, 1, {}}, {flagged, 0, {}}};
  for (const char* sn : injections) t.stations.push_back({StationRow(sn, "Injected"), 0, {}});
  // The last member names elements left out of the row, so this one has no stationSN at all. The
  // values are those of the existing station, which must not be found in some other way.
  t.stations.push_back({StationRow("SSN1", "Existing"), 0, {"stationSN"}});  // no key at all
  m_server.SetTable("Station", t);

  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  const Outcome o = UpdateStations(updater, 10);
  EXPECT_TRUE(o.fetched);
  EXPECT_FALSE(o.applied) << "no row written";
  EXPECT_TRUE(updater.m_StationList0.IsEmpty());
  EXPECT_TRUE(updater.m_StationList1.IsEmpty());
  EXPECT_EQ(Stations(manager), Described({user, existing}));
  // Three rows aimed at or posing as the user's, seven bad keys and one row without a key make 11.
  EXPECT_EQ(updater.m_lRefusedRows, 11);
  // Refused rows do not hold the version back. If they did, the next request would ask from
  // version 10 again and bring the same rows each time.
  EXPECT_EQ(manager.GetTableVersion(2), 11) << "the answer itself was good";
}

// A catalogue station plays and shows only what comes from the network: an answer may not point
// it at a local file or a script.
TEST_F(DatabaseUpdaterTest, StationsThatWouldPlayOrShowNoNetworkAddressAreRefused) {
  // The stream and the long stream may be http, https, mms, mmst, rtsp or rtspu addresses, and one
  // of the two is enough. The web page may be empty, but otherwise must be http or https, so mms
  // is taken as a stream and refused as a page. The test is of the whole scheme from the first
  // character: httpx and a leading space both fail.
  const struct {
    const char* stream;
    const char* longStream;
    const char* web;
    bool taken;
  } cases[] = {
      {"http://127.0.0.1/a", "", "http://127.0.0.1/w", true},
      {"https://127.0.0.1/a", "", "https://127.0.0.1/w", true},
      {"mms://127.0.0.1/a", "", "", true},
      {"mmst://127.0.0.1/a", "rtsp://127.0.0.1/long", "https://127.0.0.1/w", true},
      {"rtspu://127.0.0.1/a", "", "", true},
      {"", "rtsp://127.0.0.1/long", "", true},
      {"/home/user/secret.wmv", "", "", false},
      {"file:///etc/passwd", "", "", false},
      {"C:\\Windows\\clip.asx", "", "", false},
      {"javascript:alert(1)", "", "", false},
      {"ftp://127.0.0.1/a", "", "", false},
      {"httpx://127.0.0.1/a", "", "", false},
      {" http://127.0.0.1/a", "", "", false},
      {"http://127.0.0.1/a", "file:///home/user/clip.ts", "", false},
      {"http://127.0.0.1/a", "/home/user/clip.ts", "", false},
      {"", "", "", false},
      {"http://127.0.0.1/a", "", "javascript:alert(1)", false},
      {"http://127.0.0.1/a", "", "file:///etc/passwd", false},
      {"http://127.0.0.1/a", "", "mms://127.0.0.1/w", false},
      {"http://127.0.0.1/a", "", "about:blank", false},
  };
  // The existing station may be changed only by a good row, by either kind of update.
  const CStationRecord existing = StationRow("SSN1", "Existing");
  MakeDatabase({existing});
  UpdateTable t;
  t.version = 11;
  // The first element stands for SSN1 and is replaced by each good update-only row, so at the end
  // it holds the last good case. New stations are added after it.
  std::vector<CStationRecord> expected = {existing};
  int refused = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // Each case is sent as both kinds of row, so the address check cannot hold for inserts alone.
    // Case 0 is sent as the new station SSN100 and as an update of SSN1.
    for (int modifyType : {0, 1}) {
      // Insert-or-update rows are new stations; update-only rows aim at the existing one.
      CStationRecord r = StationRow(modifyType == 0 ? "SSN" + std::to_string(100 + i) : "SSN1", "Row");
      r.StreamURL = c.stream;
      r.LongStreamURL = c.longStream;
      r.WebURL = c.web;
      t.stations.push_back({r, modifyType, {}});
      if (!c.taken) ++refused;
      else if (modifyType == 0) expected.push_back(r);
      else expected[0] = r;
    }
  }
  m_server.SetTable("Station", t);
  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  const Outcome o = UpdateStations(updater, 10);
  EXPECT_TRUE(o.fetched);
  EXPECT_TRUE(o.applied);
  // There are 20 cases, 6 taken and 14 refused. Each is sent twice, so 28 rows are refused, and
  // the table ends with SSN1 and six new stations.
  EXPECT_EQ(updater.m_lRefusedRows, refused);
  EXPECT_EQ(Stations(manager), Described(expected));
  EXPECT_EQ(manager.GetTableVersion(2), 11);
}

TEST_F(DatabaseUpdaterTest, FieldsAreFoundByNameAndAMissingOneIsEmpty) {
  MakeDatabase({});
  // The name has to pass through XML escaping, the parser and the SQL of the merge and come out
  // unchanged. A text put into a statement without quoting would end at the apostrophe.
  CStationRecord full = StationRow("SSN1", "O'Brien's \"TV\" <&> ; DROP TABLE Station; --");
  UpdateTable t;
  // These elements are left out of the row altogether. The record still has values for them, which
  // is why the expected row below clears them: texts become empty and the rank 0.
  t.stations = {{full, 0, {"city", "LongStreamURL", "qualityRank", "categorySN"}}};
  std::string body = qvtest::UpdateDocument(t);
  // Children in another order than usual: the state before the stream address.
  const size_t state = body.find("<state>"), stateEnd = body.find("</state>") + 8;
  const std::string stateElement = body.substr(state, stateEnd - state);
  body.erase(state, stateEnd - state);
  // The place is looked up after the erase, because removing the state may have moved the stream
  // address. A position taken before would then point into the wrong element. A reader that went
  // by order and not by name would now mix up the two.
  body.insert(body.find("<streamURL>"), stateElement);
  m_server.SetRawAnswer("Station", body);

  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  const Outcome o = UpdateStations(updater, 10);
  EXPECT_TRUE(o.fetched && o.applied && o.saved);
  CStationRecord want = full;
  want.City = "";
  want.LongStreamURL = "";
  want.QualityRank = 0;
  want.CategorySN = "";
  EXPECT_EQ(Stations(manager), Described({want}));
}

TEST_F(DatabaseUpdaterTest, AFailedMergeWritesNothingAndKeepsTheOldVersion) {
  const CStationRecord existing = StationRow("SSN1", "Existing");
  const CStationRecord other = StationRow("SSN9", "Other");
  MakeDatabase({existing, other});
  // The file allows one station per stream: the answer's third row breaks that, after two rows
  // were written.
  qvtest::RunOnDatabase(CommonDatabasePath(), {"CREATE UNIQUE INDEX OneStationPerStream ON Station (StreamURL)"});
  CStationRecord clash = StationRow("SSN3", "Clashing");
  clash.StreamURL = other.StreamURL;
  UpdateTable t;
  t.version = 13;
  t.stations = {{StationRow("SSN1", "Changed"), 0, {}}, {StationRow("SSN2", "Added"), 0, {}}, {clash, 0, {}}};
  m_server.SetTable("Station", t);

  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  const Outcome failed = UpdateStations(updater, 10);
  EXPECT_TRUE(failed.fetched);
  EXPECT_FALSE(failed.applied);
  // The version is held back although the fetch was good. Saved as 13, it would make the server
  // leave out these rows next time and they would be lost.
  EXPECT_FALSE(failed.saved) << "the rows must come again";
  // SSN1 has its old name and SSN2 is missing: the two rows written before the clash were taken
  // back with it.
  EXPECT_EQ(Stations(manager), Described({existing, other}));
  EXPECT_EQ(manager.GetTableVersion(2), 10);
  EXPECT_EQ(Boxes().size(), 1u) << "the engine's error is shown";

  // The next cycle asks from the old version and brings the rows.
  Boxes().clear();
  clash.StreamURL = "mms://127.0.0.1/stream/own";
  // The list holds a copy of the record, so the corrected one has to be put in again before the
  // table is set.
  t.stations.back().row = clash;
  m_server.SetTable("Station", t);
  // The version is read from the file, as an owner would do it, so the request shows what the
  // failed merge left behind. The next check finds 10 in it.
  const Outcome o = UpdateStations(updater, manager.GetTableVersion(2));
  EXPECT_TRUE(o.fetched && o.applied && o.saved);
  EXPECT_EQ(qvtest::UpdateServer::QueryValue(m_server.ConnectorRequests().back(), "versionSN"), "10");
  EXPECT_EQ(Stations(manager),
            Described({StationRow("SSN1", "Changed"), StationRow("SSN2", "Added"), clash, other}));
  EXPECT_EQ(manager.GetTableVersion(2), 13);
  EXPECT_TRUE(Boxes().empty());
}

// The program's writes between the slices of a merge that then fails (a station the user adds as
// the channel editor adds it, its status set as the player sets it, a station the merge added
// renamed) are each on their own station and stay, whatever the merge's end; nothing is run again.
TEST_F(DatabaseUpdaterTest, WritesBetweenTheSlicesOfAFailedMergeStayOnTheirOwnStations) {
  const CStationRecord existing = StationRow("SSN1", "Existing");
  MakeDatabase({existing});
  qvtest::RunOnDatabase(CommonDatabasePath(), {"CREATE UNIQUE INDEX OneStationPerStream ON Station (StreamURL)"});
  // SSNNEW comes first in key order, the clash with SSN1's stream last, after many slices.
  UpdateTable t;
  // The rows are named so that key order is SSNNEW, SSNP10000 to SSNP12999, SSNZZZ. The first is
  // in early enough to be renamed between slices, the 3000 in the middle keep the merge going over
  // many slices, and the last one fails.
  t.version = 13;
  t.stations.push_back({StationRow("SSNNEW", "New from the server"), 0, {}});
  for (int i = 0; i < 3000; ++i) t.stations.push_back({StationRow("SSNP" + std::to_string(10000 + i), "Filler"), 0, {}});
  CStationRecord clash = StationRow("SSNZZZ", "Clashing");
  clash.StreamURL = existing.StreamURL;
  t.stations.push_back({clash, 0, {}});
  m_server.SetTable("Station", t);

  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  ASSERT_TRUE(updater.FetchStationUpdates(m_server.ConnectorUrl().c_str(), "", "10"));
  ASSERT_TRUE(updater.BeginStationMerge());
  // Opens the recordset on one key, and the caller owns it. With no such station it is at its end,
  // which the loop below uses to wait for SSNNEW and the user's addition uses as a set for AddNew.
  auto station = [&](const char* sn) {
    return std::unique_ptr<CStationRecordset>(static_cast<CStationRecordset*>(
        manager.OpenRecordset(2, CString("select * from station where StationSN='") + sn + "'")));
  };
  // A search by name goes through the folded index, one by key through the table: the two agree
  // after every committed slice and after the one rolled back.
  auto count = [&](const char* where) {
    // Counts by walking the rows, so the search runs as the program runs it. A set that cannot be
    // opened counts as 0.
    std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(2, CString("select * from station where ") + where));
    int n = 0;
    for (; set && !set->IsEOF(); set->MoveNext()) ++n;
    return n;
  };
  auto expectSearchInStep = [&](const char* when) {
    // The search text is in mixed case on purpose: it must find the name Filler by its folded
    // form. Both sides count the filler stations merged so far, whatever their number is at this
    // moment.
    EXPECT_EQ(count("StationName like '*fiLLer*'"), count("StationSN like 'SSNP*'")) << when;
    // Before the rename both sides are 0 and after it both are 1. An index not brought up to date
    // by the program's own write would give 0 on the left alone.
    EXPECT_EQ(count("StationName like '*renamed by*'"), count("StationSN = 'SSNNEW' and StationName <> 'New from the server'"))
        << when;
  };
  bool more = true;
  while ((more = updater.ContinueMerge(1)) && station("SSNNEW")->IsEOF()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // With the merge over there would be no time between slices left to write in, and the rest of
  // the test would show nothing about it.
  ASSERT_TRUE(more) << "the merge ended in its first slices";
  expectSearchInStep("after the first slices");

  std::unique_ptr<CStationRecordset> own = station("USSN1");
  own->AddNew();
  own->m_StationSN = "USSN1";
  own->m_StationName = "My own channel";
  own->m_IsUserDefined = 1;
  own->Update();
  // Opened again so that the set stands on the station just added. The rank is then a second,
  // separate write, as when the player sets the status of a channel.
  own = station("USSN1");
  own->Edit();
  own->m_QualityRank = 4;
  own->Update();
  // This station was brought by the merge itself in an earlier slice. Renaming it now shows that
  // neither a later slice nor the failure writes over what the user did to it.
  std::unique_ptr<CStationRecordset> added = station("SSNNEW");
  added->Edit();
  added->m_StationName = "Renamed by the user";
  added->Update();

  expectSearchInStep("after the program's writes");
  while (updater.ContinueMerge(1)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(updater.GetMergeResult());
  expectSearchInStep("after the failed slice");
  // Unlike the merge in one go, where a failure takes everything back, a sliced merge has
  // committed its earlier slices. Just the slice that fails is rolled back.
  EXPECT_GT(count("StationSN like 'SSNP*'"), 0) << "the slices before the failure stay";
  EXPECT_EQ(Boxes().size(), 1u) << "the engine's error is shown";
  // Keeping version 10 is what completes the merge later: the next answer brings all the rows
  // again, and those already in are simply updated.
  EXPECT_FALSE(updater.SaveStationVersion()) << "the rows must come again";
  EXPECT_EQ(manager.GetTableVersion(2), 10);
  own = station("USSN1");
  ASSERT_FALSE(own->IsEOF());
  EXPECT_EQ(own->m_StationName, "My own channel");
  EXPECT_EQ(own->m_QualityRank, 4);
  added = station("SSNNEW");
  ASSERT_FALSE(added->IsEOF());
  EXPECT_EQ(added->m_StationName, "Renamed by the user");
  // The rename changed the name and nothing else, so the stream address is still the one sent. The
  // empty name passed here has no part in the comparison.
  EXPECT_EQ(added->m_StreamURL, StationRow("SSNNEW", "").StreamURL) << "the rest as the answer has it";
  EXPECT_EQ(Stations(manager)["SSN1"], Describe(existing));
  EXPECT_TRUE(station("SSNZZZ")->IsEOF());
}

// The rows are sorted by key in the query, so the text can be compared as a whole. A failed open
// gives a text no table can give, and the comparison then shows it.
std::string BannerRows(CClientDBManager& manager) {
  std::string out;
  std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(9, "SELECT * FROM Banner ORDER BY BannerTargetSN"));
  if (!set) return "no recordset";
  auto* b = static_cast<CBannerRecordSet*>(set.get());
  for (; !b->IsEOF(); b->MoveNext())
    out += std::string(b->m_BannerTargetSN) + "|" + std::to_string(b->m_ZoneID) + "|" + b->m_BannerURL.str() + "|" +
           b->m_BannerName.str() + "|" + std::to_string(b->m_Frequency) + "|" + (b->m_Refresh ? "TRUE" : "FALSE") +
           "\n";
  return out;
}

TEST_F(DatabaseUpdaterTest, BannerTargetsMergeAndMoveTheUpdateAddress) {
  MakeDatabase({});
  // The address points to a port where no update server of this test listens. It is there to be
  // replaced by the answer with that of the second server.
  qvtest::RunOnDatabase(CommonDatabasePath(), {"INSERT INTO Banner VALUES ('BT011', 0, 'http://127.0.0.1:1/old', 'Update', 5, 0)"});
  qvtest::UpdateServer moved;
  UpdateTable t;
  t.version = 5;
  t.autoUpdateFreq = 3000;
  CBannerTargetRecord newTarget = qvtest::BannerRow("BT011", moved.ConnectorUrl());
  // Refresh is sent as a number and stored as a yes or no: 0 is read back as FALSE and the 7 below
  // as TRUE.
  newTarget.Refresh = 0;
  CBannerTargetRecord added = qvtest::BannerRow("BT019", "http://127.0.0.1/added");
  added.Refresh = 7;
  CBannerTargetRecord report = qvtest::BannerRow("BT016", "http://127.0.0.1/new-report");
  report.ZoneID = 9;
  // The last three must leave no trace: a key of the user's kind, a key with a quote in it, and an
  // update of a target that does not exist.
  t.banners = {{newTarget, 0, {}},
               {added, 0, {}},
               {report, 1, {}},
               {qvtest::BannerRow("UBT1", "http://127.0.0.1/user"), 0, {}},
               {qvtest::BannerRow("BT0'1", "http://127.0.0.1/quote"), 0, {}},
               {qvtest::BannerRow("BT020", "http://127.0.0.1/update-only"), 1, {}}};
  m_server.SetTable("BannerTarget", t);

  CClientDBManager manager(nullptr);
  ASSERT_TRUE(manager.LoadBanners());
  // BT016 comes from MakeDatabase and BT011 was added above. Loading them before the merge gives
  // the manager a copy that could go stale, which is what the later count of 3 looks at.
  EXPECT_EQ(manager.GetBanners()->count, 2);
  CDatabaseUpdater updater(&manager);
  // Takes the address from the BT011 row of the file. It is called again after the merge, because
  // the new row alone does not show that the address in use has moved.
  updater.LoadUpdateServerAddress();
  EXPECT_STREQ(GetUpdateServerAddress(), "http://127.0.0.1:1/old");
  // The background update's merge of a newer BannerTarget answer.
  updater.Reset();
  ASSERT_TRUE(updater.FetchBannerTargetUpdates(m_server.ConnectorUrl().c_str(), "", "4"));
  // The owners merge an answer only when it is newer than the local table: here 5 against 4.
  ASSERT_GT(updater.m_lBannerTargetVersion, manager.GetTableVersion(9));
  EXPECT_TRUE(updater.ApplyBannerTargetUpdates());
  EXPECT_TRUE(updater.SaveBannerTargetVersion());
  EXPECT_FALSE(updater.SaveAutoUpdateFreq());
  updater.LoadUpdateServerAddress();

  // BT011 and BT016 are changed in place and BT019 is new. Zone 9 and the new address of BT016
  // show that an update-only row replaces those columns.
  EXPECT_EQ(BannerRows(manager), "BT011|2|" + moved.ConnectorUrl() + "|Banner BT011|5|FALSE\n" +
                                     "BT016|9|http://127.0.0.1/new-report|Banner BT016|5|TRUE\n" +
                                     "BT019|2|http://127.0.0.1/added|Banner BT019|5|TRUE\n");
  EXPECT_EQ(manager.GetTableVersion(9), 5);
  EXPECT_EQ(UpdateDBFreq(manager), 3000);
  BannerArray* banners = manager.GetBanners();
  ASSERT_NE(banners, nullptr);
  EXPECT_EQ(banners->count, 3) << "the manager's copy of the targets is read again";
  // The next fetch without an address of its own goes where BT011 now points.
  EXPECT_STREQ(GetUpdateServerAddress(), moved.ConnectorUrl().c_str());
  // No address is given, so the fetch uses the one in force. The request must arrive at the second
  // server and not at the one that sent the banners.
  updater.FetchStationUpdates("", "", "10");
  EXPECT_EQ(moved.ConnectorRequests().size(), 1u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DatabaseUpdaterTest, TheOtherTablesAreReadAndOnlyCategoriesAreWritten) {
  MakeDatabase({});
  qvtest::RunOnDatabase(CommonDatabasePath(), {"INSERT INTO Category VALUES ('CSN0002', 'Old name', 0, 0)",
                                               "INSERT INTO Category VALUES ('UCSN0001', 'Mine', 1, 0)"});
  // Written by hand to cover three forms: a row without ModifyType, closing tags with a space
  // before the bracket, which XML allows, and rows with elements missing. The second row aims at
  // the user's own category and must be refused.
  m_server.SetRawAnswer("Category",
                        "<r version='3'><Update><Category><categorySN>CSN0002</categorySN><categoryName>News"
                        "</categoryName><isUserDefined >0</isUserDefined ><isDeleted>1</isDeleted></Category></Update>"
                        "<Update><Category><categorySN>UCSN0001</categorySN><categoryName>Taken</categoryName>"
                        "</Category></Update><Update><Category><categorySN>CSN0003</categorySN><categoryName>Sport"
                        "</categoryName></Category><ModifyType>0</ModifyType></Update></r>");
  m_server.SetRawAnswer("StationType", "<r version='6'><Update><StationType><stationTypeSN>ST9</stationTypeSN>"
                                       "<stationTypeName>Radio</stationTypeName></StationType></Update></r>");
  // ModifyType 1 puts this row in the update-only list, while the station type above has none and
  // goes to the other list.
  m_server.SetRawAnswer("PlayerType", "<r version='7'><Update><PlayerType><playerTypeSN>PT9</playerTypeSN>"
                                      "<playerTypeName>Other</playerTypeName></PlayerType><ModifyType>1</ModifyType>"
                                      "</Update></r>");
  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  const std::string url = m_server.ConnectorUrl();
  EXPECT_TRUE(updater.FetchCategoryUpdates(url.c_str(), "", "1"));
  EXPECT_TRUE(updater.FetchStationTypeUpdates(url.c_str(), "", "1"));
  EXPECT_TRUE(updater.FetchPlayerTypeUpdates(url.c_str(), "", "1"));
  EXPECT_EQ(updater.m_lCategoryVersion, 3);
  EXPECT_EQ(updater.m_lStationTypeVersion, 6);
  EXPECT_EQ(updater.m_lPlayerTypeVersion, 7);
  EXPECT_EQ(updater.m_CategoryList0.GetCount(), 2) << "the user's category is refused";
  ASSERT_EQ(updater.m_StationTypeList0.GetCount(), 1);
  EXPECT_STREQ(updater.m_StationTypeList0.GetHead().StationTypeName, "Radio");
  ASSERT_EQ(updater.m_PlayerTypeList1.GetCount(), 1);
  EXPECT_STREQ(updater.m_PlayerTypeList1.GetHead().PlayerTypeSN, "PT9");
  const auto targets = m_server.ConnectorRequests();
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_EQ(qvtest::UpdateServer::QueryValue(targets[2], "tableName"), "PlayerType");

  EXPECT_TRUE(updater.ApplyCategoryUpdates());
  // The rows of this table and the next are read into the lists but not written, so these two
  // return FALSE. Their versions can still be saved, as the checks below show.
  EXPECT_FALSE(updater.ApplyStationTypeUpdates());
  EXPECT_FALSE(updater.ApplyPlayerTypeUpdates());
  EXPECT_TRUE(updater.SaveCategoryVersion());
  EXPECT_TRUE(updater.SaveStationTypeVersion());
  EXPECT_TRUE(updater.SavePlayerTypeVersion());
  EXPECT_EQ(manager.GetTableVersion(1), 3);
  EXPECT_EQ(manager.GetTableVersion(15), 6);
  EXPECT_EQ(manager.GetTableVersion(14), 7);
  std::string categories;
  std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(1, "SELECT * FROM Category ORDER BY CategorySN"));
  ASSERT_NE(set, nullptr);
  for (auto* c = static_cast<CCategoryRecordset*>(set.get()); !c->IsEOF(); c->MoveNext())
    categories += std::string(c->m_CategorySN) + "|" + c->m_CategoryName.str() + "|" +
                  std::to_string(c->m_IsUserDefined) + "|" + std::to_string(c->m_IsDeleted) + "\n";
  // The deleted mark is stored as a flag and the row stays. CSN0003 came without its two flags and
  // has 0 for both, and the user's category is as it was.
  EXPECT_EQ(categories, "CSN0002|News|0|1\nCSN0003|Sport|0|0\nUCSN0001|Mine|1|0\n");
  // These store the Station version under their own ids.
  UpdateTable stations;
  stations.version = 21;
  m_server.SetTable("Station", stations);
  updater.FetchStationUpdates(url.c_str(), "", "10");
  // Neither of these two tables has a version of its own in the updater. Both take the one from
  // the last Station fetch, so that fetch has to come first.
  EXPECT_TRUE(updater.SaveTableVersionsVersion());
  EXPECT_TRUE(updater.SaveUpdateDBVersion());
  EXPECT_EQ(manager.GetTableVersion(17), 21);
  EXPECT_EQ(manager.GetTableVersion(16), 21);
}

TEST_F(DatabaseUpdaterTest, VersionsOutsideTheColumnsRangeRefuseTheWholeAnswer) {
  // The accepted range is 0 to 2147483647, the largest signed 32-bit number, and both ends are
  // tried along with the first value outside each. 4294967297 is 2 to the power of 32 plus 1: cut
  // to 32 bits it would look like a good version 1.
  const struct {
    const char* version;
    bool taken;
  } cases[] = {
      {"0", true},
      {"2147483647", true},
      {"-1", false},
      {"-2147483648", false},
      {"2147483648", false},
      {"4294967297", false},  // would wrap to 1
      {"99999999999999999999", false},
  };
  // No version row: any answer is newer than the local copy.
  MakeDatabase({}, false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // The file is made once for all cases, so each round first removes the station and the version
    // that a taken answer left.
    qvtest::RunOnDatabase(CommonDatabasePath(), {"DELETE FROM Station", "DELETE FROM TableVersions"});
    UpdateTable t;
    t.version = 777;
    t.stations = {{StationRow("SSN5", "Five"), 0, {}}};
    std::string body = qvtest::UpdateDocument(t);
    const size_t at = body.find("\"777\"");
    ASSERT_NE(at, std::string::npos);
    // The version is put in as text because most of the refused values would not fit the number
    // the table holds. 777 with its quotes serves as a mark to find, and 5 is its length with
    // them.
    body.replace(at, 5, std::string("\"") + c.version + "\"");
    m_server.SetRawAnswer("Station", body);
    CClientDBManager manager(nullptr);
    CDatabaseUpdater updater(&manager);
    testing::internal::CaptureStderr();
    const Outcome o = UpdateStations(updater, -1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(o.fetched, c.taken);
    EXPECT_EQ(o.saved, c.taken);
    if (c.taken) {
      // Compared as texts, so the stored number must have the same digits as the answer and cannot
      // be a wrapped one.
      EXPECT_EQ(std::to_string(manager.GetTableVersion(2)), c.version);
      EXPECT_EQ(Stations(manager).size(), 1u);
      EXPECT_EQ(log, "");
    } else {
      EXPECT_EQ(updater.m_lStationVersion, 0);
      EXPECT_EQ(updater.m_StationList0.GetCount(), 0);
      // The answer could be read as XML and its row was good, yet it counts as a failed fetch. The
      // owner then sees an error and not an empty update.
      EXPECT_NE(updater.GetFetchError(), 0u) << "a bad answer";
      EXPECT_EQ(manager.GetTableVersion(2), -1);
      EXPECT_TRUE(Stations(manager).empty());
      EXPECT_NE(log.find("refused whole"), std::string::npos) << log;
    }
  }
}

TEST_F(DatabaseUpdaterTest, SchemesAreStoredAsThePlayersNameThem) {
  const struct {
    const char* given;
    const char* stored;
  } cases[] = {
      {"HTTP://127.0.0.1/Live/A", "http://127.0.0.1/Live/A"},
      {"RTSPU://127.0.0.1/Cam", "rtspu://127.0.0.1/Cam"},
      {"Mms://127.0.0.1/TV", "mms://127.0.0.1/TV"},
      {"mmsT://127.0.0.1/TV", "mmst://127.0.0.1/TV"},
      {"Https://127.0.0.1/Page?Q=HTTP://X", "https://127.0.0.1/Page?Q=HTTP://X"},
      {"rtsp://127.0.0.1/Same", "rtsp://127.0.0.1/Same"},
  };
  MakeDatabase({});
  UpdateTable t;
  t.version = 11;
  int n = 0;
  for (const auto& c : cases) {
    CStationRecord r = StationRow("SSN" + std::to_string(100 + n++), "Row");
    r.StreamURL = c.given;
    r.LongStreamURL = c.given;
    r.WebURL = "HTTP://127.0.0.1/Web";
    t.stations.push_back({r, 0, {}});
  }
  m_server.SetTable("Station", t);
  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  const Outcome o = UpdateStations(updater, 10);
  ASSERT_TRUE(o.fetched && o.applied && o.saved);
  EXPECT_EQ(updater.m_lRefusedRows, 0);
  // Started again so that the second loop builds the same keys as the first, SSN100 for the first
  // case and so on.
  n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const std::string sn = "SSN" + std::to_string(100 + n++);
    std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(2, ("SELECT * FROM Station WHERE StationSN = '" + sn + "'").c_str()));
    ASSERT_NE(set, nullptr);
    auto* s = static_cast<CStationRecordset*>(set.get());
    ASSERT_FALSE(s->IsEOF());
    EXPECT_EQ(s->m_StreamURL.str(), c.stored);
    // Both stream columns were sent with the same address, so the result must be the same
    // whichever of them is played.
    EXPECT_EQ(s->GetPlayStreamURL().str(), c.stored);
    EXPECT_EQ(s->m_WebURL.str(), "http://127.0.0.1/Web");
  }
}

TEST_F(DatabaseUpdaterTest, AnAnswerLongerThanTheLimitIsCutAndTheLogSaysSo) {
  MakeDatabase({});
  UpdateTable t;
  t.version = 11;
  // The types alternate, so even rows may insert and odd rows may only update. SSN200 and SSN202
  // are the two that can become stations among the first four.
  for (int i = 0; i < 10; ++i) t.stations.push_back({StationRow("SSN" + std::to_string(200 + i), "Row"), i % 2, {}});
  m_server.SetTable("Station", t);
  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  // Set after the updater is made and before the fetch, so the small limit is in force when the
  // answer is read.
  updater.m_lMaxAnswerRows = 4;
  testing::internal::CaptureStderr();
  const Outcome o = UpdateStations(updater, 10);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(o.fetched && o.applied && o.saved);
  EXPECT_EQ(updater.m_StationList0.GetCount() + updater.m_StationList1.GetCount(), 4);
  // The rows past the limit count as refused: 10 sent less 4 taken. The update as a whole still
  // succeeds and its version is saved.
  EXPECT_EQ(updater.m_lRefusedRows, 6);
  EXPECT_NE(log.find("6 rows refused beyond the first 4"), std::string::npos) << log;
  EXPECT_EQ(Stations(manager).size(), 2u) << "the first four rows: two new, two updates of nothing";
}

// No real station needs more than a few hundred bytes for its name: a longer name or comment is
// cut at the start of a character, and a code or an address past its limit refuses the row (cut,
// it would name another row or point elsewhere). The log says so once for the answer.
TEST_F(DatabaseUpdaterTest, TextsPastTheirLimitsAreCutOrRefuseTheirRow) {
  const int name = CDatabaseUpdater::MAX_NAME_BYTES, address = CDatabaseUpdater::MAX_ADDRESS_BYTES;
  const int comment = CDatabaseUpdater::MAX_COMMENT_BYTES, code = CDatabaseUpdater::MAX_CODE_BYTES;
  // One and two bytes short of the name limit, so that a letter of two or three bytes put after
  // them starts inside the limit and ends outside it.
  const std::string a511(name - 1, 'a'), a510(name - 2, 'a');
  const std::string stream = "mms://127.0.0.1/";
  // A field as the answer brings it and as the table gives it back.
  struct Field {
    const char* name;
    // Pointers to members let one loop set and read a different column in each case. There are two
    // because the record sent and the recordset read back are different classes.
    CString CStationRecord::*sent;
    CString CStationRecordset::*stored;
  };
  const Field kName{"name", &CStationRecord::StationName, &CStationRecordset::m_StationName};
  const Field kComments{"comments", &CStationRecord::UserComments, &CStationRecordset::m_UserComments};
  const Field kStream{"stream", &CStationRecord::StreamURL, &CStationRecordset::m_StreamURL};
  const Field kWeb{"web", &CStationRecord::WebURL, &CStationRecordset::m_WebURL};
  const Field kCategory{"category", &CStationRecord::CategorySN, &CStationRecordset::m_CategorySN};
  struct Case {
    Field field;
    std::string value;
    std::string stored;  // "" when the row is refused
  } cases[] = {
      {kName, std::string(name, 'n'), std::string(name, 'n')},
      {kName, std::string(name + 1, 'n'), std::string(name, 'n')},
      {kName, a511 + "\xC3\xA9", a511},                       // a two-byte letter across the limit
      {kName, a510 + "\xE2\x82\xAC", a510},                   // a three-byte one
      {kName, std::string(8 * 1024 * 1024, 'n'), std::string(name, 'n')},
      {kComments, std::string(comment + 1, 'c'), std::string(comment, 'c')},
      {kStream, stream + std::string(address - stream.size(), 's'), stream + std::string(address - stream.size(), 's')},
      {kStream, stream + std::string(address + 1 - stream.size(), 's'), ""},
      {kWeb, "http://127.0.0.1/" + std::string(address, 'w'), ""},
      {kCategory, std::string(code + 1, 'C'), ""},
      {kCategory, std::string(code, 'C'), std::string(code, 'C')},
  };
  MakeDatabase({});
  UpdateTable t;
  t.version = 11;
  std::vector<std::string> sns;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    sns.push_back("SSN" + std::to_string(300 + i));
    CStationRecord r = StationRow(sns.back(), "Short");
    r.UserComments = "Fine";
    // Replaces one field and leaves the others short, so a cut or a refusal can come from this
    // field alone.
    r.*(c.field.sent) = c.value.c_str();
    t.stations.push_back({r, 0, {}});
  }
  m_server.SetTable("Station", t);
  CClientDBManager manager(nullptr);
  CDatabaseUpdater updater(&manager);
  testing::internal::CaptureStderr();
  const Outcome o = UpdateStations(updater, 10);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(o.fetched && o.applied && o.saved);
  // The refused rows are the stream one byte over the limit, the long web address and the category
  // one byte over. The same fields at exactly their limits are taken.
  EXPECT_EQ(updater.m_lRefusedRows, 3);

  std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(2, "SELECT * FROM Station"));
  ASSERT_NE(set, nullptr);
  std::map<std::string, std::string> stored;
  for (auto* s = static_cast<CStationRecordset*>(set.get()); !s->IsEOF(); s->MoveNext()) {
    const std::string sn = s->m_StationSN.str();
    // The table may give the rows in any order, so the case is found by its key. A key that was
    // not sent gives the length of the list, and the next line stops there before it is used as an
    // index.
    const size_t i = std::find(sns.begin(), sns.end(), sn) - sns.begin();
    ASSERT_LT(i, std::size(cases)) << sn;
    stored[sn] = (s->*(cases[i].field.stored)).str();
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string label = std::string(cases[i].field.name) + " of " + std::to_string(cases[i].value.size()) + " bytes";
    if (cases[i].stored.empty()) {
      EXPECT_EQ(stored.count(sns[i]), 0u) << label << " refuses its row";
    } else {
      // Checked before the value is read, since operator[] on the map would add an empty text for
      // a missing station and the failure would then look like a wrong value.
      ASSERT_EQ(stored.count(sns[i]), 1u) << label;
      EXPECT_EQ(stored[sns[i]], cases[i].stored) << label;
    }
  }
  // One line for the answer, with the count of each.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("3 rows refused for a code longer than 64 bytes or an address longer than 4096"),
            std::string::npos) << log;
  // Four names and one comment were too long. A two-byte letter after 511 bytes makes 513, and a
  // cut at 512 would split it, so 511 bytes are stored.
  EXPECT_NE(log.find("5 texts cut"), std::string::npos) << log;
}

}  // namespace
