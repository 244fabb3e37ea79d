/*
 * Makes and checks Ed25519 signatures with libsodium, over plain bytes and over a short text that
 * names a file's hash. Checking an update goes in two steps: AfxVerifyUpdateStatement parses the
 * text and has AfxVerifySignature confirm its signed lines, then compares the hash in them with
 * that of the bytes. StatementBody writes the layout that ParseStatement reads, so the two must
 * change together. CVerifiedFile::Open runs that check on one reading of a file and keeps
 * descriptor and bytes; CreateProcess and WriteCopy work from these and refuse until Open has
 * succeeded.
 */
#include "system/Signature.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/Paths.h"

namespace {

// The static runs sodium_init once, even with several threads; it gives 1 when the library was
// already set up, so only a negative value is a failure. AfxVerifySignature has no call of its own
// and relies on the one in AfxDecodeBase64.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The text without the blanks and line ends at its end.
std::string TrimEnd(LPCSTR pszText) {
  std::string s(pszText ? pszText : "");
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    // write may take only part of the data, hence the loop; a result of 0 counts as failure, or
    // the loop might never end.
    if (w <= 0) return false;
    p += w;
    n -= (size_t)w;
  }
  return true;
}

}  // namespace

CString AfxEncodeBase64(const void* pData, size_t nSize) {
  if (!SodiumReady()) return CString();
  // The length counts the closing NUL: 64 bytes need 89, of which the resize below leaves 88
  // characters.
  const size_t len = sodium_base64_ENCODED_LEN(nSize, sodium_base64_VARIANT_ORIGINAL);
  std::string out(len, '\0');
  sodium_bin2base64(out.data(), len, static_cast<const unsigned char*>(pData), nSize, sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return CString(out.c_str());
}

BOOL AfxDecodeBase64(LPCSTR pszText, size_t nExpected, std::string& bytes) {
  bytes.clear();
  if (!SodiumReady()) return FALSE;
  const std::string text = TrimEnd(pszText);
  // Exactly the length that nExpected bytes encode to: nothing else can decode to them.
  if (text.empty() || text.size() != sodium_base64_ENCODED_LEN(nExpected, sodium_base64_VARIANT_ORIGINAL) - 1)
    return FALSE;
  std::string out(nExpected, '\0');
  size_t n = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &n, &end, sodium_base64_VARIANT_ORIGINAL) != 0)
    return FALSE;
  // Decoding must have used up the whole text and given the full count; bytes stays empty unless
  // both hold.
  if (end != text.data() + text.size() || n != nExpected) return FALSE;
  bytes = std::move(out);
  return TRUE;
}

AFX_SIGNATURE_RESULT AfxVerifySignature(const void* pData, size_t nSize, LPCSTR pszSignature, LPCSTR pszPublicKey) {
  // The key is looked at before the signature, so without a key the answer is SIG_NO_KEY whatever
  // the signature text is.
  if (TrimEnd(pszPublicKey).empty()) return SIG_NO_KEY;
  std::string key;
  if (!AfxDecodeBase64(pszPublicKey, AFX_SIGNING_PUBLIC_KEY_BYTES, key)) return SIG_BAD_KEY;
  if (TrimEnd(pszSignature).empty()) return SIG_NO_SIGNATURE;
  if (std::strlen(pszSignature) > AFX_SIGNATURE_TEXT_LIMIT) return SIG_BAD_SIGNATURE;
  std::string sig;
  if (!AfxDecodeBase64(pszSignature, AFX_SIGNATURE_BYTES, sig)) return SIG_BAD_SIGNATURE;
  const unsigned char empty = 0;
  // Empty data may come with a null pointer; the library then gets the address of a real byte and
  // a length of 0.
  const unsigned char* data = nSize ? static_cast<const unsigned char*>(pData) : &empty;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.data()), data, nSize,
                                  reinterpret_cast<const unsigned char*>(key.data())) != 0)
    return SIG_MISMATCH;
  return SIG_VALID;
}

BOOL AfxMakeSigningKeyPair(CString& strPublicKey, std::string& secretKey) {
  if (!SodiumReady()) return FALSE;
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  secretKey.assign(crypto_sign_SECRETKEYBYTES, '\0');
  if (crypto_sign_keypair(pk, reinterpret_cast<unsigned char*>(secretKey.data())) != 0) return FALSE;
  strPublicKey = AfxEncodeBase64(pk, sizeof pk);
  return TRUE;
}

CString AfxSignData(const void* pData, size_t nSize, const std::string& secretKey) {
  // The library reads a fixed number of bytes from the key, so a shorter string would be read past
  // its end.
  if (!SodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES) return CString();
  unsigned char sig[crypto_sign_BYTES];
  const unsigned char empty = 0;
  const unsigned char* data = nSize ? static_cast<const unsigned char*>(pData) : &empty;
  if (crypto_sign_detached(sig, nullptr, data, nSize, reinterpret_cast<const unsigned char*>(secretKey.data())) != 0)
    return CString();
  return AfxEncodeBase64(sig, sizeof sig);
}

