/*
 * Maps a product code to a row of a fixed table and uses that row to find, register, start or
 * bring forward the product. The path comes from the registry when a location is stored there and
 * otherwise from the default folder under Program Files. Launching tries that path first, then
 * asks the user for the executable and stores the choice, so that later lookups find it. Autostart
 * is kept in two places, a Run value and a session autostart entry; the Run value is what the
 * queries read.
 */
#include "maintenance/SiblingLauncher.h"

#include "foundation/FreeHelpers.h"
#include "foundation/RegistryKey.h"
#include "maintenance/PrivacyCleaner.h"
#include "system/Autostart.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/Process.h"
#include "ui/FileDialog.h"
#include "ui/MessageBox.h"
#include "ui/OwnWindows.h"

namespace {

constexpr char kMakerKey[] = "SOFTWARE\\Tessmark\\";
constexpr char kMakerFolder[] = "\\Tessmark\\";
constexpr char kLocationValue[] = "ProgramLocation";
constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kAllFilesFilter[] = "All Files (*.*)|*.*||";
constexpr char kNotConfigured[] = "Program location was not correctly configured, please try again";
constexpr char kLauncherName[] = "Tessmark Launcher";

// One row per product. A null pszKey marks a row whose other path strings are null too, so code
// that builds paths or titles gets its row through FindInstallable.
struct SiblingProduct {
  int nCode;
  const char* pszName;        // display name and main window title
  const char* pszRunValue;    // the value under the Run key
  const char* pszKey;         // the key under the maker's key
  const char* pszFolder;      // under the maker's folder in Program Files
  const char* pszExe;
  // Ends after one complete pair, without the closing "||", because kAllFilesFilter is appended to
  // it and closes the list.
  const char* pszFilter;      // the file dialog's filter for the executable
  bool bActivateMessage;      // answers WM_SIBLING_ACTIVATE; the others are shown
};

// The launcher product is known only by its Run value.
constexpr SiblingProduct kProducts[] = {
    {SIBLING_RADIO, "Sonavelle", "Sonavelle", "Sonavelle", "Sonavelle", "Sonavelle.exe",
     "Sonavelle Executable (Sonavelle.exe)|Sonavelle.exe|", true},
    {SIBLING_TUNER, "Fennmoor", "Fennmoor", "Fennmoor", "Fennmoor", "Fennmoor.exe",
     "Fennmoor Executable (Fennmoor.exe)|Fennmoor.exe|", false},
    {SIBLING_RECORDER, "Brindlecap", "Brindlecap", "Brindlecap", "Brindlecap", "Brindlecap.exe",
     "Brindlecap Executable (Brindlecap.exe)|Brindlecap.exe|", true},
    {SIBLING_LAUNCHER, nullptr, "TessmarkLauncher", nullptr, nullptr, nullptr, nullptr, false},
    {SIBLING_PHOTOS, "Ostravel", "Ostravel", "Ostravel", "Ostravel", "Ostravel.exe",
     "Ostravel Executable (Ostravel.exe)|Ostravel.exe|", false},
};

struct Abbreviation {
  const char* pszText;
  int nCode;
};
constexpr Abbreviation kAbbreviations[] = {
    {"SNV", SIBLING_RADIO}, {"BC", SIBLING_RECORDER}, {"FM", SIBLING_TUNER}, {"OV", SIBLING_PHOTOS}};

const SiblingProduct* Find(int nCode) {
  for (const SiblingProduct& p : kProducts)
    if (p.nCode == nCode) return &p;
  return nullptr;
}

// A product with a name, a key, a folder and an executable (not the launcher).
const SiblingProduct* FindInstallable(int nCode) {
  // The key alone is tested; in the table it is null exactly where the name, folder, executable
  // and filter are null.
  const SiblingProduct* p = Find(nCode);
  return p && p->pszKey ? p : nullptr;
}

CString ProductKey(const SiblingProduct& p) { return CString(kMakerKey) + p.pszKey; }

CString ProgramFilesFolder() {
  CPrivacyCleaner cleaner;
  return cleaner.GetProgramFilesFolder();
}

// An existing folder is refused as well as a missing path, so the bare maker's folder never counts
// as a program.
BOOL IsProgramFile(const CString& strPath) {
  if (strPath.IsEmpty()) return FALSE;
  DWORD attributes = GetFileAttributesA(strPath);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Runs the file itself, without arguments and without a shell.
BOOL StartSibling(const CString& strPath) {
  if (!IsProgramFile(strPath)) return FALSE;
  return StartProgramFile(strPath);
}

// The window is matched by the product's name, so a code without a name gives null before any
// search.
HWND FindSiblingWindow(int nCode) {
  const SiblingProduct* p = FindInstallable(nCode);
  return p ? AfxFindOwnTopLevelWindow(p->pszName) : nullptr;
}

}  // namespace

int SiblingCodeFromAbbreviation(CString strAbbreviation) {
  for (const Abbreviation& a : kAbbreviations)
    if (strAbbreviation == a.pszText) return a.nCode;
  return SIBLING_UNKNOWN;
}

CString GetDefaultSiblingExePath(int nCode) {
  CString path = ProgramFilesFolder() + kMakerFolder;
  // With C:\Program Files as the base, SIBLING_TUNER gives C:\Program
  // Files\Tessmark\Fennmoor\Fennmoor.exe. A code without an installable row leaves just the
  // maker's folder with its trailing backslash, which is not empty but is no program file either.
  if (const SiblingProduct* p = FindInstallable(nCode)) path += CString(p->pszFolder) + "\\" + p->pszExe;
  return path;
}

CString GetSiblingExePath(int nCode) {
  CString path;
  if (const SiblingProduct* p = FindInstallable(nCode)) {
    CRegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, ProductKey(*p), KEY_READ)) key.QueryStringValue(path, kLocationValue);
  }
  // An empty path, as when the product's key does not open, selects the default, so callers get a
  // path without knowing where it came from.
  return path.IsEmpty() ? GetDefaultSiblingExePath(nCode) : path;
}

