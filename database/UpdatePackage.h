// CUpdatePackage: one signed download of the live update, the program installer or the database
// package. It is downloaded into a private folder made for this update, checked against its
// signed statement ("<file>.sig" beside it on the server: what the file is and which build or
// version it brings) and the update public key, and then run as a program or installed as the
// channel database. A file that fails is deleted, never run.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"
#include "inet/WinInet.h"
#include "system/Signature.h"

class CClientDBManager;

// What is downloaded: the values are the live update's download kinds.
enum UpdatePackageKind {
  UPDATE_PROGRAM_INSTALLER = 0,
  UPDATE_DATABASE_PACKAGE = 1,
};

// The outcome of each step; UPR_OK only when the step did all it should.
enum UpdatePackageResult {
  UPR_OK = 0,
  UPR_CANCELLED,        // the cancel flag stopped the download
  UPR_NO_FOLDER,        // the private folder could not be made or written
  UPR_DOWNLOAD_FAILED,  // unreachable, a status other than 2xx, cut short, too large or too slow
  UPR_NO_SIGNATURE,     // no signature beside the file
  UPR_BAD_SIGNATURE,    // the signature is malformed or does not confirm the file (tampered)
  UPR_NO_KEY,           // no update public key is set, so nothing can be trusted
  UPR_NOT_VERIFIED,     // run or install asked for a file that was not downloaded and checked
  UPR_RUN_FAILED,       // the installer could not be started
  UPR_EXIT_STATUS,      // the installer ended with a status other than 0
  UPR_NOT_A_DATABASE,   // the package does not open as a channel database with the password
  UPR_PROBE_FAILED,     // it opens but lacks what the program reads, or is not newer
  UPR_CLOSE_FAILED,     // the database in use could not be closed; it stays in use
  UPR_CARRY_FAILED,     // the user's favourites and own channels could not be carried into it
  UPR_SWAP_FAILED,      // the package could not be put in place of the database
  UPR_REOPEN_FAILED,    // the new database was put in place but does not open
  UPR_UNREACHABLE,      // the server could not be reached at all (another access type may)
  UPR_NOT_OFFERED,      // the page announced an update without a usable file path
  UPR_WRONG_KIND,       // the signed statement says the file is another kind of update
  UPR_NOT_NEWER,        // the signed build or version is not newer than the one in use
  UPR_NOT_ANNOUNCED,    // the signed build is not the one the update page announces
  UPR_RESULT_COUNT
};

class CUpdatePackage {
 public:
  explicit CUpdatePackage(int nKind);
  // Removes the private folder with what is in it.
  virtual ~CUpdatePackage();
  CUpdatePackage(const CUpdatePackage&) = delete;
  CUpdatePackage& operator=(const CUpdatePackage&) = delete;

  // Worker thread. Downloads the address and the address + ".sig" into a new private folder
  // under the data root's temp folder, bounded in size and time, and checks the file against
  // its signed statement and the update public key (GetUpdatePublicKey), through the access
  // type given (INTERNET_OPEN_TYPE_...). The statement must name this kind and a number the
  // download accepts (SetAcceptedNumber). On anything but UPR_OK the file is deleted;
  // UPR_UNREACHABLE says that nothing reached the server, so another access type may be tried.
  virtual int Download(CString strURL, DWORD dwAccessType = INTERNET_OPEN_TYPE_PRECONFIG);
  // The build or version the signed statement must give: greater than lNewerThan (the one in
  // use), and equal to lAnnounced unless that is 0. Before it is set, any number above 0.
  void SetAcceptedNumber(long lNewerThan, long lAnnounced);
  // Any thread: makes a running download stop soon (it returns UPR_CANCELLED) and the next one
  // stop at once until ResetCancel.
  void Cancel() { m_bCancel = true; }
  void ResetCancel() { m_bCancel = false; }
  BOOL IsCancelled() const { return m_bCancel; }

  // User-interface thread. Runs the checked installer itself (no shell) from the private folder
  // with the arguments. With bWait it waits for it, *pdwExitCode gets its exit status and an exit
  // status other than 0 is UPR_EXIT_STATUS; without, UPR_OK once it started.
  virtual int Run(const std::vector<CString>& args, BOOL bWait, DWORD* pdwExitCode = nullptr);
  // User-interface thread. Installs the checked database package in place of the manager's
  // database: probes it, carries the user's favourites and own channels into it, has the manager
  // close, swaps the file in with one rename, and reopens (reloading the lookups). On any failure
  // the old database stays in place and open.
  virtual int Install(CClientDBManager* pManager);
  // Deletes the downloaded file and the private folder.
  void Discard();

  int GetKind() const { return m_nKind; }
  // What the verified file's statement says (kind AFX_UPDATE_NONE before a verified download).
  const AFX_UPDATE_STATEMENT& GetStatement() const { return m_file.GetStatement(); }
  BOOL IsVerified() const { return m_file.IsVerified(); }
  // The downloaded file ("update_exe.exe" or "update_dll.exe" in the private folder); empty
  // before a download.
  CString GetFilePath() const { return m_strFilePath; }
  CString GetFolder() const { return m_strFolder; }
  int GetLastResult() const { return m_nLastResult; }
  // A short text for the status line: what went wrong, or that all went well.
  static CString DescribeResult(int nResult);

  // Bounds of a download; the defaults suit the real servers, tests make them small.
  void SetMaxSize(ULONGLONG nBytes) { m_nMaxSize = nBytes; }
  void SetTimeouts(DWORD dwConnectMs, DWORD dwReceiveMs, DWORD dwTotalMs);

  static constexpr ULONGLONG kDefaultMaxSize = 256ull * 1024 * 1024;

 protected:
  int Finish(int nResult);
  // One GET into a file of the private folder, or into pText, bounded by nMaxSize.
  int Fetch(const CString& strURL, DWORD dwAccessType, ULONGLONG nMaxSize, const CString& strFile, std::string* pText);
  // Ends an installation that failed: the staged copy and the download go.
  int FailInstall(int nResult, const CString& strStaging);

  int m_nKind;
  CString m_strFolder;
  CString m_strFilePath;
  CVerifiedFile m_file;
  std::atomic<bool> m_bCancel{false};
  BOOL m_bKeepFolder = FALSE;  // an installer started without waiting still runs from it
  DWORD m_dwFetchError = 0;
  int m_nLastResult = UPR_NOT_VERIFIED;
  long m_lNewerThan = 0;
  long m_lAnnounced = 0;
  ULONGLONG m_nMaxSize = kDefaultMaxSize;
  DWORD m_dwConnectTimeoutMs = 15000;
  DWORD m_dwReceiveTimeoutMs = 30000;
  DWORD m_dwTotalTimeoutMs = 30 * 60 * 1000;
};
