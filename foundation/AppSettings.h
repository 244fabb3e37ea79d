// CAppSettings: the program's one settings object. The options and crash-guard checkpoints live
// in memory under their registry value names and are mirrored as REG_DWORD values of the product
// key under HKEY_LOCAL_MACHINE; every write goes through at once and is flushed, so a checkpoint
// written just before a crash is there at the next start.
#pragma once

#include <functional>

#include "core/Afx.h"
#include "system/Registry.h"

class CClientDBManager;

class CAppSettings : public CObject {
 public:
  // Sets every member to its default, the program folder and the help page path; no registry
  // access.
  CAppSettings();
  // Writes nothing: the registry already holds the last value set.
  virtual ~CAppSettings();

  // Loads every value in the fixed start-up order.
  void LoadAll();

  // Checkpoints: the member changes even when the write fails.
  void SetLoadProgramSteps(int nCode);
  void SetWmpControlSteps(int nCode);
  void SetRmControlSteps(int nCode);

  // Options: written first; only a successful write changes the member (TRUE).
  BOOL SetValueThree(int nValue);
  BOOL SetValueFive(int nValue);
  BOOL SetValueSix(int nValue);
  BOOL SetValueSeven(int nValue);
  // Stores the negation of bPrompt: 1 (play at once) when it is 0, else 0 (notice first).
  BOOL SetValueTwelve(int bPrompt);
  BOOL SetValueThirteen(int bOn);
  BOOL SetValueFourteen(int nValue);
  BOOL SetValueFifteen(int nValue);
  BOOL SetValueSixteen(int nValue);

  CString GetAppFolder() const { return m_strAppFolder; }
  int GetValueFive() const { return valueFive; }
  void MarkUrlTableDirty() { m_bUrlTableDirty = TRUE; }

  // Registry helpers; each opens and closes its own key handle. The writers create the key when
  // it is missing and flush it.
  static BOOL WriteDWORD(HKEY hRoot, LPCSTR lpszSubkey, LPCSTR lpszValueName, const DWORD* pValue);
  // Reads at most 4 bytes, whatever the stored type; a shorter value fills the low bytes.
  static BOOL ReadDWORD(HKEY hRoot, LPCSTR lpszSubkey, LPCSTR lpszValueName, DWORD* pResult);
  // REG_SZ of the text and its NUL. A text longer than 255 bytes is written whole, although
  // ReadString cannot read it back.
  static BOOL WriteString(HKEY hRoot, LPCSTR lpszSubkey, LPCSTR lpszValueName, LPCSTR lpszValue);
  // Up to 256 bytes; on failure strValue is unchanged.
  static BOOL ReadString(HKEY hRoot, LPCSTR lpszSubkey, LPCSTR lpszValueName, CString& strValue);
  static BOOL DeleteRegValue(HKEY hRoot, LPCSTR lpszSubkey, LPCSTR lpszValueName);

  // Loaders of the single values, called by LoadAll.
  void ReadLoadProgramSteps();
  void ReadWmpControlSteps();
  void ReadRmControlSteps();
  void ReadValueThree();
  void ReadValueFive();
  void ReadValueSix();
  void ReadValueSeven();
  void ReadValueTwelve();
  void ReadValueThirteen();
  void ReadValueFourteen();
  void ReadValueFifteen();
  void ReadValueSixteen();
  void ReadSystemDrive();

  // Link targets, help page, Run entry, first run and sibling paths (AppSettingsLinks.cpp).
  void ReadStartWithWindows();
  void ReadRadioPlayerPath();

  // The Banner rows the link targets are read from: keys and addresses in parallel, FALSE when
  // they cannot be read. The main dialog points it at its database manager.
  typedef std::function<BOOL(CStringArray& keys, CStringArray& urls)> BannerSource;
  void SetBannerSource(BannerSource source) { m_bannerSource = std::move(source); }
  // The rows of the manager's Banner table (its GetBanners), for SetBannerSource.
  static BannerSource BannersOf(CClientDBManager* pManager);
  // Fills the link targets from the Banner rows; always TRUE (without rows they stay as they are).
  BOOL LoadUrlTable();
  // Each reloads the table first while it is marked dirty.
  CString GetBT000Url();
  CString GetBT001Url();
  CString GetBT002Url();
  CString GetBT004Url();
  CString GetBT005Url();
  CString GetBT006Url();
  CString GetBT007Url();
  CString GetBT008Url();
  CString GetBT011Url();
  CString GetBT013Url();
  CString GetBT016Url();
  CString GetBT017Url();
  CString GetBT018Url();
  CString GetBT019Url();
  CString GetHelpFilePath() const { return m_strHelpFilePath; }
  void OpenHelpFile();
  void OpenBT000Url();
  void OpenBT008Url();
  void OpenBT004Url();
  // The start with the desktop session: the Run value and its autostart entry.
  BOOL AddRunEntry();
  BOOL RemoveRunEntry();
  BOOL HasRunEntry();
  BOOL SetStartWithWindows(int on);
  // Answered once per object; SetFirstRun changes the stored flag only.
  BOOL IsFirstRun();
  void SetFirstRun(BOOL bFirst);
  CString GetRadioPlayerPath() const { return m_strRadioPlayerPath; }
  void SetRadioPlayerPath(CString strPath);
  // The cross-promotion target: the help page when the sibling product is there (FALSE), else
  // its web page (TRUE); opened with the shell when bOpen is set.
  BOOL OpenPromotion(BOOL bOpen);

  // Media player detection (AppSettingsPlayers.cpp): from the registry alone.
  BOOL IsWmpInstalled();
  BOOL IsRealPlayerInstalled();
  long GetQuickTimeVersion();
  // The version rules, on a version text as the registry holds it ("12,0,7601,17").
  static int GetVersionMajor(const CString& strVersion);
  static BOOL IsUsableWmpVersion(const CString& strVersion);
  static BOOL IsUsableRealPlayerVersion(const CString& strVersion);

  // Checkpoints and options, named after their registry values.
  int load_program_steps;
  int wmp_control_steps;
  int rm_control_steps;
  int valueThree;
  int valueFour;
  int valueFive;
  int valueSix;
  int valueSeven;
  int valueTwelve;
  int valueThirteen;
  int valueFourteen;
  int valueFifteen;
  int valueSixteen;

  CString m_strAppFolder;    // ends with the folder separator
  CString m_strSystemDrive;  // nothing reads it
  BOOL m_bWmpUsable;
  BOOL m_bRealUsable;
  CString m_strBT000, m_strBT001, m_strBT002, m_strBT004, m_strBT005, m_strBT006, m_strBT007, m_strBT008,
      m_strBT011, m_strBT013, m_strBT016, m_strBT017, m_strBT018, m_strBT019;
  BOOL m_bUrlTableDirty;
  CString m_strHelpFilePath;
  CString m_strRadioPlayerPath;
  int m_nFirstRun;
  BannerSource m_bannerSource;

 private:
  // Reads one value of the product key into nMember; when that fails, writes the member's
  // current value (its default) back, unchecked.
  static void LoadValue(LPCSTR lpszValueName, int& nMember);
  static BOOL StoreValue(LPCSTR lpszValueName, int nValue);
};
