// The channel database the build makes: every lookup the program relies on is there, and the
// stations of the local clips point at clips that exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "BuildPaths.h"
#include "database/ClientDBManager.h"
#include "database/DatabaseTestSupport.h"
#include "database/StationRecordset.h"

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

TEST_F(BundledDatabaseTest, SomeStationsPlayLocalClips) {
  CClientDBManager manager(nullptr);
  std::unique_ptr<CStationRecordset> set(static_cast<CStationRecordset*>(
      manager.OpenRecordset(2, "select * from station where IsDeleted=0 and StreamURL like '/*'")));
  ASSERT_NE(set, nullptr);
  int clips = 0;
  for (; !set->IsEOF(); set->MoveNext()) {
    EXPECT_TRUE(std::filesystem::exists(set->GetPlayStreamURL().str())) << set->GetPlayStreamURL().str();
    EXPECT_EQ(set->GetPlayerTypeSN(), "PT2");
    ++clips;
  }
  EXPECT_GE(clips, 3);
}

}  // namespace
