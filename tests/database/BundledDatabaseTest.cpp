// The channel database the build makes: every lookup the program relies on is there, and the
// stations of the local clips point at clips that exist once the database is placed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "BuildPaths.h"
#include "ChannelDatabasePlacement.h"
#include "database/ClientDBManager.h"
#include "database/DatabaseTestSupport.h"
#include "database/StationRecordset.h"
#include "foundation/Constants.h"
#include "helpers/FixtureDatabase.h"
#include "resource.h"

namespace {

class BundledDatabaseTest : public qvtest::DatabasePartsTest {
 protected:
  void SetUp() override {
    qvtest::DatabasePartsTest::SetUp();
    unsetenv("QUOVANTERO_DB_PASSWORD");  // made with the password's default
    std::string bundled = std::string(QV_BINARY_DIR) + "/Quovantero.dll";
    ASSERT_TRUE(std::filesystem::exists(bundled)) << "the build makes " << bundled;
    std::filesystem::copy_file(bundled, CommonDatabasePath());
    SetDbPath("");
  }
};

TEST_F(BundledDatabaseTest, HoldsTheLookupsAndLinkTargetsTheProgramReads) {
  CClientDBManager manager(nullptr);
  ASSERT_TRUE(manager.LoadAllLookups());
  EXPECT_TRUE(Boxes().empty());

  std::set<std::string> players;
  for (int i = 0; i < manager.GetPlayerTypes()->count; ++i) players.insert(manager.GetPlayerTypes()->codes[i].str());
  EXPECT_EQ(players, (std::set<std::string>{"PT1", "PT2", "PT3", "PT4", "PT5"}));
  bool wmp = false;
  for (int i = 0; i < manager.GetPlayerTypes()->count; ++i) wmp |= manager.GetPlayerTypes()->names[i] == "WMPPlayer";
  EXPECT_TRUE(wmp);

  std::set<std::string> targets;
  BannerArray* banners = manager.GetBanners();
  for (int i = 0; i < banners->count; ++i) targets.insert(banners->BannerTargetSN[i].str());
  for (int k = 0; k <= 19; ++k) {
    char key[8];
    std::snprintf(key, sizeof key, "BT%03d", k);
    EXPECT_TRUE(targets.count(key)) << key;
  }
  std::set<long> countries;
  for (int i = 0; i < manager.GetCountries()->count; ++i) countries.insert(manager.GetCountries()->ids[i]);
  for (long id : {1L, 5L, 6L, 7L, 9L, 12L, 13L, 23L, 24L, 36L, 86L}) EXPECT_TRUE(countries.count(id)) << id;
  EXPECT_EQ(manager.GetGenres()->count, 15);
  EXPECT_GT(manager.GetAutoUpdateFreq(), 0);
  EXPECT_GT(manager.GetStationTypes()->count, 0);
  EXPECT_GT(manager.GetLanguages()->count, 0);
  EXPECT_GT(manager.GetSites()->count, 0);
  EXPECT_EQ(manager.GetTableVersion(2), 1);
  EXPECT_EQ(manager.GetTableVersion(9), 1);
}

TEST_F(BundledDatabaseTest, GenresAndCountriesCarryTheIdsTheStationPageChoosesBy) {
  CClientDBManager manager(nullptr);
  ASSERT_TRUE(manager.LoadAllLookups());
  auto name = [](IdNameArray* table, long id) {
    for (int i = 0; i < table->count; ++i)
      if (table->ids[i] == id) return std::string(table->names[i].str());
    return std::string("<none>");
  };
  // Each genre button names its genre with its tool tip; the editor lists the table's names.
  const struct {
    long id;
    UINT button;
  } genres[] = {{0, IDS_GENRE_GENERAL},     {1, IDS_GENRE_NEWS},          {2, IDS_GENRE_SPORTS},
                {4, IDS_GENRE_RELIGION},    {5, IDS_GENRE_ENTERTAINMENT}, {6, IDS_GENRE_SHOPPING},
                {7, IDS_GENRE_EDUCATIONAL}, {8, IDS_GENRE_POLITICS},      {13, IDS_GENRE_CLASSIC},
                {14, IDS_GENRE_CARTOONS}};
  for (const auto& g : genres) {
    CString tip;
    ASSERT_TRUE(tip.LoadString(g.button));
    EXPECT_EQ(name(manager.GetGenres(), g.id), tip.str()) << "genre " << g.id;
  }
  EXPECT_NE(name(manager.GetGenres(), 12), "<none>");
  const struct {
    long id;
    const char* name;
  } countries[] = {{1, "United States"}, {6, "Canada"}, {36, "United Kingdom"}, {5, "Australia"},
                   {12, "Germany"},      {13, "France"}, {86, "Mexico"},        {7, "Netherlands"},
                   {23, "China"},        {9, "Spain"},   {24, "Italy"}};
  for (const auto& c : countries) EXPECT_EQ(name(manager.GetCountries(), c.id), c.name) << "country " << c.id;

  // Every station lies in a genre of the table, and the Game tab's genre has stations.
  std::unique_ptr<CStationRecordset> set(
      static_cast<CStationRecordset*>(manager.OpenRecordset(2, "select * from station where IsDeleted=0")));
  ASSERT_NE(set, nullptr);
  int games = 0;
  for (; !set->IsEOF(); set->MoveNext()) {
    EXPECT_NE(name(manager.GetGenres(), set->GetGenreID()), "<none>") << set->GetStationSN().str();
    games += set->GetGenreID() == 12;
  }
  set->Close();
  EXPECT_GE(games, 1) << "the Game tab lists genre 12";
}

// The clip stations' addresses, by SN.
std::map<std::string, std::string> ClipAddresses(CClientDBManager& manager) {
  std::map<std::string, std::string> out;
  std::unique_ptr<CStationRecordset> set(static_cast<CStationRecordset*>(manager.OpenRecordset(
      2, "select * from station where IsDeleted=0 and StreamURL like '*clips/*' order by StationSN")));
  if (!set) return out;
  for (; !set->IsEOF(); set->MoveNext()) {
    EXPECT_EQ(set->GetPlayerTypeSN(), "PT2");
    out[set->GetStationSN().str()] = set->GetPlayStreamURL().str();
  }
  set->Close();
  return out;
}

TEST_F(BundledDatabaseTest, TheFileNamesNoBuildFolderAndThePlacementPutsTheClipsBesideTheDatabase) {
  {
    CClientDBManager manager(nullptr);
    const std::map<std::string, std::string> bundled = ClipAddresses(manager);
    ASSERT_GE(bundled.size(), 3u);
    for (const auto& [sn, url] : bundled) {
      EXPECT_EQ(url.rfind("HelpFiles/clips/", 0), 0u) << sn << " " << url << ": relative to the program";
      EXPECT_TRUE(std::filesystem::exists(std::string(QV_BINARY_DIR) + "/" + url)) << url;
    }
  }
  // Placed as an installation places it: the addresses name the copies beside the database.
  std::filesystem::remove(CommonDatabasePath());
  const std::string common = std::filesystem::path(CommonDatabasePath()).parent_path().string();
  std::string error;
  ASSERT_TRUE(PlaceChannelDatabase(QV_BINARY_DIR, common, &error)) << error;
  std::map<std::string, std::string> placed;
  {
    CClientDBManager manager(nullptr);
    placed = ClipAddresses(manager);
  }
  ASSERT_GE(placed.size(), 3u);
  for (const auto& [sn, url] : placed) {
    EXPECT_EQ(url.rfind(common + "/clips/", 0), 0u) << sn << " " << url;
    EXPECT_TRUE(std::filesystem::exists(url)) << url;
  }

  // A database placed from a checkout that has moved since is pointed at the copies again; a
  // user's own channel that names such a path keeps it.
  const std::string old = "/gone/checkout/build/HelpFiles/clips/testsrc2.mp4";
  qvtest::RunOnDatabase(CommonDatabasePath(),
                        {"UPDATE Station SET StreamURL='" + old + "' WHERE StationSN='SSN00000001'",
                         "INSERT INTO Station (StationSN, GenreID, PlayerTypeSN, StationName, StreamURL, "
                         "IsUserDefined, IsDeleted) VALUES ('USSN00001', 0, 'PT2', 'Mine', '" + old + "', 1, 0)"},
                        GetDatabasePassword().str());
  ASSERT_TRUE(PlaceChannelDatabase(QV_BINARY_DIR, common, &error)) << error;
  CClientDBManager manager(nullptr);
  const std::map<std::string, std::string> again = ClipAddresses(manager);
  EXPECT_EQ(again.at("SSN00000001"), placed.at("SSN00000001"));
  EXPECT_EQ(again.at("USSN00001"), old);
}

// The page station shows a page of the program's own, wherever the program folder is: the file
// names it relative to the program, and the placement points it at the program's page, also in a
// database an earlier build placed (which named a site) or placed from a checkout that has moved;
// an address an update gave it stays.
TEST_F(BundledDatabaseTest, ThePlacementPointsThePageStationAtTheProgramsOwnPage) {
  constexpr char kPageSN[] = "SSN00000103";
  auto address = [&] {
    CClientDBManager manager(nullptr);
    std::unique_ptr<CStationRecordset> set(static_cast<CStationRecordset*>(
        manager.OpenRecordset(2, CString("select * from station where StationSN='") + kPageSN + "'")));
    if (!set || set->IsEOF()) return std::string("<none>");
    EXPECT_EQ(set->GetPlayerTypeSN(), "PT5");
    std::string url = set->GetPlayStreamURL().str();
    set->Close();
    return url;
  };
  EXPECT_EQ(address(), "HelpFiles/testpattern.html") << "relative to the program";
  const std::string page = std::filesystem::path(QV_BINARY_DIR "/HelpFiles/testpattern.html").lexically_normal().string();
  ASSERT_TRUE(std::filesystem::exists(page));
  const std::string common = std::filesystem::path(CommonDatabasePath()).parent_path().string();
  const struct {
    const char* what;
    std::string stored;
    std::string placed;
  } cases[] = {
      {"the bundled name", "HelpFiles/testpattern.html", page},
      {"placed by an earlier build", "https://example.com/", page},
      {"placed from a checkout that has moved", "/gone/checkout/build/HelpFiles/testpattern.html", page},
      {"given by an update", "https://www.quovantero.tv/pattern.html", "https://www.quovantero.tv/pattern.html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::RunOnDatabase(CommonDatabasePath(),
                          {"UPDATE Station SET StreamURL='" + c.stored + "' WHERE StationSN='" + kPageSN + "'"},
                          GetDatabasePassword().str());
    std::string error;
    ASSERT_TRUE(PlaceChannelDatabase(QV_BINARY_DIR, common, &error)) << error;
    EXPECT_EQ(address(), c.placed);
  }
}

}  // namespace
