#include "database/ChannelDatabase.h"

#include <atomic>
#include <thread>

#include "foundation/Constants.h"
#include "foundation/FreeHelpers.h"
#include "foundation/RegistryKey.h"
#include "resource.h"
#include "ui/MessageBox.h"
#include "ui/ProgressCtrl.h"
#include "ui/SystemMetrics.h"
#include "ui/WinApp.h"
#include "ui/Static.h"
#include "system/SpecialFolders.h"
#include "system/Tick.h"

namespace {

const char kDatabaseFileName[] = "Quovantero.dll";
const char kDatabasePathValue[] = "DB Path";
const char kErrorIntro[] = "Please inform us of the error message below. \n\n";
const char kNotADatabase[] =
    "The channel database \"%s\" cannot be opened: the file is empty, damaged or not a channel database.";

// Joins a folder and a file name with one separator between them.
CString PathAppend(const CString& folder, LPCSTR name) {
  CString out(folder);
  if (!out.IsEmpty() && out[out.GetLength() - 1] != '/' && out[out.GetLength() - 1] != '\\') out += '/';
  return out + name;
}

CString ConnectText() { return CString(";PWD=") + GetDatabasePassword(); }


// The standard system box with no owner.
void ShowErrorNotification(const CString& text) {
  MessageBoxA(NULL, text, "Error Notification", MB_OK | MB_ICONERROR);
}

}  // namespace

CString CChannelDatabase::SortProgressText() {
  CString text;
  if (!text.LoadString(IDS_PREPARING_DATABASE))
    text = "Preparing the channel database for this version of the program (once only)...";
  return text;
}

CChannelDatabase::CChannelDatabase() {
  m_pWorkspace = new CDaoWorkspace();
  m_strPath = kDatabaseFileName;
  CRegistryKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, PRODUCT_KEY, KEY_QUERY_VALUE)) return;
  CString folder;
  if (key.QueryStringValue(folder, kDatabasePathValue) && !folder.IsEmpty()) {
    m_strPath = folder + "\\" + kDatabaseFileName;
  } else {
    char common[MAX_PATH] = {0};
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common)))
      m_strPath = PathAppend(common, kDatabaseFileName);
    else
      m_strPath = GetModuleFolder() + kDatabaseFileName;
  }
  key.Close();
}

CChannelDatabase::~CChannelDatabase() {
  try {
    if (m_pWorkspace && m_pWorkspace->IsOpen()) m_pWorkspace->Close();
    delete m_pWorkspace;
    m_pWorkspace = nullptr;
    if (IsOpen()) Close();
  } catch (CException* e) {
    e->Delete();
  }
}

void CChannelDatabase::StartOpening() {
  if (!IsOpen()) OpenAhead(m_strPath, FALSE, ConnectText());
}

// A file whose indexes were sorted in another text order is sorted again at its first open,
// which takes seconds for a large catalogue: on a worker, while the progress view (or a small
// window) shows how far it has come and the user-interface thread goes on handling its events.
// An exit asked meanwhile stops it; the file keeps its old order until the next start.
void CChannelDatabase::SortOnWorkerShowingProgress(const IndexSortWork& work) {
  std::atomic<int> percent{0};
  std::atomic<bool> done{false}, stop{false};
  std::thread worker([&percent, &done, &stop, &work] {
    work([&percent, &stop](int p) {
      percent = p;
      return !stop;
    });
    done = true;
  });
  CWnd window;
  CStatic text;
  CProgressCtrl bar;
  const SortProgressView view = m_progressView;
  if (!view) {
    const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    if (window.CreateEx(0, nullptr, AfxGetAppName(), WS_POPUP | WS_CAPTION | WS_BORDER, (cx - 420) / 2,
                        (cy - 110) / 2, 420, 110, nullptr, nullptr)) {
      text.Create(SortProgressText(), WS_CHILD | WS_VISIBLE, CRect(16, 14, 404, 48), &window);
      bar.Create(WS_CHILD | WS_VISIBLE, CRect(16, 56, 404, 76), &window, 1);
      bar.SetRange(0, 100);
      window.ShowWindow(SW_SHOW);
      window.UpdateWindow();
    }
  }
  int shown = -1;
  for (;;) {
    // The last figure is shown too, once the worker is done.
    const bool last = done;
    if (percent != shown) {
      shown = percent;
      if (view) view(shown);
      else if (bar.GetSafeHwnd()) bar.SetPos(shown);
    }
    if (last) break;
    MSG msg;
    if (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == WM_QUIT) stop = true;
    ::Sleep(30);
  }
  worker.join();
  if (window.GetSafeHwnd()) window.DestroyWindow();
}

