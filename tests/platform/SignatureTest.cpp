// Signatures over files: only the signature of the key over exactly the file's bytes passes,
// whatever else is done to the file, the signature or the key; an update's signed statement
// says what the file is and holds only in its exact form.
#include <gtest/gtest.h>

#include <string>

#include "helpers/DataRoot.h"
#include "system/Process.h"
#include "system/Signature.h"
#include "system/Wait.h"

namespace {

// Holds two unrelated key pairs, made anew for each test. The first one signs what has to pass;
// the other gives signatures and keys that are well formed but do not belong, so that they fail as
// a mismatch and not for their form.
class SignatureTest : public qvtest::DataRootTest {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test works with empty keys.
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_TRUE(AfxMakeSigningKeyPair(m_publicKey, m_secret));
    ASSERT_TRUE(AfxMakeSigningKeyPair(m_otherPublicKey, m_otherSecret));
  }
  // The bare signature of the bytes as base64 text: 64 bytes make 88 characters, the last two of
  // them "=". The cases below cut and replace text by these lengths.
  CString Sign(const std::string& bytes, const std::string& secret) const {
    return AfxSignData(bytes.data(), bytes.size(), secret);
  }
  // The ".sig" of an installer of the build given.
  CString State(const std::string& bytes, const std::string& secret, long build = 1002) const {
    return AfxSignUpdateStatement(bytes.data(), bytes.size(), AFX_UPDATE_INSTALLER, build, secret);
  }
  CString m_publicKey, m_otherPublicKey;
  std::string m_secret, m_otherSecret;
};

TEST_F(SignatureTest, OnlyTheKeysSignatureOverTheExactBytesPasses) {
  const std::string file = "#!/bin/sh\necho installed\n";
  const std::string signature = Sign(file, m_secret).str();
  std::string flipped = file;
  // Changes one bit, 'b' (0x62) to 'c' (0x63), and leaves the length as it was.
  flipped[3] ^= 0x01;
  std::string sigFlipped = signature;
  // Puts another base64 letter in place of the one there, so the text still decodes to 64 bytes
  // and the case ends in SIG_MISMATCH, not SIG_BAD_SIGNATURE. Choosing between 'A' and 'B' makes
  // sure that the letter really changes.
  sigFlipped[10] = sigFlipped[10] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::string bytes;
    std::string signature;
    std::string key;
    AFX_SIGNATURE_RESULT expected;
  };
  // SIG_MISMATCH is for a well-formed signature that does not fit the bytes or the key,
  // SIG_BAD_SIGNATURE for text that is not exactly one signature. Cut to 84 characters, the text
  // is still valid base64 but gives 63 bytes; a key cut to 40 characters gives 30. Line ends after
  // the signature are allowed, so the over-long case is refused for its length alone.
  const Case cases[] = {
      {"good", file, signature, m_publicKey.str(), SIG_VALID},
      {"good, with a line end after the signature", file, signature + "\r\n", m_publicKey.str(), SIG_VALID},
      {"flipped byte", flipped, signature, m_publicKey.str(), SIG_MISMATCH},
      {"truncated", file.substr(0, file.size() - 1), signature, m_publicKey.str(), SIG_MISMATCH},
      {"longer", file + "rm -rf ~\n", signature, m_publicKey.str(), SIG_MISMATCH},
      {"signature of another file", file, Sign("another file", m_secret).str(), m_publicKey.str(), SIG_MISMATCH},
      {"signed with another key", file, Sign(file, m_otherSecret).str(), m_publicKey.str(), SIG_MISMATCH},
      {"checked with another key", file, signature, m_otherPublicKey.str(), SIG_MISMATCH},
      {"flipped signature", file, sigFlipped, m_publicKey.str(), SIG_MISMATCH},
      {"no signature", file, "", m_publicKey.str(), SIG_NO_SIGNATURE},
      {"blank signature", file, " \n", m_publicKey.str(), SIG_NO_SIGNATURE},
      {"bad base64", file, "!" + signature.substr(1), m_publicKey.str(), SIG_BAD_SIGNATURE},
      {"blank inside the base64", file, signature.substr(0, 40) + " " + signature.substr(40), m_publicKey.str(),
       SIG_BAD_SIGNATURE},
      {"no padding", file, signature.substr(0, signature.size() - 2), m_publicKey.str(), SIG_BAD_SIGNATURE},
      {"url-safe alphabet", file, "-_" + signature.substr(2), m_publicKey.str(), SIG_BAD_SIGNATURE},
      {"signature cut short", file, signature.substr(0, 84), m_publicKey.str(), SIG_BAD_SIGNATURE},
      {"two signatures", file, signature + signature, m_publicKey.str(), SIG_BAD_SIGNATURE},
      {"over-long signature text", file, signature + std::string(AFX_SIGNATURE_TEXT_LIMIT, '\n'), m_publicKey.str(),
       SIG_BAD_SIGNATURE},
      {"no key", file, signature, "", SIG_NO_KEY},
      {"key not base64", file, signature, "not a key", SIG_BAD_KEY},
      {"key of the wrong length", file, signature, m_publicKey.str().substr(0, 40), SIG_BAD_KEY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AfxVerifySignature(c.bytes.data(), c.bytes.size(), c.signature.c_str(), c.key.c_str()), c.expected);
  }
}

