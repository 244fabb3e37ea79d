// The one test main of the project.
#include <gtest/gtest.h>

#include <cstring>

#include "helpers/ChildProcess.h"
#include "testing/TestSupport.h"

int main(int argc, char** argv) {
  // A test that needs a second process re-runs this binary with --qv-child=NAME.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--qv-child=", 11) == 0) return qvtest::RunChildMain(argv[i] + 11, argc, argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  qvtest::CreateApplication(argc, argv);
  int rc = RUN_ALL_TESTS();
  qvtest::DestroyApplication();
  return rc;
}
