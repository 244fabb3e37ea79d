/*
 * Runs real programs and checks what the parent learns of them: exit codes, whether they still
 * run, and the folder they run in. The process tests create a child from a writable copy of the
 * command line, wait on its handles and close both the process and the thread handle. How a line
 * splits into arguments is also checked directly, without starting anything.
 */
#include "system/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/DataRoot.h"
#include "system/Event.h"

namespace {

// Returns the child's exit code or a number beyond the 255 an exit code can reach: 1000 if it did
// not start, 3000 if it did not end within 20 seconds, 2000 if its code could not be read.
DWORD RunToEnd(const char* commandLine) {
  std::string line = commandLine;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1000;
  DWORD wait = WaitForSingleObject(pi.hProcess, 20000);
  DWORD code = 2000;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return wait == WAIT_OBJECT_0 ? code : 3000;
}

TEST(ProcessTest, ChildExitCodesReachTheParent) {
  struct Case {
    const char* commandLine;
    DWORD code;
  } cases[] = {
      {"/bin/sh -c \"exit 3\"", 3},
      {"/bin/sh -c \"exit 0\"", 0},
      {"sh -c \"exit 255\"", 255},                      // found on PATH
      {"/bin/sh -c \"kill -9 $$\"", 128 + 9},           // killed by a signal
      {"/bin/sh -c \"test \\\"a b\\\" = 'a b'\"", 0},  // a quoted quote stays one argument
      {"/no/such/program", 1000},
  };
  for (const Case& c : cases) EXPECT_EQ(RunToEnd(c.commandLine), c.code) << c.commandLine;
}

TEST(ProcessTest, RunningChildIsStillActiveUntilTerminated) {
  // The program itself, not a shell around it: terminating ends only the process named, and a
  // grandchild would outlive the test holding its output open.
  std::string line = "/bin/sleep 30";
  STARTUPINFOA si = {};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  EXPECT_NE(pi.dwProcessId, 0u);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 50), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);

  // A wait on the child and an event ends with whichever comes first.
  HANDLE e = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  HANDLE both[2] = {pi.hProcess, e};
  // The event is created signalled, so the wait ends at once with its index, 1, while the child at
  // index 0 still runs.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 1000), WAIT_OBJECT_0 + 1);
  CloseHandle(e);

  EXPECT_TRUE(TerminateProcess(pi.hProcess, 7));
  // The thread handle is signalled by the end of the process too; waiting for it makes sure the
  // code read next is the final one.
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_FALSE(TerminateProcess(pi.hProcess, 8));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

class ProcessFolderTest : public qvtest::DataRootTest {};

TEST_F(ProcessFolderTest, ChildRunsInTheGivenFolderWithTheGivenProgram) {
  // With the program given separately, the first word is only its argument zero, and the shell
  // acts on what follows.
  std::string line = "ignored -c \"pwd > where.txt\"";
  STARTUPINFOA si = {};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessA("/bin/sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, Root().c_str(), &si, &pi));
  ASSERT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  char real[4096];
  // The data root may be reached through a link while pwd prints the real folder, so the expected
  // path is resolved first.
  ASSERT_NE(realpath(Root().c_str(), real), nullptr);
  EXPECT_EQ(qvtest::ReadFile(Root() + "/where.txt"), std::string(real) + "\n");
}

// Backslashes are plain characters unless they stand before a quote. There each pair becomes one,
// and an odd one left over makes the quote literal. A doubled quote inside quotes gives one quote,
// quotes within a word do not split it, and an empty pair is an empty argument while blanks alone
// give none.
TEST(ProcessTest, CommandLinesSplitByTheUsualRules) {
  struct Case {
    const char* line;
    std::vector<std::string> args;
  } cases[] = {
      {"a b  c", {"a", "b", "c"}},
      {"\"C:\\Program Files\\x.exe\" /verysilent", {"C:\\Program Files\\x.exe", "/verysilent"}},
      {"a\\\\b \\\"q\\\"", {"a\\\\b", "\"q\""}},
      {"\"a\\\\\" b", {"a\\", "b"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"x\"y z\"w", {"xy zw"}},
      {"", {}},
      {"   ", {}},
      {"\"\"", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const CString& a : AfxSplitCommandLine(c.line)) got.push_back(a.str());
    EXPECT_EQ(got, c.args) << c.line;
  }
}

}  // namespace
