// The signing tool run as a publisher runs it: a key pair, a signature beside the file, and the
// program's own check accepting exactly what the tool signed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"
#include "system/Process.h"
#include "system/Signature.h"
#include "system/Wait.h"

namespace {

class SignerTest : public qvtest::DataRootTest {
 protected:
  // Runs the tool with the arguments in the test's data root; its standard output goes to
  // Root()/out.txt. Returns its exit status.
  DWORD RunSigner(const std::vector<std::string>& args) {
    std::string line = "/bin/sh -c \"exec '" QV_BINARY_DIR "/qv_signer'";
    for (const std::string& a : args) line += " '" + a + "'";
    line += " > out.txt 2> errors.txt\"";
    STARTUPINFOA si = {};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, Root().c_str(), &si, &pi))
      return 1000;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1000;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
  }
  std::string Output() const {
    std::string s = qvtest::ReadFile(Root() + "/out.txt");
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
};

TEST_F(SignerTest, MakesAKeyPairAndSignsWhatTheProgramThenAccepts) {
  const std::string key = Root() + "/update.key";
  ASSERT_EQ(RunSigner({"keygen", key}), 0u);
  const std::string publicKey = Output();
  struct stat st;
  ASSERT_EQ(stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // An existing key is never overwritten.
  const std::string secretText = qvtest::ReadFile(key);
  EXPECT_NE(RunSigner({"keygen", key}), 0u);
  EXPECT_EQ(qvtest::ReadFile(key), secretText);

  const std::string file = Root() + "/update_dll.exe";
  qvtest::WriteFile(file, std::string("SQLite format 3\0 and the rest", 30));
  ASSERT_EQ(RunSigner({"sign", key, file}), 0u);
  const std::string signature = qvtest::ReadFile(file + ".sig");
  CVerifiedFile checked;
  EXPECT_EQ(checked.Open(file.c_str(), signature.c_str(), publicKey.c_str(), 1 << 20), SIG_VALID);
  EXPECT_EQ(RunSigner({"verify", publicKey, file}), 0u);

  // Signing again after a change replaces the signature; the old one no longer fits.
  qvtest::WriteFile(file, "changed");
  EXPECT_NE(RunSigner({"verify", publicKey, file}), 0u);
  ASSERT_EQ(RunSigner({"sign", key, file}), 0u);
  EXPECT_EQ(RunSigner({"verify", publicKey, file}), 0u);
  EXPECT_NE(qvtest::ReadFile(file + ".sig"), signature);
}

TEST_F(SignerTest, RefusesWhatItCannotUse) {
  qvtest::WriteFile(Root() + "/file", "data");
  qvtest::WriteFile(Root() + "/bad.key", "not a key\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    DWORD code;
  };
  const Case cases[] = {
      {"no command", {}, 2},
      {"unknown command", {"encrypt", "x"}, 2},
      {"sign without a file", {"sign", "bad.key"}, 2},
      {"a key file that holds no key", {"sign", "bad.key", "file"}, 1},
      {"a missing key file", {"sign", "none.key", "file"}, 1},
      {"a missing file", {"verify", "AAAA", "none"}, 1},
      {"a file without a signature", {"verify", "AAAA", "file"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSigner(c.args), c.code);
  }
  EXPECT_NE(access((Root() + "/file.sig").c_str(), F_OK), 0);
}

}  // namespace
