// CPlayerScreenViewer: the "Now Playing" page of the frame. It owns the player hosts and the info
// page, shows one of them at a time, and offers one interface keyed by the player kind through
// which the control bar, the frame and the hosts start, stop, mute and size the current player.
// It also owns the system mixer object that mute and volume go through.
#pragma once

#include "core/Afx.h"
#include "foundation/VolumeControl.h"
#include "playback/HTMLViewer.h"
#include "playback/PlayTypes.h"
#include "skin/SkinLabel.h"
#include "skin/SkinableDialog.h"

class CWMPViewer;
class CRMViewer;
class CQTViewer;
class CFlashViewer;
class CInfoPage;
class CTabPagesViewer;
class CAppSettings;

class CPlayerScreenViewer : public CSkinableDialog {
  DECLARE_DYNAMIC(CPlayerScreenViewer)

 public:
  CPlayerScreenViewer(CWnd* pParent = nullptr);
  ~CPlayerScreenViewer() override;

  BOOL MoveViewer(int x, int y, int cx, int cy);
  BOOL IsHostCreated(int nKind) const;
  BOOL CreateHTMLHost();
  BOOL CreateWMPHost();
  BOOL CreateRealHost();
  BOOL CreateFlashHost();
  BOOL CreateQTHost();
  void SetShownKind(int nKind) { m_nShownKind = nKind; }
  int GetShownKind() const { return m_nShownKind; }

  void Play(int nIndex, int nKind, CString strURL, int nLocal, CString strName, CString strSN, int nStatus);
  void StopMedia(int nKind);
  void PlayMedia(int nKind);
  virtual BOOL IsPlaying(int nKind) const;
  virtual BOOL IsAnyPlaying() const;
  // Whether the host of the kind has something to show.
  virtual BOOL HasMedia(int nKind) const;
  void SetMute(int nKind, BOOL bMute);
  void SetVolume(int nKind, int nVolume);
  int GetVolume(int nKind) const;
  BOOL SetFullScreen(int nKind, BOOL bOn);
  void ToggleFlashFullScreen(BOOL bOn);
  virtual void SetCompactMode(BOOL bCompact);
  virtual void ShowPlayer(int nKind);
  virtual void ShowInfoPage();
  // The flag is handed over with the title and the text; the info page has no use for it.
  virtual void ShowLoadingNotice(CString strTitle, CString strText);
  void ShowLoadingNotice(CString strTitle, CString strText, int nFlag) { ShowLoadingNotice(strTitle, strText); }
  // While held, a home page asked for is not shown, only chosen: a play request's stop goes home
  // just before the request's loading notice covers it.
  void HoldHomePage(BOOL bHold) { m_bHomeHeld = bHold; }
  void SetStatusText(CString strText);
  virtual void NavigateHTML(int nKind, CString strURL, CString strParameter = "");

  // Creation retries: nothing calls them.
  BOOL RetryCreateWMPHost();
  BOOL RetryCreateRealHost();
  BOOL RecreateWMPHost();
  BOOL RetryRecreateWMPHost();

  // The master line's mute as it was when the page started (-1 when it could not be read); put
  // back when the page goes, so quitting while muted does not leave the machine silent.
  int GetStartMasterMute() const { return m_nStartMasterMute; }

  CHTMLViewer* m_pHTMLViewer = nullptr;
  CWMPViewer* m_pWMPViewer = nullptr;
  CRMViewer* m_pRMViewer = nullptr;
  CQTViewer* m_pQTViewer = nullptr;
  CFlashViewer* m_pFlashViewer = nullptr;
  CInfoPage* m_pInfoPage = nullptr;
  int m_nWMPRetries = 0;
  int m_nWMPRetryState = 0;
  int m_nRealRetries = 0;
  int m_nRealRetryState = 0;
  int m_nShownKind = 0;
  CVolumeControl m_volumeControl;
  BOOL m_bWMPCreated = FALSE;
  BOOL m_bRealCreated = FALSE;
  BOOL m_bHTMLCreated = FALSE;
  BOOL m_bFlashCreated = FALSE;
  BOOL m_bQTCreated = FALSE;
  CSkinLabel m_statusLabel;

 protected:
  // The creators of the hosts and the info page, so that tests can put recording ones in.
  virtual CHTMLViewer* NewHTMLViewer();
  virtual CWMPViewer* NewWMPViewer();
  virtual CRMViewer* NewRMViewer();
  virtual CFlashViewer* NewFlashViewer();
  virtual CInfoPage* NewInfoPage();
  // The frame the page sits in (its parent), or NULL when it sits elsewhere.
  virtual CTabPagesViewer* GetFrame() const;
  // What the page asks of the frame: the control bar's current kind, and the home page's tab.
  virtual void SetBarKind(int nKind);
  virtual void SelectHomeTab();

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnMouseMove(UINT nFlags, CPoint point) {}
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSetFocus(CWnd* pOldWnd);

  int m_nStartMasterMute = -1;
  BOOL m_bMuteChanged = FALSE;
  BOOL m_bHomeHeld = FALSE;

 private:
  // Hides every host but pNext, the one about to be shown, and a full-screen Flash host, which
  // is a window of its own.
  void HideHosts(CWnd* pNext = nullptr);
  BOOL IsFlashFullScreen() const;
  CAppSettings* GetSettings() const;
  DECLARE_MESSAGE_MAP()
};
