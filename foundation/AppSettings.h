// CAppSettings: the program's one settings object. The options and crash-guard checkpoints live
// in memory under their registry value names and are mirrored as REG_DWORD values of the product
// key under HKEY_LOCAL_MACHINE; every write goes through at once and is flushed, so a checkpoint
// written just before a crash is there at the next start.
#pragma once

#include "core/Afx.h"
#include "system/Registry.h"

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

  // Link targets, the help page, the first run and the media players (AppSettingsLinks.cpp).
  BOOL LoadUrlTable();
  CString GetBT016Url();
  CString GetBT018Url();
  BOOL OpenHelpFile();
  BOOL OpenBT008Url();
  BOOL IsFirstRun();
  void SetFirstRun(int nFirstRun);
  BOOL IsWmpInstalled();
  BOOL IsRealPlayerInstalled();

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

  // Link targets, help page, Run entry, first run and sibling paths.
  void ReadStartWithWindows();
  void ReadRadioPlayerPath();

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

 private:
  // Reads one value of the product key into nMember; when that fails, writes the member's
  // current value (its default) back, unchecked.
  static void LoadValue(LPCSTR lpszValueName, int& nMember);
  static BOOL StoreValue(LPCSTR lpszValueName, int nValue);
};
