// CTabPagesViewer: the window the user sees. A skinned, draggable pop-up owned by the hidden
// main dialog, with three pages selected by tab buttons (player screen, station page, game
// page), the control bar along its bottom, a row of title buttons and the pop-up search box. It
// switches between the normal and the compact layout and runs the program's exit.
#pragma once

#include <vector>

#include "core/Afx.h"
#include "skin/SkinButton.h"
#include "skin/SkinCheckButton.h"
#include "skin/SkinLabel.h"
#include "skin/SkinProgressCtrl.h"
#include "skin/SkinableDialog.h"

class CMainDialog;
class CPlayerControlViewer;
class CPlayerScreenViewer;
class CStationListPage;
class CGameListPage;
class CSearchArea;
class CPopupDlg;

#define DISPLAY_MODE_NONE 202010
#define DISPLAY_MODE_NORMAL 202020
#define DISPLAY_MODE_COMPACT 202030
#define TAB_COMMAND_EXIT 2004

#define WM_SHOW_LOADING_NOTICE (WM_USER + 3)
#define WM_SHOW_PLAYER_TAB (WM_USER + 141)
// Posted by the frame's first paint while the page views are held for it.
#define WM_RELEASE_PAGE_VIEWS (WM_USER + 142)
// Posted by the frame's first paint while the station page's country list waits for it.
#define WM_FILL_COUNTRY_LIST (WM_USER + 143)

// The pages by their current-page number.
#define FRAME_PAGE_NONE 0
#define FRAME_PAGE_PLAYER 1
#define FRAME_PAGE_STATION 2
#define FRAME_PAGE_GAME 3

class CTabPagesViewer : public CSkinableDialog {
 public:
  CTabPagesViewer(CMainDialog* pOwner, int nDisplayMode);
  ~CTabPagesViewer() override;

  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override;
  void SetDisplayMode(int nMode);
  int GetDisplayMode() const { return m_nDisplayMode; }
  void SelectTab(UINT nCommand);
  void SetAlwaysOnTop(BOOL bOn);
  void ShowSearchArea();
  CString GetCurrentPageSelection();
  void Search(CString strText, int nKind);
  // The station search statement for a text; every pattern character of the text matches itself.
  static CString BuildStationSearch(const CString& strText);
  BOOL AddPage(CWnd* pPage, int nPageX, int nPageY, CSkinCheckButton* pTab, int nButtonX, int nButtonY);
  // The page views (and the web engine with them) wait until this frame has been painted on the
  // screen once: the start-up shows the frame first (AfxWebHoldPageViews).
  void HoldPageViewsUntilPainted();
  // Lets them go at once (a failed start-up, the first start-up tick).
  void ReleasePageViews();
  // The station page's country list is filled once this frame has been painted (it reads the
  // station table, which takes a while over a large catalogue), or at the latest by
  // FillPendingCountryList (the first start-up tick).
  void FillCountryListAfterPaint();
  void FillPendingCountryList();
  // While the database is prepared before it can be read (the first start's sort): its line and
  // how far it has come (0 to 100) in the middle of the page area; meanwhile no part of the
  // frame takes input, and the frame itself only its dragging.
  void ShowDatabaseProgress(const CString& strText, int nPercent);
  // Takes the progress away and gives the parts their input back.
  void EndDatabaseProgress();

  // Not called by the program: accessors, the page registry's lookups, both layout passes at
  // once, the search box's scope list, a pop-up page dialog and the players' checks.
  // The two setters store the mode without applying a layout.
  void SetDisplayModeValue(int nMode) { m_nDisplayMode = nMode; }
  void StoreDisplayMode(int nMode) { m_nDisplayMode = nMode; }
  int GetCurrentPage() const { return m_nCurrentPage; }
  void SetCurrentPage(int nPage) { m_nCurrentPage = nPage; }
  CPlayerControlViewer* GetControlBar() const { return m_pControlBar; }
  CStationListPage* GetStationPage() const { return m_pStationPage; }
  BOOL IsPlayerPage() const { return m_bPlayerPage; }
  CWnd* GetPageWindow(int nPage) const;
  CSkinCheckButton* GetTabButton(int nPage) const;
  CPoint GetPagePosition(int nPage) const;
  CPoint GetButtonPosition(int nPage) const;
  void LayoutTabPages();
  void FillSearchScopes();
  // A hidden pop-up page dialog owned by the frame; the caller deletes it. NULL when its window
  // cannot be made.
  CPopupDlg* CreatePopup();
  // Default processing, then an immediate repaint when shown.
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  // The players' installation checks, answered by the settings' detection (the Active Setup
  // "IsInstalled" and "Version" values; RealPlayer's "install" and "version").
  BOOL IsWmpInstalled() const;
  BOOL IsWmpVersionUsable() const;
  BOOL IsRealPlayerInstalled() const;
  BOOL IsRealPlayerVersionUsable() const;

