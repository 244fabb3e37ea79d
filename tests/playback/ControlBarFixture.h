// The control bar as the program makes it: a real start-up over a channel database whose frame
// holds the real CPlayerControlViewer beside a player screen that plays nothing but answers what
// the test tells it and writes down what it was asked.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/AppSettings.h"
#include "helpers/DataRoot.h"
#include "helpers/RecordingPlaceholders.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "shell/ShellTestSupport.h"
#include "skin/SkinLabel.h"
#include "system/Registry.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "testing/TrayHostSeam.h"

namespace qvtest {

// The player screen of the frame's tests, which writes down what the bar shows on it.
class CAnsweringPlayerScreen : public CRecordingPlayerScreen {
 public:
  // What the screen answers besides the playing kind: the hosts that exist, whether making one
  // works, and what runs inside the making of a Windows Media or RealPlayer host.
  std::set<int> hosts;
  BOOL creationWorks = TRUE;
  std::function<void(int)> insideCreation;
  int volume = 0;
  // What it was asked, one line a call: "stop 1", "play 1 mms://x 0 Name SN 3", "mute 1 1" ...
  std::vector<std::string> calls;

  void ShowPlayer(int nKind) override {
    CRecordingPlayerScreen::ShowPlayer(nKind);
    Note("show " + std::to_string(nKind));
  }
  void ShowLoadingNotice(CString strTitle, CString strText) override {
    CRecordingPlayerScreen::ShowLoadingNotice(strTitle, strText);
    SetShownKind(PLAYER_LOADING);
    Note("notice " + strTitle.str());
  }
  bool Called(const std::string& call) const {
    for (const std::string& c : calls)
      if (c == call) return true;
    return false;
  }
  bool CalledStartingWith(const std::string& prefix) const {
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) return true;
    return false;
  }
  void Note(const std::string& call) { calls.push_back(call); }
};

// The real control bar, whose calls on the player screen reach the answering screen.
class CAnsweringControlBar : public CPlayerControlViewer {
 public:
  using CPlayerControlViewer::CPlayerControlViewer;
  CAnsweringPlayerScreen* Answering() const { return static_cast<CAnsweringPlayerScreen*>(Screen()); }

 protected:
  BOOL IsScreenHostCreated(int nKind) override { return Answering()->hosts.count(nKind) != 0; }
  BOOL CreateScreenHost(int nKind) override {
    CAnsweringPlayerScreen* s = Answering();
    s->Note("create " + std::to_string(nKind));
    if (s->insideCreation) s->insideCreation(nKind);
    if (!s->creationWorks) return FALSE;
    s->hosts.insert(nKind);
    return TRUE;
  }
  void PlayOnScreen(int nKind, CString strURL, int nLocal, CString strName, CString strSN, int nStatus) override {
    Answering()->Note("play " + std::to_string(nKind) + " " + strURL.str() + " " + std::to_string(nLocal) + " " +
                      strName.str() + " " + strSN.str() + " " + std::to_string(nStatus));
    Answering()->playingKind = nKind;
  }
  void StopOnScreen(int nKind) override {
    Answering()->Note("stop " + std::to_string(nKind));
    Answering()->playingKind = -1;
  }
  void ResumeOnScreen(int nKind) override { Answering()->Note("resume " + std::to_string(nKind)); }
  void MuteOnScreen(int nKind, BOOL bMute) override {
    Answering()->Note("mute " + std::to_string(nKind) + " " + std::to_string(bMute));
  }
  void SetScreenVolume(int nKind, int nVolume) override {
    Answering()->Note("volume " + std::to_string(nKind) + " " + std::to_string(nVolume));
    Answering()->volume = nVolume;
  }
  int GetScreenVolume(int nKind) override { return Answering()->volume; }
  void SetScreenFullScreen(int nKind) override { Answering()->Note("full screen " + std::to_string(nKind)); }
  void ToggleScreenFlashFullScreen() override { Answering()->Note("flash full screen"); }
};

