// Where the channel database file is looked for, opening it, and the engine-error box.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "database/ChannelDatabase.h"
#include "database/DatabaseTestSupport.h"
#include "database/StationRecordset.h"
#include "helpers/FixtureDatabase.h"
#include "foundation/Constants.h"
#include "ui/WinApp.h"
#include "ui/Wnd.h"

namespace {

class ChannelDatabaseTest : public qvtest::DatabasePartsTest {
 protected:
  // A catalogue of the given size in a folder under the root, its indexes in another order, made
  // the one DbPath names; its path.
  std::string MakeFileInAnotherOrder(const std::string& folderUnderRoot, int stations) {
    const std::string folder = Root() + folderUnderRoot;
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Quovantero.dll";
    qvtest::MakeFixtureDatabase(
        path, {"INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank, StatusCode) "
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(stations) + ") SELECT 'SSN' || i, 'Name ' || i, i MOD 15, i MOD 100, 0, 1, 0 FROM n",
               "PRAGMA user_version=0"});
    SetDbPath(folder.c_str());
    return path;
  }
};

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

// A file whose indexes were sorted in another order is sorted again at its first open; meanwhile
// the user-interface thread goes on (a timer ticks) and a window shows how far the sort has come.
int g_ticks = 0;
bool g_windowSeen = false;

// Also when the start opened the file ahead on a worker: the sort waits for the thread that
// takes the connection, and runs there with its window.
TEST_F(ChannelDatabaseTest, AFileSortedInAnotherOrderIsSortedWhileAWindowShowsIt) {
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "opened ahead" : "opened at once");
    const std::string path = MakeFileInAnotherOrder(ahead ? "/ahead" : "/data", 80000);
    const CString connect = CString(";PWD=") + GetDatabasePassword();
    ASSERT_TRUE(CDaoDatabase::NeedsIndexSort(path.c_str(), connect));

    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "timer host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    g_ticks = 0;
    g_windowSeen = false;
    CChannelDatabase db;
    if (ahead) db.StartOpening();
    host.SetTimer(1, 10, [](HWND, UINT, UINT_PTR, DWORD) {
      ++g_ticks;
      if (::FindWindowA(nullptr, AfxGetAppName())) g_windowSeen = true;
    });
    EXPECT_TRUE(db.EnsureOpen());
    host.KillTimer(1);
    EXPECT_GT(g_ticks, 0) << "the user-interface thread went on while the file was sorted";
    EXPECT_TRUE(g_windowSeen) << "a window showed the sort";
    EXPECT_EQ(::FindWindowA(nullptr, AfxGetAppName()), nullptr) << "and went with it";

    // Sorted once: found through its indexes, and not sorted again.
    CStationRecordset set(&db);
    ASSERT_TRUE(db.OpenRecordset(&set, "select * from station where StationSN='ssn40000'"));
    EXPECT_EQ(set.GetStationSN(), "SSN40000");
    set.Close();
    db.CloseDatabase();
    EXPECT_FALSE(CDaoDatabase::NeedsIndexSort(path.c_str(), connect));
    host.DestroyWindow();
  }
}

// With a view of its progress (the frame's), the sort tells it there, from 0 to 100 in order,
// and shows no window of its own.
TEST_F(ChannelDatabaseTest, ASortWithAProgressViewShowsItThereAndNoWindow) {
  const std::string path = MakeFileInAnotherOrder("/data", 80000);
  CChannelDatabase db;
  std::vector<int> told;
  bool windowSeen = false;
  db.SetSortProgressView([&](int percent) {
    told.push_back(percent);
    if (::FindWindowA(nullptr, AfxGetAppName())) windowSeen = true;
  });
  EXPECT_TRUE(db.EnsureOpen());
  EXPECT_FALSE(windowSeen);
  ASSERT_GE(told.size(), 2u);
  EXPECT_EQ(told.front(), 0);
  EXPECT_EQ(told.back(), 100);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_EQ(std::adjacent_find(told.begin(), told.end()), told.end()) << "each figure once";
  db.CloseDatabase();
  EXPECT_FALSE(CDaoDatabase::NeedsIndexSort(path.c_str(), CString(";PWD=") + GetDatabasePassword()));
}

// The figures the sort tells move inside the sort of each index (by the engine's steps done of
// the steps the index takes), not only as each index ends: three of the station table's indexes
// are a third of the work each.
TEST_F(ChannelDatabaseTest, TheSortTellsItsProgressInsideEachIndex) {
  const std::string path = MakeFileInAnotherOrder("/data", 80000);
  std::vector<int> told;
  CDaoDatabase db;
  db.SetIndexSortRunner([&](const CDaoDatabase::IndexSortWork& work) {
    work([&](int percent) {
      if (told.empty() || told.back() != percent) told.push_back(percent);
      return true;
    });
  });
  db.Open(path.c_str(), FALSE, FALSE, CString(";PWD=") + GetDatabasePassword());
  db.Close();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front(), 0);
  EXPECT_EQ(told.back(), 100);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  auto toldBetween = [&](int from, int to) {
    return std::any_of(told.begin(), told.end(), [&](int p) { return p > from && p < to; });
  };
  EXPECT_TRUE(toldBetween(0, 33) && toldBetween(34, 66) && toldBetween(67, 100)) << ::testing::PrintToString(told);
  EXPECT_FALSE(CDaoDatabase::NeedsIndexSort(path.c_str(), CString(";PWD=") + GetDatabasePassword()));
}

// The user ends the program while the file is sorted: the sort stops at once and leaves the file
// in its old order, usable, with no journal once closed; the next start sorts it.
TEST_F(ChannelDatabaseTest, AnExitAskedDuringTheSortStopsItAndTheNextOpenSortsTheFile) {
  const std::string path = MakeFileInAnotherOrder("/data", 200000);
  const CString connect = CString(";PWD=") + GetDatabasePassword();
  {
    CChannelDatabase db;
    PostQuitMessage(0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(db.EnsureOpen()) << "the file opens in its old order";
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    MSG msg;
    EXPECT_TRUE(::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT) << "the quit stays for the loop";
    CStationRecordset set(&db);
    ASSERT_TRUE(db.OpenRecordset(&set, "select * from station where StationSN='ssn40000'"));
    EXPECT_EQ(set.GetStationSN(), "SSN40000");
    set.Close();
    db.CloseDatabase();
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_TRUE(CDaoDatabase::NeedsIndexSort(path.c_str(), connect)) << "stopped after " << ms << " ms";
  }
  CChannelDatabase db;
  EXPECT_TRUE(db.EnsureOpen());
  db.CloseDatabase();
  EXPECT_FALSE(CDaoDatabase::NeedsIndexSort(path.c_str(), connect));
}

}  // namespace
