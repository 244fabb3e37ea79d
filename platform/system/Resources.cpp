/*
 * Keeps the program's resource modules and answers the Win32 resource calls from them. Tables
 * given to AfxRegisterResourceTable join the program's module; further modules sit in a list, and
 * a module handle is the address of its ResourceModule. A lookup turns the handle into a module,
 * may fall back to the program's for a type the other one lacks, and scans the tables. An HRSRC
 * and an HGLOBAL are both the address of the entry found, so finding, loading and locking copy
 * nothing. The mutex guards changes to the modules, while the current module is an atomic pointer.
 */
#include "system/Resources.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "system/Paths.h"

namespace {

struct ResourceModule {
  std::string path;
  std::vector<const AFX_RESOURCE_TABLE*> tables;
  std::shared_ptr<const void> owner;  // the storage of tables read from a file
};

std::string ProgramPath() {
  char buf[4096];
  // readlink adds no NUL, so one byte is kept free for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "/proc/self/exe";
  buf[n] = 0;
  return buf;
}

struct Registry {
  std::mutex mutex;
  ResourceModule program;
  // A list, because handles are element addresses: adding or erasing one module must not move the
  // others.
  std::list<ResourceModule> others;
  // NULL stands for the program's module.
  std::atomic<ResourceModule*> current{nullptr};

  Registry() { program.path = ProgramPath(); }
};

// A function-local static, so that tables registering during static initialisation find it.
Registry& Modules() {
  static Registry registry;
  return registry;
}

// Compares addresses without following h, so a stale or foreign handle gives NULL instead of a bad
// read.
ResourceModule* FromHandle(HINSTANCE h) {
  if (!h) return nullptr;
  Registry& r = Modules();
  if (h == reinterpret_cast<HINSTANCE>(&r.program)) return &r.program;
  std::lock_guard<std::mutex> lock(r.mutex);
  for (ResourceModule& m : r.others)
    if (reinterpret_cast<HINSTANCE>(&m) == h) return &m;
  return nullptr;
}

HINSTANCE ToHandle(ResourceModule* m) { return reinterpret_cast<HINSTANCE>(m); }

LPCSTR LoadFromCurrentModule(UINT nID) { return AfxFindStringResource(AfxGetResourceHandle(), nID); }

// Called from the entry points that register, create or select modules as well as from the static
// below, since the order in which source files initialise their statics is not fixed; call_once
// makes the repeats harmless.
void InstallStringLoader() {
  static std::once_flag once;
  std::call_once(once, [] { AfxSetStringLoader(LoadFromCurrentModule); });
}

const bool g_loaderInstalled = (InstallStringLoader(), true);

// A name or type given as a number, "#number" or a text.
bool MatchesId(LPCSTR wanted, WORD id, LPCSTR name) {
  // A number matches only entries without a text name, so an entry that has a name is not found
  // through its id field.
  if (IS_INTRESOURCE(wanted)) return !name && id == (WORD)(ULONG_PTR)wanted;
  if (wanted[0] == '#') {
    char* end = nullptr;
    unsigned long n = std::strtoul(wanted + 1, &end, 10);
    // The digits must run to the end: "#101" matches id 101, "#101x" matches nothing.
    return end && *end == 0 && !name && id == n;
  }
  return name && AfxCompareNoCase(name, wanted) == 0;
}

// A negative language takes the first match. Otherwise an exact language wins at once, then the
// first neutral entry, then the first match of any language. With French and neutral entries, a
// request for German gives the neutral one.
const AFX_RESOURCE_ENTRY* Find(ResourceModule* m, LPCSTR lpType, LPCSTR lpName, int language) {
  if (!m || !lpType || !lpName) return nullptr;
  const AFX_RESOURCE_ENTRY* neutral = nullptr;
  const AFX_RESOURCE_ENTRY* first = nullptr;
  for (const AFX_RESOURCE_TABLE* t : m->tables) {
    for (UINT i = 0; i < t->nEntries; ++i) {
      const AFX_RESOURCE_ENTRY& e = t->pEntries[i];
      if (!MatchesId(lpType, e.wTypeID, e.pszTypeName) || !MatchesId(lpName, e.wNameID, e.pszName)) continue;
      if (language < 0 || e.wLanguage == (LANGID)language) return &e;
      if (!neutral && PRIMARYLANGID(e.wLanguage) == LANG_NEUTRAL) neutral = &e;
      if (!first) first = &e;
    }
  }
  return neutral ? neutral : first;
}

// Whether the module holds any resource of the type.
bool HoldsType(const ResourceModule* m, LPCSTR lpType) {
  for (const AFX_RESOURCE_TABLE* t : m->tables)
    for (UINT i = 0; i < t->nEntries; ++i)
      if (MatchesId(lpType, t->pEntries[i].wTypeID, t->pEntries[i].pszTypeName)) return true;
  return false;
}

// A further module (a satellite language file) holds only what it translates: a type it holds
// nothing of, such as the icons and pictures, is read from the program's own module. The version
// block says what the module itself is, so it never comes from another.
ResourceModule* ModuleForType(ResourceModule* m, LPCSTR lpType) {
  Registry& r = Modules();
  // A NULL module is passed back as it is, so that the callers can tell a bad handle from a
  // missing resource.
  if (!m || m == &r.program || !lpType || MatchesId(lpType, (WORD)(ULONG_PTR)RT_VERSION, nullptr) ||
      HoldsType(m, lpType))
    return m;
  // The fallback goes by type, not by name: a module with a single dialog answers for all dialogs,
  // and one it lacks is not looked up in the program.
  return &r.program;
}

// Resolves symbolic links and relative parts so that two spellings of one file compare equal. When
// realpath fails, as for a file that does not exist, the native path is used unresolved.
std::string Canonical(LPCSTR path) {
  std::string native = AfxNativePath(path).str();
  char* real = realpath(native.c_str(), nullptr);
  if (!real) return native;
  std::string s(real);
  std::free(real);
  return s;
}

}  // namespace

