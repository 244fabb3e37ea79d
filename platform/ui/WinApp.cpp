/*
 * Takes the program from its entry to its exit code and holds the application object that the Afx
 * functions reach. AfxWinMain runs the registered hooks before and after it creates the Qt
 * application, then calls InitInstance and Run, which waits in RunModalLoop. Such a loop sleeps
 * until it is woken, so code that changes its condition must call WakeModalLoops afterwards.
 * PostQuitMessage stores the exit code and queues the quit flag, which ends the loops and stays
 * set until ClearQuit.
 */
#include "ui/WinApp.h"

#include "system/AppProfile.h"

#include <QApplication>
#include <QEventLoop>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "core/Exceptions.h"
#include "system/AppProfile.h"
#include "ui/Cursor.h"
#include "ui/MessageBox.h"
#include "ui/WindowImpl.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

int __argc = 0;
char** __argv = nullptr;

namespace {

CWinApp* g_app = nullptr;
std::atomic<bool> g_quit{false};
std::atomic<int> g_quitCode{0};
// Points at loops on RunModalLoop's stack, so each entry is removed before its loop goes out of
// scope.
std::vector<QEventLoop*> g_loops;


}  // namespace

namespace qvui {

bool QuitPending(int* pCode) {
  // Filled even when no quit is pending; ExitInstance relies on this and gets 0 if no code was
  // posted.
  if (pCode) *pCode = g_quitCode.load();
  return g_quit.load();
}

void ClearQuit() {
  g_quit = false;
  g_quitCode = 0;
}

// Every place that can change a loop's condition (EndDialog, a destroyed or detached window,
// WM_QUIT) calls this, so that an idle loop waits for events and wakes for nothing else.
void WakeModalLoops() {
  // The list has no lock, so a call from another thread is queued to the UI thread. Without a Qt
  // application there is nothing to wake.
  if (!IsUiThread()) {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [] { WakeModalLoops(); }, Qt::QueuedConnection);
    return;
  }
  // Wakes the outer loops too: each checks its own condition again in RunModalLoop and goes back
  // to waiting if it still holds.
  for (QEventLoop* l : g_loops) l->exit(0);
}

// Runs a nested loop for as long as keepRunning says; a WM_QUIT ends it. Returns FALSE (0) when
// it ended because of WM_QUIT.
int RunModalLoop(const std::function<bool()>& keepRunning) {
  if (!QCoreApplication::instance()) return 0;
  // Checked before the first wait, so a condition that is already false never blocks.
  while (keepRunning() && !g_quit.load()) {
    QEventLoop loop;
    g_loops.push_back(&loop);
    loop.exec();
    g_loops.erase(std::find(g_loops.begin(), g_loops.end(), &loop));
  }
  return g_quit.load() ? 0 : 1;
}

}  // namespace qvui

void PostQuitMessage(int nExitCode) {
  // The code is stored at once and the flag only when the queued call runs, so of two calls made
  // before that, the later code wins.
  g_quitCode = nExitCode;
  // The quit comes after what was posted before it.
  if (QCoreApplication::instance()) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
          g_quit = true;
          qvui::WakeModalLoops();
        },
        Qt::QueuedConnection);
  } else {
    g_quit = true;
  }
}

// ---- CCommandLineInfo -------------------------------------------------------------------------

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) {
  // The first argument that is not a flag becomes the file to open; flags and further names are
  // ignored here.
  if (!bFlag && m_strFileName.IsEmpty()) {
    m_strFileName = pszParam;
    m_nShellCommand = FileOpen;
  }
}

// ---- CWinApp ----------------------------------------------------------------------------------

CWinApp::CWinApp(LPCSTR lpszAppName) {
  if (lpszAppName) {
    m_strAppName = lpszAppName;
    // Points into m_strAppName, so that string must not change while this pointer is in use.
    m_pszAppName = m_strAppName;
  }
  // The object constructed last becomes the application, and the destructor clears the pointer
  // only if it is still its own.
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() {
  CWinApp* app = AfxGetApp();
  return app ? app->GetMainWnd() : nullptr;
}

LPCSTR AfxGetAppName() {
  CWinApp* app = AfxGetApp();
  return app && app->m_pszAppName ? app->m_pszAppName : "";
}

void AfxEnableControlContainer() {}

int CWinApp::Run() {
  // The condition never turns false, so only a quit ends this loop.
  qvui::RunModalLoop([] { return true; });
  return ExitInstance();
}

int CWinApp::ExitInstance() {
  int code = 0;
  qvui::QuitPending(&code);
  return code;
}

// Offers the message to its target window and then to each parent in turn, until one takes it.
// hWndStop itself is still asked.
BOOL CWinApp::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND h = pMsg->hwnd; h;) {
    CWnd* p = CWnd::FromHandlePermanent(h);
    if (p && p->PreTranslateMessage(pMsg)) return TRUE;
    if (h == hWndStop) break;
    QvWindow* w = qvui::Lookup(h);
    // A window without WS_CHILD ends the walk, so a dialog's messages do not reach its owner.
    if (!w || !(w->style & WS_CHILD)) break;
    h = w->parent;
  }
  return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
  if (!pMsg->hwnd) return FALSE;
  return WalkPreTranslateTree(nullptr, pMsg);
}

