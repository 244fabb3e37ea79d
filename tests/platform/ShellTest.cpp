/*
 * Checks which targets ShellExecuteA passes on to the desktop's opener, which it refuses, and how
 * a failing opener is shown to the user. The first two tests run under a qvtest::ShellRecorder and
 * read from it what would have been opened. The last one puts a script named xdg-open on PATH,
 * lets the call start it and waits for the message box that ModalAnswers records. As in Win32, a
 * result above 32 means success, and the successful cases here expect 42.
 */
#include "system/Shell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "system/Module.h"
#include "testing/ModalAnswers.h"
#include "testing/ShellSeam.h"
#include "helpers/DataRoot.h"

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
      {"file://" + folder + "quovantero%5Ftests", 42, self},  // percent-encoded
      {"file://" + self + "%00.html", SE_ERR_ACCESSDENIED, ""},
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
    // A fresh recorder for each case, so that Opened() holds nothing from the case before.
    qvtest::ShellRecorder shell;
    INT_PTR r = (INT_PTR)ShellExecuteA(nullptr, "open", c.target.c_str(), nullptr, nullptr, SW_SHOW);
    EXPECT_EQ(r, c.result) << c.target;
    std::vector<std::string> expected;
    // An empty opened means a refusal: the expected list stays empty, so a target that is refused
    // by its code but still handed on fails the case.
    if (!c.opened.empty()) expected.push_back(c.opened);
    EXPECT_EQ(shell.Opened(), expected) << c.target;
  }
}

TEST(ShellTest, RefusesOtherVerbsAndParameters) {
  qvtest::ShellRecorder shell;
  EXPECT_EQ((INT_PTR)ShellExecuteA(nullptr, "print", "http://127.0.0.1/", nullptr, nullptr, SW_SHOW), SE_ERR_NOASSOC);
  EXPECT_EQ((INT_PTR)ShellExecuteA(nullptr, "open", "http://127.0.0.1/", "--new-window", nullptr, SW_SHOW),
            SE_ERR_ACCESSDENIED);
  // A null verb counts as "open" and an empty parameter string as no parameters.
  EXPECT_GT((INT_PTR)ShellExecuteA(nullptr, nullptr, "http://127.0.0.1/", "", nullptr, SW_SHOWNORMAL), 32);
  EXPECT_EQ(shell.Opened(), (std::vector<std::string>{"http://127.0.0.1/"}));
}



// The desktop's own opener (xdg-open, here a stand-in on PATH that ends as told): a failure that
// comes within moments of the start is shown to the user in the application's box, also where
// the caller looks at no result; an opener that does its work shows nothing.
class ShellOpenerTest : public qvtest::DataRootTest {};

TEST_F(ShellOpenerTest, AnOpenerThatFailsIsSaidInABox) {
  const std::string bin = Root() + "/bin";
  struct Case {
    const char* what;
    const char* script;  // the opener's body; nullptr: no opener on PATH
    INT_PTR result;
    const char* said;    // in the box, or nullptr for no box
  } cases[] = {
      {"a browser takes the address", "exit 0", 42, nullptr},
      {"no browser is installed", "exit 3", 42, "(xdg-open ended with status 3)"},
      {"the opener fails its action", "exit 4", 42, "(xdg-open ended with status 4)"},
      {"there is no opener", nullptr, SE_ERR_NOASSOC, "(xdg-open could not be started)"},
  };
  // Copied at once, since a later setenv may change the storage getenv points to.
  const char* oldPath = std::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string opener = bin + "/xdg-open";
    // Without this the case with no opener would still find the "exit 4" script of the case
    // before.
    std::remove(opener.c_str());
    if (c.script) {
      qvtest::WriteFile(opener, std::string("#!/bin/sh\n") + c.script + "\n");
      chmod(opener.c_str(), 0700);
    }
    // PATH holds bin alone, so an xdg-open installed on the machine is not found. The script needs
    // no PATH itself: /bin/sh is an absolute path and exit is built into the shell.
    setenv("PATH", bin.c_str(), 1);
    qvtest::ModalAnswers::Reset();
    INT_PTR r = (INT_PTR)ShellExecuteA(nullptr, "open", "http://127.0.0.1/help", "", nullptr, SW_SHOWNORMAL);
    // Put back before the first check, since a failing ASSERT leaves the test at once.
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(r, c.result);
    // A case with a box goes on as soon as the box is recorded. A case without one has to wait out
    // the full 1500 ms to show that none comes.
    const bool asked = qvtest::PumpUntil([] { return !qvtest::ModalAnswers::Asked().empty(); }, c.said ? 5000 : 1500);
    ASSERT_EQ(asked, c.said != nullptr);
    if (!c.said) continue;
    const qvtest::ModalQuestion& box = qvtest::ModalAnswers::Asked()[0];
    EXPECT_EQ(box.kind, AfxModalMessageBox);
    EXPECT_NE(box.text.find("could open http://127.0.0.1/help: no web browser"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(c.said), std::string::npos) << box.text;
  }
  qvtest::ModalAnswers::Reset();
}

}  // namespace