// Keeps the pointer, not a copy, so the table must outlive its use. Tables are searched in the
// order they were registered.
bool AfxRegisterResourceTable(const AFX_RESOURCE_TABLE* pTable) {
  InstallStringLoader();
  if (!pTable) return false;
  Registry& r = Modules();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.program.tables.push_back(pTable);
  return true;
}

HINSTANCE AfxGetProgramResourceModule() { return ToHandle(&Modules().program); }

// Without an owner, the caller must keep the table alive as long as the module.
HINSTANCE AfxCreateResourceModule(LPCSTR lpszPath, const AFX_RESOURCE_TABLE* pTable) {
  return AfxCreateResourceModule(lpszPath, pTable, nullptr);
}

HINSTANCE AfxCreateResourceModule(LPCSTR lpszPath, const AFX_RESOURCE_TABLE* pTable,
                                  std::shared_ptr<const void> pOwner) {
  InstallStringLoader();
  Registry& r = Modules();
  std::lock_guard<std::mutex> lock(r.mutex);
  ResourceModule& m = r.others.emplace_back();
  m.path = AfxNativePath(lpszPath).str();
  if (pTable) m.tables.push_back(pTable);
  // Ties the table's storage to the module: erasing the module drops this reference.
  m.owner = std::move(pOwner);
  return ToHandle(&m);
}

void AfxSetProgramModulePath(LPCSTR lpszPath) {
  Registry& r = Modules();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.program.path = lpszPath && *lpszPath ? AfxNativePath(lpszPath).str() : ProgramPath();
}

// The program's module cannot be freed and gives FALSE without setting an error; an unknown handle
// sets ERROR_INVALID_HANDLE.
BOOL AfxFreeResourceModule(HINSTANCE hModule) {
  Registry& r = Modules();
  if (hModule == ToHandle(&r.program)) return FALSE;
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto it = r.others.begin(); it != r.others.end(); ++it) {
    if (ToHandle(&*it) != hModule) continue;
    ResourceModule* expected = &*it;
    // Resets the current module only if it is this one, and before the erase, so that current is
    // not left pointing at a freed element. The local copy is needed because a failed exchange
    // overwrites expected.
    r.current.compare_exchange_strong(expected, nullptr);
    r.others.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

CString AfxGetResourceModulePath(HINSTANCE hModule) {
  ResourceModule* m = FromHandle(hModule);
  return m ? CString(m->path) : CString();
}

// A name without a slash is compared with each module's file name, ignoring case; a path must be
// equal as written or after Canonical. This only finds modules already registered and loads
// nothing.
HINSTANCE AfxFindResourceModule(LPCSTR lpszPathOrName) {
  if (!lpszPathOrName || !*lpszPathOrName) return nullptr;
  std::string wanted = AfxNativePath(lpszPathOrName).str();
  bool byName = wanted.find('/') == std::string::npos;
  std::string canonical = byName ? wanted : Canonical(wanted.c_str());
  auto matches = [&](const ResourceModule& m) {
    if (byName) return AfxCompareNoCase(AfxPathFileName(m.path.c_str()), wanted.c_str()) == 0;
    return m.path == wanted || Canonical(m.path.c_str()) == canonical;
  };
  Registry& r = Modules();
  if (matches(r.program)) return ToHandle(&r.program);
  std::lock_guard<std::mutex> lock(r.mutex);
  for (ResourceModule& m : r.others)
    if (matches(m)) return ToHandle(&m);
  return nullptr;
}

HINSTANCE AfxGetResourceHandle() {
  ResourceModule* m = Modules().current.load();
  return m ? ToHandle(m) : AfxGetProgramResourceModule();
}

void AfxSetResourceHandle(HINSTANCE hInstResource) {
  InstallStringLoader();
  ResourceModule* m = FromHandle(hInstResource);
  Registry& r = Modules();
  // NULL and unknown handles also end up as NULL here, which selects the program's module.
  r.current.store(m == &r.program ? nullptr : m);
}

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
  ResourceModule* m = FromHandle(hModule ? hModule : AfxGetProgramResourceModule());
  // The name comes before the type here, while FindResourceExA takes the type first; both are
  // LPCSTR, so the compiler does not notice a swap.
  const AFX_RESOURCE_ENTRY* e = Find(ModuleForType(m, lpType), lpType, lpName, -1);
  if (!e) SetLastError(m ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_INVALID_HANDLE);
  return reinterpret_cast<HRSRC>(const_cast<AFX_RESOURCE_ENTRY*>(e));
}

