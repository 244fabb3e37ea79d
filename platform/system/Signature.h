// Ed25519 signatures (libsodium) over downloaded files: keys and signatures travel as base64
// text. An update's "<file>.sig" is a signed statement that says what the file is (see
// AFX_UPDATE_STATEMENT). CVerifiedFile holds a file that was read once and checked, so that what
// runs or is installed is the very bytes checked.
#pragma once

#include <string>
#include <vector>

#include "core/String.h"
#include "system/Process.h"

// What a check found. SIG_VALID only when the signature is one of the key over exactly the bytes.
enum AFX_SIGNATURE_RESULT {
  SIG_VALID = 0,
  SIG_NO_KEY,          // no public key is set
  SIG_BAD_KEY,         // the key is not base64 of 32 bytes
  SIG_NO_SIGNATURE,    // no signature text (or no "<file>.sig")
  SIG_BAD_SIGNATURE,   // the signature text is not base64 of 64 bytes, or too long
  SIG_MISMATCH,        // a well-formed signature that the key does not confirm over these bytes
  SIG_FILE_ERROR,      // the file cannot be read, or is larger than allowed
};

// The longest signature text read: a bare signature is 88 characters of base64, a signed
// statement about 230 characters; line ends and a little blank space are allowed after either.
constexpr size_t AFX_SIGNATURE_TEXT_LIMIT = 1024;
constexpr size_t AFX_SIGNATURE_BYTES = 64;
constexpr size_t AFX_SIGNING_PUBLIC_KEY_BYTES = 32;
constexpr size_t AFX_SIGNING_SECRET_KEY_BYTES = 64;

// Standard base64 (with padding) of the bytes.
CString AfxEncodeBase64(const void* pData, size_t nSize);
// Strict standard base64: only the alphabet and its padding, blanks and line ends allowed only at
// the end; the decoded length must be nExpected. FALSE otherwise.
BOOL AfxDecodeBase64(LPCSTR pszText, size_t nExpected, std::string& bytes);

// Checks the signature (base64 text) of the key (base64 text) over the bytes.
AFX_SIGNATURE_RESULT AfxVerifySignature(const void* pData, size_t nSize, LPCSTR pszSignature, LPCSTR pszPublicKey);

// A new key pair: the public key as base64 text, the secret key as its raw bytes.
BOOL AfxMakeSigningKeyPair(CString& strPublicKey, std::string& secretKey);
// The signature (base64 text) of a secret key over the bytes; empty when the key is not one.
CString AfxSignData(const void* pData, size_t nSize, const std::string& secretKey);

// What an update's signature says: the file's bytes (their SHA-256), what kind of update they
// are, and the build (an installer) or the Station table version (a database package) they
// bring. So a signed file cannot be offered as the other kind, nor served again later to take a
// newer program or database back. The ".sig" beside the file is this text, every line ending in
// "\n", nothing else in it:
//
//   quovantero-update v1
//   kind=installer                (or kind=package)
//   build=1002                    (a package: version=13)
//   sha256=<64 lowercase hex digits of the file's SHA-256>
//   signature=<base64 of the Ed25519 signature over the four lines above, line ends included>
//
// The number is decimal, 1 to 2147483647, without sign or leading zeros.
enum AFX_UPDATE_KIND {
  AFX_UPDATE_NONE = 0,
  AFX_UPDATE_INSTALLER,  // a program installer; its number is the program's build
  AFX_UPDATE_PACKAGE,    // a channel database package; its number is its Station version
};

struct AFX_UPDATE_STATEMENT {
  int nKind = AFX_UPDATE_NONE;
  long lNumber = 0;
  std::string sha256;  // lowercase hex
};

// The statement's name of a kind ("installer", "package") and of its number ("build",
// "version"); NULL for no kind.
LPCSTR AfxUpdateKindName(int nKind);
LPCSTR AfxUpdateNumberName(int nKind);
// The ".sig" text of a secret key for the bytes as the kind and number given; empty when the
// key is not one, the kind is unknown or the number lies outside 1 to 2147483647.
CString AfxSignUpdateStatement(const void* pData, size_t nSize, int nKind, long lNumber,
                               const std::string& secretKey);
// Checks a ".sig" text against the key and the bytes: SIG_VALID only when the statement is well
// formed, the key signed it and it names exactly these bytes. pStatement (may be NULL) gets
// what the statement says once it is well formed, also when the check then fails.
AFX_SIGNATURE_RESULT AfxVerifyUpdateStatement(const void* pData, size_t nSize, LPCSTR pszStatement,
                                              LPCSTR pszPublicKey, AFX_UPDATE_STATEMENT* pStatement);

// A file opened read-only, read once (bounded) and checked against a signature. Run and Copy
// work only on a file that checked SIG_VALID, and use the bytes that were checked: a name swapped
// after the check does not change what runs or is copied.
class CVerifiedFile {
 public:
  CVerifiedFile() = default;
  ~CVerifiedFile();
  CVerifiedFile(const CVerifiedFile&) = delete;
  CVerifiedFile& operator=(const CVerifiedFile&) = delete;

  // Opens the file, reads at most nMaxSize bytes of it (a larger file is SIG_FILE_ERROR) and
  // checks them against the signed statement (AfxVerifyUpdateStatement).
  AFX_SIGNATURE_RESULT Open(LPCSTR pszPath, LPCSTR pszStatement, LPCSTR pszPublicKey, ULONGLONG nMaxSize);
  void Close();
  BOOL IsVerified() const { return m_bVerified; }
  // What the verified statement says (kind AFX_UPDATE_NONE while nothing is verified).
  const AFX_UPDATE_STATEMENT& GetStatement() const { return m_statement; }
  const std::string& GetBytes() const { return m_bytes; }
  const CString& GetPath() const { return m_strPath; }

  // Starts the checked file itself as a program (the opened file, not its name), with the
  // arguments after the program name, in the folder given; no shell. The process handles are
  // the caller's, as from CreateProcessA.
  BOOL CreateProcess(const std::vector<CString>& args, LPCSTR pszFolder, LPPROCESS_INFORMATION pInfo);
  // Writes the checked bytes to a new file (it must not exist; mode 0600), synced to disk.
  BOOL WriteCopy(LPCSTR pszPath) const;

 private:
  int m_fd = -1;
  BOOL m_bVerified = FALSE;
  AFX_UPDATE_STATEMENT m_statement;
  std::string m_bytes;
  CString m_strPath;
};
