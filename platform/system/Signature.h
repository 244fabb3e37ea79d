// Detached Ed25519 signatures (libsodium) over downloaded files: keys and signatures travel as
// base64 text, a signature sits beside its file as "<file>.sig". CVerifiedFile holds a file that
// was read once and checked, so that what runs or is installed is the very bytes checked.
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

// The longest signature text read (a signature is 88 characters of base64; a line end and a
// little blank space are allowed after it).
constexpr size_t AFX_SIGNATURE_TEXT_LIMIT = 256;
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
  // checks them.
  AFX_SIGNATURE_RESULT Open(LPCSTR pszPath, LPCSTR pszSignature, LPCSTR pszPublicKey, ULONGLONG nMaxSize);
  void Close();
  BOOL IsVerified() const { return m_bVerified; }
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
  std::string m_bytes;
  CString m_strPath;
};
