// The station record and the play address of a station row.
#include <gtest/gtest.h>

#include <memory>

#include "database/ClientDBManager.h"
#include "database/DatabaseTestSupport.h"
#include "database/StationRecord.h"
#include "database/StationRecordset.h"
#include "helpers/FixtureDatabase.h"

namespace {

using StationRecordTest = qvtest::DatabasePartsTest;

TEST_F(StationRecordTest, ThePlayAddressIsTheLongOneUnlessItIsEmpty) {
  qvtest::MakeFixtureDatabase(
      CommonDatabasePath(),
      {"INSERT INTO Station (StationSN, StreamURL, LongStreamURL) VALUES ('SSN1', 'mms://a', '')",
       "INSERT INTO Station (StationSN, StreamURL, LongStreamURL) VALUES ('SSN2', 'mms://a', ' ')",
       "INSERT INTO Station (StationSN, StreamURL, LongStreamURL) VALUES ('SSN3', 'mms://a', 'rtsp://b')",
       "INSERT INTO Station (StationSN, StreamURL, LongStreamURL) VALUES ('SSN4', 'mms://a', NULL)",
       "INSERT INTO Station (StationSN, StreamURL, LongStreamURL) VALUES ('SSN5', '', '')"});
  SetDbPath("");
  CClientDBManager manager(nullptr);
  // The query's order by makes the rows line up with the expected list below. The unique_ptr owns
  // the recordset and, declared after the manager, is destroyed before it.
  std::unique_ptr<CStationRecordset> set(
      static_cast<CStationRecordset*>(manager.OpenRecordset(2, "select * from station order by StationSN")));
  ASSERT_NE(set, nullptr);
  const char* const expected[] = {"mms://a", " ", "rtsp://b", "mms://a", ""};
  for (const char* address : expected) {
    ASSERT_FALSE(set->IsEOF());
    EXPECT_EQ(set->GetPlayStreamURL(), address) << set->GetStationSN().str();
    set->MoveNext();
  }
}

// Copy construction and assignment are separate paths, so both are checked. The numbers 20, 21 and
// 14 differ so that two swapped fields would show.
TEST(StationRecord, CopiesKeepEveryFieldInItsOwnPlace) {
  CStationRecord a;
  EXPECT_EQ(a.RetryCount, 0);
  EXPECT_TRUE(a.StationSN.IsEmpty());
  a.StationSN = "SSN1";
  a.DeleteAt = "popular";
  a.LongStreamURL = "rtsp://b";
  a.RetryCount = 20;
  a.StatusCode = 21;
  a.QualityRank = 14;
  CStationRecord b(a);
  CStationRecord c;
  c = a;
  for (const CStationRecord* r : {&b, &c}) {
    EXPECT_EQ(r->RetryCount, 20);
    EXPECT_EQ(r->StatusCode, 21);
    EXPECT_EQ(r->QualityRank, 14);
    EXPECT_EQ(r->DeleteAt, "popular");
    EXPECT_EQ(r->LongStreamURL, "rtsp://b");
  }
}

}  // namespace
