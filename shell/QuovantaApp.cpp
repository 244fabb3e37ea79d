#include "shell/QuovantaApp.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "foundation/Constants.h"
#include "foundation/FreeHelpers.h"
#include "foundation/MessageTexts.h"
#include "foundation/ScreenHelpers.h"
#include "media/ControlRegistration.h"
#include "playback/WMPNetworkFix.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "skin/QuovantaMessageDlg.h"
#include "system/DataRoot.h"
#include "system/Mutex.h"
#include "system/Tick.h"
#include "system/Wait.h"
#include "ui/RemoteWindow.h"
#include "ui/Ui.h"

namespace {

constexpr int kMessageBoxWidth = 350;
constexpr int kMessageBoxHeight = 180;
// A second start: how long it looks for the running instance's window, and waits for each answer.
constexpr DWORD kFindRunningMs = 5000;
constexpr DWORD kFindRetryMs = 100;
// A running instance that neither takes a message nor says it is still handling one for this long
// is hung.
constexpr UINT kSilentMs = 60000;

// What stopped a hand-over, for the line on stderr: whether a window was found, and if so whether
// it was gone, stopped or silent, and whether the task itself had reached it (then it was handed
// over and must not be said otherwise).
CString DescribeFailedHandOver(HWND hRunning, long lTaskId, BOOL bTaskSent) {
  CString start;
  start.Format("this start (task id %ld)", lTaskId);
  CRemoteWindow* remote = CRemoteWindow::FromHandle(hRunning);
  if (!hRunning || !remote)
    return start + " was not handed over: no running instance's window was found (it is gone or never made one)";
  CString who;
  who.Format("the running instance (process %d)", (int)remote->GetProcessId());
  const CRemoteWindow::Failure failure = remote->GetLastFailure();
  if (bTaskSent && remote->WasLastTaken()) {
    switch (failure) {
      case CRemoteWindow::failStopped: return start + " reached " + who + ", which was stopped before it had handled it";
      case CRemoteWindow::failSilent: return start + " reached " + who + ", which has not answered since (it hangs)";
      default: return start + " reached " + who + ", which ended before it had handled it";
    }
  }
  switch (failure) {
    case CRemoteWindow::failStopped: return start + " was not handed over: " + who + " is stopped and cannot answer";
    case CRemoteWindow::failSilent: return start + " was not handed over: " + who + " does not answer (it hangs)";
    default: return start + " was not handed over: " + who + " ended before it answered";
  }
}

// A refused data root ends the program before anything is shown; started from a desktop launcher
// the user would see nothing, so the reason also goes into the program's box (which needs no data
// root), centred on the screen as the box of a failed start is.
void ShowRefusedDataRoot(LPCSTR lpszReason) {
  if (!AfxPrepareUiForLastWindow()) return;
  CString text(lpszReason);
  if (!text.IsEmpty()) text.SetAt(0, (char)std::toupper((unsigned char)text[0]));
  int width = 0, height = 0;
  GetScreenResolution(width, height);
  CQuovantaMessageDlg box(nullptr, text + ".", (height - kMessageBoxHeight) / 2, (width - kMessageBoxWidth) / 2, 0);
  box.DoModal();
}

}  // namespace

BEGIN_MESSAGE_MAP(CQuovantaApp, CWinApp)
  ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CQuovantaApp::CQuovantaApp() : CWinApp(nullptr), m_pMainDialog(nullptr), m_lTaskId(-1) {
  AfxSetDataRootRefusalHandler(ShowRefusedDataRoot);
  // A refused data root, or a refused folder in it, ends the program in InitInstance, where its
  // box can be shown; here the process is still being built (the box's resources may not be there
  // yet), so the registry is not touched unless every data folder can be used.
  if (AfxIsDataRootUsable()) {
    CWMPNetworkFix fix;
    fix.CheckOfflineMode();
    fix.Initialize();
  }
  m_pMainDialog = nullptr;
}

CQuovantaApp::~CQuovantaApp() = default;

void CQuovantaApp::WinHelp(DWORD_PTR dwData, UINT nCmd) { CWinApp::WinHelp(dwData, nCmd); }
void CQuovantaApp::HtmlHelp(DWORD_PTR dwData, UINT nCmd) { CWinApp::HtmlHelp(dwData, nCmd); }

