/*
 * Compares the derived name constants with the product name, and checks copies that another
 * translation unit took before main, fetched through CopiedDuringStaticInit. The settings test
 * then changes environment variables and calls the same getters again after each change, so it
 * passes only if a getter looks at the environment on every call. Defaults are read first, with
 * the variables unset, and serve as the expected values later.
 */
#include "foundation/Constants.h"

#include <gtest/gtest.h>
#include <stdlib.h>

CString CopiedDuringStaticInit(int which);

namespace {

TEST(ConstantsTest, ProductKeyIsBuiltFromTheProductName) {
  EXPECT_STREQ(PRODUCT_KEY, CString("SOFTWARE\\Tessmark\\") + PRODUCT_NAME);
  EXPECT_STREQ(PROGRAM_EXE_NAME, CString(PRODUCT_NAME) + ".exe");
}

TEST(ConstantsTest, ReadableFromStaticInitialisationOfAnotherUnit) {
  EXPECT_STREQ(CopiedDuringStaticInit(0), "SOFTWARE\\Tessmark\\Quovantero");
  EXPECT_STREQ(CopiedDuringStaticInit(1), "load_program_steps");
  // Find gives the position of the path, and 0 would mean that nothing stands before it. Asking
  // for more than 0 proves that the host was already there during static initialisation.
  EXPECT_TRUE(CopiedDuringStaticInit(2).Find(UPDATE_CONNECTOR_PATH) > 0);
}

class SettingsEnvironment : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so a variable left set would reach the tests
  // that run afterwards.
  void TearDown() override {
    for (const char* v : {"QUOVANTERO_DB_PASSWORD", "QUOVANTERO_UPDATE_KEY", "QUOVANTERO_UPDATE_HOST",
                          "QUOVANTERO_DOWNLOAD_HOST"})
      unsetenv(v);
  }
};

TEST_F(SettingsEnvironment, EnvironmentOverridesEachDefault) {
  for (const char* v : {"QUOVANTERO_DB_PASSWORD", "QUOVANTERO_UPDATE_KEY", "QUOVANTERO_UPDATE_HOST",
                        "QUOVANTERO_DOWNLOAD_HOST"})
    unsetenv(v);
  const CString password = GetDatabasePassword();
  EXPECT_EQ(password.GetLength(), 20);
  const CString updateHost = GetUpdateServerHost(), downloadHost = GetDownloadServerHost();
  EXPECT_FALSE(updateHost.IsEmpty());
  EXPECT_FALSE(downloadHost.IsEmpty());

  struct Case {
    const char* variable;
    const char* value;
    CString (*read)();
    CString expected;  // empty: the default stays
  } cases[] = {
      {"QUOVANTERO_DB_PASSWORD", "test-password", GetDatabasePassword, "test-password"},
      {"QUOVANTERO_DB_PASSWORD", "", GetDatabasePassword, password},
      {"QUOVANTERO_UPDATE_KEY", "a2V5", GetUpdatePublicKey, "a2V5"},
      {"QUOVANTERO_UPDATE_HOST", "127.0.0.1:8123", GetUpdateConnectorLocation,
       "127.0.0.1:8123/standalone/connection/DatabaseUpdateConnector.php"},
      {"QUOVANTERO_UPDATE_HOST", "", GetUpdateServerHost, updateHost},
      {"QUOVANTERO_DOWNLOAD_HOST", "127.0.0.1:8124", GetLiveUpdatePageUrl,
       "http://127.0.0.1:8124/standalone/pages/zqv2/update/update.html"},
      {"QUOVANTERO_DOWNLOAD_HOST", "127.0.0.1:8124", GetErrorReportPageUrl,
       "http://127.0.0.1:8124/standalone/pages/reportError.php"},
  };
  for (const Case& c : cases) {
    // A variable set to an empty string counts as unset, which is why those rows expect the
    // default read above.
    setenv(c.variable, c.value, 1);
    EXPECT_STREQ(c.read(), c.expected) << c.variable << "=" << c.value;
    unsetenv(c.variable);
  }
}

}  // namespace
