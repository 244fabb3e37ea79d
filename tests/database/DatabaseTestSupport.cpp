/*
 * Gives each database test a fresh record of message boxes and the fixture password in the
 * environment, and has helpers for the database's location.
 */
#include "database/DatabaseTestSupport.h"

#include <cstdlib>

#include "core/Exceptions.h"
#include "foundation/Constants.h"
#include "foundation/RegistryKey.h"
#include "helpers/FixtureDatabase.h"
#include "system/SpecialFolders.h"
#include "testing/ModalAnswers.h"

namespace qvtest {

namespace {
// Counts entries of every kind already scanned, not boxes kept: three prompts with one dialog
// among them give 3 here but two boxes. Clearing the list leaves it alone, so cleared boxes don't
// return.
size_t g_boxesSeen = 0;
}

// The message boxes asked through the modal seam since the last look; a test may clear them.
std::vector<ShownBox>& DatabasePartsTest::Boxes() {
  static std::vector<ShownBox> boxes;
  const auto& asked = ModalAnswers::Asked();
  for (; g_boxesSeen < asked.size(); ++g_boxesSeen)
    if (asked[g_boxesSeen].kind == AfxModalMessageBox)
      boxes.push_back({asked[g_boxesSeen].text, asked[g_boxesSeen].caption, asked[g_boxesSeen].type});
  return boxes;
}

void DatabasePartsTest::SetUp() {
  DataRootTest::SetUp();
  ModalAnswers::Reset();
  // Must go back to 0 with the reset, or the next test's first prompts would be skipped as already
  // seen.
  g_boxesSeen = 0;
  Boxes().clear();
  setenv("QUOVANTERO_DB_PASSWORD", kFixturePassword, 1);
}

void DatabasePartsTest::TearDown() {
  unsetenv("QUOVANTERO_DB_PASSWORD");
  DataRootTest::TearDown();
}

void DatabasePartsTest::SetDbPath(const char* value) {
  CRegistryKey key;
  // A failed assertion leaves only this helper; the calling test runs on.
  ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, PRODUCT_KEY));
  ASSERT_TRUE(key.SetStringValue(value, "DB Path"));
}

std::string DatabasePartsTest::CommonDatabasePath() const {
  return AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll";
}

}  // namespace qvtest
