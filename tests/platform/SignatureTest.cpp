// Detached signatures over files: only the signature of the key over exactly the file's bytes
// passes, whatever else is done to the file, the signature or the key.
#include <gtest/gtest.h>

#include <string>

#include "helpers/DataRoot.h"
#include "system/Process.h"
#include "system/Signature.h"
#include "system/Wait.h"

namespace {

class SignatureTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_TRUE(AfxMakeSigningKeyPair(m_publicKey, m_secret));
    ASSERT_TRUE(AfxMakeSigningKeyPair(m_otherPublicKey, m_otherSecret));
  }
  CString Sign(const std::string& bytes, const std::string& secret) const {
    return AfxSignData(bytes.data(), bytes.size(), secret);
  }
  CString m_publicKey, m_otherPublicKey;
  std::string m_secret, m_otherSecret;
};

TEST_F(SignatureTest, OnlyTheKeysSignatureOverTheExactBytesPasses) {
  const std::string file = "#!/bin/sh\necho installed\n";
  const std::string signature = Sign(file, m_secret).str();
  std::string flipped = file;
  flipped[3] ^= 0x01;
  std::string sigFlipped = signature;
  sigFlipped[10] = sigFlipped[10] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::string bytes;
    std::string signature;
    std::string key;
    AFX_SIGNATURE_RESULT expected;
  };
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
    // The same through a file read once.
    const std::string path = Root() + "/signed.bin";
    qvtest::WriteFile(path, c.bytes);
    CVerifiedFile f;
    EXPECT_EQ(f.Open(path.c_str(), c.signature.c_str(), c.key.c_str(), 1 << 20), c.expected);
    EXPECT_EQ(f.IsVerified(), c.expected == SIG_VALID ? TRUE : FALSE);
    EXPECT_EQ(f.WriteCopy((Root() + "/copy").c_str()), c.expected == SIG_VALID ? TRUE : FALSE);
    remove((Root() + "/copy").c_str());
  }
}

TEST_F(SignatureTest, AFileLargerThanAllowedOrMissingIsRefused) {
  const std::string path = Root() + "/big.bin";
  const std::string bytes(4096, 'x');
  qvtest::WriteFile(path, bytes);
  const CString signature = Sign(bytes, m_secret);
  CVerifiedFile f;
  EXPECT_EQ(f.Open(path.c_str(), signature, m_publicKey, 4095), SIG_FILE_ERROR);
  EXPECT_EQ(f.Open(path.c_str(), signature, m_publicKey, 4096), SIG_VALID);
  EXPECT_EQ(f.Open((Root() + "/none").c_str(), signature, m_publicKey, 4096), SIG_FILE_ERROR);
  EXPECT_FALSE(f.IsVerified());
  // Paths with "\" as the separator, as the program builds them.
  std::string windows = Root() + "\\big.bin";
  EXPECT_EQ(f.Open(windows.c_str(), signature, m_publicKey, 4096), SIG_VALID);
  EXPECT_TRUE(f.WriteCopy((Root() + "\\copy.bin").c_str()));
  EXPECT_EQ(qvtest::ReadFile(Root() + "/copy.bin"), bytes);
}

// What runs is what was checked: a file written over or renamed over the checked one after the
// check never runs.
TEST_F(SignatureTest, TheCheckedFileRunsAndAFileSwappedInAfterTheCheckDoesNot) {
  const std::string marker = Root() + "/marker";
  const std::string good = "#!/bin/sh\necho good > \"$1\"\nexit 7\n";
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
    remove(marker.c_str());
    const std::string path = Root() + "/installer";
    qvtest::WriteFile(path, good);
    CVerifiedFile f;
    ASSERT_EQ(f.Open(path.c_str(), Sign(good, m_secret), m_publicKey, 1 << 20), SIG_VALID);
    if (c.renameOver) {
      qvtest::WriteFile(path + ".evil", evil);
      ASSERT_EQ(rename((path + ".evil").c_str(), path.c_str()), 0);
    }
    if (c.writeOver) {
      FILE* out = fopen(path.c_str(), "r+");
      ASSERT_NE(out, nullptr);
      fwrite(evil.data(), 1, evil.size(), out);
      fclose(out);
    }
    PROCESS_INFORMATION pi = {};
    const BOOL started = f.CreateProcess({CString(marker.c_str())}, Root().c_str(), &pi);
    ASSERT_EQ(started, c.runs ? TRUE : FALSE);
    if (!started) {
      EXPECT_EQ(qvtest::ReadFile(marker), "");
      continue;
    }
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(qvtest::ReadFile(marker), "good\n");
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

TEST(SignatureBase64, RoundTripsAndIsStrict) {
  const std::string bytes("\x00\x01\xfe\xff" "abc", 7);
  const CString text = AfxEncodeBase64(bytes.data(), bytes.size());
  EXPECT_STREQ(text, "AAH+/2FiYw==");
  std::string back;
  EXPECT_TRUE(AfxDecodeBase64(text, bytes.size(), back));
  EXPECT_EQ(back, bytes);
  EXPECT_FALSE(AfxDecodeBase64(text, bytes.size() + 1, back));
  EXPECT_FALSE(AfxDecodeBase64(" AAH+/2FiYw==", bytes.size(), back));
  EXPECT_FALSE(AfxDecodeBase64("AAH+/2FiYw=", bytes.size(), back));
  EXPECT_FALSE(AfxDecodeBase64(nullptr, bytes.size(), back));
}

}  // namespace