// The station browser of the frame's station page, writing down what the bar hands it.
class CRecordingBrowser : public CStationListViewer {
 public:
  using CStationListViewer::CStationListViewer;
  void RemoveFromAllFavourites(CString strSN) override { removed.push_back(strSN.str()); }
  void AddNewChannel() override { ++channelsAdded; }
  void SetNowPlayingSN(CString strSN) override { nowPlaying = strSN.str(); }
  std::vector<std::string> removed;
  int channelsAdded = 0;
  std::string nowPlaying;
};

class CControlBarStationPage : public CRecordingStationPage {
 public:
  CRecordingBrowser* Browser() const { return static_cast<CRecordingBrowser*>(m_pBrowser); }

 protected:
  CStationListViewer* NewBrowser() override { return new CRecordingBrowser(this); }
};

// A frame of recording parts, with the control bar and the answering screen.
class CControlBarFrame : public CRecordingFrame {
 public:
  using CRecordingFrame::CRecordingFrame;
  CPlayerControlViewer* ControlBar() const { return m_pControlBar; }
  CAnsweringPlayerScreen* AnsweringScreen() const { return static_cast<CAnsweringPlayerScreen*>(m_pPlayerScreen); }
  CRecordingBrowser* Browser() const { return static_cast<CControlBarStationPage*>(m_pStationPage)->Browser(); }
  // The commands the frame was given, tab selections among them, in order.
  std::vector<UINT> commands;
  UINT LastTab() const {
    for (auto it = commands.rbegin(); it != commands.rend(); ++it)
      if (*it == IDC_TAB_PLAYER || *it == IDC_TAB_HOME || *it == IDC_TAB_STATION || *it == IDC_TAB_GAME) return *it;
    return 0;
  }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    commands.push_back(LOWORD(wParam));
    return CRecordingFrame::OnCommand(wParam, lParam);
  }
  CPlayerControlViewer* NewControlBar() override { return new CAnsweringControlBar(this); }
  CPlayerScreenViewer* NewPlayerScreen() override { return new CAnsweringPlayerScreen(); }
  CStationListPage* NewStationPage() override { return new CControlBarStationPage(); }
};

class CControlBarMainDialog : public CRecordingMainDialog {
 public:
  using CRecordingMainDialog::CRecordingMainDialog;
  CControlBarFrame* BarFrame() const { return static_cast<CControlBarFrame*>(m_pFrame); }

 protected:
  CTabPagesViewer* NewFrame(int nDisplayMode) override { return new CControlBarFrame(this, nDisplayMode); }
};

class CControlBarApp : public CQuovantaApp {
 public:
  CMainDialog* NewMainDialog(int nAttempt) override {
    last = new CControlBarMainDialog(m_lTaskId, nAttempt);
    return last;
  }
  CControlBarMainDialog* last = nullptr;
};

// The player behind a media control reads as not installed (until the next start registers it).
inline void UnregisterPlayer(int nKind) {
  const BOOL wmp = nKind == PLAYER_WMP;
  HKEY hKey = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                            wmp ? "SOFTWARE\\Microsoft\\Active Setup\\Installed Components\\"
                                  "{6BF52A52-394A-11d3-B153-00C04F79FAA6}"
                                : "SOFTWARE\\RealNetworks\\RealPlayer",
                            0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey, nullptr),
            ERROR_SUCCESS);
  const DWORD no = 0;
  const char failed[] = "failed";
  if (wmp) {
    EXPECT_EQ(RegSetValueExA(hKey, "IsInstalled", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&no), sizeof no),
              ERROR_SUCCESS);
  } else {
    EXPECT_EQ(RegSetValueExA(hKey, "install", 0, REG_SZ, reinterpret_cast<const BYTE*>(failed), sizeof failed),
              ERROR_SUCCESS);
  }
  RegFlushKey(hKey);
  RegCloseKey(hKey);
}

