// The database manager: the factory by table id, the lookups, the update interval, the table
// versions, the rank reset and its error box.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>

#include "database/BannerRecordSet.h"
#include "database/CategoryRecordset.h"
#include "database/ClientDBManager.h"
#include "database/DatabaseTestSupport.h"
#include "database/DescriptionRecordset.h"
#include "database/HistoryRecordset.h"
#include "database/MyFavourLinkRecordset.h"
#include "database/MyFavourRecordset.h"
#include "database/ScheduleTaskRecordset.h"
#include "database/StationRecordset.h"
#include "database/TableVersionsRecordset.h"
#include "database/UpdateDBRecordSet.h"
#include "helpers/FixtureDatabase.h"
#include "testing/DatabaseCheck.h"

namespace {

// Fixture for the manager tests. A test that needs a database first writes the file and sets "DB
// Path", then builds its manager, and afterwards judges return values together with the message
// boxes collected in Boxes(). A box too many counts as a failure just like a wrong value.
class ClientDBManagerTest : public qvtest::DatabasePartsTest {
 protected:
  // A database in the common folder ("DB Path" empty) with the given rows.
  void MakeDatabase(const std::vector<std::string>& rows) {
    // The file goes where an empty "DB Path" makes the database look, so both steps belong
    // together: without the second, the manager could search the folder set before.
    qvtest::MakeFixtureDatabase(CommonDatabasePath(), rows);
    SetDbPath("");
  }
  // One small row set for the lookup tables. Countries and player types are inserted out of key
  // order on purpose, so a test can tell key order from insertion order. UpdateDB gets a single
  // row because the interval fails to load with two, and TableVersions knows id 2 alone.
  static std::vector<std::string> Lookups() {
    return {"INSERT INTO PlayerType VALUES ('PT2', 'WMPPlayer')", "INSERT INTO PlayerType VALUES ('PT1', 'RealPlayer')",
            "INSERT INTO Country VALUES (5, 'United Kingdom')",  "INSERT INTO Country VALUES (1, 'United States')",
            "INSERT INTO Country VALUES (9, 'Germany')",         "INSERT INTO Genre VALUES (3, 'Music')",
            "INSERT INTO Language VALUES (1, 'English')",        "INSERT INTO StationType VALUES ('ST1', 'Online Live TV')",
            "INSERT INTO VideoSearchLink VALUES ('Site', 'http://127.0.0.1/search?q=')",
            "INSERT INTO Banner VALUES ('BT018', 2, 'HelpFiles/mainpage.html', 'Main', -1, -1)",
            "INSERT INTO Banner VALUES ('BT011', 0, 'http://127.0.0.1/u', 'Update', 5, 0)",
            "INSERT INTO UpdateDB VALUES (1800)",
            "INSERT INTO TableVersions VALUES (2, 41, 2, 'Station', '')"};
  }
};

TEST_F(ClientDBManagerTest, TheFactoryOpensTheClassOfEachTableId) {
  MakeDatabase({});
  CClientDBManager manager(nullptr);
  // A null class marks an id the factory must refuse. The refused ids come with statements that
  // name real tables, PlayerType for 14 for example, so it is the id that decides and not the SQL.
  const struct {
    int id;
    CRuntimeClass* cls;
    const char* sql;
  } cases[] = {
      {1, RUNTIME_CLASS(CCategoryRecordset), "select * from category"},
      {2, RUNTIME_CLASS(CStationRecordset), "select * from station where StationSN='none'"},
      {3, RUNTIME_CLASS(CDescriptionRecordset), "select * from description"},
      {4, RUNTIME_CLASS(CMyFavourRecordset), "select * from myfavour"},
      {5, RUNTIME_CLASS(CHistoryRecordset), "select  *  from history where ID=1"},
      {7, RUNTIME_CLASS(CMyFavourLinkRecordset), "select  * from MyFavourLink"},
      {8, RUNTIME_CLASS(CScheduleTaskRecordset), "select * from scheduletask where taskid=3"},
      {9, RUNTIME_CLASS(CBannerRecordSet), "SELECT * FROM Banner"},
      {16, RUNTIME_CLASS(CUpdateDBRecordSet), "SELECT * FROM UpdateDB"},
      {17, RUNTIME_CLASS(CTableVersionsRecordset), "select * from tableversions where tablenameid=2"},
      {-1, nullptr, "select * from station"}, {0, nullptr, "select * from station"},
      {6, nullptr, "select * from station"},  {10, nullptr, "select * from station"},
      {11, nullptr, "select * from station"}, {12, nullptr, "select * from station"},
      {13, nullptr, "select * from station"}, {14, nullptr, "select * from PlayerType"},
      {15, nullptr, "select * from StationType"}, {18, nullptr, "select * from station"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The caller owns the recordset it gets back; the unique_ptr deletes it at the end of each
    // round.
    std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(c.id, c.sql));
    if (!c.cls) {
      EXPECT_EQ(set, nullptr);
      continue;
    }
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->IsKindOf(c.cls));
    EXPECT_TRUE(set->IsOpen());
    EXPECT_TRUE(set->IsEOF());  // nothing matches on an empty database
    set->Close();
  }
  EXPECT_TRUE(Boxes().empty());
  // A known id with a failing statement also gives null, but with a box, whereas the refused ids
  // above gave null silently.
  EXPECT_EQ(manager.OpenRecordset(2, "select * from nowhere"), nullptr);
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(ClientDBManagerTest, LookupsAreReadOnceInTheEnginesRowOrder) {
  MakeDatabase(Lookups());
  CClientDBManager manager(nullptr);
  // Opened ahead, as the start-up opens it.
  manager.m_pDatabase->StartOpening();
  // The opening may still be under way on its worker here, so loading has to take over that
  // connection and give the same result as an opening on demand.
  ASSERT_TRUE(manager.LoadAllLookups());
  IdNameArray* countries = manager.GetCountries();
  ASSERT_NE(countries, nullptr);
  ASSERT_EQ(countries->count, 3);
  // Countries went in as 5, 1, 9 and come back as 1, 5, 9, so Germany is at index 2. Player types
  // stay as inserted, PT2 before PT1. Callers cannot count on one sort order across the lookups.
  EXPECT_EQ(countries->ids[0], 1);
  EXPECT_EQ(countries->names[2], "Germany");
  ASSERT_EQ(manager.GetPlayerTypes()->count, 2);
  EXPECT_EQ(manager.GetPlayerTypes()->codes[0], "PT2");
  EXPECT_EQ(manager.GetPlayerTypes()->names[1], "RealPlayer");
  EXPECT_EQ(manager.GetSites()->codes[0], "Site");
  EXPECT_EQ(manager.GetSites()->names[0], "http://127.0.0.1/search?q=");
  BannerArray* banners = manager.GetBanners();
  ASSERT_EQ(banners->count, 2);
  // The banner arrays run in parallel: one index describes one row. Row 1 was inserted with 5 and
  // 0 as its last two values, which arrive as Frequency 5 and Refresh 0; the -1 of row 0 is kept
  // as it is.
  EXPECT_EQ(banners->BannerTargetSN[0], "BT018");
  EXPECT_EQ(banners->ZoneID[0], 2);
  EXPECT_EQ(banners->Refresh[0], -1);
  EXPECT_EQ(banners->Refresh[1], 0);
  EXPECT_EQ(banners->Frequency[1], 5);
  EXPECT_EQ(manager.GetAutoUpdateFreq(), 1800);
  EXPECT_EQ(manager.GetGenres()->count, 1);
  EXPECT_EQ(manager.GetLanguages()->names[0], "English");
  EXPECT_EQ(manager.GetStationTypes()->codes[0], "ST1");

  // Served from memory: a change in the table shows only after the reload flag.
  ASSERT_TRUE(manager.m_pDatabase->EnsureOpen());
  // dbFailOnError turns a failed statement into an exception. Otherwise a change that never
  // happened would look the same as a value served from memory.
  manager.m_pDatabase->Execute("UPDATE UpdateDB SET AutoUpdateFreq=60", dbFailOnError);
  manager.m_pDatabase->Execute("DELETE FROM Country", dbFailOnError);
  EXPECT_EQ(manager.GetAutoUpdateFreq(), 1800);
  EXPECT_EQ(manager.GetCountries()->count, 3);
  manager.m_bReloadAutoUpdateFreq = TRUE;
  EXPECT_EQ(manager.GetAutoUpdateFreq(), 60);
  EXPECT_TRUE(Boxes().empty());
  // Each getter reads its own table again after its own flag, and only then.
  for (const char* table : {"PlayerType", "Genre", "Language", "StationType", "VideoSearchLink", "Banner"})
    manager.m_pDatabase->Execute((std::string("DELETE FROM ") + table).c_str(), dbFailOnError);
  const struct {
    // A reference to the manager's own flag: setting it here sets it in the manager, and reading
    // it afterwards shows whether the getter has cleared it.
    BOOL& reload;
    // A callable rather than a number, so that the getter runs anew at each check and not once
    // while the table is built.
    std::function<int()> count;
    int before;
  } getters[] = {
      {manager.m_bReloadCountries, [&] { return manager.GetCountries()->count; }, 3},
      {manager.m_bReloadPlayerTypes, [&] { return manager.GetPlayerTypes()->count; }, 2},
      {manager.m_bReloadGenres, [&] { return manager.GetGenres()->count; }, 1},
      {manager.m_bReloadLanguages, [&] { return manager.GetLanguages()->count; }, 1},
      {manager.m_bReloadStationTypes, [&] { return manager.GetStationTypes()->count; }, 1},
      {manager.m_bReloadSites, [&] { return manager.GetSites()->count; }, 1},
      {manager.m_bReloadBanners, [&] { return manager.GetBanners()->count; }, 2},
  };
  // This pass has to finish before the first flag is set: the tables are already empty, so the old
  // counts can come only from memory.
  for (const auto& g : getters) EXPECT_EQ(g.count(), g.before);
  for (const auto& g : getters) {
    g.reload = TRUE;
    // The flag is good for one reload. The getter reads the emptied table, replaces the old count
    // with 0 and resets the flag itself.
    EXPECT_EQ(g.count(), 0);
    EXPECT_FALSE(g.reload);
  }
  Boxes().clear();  // the emptied tables' "No current record."
}

TEST_F(ClientDBManagerTest, AnEmptyLookupTableShowsTheEngineErrorOnce) {
  std::vector<std::string> rows = Lookups();
  // The rows run in order, so these deletes come after the inserts and leave two tables empty
  // while the other lookups stay filled.
  rows.push_back("DELETE FROM Country");
  rows.push_back("DELETE FROM Genre");
  MakeDatabase(rows);
  CClientDBManager manager(nullptr);
  // An empty table is no failed load: the result is TRUE and the array exists with count 0. A null
  // array is what a database that cannot be opened gives.
  EXPECT_TRUE(manager.LoadAllLookups());
  ASSERT_NE(manager.GetCountries(), nullptr);
  EXPECT_EQ(manager.GetCountries()->count, 0);
  EXPECT_EQ(manager.GetGenres()->count, 0);
  // Both empty tables raise the same error: one box, " " before the engine's text.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, " No current record.");
  EXPECT_EQ(Boxes()[0].type, (unsigned)(MB_OK | MB_ICONEXCLAMATION));
}

TEST_F(ClientDBManagerTest, TheUpdateIntervalNeedsExactlyOneRow) {
  // No row loads as 0 but shows the engine's error, one row gives its value, and two rows are
  // refused without a box, with the interval left at 0 rather than at either row's value.
  const struct {
    std::vector<std::string> rows;
    BOOL loaded;
    long interval;
    size_t boxes;
  } cases[] = {
      {{}, TRUE, 0, 1},
      {{"INSERT INTO UpdateDB VALUES (900)"}, TRUE, 900, 0},
      {{"INSERT INTO UpdateDB VALUES (900)", "INSERT INTO UpdateDB VALUES (60)"}, FALSE, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows.size());
    // The framework runs these two once per test; calling them by hand starts each case over, so
    // neither rows nor boxes carry over from the case before.
    TearDown();
    SetUp();
    MakeDatabase(c.rows);
    CClientDBManager manager(nullptr);
    EXPECT_EQ(manager.LoadAutoUpdateFreq(), c.loaded);
    EXPECT_EQ(manager.GetCachedAutoUpdateFreq(), c.interval);
    EXPECT_EQ(Boxes().size(), c.boxes);
    // One table that fails to load makes the whole load fail, so a second UpdateDB row is enough
    // to turn LoadAllLookups to FALSE.
    if (!c.loaded) { EXPECT_FALSE(manager.LoadAllLookups()); }
  }
}

TEST_F(ClientDBManagerTest, TableVersionsAreReadAndWrittenButNeverInserted) {
  MakeDatabase(Lookups());
  CClientDBManager manager(nullptr);
  EXPECT_EQ(manager.GetTableVersion(2), 41);
  EXPECT_TRUE(manager.SetTableVersion(2, 42));
  EXPECT_EQ(manager.GetTableVersion(2), 42);
  // -1 means that the table has no version row. Setting a version for such an id returns FALSE and
  // adds none, so the next read still gives -1.
  EXPECT_EQ(manager.GetTableVersion(9), -1);
  EXPECT_FALSE(manager.SetTableVersion(9, 7));
  EXPECT_EQ(manager.GetTableVersion(9), -1);
  std::unique_ptr<CDaoRecordset> all(manager.OpenRecordset(17, "select * from tableversions"));
  // A DAO recordset counts the records visited so far, so it has to go to the end before the count
  // is that of the whole table.
  all->MoveLast();
  EXPECT_EQ(all->GetRecordCount(), 1);
}

TEST_F(ClientDBManagerTest, ResetQualityRankTurnsEveryNewStationIntoOnline) {
  std::vector<std::string> rows;
  // Rank 2 becomes 3 and the other ranks stay: 1, 2, 2, 3, 4, 2 turns into 1, 3, 3, 3, 4, 3, the
  // "133343" expected below.
  const long ranks[] = {1, 2, 2, 3, 4, 2};
  // The serials end in one digit, so sorting them as text gives the order of the array. With more
  // than ten rows "SSN10" would come before "SSN2" and the expected string would no longer line
  // up.
  for (size_t i = 0; i < std::size(ranks); ++i)
    rows.push_back("INSERT INTO Station (StationSN, QualityRank) VALUES ('SSN" + std::to_string(i) + "', " +
                   std::to_string(ranks[i]) + ")");
  MakeDatabase(rows);
  CClientDBManager manager(nullptr);
  EXPECT_TRUE(manager.ResetQualityRank());
  std::unique_ptr<CStationRecordset> set(
      static_cast<CStationRecordset*>(manager.OpenRecordset(2, "select * from station order by StationSN")));
  std::string after;
  for (; !set->IsEOF(); set->MoveNext()) after += std::to_string(set->m_QualityRank);
  EXPECT_EQ(after, "133343");
}

TEST_F(ClientDBManagerTest, NoDatabaseGivesEveryFailureValueWithoutABox) {
  // This folder is never created. A missing file is an ordinary state that is answered quietly,
  // unlike a file that is there but cannot be read as the database.
  SetDbPath((Root() + "/nowhere").c_str());
  // Also with the file's opening started ahead, as the start-up does.
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "opened ahead" : "opened on demand");
    CClientDBManager manager(nullptr);
    if (ahead) manager.m_pDatabase->StartOpening();
    EXPECT_FALSE(manager.LoadAllLookups());
    // Null, not an empty array: callers have to check the pointer before they read count.
    EXPECT_EQ(manager.GetCountries(), nullptr);
    EXPECT_EQ(manager.OpenRecordset(2, "select * from station"), nullptr);
    EXPECT_EQ(manager.GetTableVersion(2), -1);
    EXPECT_FALSE(manager.SetTableVersion(2, 1));
    EXPECT_FALSE(manager.ResetQualityRank());
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(ClientDBManagerTest, AFileThatIsNoDatabaseIsRefusedUntouchedWithOneBox) {
  // A separate file that serves only as a source of bytes; the manager opens the common path,
  // where each case writes its own content.
  std::string plainPath = Root() + "/plain.db";
  qvtest::MakeFixtureDatabase(plainPath, {"INSERT INTO UpdateDB VALUES (1800)"}, "");
  std::string plain = qvtest::ReadFile(plainPath);
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  std::string random(16384, '\0');
  for (char& c : random) c = (char)rng();
  std::string text;
  // Forty lines of 37 characters make 1480 bytes, more than the 100-byte header of an SQLite file,
  // while the short text case ends well inside it. The truncated case keeps exactly those first
  // 100 bytes.
  for (int i = 0; i < 40; ++i) text += "This is a text file, not a database.\n";
  const struct {
    const char* fixture;
    std::string bytes;
  } cases[] = {
      {"ZeroLength", ""},
      {"TruncatedHeader", plain.substr(0, 100)},
      {"RandomBytes", random},
      {"PlainSqliteWithoutThePassword", plain},
      {"TextFile", text},
      {"ShortTextFile", "not a database\n"},
  };
  const std::string path = CommonDatabasePath();
  SetDbPath("");
  for (bool ahead : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.fixture) + (ahead ? " opened ahead" : ""));
      qvtest::WriteFile(path, c.bytes);
      // Cleared for each case, as the count below is meant for one manager alone.
      Boxes().clear();
      {
        // The inner block ends the manager, and with it its connection, before the file is
        // compared and the side files are looked for.
        CClientDBManager manager(nullptr);
        if (ahead) manager.m_pDatabase->StartOpening();
        EXPECT_FALSE(manager.LoadAllLookups());
        EXPECT_EQ(manager.OpenRecordset(2, "select * from station"), nullptr);
        EXPECT_EQ(manager.GetTableVersion(2), -1);
        EXPECT_FALSE(manager.SetTableVersion(2, 1));
        EXPECT_FALSE(manager.ResetQualityRank());
      }
      // Five calls were refused, yet the user sees one box, since the repeated error text is not
      // shown again.
      ASSERT_EQ(Boxes().size(), 1u);
      EXPECT_EQ(Boxes()[0].caption, "Error Notification");
      EXPECT_NE(Boxes()[0].text.find(path), std::string::npos) << Boxes()[0].text;
      EXPECT_EQ(qvtest::ReadFile(path), c.bytes);
      // These are the side files SQLite puts next to a database; one left behind would show that
      // the refused file had been worked on.
      for (const char* suffix : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(std::filesystem::exists(path + suffix)) << suffix;
    }
  }
}

