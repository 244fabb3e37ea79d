#include "database/UpdatePackage.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "database/ClientDBManager.h"
#include "foundation/Constants.h"
#include "foundation/FreeHelpers.h"
#include "inet/InternetSession.h"
#include "resource.h"
#include "system/DataRoot.h"
#include "system/File.h"
#include "system/Files.h"
#include "system/PrivateFolder.h"

namespace {

const char kInstallerName[] = "update_exe.exe";
const char kPackageName[] = "update_dll.exe";
const char kSignatureSuffix[] = ".sig";
const char kFolderPrefix[] = "update-";
const char kStagingSuffix[] = ".installing";
const UINT kBlockSize = 64 * 1024;

// Every table the program reads, with the columns it reads: a package must have them all.
// userRows picks the rows that are the user's own and go over into a new database: a WHERE
// condition, "" for every row, NULL for none.
struct PackageTable {
  LPCSTR name;
  LPCSTR columns;
  int nColumns;
  LPCSTR userRows;
};
const PackageTable kTables[] = {
    {"Category", "CategorySN, CategoryName, IsUserDefined, IsDeleted", 4, "CategorySN LIKE 'U*'"},
    {"Station",
     "StationSN, CategorySN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, CountryID, StationName, WebURL, "
     "StreamURL, City, State, Bandwidth, QualityRank, UserComments, IsUserDefined, IsDeleted, DeleteAt, "
     "LongStreamURL, StatusCode, RetryCount",
     21, "StationSN LIKE 'U*'"},
    {"MyFavour", "FavourSN, FavourName", 2, ""},
    {"MyFavourLink", "ID, FavourSN, StationSN", 3, ""},
    {"ScheduleTask", "TaskID, StationSN, StationName, ActionType, Directory, FileName, MaxSize, MaxTime, DefinedTime", 9,
     ""},
    {"Description", "StationSN", 1, nullptr},
    {"History", "ID, StationSN, StartTime, Status, PlayerType", 5, ""},
    {"Banner", "BannerTargetSN, ZoneID, BannerURL, BannerName, Frequency, Refresh", 6, nullptr},
    {"UpdateDB", "AutoUpdateFreq", 1, nullptr},
    {"TableVersions", "ID, VersionID, TableNameID, TableName, UpdatedDate", 5, nullptr},
    {"PlayerType", "PlayerTypeSN, PlayerTypeName", 2, nullptr},
    {"StationType", "StationTypeSN, StationTypeName", 2, nullptr},
    {"Country", "CountryID, CountryName", 2, nullptr},
    {"Genre", "GenreID, GenreName", 2, nullptr},
    {"Language", "LanguageID, LanguageName", 2, nullptr},
    {"VideoSearchLink", "SiteName, SiteURL", 2, nullptr},
};

// The user's rows of one table, read from the database in use.
struct CarriedRows {
  const PackageTable* table;
  std::vector<std::vector<COleVariant>> rows;
};

CString SelectOf(const PackageTable& t, LPCSTR where) {
  CString sql = CString("SELECT ") + t.columns + " FROM [" + t.name + "]";
  if (where && *where) sql += CString(" WHERE ") + where;
  return sql;
}

// Every row the statement gives, each as its columns' values.
std::vector<std::vector<COleVariant>> ReadRows(CDaoDatabase* db, const CString& sql, int nColumns) {
  std::vector<std::vector<COleVariant>> rows;
  CDaoRecordset rs(db);
  rs.Open(dbOpenDynaset, sql, 0);
  while (!rs.IsEOF()) {
    std::vector<COleVariant> row;
    for (int i = 0; i < nColumns; ++i) row.push_back(rs.GetFieldValue(i));
    rows.push_back(std::move(row));
    rs.MoveNext();
  }
  rs.Close();
  return rows;
}

long ReadLong(CDaoDatabase* db, const CString& sql, long lDefault) {
  std::vector<std::vector<COleVariant>> rows = ReadRows(db, sql, 1);
  return rows.size() == 1 ? rows[0][0].AsLong() : lDefault;
}

// A database file of its own, with its own session, closed when it goes.
class CPackageDatabase {
 public:
  CPackageDatabase() : m_db(&m_workspace) {}
  ~CPackageDatabase() { Close(); }
  void Open(LPCSTR path) {
    m_workspace.Open();
    m_db.Open(path, FALSE, FALSE, CString(";PWD=") + GetDatabasePassword());
  }
  void Close() {
    try {
      if (m_db.IsOpen()) m_db.Close();
      if (m_workspace.IsOpen()) m_workspace.Close();
    } catch (CException* e) {
      e->Delete();
    }
  }
  CDaoWorkspace m_workspace;
  CDaoDatabase m_db;
};

// Removes a database file and the journal files beside it.
void DeleteDatabaseFiles(const CString& path) {
  for (LPCSTR suffix : {"", "-wal", "-shm", "-journal"}) DeleteFileA(path + suffix);
}

// Folders of earlier updates whose installer was started without waiting stay behind it; once
// it has surely ended they go.
const time_t kLeftFolderAge = 24 * 60 * 60;

void RemoveLeftFolders(const CString& temp) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(temp + kFolderPrefix + "*", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  const time_t now = time(nullptr);
  do {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        now - AfxFileTimeToTime(data.ftLastWriteTime) > kLeftFolderAge)
      AfxRemoveFolderTree(temp + data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
}

BOOL JournalLeft(const CString& path) {
  return GetFileAttributesA(path + "-wal") != INVALID_FILE_ATTRIBUTES ||
         GetFileAttributesA(path + "-journal") != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

CUpdatePackage::CUpdatePackage(int nKind) : m_nKind(nKind) {}

CUpdatePackage::~CUpdatePackage() {
  if (!m_bKeepFolder) Discard();
}

void CUpdatePackage::SetAcceptedNumber(long lNewerThan, long lAnnounced) {
  m_lNewerThan = lNewerThan;
  m_lAnnounced = lAnnounced;
}

void CUpdatePackage::SetTimeouts(DWORD dwConnectMs, DWORD dwReceiveMs, DWORD dwTotalMs) {
  m_dwConnectTimeoutMs = dwConnectMs;
  m_dwReceiveTimeoutMs = dwReceiveMs;
  m_dwTotalTimeoutMs = dwTotalMs;
}

int CUpdatePackage::Finish(int nResult) {
  m_nLastResult = nResult;
  return nResult;
}

void CUpdatePackage::Discard() {
  m_file.Close();
  if (!m_strFolder.IsEmpty()) AfxRemoveFolderTree(m_strFolder);
  m_strFolder.Empty();
  m_strFilePath.Empty();
  m_bKeepFolder = FALSE;
}

int CUpdatePackage::Fetch(const CString& strURL, DWORD dwAccessType, ULONGLONG nMaxSize, const CString& strFile,
                          std::string* pText) {
  m_dwFetchError = 0;
  BOOL bOpened = FALSE;
  try {
    CInternetSession session(nullptr, 1, dwAccessType, nullptr, nullptr, INTERNET_FLAG_RELOAD | INTERNET_FLAG_DONT_CACHE);
    session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, m_dwConnectTimeoutMs);
    session.SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, m_dwReceiveTimeoutMs);
    session.SetOption(INTERNET_OPTION_TOTAL_TIMEOUT, m_dwTotalTimeoutMs);
    session.SetOption(INTERNET_OPTION_MAX_RESPONSE_SIZE,
                      (DWORD)std::min<ULONGLONG>(nMaxSize, INTERNET_MAX_RESPONSE_SIZE_LIMIT));
    session.SetCancelFlag(&m_bCancel);
    std::unique_ptr<CInternetFile> in(session.OpenURL(strURL, 1, INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_RELOAD));
    bOpened = TRUE;
    CFile out;
    if (pText == nullptr && !out.Open(strFile, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
      return UPR_NO_FOLDER;
    std::vector<char> block(kBlockSize);
    ULONGLONG total = 0;
    for (;;) {
      if (m_bCancel) return UPR_CANCELLED;
      const UINT n = in->Read(block.data(), kBlockSize);
      if (n == 0) break;
      total += n;
      if (total > nMaxSize) {
        m_dwFetchError = ERROR_INTERNET_RESPONSE_TOO_LARGE;
        return UPR_DOWNLOAD_FAILED;
      }
      if (pText) pText->append(block.data(), n);
      else out.Write(block.data(), n);
    }
    in->Close();
    if (!pText) {
      out.Flush();
      out.Close();
    }
    return m_bCancel ? UPR_CANCELLED : UPR_OK;
  } catch (CInternetException* e) {
    m_dwFetchError = e->m_dwError;
    e->Delete();
    if (m_bCancel || m_dwFetchError == ERROR_INTERNET_OPERATION_CANCELLED) return UPR_CANCELLED;
    if (!bOpened && (m_dwFetchError == ERROR_INTERNET_CANNOT_CONNECT || m_dwFetchError == ERROR_INTERNET_NAME_NOT_RESOLVED))
      return UPR_UNREACHABLE;
    return UPR_DOWNLOAD_FAILED;
  } catch (CFileException* e) {
    e->Delete();
    return UPR_NO_FOLDER;
  } catch (CException* e) {
    e->Delete();
    return UPR_DOWNLOAD_FAILED;
  }
}

int CUpdatePackage::Download(CString strURL, DWORD dwAccessType) {
  Discard();
  if (m_bCancel) return Finish(UPR_CANCELLED);
  // Without a key nothing could be trusted: nothing is fetched.
  const CString key = GetUpdatePublicKey();
  if (key.IsEmpty()) return Finish(UPR_NO_KEY);
  const CString temp = AfxGetDataFolder("temp");
  RemoveLeftFolders(temp);
  m_strFolder = AfxCreatePrivateFolder(temp, kFolderPrefix);
  if (m_strFolder.IsEmpty()) return Finish(UPR_NO_FOLDER);
  m_strFilePath = m_strFolder + (m_nKind == UPDATE_PROGRAM_INSTALLER ? kInstallerName : kPackageName);

  int r = Fetch(strURL, dwAccessType, m_nMaxSize, m_strFilePath, nullptr);
  std::string signature;
  if (r == UPR_OK) {
    r = Fetch(strURL + kSignatureSuffix, dwAccessType, AFX_SIGNATURE_TEXT_LIMIT, CString(), &signature);
    if (r == UPR_DOWNLOAD_FAILED)
      r = m_dwFetchError == ERROR_INTERNET_RESPONSE_TOO_LARGE ? UPR_BAD_SIGNATURE : UPR_NO_SIGNATURE;
  }
  if (r == UPR_OK) {
    // A NUL would end the text early: such a signature is no base64 text at all.
    if (signature.find('\0') != std::string::npos) {
      r = UPR_BAD_SIGNATURE;
    } else {
      switch (m_file.Open(m_strFilePath, signature.c_str(), key, m_nMaxSize)) {
        case SIG_VALID: r = UPR_OK; break;
        case SIG_NO_KEY:
        case SIG_BAD_KEY: r = UPR_NO_KEY; break;
        case SIG_NO_SIGNATURE: r = UPR_NO_SIGNATURE; break;
        case SIG_FILE_ERROR: r = UPR_NO_FOLDER; break;
        default: r = UPR_BAD_SIGNATURE; break;
      }
    }
  }
  if (r == UPR_OK) {
    // A good signature of another kind of file, or of an older or other build, is no update: it
    // would take the program or its channels back, or run a package as a program.
    const AFX_UPDATE_STATEMENT& statement = m_file.GetStatement();
    const int nKind = m_nKind == UPDATE_PROGRAM_INSTALLER ? AFX_UPDATE_INSTALLER : AFX_UPDATE_PACKAGE;
    if (statement.nKind != nKind)
      r = UPR_WRONG_KIND;
    else if (statement.lNumber <= m_lNewerThan)
      r = UPR_NOT_NEWER;
    else if (m_lAnnounced != 0 && statement.lNumber != m_lAnnounced)
      r = UPR_NOT_ANNOUNCED;
  }
  if (r != UPR_OK) Discard();
  return Finish(r);
}

int CUpdatePackage::Run(const std::vector<CString>& args, BOOL bWait, DWORD* pdwExitCode) {
  if (pdwExitCode) *pdwExitCode = (DWORD)-1;
  if (m_nKind != UPDATE_PROGRAM_INSTALLER || !m_file.IsVerified()) return Finish(UPR_NOT_VERIFIED);
  PROCESS_INFORMATION pi = {};
  if (!m_file.CreateProcess(args, m_strFolder, &pi)) {
    // The file no longer holds what was checked: it goes, unrun.
    const BOOL bTampered = GetLastError() == ERROR_ACCESS_DENIED;
    Discard();
    return Finish(bTampered ? UPR_BAD_SIGNATURE : UPR_RUN_FAILED);
  }
  int r = UPR_OK;
  if (bWait) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = (DWORD)-1;
    GetExitCodeProcess(pi.hProcess, &code);
    if (pdwExitCode) *pdwExitCode = code;
    if (code != 0) r = UPR_EXIT_STATUS;
  } else {
    // It goes on after this object (the program ends after starting it): its folder stays.
    m_bKeepFolder = TRUE;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return Finish(r);
}

int CUpdatePackage::Install(CClientDBManager* pManager) {
  if (m_nKind != UPDATE_DATABASE_PACKAGE || !m_file.IsVerified() || !pManager) return Finish(UPR_NOT_VERIFIED);
  const CString target = pManager->GetDatabasePath();
  // Beside the database, so that the last step is a rename within one folder.
  const CString staging = target + kStagingSuffix;
  DeleteDatabaseFiles(staging);
  if (!m_file.WriteCopy(staging)) return FailInstall(UPR_SWAP_FAILED, staging);

  // The user's own rows, read while the database in use is still open.
  std::vector<CarriedRows> carried;
  if (!pManager->OpenDatabase()) return FailInstall(UPR_CARRY_FAILED, staging);
  const long lLocalVersion = pManager->GetTableVersion(DBT_STATION);
  try {
    for (const PackageTable& t : kTables) {
      if (!t.userRows) continue;
      carried.push_back({&t, ReadRows(pManager->m_pDatabase, SelectOf(t, t.userRows), t.nColumns)});
    }
  } catch (CException* e) {
    e->Delete();
    return FailInstall(UPR_CARRY_FAILED, staging);
  }

  {
    CPackageDatabase package;
    try {
      package.Open(staging);
    } catch (CException* e) {
      e->Delete();
      return FailInstall(UPR_NOT_A_DATABASE, staging);
    }
    // The probe: every table and column the program reads, one update interval, and a catalogue
    // newer than the one in use (an old package, however well signed, is no update).
    try {
      for (const PackageTable& t : kTables) ReadRows(&package.m_db, SelectOf(t, "1=0"), t.nColumns);
      const size_t nIntervals = ReadRows(&package.m_db, "SELECT AutoUpdateFreq FROM [UpdateDB]", 1).size();
      CString sql;
      sql.Format("SELECT VersionID FROM [TableVersions] WHERE TableNameID=%d", (int)DBT_STATION);
      const long lVersion = ReadLong(&package.m_db, sql, -1);
      // The catalogue is the one the statement was signed for, and newer than the one in use.
      if (nIntervals != 1 || lVersion <= lLocalVersion || lVersion != m_file.GetStatement().lNumber)
        return FailInstall(UPR_PROBE_FAILED, staging);
    } catch (CException* e) {
      e->Delete();
      return FailInstall(UPR_PROBE_FAILED, staging);
    }
    // The user's rows replace whatever the package has in their place, in one transaction.
    try {
      package.m_workspace.BeginTrans();
      try {
        for (const CarriedRows& c : carried) {
          CString del = CString("DELETE FROM [") + c.table->name + "]";
          if (*c.table->userRows) del += CString(" WHERE ") + c.table->userRows;
          package.m_db.Execute(del, dbFailOnError);
          CString marks;
          for (int i = 0; i < c.table->nColumns; ++i) marks += i ? ", ?" : "?";
          const CString insert =
              CString("INSERT INTO [") + c.table->name + "] (" + c.table->columns + ") VALUES (" + marks + ")";
          for (const std::vector<COleVariant>& row : c.rows) {
            CDaoParameters params;
            for (const COleVariant& v : row) params.Add(v);
            package.m_db.Execute(insert, dbFailOnError, params);
          }
        }
        package.m_workspace.CommitTrans();
      } catch (...) {
        package.m_workspace.Rollback();
        throw;
      }
    } catch (CException* e) {
      e->Delete();
      return FailInstall(UPR_CARRY_FAILED, staging);
    }
    package.Close();
  }
  if (JournalLeft(staging)) return FailInstall(UPR_SWAP_FAILED, staging);

  // A journal left beside the database after closing means another connection still has it:
  // renaming under it would pair the new file with the old file's journal.
  if (!pManager->CloseForReplace() || JournalLeft(target)) {
    pManager->OpenDatabase();
    return FailInstall(UPR_CLOSE_FAILED, staging);
  }
  if (!MoveFileExA(staging, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    pManager->OpenDatabase();
    return FailInstall(UPR_SWAP_FAILED, staging);
  }
  DeleteFileA(target + "-shm");
  const BOOL bReopened = pManager->ReopenAfterReplace();
  Discard();
  return Finish(bReopened ? UPR_OK : UPR_REOPEN_FAILED);
}

int CUpdatePackage::FailInstall(int nResult, const CString& strStaging) {
  DeleteDatabaseFiles(strStaging);
  Discard();
  return Finish(nResult);
}

CString CUpdatePackage::DescribeResult(int nResult) {
  // In the order of UpdatePackageResult.
  static const UINT kTexts[] = {
      IDS_UPDATE_RESULT_OK,            IDS_UPDATE_RESULT_CANCELLED,      IDS_UPDATE_RESULT_NO_FOLDER,
      IDS_UPDATE_RESULT_DOWNLOAD_FAILED, IDS_UPDATE_RESULT_NO_SIGNATURE, IDS_UPDATE_RESULT_BAD_SIGNATURE,
      IDS_UPDATE_RESULT_NO_KEY,        IDS_UPDATE_RESULT_NOT_VERIFIED,   IDS_UPDATE_RESULT_RUN_FAILED,
      IDS_UPDATE_RESULT_EXIT_STATUS,   IDS_UPDATE_RESULT_NOT_A_DATABASE, IDS_UPDATE_RESULT_PROBE_FAILED,
      IDS_UPDATE_RESULT_CLOSE_FAILED,  IDS_UPDATE_RESULT_CARRY_FAILED,   IDS_UPDATE_RESULT_SWAP_FAILED,
      IDS_UPDATE_RESULT_REOPEN_FAILED, IDS_UPDATE_RESULT_UNREACHABLE,    IDS_UPDATE_RESULT_NOT_OFFERED,
      IDS_UPDATE_RESULT_WRONG_KIND,    IDS_UPDATE_RESULT_NOT_NEWER,      IDS_UPDATE_RESULT_NOT_ANNOUNCED,
  };
  static_assert(sizeof kTexts / sizeof kTexts[0] == UPR_RESULT_COUNT, "a text for every result");
  const bool known = nResult >= 0 && nResult < (int)(sizeof kTexts / sizeof kTexts[0]);
  return LoadText(known ? kTexts[nResult] : IDS_UPDATE_RESULT_DOWNLOAD_FAILED);
}
