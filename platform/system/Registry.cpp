// The registry on files. One lock guards every hive and handle.
//
// When changes reach the disk:
// - RegFlushKey writes the key's hive durably: a temporary file is written and fsync'ed, renamed
//   over the hive, and the folder is fsync'ed. What was flushed survives a crash of the process
//   and of the machine.
// - RegCloseKey writes the hive when it has changes not yet on disk, atomically (temporary file
//   and rename) but without fsync: it survives a crash of the process, which is what the callers
//   that open, set and close without flushing need; only RegFlushKey pays for the fsync.
// - At normal exit every hive with such changes is written the same way.
// A change made through a predefined root handle (which is never closed) waits for the next close
// or flush in its hive, or for the exit.
//
// Several processes may share a hive (a second instance, a child in a test). A hive without
// unsaved changes and without open handles is read again when its file has changed since it was
// read, so that an open from a root sees what another process wrote. When two processes change
// one hive, the one that writes last wins for the whole hive.

#include "system/Registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "system/DataRoot.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The tree

struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::string name;
  std::string cls;
  bool isVolatile = false;
  bool deleted = false;
  ULONGLONG lastWrite = 0;
  std::weak_ptr<Key> parent;
  std::vector<std::shared_ptr<Key>> subkeys;  // sorted by FoldKey(name)
  std::vector<Value> values;                  // in order of creation
};

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  long long mtimeNs = 0;
  bool operator==(const FileId& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs;
  }
};

struct Hive {
  std::string file;  // empty: lives in memory only
  std::shared_ptr<Key> root;
  bool dirty = false;     // memory holds changes the file lacks
  bool unsynced = false;  // the file was written without fsync
  FileId fileId;
  int openHandles = 0;
};

struct Handle {
  std::shared_ptr<Hive> hive;
  std::shared_ptr<Key> key;
  REGSAM access = 0;
};

constexpr ULONGLONG kUnixEpochAsFileTime = 116444736000000000ULL;

ULONGLONG Now() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  return kUnixEpochAsFileTime + (ULONGLONG)(ns / 100);
}

char FoldChar(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

std::string FoldKey(const std::string& s) {
  std::string f(s);
  for (char& c : f) c = FoldChar(c);
  return f;
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldChar(a[i]) != FoldChar(b[i])) return false;
  return true;
}

std::vector<std::shared_ptr<Key>>::iterator LowerBound(Key& k, const std::string& folded) {
  return std::lower_bound(k.subkeys.begin(), k.subkeys.end(), folded,
                          [](const std::shared_ptr<Key>& a, const std::string& f) { return FoldKey(a->name) < f; });
}

std::shared_ptr<Key> FindSubkey(Key& k, const std::string& name) {
  std::string folded = FoldKey(name);
  auto it = LowerBound(k, folded);
  if (it != k.subkeys.end() && FoldKey((*it)->name) == folded) return *it;
  return nullptr;
}

// Adds a subkey; bTouchParent moves the parent's last write time to now, as a change does.
std::shared_ptr<Key> AddSubkey(const std::shared_ptr<Key>& parent, const std::string& name, bool bTouchParent = true) {
  auto child = std::make_shared<Key>();
  child->name = name;
  child->parent = parent;
  child->lastWrite = Now();
  child->isVolatile = parent->isVolatile;
  parent->subkeys.insert(LowerBound(*parent, FoldKey(name)), child);
  if (bTouchParent) parent->lastWrite = child->lastWrite;
  return child;
}

Value* FindValue(Key& k, LPCSTR name) {
  std::string n = name ? name : "";
  for (Value& v : k.values)
    if (EqualNoCase(v.name, n)) return &v;
  return nullptr;
}

// Splits a subkey path at backslashes, dropping empty pieces (a trailing or doubled backslash).
bool SplitPath(LPCSTR path, std::vector<std::string>& parts) {
  parts.clear();
  if (!path) return true;
  std::string piece;
  for (const char* p = path;; ++p) {
    if (*p == '\\' || *p == 0) {
      if (!piece.empty()) {
        if (piece.size() > QV_REG_MAX_KEY_NAME) return false;
        parts.push_back(piece);
        piece.clear();
      }
      if (*p == 0) break;
    } else {
      piece += *p;
    }
  }
  return true;
}

