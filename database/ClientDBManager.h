// CClientDBManager: the program's one gateway to the channel database. It owns the database,
// hands out recordsets by table id, keeps the lookup tables read at start-up, and reads and
// writes the table versions and the update interval.
#pragma once

#include <vector>

#include "dao/Dao.h"
#include "database/ChannelDatabase.h"
#include "database/DbTableId.h"
#include "database/LookupArrays.h"
#include "ui/Wnd.h"

// Sent to the windows that hold open results (AddResultHolder) once the database file was
// replaced and opened again: their results belonged to the old file, so they run their query
// again. wParam and lParam 0.
#define WM_CHANNEL_DATABASE_REPLACED (WM_APP + 90)

// Never created as a window; its message map is empty.
class CClientDBManager : public CWnd {
  DECLARE_DYNAMIC(CClientDBManager)
  DECLARE_MESSAGE_MAP()
 public:
  explicit CClientDBManager(CWnd* pOwner);
  ~CClientDBManager() override;

  // A recordset of the id's class open as a dynaset on the text, or NULL; the caller closes
  // and deletes it.
  CDaoRecordset* OpenRecordset(int nTableId, CString strSQL);
  BOOL OpenDatabase();
  BOOL CloseDatabase();
  BOOL LoadAllLookups();

  CodeNameArray* GetPlayerTypes();
  IdNameArray* GetCountries();
  IdNameArray* GetGenres();
  IdNameArray* GetLanguages();
  CodeNameArray* GetStationTypes();
  CodeNameArray* GetSites();
  BannerArray* GetBanners();
  long GetAutoUpdateFreq();
  BOOL LoadAutoUpdateFreq();

  long GetTableVersion(int nTableId);
  BOOL SetTableVersion(int nTableId, long lVersion);
  BOOL ResetQualityRank();
  void ReportError(CException* e);

  BOOL LoadPlayerTypes();
  BOOL LoadCountries();
  BOOL LoadGenres();
  BOOL LoadLanguages();
  BOOL LoadStationTypes();
  BOOL LoadSites();
  BOOL LoadBanners();

  BOOL SaveAutoUpdateFreq();
  BOOL OpenRecordsetObject(CDaoRecordset* pSet, CString strSQL);
  long GetCachedAutoUpdateFreq() const { return m_lAutoUpdateFreq; }
  void SetCachedAutoUpdateFreq(long lSeconds) { m_lAutoUpdateFreq = lSeconds; }

  // Replacing the database file (a database package): the file in use, a bounded close, the
  // reopen that reloads every lookup and tells the result holders; the generation counts the
  // replacements, so a holder can tell a result of an older file.
  CString GetDatabasePath() const;
  BOOL CloseForReplace(int nAttempts = 5);
  BOOL ReopenAfterReplace();
  long GetDatabaseGeneration() const { return m_lGeneration; }
  void AddResultHolder(HWND hWnd);
  void RemoveResultHolder(HWND hWnd);

  CWnd* m_pOwner;
  CChannelDatabase* m_pDatabase;
  IdNameArray* m_pLanguages = nullptr;
  BOOL m_bReloadLanguages = FALSE;
  BannerArray* m_pBanners = nullptr;
  BOOL m_bReloadBanners = FALSE;
  CodeNameArray* m_pStationTypes = nullptr;
  BOOL m_bReloadStationTypes = FALSE;
  IdNameArray* m_pGenres = nullptr;
  BOOL m_bReloadGenres = FALSE;
  CodeNameArray* m_pPlayerTypes = nullptr;
  BOOL m_bReloadPlayerTypes = FALSE;
  IdNameArray* m_pCountries = nullptr;
  BOOL m_bReloadCountries = FALSE;
  BOOL m_bReloadAutoUpdateFreq = FALSE;
  CodeNameArray* m_pSites = nullptr;
  BOOL m_bReloadSites = FALSE;
  long m_lAutoUpdateFreq = 0;
  CString m_strLastError;
  long m_lGeneration = 0;
  std::vector<HWND> m_resultHolders;
};