// A statement holds only when it is exactly the signed form, the key signed it and it names
// these very bytes; what it says comes back with it.
TEST_F(SignatureTest, AStatementSaysWhatTheFileIsAndHoldsOnlyForItsBytes) {
  const std::string file = "#!/bin/sh\necho installed\n";
  const std::string good = State(file, m_secret).str();
  // The signed part of a statement: all before "signature=", with the line end of the sha256 line.
  const std::string body = good.substr(0, good.find("signature="));
  // Skips the 7 characters of "sha256=" and takes the 64 hex digits of the digest.
  const std::string sha = body.substr(body.find("sha256=") + 7, 64);
  // A statement of the text given, signed with the key.
  auto signedText = [&](const std::string& text) {
    // The signature is right for whatever text is given, so when such a statement is refused, the
    // reason is its form and not the key.
    return text + "signature=" + Sign(text, m_secret).str() + "\n";
  };
  std::string flipped = file;
  flipped[3] ^= 0x01;
  std::string otherSignature = good;
  // Skips the 10 characters of "signature=" and replaces exactly the 88 of the base64 text. The
  // line end after them stays, so the form is still right and only the signature is wrong.
  otherSignature.replace(good.find("signature=") + 10, 88, Sign("another text", m_secret).str());
  const std::string header = "quovantero-update v1\n";
  // A well-formed statement gives its kind and number even when the signature or digest then
  // fails: with the build changed to 1003 the result is SIG_MISMATCH and the number reads 1003. A
  // caller must therefore look at the result before using either. With a malformed statement, or
  // with no key, both are 0. Numbers run from 1 to 2147483647; 2147483648 is already refused.
  const struct {
    const char* name;
    std::string bytes;
    std::string statement;
    std::string key;
    AFX_SIGNATURE_RESULT expected;
    int kind;  // what the statement is read as, also when it then fails
    long number;
  } cases[] = {
      {"good", file, good, m_publicKey.str(), SIG_VALID, AFX_UPDATE_INSTALLER, 1002},
      {"good, with blank space after it", file, good + " \r\n\n", m_publicKey.str(), SIG_VALID, AFX_UPDATE_INSTALLER,
       1002},
      {"a package", file, AfxSignUpdateStatement(file.data(), file.size(), AFX_UPDATE_PACKAGE, 13, m_secret).str(),
       m_publicKey.str(), SIG_VALID, AFX_UPDATE_PACKAGE, 13},
      {"the largest number", file, signedText(header + "kind=installer\nbuild=2147483647\nsha256=" + sha + "\n"),
       m_publicKey.str(), SIG_VALID, AFX_UPDATE_INSTALLER, 2147483647},
      {"other bytes", flipped, good, m_publicKey.str(), SIG_MISMATCH, AFX_UPDATE_INSTALLER, 1002},
      {"no bytes", "", good, m_publicKey.str(), SIG_MISMATCH, AFX_UPDATE_INSTALLER, 1002},
      {"another key", file, State(file, m_otherSecret).str(), m_publicKey.str(), SIG_MISMATCH, AFX_UPDATE_INSTALLER,
       1002},
      {"the signature of another text", file, otherSignature, m_publicKey.str(), SIG_MISMATCH, AFX_UPDATE_INSTALLER,
       1002},
      {"the build changed after signing", file,
       header + "kind=installer\nbuild=1003\nsha256=" + sha + "\n" + good.substr(good.find("signature=")),
       m_publicKey.str(), SIG_MISMATCH, AFX_UPDATE_INSTALLER, 1003},
      {"the kind changed after signing", file,
       header + "kind=package\nversion=1002\nsha256=" + sha + "\n" + good.substr(good.find("signature=")),
       m_publicKey.str(), SIG_MISMATCH, AFX_UPDATE_PACKAGE, 1002},
      {"a bare signature of the bytes", file, Sign(file, m_secret).str(), m_publicKey.str(), SIG_BAD_SIGNATURE, 0, 0},
      {"no statement", file, "", m_publicKey.str(), SIG_NO_SIGNATURE, 0, 0},
      {"no key", file, good, "", SIG_NO_KEY, 0, 0},
      {"another header", file, signedText("quovantero-update v2\nkind=installer\nbuild=5\nsha256=" + sha + "\n"),
       m_publicKey.str(), SIG_BAD_SIGNATURE, 0, 0},
      {"an unknown kind", file, signedText(header + "kind=script\nbuild=5\nsha256=" + sha + "\n"), m_publicKey.str(),
       SIG_BAD_SIGNATURE, 0, 0},
      {"a version for an installer", file, signedText(header + "kind=installer\nversion=5\nsha256=" + sha + "\n"),
       m_publicKey.str(), SIG_BAD_SIGNATURE, 0, 0},
      {"a build for a package", file, signedText(header + "kind=package\nbuild=5\nsha256=" + sha + "\n"),
       m_publicKey.str(), SIG_BAD_SIGNATURE, 0, 0},
      {"no number", file, signedText(header + "kind=installer\nsha256=" + sha + "\n"), m_publicKey.str(),
       SIG_BAD_SIGNATURE, 0, 0},
      {"number 0", file, signedText(header + "kind=installer\nbuild=0\nsha256=" + sha + "\n"), m_publicKey.str(),
       SIG_BAD_SIGNATURE, 0, 0},
      {"a leading zero", file, signedText(header + "kind=installer\nbuild=01002\nsha256=" + sha + "\n"),
       m_publicKey.str(), SIG_BAD_SIGNATURE, 0, 0},
      {"a sign", file, signedText(header + "kind=installer\nbuild=+1002\nsha256=" + sha + "\n"), m_publicKey.str(),
       SIG_BAD_SIGNATURE, 0, 0},
      {"past the int range", file, signedText(header + "kind=installer\nbuild=2147483648\nsha256=" + sha + "\n"),
       m_publicKey.str(), SIG_BAD_SIGNATURE, 0, 0},
      {"capital hex", file, signedText(header + "kind=installer\nbuild=5\nsha256=" + std::string(64, 'A') + "\n"),
       m_publicKey.str(), SIG_BAD_SIGNATURE, 0, 0},
      {"a short digest", file, signedText(header + "kind=installer\nbuild=5\nsha256=" + sha.substr(2) + "\n"),
       m_publicKey.str(), SIG_BAD_SIGNATURE, 0, 0},
      {"fields in another order", file, signedText(header + "build=5\nkind=installer\nsha256=" + sha + "\n"),
       m_publicKey.str(), SIG_BAD_SIGNATURE, 0, 0},
      {"a line more", file, signedText(header + "kind=installer\nbuild=5\nsha256=" + sha + "\nnote=x\n"),
       m_publicKey.str(), SIG_BAD_SIGNATURE, 0, 0},
      {"a line after the signature", file, good + "build=1003\n", m_publicKey.str(), SIG_BAD_SIGNATURE, 0, 0},
      {"carriage returns", file,
       signedText("quovantero-update v1\r\nkind=installer\r\nbuild=5\r\nsha256=" + sha + "\r\n"), m_publicKey.str(),
       SIG_BAD_SIGNATURE, 0, 0},
      {"over-long", file, good + std::string(AFX_SIGNATURE_TEXT_LIMIT, ' '), m_publicKey.str(), SIG_BAD_SIGNATURE, 0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AFX_UPDATE_STATEMENT said;
    // A value no case expects, so a call that fails without setting the kind is noticed.
    said.nKind = 99;
    EXPECT_EQ(AfxVerifyUpdateStatement(c.bytes.data(), c.bytes.size(), c.statement.c_str(), c.key.c_str(), &said),
              c.expected);
    EXPECT_EQ(said.nKind, c.kind);
    EXPECT_EQ(said.lNumber, c.number);
    // The same through a file read once: only a verified one can be copied, and it says so.
    const std::string path = Root() + "/signed.bin";
    // In the "no bytes" case this is an empty file, which still opens and ends in SIG_MISMATCH,
    // not in SIG_FILE_ERROR.
    qvtest::WriteFile(path, c.bytes);
    CVerifiedFile f;
    EXPECT_EQ(f.Open(path.c_str(), c.statement.c_str(), c.key.c_str(), 1 << 20), c.expected);
    EXPECT_EQ(f.IsVerified(), c.expected == SIG_VALID ? TRUE : FALSE);
    // Stricter than AfxVerifyUpdateStatement above: after a mismatch the file object gives
    // AFX_UPDATE_NONE, not the kind it read.
    EXPECT_EQ(f.GetStatement().nKind, c.expected == SIG_VALID ? c.kind : AFX_UPDATE_NONE);
    EXPECT_EQ(f.WriteCopy((Root() + "/copy").c_str()), c.expected == SIG_VALID ? TRUE : FALSE);
    // Removed so that the next case does not start with the copy of this one.
    remove((Root() + "/copy").c_str());
  }
  // The signer refuses what no statement may say.
  for (long number : {0L, -1L, 2147483648L})
    EXPECT_TRUE(AfxSignUpdateStatement(file.data(), file.size(), AFX_UPDATE_PACKAGE, number, m_secret).IsEmpty());
  // A refusal comes back as an empty string. The number 5 is in range, so here the kind is the
  // only thing to refuse, and in the next line the secret.
  EXPECT_TRUE(AfxSignUpdateStatement(file.data(), file.size(), AFX_UPDATE_NONE, 5, m_secret).IsEmpty());
  EXPECT_TRUE(AfxSignUpdateStatement(file.data(), file.size(), AFX_UPDATE_PACKAGE, 5, "short").IsEmpty());
}

// The size limit includes its own value: 4096 bytes pass with a limit of 4096 and fail with 4095.
// One object is opened again and again, so each Open also has to replace the outcome of the one
// before.
TEST_F(SignatureTest, AFileLargerThanAllowedOrMissingIsRefused) {
  const std::string path = Root() + "/big.bin";
  const std::string bytes(4096, 'x');
  qvtest::WriteFile(path, bytes);
  const CString signature = State(bytes, m_secret);
  CVerifiedFile f;
  EXPECT_EQ(f.Open(path.c_str(), signature, m_publicKey, 4095), SIG_FILE_ERROR);
  EXPECT_EQ(f.Open(path.c_str(), signature, m_publicKey, 4096), SIG_VALID);
  // The Open before this one succeeded; the failure has to take the verified state away again, as
  // the next line checks.
  EXPECT_EQ(f.Open((Root() + "/none").c_str(), signature, m_publicKey, 4096), SIG_FILE_ERROR);
  EXPECT_FALSE(f.IsVerified());
  // Paths with "\" as the separator, as the program builds them.
  std::string windows = Root() + "\\big.bin";
  EXPECT_EQ(f.Open(windows.c_str(), signature, m_publicKey, 4096), SIG_VALID);
  EXPECT_TRUE(f.WriteCopy((Root() + "\\copy.bin").c_str()));
  // Read back with "/": had the backslash been taken as part of a file name, which Linux allows,
  // there would be no copy.bin in the root folder.
  EXPECT_EQ(qvtest::ReadFile(Root() + "/copy.bin"), bytes);
}

// What runs is what was checked: a file written over or renamed over the checked one after the
// check never runs.
TEST_F(SignatureTest, TheCheckedFileRunsAndAFileSwappedInAfterTheCheckDoesNot) {
  // Both scripts write to the file named by their first argument, so its text tells which of them
  // ran.
  const std::string marker = Root() + "/marker";
  const std::string good = "#!/bin/sh\necho good > \"$1\"\nexit 7\n";
  // Exactly as long as the good script, so writing it over the file leaves no rest of the old text
  // and no change in size to notice. The exit codes differ as well, 7 against 0.
  const std::string evil = "#!/bin/sh\necho evil > \"$1\"\nexit 0\n";
  struct Case {
    const char* name;
    bool renameOver;   // a new file renamed over the checked one
    bool writeOver;    // the checked file written over in place
    bool runs;
  };
  const Case cases[] = {
      {"untouched", false, false, true},
      {"renamed over", true, false, true},  // the checked bytes run, not the new file
      {"written over in place", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Otherwise the "good" left by an earlier case would pass for the output of this one.
    remove(marker.c_str());
    const std::string path = Root() + "/installer";
    qvtest::WriteFile(path, good);
    CVerifiedFile f;
    ASSERT_EQ(f.Open(path.c_str(), State(good, m_secret), m_publicKey, 1 << 20), SIG_VALID);
    if (c.renameOver) {
      qvtest::WriteFile(path + ".evil", evil);
      // The name now leads to the new file, so a run that simply opened the path again would start
      // the wrong script.
      ASSERT_EQ(rename((path + ".evil").c_str(), path.c_str()), 0);
    }
    if (c.writeOver) {
      // Opened with "r+", the same file stays in place under its name and only its content
      // changes, unlike the rename above.
      FILE* out = fopen(path.c_str(), "r+");
      ASSERT_NE(out, nullptr);
      fwrite(evil.data(), 1, evil.size(), out);
      // Closing flushes the buffered text; without it the change might not be in the file yet when
      // the process is started.
      fclose(out);
    }
    PROCESS_INFORMATION pi = {};
    // The marker's path is the script's only argument and reaches it as "$1".
    const BOOL started = f.CreateProcess({CString(marker.c_str())}, Root().c_str(), &pi);
    ASSERT_EQ(started, c.runs ? TRUE : FALSE);
    if (!started) {
      // No text means that neither script has run, the checked one included.
      EXPECT_EQ(qvtest::ReadFile(marker), "");
      continue;
    }
    // The script must have ended before its exit code and the marker are read.
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(qvtest::ReadFile(marker), "good\n");
    // After a successful start both handles belong to the caller; the refused case has left the
    // loop body before this point.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

TEST(SignatureBase64, RoundTripsAndIsStrict) {
  // The length is given because the first byte is zero and would end a C string. The literal is
  // split so that "abc" is not read as more hex digits of \xff.
  const std::string bytes("\x00\x01\xfe\xff" "abc", 7);
  const CString text = AfxEncodeBase64(bytes.data(), bytes.size());
  // The bytes 00 01 fe give "AAH+", ff 61 62 give "/2Fi", and the single 63 left over gives
  // "Yw==". The sample thus covers '+', '/' and padding.
  EXPECT_STREQ(text, "AAH+/2FiYw==");
  std::string back;
  EXPECT_TRUE(AfxDecodeBase64(text, bytes.size(), back));
  EXPECT_EQ(back, bytes);
  // The length is the exact size wanted, not an upper limit: 7 bytes do not pass for 8. A leading
  // blank, a missing "=" and a null text are refused as well.
  EXPECT_FALSE(AfxDecodeBase64(text, bytes.size() + 1, back));
  EXPECT_FALSE(AfxDecodeBase64(" AAH+/2FiYw==", bytes.size(), back));
  EXPECT_FALSE(AfxDecodeBase64("AAH+/2FiYw=", bytes.size(), back));
  EXPECT_FALSE(AfxDecodeBase64(nullptr, bytes.size(), back));
}

}  // namespace
