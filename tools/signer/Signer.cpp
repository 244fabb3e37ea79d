// Makes the update signing key and signs the files a publisher serves beside the update page:
// each download gets "<file>.sig" (an Ed25519 signature, base64) that the program checks against
// the public key it is given (QUOVANTERO_UPDATE_KEY).
//
//   qv_signer keygen SECRET-KEY-FILE     makes a key pair: the secret key goes into the new file
//                                        (mode 0600), the public key is printed
//   qv_signer sign SECRET-KEY-FILE FILE  writes FILE.sig
//   qv_signer verify PUBLIC-KEY FILE     checks FILE against FILE.sig; exit status 0 when valid
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "system/Signature.h"

namespace {

// The longest secret key file and signed file read.
constexpr size_t kKeyFileLimit = 1024;
constexpr size_t kSignedFileLimit = (size_t)2 * 1024 * 1024 * 1024 - 1;

int Usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s keygen SECRET-KEY-FILE\n"
               "       %s sign SECRET-KEY-FILE FILE\n"
               "       %s verify PUBLIC-KEY FILE\n",
               self, self, self);
  return 2;
}

bool ReadFile(const char* path, size_t limit, std::string& out) {
  out.clear();
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || out.size() + (size_t)n > limit) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buf, (size_t)n);
  }
  close(fd);
  return true;
}

// Writes a new file (never over an existing one) with the mode given.
bool WriteNewFile(const std::string& path, const std::string& text, mode_t mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == (ssize_t)text.size() && fsync(fd) == 0;
  if (close(fd) != 0 || !ok) {
    unlink(path.c_str());
    return false;
  }
  return true;
}

int Fail(const char* what, const std::string& path) {
  std::fprintf(stderr, "qv_signer: %s %s: %s\n", what, path.c_str(), errno ? std::strerror(errno) : "invalid");
  return 1;
}

int KeyGen(const char* secretPath) {
  CString publicKey;
  std::string secret;
  if (!AfxMakeSigningKeyPair(publicKey, secret)) return Fail("cannot make a key pair for", secretPath);
  const CString text = AfxEncodeBase64(secret.data(), secret.size());
  errno = 0;
  if (!WriteNewFile(secretPath, text.str() + "\n", 0600)) return Fail("cannot write the new key file", secretPath);
  std::printf("%s\n", publicKey.GetString());
  return 0;
}

int Sign(const char* secretPath, const char* filePath) {
  std::string text, secret, data;
  errno = 0;
  if (!ReadFile(secretPath, kKeyFileLimit, text) ||
      !AfxDecodeBase64(text.c_str(), AFX_SIGNING_SECRET_KEY_BYTES, secret))
    return Fail("cannot read the secret key in", secretPath);
  errno = 0;
  if (!ReadFile(filePath, kSignedFileLimit, data)) return Fail("cannot read", filePath);
  const CString signature = AfxSignData(data.data(), data.size(), secret);
  if (signature.IsEmpty()) return Fail("cannot sign", filePath);
  const std::string sigPath = std::string(filePath) + ".sig";
  // A signature of an earlier version of the file is replaced.
  unlink(sigPath.c_str());
  errno = 0;
  if (!WriteNewFile(sigPath, signature.str() + "\n", 0644)) return Fail("cannot write", sigPath);
  return 0;
}

int Verify(const char* publicKey, const char* filePath) {
  std::string data, signature;
  errno = 0;
  if (!ReadFile(filePath, kSignedFileLimit, data)) return Fail("cannot read", filePath);
  const std::string sigPath = std::string(filePath) + ".sig";
  ReadFile(sigPath.c_str(), AFX_SIGNATURE_TEXT_LIMIT, signature);
  const AFX_SIGNATURE_RESULT r = AfxVerifySignature(data.data(), data.size(), signature.c_str(), publicKey);
  if (r != SIG_VALID) {
    std::fprintf(stderr, "qv_signer: %s does not verify (%d)\n", filePath, (int)r);
    return 1;
  }
  std::printf("%s: valid\n", filePath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "keygen" && argc == 3) return KeyGen(argv[2]);
  if (command == "sign" && argc == 4) return Sign(argv[2], argv[3]);
  if (command == "verify" && argc == 4) return Verify(argv[2], argv[3]);
  return Usage(argv[0]);
}
