// A player host for tests whose outside world (the calls every host makes through the main window)
// writes down what it was told, and whose options and screen answer from plain fields.
#pragma once

#include <string>
#include <vector>

#include "playback/PlayTypes.h"

namespace qvtest {

template <class Host>
class CRecordingPlayerHost : public Host {
 public:
  explicit CRecordingPlayerHost(int nKind) : shownKind(nKind) {}

  std::string Log() const {
    std::string all;
    for (const std::string& entry : log) all += (all.empty() ? "" : "; ") + entry;
    return all;
  }

  std::vector<std::string> log;
  time_t now = 1000;
  BOOL screenPlaying = TRUE;
  int hidePointer = 1;
  int alwaysOnTop = 0;
  BOOL pointerOver = TRUE;
  BOOL playerPage = TRUE;
  int shownKind;

 protected:
  void Note(const std::string& s) { log.push_back(s); }
  void EnableDisplayModeButton(BOOL b) override { Note(std::string("display ") + (b ? "on" : "off")); }
  void ResetTransportButtons() override { Note("reset"); }
  void RepaintControlBar() override {}
  void SendControlBarCommand(UINT nID) override { Note("bar " + std::to_string(nID)); }
  void ShowPlayer(int nKind) override { Note("show " + std::to_string(nKind)); }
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
  time_t CurrentTime() override { return now; }
};

}  // namespace qvtest