HRSRC FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage) {
  ResourceModule* m = FromHandle(hModule ? hModule : AfxGetProgramResourceModule());
  const AFX_RESOURCE_ENTRY* e = Find(ModuleForType(m, lpType), lpType, lpName, wLanguage);
  if (!e) SetLastError(m ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_INVALID_HANDLE);
  return reinterpret_cast<HRSRC>(const_cast<AFX_RESOURCE_ENTRY*>(e));
}

const AFX_RESOURCE_ENTRY* AfxGetResourceEntry(HRSRC hResInfo) {
  return reinterpret_cast<const AFX_RESOURCE_ENTRY*>(hResInfo);
}

// Nothing is loaded: the entry already points at its data, so the same address goes on under
// another handle type.
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo) { return reinterpret_cast<HGLOBAL>(hResInfo); }

LPVOID LockResource(HGLOBAL hResData) {
  const AFX_RESOURCE_ENTRY* e = reinterpret_cast<const AFX_RESOURCE_ENTRY*>(hResData);
  if (!e) return nullptr;
  // Raw bytes come first; an entry without them, such as those ResourceFile.cpp makes, gives its
  // parsed structure, for which SizeofResource then reports cbData.
  return const_cast<void*>(e->pData ? static_cast<const void*>(e->pData) : e->pStructured);
}

DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo) {
  const AFX_RESOURCE_ENTRY* e = AfxGetResourceEntry(hResInfo);
  return e ? e->cbData : 0;
}

// LoadResource allocates nothing, so there is nothing to release.
BOOL FreeResource(HGLOBAL hResData) { return FALSE; }

HRSRC AfxFindResourceHandle(LPCSTR lpName, LPCSTR lpType) {
  return FindResourceA(AfxGetResourceHandle(), lpName, lpType);
}

LPCSTR AfxFindStringResource(HINSTANCE hInstance, UINT uID) {
  ResourceModule* m = FromHandle(hInstance);
  if (!m) return nullptr;
  // A further module without a string table reads the program's, as for any other type.
  Registry& r = Modules();
  // Strings live in their own array, not among the entries, so ModuleForType cannot decide this.
  // One string in the module is enough to stop the fallback.
  if (m != &r.program && std::none_of(m->tables.begin(), m->tables.end(),
                                      [](const AFX_RESOURCE_TABLE* t) { return t->nStrings > 0; }))
    m = &r.program;
  for (const AFX_RESOURCE_TABLE* t : m->tables) {
    const AFX_STRING_ENTRY* end = t->pStrings + t->nStrings;
    const AFX_STRING_ENTRY* it =
        std::lower_bound(t->pStrings, end, uID, [](const AFX_STRING_ENTRY& e, UINT id) { return e.nID < id; });
    if (it != end && it->nID == uID) return it->pszText;
  }
  return nullptr;
}

// Returns the length without the NUL. A missing string gives 0, an empty buffer and an error; with
// no buffer or no room, 0 comes back and nothing is written.
int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  LPCSTR s = AfxFindStringResource(hInstance ? hInstance : AfxGetProgramResourceModule(), uID);
  if (!lpBuffer || cchBufferMax <= 0) return 0;
  if (!s) {
    lpBuffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  int len = (int)std::strlen(s);
  // The limit leaves one byte for the NUL: with room for 8, at most 7 bytes of text are asked for.
  if (len >= cchBufferMax) len = AfxUtf8CutPosition(s, len, cchBufferMax - 1);
  std::memcpy(lpBuffer, s, (size_t)len);
  lpBuffer[len] = 0;
  return len;
}

// Looks in the current module, then in the program's, then uses the English text. The second step
// matters for a module that has strings but not this one.
CString AfxLoadLayerText(UINT nID, LPCSTR lpszEnglish, LPCSTR lpsz1, LPCSTR lpsz2) {
  LPCSTR format = AfxFindStringResource(AfxGetResourceHandle(), nID);
  if (!format) format = AfxFindStringResource(AfxGetProgramResourceModule(), nID);
  if (!format) format = lpszEnglish ? lpszEnglish : "";
  std::string text;
  for (const char* p = format; *p; ++p) {
    // Inserts go straight to the result and are not scanned again, so a "%2" inside lpsz1 stays as
    // it is. With "a.txt" as lpsz1, "Open %1" gives "Open a.txt"; a % before anything but 1 or 2
    // is copied.
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      const char* insert = p[1] == '1' ? lpsz1 : lpsz2;
      text += insert ? insert : "";
      ++p;
    } else {
      text += *p;
    }
  }
  return CString(text);
}
