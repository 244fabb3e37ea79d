/*
 * Moves integer settings between the object's members and DWORD values of the product key, through
 * small static registry helpers. The constructor fills in defaults alone, so the members reflect
 * the registry only after LoadAll has run. Most loaders go through LoadValue, which takes the
 * stored number or writes the member's default back, and a few then correct what they got. The
 * setters store through StoreValue and WriteDWORD; checkpoints change the member first, options
 * only after a successful write.
 */
#include "foundation/AppSettings.h"

#include "foundation/Constants.h"
#include "foundation/FreeHelpers.h"
#include "system/SpecialFolders.h"

#include "resource.h"

namespace {

// Checkpoint value that the two control loaders turn back into 0 at the next start.
constexpr int kControlStepsPlayed = 101;
// A stored 202010 is replaced by 202020 when it is loaded, so the rest of the program meets only
// the newer code from that loader.
constexpr int kDisplayModeOld = 202010;
constexpr int kDisplayModeNormal = 202020;
constexpr DWORD kStringBuffer = 256;

// Opens root\subkey with full access, creating it when the open fails.
HKEY OpenOrCreate(HKEY hRoot, LPCSTR lpszSubkey) {
  HKEY hKey = nullptr;
  // Opening comes first, so the usual case of an existing key needs no create call. The caller
  // owns the returned handle and must close it; nullptr means that both attempts failed.
  if (RegOpenKeyExA(hRoot, lpszSubkey, 0, KEY_ALL_ACCESS, &hKey) == ERROR_SUCCESS) return hKey;
  char noClass[] = "";
  if (RegCreateKeyExA(hRoot, lpszSubkey, 0, noClass, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey,
                      nullptr) == ERROR_SUCCESS)
    return hKey;
  return nullptr;
}

}  // namespace

// These defaults are also what LoadValue writes for a value it cannot read, so changing one
// changes what a fresh registry receives, while numbers already stored still win.
CAppSettings::CAppSettings()
    : load_program_steps(0),
      wmp_control_steps(0),
      rm_control_steps(0),
      valueThree(kDisplayModeNormal),
      valueFour(0),
      valueFive(1),
      valueSix(0),
      valueSeven(20000),
      valueTwelve(1),
      valueThirteen(0),
      valueFourteen(1),
      valueFifteen(0),
      valueSixteen(0),
      m_strAppFolder(GetModuleFolder()),
      m_strSystemDrive("C:"),
      m_bWmpUsable(FALSE),
      m_bRealUsable(FALSE),
      m_bUrlTableDirty(FALSE),
      m_nFirstRun(0) {
  CString helpPage;
  helpPage.LoadString(IDS_HELP_FILE_PATH);
  // Plain concatenation works because the folder already ends with its separator.
  m_strHelpFilePath = m_strAppFolder + helpPage;
}

CAppSettings::~CAppSettings() = default;

// No loader reports failure, so one unreadable value leaves its default and the rest still load.
// ReadStartWithWindows does more than read: it also adds or removes the Run entry when that
// disagrees with the stored option.
void CAppSettings::LoadAll() {
  ReadSystemDrive();
  ReadLoadProgramSteps();
  ReadWmpControlSteps();
  ReadRmControlSteps();
  ReadValueThirteen();
  ReadValueTwelve();
  ReadValueThree();
  ReadValueSix();
  ReadStartWithWindows();
  ReadValueFive();
  ReadValueSeven();
  ReadValueFourteen();
  ReadValueFifteen();
  ReadValueSixteen();
  ReadRadioPlayerPath();
}

// ---------------------------------------------------------------------------------------------
// Setters

void CAppSettings::SetLoadProgramSteps(int nCode) {
  // The member is set before the write and the result is dropped, so the running program follows
  // the checkpoint even without registry access.
  load_program_steps = nCode;
  StoreValue(SETTING_LOAD_PROGRAM_STEPS, nCode);
}

void CAppSettings::SetWmpControlSteps(int nCode) {
  wmp_control_steps = nCode;
  StoreValue(SETTING_WMP_CONTROL_STEPS, nCode);
}

void CAppSettings::SetRmControlSteps(int nCode) {
  rm_control_steps = nCode;
  StoreValue(SETTING_RM_CONTROL_STEPS, nCode);
}

// Generates one option setter for each line below. The early return keeps member and registry in
// step: after a failed write both still hold the old number.
#define QV_OPTION_SETTER(Setter, member, valueName) \
  BOOL CAppSettings::Setter(int nValue) {           \
    if (!StoreValue(valueName, nValue)) return FALSE; \
    member = nValue;                                \
    return TRUE;                                    \
  }