namespace {

constexpr char kStatementHeader[] = "quovantero-update v1\n";
constexpr char kSignatureField[] = "signature=";
constexpr long kLargestNumber = 2147483647;

std::string Sha256Hex(const void* pData, size_t nSize) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  const unsigned char empty = 0;
  crypto_hash_sha256(digest, nSize ? static_cast<const unsigned char*>(pData) : &empty, nSize);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : digest) {
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// The signed part of a statement: the header and the three fields, each line with its "\n".
std::string StatementBody(int nKind, long lNumber, const std::string& sha256) {
  return std::string(kStatementHeader) + "kind=" + AfxUpdateKindName(nKind) + "\n" + AfxUpdateNumberName(nKind) + "=" +
         std::to_string(lNumber) + "\n" + "sha256=" + sha256 + "\n";
}

// One "name=value\n" line at pos; the value without its line end.
bool ReadField(const std::string& text, size_t& pos, const char* name, std::string& value) {
  const std::string prefix = std::string(name) + "=";
  if (text.compare(pos, prefix.size(), prefix) != 0) return false;
  const size_t end = text.find('\n', pos);
  if (end == std::string::npos) return false;
  value = text.substr(pos + prefix.size(), end - pos - prefix.size());
  pos = end + 1;
  return true;
}

bool ParseNumber(const std::string& text, long& lNumber) {
  // Ten digits at most keep v far from overflow, and 2147483648 then fails the test against
  // kLargestNumber. With leading zeros refused, each number has just one spelling; "0" is refused
  // too.
  if (text.empty() || text.size() > 10 || text[0] == '0') return false;
  long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > kLargestNumber) return false;
  lNumber = (long)v;
  return true;
}

bool IsLowerHex(const std::string& text, size_t nLength) {
  if (text.size() != nLength) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// Splits a statement into its signed body, its fields and its signature; false when it is not
// exactly the form above.
bool ParseStatement(const std::string& text, std::string& body, AFX_UPDATE_STATEMENT& statement,
                    std::string& signature) {
  if (text.compare(0, sizeof kStatementHeader - 1, kStatementHeader) != 0) return false;
  size_t pos = sizeof kStatementHeader - 1;
  std::string kind, number, sha256;
  if (!ReadField(text, pos, "kind", kind)) return false;
  int nKind = AFX_UPDATE_NONE;
  for (int k : {AFX_UPDATE_INSTALLER, AFX_UPDATE_PACKAGE})
    if (kind == AfxUpdateKindName(k)) nKind = k;
  if (nKind == AFX_UPDATE_NONE) return false;
  long lNumber = 0;
  // The kind has to be known by now, as it decides the name of this field: "build" for an
  // installer, "version" for a package.
  if (!ReadField(text, pos, AfxUpdateNumberName(nKind), number) || !ParseNumber(number, lNumber)) return false;
  if (!ReadField(text, pos, "sha256", sha256) || !IsLowerHex(sha256, 2 * crypto_hash_sha256_BYTES)) return false;
  // The body is copied from the text itself, up to the signature line, so the signature is checked
  // over the characters received.
  body = text.substr(0, pos);
  if (!ReadField(text, pos, "signature", signature) || pos != text.size()) return false;
  statement.nKind = nKind;
  statement.lNumber = lNumber;
  statement.sha256 = sha256;
  return true;
}

}  // namespace

LPCSTR AfxUpdateKindName(int nKind) {
  return nKind == AFX_UPDATE_INSTALLER ? "installer" : nKind == AFX_UPDATE_PACKAGE ? "package" : nullptr;
}

LPCSTR AfxUpdateNumberName(int nKind) {
  return nKind == AFX_UPDATE_INSTALLER ? "build" : nKind == AFX_UPDATE_PACKAGE ? "version" : nullptr;
}

CString AfxSignUpdateStatement(const void* pData, size_t nSize, int nKind, long lNumber,
                               const std::string& secretKey) {
  if (!SodiumReady() || !AfxUpdateKindName(nKind) || lNumber < 1 || lNumber > kLargestNumber) return CString();
  const std::string body = StatementBody(nKind, lNumber, Sha256Hex(pData, nSize));
  const CString signature = AfxSignData(body.data(), body.size(), secretKey);
  if (signature.IsEmpty()) return CString();
  return CString(body + kSignatureField + signature.str() + "\n");
}

