// Stand-ins for the parts that are still placeholders, which write down what they were asked, and
// the owners that make them: a frame whose parts record, and a tray window whose live update
// dialog records. A test gets them by making the frame or tray window through these owners.
#pragma once

#include <functional>

#include "database/LiveUpdateDlg.h"
#include "helpers/CountingWindow.h"
#include "playback/HTMLViewer.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "shell/GameListPage.h"
#include "shell/SearchArea.h"
#include "shell/StationListPage.h"
#include "shell/TabPagesViewer.h"
#include "shell/TrayIconWnd.h"

namespace qvtest {

class CRecordingHTMLViewer : public CCountingWindow<CHTMLViewer> {
 public:
  void NavigatePage(int nKind, CString strText, CString strName) override {
    pageKind = nKind;
    pageText = strText;
    pageName = strName;
  }
  int pageKind = 0;
  CString pageText;
  CString pageName;
};

class CRecordingControlBar : public CPlayerControlViewer {
 public:
  void StopMedia() override {
    ++stops;
    if (onStop) onStop();
  }
  BOOL PlayStation(CString strStationSN) override {
    lastPlayed = strStationSN;
    return FALSE;
  }
  void SetCompactMode(BOOL bCompact) override { compact = bCompact; }
  void ShowAlwaysOnTopButtons(BOOL bOnTop) override { alwaysOnTopShown = bOnTop; }

  int stops = 0;
  // Runs inside StopMedia, so a test can see the state playback is stopped in.
  std::function<void()> onStop;
  CString lastPlayed;
  BOOL compact = FALSE;
  BOOL alwaysOnTopShown = -1;  // -1 until the bar is told
};

class CRecordingPlayerScreen : public CCountingWindow<CPlayerScreenViewer> {
 public:
  void ShowPlayer(int nKind) override {
    CPlayerScreenViewer::ShowPlayer(nKind);
    infoPageShown = FALSE;
  }
  void ShowInfoPage() override { infoPageShown = TRUE; }
  void ShowLoadingNotice(CString strTitle, CString strName) override {
    noticeTitle = strTitle;
    noticeName = strName;
  }
  BOOL IsAnyPlaying() const override { return playingKind != -1; }
  BOOL IsPlaying(int nKind) const override { return playingKind != -1 && playingKind == nKind; }
  BOOL HasMedia(int nKind) const override { return hasMedia; }
  void SetCompactMode(BOOL bCompact) override { compact = bCompact; }
  CRecordingHTMLViewer* HTMLViewer() const { return static_cast<CRecordingHTMLViewer*>(m_pHTMLViewer); }

  // What the test makes the screen answer: the kind that plays (-1 nothing), and whether the
  // host of that kind can be shown.
  int playingKind = -1;
  BOOL hasMedia = TRUE;
  // What it was told.
  CString noticeTitle;
  CString noticeName;
  BOOL infoPageShown = FALSE;
  BOOL compact = FALSE;

 protected:
  CHTMLViewer* NewHTMLViewer() override { return new CRecordingHTMLViewer(); }
  // The frame's tests see the frame's own calls only: this screen reaches back neither into the
  // frame nor into its control bar.
  CTabPagesViewer* GetFrame() const override { return nullptr; }
};

class CRecordingStationPage : public CStationListPage {
 public:
  void ShowSearchResults(int nMode, CString strStatement, CString strTitle, int nTable, int nPage,
                         CString strExtra) override {
    resultMode = nMode;
    resultStatement = strStatement;
    resultTitle = strTitle;
  }
  void OnSetFocus(CWnd* pOldWnd) override {
    ++focusHandled;
    CStationListPage::OnSetFocus(pOldWnd);
  }
  int resultMode = 0;
  CString resultStatement;
  CString resultTitle;
  int focusHandled = 0;
};

class CRecordingSearchArea : public CSearchArea {
 public:
  using CSearchArea::CSearchArea;
  void FillSearchScopes() override { ++scopesFilled; }
  int scopesFilled = 0;
};

// A frame made of the recording parts.
class CRecordingFrame : public CTabPagesViewer {
 public:
  using CTabPagesViewer::CTabPagesViewer;
  CRecordingControlBar* Bar() const { return static_cast<CRecordingControlBar*>(m_pControlBar); }
  CRecordingPlayerScreen* Screen() const { return static_cast<CRecordingPlayerScreen*>(m_pPlayerScreen); }
  CRecordingStationPage* StationPage() const { return static_cast<CRecordingStationPage*>(m_pStationPage); }
  CRecordingSearchArea* SearchArea() const { return static_cast<CRecordingSearchArea*>(m_pSearchArea); }

 protected:
  CPlayerControlViewer* NewControlBar() override { return new CRecordingControlBar(); }
  CPlayerScreenViewer* NewPlayerScreen() override { return new CRecordingPlayerScreen(); }
  CStationListPage* NewStationPage() override { return new CRecordingStationPage(); }
  CSearchArea* NewSearchArea(int nValue) override { return new CRecordingSearchArea(this, nValue); }
};

// The recording parts of a frame made as a CRecordingFrame.
inline CRecordingFrame* RecordingFrame(CTabPagesViewer* pFrame) { return static_cast<CRecordingFrame*>(pFrame); }

// A tray window whose live update dialog counts its openings and keeps the parent of the last.
class CRecordingTrayIconWnd : public CTrayIconWnd {
 public:
  using CTrayIconWnd::CTrayIconWnd;
  int liveUpdatesOpened = 0;
  CWnd* liveUpdateParent = nullptr;

 protected:
  class CRecordingLiveUpdateDlg : public CLiveUpdateDlg {
   public:
    CRecordingLiveUpdateDlg(CRecordingTrayIconWnd* pTray, CWnd* pParent) : CLiveUpdateDlg(pParent), m_pTray(pTray) {}
    INT_PTR DoModal() override {
      ++m_pTray->liveUpdatesOpened;
      m_pTray->liveUpdateParent = m_pParent;
      return IDCANCEL;
    }

   private:
    CRecordingTrayIconWnd* m_pTray;
  };
  CLiveUpdateDlg* NewLiveUpdateDlg(CWnd* pParent) override { return new CRecordingLiveUpdateDlg(this, pParent); }
};

}  // namespace qvtest