BOOL CChannelDatabase::EnsureOpen() {
  if (IsOpen()) return TRUE;
  try {
    SetIndexSortRunner([this](const IndexSortWork& work) { SortOnWorkerShowingProgress(work); });
    Open(m_strPath, FALSE, FALSE, ConnectText());
    // The layer never ends the engine on its own at exit; the manager's destructor does.
    m_bRefusalShown = FALSE;
    IndexSearchedText();
    return TRUE;
  } catch (CDaoException* e) {
    long code = e->m_pErrorInfo ? e->m_pErrorInfo->m_lErrorCode : 0;
    e->Delete();
    // A file that is there but is no channel database (empty, cut off, garbage, or made with
    // another password, which the engine cannot tell apart): said once, though every later call
    // meets it again.
    if ((code == AFX_DAO_ERROR_UNRECOGNIZED_FORMAT || code == AFX_DAO_ERROR_BAD_PASSWORD) && !m_bRefusalShown) {
      m_bRefusalShown = TRUE;
      CString text;
      text.Format(kNotADatabase, m_strPath.GetString());
      ShowErrorNotification(text);
    }
    return FALSE;
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

// The station search looks for a text in every name and comment: the folded texts are kept in
// memory with the genre and the deleted flag it also filters on, so it need not read the whole
// table, nor the rows it finds beyond the page shown. Without them (a file without the table) the search
// reads the table, with the same result. They are read in the background from the start, so that
// the first search need not read them either.
void CChannelDatabase::IndexSearchedText() {
  try {
    IndexFoldedText("Station", {"StationName", "UserComments"}, {"GenreID", "IsDeleted"});
    ReadFoldedTextAhead();
  } catch (CException* e) {
    e->Delete();
  }
}

BOOL CChannelDatabase::OpenRecordset(CDaoRecordset* pSet, CString strSQL) {
  if (!pSet || strSQL.IsEmpty()) return FALSE;
  try {
    if (pSet->IsOpen()) pSet->Close();
    pSet->Open(dbOpenDynaset, strSQL, 0);
    return TRUE;
  } catch (CDaoException* e) {
    ReportDaoError(e);
    e->Delete();
    return FALSE;
  }
}

BOOL CChannelDatabase::OpenTable(CDaoRecordset* pSet, CString strTableName) {
  return OpenRecordset(pSet, "SELECT * FROM [" + strTableName + "]");
}

BOOL CChannelDatabase::CloseDatabase() {
  if (!IsOpen()) return TRUE;
  try {
    if (m_pWorkspace && m_pWorkspace->IsOpen()) m_pWorkspace->Close();
    Close();
    return TRUE;
  } catch (CDaoException* e) {
    ReportDaoError(e);
    e->Delete();
    return FALSE;
  }
}

void CChannelDatabase::ReportDaoError(CDaoException* e) {
  CString description;
  if (e && e->m_pErrorInfo) description = e->m_pErrorInfo->m_strDescription;
  if (description.IsEmpty()) description = "An unknown database engine error occurred.";
  if (description.CompareNoCase(m_strLastError) == 0) return;
  m_strLastError = description;
  ShowErrorNotification(kErrorIntro + description);
}
