#include "database/DatabaseTestSupport.h"

#include <cstdlib>

#include "core/Exceptions.h"
#include "foundation/Constants.h"
#include "foundation/RegistryKey.h"
#include "helpers/FixtureDatabase.h"
#include "system/SpecialFolders.h"

namespace qvtest {

namespace {

int RecordBox(LPCSTR text, UINT type) {
  DatabasePartsTest::Boxes().push_back({text ? text : "", type});
  return IDOK;
}

}  // namespace

std::vector<ShownBox>& DatabasePartsTest::Boxes() {
  static std::vector<ShownBox> boxes;
  return boxes;
}

void DatabasePartsTest::SetUp() {
  DataRootTest::SetUp();
  Boxes().clear();
  AfxSetMessageBoxHandler(RecordBox);
  setenv("QUOVANTERO_DB_PASSWORD", kFixturePassword, 1);
}

void DatabasePartsTest::TearDown() {
  AfxSetMessageBoxHandler(nullptr);
  unsetenv("QUOVANTERO_DB_PASSWORD");
  DataRootTest::TearDown();
}

void DatabasePartsTest::SetDbPath(const char* value) {
  CRegistryKey key;
  ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, PRODUCT_KEY));
  ASSERT_TRUE(key.SetStringValue(value, "DB Path"));
}

std::string DatabasePartsTest::CommonDatabasePath() const {
  return AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll";
}

}  // namespace qvtest