BOOL SetSiblingLocation(int nCode, CString strPath) {
  const SiblingProduct* p = FindInstallable(nCode);
  if (!p) return FALSE;
  CRegistryKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, ProductKey(*p), KEY_ALL_ACCESS)) return FALSE;
  return key.SetStringValue(strPath, kLocationValue);
}

BOOL IsSiblingInstalled(int nCode) {
  const SiblingProduct* p = FindInstallable(nCode);
  if (!p) return FALSE;
  CRegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, ProductKey(*p), KEY_READ)) return TRUE;
  return GetFileAttributesA(ProgramFilesFolder() + "\\" + p->pszName) != INVALID_FILE_ATTRIBUTES;
}

BOOL HasSiblingRunEntry(int nCode) {
  const SiblingProduct* p = FindInstallable(nCode);
  if (!p) return FALSE;
  CRegistryKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, kRunKey, KEY_READ)) return FALSE;
  CString value;
  return key.QueryStringValue(value, p->pszRunValue);
}

void SetSiblingRunEntry(CString strPath, int nCode) {
  // Find also accepts the launcher, whose row has a Run value but no key.
  const SiblingProduct* p = Find(nCode);
  if (!p) return;
  CRegistryKey key;
  if (!key.Create(HKEY_LOCAL_MACHINE, kRunKey, KEY_ALL_ACCESS)) return;
  // The desktop session starts what the autostart entry names; the Run value is the record.
  if (key.SetStringValue(strPath, p->pszRunValue)) AfxWriteAutostartEntry(p->pszRunValue, AfxNativePath(strPath));
}

void RemoveSiblingRunEntry(int nCode) {
  const SiblingProduct* p = FindInstallable(nCode);
  if (!p) return;
  // Deleted before the Run key is opened, so the session entry is removed even when the registry
  // refuses write access.
  AfxDeleteAutostartEntry(p->pszRunValue);
  CRegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kRunKey, KEY_ALL_ACCESS)) key.DeleteValue(p->pszRunValue);
}

void ToggleSiblingAutostart(int nCode) {
  // The Run value alone decides the direction; the session autostart entry is not consulted.
  if (HasSiblingRunEntry(nCode)) RemoveSiblingRunEntry(nCode);
  else SetSiblingRunEntry(GetSiblingExePath(nCode), nCode);
}

CString GetSiblingRunLocation(int nCode) {
  CString path;
  const SiblingProduct* p = FindInstallable(nCode);
  if (!p) return path;
  CRegistryKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kRunKey, KEY_READ)) key.QueryStringValue(path, p->pszRunValue);
  return path;
}

LRESULT ActivateSiblingWindow(int nCode) {
  HWND hWnd = FindSiblingWindow(nCode);
  // This 0 is the same result as for a product that is merely shown, so the return value does not
  // tell whether a window was found.
  if (!hWnd) return 0;
  AfxBringOwnWindowToFront(hWnd);
  ::SetFocus(hWnd);
  // The row cannot be null here, because FindSiblingWindow returns a window only for an
  // installable code. SendMessage waits until the window has handled the message.
  if (FindInstallable(nCode)->bActivateMessage) return ::SendMessage(hWnd, WM_SIBLING_ACTIVATE, 0, 0);
  ::ShowWindow(hWnd, SW_SHOW);
  return 0;
}

void GetSiblingWindowRect(RECT& rect, int nCode) {
  // Cleared first, so the caller gets an empty rectangle when there is no window.
  rect = RECT{0, 0, 0, 0};
  if (HWND hWnd = FindSiblingWindow(nCode)) ::GetWindowRect(hWnd, &rect);
}

BOOL LaunchSibling(int nCode) {
  CString path = GetSiblingExePath(nCode);
  if (IsProgramFile(path) && StartSibling(path)) return TRUE;

  const SiblingProduct* p = FindInstallable(nCode);
  // For SIBLING_TUNER the joined filter is "Fennmoor Executable (Fennmoor.exe)|Fennmoor.exe|All
  // Files (*.*)|*.*||"; other codes without a row offer all files only.
  CString filter = p ? CString(p->pszFilter) + kAllFilesFilter : CString(kAllFilesFilter);
  CFileDialog dialog(TRUE, "exe", p ? p->pszExe : nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
  // Cancelling, choosing something that is not a file and a failed start all fall through to the
  // message box and FALSE.
  if (dialog.DoModal() == IDOK) {
    CString chosen = dialog.GetPathName();
    if (IsProgramFile(chosen)) {
      // The result is ignored on purpose of the launch: a location that cannot be stored does not
      // stop the chosen program from starting now. The choice stays stored even if the start then
      // fails.
      SetSiblingLocation(nCode, chosen);
      if (StartSibling(chosen)) return TRUE;
    }
  }
  ::MessageBox(nullptr, kNotConfigured, kLauncherName, MB_OK);
  return FALSE;
}