// Stations every test of the bar can play: one per kind, each with an address that passes.
inline std::vector<std::string> PlayableStations() {
  return {
      "INSERT INTO Station (StationSN, StationName, PlayerTypeSN, StreamURL, QualityRank, IsDeleted) "
      "VALUES ('SWMP', 'Media One', 'PT2', 'mms://127.0.0.1/one', 3, 0)",
      "INSERT INTO Station (StationSN, StationName, PlayerTypeSN, StreamURL, QualityRank, IsDeleted) "
      "VALUES ('SREAL', 'Real One', 'PT1', 'rtsp://127.0.0.1/real', 2, 0)",
      "INSERT INTO Station (StationSN, StationName, PlayerTypeSN, StreamURL, QualityRank, IsDeleted) "
      "VALUES ('SFLASH', 'Flash One', 'PT3', 'http://127.0.0.1/movie.swf', 1, 0)",
      "INSERT INTO Station (StationSN, StationName, PlayerTypeSN, StreamURL, QualityRank, IsDeleted) "
      "VALUES ('SHTML', 'Page One', 'PT5', 'http://127.0.0.1/page.html', 1, 0)",
  };
}

// A started program whose control bar is real. Each test chooses the rows and the settings its
// run starts with; whatever the start made ends with the test.
class ControlBarTest : public DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ModalAnswers::Reset();
    app.m_pszAppName = "Quovantero";
    app.m_lTaskId = 0;
  }
  void TearDown() override {
    Stop();
    unsetenv("QUOVANTERO_DB_PASSWORD");
    DataRootTest::TearDown();
  }
  // The program started over the start-up rows, the playable stations and the extra rows, past
  // its first run, with the media controls registered when asked.
  void Start(const std::vector<std::string>& extraRows = {}) {
    std::vector<std::string> rows = PlayableStations();
    rows.insert(rows.end(), extraRows.begin(), extraRows.end());
    MakeStartupDatabase(rows);
    CAppSettings().SetFirstRun(FALSE);
    ASSERT_TRUE(app.CreateMainDialog(1));
    ASSERT_NE(app.last, nullptr);
    frame = app.last->BarFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return app.last->IsFrameVisible() != FALSE; }));
    bar = frame->ControlBar();
    screen = frame->AnsweringScreen();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(screen, nullptr);
    ModalAnswers::Reset();
  }
  void Stop() {
    app.ExitInstance();
    ResetUiState();
    frame = nullptr;
    bar = nullptr;
    screen = nullptr;
  }
  CAppSettings* Settings() const { return app.last->m_pSettings; }
  // How many program boxes were asked so far.
  static int BoxCount() {
    int n = 0;
    for (const ModalQuestion& q : ModalAnswers::Asked())
      if (q.kind == AfxModalDialog && q.className == "CQuovantaMessageDlg") ++n;
    return n;
  }
  void Command(UINT nID) { bar->SendMessage(WM_COMMAND, nID, 0); }
  // The next program boxes, one answer each: OK presses the box's OK button (an upgrade box then
  // opens its download page), anything else closes it. Their texts go to boxTexts.
  void AnswerBoxes(const std::vector<bool>& oks) {
    for (bool ok : oks)
      ModalAnswers::RunWith([this, ok](CWnd* dlg) {
        CWnd* label = dlg->GetDlgItem(IDC_MESSAGE_TEXT);
        boxTexts.push_back(label ? static_cast<CSkinLabel*>(label)->GetLabelText().str() : std::string("?"));
        if (ok) {
          dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_OK, BN_CLICKED), 0);
        } else {
          static_cast<CDialog*>(dlg)->EndDialog(IDCANCEL);
        }
      });
  }
  std::vector<std::string> boxTexts;

  FakeTrayHost tray;
  CControlBarApp app;
  CControlBarFrame* frame = nullptr;
  CPlayerControlViewer* bar = nullptr;
  CAnsweringPlayerScreen* screen = nullptr;
};

}  // namespace qvtest
