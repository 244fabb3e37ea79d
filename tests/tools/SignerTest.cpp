// The signing tool run as a publisher runs it: a key pair, a signed statement of what the file
// is beside it, and the program's own check accepting exactly what the tool signed.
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

// Runs the built signing tool as a separate process and compares what it writes with what the
// program's own signature check reads. RunSigner starts the tool in the test's data root and waits
// for it to end, so its exit status and files are complete on return. Output then reads what that
// run printed, and has to be called before the next run replaces it. One test takes a key pair
// through signing, checking and signing again; the other expects an exact exit status for each
// refusal.
class SignerTest : public qvtest::DataRootTest {
 protected:
  // Runs the tool with the arguments in the test's data root; its standard output goes to
  // Root()/out.txt. Returns its exit status.
  DWORD RunSigner(const std::vector<std::string>& args) {
    // The double quotes hold the script together as one argument of sh, and the single quotes do
    // the same for each argument of the tool, so neither may contain a quote character. With exec
    // the tool takes the shell's place, and the status collected below is its own.
    std::string line = "/bin/sh -c \"exec '" QV_BINARY_DIR "/qv_signer'";
    for (const std::string& a : args) line += " '" + a + "'";
    line += " > out.txt 2> errors.txt\"";
    STARTUPINFOA si = {};
    PROCESS_INFORMATION pi = {};
    // The command line is passed as a writable buffer, which CreateProcess asks for. Root() as the
    // current directory puts out.txt there and lets tests give bare file names.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, Root().c_str(), &si, &pi))
      return 1000;
    WaitForSingleObject(pi.hProcess, INFINITE);
    // 1000 can't be mistaken for the tool's answer, since a process here exits with 0 to 255.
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
  // Taken now, because the second keygen below writes out.txt anew.
  const std::string publicKey = Output();
  struct stat st;
  ASSERT_EQ(stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // An existing key is never overwritten.
  const std::string secretText = qvtest::ReadFile(key);
  EXPECT_NE(RunSigner({"keygen", key}), 0u);
  EXPECT_EQ(qvtest::ReadFile(key), secretText);

  // The last case gives the options in the other order, with the largest int as its number.
  const struct {
    const char* name;
    std::vector<std::string> options;
    int kind;
    long number;
    std::string printed;  // what verify says of the statement, after the file's line
  } cases[] = {
      {"a package", {"--kind", "package", "--version", "13"}, AFX_UPDATE_PACKAGE, 13, "kind: package\nversion: 13"},
      {"an installer", {"--kind", "installer", "--build", "1002"}, AFX_UPDATE_INSTALLER, 1002,
       "kind: installer\nbuild: 1002"},
      {"the number first", {"--build", "2147483647", "--kind", "installer"}, AFX_UPDATE_INSTALLER, 2147483647,
       "kind: installer\nbuild: 2147483647"},
  };
  const std::string file = Root() + "/update_dll.exe";
  // The length is given because the text has a zero inside: 15 characters, the zero, 13 more and
  // the closing zero make 30.
  const std::string bytes("SQLite format 3\0 and the rest", 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the content back, as the previous pass left "changed" in the file.
    qvtest::WriteFile(file, bytes);
    std::vector<std::string> args = {"sign", key, file};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(RunSigner(args), 0u) << qvtest::ReadFile(Root() + "/errors.txt");
    const std::string signature = qvtest::ReadFile(file + ".sig");
    CVerifiedFile checked;
    EXPECT_EQ(checked.Open(file.c_str(), signature.c_str(), publicKey.c_str(), 1 << 20), SIG_VALID);
    EXPECT_EQ(checked.GetStatement().nKind, c.kind);
    EXPECT_EQ(checked.GetStatement().lNumber, c.number);
    EXPECT_EQ(RunSigner({"verify", publicKey, file}), 0u);
    const std::string printed = Output();
    // The hash is the last line printed, so the text is split there; 9 is the length of "\nsha256:
    // ".
    EXPECT_EQ(printed.substr(0, printed.rfind("\nsha256: ")), file + ": valid\n" + c.printed);
    EXPECT_EQ(printed.substr(printed.rfind("\nsha256: ") + 9), checked.GetStatement().sha256);

    // Signing again after a change replaces the signature; the old one no longer fits.
    qvtest::WriteFile(file, "changed");
    EXPECT_NE(RunSigner({"verify", publicKey, file}), 0u);
    ASSERT_EQ(RunSigner(args), 0u);
    EXPECT_EQ(RunSigner({"verify", publicKey, file}), 0u);
    EXPECT_NE(qvtest::ReadFile(file + ".sig"), signature);
  }
}

TEST_F(SignerTest, RefusesWhatItCannotUse) {
  qvtest::WriteFile(Root() + "/file", "data");
  qvtest::WriteFile(Root() + "/bad.key", "not a key\n");
  ASSERT_EQ(RunSigner({"keygen", "good.key"}), 0u);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    DWORD code;
  };
  // Status 2 answers arguments that can't be used, 1 a well-formed command whose key, file or
  // signature fails.
  const Case cases[] = {
      {"no command", {}, 2},
      {"unknown command", {"encrypt", "x"}, 2},
      {"sign without a file", {"sign", "good.key"}, 2},
      {"sign without saying what the file is", {"sign", "good.key", "file"}, 2},
      {"no number", {"sign", "good.key", "file", "--kind", "package"}, 2},
      {"no kind", {"sign", "good.key", "file", "--version", "5", "--build", "5"}, 2},
      {"an unknown kind", {"sign", "good.key", "file", "--kind", "script", "--build", "5"}, 2},
      {"a build for a package", {"sign", "good.key", "file", "--kind", "package", "--build", "5"}, 2},
      {"a version for an installer", {"sign", "good.key", "file", "--kind", "installer", "--version", "5"}, 2},
      {"number 0", {"sign", "good.key", "file", "--kind", "installer", "--build", "0"}, 2},
      {"a negative number", {"sign", "good.key", "file", "--kind", "installer", "--build", "-5"}, 2},
      {"a number past the int range", {"sign", "good.key", "file", "--kind", "installer", "--build", "2147483648"}, 2},
      {"not a number", {"sign", "good.key", "file", "--kind", "installer", "--build", "12a"}, 2},
      {"an option twice", {"sign", "good.key", "file", "--kind", "installer", "--kind", "package"}, 2},
      {"more after the options", {"sign", "good.key", "file", "--kind", "installer", "--build", "5", "x"}, 2},
      {"a key file that holds no key", {"sign", "bad.key", "file", "--kind", "installer", "--build", "5"}, 1},
      {"a missing key file", {"sign", "none.key", "file", "--kind", "installer", "--build", "5"}, 1},
      {"a missing file", {"verify", "AAAA", "none"}, 1},
      {"a file without a signature", {"verify", "AAAA", "file"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunSigner(c.args), c.code);
  }
  // Checked after the loop, so it covers every refused signing of "file".
  EXPECT_NE(access((Root() + "/file.sig").c_str(), F_OK), 0);
}

}  // namespace
