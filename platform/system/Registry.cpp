// The registry on files, one store shared by every process of the user.
//
// Each process keeps a hive in memory as a cache of its file, together with the changes it has
// made since it last wrote the file (created and deleted keys, set and deleted values, in order).
// Writers merge per value under a lock:
// - A write takes an exclusive lock on "<hive>.lock" (flock, so the kernel frees it when its
//   holder dies), reads the file as it is now, replays this process's own changes on it, writes
//   the result to "<hive>.<pid>.tmp" and renames it over the hive. So two processes that set
//   different values in one hive both keep them, and a write never puts back what this process
//   did not change.
// - Every call first looks whether the file has been replaced since this process last read it;
//   if so the file is read again and this process's unwritten changes are replayed on it, and the
//   tree in memory is brought in line key by key. An open handle therefore sees what another
//   process has written, and a handle to a key that another process deleted gets
//   ERROR_KEY_DELETED.
// - A conflict on one value is won by the process that writes last; a key that another process
//   has filled with subkeys in the meantime is not deleted by a replayed delete.
// One lock in the process guards every hive and handle (all calls are thread-safe).
//
// When changes reach the disk:
// - RegFlushKey writes the key's hive durably: the temporary file is fsync'ed before the rename
//   and the folder after it. What was flushed survives a crash of the process and of the machine.
// - RegCloseKey writes the hive when it has changes not yet on disk, atomically but without
//   fsync: it survives a crash of the process, which is what the callers that open, set and close
//   without flushing need.
// - At normal exit every hive with such changes is written the same way.
// A change made through a predefined root handle (which is never closed) waits for the next close
// or flush in its hive, or for the exit.
//
// Hive files from disk are read within bounds: at most kMaxHiveBytes, no key deeper than 512
// levels or with a name longer than 255 characters (such lines are skipped, as are lines that do
// not parse), and without recursion. A file that cannot be read whole is never written over.
// Temporary files that a writer killed mid-write left behind are removed at the next load.

#include "system/Registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/TextCase.h"
#include "system/DataRoot.h"