  CMainDialog* m_pOwner;
  int m_nDisplayMode;
  int m_nCurrentPage;
  // Read directly by the media hosts' pointer hiding.
  BOOL m_bPlayerPage;
  // Read by the control bar.
  BOOL m_bCompact;
  CSkinButton m_btnMinimise;
  CSkinButton m_btnExit;
  CSkinButton m_btnMenu;
  CSkinButton m_btnRadioPlayer;
  CSkinButton m_btnPromotion;
  CPlayerControlViewer* m_pControlBar;
  CSkinCheckButton* m_pPlayerTab;
  CSkinCheckButton* m_pHomeButton;
  CPlayerScreenViewer* m_pPlayerScreen;
  CSkinCheckButton* m_pStationTab;
  CStationListPage* m_pStationPage;
  CSkinCheckButton* m_pGameTab;
  CGameListPage* m_pGamePage;
  // 1 after the Station tab, 2 after the Game tab; read by the control bar.
  int m_nLastListPage;
  CSearchArea* m_pSearchArea;
  int m_nPageCount;
  CMap<int, int, CWnd*, CWnd*> m_mapPages;
  CMap<int, int, CPoint, CPoint> m_mapPagePositions;
  CMap<int, int, CSkinCheckButton*, CSkinCheckButton*> m_mapTabButtons;
  CMap<int, int, CPoint, CPoint> m_mapButtonPositions;
  // Set while the page views wait for this frame's first paint.
  BOOL m_bPageViewsHeld = FALSE;
  // Set while the country list waits for it; and once it has been painted.
  BOOL m_bCountriesPending = FALSE;
  BOOL m_bPainted = FALSE;
  // The database's progress while it is shown, and the parts it took the input from.
  CSkinLabel m_progressLabel;
  CSkinProgressCtrl m_progressBar;
  std::vector<HWND> m_inputTaken;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DoDataExchange(CDataExchange* pDX) override {}
  void OnOK() override {}
  void OnCancel() override {}

  // The parts the frame makes; each is created here and its window made by the frame.
  virtual CPlayerControlViewer* NewControlBar();
  virtual CPlayerScreenViewer* NewPlayerScreen();
  virtual CStationListPage* NewStationPage();
  virtual CGameListPage* NewGamePage();
  virtual CSearchArea* NewSearchArea(int nValue);

  void CreateTitleButtons();
  void CreateControlBar();
  void InitTabPages();
  void MoveTabButtons();
  void MovePages();
  // Every tab unchecked and every page hidden but pNext, the page about to be shown.
  void HideAllPages(CWnd* pNext = nullptr);
  void HideTabRow();
  void PlaceTitleButtons(BOOL bCompact);
  BOOL IsPlayerPlaying() const;
  void ShowPlayerTabOrHome(BOOL bPlayerTab);
  void ShowFailure(UINT nTextID);

  void OnPlayerTab();
  void OnListTab(int nPage, CSkinCheckButton* pTab, CWnd* pPage, BOOL bRepaint, int nListPage);
  void OnHome();
  void OnMinimise();
  void OnMenu();
  void OnExit();
  void OnRadioPlayer();
  void OnPromotion();
  // The radio player chosen in the file dialog, or "" when none was chosen.
  CString LocateRadioPlayer();

  afx_msg void OnDestroy();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartupComplete(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg LRESULT OnReleasePageViews(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnFillCountryList(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowLoadingNotice(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowPlayerTab(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// Not used by the program.
class CTabPagesHelper {
 public:
  virtual ~CTabPagesHelper() {}
};
