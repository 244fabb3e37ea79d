#include "system/Shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/Module.h"
#include "testing/ShellSeam.h"

namespace {

TEST(ShellTest, OpensOnlyWebAddressesAndFilesOfTheProgramFolder) {
  const std::string folder = AfxGetModuleFolder().str();
  const std::string self = folder + "quovantero_tests";
  struct Case {
    std::string target;
    INT_PTR result;      // above 32: opened
    std::string opened;  // what the opener received
  } cases[] = {
      {"http://127.0.0.1/x", 42, "http://127.0.0.1/x"},
      {"HTTPS://127.0.0.1/a?b=c&d", 42, "HTTPS://127.0.0.1/a?b=c&d"},
      {self, 42, self},
      {"file://" + self, 42, self},
      {"quovantero_tests", 42, self},                        // relative to the program folder
      {folder + "..\\tests\\quovantero_tests", 42, self},   // backslashes, resolved
      {folder + "missing.html", SE_ERR_FNF, ""},
      {folder + "../CMakeCache.txt", SE_ERR_ACCESSDENIED, ""},  // exists, outside the folder
      {"/etc/passwd", SE_ERR_ACCESSDENIED, ""},
      {"file:///etc/passwd", SE_ERR_ACCESSDENIED, ""},
      {"mailto:someone@127.0.0.1", SE_ERR_ACCESSDENIED, ""},
      {"javascript:alert(1)", SE_ERR_ACCESSDENIED, ""},
      {"ftp://127.0.0.1/file", SE_ERR_ACCESSDENIED, ""},
      {"http://", SE_ERR_ACCESSDENIED, ""},
      {"http:///etc/passwd", SE_ERR_ACCESSDENIED, ""},
      {"http://127.0.0.1/a b", SE_ERR_ACCESSDENIED, ""},
      {"http://127.0.0.1/\n--help", SE_ERR_ACCESSDENIED, ""},
      {"", SE_ERR_FNF, ""},
  };
  for (const Case& c : cases) {
    qvtest::ShellRecorder shell;
    INT_PTR r = (INT_PTR)ShellExecuteA(nullptr, "open", c.target.c_str(), nullptr, nullptr, SW_SHOW);
    EXPECT_EQ(r, c.result) << c.target;
    std::vector<std::string> expected;
    if (!c.opened.empty()) expected.push_back(c.opened);
    EXPECT_EQ(shell.Opened(), expected) << c.target;
  }
}

TEST(ShellTest, RefusesOtherVerbsAndParameters) {
  qvtest::ShellRecorder shell;
  EXPECT_EQ((INT_PTR)ShellExecuteA(nullptr, "print", "http://127.0.0.1/", nullptr, nullptr, SW_SHOW), SE_ERR_NOASSOC);
  EXPECT_EQ((INT_PTR)ShellExecuteA(nullptr, "open", "http://127.0.0.1/", "--new-window", nullptr, SW_SHOW),
            SE_ERR_ACCESSDENIED);
  EXPECT_GT((INT_PTR)ShellExecuteA(nullptr, nullptr, "http://127.0.0.1/", "", nullptr, SW_SHOWNORMAL), 32);
  EXPECT_EQ(shell.Opened(), (std::vector<std::string>{"http://127.0.0.1/"}));
}

}  // namespace
