// CGameListPage: the page of the frame's Game tab: a header picture over a station browser that
// lists the game channels the first time the page is shown.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "shell/StationListViewer.h"
#include "skin/SkinableDialog.h"
#include "ui/Static.h"

// The genre of the game channels.
#define GAME_GENRE_ID "12"

class CGameListPage : public CSkinableDialog {
  DECLARE_DYNAMIC(CGameListPage)
 public:
  explicit CGameListPage(CWnd* pParent = nullptr);
  ~CGameListPage() override;

  BOOL OnInitDialog() override;
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);

  CStationListViewer* GetStationListViewer() { return m_pBrowser; }

  CStationListViewer* m_pBrowser;
  BOOL m_bFirstShow;
  CStatic m_header;
  CBitmap m_headerBitmap;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Mouse moves and presses do nothing: the page cannot be dragged.
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  void OnOK() override {}
  void OnCancel() override {}
  virtual CStationListViewer* NewBrowser();

  DECLARE_MESSAGE_MAP()
};