QV_OPTION_SETTER(SetValueThree, valueThree, SETTING_VALUE_THREE)
QV_OPTION_SETTER(SetValueFive, valueFive, SETTING_VALUE_FIVE)
QV_OPTION_SETTER(SetValueSix, valueSix, SETTING_VALUE_SIX)
QV_OPTION_SETTER(SetValueSeven, valueSeven, SETTING_VALUE_SEVEN)
QV_OPTION_SETTER(SetValueThirteen, valueThirteen, SETTING_VALUE_THIRTEEN)
QV_OPTION_SETTER(SetValueFourteen, valueFourteen, SETTING_VALUE_FOURTEEN)
QV_OPTION_SETTER(SetValueFifteen, valueFifteen, SETTING_VALUE_FIFTEEN)
QV_OPTION_SETTER(SetValueSixteen, valueSixteen, SETTING_VALUE_SIXTEEN)
#undef QV_OPTION_SETTER

BOOL CAppSettings::SetValueTwelve(int bPrompt) {
  // The stored value means "play at once", the opposite of the question asked.
  int stored = bPrompt == 0 ? 1 : 0;
  if (!StoreValue(SETTING_VALUE_TWELVE, stored)) return FALSE;
  valueTwelve = stored;
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Registry helpers

BOOL CAppSettings::WriteDWORD(HKEY hRoot, LPCSTR lpszSubkey, LPCSTR lpszValueName, const DWORD* pValue) {
  HKEY hKey = OpenOrCreate(hRoot, lpszSubkey);
  if (!hKey) return FALSE;
  LONG rc = RegSetValueExA(hKey, lpszValueName, 0, REG_DWORD, (const BYTE*)pValue, sizeof(DWORD));
  // A value that never reaches the disk is not written, whatever the set in memory said.
  if (rc == ERROR_SUCCESS) rc = RegFlushKey(hKey);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

BOOL CAppSettings::ReadDWORD(HKEY hRoot, LPCSTR lpszSubkey, LPCSTR lpszValueName, DWORD* pResult) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(hRoot, lpszSubkey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return FALSE;
  // Zeroed, so that a stored value shorter than 4 bytes gives a defined number.
  DWORD value = 0, size = sizeof value;
  // The size goes in as 4, so a longer value makes the query fail with ERROR_MORE_DATA; the
  // function then returns FALSE and leaves *pResult as it was.
  LONG rc = RegQueryValueExA(hKey, lpszValueName, nullptr, nullptr, (LPBYTE)&value, &size);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) return FALSE;
  *pResult = value;
  return TRUE;
}

BOOL CAppSettings::WriteString(HKEY hRoot, LPCSTR lpszSubkey, LPCSTR lpszValueName, LPCSTR lpszValue) {
  HKEY hKey = OpenOrCreate(hRoot, lpszSubkey);
  if (!hKey) return FALSE;
  CString text(lpszValue);
  // The length counts the terminating NUL, as REG_SZ data should: "abc" is written as 4 bytes.
  LONG rc = RegSetValueExA(hKey, lpszValueName, 0, REG_SZ, (const BYTE*)text.GetString(), (DWORD)text.GetLength() + 1);
  if (rc == ERROR_SUCCESS) rc = RegFlushKey(hKey);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

BOOL CAppSettings::ReadString(HKEY hRoot, LPCSTR lpszSubkey, LPCSTR lpszValueName, CString& strValue) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(hRoot, lpszSubkey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return FALSE;
  // One byte beyond the 256 given to the query stays NUL: a 256-byte value without a terminator
  // ends there instead of running on.
  char buf[kStringBuffer + 1] = {};
  DWORD size = kStringBuffer;
  LONG rc = RegQueryValueExA(hKey, lpszValueName, nullptr, nullptr, (LPBYTE)buf, &size);
  RegCloseKey(hKey);
  if (rc != ERROR_SUCCESS) return FALSE;
  // The copy ends at the first NUL, so anything stored behind an embedded one is dropped.
  strValue = buf;
  return TRUE;
}

BOOL CAppSettings::DeleteRegValue(HKEY hRoot, LPCSTR lpszSubkey, LPCSTR lpszValueName) {
  HKEY hKey = nullptr;
  if (RegOpenKeyExA(hRoot, lpszSubkey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return FALSE;
  // Deleting a value that does not exist is an error to the registry, so the result is FALSE for a
  // missing value as well as for a refused one.
  LONG rc = RegDeleteValueA(hKey, lpszValueName);
  RegCloseKey(hKey);
  return rc == ERROR_SUCCESS;
}

// nMember is both input and output: on entry it must hold the default, because that number is
// stored when the read fails.
void CAppSettings::LoadValue(LPCSTR lpszValueName, int& nMember) {
  DWORD value = 0;
  if (ReadDWORD(HKEY_LOCAL_MACHINE, PRODUCT_KEY, lpszValueName, &value)) {
    // Negative numbers survive the round trip: StoreValue writes -1 as 0xFFFFFFFF and this cast
    // gives -1 again.
    nMember = (int)value;
  } else {
    StoreValue(lpszValueName, nMember);
  }
}

BOOL CAppSettings::StoreValue(LPCSTR lpszValueName, int nValue) {
  DWORD value = (DWORD)nValue;
  return WriteDWORD(HKEY_LOCAL_MACHINE, PRODUCT_KEY, lpszValueName, &value);
}

// ---------------------------------------------------------------------------------------------
// Loaders

void CAppSettings::ReadLoadProgramSteps() { LoadValue(SETTING_LOAD_PROGRAM_STEPS, load_program_steps); }

void CAppSettings::ReadWmpControlSteps() {
  // A run that got as far as playing leaves no pending crash guard.
  LoadValue(SETTING_WMP_CONTROL_STEPS, wmp_control_steps);
  // A stored 101 becomes 0 in memory and in the registry; another number, say 3, is kept so that
  // the interrupted step can still be seen.
  if (wmp_control_steps == kControlStepsPlayed) {
    wmp_control_steps = 0;
    StoreValue(SETTING_WMP_CONTROL_STEPS, 0);
  }
}

void CAppSettings::ReadRmControlSteps() {
  LoadValue(SETTING_RM_CONTROL_STEPS, rm_control_steps);
  // Same rule as for the other control, kept under its own value so that one player's checkpoint
  // does not affect the other's.
  if (rm_control_steps == kControlStepsPlayed) {
    rm_control_steps = 0;
    StoreValue(SETTING_RM_CONTROL_STEPS, 0);
  }
}

void CAppSettings::ReadValueThree() {
  LoadValue(SETTING_VALUE_THREE, valueThree);
  if (valueThree == kDisplayModeOld) {
    valueThree = kDisplayModeNormal;
    StoreValue(SETTING_VALUE_THREE, valueThree);
  }
}

void CAppSettings::ReadValueFive() { LoadValue(SETTING_VALUE_FIVE, valueFive); }
void CAppSettings::ReadValueSix() { LoadValue(SETTING_VALUE_SIX, valueSix); }
void CAppSettings::ReadValueSeven() { LoadValue(SETTING_VALUE_SEVEN, valueSeven); }
void CAppSettings::ReadValueTwelve() { LoadValue(SETTING_VALUE_TWELVE, valueTwelve); }
void CAppSettings::ReadValueThirteen() { LoadValue(SETTING_VALUE_THIRTEEN, valueThirteen); }
void CAppSettings::ReadValueFourteen() { LoadValue(SETTING_VALUE_FOURTEEN, valueFourteen); }
void CAppSettings::ReadValueFifteen() { LoadValue(SETTING_VALUE_FIFTEEN, valueFifteen); }

void CAppSettings::ReadValueSixteen() {
  LoadValue(SETTING_VALUE_SIXTEEN, valueSixteen);
  // Valid codes are 1 to 6. On a first start LoadValue leaves the default 0, which also lands
  // here, and a stored 7 is detected anew. When detection fails, 0 is stored and the next start
  // tries again.
  if (valueSixteen <= 0 || valueSixteen > 6) {
    // Detected again; a version the detection does not know leaves the code at 0.
    int code = 0;
    CString name;
    valueSixteen = GetWindowsVersion(code, name) ? code : 0;
    StoreValue(SETTING_VALUE_SIXTEEN, valueSixteen);
  }
}

void CAppSettings::ReadSystemDrive() {
  char folder[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
  // Zero means the call failed, and a number above MAX_PATH is the buffer size it would have
  // needed; in both cases the default "C:" stays. Otherwise "D:\Windows" gives "D:".
  if (length == 0 || length > MAX_PATH) return;
  m_strSystemDrive = CString(folder).Left(2);
}
