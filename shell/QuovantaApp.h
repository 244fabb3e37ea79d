// CQuovantaApp: the program's one application object. It decides whether this process is the
// first instance, hands a second start over to the running one, and creates and destroys the
// hidden main dialog that owns everything else.
#pragma once

#include "core/Afx.h"
#include "foundation/LanguageSupport.h"
#include "shell/AppCommandLineInfo.h"
#include "ui/WinApp.h"

class CMainDialog;

// Messages a second start sends to the running instance's main dialog.
#define WM_ACTIVATE_INSTANCE 8888
#define WM_PLAY_SCHEDULED_TASK (WM_APP + 88)

// The title the running instance is found by, and the name of the single-instance mutex.
inline constexpr char MAIN_DIALOG_TITLE[] = "Quovantero";
inline constexpr char INSTANCE_MUTEX_NAME[] = "Quovanta Mutex";
inline constexpr char REGISTRY_COMPANY_NAME[] = "Tessmark";

class CQuovantaApp : public CWinApp {
 public:
  CQuovantaApp();
  ~CQuovantaApp() override;

  BOOL InitInstance() override;
  int Run() override;
  int ExitInstance() override;
  BOOL CreateMainDialog(int nAttempt);

  void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;
  void HtmlHelp(DWORD_PTR dwData, UINT nCmd = HH_HELP_CONTEXT) override;

  // Makes the main dialog of one attempt; the start-up tests give their own.
  virtual CMainDialog* NewMainDialog(int nAttempt);

  CLanguageSupport m_LanguageSupport;
  CAppCommandLineInfo m_CommandLine;
  CMainDialog* m_pMainDialog;
  long m_lTaskId;
  // A second start whose hand-over did not reach the running instance ends with this code.
  static constexpr int kHandOverFailedCode = 2;
  BOOL m_bHandOverFailed = FALSE;
  // The first instance's hold on the instance name, closed when the instance ends.
  HANDLE m_hInstanceMutex = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()
};

// A copy of the text in a new[] array with its terminator; the caller deletes it.
char* StringToNewCharArray(CString strText);
