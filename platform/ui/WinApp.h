// CWinApp: the application object with its start, message loop and end, and its profile.
#pragma once

#include "core/String.h"
#include "ui/CmdTarget.h"
#include "ui/CommandLineInfo.h"

class CWnd;

// The commands of WinHelp and HtmlHelp the layer tells apart.
#define HELP_CONTEXT 0x0001u
#define HELP_QUIT 0x0002u
#define HELP_FINDER 0x000Bu
#define HH_HELP_CONTEXT 0x000Fu
#define HH_CLOSE_ALL 0x0012u

// The command line as the entry code received it.
extern int __argc;
extern char** __argv;

class CWinApp : public CCmdTarget {
  DECLARE_DYNAMIC(CWinApp)
 public:
  // The one application object registers itself; it is built before the entry code runs, so the
  // constructor touches no window.
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  CWnd* m_pMainWnd = nullptr;
  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  LPCSTR m_pszRegistryKey = nullptr;
  LPCSTR m_pszProfileName = nullptr;
  HINSTANCE m_hInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;

  virtual BOOL InitApplication() { return TRUE; }
  virtual BOOL InitInstance() { return TRUE; }
  // The message loop: runs until WM_QUIT, then returns ExitInstance().
  virtual int Run();
  // Returns the code WM_QUIT carried.
  virtual int ExitInstance();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL OnIdle(LONG lCount) { return FALSE; }
  virtual void DoWaitCursor(int nCode);
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }

  // Walks from the message's window up to its top-level window (or hWndStop) asking each
  // object's PreTranslateMessage.
  static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);

  // The per-user profile under HKEY_CURRENT_USER\Software\<key>\<application name>.
  void SetRegistryKey(LPCSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  LPCSTR GetRegistryKey() const { return m_pszRegistryKey; }
  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);

  void ParseCommandLine(CCommandLineInfo& rCmdInfo);

  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
  HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;
  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadStandardIcon(LPCSTR lpszIconName) const;

  int m_nWaitCursorCount = 0;

 private:
  CString m_strAppName;
  CString m_strRegistryKey;
  CString m_strProfileName;

 public:
  // Help. There is no help engine here: a request for a topic becomes the help question
  // (WM_HELP, the topic as its context id) to the main window, which shows the program's own
  // help; a request to close the help does nothing.
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
  virtual void HtmlHelp(DWORD_PTR dwData, UINT nCmd = HH_HELP_CONTEXT);
  // The standard help command (ID_HELP): the help's contents through WinHelp.
  afx_msg void OnHelp();
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
LPCSTR AfxGetAppName();
// Enables the hosting of embedded controls in dialogs. Nothing to do here: the layer's controls
// (the media and web controls) are plain widgets that any dialog can host.
void AfxEnableControlContainer();

// Work that must run just before the Qt application is made (schemes a web view registers) or
// just after it (a locale a library needs); pieces of the layer register it from static objects.
typedef void (*AFX_APPLICATION_HOOK)();
bool AfxRegisterApplicationHook(AFX_APPLICATION_HOOK fn, BOOL bAfterCreation);
void AfxRunApplicationHooks(BOOL bAfterCreation);

// The entry code: creates the Qt application, runs InitInstance and Run of the application
// object and returns the process's exit code.
int AfxWinMain(int argc, char** argv);

// For a process that must show one last window and then end, wherever it is in its start (also
// before AfxWinMain made the Qt application): makes the Qt application if none exists. FALSE
// when no window can be seen: not the user-interface thread, no display, or an off-screen one.
BOOL AfxPrepareUiForLastWindow();
