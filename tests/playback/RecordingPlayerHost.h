// A player host for tests whose outside world (the calls every host makes through the main window)
// writes down what it was told, and whose options and screen answer from plain fields.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "helpers/HttpTestServer.h"
#include "playback/PlayTypes.h"
#include "testing/ModalAnswers.h"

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
  void ViewModifyDetails(CString sn) override { Note("details " + std::string(sn.GetString())); }
  int ReportChannelUnavailable(CString sn, CString name) override {
    Note(std::string("report ") + sn.GetString() + " " + name.GetString());
    return 1;
  }
  int GetAlwaysOnTopOption() override { return alwaysOnTop; }
  int GetHidePointerOption() override { return hidePointer; }
  time_t CurrentTime() override { return now; }
};

// Plays addresses of a server that takes the connection and then says nothing (HTTP at the
// path given, and mmst): each play must end in the failure routine's report within half a
// minute, with the notice left on the screen.
template <class Host>
void ExpectSilentServersFail(Host& host, const std::string& httpPath, std::function<void(const std::string&)> play) {
  HttpTestServer silent;
  silent.SetDefault(HttpResponse::Stalled());
  const std::string port = std::to_string(silent.Port());
  auto count = [&](const std::string& entry) {
    int n = 0;
    for (const std::string& e : host.log) n += e == entry;
    return n;
  };
  for (const std::string& url : {"http://127.0.0.1:" + port + httpPath, "mmst://127.0.0.1:" + port + "/live"}) {
    SCOPED_TRACE(url);
    host.log.clear();
    auto start = std::chrono::steady_clock::now();
    play(url);
    ASSERT_TRUE(PumpUntil([&] { return count("report SN1 Chan") > 0; }, 30000)) << host.Log();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(count("show -1"), 0);
  }
}

}  // namespace qvtest
