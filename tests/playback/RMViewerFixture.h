// The RealPlayer host for tests: its outside world writes down what it was told, and its control
// is scripted or, with "real" set, the real one.
#pragma once

#include <string>
#include <vector>

#include "playback/RMViewer.h"

namespace qvtest {

// A host whose outside world writes down what it was told, over a scripted control.
class CRecordingRMViewer : public CRMViewer {
 public:
  using CRMViewer::OnPointerTick;
  using CRMViewer::OnWatchTick;
  using CRMViewer::ShowContextMenu;
  void SendTimer(UINT_PTR nID) { OnTimer(nID); }

  std::string Log() const {
    std::string all;
    for (const std::string& entry : log) all += (all.empty() ? "" : "; ") + entry;
    return all;
  }
  // The control reports a new play state.
  void State(long n) {
    playState = n;
    OnStateChange(n);
  }

  std::vector<std::string> log;
  long playState = 0;
  BOOL fullScreen = FALSE;
  long errorState = 0;
  BOOL realPlayerWindow = FALSE;
  time_t now = 1000;
  BOOL screenPlaying = TRUE;
  int hidePointer = 1;
  int alwaysOnTop = 0;
  BOOL pointerOver = TRUE;
  BOOL playerPage = TRUE;
  int shownKind = PLAYER_REAL;
  // Over the real control: its play state, full screen, error indicator and the real download.
  bool real = false;

 protected:
  void Note(const std::string& s) { log.push_back(s); }
  void EnableDisplayModeButton(BOOL b) override { Note(std::string("display ") + (b ? "on" : "off")); }
  void HidePlayButton() override { Note("play hidden"); }
  void ResetTransportButtons() override { Note("reset"); }
  void RepaintControlBar() override {}
  void SendControlBarCommand(UINT nID) override { Note("bar " + std::to_string(nID)); }
  void ShowPlayer(int nKind) override { Note("show " + std::to_string(nKind)); }
  void HideInfoPage() override { Note("info hidden"); }
  BOOL IsScreenPlaying() override { return screenPlaying && m_bPlaying; }
  int GetShownKind() override { return shownKind; }
  void SetAlwaysOnTop(BOOL b) override { Note(std::string("on top ") + (b ? "on" : "off")); }
  BOOL IsPlayerPage() override { return playerPage; }
  int UpdateStationStatus(CString sn, int n) override {
    Note(std::string("status ") + sn.GetString() + " " + std::to_string(n));
    return 1;
  }
  void ViewModifyDetails() override { Note("details"); }
  int ReportChannelUnavailable(CString sn, CString name) override {
    Note(std::string("report ") + sn.GetString() + " " + name.GetString());
    return 1;
  }
  int GetAlwaysOnTopOption() override { return alwaysOnTop; }
  int GetHidePointerOption() override { return hidePointer; }
  BOOL RealPlayerWindowExists() override { return realPlayerWindow; }
  CString DownloadStreamPage(const CString& url) override {
    return real ? CRMViewer::DownloadStreamPage(url) : CString();
  }
  time_t CurrentTime() override { return now; }
  long GetPlayState() override { return real ? CRMViewer::GetPlayState() : playState; }
  BOOL GetFullScreenState() override { return real ? CRMViewer::GetFullScreenState() : fullScreen; }
  long GetErrorState() override { return real ? CRMViewer::GetErrorState() : errorState; }
  BOOL IsPointerOverPicture() override { return real ? CRMViewer::IsPointerOverPicture() : pointerOver; }
};

inline STATIONPLAYREC Station(int nStatus = 0) {
  STATIONPLAYREC rec;
  rec.strURL = "rtsp://127.0.0.1:1/live";
  rec.strName = "Chan";
  rec.strSN = "SN1";
  rec.nStatus = nStatus;
  return rec;
}

}  // namespace qvtest