void CWinApp::DoWaitCursor(int nCode) { AfxDoWaitCursor(nCode); }

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey) {
  m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
  m_pszRegistryKey = m_strRegistryKey;
  // Taken from the application name as it is now, so a name set later does not reach the profile.
  m_strProfileName = m_pszAppName ? m_pszAppName : "";
  m_pszProfileName = m_strProfileName;
  // The profile lives in the registry, under HKEY_CURRENT_USER\Software\<key>\<application name>.
  AfxSetProfileRegistryKey(m_strRegistryKey, m_strProfileName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  CString s;
  s.LoadString(nIDRegistryKey);
  SetRegistryKey(s);
}

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault) {
  return AfxGetProfileInt(lpszSection, lpszEntry, nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue) {
  return AfxWriteProfileInt(lpszSection, lpszEntry, nValue);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault) {
  return AfxGetProfileString(lpszSection, lpszEntry, lpszDefault);
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue) {
  return AfxWriteProfileString(lpszSection, lpszEntry, lpszValue);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  for (int i = 1; i < __argc; ++i) {
    const char* p = __argv[i];
    // One leading sign is removed: "-x" is passed on as "x" with the flag set, and "--x" as "-x".
    BOOL flag = (p[0] == '-' || p[0] == '/');
    if (flag) ++p;
    rCmdInfo.ParseParam(p, flag, i == __argc - 1);
  }
}

HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource)); }
HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const { return ::LoadCursorA(AfxGetResourceHandle(), lpszResourceName); }
HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
HICON CWinApp::LoadIcon(UINT nIDResource) const { return ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource)); }
HICON CWinApp::LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }

// ---- the entry code ---------------------------------------------------------------------------

namespace {
std::vector<AFX_APPLICATION_HOOK>& Hooks(BOOL after) {
  // Built on first use, so a static initializer in another source file can register a hook
  // whatever the order of initialization.
  static std::vector<AFX_APPLICATION_HOOK> before, afterCreation;
  return after ? afterCreation : before;
}
}  // namespace

bool AfxRegisterApplicationHook(AFX_APPLICATION_HOOK fn, BOOL bAfterCreation) {
  if (!fn) return false;
  Hooks(bAfterCreation).push_back(fn);
  return true;
}

void AfxRunApplicationHooks(BOOL bAfterCreation) {
  for (AFX_APPLICATION_HOOK fn : Hooks(bAfterCreation)) fn();
}

int AfxWinMain(int argc, char** argv) {
  __argc = argc;
  __argv = argv;
  // The application object has to exist by now, as a global constructed before main does.
  CWinApp* app = AfxGetApp();
  if (!app) {
    std::fprintf(stderr, "no application object\n");
    return 1;
  }
  // These hooks run with no Qt application yet, so they can still set what its constructor reads.
  AfxRunApplicationHooks(FALSE);
  QApplication qapp(argc, argv);
  AfxSetMessageBoxHandler(AfxWindowMessageBox);
  AfxRunApplicationHooks(TRUE);
  if (!app->m_pszExeName && argc > 0) app->m_pszExeName = argv[0];
  int code = 0;
  try {
    if (!app->InitApplication() || !app->InitInstance()) {
      // A failed start still destroys a main window that was already created and takes its code
      // from ExitInstance.
      if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
      code = app->ExitInstance();
    } else {
      code = app->Run();
    }
  } catch (CException* e) {
    e->ReportError();
    e->Delete();
    code = 1;
  }
  // Removed while qapp still exists, since qapp is destroyed when this function returns.
  AfxSetMessageBoxHandler(nullptr);
  return code;
}

// Returns TRUE when the calling thread can show a window that a user would see, creating the Qt
// application if there is none.
BOOL AfxPrepareUiForLastWindow() {
  if (QCoreApplication* existing = QCoreApplication::instance()) {
    // Widgets may be used only on the application's own thread.
    if (QThread::currentThread() != existing->thread()) return FALSE;
  } else {
    // On Linux the two ids are equal only in the main thread, where the application must be
    // created.
    if (gettid() != getpid()) return FALSE;
    // Without a display Qt's default platform ends the process; the off-screen one is the
    // fallback here, and nobody would see a window on it.
    if (!std::getenv("QT_QPA_PLATFORM")) {
      if (!std::getenv("DISPLAY")) return FALSE;
      setenv("QT_QPA_PLATFORM", "xcb;offscreen", 0);
    }
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "quovantero";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // kept: the process ends with the window
  }
  const QString platform = QGuiApplication::platformName();
  return platform != "offscreen" && platform != "minimal" ? TRUE : FALSE;
}

namespace {

// Sends the main window the WM_HELP that a help key would, with dwData as the context id; without
// a main window nothing happens.
void AskMainWindowForHelp(DWORD_PTR dwData) {
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->GetSafeHwnd()) return;
  HELPINFO info = {};
  info.cbSize = sizeof info;
  info.iContextType = HELPINFO_WINDOW;
  info.hItemHandle = main->GetSafeHwnd();
  info.dwContextId = dwData;
  ::GetCursorPos(&info.MousePos);
  main->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  // HELP_QUIT asks to close help, so it must not open any.
  if (nCmd != HELP_QUIT) AskMainWindowForHelp(dwData);
}

void CWinApp::HtmlHelp(DWORD_PTR dwData, UINT nCmd) {
  if (nCmd != HH_CLOSE_ALL) AskMainWindowForHelp(dwData);
}

void CWinApp::OnHelp() { WinHelp(0, HELP_FINDER); }