TEST_F(ClientDBManagerTest, ReportErrorShowsEachDistinctTextOnce) {
  CClientDBManager manager(nullptr);
  // Four texts give three boxes. The second differs from the first only in case and is dropped;
  // the last is shown again because "Locked." came between. A text is thus compared with the one
  // shown just before it, not with the whole history.
  const char* const texts[] = {"Disk full.", "DISK FULL.", "Locked.", "Disk full."};
  for (const char* t : texts) {
    CSimpleException e(t);
    manager.ReportError(&e);
  }
  ASSERT_EQ(Boxes().size(), 3u);
  EXPECT_EQ(Boxes()[0].text, " Disk full.");
  EXPECT_EQ(Boxes()[1].text, " Locked.");
}

// The station names are read in the background as soon as the database is open, for the first
// search; a file swapped in meanwhile (closed for the replacement while they are read, opened
// again) is searched as it is, and read ahead afresh.
TEST_F(ClientDBManagerTest, TheSearchedTextIsReadAheadAndASwappedFileAfresh) {
  // Genre 3 and IsDeleted 0 let each station through the search's filters, and UserComments stays
  // unset, so the number found is the number of matching names. The lookup rows are there so that
  // LoadAllLookups succeeds.
  auto catalogue = [](const char* name, int n) {
    std::vector<std::string> rows = Lookups();
    for (int i = 0; i < n; ++i)
      rows.push_back("INSERT INTO Station (StationSN, GenreID, StationName, IsDeleted) VALUES ('SSN" + std::to_string(i) +
                     "', 3, '" + name + " " + std::to_string(i) + "', 0)");
    return rows;
  };
  // Gives -1 when the search cannot run, which keeps a failure apart from 0 matches. MoveLast is
  // skipped on an empty set, where it would raise an error, and otherwise makes the count
  // complete.
  auto found = [](CClientDBManager& manager, const char* word) {
    const std::string sql = std::string("select * from station where (NOT GenreID=11 and NOT GenreID=12) and ( ") +
                            "stationname like \"*" + word + "*\"  and IsDeleted=FALSE ) or ( UserComments like \"*" +
                            word + "*\"  and IsDeleted=FALSE )";
    std::unique_ptr<CDaoRecordset> set(manager.OpenRecordset(DBT_STATION, sql.c_str()));
    if (!set) return -1L;
    if (!set->IsEOF()) set->MoveLast();
    return set->GetRecordCount();
  };
  MakeDatabase(catalogue("Ärzte TV", 300));
  CClientDBManager manager(nullptr);
  manager.m_pDatabase->StartOpening();
  ASSERT_TRUE(manager.LoadAllLookups());
  double ms = 0, cpuMs = 0;
  EXPECT_TRUE(qvtest::WaitForFoldedTextAhead(*manager.m_pDatabase, ms, cpuMs));
  // The small "ä" has to find the stored "Ä", so the comparison ignores case beyond the ASCII
  // letters.
  EXPECT_EQ(found(manager, "ärzte"), 300);

  ASSERT_TRUE(manager.CloseForReplace());
  // The new file is built beside the old one and renamed over it while the manager is closed, so
  // the path never holds a half-written catalogue.
  qvtest::MakeFixtureDatabase(CommonDatabasePath() + ".new", catalogue("Straße", 120));
  std::filesystem::rename(CommonDatabasePath() + ".new", CommonDatabasePath());
  ASSERT_TRUE(manager.ReopenAfterReplace());
  // Closed again for a second swap before its names were read.
  ASSERT_TRUE(manager.CloseForReplace());
  ASSERT_TRUE(manager.ReopenAfterReplace());
  EXPECT_TRUE(qvtest::WaitForFoldedTextAhead(*manager.m_pDatabase, ms, cpuMs));
  // No hit for the old word shows that no text read from the first file survived the swap. The
  // capital "ẞ" must then match the "ß" in all 120 new names.
  EXPECT_EQ(found(manager, "ärzte"), 0);
  EXPECT_EQ(found(manager, "STRAẞE"), 120);
}

}  // namespace