std::shared_ptr<Key> Walk(std::shared_ptr<Key> from, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    from = FindSubkey(*from, part);
    if (!from) return nullptr;
  }
  return from;
}

// ---------------------------------------------------------------------------------------------
// The hive file: a header line, then one line per key (depth first, parents before children)
// followed by one line per value of that key. Text fields are written as "=" and the bytes with
// controls, spaces, "%" and DEL percent-encoded; data as hex.
//   QVREG 1
//   K <last write, hex> <flags> =<class> =<path from the hive's root>
//   V <type, hex> =<name> =<data, hex>

constexpr char kHeader[] = "QVREG 1";

void PutEscaped(std::string& out, const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  out += '=';
  for (unsigned char c : s) {
    if (c <= 0x20 || c == '%' || c == 0x7F) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += (char)c;
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool GetEscaped(const std::string& field, std::string& out) {
  out.clear();
  if (field.empty() || field[0] != '=') return false;
  for (size_t i = 1; i < field.size(); ++i) {
    if (field[i] == '%') {
      if (i + 2 >= field.size()) return false;
      int hi = HexDigit(field[i + 1]), lo = HexDigit(field[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += (char)(hi * 16 + lo);
      i += 2;
    } else {
      out += field[i];
    }
  }
  return true;
}

bool GetHexBytes(const std::string& field, std::vector<BYTE>& out) {
  out.clear();
  if (field.empty() || field[0] != '=' || (field.size() - 1) % 2 != 0) return false;
  for (size_t i = 1; i + 1 < field.size(); i += 2) {
    int hi = HexDigit(field[i]), lo = HexDigit(field[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back((BYTE)(hi * 16 + lo));
  }
  return true;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start <= line.size()) {
    size_t sp = line.find(' ', start);
    if (sp == std::string::npos) sp = line.size();
    fields.push_back(line.substr(start, sp - start));
    start = sp + 1;
  }
  return fields;
}

void SerializeKey(std::string& out, const Key& k, const std::string& path) {
  if (k.isVolatile) return;
  char buf[64];
  std::snprintf(buf, sizeof buf, "K %llX 0 ", (unsigned long long)k.lastWrite);
  out += buf;
  PutEscaped(out, k.cls);
  out += ' ';
  PutEscaped(out, path);
  out += '\n';
  static const char hex[] = "0123456789ABCDEF";
  for (const Value& v : k.values) {
    std::snprintf(buf, sizeof buf, "V %X ", (unsigned)v.type);
    out += buf;
    PutEscaped(out, v.name);
    out += " =";
    for (BYTE b : v.data) {
      out += hex[b >> 4];
      out += hex[b & 15];
    }
    out += '\n';
  }
  for (const auto& sub : k.subkeys) SerializeKey(out, *sub, path.empty() ? sub->name : path + "\\" + sub->name);
}

std::shared_ptr<Key> NewRoot() {
  auto root = std::make_shared<Key>();
  root->lastWrite = Now();
  return root;
}

// Parses a hive file. Lines that do not parse are skipped, so that what can be salvaged from a
// damaged file is kept; a file of another format gives an empty hive.
std::shared_ptr<Key> Parse(const std::string& text) {
  auto root = NewRoot();
  size_t pos = 0;
  bool first = true;
  std::shared_ptr<Key> current;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (first) {
      first = false;
      if (line != kHeader) return root;
      continue;
    }
    std::vector<std::string> f = SplitFields(line);
    if (f[0] == "K") {
      std::string cls, path;
      if (f.size() != 5) {
        current = nullptr;
        continue;
      }
      if (!GetEscaped(f[3], cls) || !GetEscaped(f[4], path)) {
        current = nullptr;
        continue;
      }
      std::vector<std::string> parts;
      if (!SplitPath(path.c_str(), parts)) {
        current = nullptr;
        continue;
      }
      std::shared_ptr<Key> k = root;
      for (const std::string& part : parts) {
        std::shared_ptr<Key> next = FindSubkey(*k, part);
        k = next ? next : AddSubkey(k, part, false);
      }
      k->cls = cls;
      k->lastWrite = std::strtoull(f[1].c_str(), nullptr, 16);
      current = k;
    } else if (f.size() == 4 && f[0] == "V" && current) {
      Value v;
      v.type = (DWORD)std::strtoul(f[1].c_str(), nullptr, 16);
      if (!GetEscaped(f[2], v.name) || !GetHexBytes(f[3], v.data)) continue;
      if (Value* old = FindValue(*current, v.name.c_str()))
        *old = std::move(v);
      else
        current->values.push_back(std::move(v));
    }
  }
  return root;
}

bool StatFile(const std::string& file, FileId& id) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) {
    id = FileId();
    return false;
  }
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  return true;
}

void LoadHive(Hive& h) {
  h.root = NewRoot();
  h.dirty = false;
  h.unsynced = false;
  h.fileId = FileId();
  if (h.file.empty()) return;
  FILE* f = std::fopen(h.file.c_str(), "rb");
  if (!f) return;
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  struct stat st;
  if (fstat(fileno(f), &st) == 0) {
    h.fileId.dev = st.st_dev;
    h.fileId.ino = st.st_ino;
    h.fileId.size = st.st_size;
    h.fileId.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  }
  std::fclose(f);
  h.root = Parse(text);
}

bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t w = write(fd, s.data() + done, s.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += (size_t)w;
  }
  return true;
}

bool SyncFolderOf(const std::string& file) {
  std::string dir = file.substr(0, file.rfind('/'));
  int fd = open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// Writes the hive when it has changes; with bDurable also fsyncs what an earlier write left
// unsynced.
bool SaveHive(Hive& h, bool bDurable) {
  if (h.file.empty()) {
    h.dirty = false;
    return true;
  }
  if (!h.dirty) {
    if (!bDurable || !h.unsynced) return true;
    int fd = open(h.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    ok = ok && SyncFolderOf(h.file);
    if (ok) h.unsynced = false;
    return ok;
  }
  std::string text = std::string(kHeader) + "\n";
  SerializeKey(text, *h.root, "");
  std::string tmp = h.file + "." + std::to_string((long)getpid()) + ".tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text);
  if (ok && bDurable) ok = fsync(fd) == 0;
  FileId id;
  struct stat st;
  if (ok && fstat(fd, &st) == 0) {
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  }
  if (close(fd) != 0) ok = false;
  if (ok) ok = rename(tmp.c_str(), h.file.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  if (bDurable && !SyncFolderOf(h.file)) {
    h.dirty = false;
    h.unsynced = true;
    h.fileId = id;
    return false;
  }
  h.dirty = false;
  h.unsynced = !bDurable;
  h.fileId = id;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Roots, handles and the lock

enum class HiveId { Machine, User, Users };

struct State {
  std::mutex mutex;
  std::shared_ptr<Hive> hives[3];
  std::map<ULONG_PTR, Handle> handles;
  ULONG_PTR nextHandle = 0x1000;
  bool readOnlyForced = false;  // else the environment decides
};

State& S() {
  // Never destroyed: workers and exit handlers may still reach the registry while statics go.
  static State* s = new State;
  return *s;
}

void SaveAllAtExit() { AfxFlushRegistry(); }

bool InitOnce() {
  std::atexit(SaveAllAtExit);
  return true;
}

std::shared_ptr<Hive>& HiveSlot(HiveId id) { return S().hives[(int)id]; }

// The hive, read from its file on first use, and read again when another process has replaced
// the file while this one holds neither changes nor handles in it.
std::shared_ptr<Hive> GetHive(HiveId id) {
  static const bool once = InitOnce();
  (void)once;
  std::shared_ptr<Hive>& slot = HiveSlot(id);
  if (!slot) {
    slot = std::make_shared<Hive>();
    if (id == HiveId::Machine) slot->file = std::string(AfxGetDataFolder("registry").GetString()) + "machine.hive";
    if (id == HiveId::User) slot->file = std::string(AfxGetDataFolder("registry").GetString()) + "user.hive";
    LoadHive(*slot);
  } else if (!slot->file.empty() && !slot->dirty && slot->openHandles == 0) {
    FileId now;
    StatFile(slot->file, now);
    if (!(now == slot->fileId)) LoadHive(*slot);
  }
  return slot;
}

bool IsPredefined(HKEY h) {
  ULONG_PTR v = (ULONG_PTR)h;
  return v >= 0x80000000u && v <= 0x80000006u;
}

bool ReadOnly() {
  if (S().readOnlyForced) return true;
  const char* env = std::getenv("QUOVANTERO_REGISTRY_READONLY");
  return env && std::strcmp(env, "1") == 0;
}

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC |
                                WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// The rights a new handle gets, or ERROR_ACCESS_DENIED.
LONG GrantAccess(REGSAM wanted, REGSAM& granted) {
  wanted &= ~(REGSAM)(KEY_WOW64_64KEY | KEY_WOW64_32KEY);
  bool ro = ReadOnly();
  if (ro && (wanted & kWriteRights)) return ERROR_ACCESS_DENIED;
  granted = wanted & KEY_ALL_ACCESS;
  if (wanted & GENERIC_READ) granted |= KEY_READ;
  if (wanted & GENERIC_EXECUTE) granted |= KEY_EXECUTE;
  if (wanted & GENERIC_WRITE) granted |= KEY_WRITE;
  if (wanted & GENERIC_ALL) granted |= KEY_ALL_ACCESS;
  if (wanted & MAXIMUM_ALLOWED) granted |= ro ? KEY_READ : KEY_ALL_ACCESS;
  return ERROR_SUCCESS;
}

struct Resolved {
  std::shared_ptr<Hive> hive;
  std::shared_ptr<Key> key;
  REGSAM access = 0;
};

// Resolves a handle to its hive and key.
LONG Resolve(HKEY hKey, Resolved& r) {
  if (IsPredefined(hKey)) {
    const char* base = nullptr;
    HiveId id;
    switch ((ULONG_PTR)hKey) {
      case 0x80000000u: id = HiveId::Machine; base = "SOFTWARE\\Classes"; break;
      case 0x80000001u: id = HiveId::User; break;
      case 0x80000002u: id = HiveId::Machine; break;
      case 0x80000003u: id = HiveId::Users; break;
      case 0x80000005u: id = HiveId::Machine; base = "SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current"; break;
      default: return ERROR_INVALID_HANDLE;  // performance data, dynamic data
    }
    r.hive = GetHive(id);
    r.key = r.hive->root;
    if (base) {
      // The alias's base exists as soon as it is used; it reaches the file with the next write.
      std::vector<std::string> parts;
      SplitPath(base, parts);
      for (const std::string& part : parts) {
        std::shared_ptr<Key> next = FindSubkey(*r.key, part);
        if (!next) next = AddSubkey(r.key, part, false);
        r.key = next;
      }
    }
    r.access = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }
  auto it = S().handles.find((ULONG_PTR)hKey);
  if (it == S().handles.end()) return ERROR_INVALID_HANDLE;
  if (it->second.key->deleted) return ERROR_KEY_DELETED;
  r.hive = it->second.hive;
  r.key = it->second.key;
  r.access = it->second.access;
  return ERROR_SUCCESS;
}

HKEY NewHandle(const std::shared_ptr<Hive>& hive, const std::shared_ptr<Key>& key, REGSAM access) {
  State& s = S();
  ULONG_PTR id = s.nextHandle;
  s.nextHandle += 4;
  s.handles[id] = Handle{hive, key, access};
  hive->openHandles++;
  return (HKEY)id;
}

void Touch(Hive& hive, Key& key) {
  key.lastWrite = Now();
  if (!key.isVolatile) hive.dirty = true;
}

void MarkDeleted(Key& k) {
  k.deleted = true;
  for (auto& sub : k.subkeys) MarkDeleted(*sub);
}

LONG CopyString(const std::string& s, LPSTR buf, LPDWORD pcch) {
  if (!pcch) return ERROR_INVALID_PARAMETER;
  if (!buf || *pcch < s.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(buf, s.data(), s.size());
  buf[s.size()] = 0;
  *pcch = (DWORD)s.size();
  return ERROR_SUCCESS;
}

void ResetRegistry() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto& h : s.hives) h.reset();
  s.handles.clear();
  s.readOnlyForced = false;
}

// The existing key at hKey\lpSubKey (the caller holds the lock).
LONG FindExistingKey(HKEY hKey, LPCSTR lpSubKey, Resolved& r, std::shared_ptr<Key>& key) {
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  std::vector<std::string> parts;
  if (!SplitPath(lpSubKey, parts)) return ERROR_INVALID_PARAMETER;
  key = Walk(r.key, parts);
  return key ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

[[maybe_unused]] const bool g_resetRegistered = AfxRegisterDataRootReset(ResetRegistry);

}  // namespace

// ---------------------------------------------------------------------------------------------
// The calls

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  (void)ulOptions;
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(S().mutex);
  *phkResult = nullptr;
  Resolved r;
  std::shared_ptr<Key> key;
  if (LONG rc = FindExistingKey(hKey, lpSubKey, r, key); rc != ERROR_SUCCESS) return rc;
  REGSAM granted = 0;
  if (LONG rc = GrantAccess(samDesired, granted); rc != ERROR_SUCCESS) return rc;
  *phkResult = NewHandle(r.hive, key, granted);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                     const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition) {
  (void)Reserved;
  (void)lpSecurityAttributes;
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(S().mutex);
  *phkResult = nullptr;
  Resolved r;
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  std::vector<std::string> parts;
  if (!SplitPath(lpSubKey, parts)) return ERROR_INVALID_PARAMETER;
  REGSAM granted = 0;
  if (LONG rc = GrantAccess(samDesired, granted); rc != ERROR_SUCCESS) return rc;

  // Find how much of the path exists; create the rest.
  std::shared_ptr<Key> key = r.key;
  size_t i = 0;
  for (; i < parts.size(); ++i) {
    std::shared_ptr<Key> next = FindSubkey(*key, parts[i]);
    if (!next) break;
    key = next;
  }
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  if (i < parts.size()) {
    if (ReadOnly() || !(r.access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
    bool wantVolatile = (dwOptions & REG_OPTION_VOLATILE) != 0;
    if (key->isVolatile && !wantVolatile) return ERROR_CHILD_MUST_BE_VOLATILE;
    for (; i < parts.size(); ++i) {
      std::shared_ptr<Key> parent = key;
      key = AddSubkey(parent, parts[i]);
      key->isVolatile = wantVolatile;
      if (!parent->isVolatile && !key->isVolatile) r.hive->dirty = true;
    }
    if (lpClass) key->cls = lpClass;
    disposition = REG_CREATED_NEW_KEY;
  }
  if (lpdwDisposition) *lpdwDisposition = disposition;
  *phkResult = NewHandle(r.hive, key, granted);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  auto it = s.handles.find((ULONG_PTR)hKey);
  if (it == s.handles.end()) return ERROR_INVALID_HANDLE;
  std::shared_ptr<Hive> hive = it->second.hive;
  s.handles.erase(it);
  hive->openHandles--;
  if (hive->dirty) SaveHive(*hive, false);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
  (void)lpReserved;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(S().mutex);
  Resolved r;
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  if (!(r.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const Value* v = FindValue(*r.key, lpValueName);
  if (!v) return ERROR_FILE_NOT_FOUND;
  if (lpType) *lpType = v->type;
  if (!lpcbData) return ERROR_SUCCESS;
  DWORD size = (DWORD)v->data.size();
  if (lpData) {
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(lpData, v->data.data(), size);
  }
  *lpcbData = size;
  return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  (void)Reserved;
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  if (lpValueName && std::strlen(lpValueName) > QV_REG_MAX_VALUE_NAME) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(S().mutex);
  Resolved r;
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  if (ReadOnly() || !(r.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  Value* v = FindValue(*r.key, lpValueName);
  if (!v) {
    r.key->values.push_back(Value{lpValueName ? lpValueName : "", REG_NONE, {}});
    v = &r.key->values.back();
  }
  v->type = dwType;
  v->data.assign(lpData, lpData + cbData);
  Touch(*r.hive, *r.key);
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  std::lock_guard<std::mutex> lock(S().mutex);
  Resolved r;
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  if (ReadOnly() || !(r.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  std::string name = lpValueName ? lpValueName : "";
  auto& values = r.key->values;
  auto it = std::find_if(values.begin(), values.end(), [&](const Value& v) { return EqualNoCase(v.name, name); });
  if (it == values.end()) return ERROR_FILE_NOT_FOUND;
  values.erase(it);
  Touch(*r.hive, *r.key);
  return ERROR_SUCCESS;
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(S().mutex);
  Resolved r;
  std::shared_ptr<Key> key;
  if (LONG rc = FindExistingKey(hKey, lpSubKey, r, key); rc != ERROR_SUCCESS) return rc;
  if (ReadOnly()) return ERROR_ACCESS_DENIED;
  std::shared_ptr<Key> parent = key->parent.lock();
  if (!parent || key == r.hive->root) return ERROR_ACCESS_DENIED;  // a root stays
  if (!key->subkeys.empty()) return ERROR_ACCESS_DENIED;
  auto& siblings = parent->subkeys;
  siblings.erase(std::find(siblings.begin(), siblings.end(), key));
  MarkDeleted(*key);
  bool persisted = !key->isVolatile;
  parent->lastWrite = Now();
  if (persisted) r.hive->dirty = true;
  return ERROR_SUCCESS;
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPSTR lpClass,
                   LPDWORD lpcchClass, LPFILETIME lpftLastWriteTime) {
  (void)lpReserved;
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(S().mutex);
  Resolved r;
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  if (!(r.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  if (dwIndex >= r.key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  const Key& sub = *r.key->subkeys[dwIndex];
  if (LONG rc = CopyString(sub.name, lpName, lpcchName); rc != ERROR_SUCCESS) return rc;
  if (lpClass && lpcchClass) {
    if (LONG rc = CopyString(sub.cls, lpClass, lpcchClass); rc != ERROR_SUCCESS) return rc;
  }
  if (lpftLastWriteTime) {
    lpftLastWriteTime->dwLowDateTime = (DWORD)(sub.lastWrite & 0xFFFFFFFFu);
    lpftLastWriteTime->dwHighDateTime = (DWORD)(sub.lastWrite >> 32);
  }
  return ERROR_SUCCESS;
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  (void)lpReserved;
  if (!lpValueName || !lpcchValueName) return ERROR_INVALID_PARAMETER;
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(S().mutex);
  Resolved r;
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  if (!(r.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (dwIndex >= r.key->values.size()) return ERROR_NO_MORE_ITEMS;
  const Value& v = r.key->values[dwIndex];
  if (lpType) *lpType = v.type;
  DWORD size = (DWORD)v.data.size();
  bool nameFits = *lpcchValueName >= v.name.size() + 1;
  bool dataFits = !lpData || *lpcbData >= size;
  if (lpcbData && !dataFits) *lpcbData = size;
  if (!nameFits || !dataFits) return ERROR_MORE_DATA;
  CopyString(v.name, lpValueName, lpcchValueName);
  if (lpData && size) std::memcpy(lpData, v.data.data(), size);
  if (lpcbData) *lpcbData = size;
  return ERROR_SUCCESS;
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      LPFILETIME lpftLastWriteTime) {
  (void)lpReserved;
  std::lock_guard<std::mutex> lock(S().mutex);
  Resolved r;
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  if (!(r.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  const Key& k = *r.key;
  if (lpClass && lpcchClass) {
    if (LONG rc = CopyString(k.cls, lpClass, lpcchClass); rc != ERROR_SUCCESS) return rc;
  } else if (lpcchClass) {
    *lpcchClass = (DWORD)k.cls.size();
  }
  DWORD maxSub = 0, maxClass = 0, maxName = 0, maxData = 0;
  for (const auto& sub : k.subkeys) {
    maxSub = std::max(maxSub, (DWORD)sub->name.size());
    maxClass = std::max(maxClass, (DWORD)sub->cls.size());
  }
  for (const Value& v : k.values) {
    maxName = std::max(maxName, (DWORD)v.name.size());
    maxData = std::max(maxData, (DWORD)v.data.size());
  }
  if (lpcSubKeys) *lpcSubKeys = (DWORD)k.subkeys.size();
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSub;
  if (lpcbMaxClassLen) *lpcbMaxClassLen = maxClass;
  if (lpcValues) *lpcValues = (DWORD)k.values.size();
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxName;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = maxData;
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) {
    lpftLastWriteTime->dwLowDateTime = (DWORD)(k.lastWrite & 0xFFFFFFFFu);
    lpftLastWriteTime->dwHighDateTime = (DWORD)(k.lastWrite >> 32);
  }
  return ERROR_SUCCESS;
}

LONG RegFlushKey(HKEY hKey) {
  std::lock_guard<std::mutex> lock(S().mutex);
  Resolved r;
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  if (ReadOnly()) return ERROR_SUCCESS;
  return SaveHive(*r.hive, true) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

void AfxSetRegistryReadOnly(BOOL bReadOnly) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().readOnlyForced = bReadOnly != FALSE;
}

BOOL AfxIsRegistryReadOnly() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return ReadOnly() ? TRUE : FALSE;
}

void AfxFlushRegistry() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (auto& h : s.hives)
    if (h && h->dirty) SaveHive(*h, false);
}