namespace {

// Bounds of the system the calls stand in for.
constexpr size_t kMaxDepth = 512;           // levels of keys below a hive's root
constexpr size_t kMaxLevelsPerCreate = 32;  // new levels one RegCreateKeyExA may make
constexpr size_t kMaxKeyNameChars = QV_REG_MAX_KEY_NAME;
constexpr size_t kMaxValueNameChars = QV_REG_MAX_VALUE_NAME;
// Far above any hive this program writes; a larger file is not read (and never written over).
constexpr off_t kMaxHiveBytes = 64 << 20;
// How long a writer waits for another process's write of the same hive.
constexpr auto kLockWait = std::chrono::seconds(10);
// Unwritten changes of a root handle that is never closed are written once there are this many.
constexpr size_t kMaxPendingChanges = 4096;

// ---------------------------------------------------------------------------------------------
// The tree

// Characters of a UTF-8 name: every byte that does not continue a sequence.
size_t CountChars(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// A name as it is compared (folded) and as it sorts: by its letters in upper case, as the
// system's enumeration does, the folded text deciding between names that upper-case alike.
struct Name {
  std::string fold;
  std::string order;
  explicit Name(std::string_view name) : fold(qvtext::FoldCase(name)), order(qvtext::ToUpper(fold)) {}
};

struct Value {
  std::string name;
  std::string fold;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::string name;
  std::string fold;
  std::string order;
  std::string cls;
  bool isVolatile = false;
  bool pinned = false;  // the base of a predefined alias: kept although the file may lack it
  bool deleted = false;
  ULONGLONG lastWrite = 0;
  std::weak_ptr<Key> parent;
  std::vector<std::shared_ptr<Key>> subkeys;  // sorted by (order, fold)
  std::vector<Value> values;                  // in order of creation
  ~Key();
};

// Frees a subtree without recursion: the subkeys this key alone holds are taken apart here.
Key::~Key() {
  std::vector<std::shared_ptr<Key>> stack = std::move(subkeys);
  while (!stack.empty()) {
    std::shared_ptr<Key> k = std::move(stack.back());
    stack.pop_back();
    if (k.use_count() == 1) {
      for (auto& sub : k->subkeys) stack.push_back(std::move(sub));
      k->subkeys.clear();
    }
  }
}

// For a key against a name or another key: both have order and fold.
template <class T>
bool SortsBefore(const Key& k, const T& n) {
  return k.order < n.order || (k.order == n.order && k.fold < n.fold);
}

struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  long long mtimeNs = 0;
  long long ctimeNs = 0;
  bool operator==(const FileId& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
  }
};

FileId IdOf(const struct stat& st) {
  FileId id;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  id.ctimeNs = (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
  return id;
}

// One change of this process that its hive file does not hold yet, by path from the hive's root.
struct Change {
  enum Kind { kCreateKey, kDeleteKey, kSetValue, kDeleteValue } kind;
  std::vector<std::string> path;
  std::string cls;  // of a created key
  Value value;      // the value set, or the name of the value deleted
  ULONGLONG time = 0;
};

struct Hive {
  std::string file;  // empty: lives in memory only
  std::shared_ptr<Key> root;
  std::vector<Change> pending;
  bool unsynced = false;    // the file was written without fsync
  bool unreadable = false;  // the file is there but could not be read whole
  FileId fileId;            // of the file as last read or written
  // That file, held open: its inode cannot be freed and given to a later file while this one
  // compares against it, so a replaced file is always seen as replaced.
  int heldFd = -1;
  void Hold(int fd) {
    if (heldFd >= 0) close(heldFd);
    heldFd = fd;
  }
  ~Hive() { Hold(-1); }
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

std::vector<std::shared_ptr<Key>>::iterator LowerBound(Key& k, const Name& n) {
  return std::lower_bound(k.subkeys.begin(), k.subkeys.end(), n,
                          [](const std::shared_ptr<Key>& a, const Name& b) { return SortsBefore(*a, b); });
}

std::shared_ptr<Key> FindSubkey(Key& k, const std::string& name) {
  Name n(name);
  auto it = LowerBound(k, n);
  if (it != k.subkeys.end() && (*it)->fold == n.fold) return *it;
  return nullptr;
}

std::shared_ptr<Key> NewKey(const std::string& name, ULONGLONG time) {
  auto k = std::make_shared<Key>();
  Name n(name);
  k->name = name;
  k->fold = std::move(n.fold);
  k->order = std::move(n.order);
  k->lastWrite = time;
  return k;
}

// Adds a subkey; bTouchParent moves the parent's last write time to the child's, as a change does.
std::shared_ptr<Key> AddSubkey(const std::shared_ptr<Key>& parent, const std::string& name, ULONGLONG time,
                               bool bTouchParent = true) {
  std::shared_ptr<Key> child = NewKey(name, time);
  child->parent = parent;
  child->isVolatile = parent->isVolatile;
  parent->subkeys.insert(LowerBound(*parent, Name(name)), child);
  if (bTouchParent) parent->lastWrite = time;
  return child;
}

Value* FindValue(Key& k, const std::string& fold) {
  for (Value& v : k.values)
    if (v.fold == fold) return &v;
  return nullptr;
}

void SetValueIn(Key& k, const Value& value) {
  if (Value* old = FindValue(k, value.fold)) {
    old->type = value.type;
    old->data = value.data;
  } else {
    k.values.push_back(value);
  }
}

bool EraseValue(Key& k, const std::string& fold) {
  auto it = std::find_if(k.values.begin(), k.values.end(), [&](const Value& v) { return v.fold == fold; });
  if (it == k.values.end()) return false;
  k.values.erase(it);
  return true;
}

// Splits a subkey path at backslashes, dropping the empty pieces of a trailing or doubled
// backslash. A leading backslash is ERROR_BAD_PATHNAME, a piece longer than a key name may be
// ERROR_INVALID_PARAMETER.
LONG SplitPath(std::string_view path, std::vector<std::string>& parts) {
  parts.clear();
  if (!path.empty() && path[0] == '\\') return ERROR_BAD_PATHNAME;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      std::string_view piece = path.substr(start, end - start);
      if (piece.size() > kMaxKeyNameChars && CountChars(piece) > kMaxKeyNameChars) return ERROR_INVALID_PARAMETER;
      parts.emplace_back(piece);
    }
    start = end + 1;
  }
  return ERROR_SUCCESS;
}

std::shared_ptr<Key> Walk(std::shared_ptr<Key> from, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) {
    from = FindSubkey(*from, part);
    if (!from) return nullptr;
  }
  return from;
}

