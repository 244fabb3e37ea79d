// Makes the update signing key and signs the files a publisher serves beside the update page:
// each download gets "<file>.sig", a statement of what the file is (its SHA-256, its kind, and
// the build of an installer or the Station version of a database package) signed with Ed25519,
// which the program checks against the public key it is given (QUOVANTERO_UPDATE_KEY). The
// statement's form is described beside AFX_UPDATE_STATEMENT.
//
//   qv_signer keygen SECRET-KEY-FILE     makes a key pair: the secret key goes into the new file
//                                        (mode 0600), the public key is printed
//   qv_signer sign SECRET-KEY-FILE FILE --kind installer --build N
//   qv_signer sign SECRET-KEY-FILE FILE --kind package --version N
//                                        writes FILE.sig
//   qv_signer verify PUBLIC-KEY FILE     checks FILE against FILE.sig and prints what the
//                                        statement says; exit status 0 when valid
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
               "       %s sign SECRET-KEY-FILE FILE --kind installer --build N\n"
               "       %s sign SECRET-KEY-FILE FILE --kind package --version N\n"
               "       %s verify PUBLIC-KEY FILE\n",
               self, self, self, self);
  return 2;
}

// "--kind K --build N" or "--kind K --version N", in either order, the number's name the one
// the kind takes; the number 1 to 2147483647 in plain decimal.
bool ParseSignOptions(int argc, char** argv, int& nKind, long& lNumber) {
  if (argc != 4) return false;
  std::string kind, numberName, number;
  for (int i = 0; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--kind" && kind.empty()) {
      kind = argv[i + 1];
    } else if ((option == "--build" || option == "--version") && numberName.empty()) {
      numberName = option.substr(2);
      number = argv[i + 1];
    } else {
      return false;
    }
  }
  nKind = AFX_UPDATE_NONE;
  for (int k : {AFX_UPDATE_INSTALLER, AFX_UPDATE_PACKAGE})
    if (kind == AfxUpdateKindName(k)) nKind = k;
  if (nKind == AFX_UPDATE_NONE || numberName != AfxUpdateNumberName(nKind)) return false;
  if (number.empty() || number.size() > 10 || number[0] == '0' ||
      number.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const long long v = std::stoll(number);
  if (v < 1 || v > 2147483647LL) return false;
  lNumber = (long)v;
  return true;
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

int Sign(const char* secretPath, const char* filePath, int nKind, long lNumber) {
  std::string text, secret, data;
  errno = 0;
  if (!ReadFile(secretPath, kKeyFileLimit, text) ||
      !AfxDecodeBase64(text.c_str(), AFX_SIGNING_SECRET_KEY_BYTES, secret))
    return Fail("cannot read the secret key in", secretPath);
  errno = 0;
  if (!ReadFile(filePath, kSignedFileLimit, data)) return Fail("cannot read", filePath);
  const CString signature = AfxSignUpdateStatement(data.data(), data.size(), nKind, lNumber, secret);
  if (signature.IsEmpty()) return Fail("cannot sign", filePath);
  const std::string sigPath = std::string(filePath) + ".sig";
  // A signature of an earlier version of the file is replaced.
  unlink(sigPath.c_str());
  errno = 0;
  if (!WriteNewFile(sigPath, signature.str() + "\n", 0644)) return Fail("cannot write", sigPath);
  return 0;
}

const char* Explain(AFX_SIGNATURE_RESULT r) {
  switch (r) {
    case SIG_NO_KEY: return "no public key";
    case SIG_BAD_KEY: return "the public key is not one";
    case SIG_NO_SIGNATURE: return "no signature beside it";
    case SIG_BAD_SIGNATURE: return "the signature is no signed statement";
    case SIG_MISMATCH: return "the key did not sign it, or it names other bytes";
    case SIG_FILE_ERROR: return "unreadable";
    default: return "valid";
  }
}

int Verify(const char* publicKey, const char* filePath) {
  std::string data, signature;
  errno = 0;
  if (!ReadFile(filePath, kSignedFileLimit, data)) return Fail("cannot read", filePath);
  const std::string sigPath = std::string(filePath) + ".sig";
  ReadFile(sigPath.c_str(), AFX_SIGNATURE_TEXT_LIMIT, signature);
  AFX_UPDATE_STATEMENT statement;
  const AFX_SIGNATURE_RESULT r =
      AfxVerifyUpdateStatement(data.data(), data.size(), signature.c_str(), publicKey, &statement);
  if (r != SIG_VALID) {
    std::fprintf(stderr, "qv_signer: %s does not verify (%s)\n", filePath, Explain(r));
    return 1;
  }
  std::printf("%s: valid\nkind: %s\n%s: %ld\nsha256: %s\n", filePath, AfxUpdateKindName(statement.nKind),
              AfxUpdateNumberName(statement.nKind), statement.lNumber, statement.sha256.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "keygen" && argc == 3) return KeyGen(argv[2]);
  int nKind = AFX_UPDATE_NONE;
  long lNumber = 0;
  if (command == "sign" && argc >= 4) {
    if (!ParseSignOptions(argc - 4, argv + 4, nKind, lNumber)) return Usage(argv[0]);
    return Sign(argv[2], argv[3], nKind, lNumber);
  }
  if (command == "verify" && argc == 4) return Verify(argv[2], argv[3]);
  return Usage(argv[0]);
}
