// CGenreSelDlg: the station page's genre pop-up: ten picture buttons, one per genre. A click loads
// that genre into the station page; any click, or losing activation, closes the pop-up.
#pragma once

#include "core/Afx.h"
#include "skin/SkinButton.h"
#include "skin/SkinableDialog.h"

class CStationListPage;

// A genre button's command is this base plus its genre ID.
#define GENRE_COMMAND_BASE 8000
#define GENRE_BUTTON_COUNT 10

class CGenreSelDlg : public CSkinableDialog {
  DECLARE_DYNAMIC(CGenreSelDlg)
 public:
  explicit CGenreSelDlg(CWnd* pParent);
  ~CGenreSelDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void CreateGenreButtons();

  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

  CSkinButton m_genreButtons[GENRE_BUTTON_COUNT];

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Mouse moves do nothing: the pop-up cannot be dragged.
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  void OnOK() override {}
  void OnCancel() override {}
  // The frame's station page, which the pop-up serves.
  virtual CStationListPage* GetStationPage();

  DECLARE_MESSAGE_MAP()
};