size_t DepthOf(const std::shared_ptr<Key>& key) {
  size_t depth = 0;
  for (std::shared_ptr<Key> k = key->parent.lock(); k; k = k->parent.lock()) ++depth;
  return depth;
}

std::vector<std::string> PathOf(const std::shared_ptr<Key>& key) {
  std::vector<std::string> path;
  for (std::shared_ptr<Key> k = key; k; k = k->parent.lock())
    if (k->parent.lock()) path.push_back(k->name);
  std::reverse(path.begin(), path.end());
  return path;
}

void MarkDeleted(const std::shared_ptr<Key>& key) {
  std::vector<Key*> stack{key.get()};
  while (!stack.empty()) {
    Key* k = stack.back();
    stack.pop_back();
    k->deleted = true;
    for (auto& sub : k->subkeys) stack.push_back(sub.get());
  }
}

std::shared_ptr<Key> NewRoot() { return NewKey("", Now()); }

// Applies one change to a tree; what the change needs and the tree lacks is made, a delete of
// something the tree no longer has is nothing.
void Apply(const std::shared_ptr<Key>& root, const Change& c) {
  if (c.kind == Change::kDeleteKey || c.kind == Change::kDeleteValue) {
    std::shared_ptr<Key> k = Walk(root, c.path);
    if (!k) return;
    if (c.kind == Change::kDeleteValue) {
      if (EraseValue(*k, c.value.fold)) k->lastWrite = c.time;
      return;
    }
    std::shared_ptr<Key> parent = k->parent.lock();
    if (!parent || !k->subkeys.empty()) return;  // another process has put subkeys in it since
    auto& siblings = parent->subkeys;
    siblings.erase(std::find(siblings.begin(), siblings.end(), k));
    parent->lastWrite = c.time;
    return;
  }
  std::shared_ptr<Key> k = root;
  bool created = false;
  for (const std::string& part : c.path) {
    std::shared_ptr<Key> next = FindSubkey(*k, part);
    created = !next;
    k = next ? next : AddSubkey(k, part, c.time);
  }
  if (c.kind == Change::kCreateKey && created) k->cls = c.cls;
  if (c.kind == Change::kSetValue) {
    SetValueIn(*k, c.value);
    k->lastWrite = c.time;
  }
}

// Brings the tree in memory in line with a tree read from the file (with this process's changes
// replayed on it), keeping the key objects that open handles refer to. Keys the new tree lacks are
// marked deleted, except volatile keys and alias bases, which never reach the file.
void Reconcile(const std::shared_ptr<Key>& memRoot, const std::shared_ptr<Key>& newRoot) {
  std::vector<std::pair<std::shared_ptr<Key>, std::shared_ptr<Key>>> stack{{memRoot, newRoot}};
  while (!stack.empty()) {
    auto [m, d] = std::move(stack.back());
    stack.pop_back();
    if (m != memRoot) m->name = d->name;
    m->cls = d->cls;
    m->lastWrite = d->lastWrite;
    m->values = std::move(d->values);
    std::vector<std::shared_ptr<Key>> merged;
    merged.reserve(std::max(m->subkeys.size(), d->subkeys.size()));
    size_t i = 0, j = 0;
    while (i < m->subkeys.size() || j < d->subkeys.size()) {
      const std::shared_ptr<Key>* mk = i < m->subkeys.size() ? &m->subkeys[i] : nullptr;
      const std::shared_ptr<Key>* dk = j < d->subkeys.size() ? &d->subkeys[j] : nullptr;
      bool same = mk && dk && (*mk)->fold == (*dk)->fold;
      bool memFirst = mk && (!dk || (!same && SortsBefore(**mk, **dk)));
      if (same) {
        merged.push_back(*mk);
        if (!(*mk)->isVolatile) stack.emplace_back(*mk, *dk);  // a volatile key hides the stored one
        ++i;
        ++j;
      } else if (memFirst) {
        if ((*mk)->isVolatile) {
          merged.push_back(*mk);
        } else if ((*mk)->pinned) {
          merged.push_back(*mk);
          stack.emplace_back(*mk, NewKey((*mk)->name, (*mk)->lastWrite));
        } else {
          MarkDeleted(*mk);
        }
        ++i;
      } else {
        (*dk)->parent = m;
        merged.push_back(*dk);
        ++j;
      }
    }
    m->subkeys = std::move(merged);
  }
}

