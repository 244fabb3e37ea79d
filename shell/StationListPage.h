// CStationListPage: the page of the frame's Station tab. Above its station browser sit a genre
// picture, the button that opens the genre selector and a country list; a genre or a country
// loads the browser with that genre's list, and the frame's station search shows its result here.
// On a first run a hint bubble points at the genre button while the page is visible.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "shell/StationListViewer.h"
#include "skin/SkinButton.h"
#include "skin/SkinableDialog.h"
#include "skin/TaskbarNotifier.h"
#include "ui/ComboBox.h"
#include "ui/Static.h"

class CGenreSelDlg;

// The genre IDs 0 to 14 have a picture slot each.
#define GENRE_PICTURE_COUNT 15
// The country ID of "All Countries", never used as a filter.
#define COUNTRY_ID_ALL 256

class CStationListPage : public CSkinableDialog {
  DECLARE_DYNAMIC(CStationListPage)
 public:
  explicit CStationListPage(CWnd* pParent = nullptr);
  ~CStationListPage() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  virtual void FillCountryList();
  virtual void SelectGenre(CString strGenreID);
  virtual void ShowGenreSelector(BOOL bShow);
  virtual void ShowSearchResults(int nMode, CString strStatement, CString strTitle, int nTable, int nPage,
                                 CString strExtra);

  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg LRESULT OnNotifierClicked(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  // The page's own focus handling, which the frame runs while the page is current.
  virtual void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  // Not called by the program.
  void DestroyChildren();

  // The player side's calls, passed on to the browser.
  int UpdateStationStatus(CString strSN, int nStatus);
  int AddToFavourites(int nGroup, CString strSN);
  void RemoveFromFavourites(CString strSN);
  void SetNowPlayingSN(CString strSN);
  void ViewModifyDetails();

  CStationListViewer* GetStationListViewer() { return m_pBrowser; }
  // The bitmap id of a genre's picture; 0 when the genre has none.
  static UINT GetGenrePictureID(const CString& strGenreID);
  // The country ID of an entry of the country list; COUNTRY_ID_ALL for entry 0 or no entry.
  int GetCountryID(int nEntry) const;

  CStationListViewer* m_pBrowser;
  CComboBox m_countryList;
  CString m_strCurrentGenre;
  CGenreSelDlg* m_pGenreSelector;
  CSkinButton m_genreButton;
  BOOL m_bFirstShow;
  CBitmap m_genrePictures[GENRE_PICTURE_COUNT];
  CBitmap m_searchPicture;
  CStatic m_genrePicture;
  CFont m_countryFont;
  CTaskbarNotifier m_hintBubble;
  BOOL m_bHintActive;
  BOOL m_bHintClicked;
  CArray<int, int> m_countryIDs;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Mouse moves do nothing: the page cannot be dragged.
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  void OnOK() override {}
  void OnCancel() override {}
  // The browser and the genre selector; tests put recording ones in their place.
  virtual CStationListViewer* NewBrowser();
  virtual CGenreSelDlg* NewGenreSelector();

 private:
  // Loads the current genre for the chosen country entry.
  BOOL LoadGenreForCountry(const CString& strGenreID);
  void ShowPicture(CBitmap* pPicture);

  DECLARE_MESSAGE_MAP()
};
