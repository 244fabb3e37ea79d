#include "system/Signature.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "system/Paths.h"

namespace {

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
    if (w <= 0) return false;
    p += w;
    n -= (size_t)w;
  }
  return true;
}

}  // namespace

CString AfxEncodeBase64(const void* pData, size_t nSize) {
  if (!SodiumReady()) return CString();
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
  if (end != text.data() + text.size() || n != nExpected) return FALSE;
  bytes = std::move(out);
  return TRUE;
}

AFX_SIGNATURE_RESULT AfxVerifySignature(const void* pData, size_t nSize, LPCSTR pszSignature, LPCSTR pszPublicKey) {
  if (TrimEnd(pszPublicKey).empty()) return SIG_NO_KEY;
  std::string key;
  if (!AfxDecodeBase64(pszPublicKey, AFX_SIGNING_PUBLIC_KEY_BYTES, key)) return SIG_BAD_KEY;
  if (TrimEnd(pszSignature).empty()) return SIG_NO_SIGNATURE;
  if (std::strlen(pszSignature) > AFX_SIGNATURE_TEXT_LIMIT) return SIG_BAD_SIGNATURE;
  std::string sig;
  if (!AfxDecodeBase64(pszSignature, AFX_SIGNATURE_BYTES, sig)) return SIG_BAD_SIGNATURE;
  const unsigned char empty = 0;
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
  if (!SodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES) return CString();
  unsigned char sig[crypto_sign_BYTES];
  const unsigned char empty = 0;
  const unsigned char* data = nSize ? static_cast<const unsigned char*>(pData) : &empty;
  if (crypto_sign_detached(sig, nullptr, data, nSize, reinterpret_cast<const unsigned char*>(secretKey.data())) != 0)
    return CString();
  return AfxEncodeBase64(sig, sizeof sig);
}

CVerifiedFile::~CVerifiedFile() { Close(); }

AFX_SIGNATURE_RESULT CVerifiedFile::Open(LPCSTR pszPath, LPCSTR pszSignature, LPCSTR pszPublicKey,
                                         ULONGLONG nMaxSize) {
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
    if (n < 0 || bytes.size() + (size_t)n > nMaxSize) {
      close(fd);
      return SIG_FILE_ERROR;
    }
    if (n == 0) break;
    bytes.append(buf, (size_t)n);
  }
  const AFX_SIGNATURE_RESULT r = AfxVerifySignature(bytes.data(), bytes.size(), pszSignature, pszPublicKey);
  if (r != SIG_VALID) {
    close(fd);
    return r;
  }
  m_fd = fd;
  m_bytes = std::move(bytes);
  m_bVerified = TRUE;
  return SIG_VALID;
}

void CVerifiedFile::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_bVerified = FALSE;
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
  if (close(fd) != 0 || !ok) {
    unlink(path);
    return FALSE;
  }
  return TRUE;
}
