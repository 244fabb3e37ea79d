// CStationDetailDlg: the modal channel editor. It adds a channel of the user's own ("USSN" and
// five digits) or shows and changes the details of a listed one, in a compact form (the required
// fields) or an expanded one. It validates the input field by field, one message per failure,
// and writes the Station row; the browser that made it does not reload its lists.
#pragma once

#include <functional>
#include <vector>

#include "core/Afx.h"
#include "skin/SkinButton.h"
#include "skin/SkinLabel.h"
#include "skin/SkinableDialog.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"

class CClientDBManager;
class CStationRecordset;
class CTabPagesViewer;

// The editor's own commands.
#define IDC_DETAIL_MINI 8080
#define IDC_DETAIL_MAX 8090

// The user SN the editor gives a new channel.
#define USER_SN_PREFIX "USSN"

class CStationDetailDlg : public CSkinableDialog {
  DECLARE_DYNAMIC(CStationDetailDlg)
 public:
  // The frame and the label are kept but not used; the list mode and category value preselect
  // the lists of a new channel.
  CStationDetailDlg(CWnd* pParent, CTabPagesViewer* pFrame, CString strSN, int nListMode, CString strCategoryValue,
                    CString strListLabel);
  ~CStationDetailDlg() override;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The OK button: checks the values in order, asks, saves; the dialog stays open on a failure.
  void Validate();
  // Writes the Station row: a new one with a fresh user SN, or the edited one.
  BOOL SaveStation();
  // TRUE when a value differs from the one loaded.
  BOOL IsModified();
  // The prefix and the number, padded with "0" to five digits (never cut).
  static CString MakeUserSN(CString strPrefix, int nNumber);
  void OnCloseButton();
  void ShowCompact();
  void ShowExpanded();

  // The one-field getters.
  CString GetStationSN() const { return m_strSN; }
  CString GetStationName() const { return m_strStationName; }
  CString GetStreamURL() const { return m_strStreamURL; }

  // The address forms the editor stores: mms, mmst, http, https, rtsp, or a local file.
  static BOOL IsStreamURLFormat(const CString& strURL);
  // A stream address whose file extension belongs to RealPlayer (.ra, .rm, .rmvb).
  static BOOL IsRealMediaURL(const CString& strURL);
  // The number a free user SN gets. The probe says whether a number's SN is taken; it returns
  // FALSE for free, TRUE for taken, and -1 when it could not look (the search then fails: -1).
  static int FindFreeUserNumber(const std::function<int(int)>& probe);

  CString m_strSN;
  BOOL m_bNew;
  int m_nListMode;
  CString m_strCategoryValue;
  CString m_strListLabel;
  CTabPagesViewer* m_pFrame;

  // The values exchanged with the controls, and the ones loaded at initialisation.
  CString m_strStationName, m_strLoadedStationName;
  CString m_strWebURL, m_strLoadedWebURL;
  CString m_strStreamURL, m_strLoadedStreamURL;
  CString m_strState, m_strLoadedState;
  CString m_strCity, m_strLoadedCity;
  CString m_strComments, m_strLoadedComments;
  CString m_strBandwidth, m_strLoadedBandwidth;
  int m_nGenre = 0, m_nLoadedGenre = 0;
  int m_nStationType = 0, m_nLoadedStationType = 0;
  int m_nPlayerType = 0, m_nLoadedPlayerType = 0;
  int m_nStatus = 0, m_nLoadedStatus = 0;
  int m_nCountry = 0, m_nLoadedCountry = 0;
  int m_nLanguage = 0, m_nLoadedLanguage = 0;

  CComboBox m_genreList;
  CComboBox m_stationTypeList;
  CComboBox m_playerTypeList;
  CComboBox m_countryList;
  CComboBox m_languageList;
  CComboBox m_statusList;

  CEdit m_nameEdit;
  CEdit m_webEdit;
  CEdit m_streamEdit;
  CEdit m_cityEdit;
  CEdit m_stateEdit;
  CEdit m_commentsEdit;
  CEdit m_bandwidthEdit;

  CSkinLabel m_genreCaption;
  CSkinLabel m_stationTypeCaption;
  CSkinLabel m_statusCaption;
  CSkinLabel m_nameCaption;
  CSkinLabel m_webCaption;
  CSkinLabel m_streamCaption;
  CSkinLabel m_playerTypeCaption;
  CSkinLabel m_bandwidthCaption;
  CSkinLabel m_requiredCaption;
  CSkinLabel m_stateCaption;
  CSkinLabel m_cityCaption;
  CSkinLabel m_countryCaption;
  CSkinLabel m_languageCaption;
  CSkinLabel m_commentsCaption;

  CSkinButton m_maxButton;
  CSkinButton m_miniButton;
  CSkinButton m_okButton;
  CSkinButton m_closeButton;
  CSkinButton m_titleCloseButton;
  CSkinButton m_dividerStrip;

  BOOL m_bConfirmed;
  RECT m_rcWindow;
  // The loaded station's player type when the list does not offer it; it has an entry of its own.
  BOOL m_bKeepsPlayerType;
  CString m_strKeptPlayerType;

 protected:
  void ShowForm(BOOL bExpanded);
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);

  // The database manager of the running program, or NULL.
  virtual CClientDBManager* GetDBManager();
  // A question or a failure in the program's message box over this dialog; TRUE for OK.
  virtual BOOL ShowMessage(const CString& strText);

  // The steps of the initialisation: the lists and their defaults, a new channel's preselection
  // by the browser's list, an existing channel's row (FALSE when it cannot be read), the copies.
  void LoadLists();
  void Preselect();
  BOOL LoadStation();
  void KeepLoadedValues();
  // The message of the first check the values fail, or "".
  CString CheckValues();
  // The code behind the chosen player type, or "" when none is chosen.
  CString GetPlayerTypeCode();
  // Chooses the loaded station's player type, adding an entry for one the list does not offer.
  void KeepPlayerType(const CString& strCode);
  BOOL IsKeptPlayerTypeChosen() const;
  void WriteValues(CStationRecordset& station);

  // The lookup entry behind each position of the lists (an index into the manager's array).
  std::vector<int> m_genreEntries, m_stationTypeEntries, m_playerTypeEntries, m_countryEntries, m_languageEntries;

  DECLARE_MESSAGE_MAP()
};
