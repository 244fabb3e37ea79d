// Where the channel database file is looked for, opening it, and the engine-error box.
#include <gtest/gtest.h>

#include <filesystem>

#include "database/ChannelDatabase.h"
#include "database/DatabaseTestSupport.h"
#include "database/StationRecordset.h"
#include "helpers/FixtureDatabase.h"

namespace {

using ChannelDatabaseTest = qvtest::DatabasePartsTest;

CDaoException* EngineError(const char* description) {
  try {
    AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, description);
  } catch (CDaoException* e) {
    return e;
  }
}

TEST_F(ChannelDatabaseTest, TheFileIsLookedForWhereDbPathSays) {
  // No product key: the bare name, resolved against the current directory.
  EXPECT_EQ(CChannelDatabase().GetPath(), "Quovantero.dll");

  const struct {
    std::string dbPath;
    std::string expected;
  } cases[] = {
      {Root() + "/data", Root() + "/data\\Quovantero.dll"},
      {Root() + "/data\\", Root() + "/data\\\\Quovantero.dll"},  // used unchanged
      {"", CommonDatabasePath()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dbPath);
    SetDbPath(c.dbPath.c_str());
    EXPECT_EQ(CChannelDatabase().GetPath().str(), c.expected);
  }
}

TEST_F(ChannelDatabaseTest, OpensTheFileDbPathNamesWithThePasswordSetting) {
  std::filesystem::create_directories(Root() + "/data");
  qvtest::MakeFixtureDatabase(Root() + "/data/Quovantero.dll");
  SetDbPath((Root() + "/data").c_str());
  CChannelDatabase db;
  EXPECT_TRUE(db.EnsureOpen());
  EXPECT_TRUE(db.EnsureOpen());
  EXPECT_TRUE(db.CloseDatabase());
  EXPECT_FALSE(db.IsOpen());
  EXPECT_TRUE(db.CloseDatabase());
  EXPECT_TRUE(db.EnsureOpen());  // opened again after a close

  // Another password: FALSE and one box however often it is tried (the engine cannot tell the
  // file from one that is no database). No file: FALSE, silently, and nothing is created.
  setenv("QUOVANTERO_DB_PASSWORD", "another password", 1);
  CChannelDatabase other;
  EXPECT_FALSE(other.EnsureOpen());
  EXPECT_FALSE(other.EnsureOpen());
  EXPECT_EQ(Boxes().size(), 1u);
  Boxes().clear();
  SetDbPath((Root() + "/empty").c_str());
  CChannelDatabase missing;
  EXPECT_FALSE(missing.EnsureOpen());
  EXPECT_FALSE(std::filesystem::exists(Root() + "/empty"));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ChannelDatabaseTest, AnEngineErrorIsShownOncePerDistinctText) {
  const struct {
    std::vector<const char*> errors;
    size_t boxes;
  } cases[] = {
      {{"Error A", "error a"}, 1},
      {{"Error A", "Error B", "Error A"}, 3},
      {{"Error A", "Error A", "Error A"}, 1},
  };
  for (const auto& c : cases) {
    Boxes().clear();
    CChannelDatabase db;
    for (const char* text : c.errors) {
      CDaoException* e = EngineError(text);
      db.ReportDaoError(e);
      e->Delete();
    }
    EXPECT_EQ(Boxes().size(), c.boxes) << c.errors.size();
  }
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes()[0].text, "Please inform us of the error message below. \n\nError A");
  EXPECT_EQ(Boxes()[0].caption, "Error Notification");
  EXPECT_EQ(Boxes()[0].type, (unsigned)MB_ICONERROR);
}

TEST_F(ChannelDatabaseTest, OpenRecordsetShowsEngineErrorsAndReopensObjects) {
  qvtest::MakeFixtureDatabase(CommonDatabasePath(), {"INSERT INTO Station (StationSN) VALUES ('SSN1')",
                                                     "INSERT INTO Station (StationSN) VALUES ('SSN2')"});
  SetDbPath("");
  CChannelDatabase db;
  ASSERT_TRUE(db.EnsureOpen());
  CStationRecordset set(&db);
  EXPECT_FALSE(db.OpenRecordset(nullptr, "select * from station"));
  EXPECT_FALSE(db.OpenRecordset(&set, ""));
  EXPECT_TRUE(Boxes().empty());

  EXPECT_TRUE(db.OpenRecordset(&set, "select * from station where StationSN='SSN2'"));
  EXPECT_EQ(set.GetStationSN(), "SSN2");
  EXPECT_TRUE(db.OpenRecordset(&set, "select * from station where StationSN='ssn1'"));
  EXPECT_EQ(set.GetStationSN(), "SSN1");
  EXPECT_TRUE(db.OpenTable(&set, "Station"));
  set.MoveLast();
  EXPECT_EQ(set.GetRecordCount(), 2);

  // A bad statement twice: one box, and the object stays constructed and closed.
  EXPECT_FALSE(db.OpenRecordset(&set, "select * from station where"));
  EXPECT_FALSE(set.IsOpen());
  EXPECT_FALSE(db.OpenRecordset(&set, "select * from station where"));
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_FALSE(db.OpenTable(&set, "NoSuchTable"));
  EXPECT_EQ(Boxes().size(), 2u);
}

}  // namespace