BOOL CQuovantaApp::InitInstance() {
  // Ends here with its box and status 3 when the data root or a data folder is refused.
  AfxCheckDataRoot();
  // The library takes the application's name from the program file when none was given.
  if (!m_pszAppName) m_pszAppName = MAIN_DIALOG_TITLE;
  ParseCommandLine(m_CommandLine);
  CString value;
  m_CommandLine.GetParam(SWITCH_TASK_ID, value);
  long id = StringToLong(value);
  // The id travels as a 32-bit number, as it did where the program comes from.
  if (id > INT_MAX) id = INT_MAX;
  if (id < INT_MIN) id = INT_MIN;
  m_lTaskId = id;

  HANDLE mutex = CreateMutexA(nullptr, TRUE, INSTANCE_MUTEX_NAME);
  if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
    WaitForSingleObject(mutex, INFINITE);
    // A running instance that is between its lock and its window is waited for a moment.
    // The limit is on the clock: a look that itself waits counts too.
    const ULONGLONG lookedSince = GetTickCount64();
    HWND running = FindWindowA(nullptr, MAIN_DIALOG_TITLE);
    while (!running && GetTickCount64() - lookedSince < kFindRunningMs) {
      Sleep(kFindRetryMs);
      running = FindWindowA(nullptr, MAIN_DIALOG_TITLE);
    }
    // Both messages are waited for until handled, however long a question of the running
    // instance stays open; only an instance that is gone, stopped or silent ends the wait.
    BOOL delivered = FALSE;
    DWORD_PTR answer = 0;
    if (running) {
      ::SetFocus(running);
      delivered = SendMessageTimeoutA(running, WM_ACTIVATE_INSTANCE, 0, 0, SMTO_ABORTIFHUNG, kSilentMs, &answer) != 0;
    }
    ReleaseMutex(mutex);
    const BOOL bTaskSent = delivered && m_lTaskId >= 0;
    if (bTaskSent)
      delivered = SendMessageTimeoutA(running, WM_PLAY_SCHEDULED_TASK, 0, (LPARAM)m_lTaskId, SMTO_ABORTIFHUNG,
                                      kSilentMs, &answer) != 0;
    CloseHandle(mutex);
    if (!delivered) {
      // Nothing else shows it: this process has no window. The exit status tells it too.
      std::fprintf(stderr, "%s: %s\n", MAIN_DIALOG_TITLE, DescribeFailedHandOver(running, m_lTaskId, bTaskSent).GetString());
      m_bHandOverFailed = TRUE;
    }
    return FALSE;
  }
  // The first instance: the name stays held for the life of the instance.
  if (mutex) ReleaseMutex(mutex);
  m_hInstanceMutex = mutex;
  return TRUE;
}

CMainDialog* CQuovantaApp::NewMainDialog(int nAttempt) { return new CMainDialog(nullptr, m_lTaskId, nAttempt); }

BOOL CQuovantaApp::CreateMainDialog(int nAttempt) {
  SetRegistryKey(REGISTRY_COMPANY_NAME);
  // The layer's media controls are part of the program: registered like an installer does, so
  // the player detection finds them.
  AfxRegisterMediaControls();
  // The saved language (else the user's) takes effect before the first window reads its texts,
  // as the language command's restart notice promises.
  m_LanguageSupport.LoadBestLanguage();
  // An attempt that failed leaves nothing behind that a second start could find.
  if (m_pMainDialog) {
    CMainDialog* old = m_pMainDialog;
    m_pMainDialog = nullptr;
    m_pMainWnd = nullptr;
    if (old->GetSafeHwnd())
      old->DestroyWindow();
    else
      delete old;
  }
  m_pMainDialog = NewMainDialog(nAttempt);
  m_pMainWnd = m_pMainDialog;
  CMainDialog* dialog = m_pMainDialog;
  if (!dialog->Create(IDD_MAIN_DIALOG, nullptr)) {
    // A dialog whose window never came is deleted here; one that was destroyed deleted itself.
    if (m_pMainDialog == dialog && !dialog->GetSafeHwnd()) {
      delete dialog;
      m_pMainDialog = nullptr;
      m_pMainWnd = nullptr;
    }
    return FALSE;
  }
  dialog->MoveWindow(600, 2000, 10, 10);
  return dialog->IsStartupFinished() && dialog->GetFrame() != nullptr;
}

int CQuovantaApp::Run() {
  if (!CreateMainDialog(1) && !CreateMainDialog(5) && !CreateMainDialog(6)) {
    int width = 0, height = 0;
    GetScreenResolution(width, height);
    CQuovantaMessageDlg box(nullptr, MsgLoadingProgramFailed(), (height - kMessageBoxHeight) / 2,
                            (width - kMessageBoxWidth) / 2, 0);
    box.DoModal();
    ExitInstance();
    // No main window is left: the loop ends at once.
    PostQuitMessage(1);
  }
  CWinApp::Run();
  // The exit status is the code the loop ended with (0 after the program's own exit, 1 after a
  // failed start), not ExitInstance's constant 1, which would make every normal end a failure.
  MSG msg;
  return ::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) ? (int)msg.wParam : 1;
}

int CQuovantaApp::ExitInstance() {
  try {
    if (m_pMainDialog && m_pMainDialog->GetSafeHwnd()) m_pMainDialog->DestroyWindow();
    m_pMainDialog = nullptr;
    m_pMainWnd = nullptr;
    if (m_hInstanceMutex) {
      CloseHandle(m_hInstanceMutex);
      m_hInstanceMutex = nullptr;
    }
    CWinApp::ExitInstance();
  } catch (CException* e) {
    e->Delete();
  }
  return m_bHandOverFailed ? kHandOverFailedCode : 1;
}

char* StringToNewCharArray(CString strText) {
  char* copy = new char[strText.GetLength() + 1];
  std::memcpy(copy, strText.GetString(), (size_t)strText.GetLength() + 1);
  return copy;
}