AFX_SIGNATURE_RESULT AfxVerifyUpdateStatement(const void* pData, size_t nSize, LPCSTR pszStatement,
                                              LPCSTR pszPublicKey, AFX_UPDATE_STATEMENT* pStatement) {
  if (pStatement) *pStatement = AFX_UPDATE_STATEMENT();
  if (TrimEnd(pszPublicKey).empty()) return SIG_NO_KEY;
  std::string key;
  if (!AfxDecodeBase64(pszPublicKey, AFX_SIGNING_PUBLIC_KEY_BYTES, key)) return SIG_BAD_KEY;
  if (TrimEnd(pszStatement).empty()) return SIG_NO_SIGNATURE;
  if (std::strlen(pszStatement) > AFX_SIGNATURE_TEXT_LIMIT) return SIG_BAD_SIGNATURE;
  // Blank space is allowed only after the last line, as a text editor may leave it.
  const std::string text = TrimEnd(pszStatement) + "\n";
  std::string body, signature;
  AFX_UPDATE_STATEMENT statement;
  if (!ParseStatement(text, body, statement, signature)) return SIG_BAD_SIGNATURE;
  // The caller gets these values before the key has confirmed them; they can be relied on only
  // when the result is SIG_VALID.
  if (pStatement) *pStatement = statement;
  const AFX_SIGNATURE_RESULT r = AfxVerifySignature(body.data(), body.size(), signature.c_str(), pszPublicKey);
  if (r != SIG_VALID) return r;
  // The signature covers only the text; comparing the hash is what ties the text to these bytes.
  return Sha256Hex(pData, nSize) == statement.sha256 ? SIG_VALID : SIG_MISMATCH;
}

CVerifiedFile::~CVerifiedFile() { Close(); }

AFX_SIGNATURE_RESULT CVerifiedFile::Open(LPCSTR pszPath, LPCSTR pszStatement, LPCSTR pszPublicKey,
                                         ULONGLONG nMaxSize) {
  // Whatever was held is dropped first, and the members other than the path are set only at the
  // end, so a failed Open leaves nothing verified. Each failure after the file is opened closes
  // fd; on success the object owns it.
  Close();
  m_strPath = AfxNativePath(pszPath);
  const int fd = open(m_strPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return SIG_FILE_ERROR;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (ULONGLONG)st.st_size > nMaxSize) {
    close(fd);
    return SIG_FILE_ERROR;
  }
  // Read to the end, not to the size seen: a file that grows meanwhile is refused, not cut.
  std::string bytes;
  bytes.reserve((size_t)st.st_size);
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    // The size is tested before appending, so bytes never grows beyond nMaxSize.
    if (n < 0 || bytes.size() + (size_t)n > nMaxSize) {
      close(fd);
      return SIG_FILE_ERROR;
    }
    if (n == 0) break;
    bytes.append(buf, (size_t)n);
  }
  AFX_UPDATE_STATEMENT statement;
  const AFX_SIGNATURE_RESULT r =
      AfxVerifyUpdateStatement(bytes.data(), bytes.size(), pszStatement, pszPublicKey, &statement);
  if (r != SIG_VALID) {
    close(fd);
    return r;
  }
  m_statement = statement;
  m_fd = fd;
  m_bytes = std::move(bytes);
  m_bVerified = TRUE;
  return SIG_VALID;
}

// Can be called again and again: m_fd of -1 marks that no descriptor is held. The path stays.
void CVerifiedFile::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_bVerified = FALSE;
  m_statement = AFX_UPDATE_STATEMENT();
  m_bytes.clear();
  m_bytes.shrink_to_fit();
}

BOOL CVerifiedFile::CreateProcess(const std::vector<CString>& args, LPCSTR pszFolder, LPPROCESS_INFORMATION pInfo) {
  if (!m_bVerified || m_fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // What runs is the inode that was read and checked, reached through a descriptor the child
  // inherits, never the name in the folder: a file put in its place afterwards is not run. The
  // bytes are compared once more first, so one written over in place is refused.
  std::string now;
  char buf[65536];
  for (off_t at = 0;;) {
    // pread takes its own offset; the descriptor's position is still at the end of the file from
    // Open.
    ssize_t n = pread(m_fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || now.size() + (size_t)n > m_bytes.size()) break;
    if (n == 0) break;
    now.append(buf, (size_t)n);
    at += n;
  }
  if (now != m_bytes) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A download comes without permissions of its own; only its owner may run it.
  if (fchmod(m_fd, 0700) != 0) return FALSE;
  // m_fd closes on exec, but a duplicate from F_DUPFD does not, so the child keeps it; 3 keeps it
  // clear of the standard streams. With 7 the program is "/proc/self/fd/7", while argv[0] still
  // shows the file's path.
  const int inherited = fcntl(m_fd, F_DUPFD, 3);
  if (inherited < 0) return FALSE;
  std::vector<CString> argv(1, m_strPath);
  argv.insert(argv.end(), args.begin(), args.end());
  CString program;
  program.Format("/proc/self/fd/%d", inherited);
  const BOOL ok = AfxCreateProcessArgs(program, argv, nullptr, pszFolder, pInfo);
  close(inherited);
  return ok;
}

BOOL CVerifiedFile::WriteCopy(LPCSTR pszPath) const {
  if (!m_bVerified) return FALSE;
  const CString path = AfxNativePath(pszPath);
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return FALSE;
  const bool ok = WriteAll(fd, m_bytes.data(), m_bytes.size()) && fsync(fd) == 0;
  // O_EXCL made this call create the file, so a copy that failed to be written, synced or closed
  // can be removed without touching a file that was there before.
  if (close(fd) != 0 || !ok) {
    unlink(path);
    return FALSE;
  }
  return TRUE;
}
