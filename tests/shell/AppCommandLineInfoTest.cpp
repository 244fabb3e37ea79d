// The command line: switches with their values, and the task id taken from "id".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/FreeHelpers.h"
#include "shell/AppCommandLineInfo.h"
#include "ui/WinApp.h"

namespace {

// Runs a command line through the framework's parser into a CAppCommandLineInfo and checks what
// that object holds afterwards. Parse builds an argument vector, swaps it into the process globals
// for one ParseCommandLine call, restores them and reads one switch back. The tests compare the
// result with a table, or ask the same info object for further switches.
struct Parsed {
  bool found;
  std::string value;
};

Parsed Parse(const std::vector<std::string>& args, const char* name, CAppCommandLineInfo& info) {
  std::vector<char*> argv;
  std::string program = "quovantero";
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  // The pointers lead into the strings of copies, so copies must be complete before this loop and
  // stay alive until the parse is over.
  for (auto& a : copies) argv.push_back(a.data());
  int savedArgc = __argc;
  char** savedArgv = __argv;
  __argc = (int)argv.size();
  __argv = argv.data();
  CWinApp parser("quovantero-test");
  parser.ParseCommandLine(info);
  __argc = savedArgc;
  __argv = savedArgv;
  CString value;
  BOOL found = info.GetParam(name, value);
  return {found != FALSE, value.str()};
}

TEST(AppCommandLineInfoTest, SwitchesTakeTheFirstWordAfterThemAsTheirValue) {
  struct Case {
    std::vector<std::string> args;
    bool found;
    const char* value;
    long taskId;
  };
  const Case cases[] = {
      {{"-id", "12"}, true, "12", 12},
      {{"/id", "12"}, true, "12", 12},
      {{"-id"}, true, "TRUE", 0},
      {{"-ID", "12"}, false, "", 0},
      {{"-id", "-x"}, true, "TRUE", 0},
      {{"-id", "12", "13"}, true, "12", 12},
      {{"-id", "12abc"}, true, "12abc", 12},
      {{"-id", "abc"}, true, "abc", 0},
      {{"--id", "7"}, false, "", 0},
      {{"7", "-id"}, true, "TRUE", 0},
      {{}, false, "", 0},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    CAppCommandLineInfo info;
    Parsed p = Parse(c.args, "id", info);
    EXPECT_EQ(p.found, c.found);
    if (c.found) { EXPECT_EQ(p.value, c.value); }
    // The task id comes from the leading digits: "12abc" gives 12, while "TRUE" and "abc" give 0,
    // the same as no switch at all.
    EXPECT_EQ(StringToLong(p.value.c_str()), c.taskId);
  }
}

TEST(AppCommandLineInfoTest, EverySwitchIsRecordedAndANewSwitchEndsTheOneBefore) {
  CAppCommandLineInfo info;
  // "-x" ends "-id" before it has a value, "word" goes to x, and "/y" comes last without one, so
  // it reads "TRUE".
  Parse({"-id", "-x", "word", "/y"}, "id", info);
  CString value;
  ASSERT_TRUE(info.GetParam("x", value));
  EXPECT_EQ(value, "word");
  ASSERT_TRUE(info.GetParam("y", value));
  EXPECT_EQ(value, "TRUE");
  ASSERT_TRUE(info.GetParam("-id", value) == FALSE);
  EXPECT_EQ(info.m_strLastSwitch, "y");
}

}  // namespace