// ---------------------------------------------------------------------------------------------
// The hive file: a header line, then one line per key (depth first, parents before children)
// followed by one line per value of that key. Text fields are written as "=" and the bytes with
// controls, spaces, "%" and DEL percent-encoded; data as hex.
//   QVREG 1
//   K <last write, hex> <flags> =<class> =<path from the hive's root>
//   V <type, hex> =<name> =<data, hex>

constexpr char kHeader[] = "QVREG 1";
constexpr char kHex[] = "0123456789ABCDEF";

void PutEscaped(std::string& out, std::string_view s) {
  out += '=';
  for (unsigned char c : s) {
    if (c <= 0x20 || c == '%' || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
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

bool GetEscaped(std::string_view field, std::string& out) {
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

bool GetHexBytes(std::string_view field, std::vector<BYTE>& out) {
  out.clear();
  if (field.empty() || field[0] != '=' || (field.size() - 1) % 2 != 0) return false;
  out.reserve((field.size() - 1) / 2);
  for (size_t i = 1; i + 1 < field.size(); i += 2) {
    int hi = HexDigit(field[i]), lo = HexDigit(field[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back((BYTE)(hi * 16 + lo));
  }
  return true;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start <= line.size()) {
    size_t sp = line.find(' ', start);
    if (sp == std::string_view::npos) sp = line.size();
    fields.push_back(line.substr(start, sp - start));
    start = sp + 1;
  }
  return fields;
}

void PutValueLine(std::string& out, const Value& v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "V %X ", (unsigned)v.type);
  out += buf;
  PutEscaped(out, v.name);
  out += " =";
  for (BYTE b : v.data) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  out += '\n';
}

// The hive's keys depth first, children in enumeration order; volatile keys stay out.
std::string Serialize(const Key& root) {
  std::string out = std::string(kHeader) + "\n";
  std::vector<std::pair<const Key*, std::string>> stack{{&root, std::string()}};
  while (!stack.empty()) {
    auto [k, path] = std::move(stack.back());
    stack.pop_back();
    if (k->isVolatile) continue;
    char buf[64];
    std::snprintf(buf, sizeof buf, "K %llX 0 ", (unsigned long long)k->lastWrite);
    out += buf;
    PutEscaped(out, k->cls);
    out += ' ';
    PutEscaped(out, path);
    out += '\n';
    for (const Value& v : k->values) PutValueLine(out, v);
    for (auto it = k->subkeys.rbegin(); it != k->subkeys.rend(); ++it)
      stack.emplace_back(it->get(), path.empty() ? (*it)->name : path + "\\" + (*it)->name);
  }
  return out;
}

struct ChildSlot {
  const Key* parent;
  std::string fold;
  bool operator==(const ChildSlot& o) const { return parent == o.parent && fold == o.fold; }
};
struct ChildSlotHash {
  size_t operator()(const ChildSlot& s) const {
    return std::hash<const void*>()(s.parent) ^ (std::hash<std::string>()(s.fold) * 31u);
  }
};

// Parses a hive file. Lines that do not parse, or name a key past the bounds, are skipped, so
// that what can be salvaged from a damaged file is kept; a file of another format gives an empty
// hive. Keys and values are found through hash tables while reading and the subkeys sorted once
// at the end, so that a crafted file costs time in proportion to its size.
std::shared_ptr<Key> Parse(std::string_view text) {
  auto root = NewRoot();
  std::unordered_map<ChildSlot, std::shared_ptr<Key>, ChildSlotHash> keys;
  std::unordered_map<ChildSlot, size_t, ChildSlotHash> values;
  std::vector<Key*> all{root.get()};
  size_t pos = 0;
  bool first = true;
  Key* current = nullptr;
  std::vector<std::string> parts;
  std::string cls, path;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) nl = text.size();
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (first) {
      first = false;
      if (line != kHeader) return root;
      continue;
    }
    std::vector<std::string_view> f = SplitFields(line);
    if (f[0] == "K") {
      current = nullptr;
      if (f.size() != 5 || !GetEscaped(f[3], cls) || !GetEscaped(f[4], path)) continue;
      if (SplitPath(path, parts) != ERROR_SUCCESS || parts.size() > kMaxDepth) continue;
      std::shared_ptr<Key> k = root;
      for (const std::string& part : parts) {
        ChildSlot slot{k.get(), qvtext::FoldCase(part)};
        auto it = keys.find(slot);
        if (it != keys.end()) {
          k = it->second;
          continue;
        }
        std::shared_ptr<Key> child = NewKey(part, 0);
        child->parent = k;
        k->subkeys.push_back(child);
        keys.emplace(std::move(slot), child);
        all.push_back(child.get());
        k = child;
      }
      k->cls = cls;
      k->lastWrite = std::strtoull(std::string(f[1]).c_str(), nullptr, 16);
      current = k.get();
    } else if (f.size() == 4 && f[0] == "V" && current) {
      Value v;
      v.type = (DWORD)std::strtoul(std::string(f[1]).c_str(), nullptr, 16);
      if (!GetEscaped(f[2], v.name) || CountChars(v.name) > kMaxValueNameChars || !GetHexBytes(f[3], v.data))
        continue;
      v.fold = qvtext::FoldCase(v.name);
      ChildSlot slot{current, v.fold};
      auto it = values.find(slot);
      if (it != values.end()) {
        current->values[it->second] = std::move(v);
      } else {
        values.emplace(std::move(slot), current->values.size());
        current->values.push_back(std::move(v));
      }
    }
  }
  for (Key* k : all)
    std::sort(k->subkeys.begin(), k->subkeys.end(),
              [](const std::shared_ptr<Key>& a, const std::shared_ptr<Key>& b) { return SortsBefore(*a, *b); });
  return root;
}

// ---------------------------------------------------------------------------------------------
// Files and the lock between processes

enum class ReadResult { kOk, kMissing, kFailed };

// Reads the file whole; on success *pFd is the file, open, for the caller to hold.
ReadResult ReadHiveFile(const std::string& file, std::string& text, FileId& id, int* pFd) {
  text.clear();
  id = FileId();
  *pFd = -1;
  // Not blocking, so that a FIFO put where the hive belongs cannot hold the open.
  int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxHiveBytes;
  if (ok) {
    id = IdOf(st);
    text.resize((size_t)st.st_size);
    size_t done = 0;
    while (ok && done < text.size()) {
      ssize_t n = read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) ok = false;
      else done += (size_t)n;
    }
  }
  if (ok) *pFd = fd;
  else close(fd);
  return ok ? ReadResult::kOk : ReadResult::kFailed;
}

bool StatFile(const std::string& file, FileId& id) {
  struct stat st;
  if (stat(file.c_str(), &st) != 0) {
    id = FileId();
    return false;
  }
  id = IdOf(st);
  return true;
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

std::string FolderOf(const std::string& file) { return file.substr(0, file.rfind('/') + 1); }

bool SyncFolderOf(const std::string& file) {
  std::string dir = FolderOf(file);
  int fd = open(dir.empty() ? "/" : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

// The exclusive lock of one hive between processes, held while it lives. flock, so that the
// kernel releases it when a holder dies; polled, so that a stuck holder costs a bounded wait.
class CHiveLock {
 public:
  explicit CHiveLock(const std::string& hiveFile) {
    m_fd = open((hiveFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return;
    auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
      if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_locked = true;
        return;
      }
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~CHiveLock() {
    if (m_fd >= 0) close(m_fd);  // releases the lock
  }
  CHiveLock(const CHiveLock&) = delete;
  CHiveLock& operator=(const CHiveLock&) = delete;
  bool Locked() const { return m_locked; }

 private:
  int m_fd = -1;
  bool m_locked = false;
};

// Removes "<hive>.<digits>.tmp" files. Called under the hive's lock, when no living writer has
// one open: a writer creates its temporary file only while it holds the lock.
void RemoveStaleTemporaries(const std::string& hiveFile) {
  const std::string folder = FolderOf(hiveFile);
  const std::string prefix = hiveFile.substr(folder.size()) + ".";
  const std::string suffix = ".tmp";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (dirent* e = readdir(dir)) {
    std::string_view name(e->d_name);
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix)
      continue;
    std::string_view pid = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; })) stale.emplace_back(name);
  }
  closedir(dir);
  for (const std::string& name : stale) unlink((folder + name).c_str());
}

// Reads the file again when it is not the one last read or written (or always, with bForce), and
// replays this process's unwritten changes on it.
void Refresh(Hive& h, bool bForce) {
  if (h.file.empty()) return;
  if (!bForce) {
    FileId now;
    StatFile(h.file, now);
    if (now == h.fileId) return;
  }
  std::string text;
  FileId id;
  int fd = -1;
  ReadResult rr = ReadHiveFile(h.file, text, id, &fd);
  h.Hold(fd);
  if (rr == ReadResult::kFailed) {
    h.unreadable = true;
    StatFile(h.file, h.fileId);  // tried again once the file changes
    return;
  }
  h.unreadable = false;
  std::shared_ptr<Key> fresh = rr == ReadResult::kOk ? Parse(text) : NewRoot();
  for (const Change& c : h.pending) Apply(fresh, c);
  Reconcile(h.root, fresh);
  h.fileId = id;
}

// Writes the hive when it has changes; with bDurable also fsyncs what an earlier write left
// unsynced.
bool SaveHive(Hive& h, bool bDurable) {
  if (h.file.empty()) {
    h.pending.clear();
    return true;
  }
  if (h.pending.empty()) {
    if (!bDurable || !h.unsynced) return true;
    int fd = open(h.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    ok = ok && SyncFolderOf(h.file);
    if (ok) h.unsynced = false;
    return ok;
  }
  CHiveLock lock(h.file);
  if (!lock.Locked()) return false;
  // What other processes wrote since this one last looked goes into what is written now.
  Refresh(h, true);
  if (h.unreadable) return false;
  std::string text = Serialize(*h.root);
  std::string tmp = h.file + "." + std::to_string((long)getpid()) + ".tmp";
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text);
  if (ok && bDurable) ok = fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  if (ok) ok = rename(tmp.c_str(), h.file.c_str()) == 0;
  if (!ok) {
    unlink(tmp.c_str());
    return false;
  }
  // Taken after the rename, which changes the file's ctime, and under the lock, so that it is
  // this process's file.
  FileId id;
  StatFile(h.file, id);
  h.Hold(open(h.file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  h.pending.clear();
  h.fileId = id;
  h.unsynced = !bDurable;
  if (bDurable && !SyncFolderOf(h.file)) {
    h.unsynced = true;
    return false;
  }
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

bool ReadOnly() {
  if (S().readOnlyForced) return true;
  const char* env = std::getenv("QUOVANTERO_REGISTRY_READONLY");
  return env && std::strcmp(env, "1") == 0;
}

// The hive, read from its file on first use and read again whenever another process has
// replaced the file.
std::shared_ptr<Hive> GetHive(HiveId id) {
  static const bool once = InitOnce();
  (void)once;
  std::shared_ptr<Hive>& slot = S().hives[(int)id];
  if (!slot) {
    slot = std::make_shared<Hive>();
    slot->root = NewRoot();
    if (id != HiveId::Users) {
      slot->file = std::string(AfxGetDataFolder("registry").GetString()) +
                   (id == HiveId::Machine ? "machine.hive" : "user.hive");
      if (!ReadOnly()) {
        CHiveLock lock(slot->file);
        if (lock.Locked()) RemoveStaleTemporaries(slot->file);
      }
      Refresh(*slot, true);
    }
  } else {
    Refresh(*slot, false);
  }
  return slot;
}

// The predefined roots are known by their low 32 bits, so that a sign-extended one is one too.
DWORD PredefinedId(HKEY h) { return (DWORD)(ULONG_PTR)h; }

bool IsPredefined(HKEY h) {
  DWORD v = PredefinedId(h);
  return v >= 0x80000000u && v <= 0x80000006u;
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

// Resolves a handle to its hive and key, after the hive has taken in what other processes wrote.
LONG Resolve(HKEY hKey, Resolved& r) {
  if (IsPredefined(hKey)) {
    const char* base = nullptr;
    HiveId id;
    switch (PredefinedId(hKey)) {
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
        if (!next) next = AddSubkey(r.key, part, Now(), false);
        next->pinned = true;
        r.key = next;
      }
    }
    r.access = KEY_ALL_ACCESS;
    return ERROR_SUCCESS;
  }
  auto it = S().handles.find((ULONG_PTR)hKey);
  if (it == S().handles.end()) return ERROR_INVALID_HANDLE;
  Refresh(*it->second.hive, false);
  if (it->second.key->deleted) return ERROR_KEY_DELETED;
  r.hive = it->second.hive;
  r.key = it->second.key;
  r.access = it->second.access;
  return ERROR_SUCCESS;
}

HKEY NewHandle(const std::shared_ptr<Hive>& hive, const std::shared_ptr<Key>& key, REGSAM access) {
  State& s = S();
  ULONG_PTR id;
  do {
    id = s.nextHandle;
    s.nextHandle += 4;
  } while (IsPredefined((HKEY)id) || s.handles.count(id));
  s.handles[id] = Handle{hive, key, access};
  return (HKEY)id;
}

// Notes a change of a stored key for the next write of its hive.
void Record(Hive& hive, const std::shared_ptr<Key>& key, Change c) {
  if (hive.file.empty() || key->isVolatile) return;
  c.path = PathOf(key);
  hive.pending.push_back(std::move(c));
  if (hive.pending.size() >= kMaxPendingChanges) SaveHive(hive, false);
}

LONG CopyString(const std::string& s, LPSTR buf, LPDWORD pcch) {
  if (!pcch) return ERROR_INVALID_PARAMETER;
  if (!buf || *pcch < s.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(buf, s.data(), s.size());
  buf[s.size()] = 0;
  *pcch = (DWORD)s.size();
  return ERROR_SUCCESS;
}

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// Copies a value's data into a buffer of cap bytes that holds it; a string stored without its
// terminator gets one when the buffer has room for it.
void CopyData(const Value& v, LPBYTE lpData, DWORD cap) {
  if (!v.data.empty()) std::memcpy(lpData, v.data.data(), v.data.size());
  if (IsStringType(v.type) && cap > v.data.size() && (v.data.empty() || v.data.back() != 0)) lpData[v.data.size()] = 0;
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
  if (LONG rc = SplitPath(lpSubKey ? lpSubKey : "", parts); rc != ERROR_SUCCESS) return rc;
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
  // As on the system: a bad parent handle leaves the result alone, every later failure (a key
  // that is not there, a bad path, rights that cannot be granted) sets it to NULL.
  Resolved r;
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  *phkResult = nullptr;
  std::vector<std::string> parts;
  if (LONG rc = SplitPath(lpSubKey ? lpSubKey : "", parts); rc != ERROR_SUCCESS) return rc;
  const std::shared_ptr<Key> key = Walk(r.key, parts);
  if (!key) return ERROR_FILE_NOT_FOUND;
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
  if (LONG rc = SplitPath(lpSubKey ? lpSubKey : "", parts); rc != ERROR_SUCCESS) return rc;
  REGSAM granted = 0;
  if (LONG rc = GrantAccess(samDesired, granted); rc != ERROR_SUCCESS) return rc;

  // Find how much of the path exists; create the rest. The parent handle's own rights do not
  // matter for this, as on the system.
  std::shared_ptr<Key> key = r.key;
  size_t i = 0;
  for (; i < parts.size(); ++i) {
    std::shared_ptr<Key> next = FindSubkey(*key, parts[i]);
    if (!next) break;
    key = next;
  }
  DWORD disposition = REG_OPENED_EXISTING_KEY;
  if (i < parts.size()) {
    if (ReadOnly()) return ERROR_ACCESS_DENIED;
    const size_t missing = parts.size() - i;
    if (missing > kMaxLevelsPerCreate || DepthOf(key) + missing > kMaxDepth) return ERROR_INVALID_PARAMETER;
    bool wantVolatile = (dwOptions & REG_OPTION_VOLATILE) != 0;
    if (key->isVolatile && !wantVolatile) return ERROR_CHILD_MUST_BE_VOLATILE;
    const ULONGLONG now = Now();
    for (; i < parts.size(); ++i) {
      key = AddSubkey(key, parts[i], now);
      key->isVolatile = wantVolatile;
    }
    if (lpClass) key->cls = lpClass;
    Change c{Change::kCreateKey, {}, key->cls, {}, now};
    Record(*r.hive, key, std::move(c));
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
  if (!hive->pending.empty()) SaveHive(*hive, false);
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
  // Read before the type is written: the two may be one variable.
  const DWORD cap = lpcbData ? *lpcbData : 0;
  const Value* v = FindValue(*r.key, qvtext::FoldCase(lpValueName ? lpValueName : ""));
  if (!v) {
    if (lpcbData && !lpData) *lpcbData = 0;
    return ERROR_FILE_NOT_FOUND;
  }
  if (lpType) *lpType = v->type;
  if (!lpcbData) return ERROR_SUCCESS;
  const DWORD size = (DWORD)v->data.size();
  LONG rc = ERROR_SUCCESS;
  if (lpData) {
    if (cap < size) rc = ERROR_MORE_DATA;
    else CopyData(*v, lpData, cap);
  }
  *lpcbData = size;
  return rc;
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  (void)Reserved;
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  Value value;
  value.name = lpValueName ? lpValueName : "";
  if (value.name.size() > kMaxValueNameChars && CountChars(value.name) > kMaxValueNameChars)
    return ERROR_INVALID_PARAMETER;
  value.fold = qvtext::FoldCase(value.name);
  value.type = dwType;
  if (cbData) value.data.assign(lpData, lpData + cbData);
  // A string set without its terminator is stored with one.
  if (IsStringType(dwType) && !value.data.empty() && value.data.back() != 0) value.data.push_back(0);
  std::lock_guard<std::mutex> lock(S().mutex);
  Resolved r;
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  if (ReadOnly() || !(r.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  const ULONGLONG now = Now();
  SetValueIn(*r.key, value);
  r.key->lastWrite = now;
  Record(*r.hive, r.key, Change{Change::kSetValue, {}, {}, std::move(value), now});
  return ERROR_SUCCESS;
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  std::lock_guard<std::mutex> lock(S().mutex);
  Resolved r;
  if (LONG rc = Resolve(hKey, r); rc != ERROR_SUCCESS) return rc;
  if (ReadOnly() || !(r.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  Value name;
  name.fold = qvtext::FoldCase(lpValueName ? lpValueName : "");
  if (!EraseValue(*r.key, name.fold)) return ERROR_FILE_NOT_FOUND;
  const ULONGLONG now = Now();
  r.key->lastWrite = now;
  Record(*r.hive, r.key, Change{Change::kDeleteValue, {}, {}, std::move(name), now});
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
  MarkDeleted(key);
  const ULONGLONG now = Now();
  parent->lastWrite = now;
  Record(*r.hive, key, Change{Change::kDeleteKey, {}, {}, {}, now});  // its parent link still gives the path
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
  // Read before the type is written: the type and the data size may be one variable.
  const DWORD cap = lpcbData ? *lpcbData : 0;
  const DWORD size = (DWORD)v.data.size();
  const bool nameFits = *lpcchValueName >= v.name.size() + 1;
  const bool dataFits = !lpData || cap >= size;
  if (lpType) *lpType = v.type;
  // The data and its size come back whenever the data fits, also when the name does not.
  if (lpData && dataFits) CopyData(v, lpData, cap);
  if (nameFits && dataFits) CopyString(v.name, lpValueName, lpcchValueName);
  if (lpcbData) *lpcbData = size;
  return nameFits && dataFits ? ERROR_SUCCESS : ERROR_MORE_DATA;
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
    if (h && !h->pending.empty()) SaveHive(*h, false);
}
