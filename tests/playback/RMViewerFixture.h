// The RealPlayer host for tests: its outside world writes down what it was told, and its control
// is scripted or, with "real" set, the real one.
#pragma once

#include <string>
#include <vector>

#include "playback/RMViewer.h"
#include "playback/RecordingPlayerHost.h"

namespace qvtest {

// A host whose outside world writes down what it was told, over a scripted control.
class CRecordingRMViewer : public CRecordingPlayerHost<CRMViewer> {
 public:
  CRecordingRMViewer() : CRecordingPlayerHost(PLAYER_REAL) {}
  using CRMViewer::OnPointerTick;
  using CRMViewer::OnWatchTick;
  using CRMViewer::ShowContextMenu;
  void SendTimer(UINT_PTR nID) { OnTimer(nID); }

  // The control reports a new play state.
  void State(long n) {
    playState = n;
    OnStateChange(n);
  }

  long playState = 0;
  BOOL fullScreen = FALSE;
  long errorState = 0;
  BOOL realPlayerWindow = FALSE;
  // Over the real control: its play state, full screen, error indicator and the real download.
  bool real = false;

 protected:
  void HidePlayButton() override { Note("play hidden"); }
  void HideInfoPage() override { Note("info hidden"); }
  BOOL IsScreenPlaying() override { return screenPlaying && m_bPlaying; }
  BOOL RealPlayerWindowExists() override { return realPlayerWindow; }
  CString DownloadStreamPage(const CString& url) override {
    return real ? CRMViewer::DownloadStreamPage(url) : CString();
  }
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
