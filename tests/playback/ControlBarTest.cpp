// The control bar of a started program: its buttons in both layouts, each command, the Play
// button's choice of station, the favourites menu over a channel database, the display-mode
// menu, and the volume from the slider and its poll.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "playback/ControlBarFixture.h"
#include "resource.h"
#include "shell/SearchArea.h"
#include "shell/TabPagesViewer.h"
#include "testing/BenchAnchors.h"
#include "testing/ShellSeam.h"
#include "ui/Menu.h"
#include "ui/SliderCtrl.h"

namespace {

using qvtest::ModalAnswers;

// Adds to the started program a start that gets past the media control checks and small helpers
// that read a control's place and state. Helpers that touch the bar or the settings need
// StartPassing first, because both come out of Start.
class ControlBarCommandsTest : public qvtest::ControlBarTest {
 protected:
  // Start fills in bar and creates the settings, so the three calls after it cannot move ahead of
  // it. Stations then play in these tests without a program box coming up first.
  void StartPassing(const std::vector<std::string>& rows = {}) {
    Start(rows);
    bar->SetWmpControlSteps(CONTROL_STEPS_CREATED);
    bar->SetRmControlSteps(CONTROL_STEPS_CREATED);
    Settings()->SetValueFourteen(0);
  }
  // Gives the top left corner of a control in the bar's client coordinates, by way of the screen.
  // It works for hidden windows too, so the unseen half of a button pair can be checked as well.
  CPoint At(CWnd& wnd) const {
    CRect rc;
    wnd.GetWindowRect(&rc);
    bar->ScreenToClient(&rc);
    return rc.TopLeft();
  }
  // A control without a window reads as not visible. IsWindowVisible also wants every parent
  // shown, which holds because Start pumps until the frame is visible.
  static bool Visible(CWnd& wnd) { return wnd.GetSafeHwnd() && wnd.IsWindowVisible(); }
  static bool Enabled(CWnd& wnd) { return wnd.GetSafeHwnd() && wnd.IsWindowEnabled(); }
};

TEST_F(ControlBarCommandsTest, TheButtonsStandWhereEachLayoutPutsThem) {
  StartPassing();
  // Play and Stop share one place, as do the mute pair and the always-on-top pair, since one of
  // each pair is shown at a time. Where x is -1 the y is not looked at.
  struct Place {
    const char* what;
    CSkinButton* button;
    CPoint normal;
    CPoint compact;  // x -1: hidden in the compact layout
  } places[] = {
      {"add channel", &bar->m_btnAddChannel, {408, 7}, {-1, 7}},
      {"favourites", &bar->m_btnFavourites, {458, 7}, {230, 7}},
      {"display mode", &bar->m_btnDisplayMode, {358, 7}, {185, 7}},
      {"play", &bar->m_btnPlay, {308, 7}, {140, 7}},
      {"stop", &bar->m_btnStop, {308, 7}, {140, 7}},
      {"mute", &bar->m_btnMute, {658, 7}, {320, 7}},
      {"unmute", &bar->m_btnUnmute, {658, 7}, {320, 7}},
      {"search", &bar->m_btnSearch, {608, 7}, {608, 7}},
      {"live update", &bar->m_btnLiveUpdate, {558, 7}, {558, 7}},
      {"always on top", &bar->m_btnAlwaysOnTop, {508, 7}, {275, 7}},
      {"always on top, pressed", &bar->m_btnAlwaysOnTopPressed, {508, 7}, {275, 7}},
      {"logo", &bar->m_btnLogo, {6, 4}, {6, 4}},
  };
  // At rest: one of each pair shown, Stop and the display mode disabled.
  EXPECT_TRUE(Visible(bar->m_btnPlay) && Enabled(bar->m_btnPlay));
  // Stop has to be both hidden and disabled; either one left on fails the line.
  EXPECT_FALSE(Visible(bar->m_btnStop) || Enabled(bar->m_btnStop));
  EXPECT_FALSE(Enabled(bar->m_btnDisplayMode));
  EXPECT_TRUE(Visible(bar->m_btnMute));
  EXPECT_FALSE(Visible(bar->m_btnUnmute));
  EXPECT_TRUE(Visible(bar->m_btnAlwaysOnTop));
  EXPECT_FALSE(Visible(bar->m_btnAlwaysOnTopPressed));
  EXPECT_EQ(bar->GetCurrentPlayerKind(), 0);
  // The third pass goes back to normal, so what the compact layout moved or hid must return to its
  // first place.
  for (BOOL compact : {FALSE, TRUE, FALSE}) {
    SCOPED_TRACE(compact ? "compact" : "normal");
    bar->SetCompactMode(compact);
    CRect rc;
    bar->GetWindowRect(&rc);
    frame->ScreenToClient(&rc);
    // The bar's rectangle in the frame's client area: 480 by 35 when compact (484 - 4, 419 - 384)
    // and 991 by 35 when normal (995 - 4, 590 - 555).
    EXPECT_EQ(rc, compact ? CRect(4, 384, 484, 419) : CRect(4, 555, 995, 590));
    for (const Place& p : places) {
      SCOPED_TRACE(p.what);
      const CPoint want = compact ? p.compact : p.normal;
      if (want.x < 0) {
        EXPECT_FALSE(Visible(*p.button));
        continue;
      }
      // Checked for the hidden half of a pair too, so a later swap from Play to Stop needs no
      // move.
      EXPECT_EQ(At(*p.button), want);
      CRect size;
      p.button->GetWindowRect(&size);
      // The logo is left out because it does not share the 40 by 27 size of the other buttons.
      if (p.button != &bar->m_btnLogo) {
        EXPECT_EQ(size.Size(), CSize(40, 27));
      }
    }
    // The slider begins where the mute button ends: 658 + 40 = 698 in the normal layout, 320 + 40
    // = 360 in the compact one.
    EXPECT_EQ(At(bar->m_sliderVolume), CPoint(compact ? 360 : 698, 7));
    if (!compact) {
      EXPECT_TRUE(Visible(bar->m_btnAddChannel));
    }
  }
}

// One run serves all the cases, so their order matters: unmute needs the mute before it, and the
// mute and stop cases need the station started at the top. The Banner row supplies the address
// that the logo opens at the end.
TEST_F(ControlBarCommandsTest, EachButtonReachesItsPart) {
  StartPassing({"INSERT INTO Banner VALUES ('BT000', 2, 'http://127.0.0.1/home', 'Home', -1, -1)"});
  // PlayStation answers FALSE when the start goes through. SWMP plays as kind 1, which is why the
  // calls below read "mute 1 1" and "stop 1".
  ASSERT_FALSE(bar->PlayStation("SWMP"));
  struct Case {
    const char* what;
    UINT command;
    std::function<void()> check;
  } cases[] = {
      {"always on top", IDC_CTRL_ALWAYS_ON_TOP,
       [&] {
         EXPECT_FALSE(Visible(bar->m_btnAlwaysOnTop));
         EXPECT_TRUE(Visible(bar->m_btnAlwaysOnTopPressed));
         EXPECT_EQ(Settings()->valueThirteen, 1);
       }},
      {"not on top", IDC_CTRL_ALWAYS_ON_TOP_PRESSED,
       [&] {
         EXPECT_TRUE(Visible(bar->m_btnAlwaysOnTop));
         EXPECT_FALSE(Visible(bar->m_btnAlwaysOnTopPressed));
         EXPECT_EQ(Settings()->valueThirteen, 0);
       }},
      {"mute", IDC_CTRL_MUTE,
       [&] {
         // The first number is the player kind, the second the mute flag: "mute 1 1" silences kind
         // 1 and "mute 1 0" brings its sound back.
         EXPECT_TRUE(screen->Called("mute 1 1"));
         EXPECT_TRUE(bar->IsMuted());
         EXPECT_TRUE(Visible(bar->m_btnUnmute) && Enabled(bar->m_btnUnmute));
         EXPECT_FALSE(Visible(bar->m_btnMute) || Enabled(bar->m_btnMute));
       }},
      {"unmute", IDC_CTRL_UNMUTE,
       [&] {
         EXPECT_TRUE(screen->Called("mute 1 0"));
         EXPECT_FALSE(bar->IsMuted());
         EXPECT_FALSE(Visible(bar->m_btnUnmute) || Enabled(bar->m_btnUnmute));
         EXPECT_TRUE(Visible(bar->m_btnMute) && Enabled(bar->m_btnMute));
       }},
      {"add channel", IDC_CTRL_ADD_CHANNEL, [&] { EXPECT_EQ(frame->Browser()->channelsAdded, 1); }},
      {"live update", IDC_CTRL_LIVE_UPDATE, [&] { EXPECT_EQ(app.last->Tray()->liveUpdatesOpened, 1); }},
      {"stop", IDC_CTRL_STOP,
       [&] {
         EXPECT_TRUE(screen->Called("stop 1"));
         EXPECT_TRUE(bar->IsPlayButtonVisible() && bar->IsPlayButtonEnabled());
         EXPECT_FALSE(bar->IsStopButtonVisible() || bar->IsStopButtonEnabled());
         EXPECT_TRUE(bar->IsFavouritesButtonEnabled());
         // Stopping also sends the frame back to the home tab, seen here as the last tab command
         // it was given.
         EXPECT_EQ(frame->LastTab(), (UINT)IDC_TAB_HOME);
         EXPECT_EQ(bar->GetLastSN(), "SWMP") << "the last station stays for the Play button";
       }},
      {"search", IDC_CTRL_SEARCH,
       [&] {
         EXPECT_EQ(frame->LastTab(), (UINT)IDC_TAB_STATION);
         EXPECT_TRUE(frame->m_pSearchArea->IsWindowVisible());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both records are emptied before the command, so a check sees what its own command caused and
    // nothing left from the case before.
    screen->calls.clear();
    frame->commands.clear();
    Command(c.command);
    c.check();
  }

  // The logo opens the link target of the home page.
  qvtest::ShellRecorder shell;
  // The recorder has to exist before the command is sent, or the opened address would not be found
  // in it.
  Command(IDC_CTRL_LOGO);
  ASSERT_EQ(shell.Opened().size(), 1u);
  EXPECT_EQ(shell.Opened()[0], "http://127.0.0.1/home");

  // The stop message nothing sends stops too.
  ASSERT_FALSE(bar->PlayStation("SREAL"));
  // Cleared after the start, so that a stop recorded while SREAL was starting cannot satisfy the
  // check below.
  screen->calls.clear();
  EXPECT_EQ(bar->SendMessage(WM_CONTROL_STOP, 0, 0), 0);
  EXPECT_TRUE(screen->Called("stop 2"));
  // Covers the whole test: none of the commands above may have brought up a program box.
  EXPECT_EQ(BoxCount(), 0);
}

// Search moves to the station tab from list pages 0 and 1 but stays put on 2, the game page. The
// search area has to appear in each case.
TEST_F(ControlBarCommandsTest, TheSearchButtonKeepsTheGamePageWhenItWasTheLastListPage) {
  StartPassing();
  for (int lastListPage : {0, 1, 2}) {
    SCOPED_TRACE(lastListPage);
    frame->m_nLastListPage = lastListPage;
    frame->commands.clear();
    Command(IDC_CTRL_SEARCH);
    // LastTab gives 0 when no tab command was recorded, so 0 here means that the frame was left on
    // its page.
    EXPECT_EQ(frame->LastTab(), lastListPage == 2 ? 0u : (UINT)IDC_TAB_STATION);
    EXPECT_TRUE(frame->m_pSearchArea->IsWindowVisible());
    // Hidden again so that the next pass proves its own command showed the area.
    frame->m_pSearchArea->ShowWindow(SW_HIDE);
  }
}

// The order of choice is a station still playing, then the selection, then the last station
// played. With none of these a message asks for a channel. Each case runs in a program of its own,
// because the last station outlives a stop.
TEST_F(ControlBarCommandsTest, PlayResumesThePlayingStationElsePlaysTheSelectionOrTheLastOne) {
  StartPassing();
  struct Case {
    const char* what;
    const char* last;       // played before, or ""
    bool stillPlaying;      // and still playing
    BOOL shownAlready;      // and its host already shown
    const char* selection;  // on the station page, or ""
    const char* expected;   // the call the screen gets, or "" for the message
  } cases[] = {
      {"nothing to play", "", false, FALSE, "", ""},
      {"the selection", "", false, FALSE, "SREAL", "play 2 rtsp://127.0.0.1/real 0 Real One SREAL 2"},
      {"the last station after a stop", "SWMP", false, FALSE, "", "play 1 mms://127.0.0.1/one 0 Media One SWMP 3"},
      {"the selection before the last one", "SWMP", false, FALSE, "SHTML",
       "play 3 http://127.0.0.1/page.html 0 Page One SHTML 1"},
      {"a paused station", "SWMP", true, FALSE, "SREAL", "resume 1"},
      {"a paused station already shown", "SWMP", true, TRUE, "", "resume 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.last) {
      ASSERT_FALSE(bar->PlayStation(c.last));
      // The stop sets the screen's playing kind to -1 while the bar keeps the last station's SN,
      // which is the state that lets Play start that station again.
      if (!c.stillPlaying) Command(IDC_CTRL_STOP);
      // Set after the stop so that the table's value holds when Play is pressed. The home kind
      // stands for a host that is not in front.
      screen->SetShownKind(c.shownAlready ? bar->GetCurrentPlayerKind() : PLAYER_HOME);
    }
    // A selection goes with list page 1, so the page and the current SN are set as a pair.
    frame->m_nLastListPage = *c.selection ? 1 : 0;
    frame->m_pStationPage->GetStationListViewer()->m_strCurrentSN = c.selection;
    screen->calls.clear();
    boxTexts.clear();
    // Queued before the command because the box opens and closes inside it; an answer given
    // afterwards would come too late.
    if (!*c.expected) AnswerBoxes({true});
    Command(IDC_CTRL_PLAY);
    if (*c.expected) {
      // The expected line reads kind, address, local flag, name, SN and status. For SREAL that is
      // kind 2, although its row says PT1, and the closing 2 equals the row's QualityRank. The PT
      // number is therefore not the kind.
      EXPECT_TRUE(screen->Called(c.expected));
      EXPECT_EQ(BoxCount(), 0);
    } else {
      ASSERT_EQ(boxTexts.size(), 1u);
      EXPECT_EQ(boxTexts[0], "No channel was selected! Please select a channel.");
      EXPECT_FALSE(screen->CalledStartingWith("play"));
    }
    if (c.stillPlaying) {
      // Resuming brings the host to the front only when another one is shown: "show 1" is expected
      // with the home kind in front and must be missing when kind 1 is already there.
      EXPECT_EQ(screen->Called("show 1"), !c.shownAlready);
    }
    Command(IDC_CTRL_STOP);
    ModalAnswers::Reset();
    // A new program for the next case, with no last station. After the last case it leaves a fresh
    // one for TearDown to stop.
    Stop();
    StartPassing();
  }
}

// The favourites menu over favourite links: each live linked station is a submenu of its own.
TEST_F(ControlBarCommandsTest, TheFavouritesMenuListsTheLinkedStationsThatAreNotDeleted) {
  // The doubled quote is SQL's way of writing one, so the stored SN is SQ'1 and the bar must cope
  // with a quote inside an SN. SDEL carries -1 in IsDeleted and must stay out of the menu.
  const std::vector<std::string> stations = {
      "INSERT INTO Station (StationSN, StationName, PlayerTypeSN, StreamURL, QualityRank, IsDeleted) "
      "VALUES ('SQ''1', 'Quote One', 'PT2', 'mms://127.0.0.1/quote', 2, 0)",
      "INSERT INTO Station (StationSN, StationName, PlayerTypeSN, StreamURL, QualityRank, IsDeleted) "
      "VALUES ('SDEL', 'Gone One', 'PT2', 'mms://127.0.0.1/gone', 2, -1)",
  };
  // The SN is pasted into the statement as it comes, so a caller must pass quotes already doubled,
  // as in SQ''1.
  auto links = [](std::vector<std::string> sns) {
    std::vector<std::string> rows;
    for (const std::string& sn : sns) rows.push_back("INSERT INTO MyFavourLink (FavourSN, StationSN) VALUES (1, '" + sn + "')");
    return rows;
  };
  // Holds the SNs as stored, with a single quote, because they are compared with what the bar
  // reports. SDEL has no entry since it should not be reachable from the menu.
  const std::map<std::string, std::string> snOfName = {
      {"Media One", "SWMP"}, {"Real One", "SREAL"}, {"Page One", "SHTML"}, {"Quote One", "SQ'1"}};
  // The station at place i of the menu, counted from 0, has command 2i + 3 to watch and 2i + 4 to
  // remove. The deleted station takes no place, so 7 and 8 both belong to Page One (i = 2) and 10
  // removes Quote One (i = 3).
  struct Case {
    const char* what;
    std::vector<std::string> linked;
    size_t shown;  // stations in the menu
    int choice;    // the command chosen (0: none)
  } cases[] = {
      {"no links", {}, 0, 0},
      {"only a deleted station", {"SDEL"}, 0, 0},
      {"watch the third", {"SWMP", "SREAL", "SDEL", "SHTML", "SQ''1"}, 4, 7},
      {"remove the third", {"SWMP", "SREAL", "SDEL", "SHTML", "SQ''1"}, 4, 8},
      {"watch the first", {"SWMP", "SREAL", "SDEL", "SHTML", "SQ''1"}, 4, 3},
      {"remove the last", {"SWMP", "SREAL", "SDEL", "SHTML", "SQ''1"}, 4, 10},
      {"nothing chosen", {"SWMP", "SREAL"}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> rows = stations;
    for (const std::string& r : links(c.linked)) rows.push_back(r);
    StartPassing(rows);
    // The answer must be waiting before the command, since the menu is asked for and answered
    // inside it.
    ModalAnswers::Answer(c.choice);
    Command(IDC_CTRL_FAVOURITES);
    ASSERT_EQ(ModalAnswers::Asked().size(), 1u);
    const auto& items = ModalAnswers::Asked()[0].items;
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0].strText, "Favorites Menu");
    EXPECT_TRUE(items[0].nFlags & (MF_DISABLED | MF_GRAYED));
    EXPECT_TRUE(items[1].nFlags & MF_SEPARATOR);
    std::vector<std::string> names;
    std::vector<UINT> ids;
    // The recorded menu is flat, with the depth in nLevel: level 0 is a station's submenu, level 1
    // its two entries. The scan begins at 2 to pass the title and the separator.
    for (size_t i = 2; i < items.size(); ++i) {
      if (items[i].nLevel == 0) names.push_back(items[i].strText.str());
      if (items[i].nLevel == 1) ids.push_back(items[i].nID);
    }
    // The hint appears only when there are no links at all. With a link to nothing but a deleted
    // station the menu holds just the title and separator, so the other branch expects zero names.
    if (c.linked.empty()) {
      ASSERT_EQ(names.size(), 1u);
      EXPECT_EQ(names[0], "No favorites found. Please right-click on a station to add.");
      EXPECT_TRUE(items[2].nFlags & (MF_DISABLED | MF_GRAYED));
    } else {
      ASSERT_EQ(names.size(), c.shown);
      std::vector<UINT> want;
      for (UINT i = 0; i < c.shown; ++i) {
        want.push_back(2 * i + 3);
        want.push_back(2 * i + 4);
      }
      // Four stations must give 3 to 10 without a gap, in menu order.
      EXPECT_EQ(ids, want);
      for (size_t i = 2; i < items.size(); ++i) {
        if (items[i].nLevel == 1) {
          EXPECT_EQ(items[i].strText, items[i].nID % 2 ? "Watch Now!" : "Remove from favorites");
        }
      }
      for (const std::string& n : names) {
        EXPECT_NE(n, "Gone One");
      }
    }
    // The division drops the remainder, so both commands of a station lead to the same place: (7 -
    // 3) / 2 and (8 - 3) / 2 are both 2. The name comes from the menu itself, so the check follows
    // the order in which it was shown.
    const std::string target = c.choice ? snOfName.at(names.at((size_t)(c.choice - 3) / 2)) : "";
    const bool watch = c.choice % 2 == 1;
    // Zero means that nothing was chosen and is even, so it is tested apart from the odd watch
    // commands.
    EXPECT_EQ(screen->CalledStartingWith("play"), c.choice != 0 && watch);
    if (c.choice && watch) {
      EXPECT_EQ(bar->GetLastSN().str(), target);
    }
    // The whole list is compared: a removal hands over exactly one SN, while watching or choosing
    // nothing hands over none.
    EXPECT_EQ(frame->Browser()->removed,
              c.choice && !watch ? std::vector<std::string>{target} : std::vector<std::string>{});
    Stop();
  }
}

// The mini display is offered only when a Windows Media or RealPlayer host is both playing and
// shown. Full screen goes by the bar's kind and not by what is shown: with media playing behind a
// page, choice 1 still gives "full screen 1".
TEST_F(ControlBarCommandsTest, TheDisplayModeMenuOffersWhatTheShownHostCanDo) {
  StartPassing();
  struct Case {
    const char* what;
    BOOL compact;
    int shown;    // the kind the screen shows
    int playing;  // the kind that plays (-1: none)
    int current;  // the bar's kind
    bool mini;    // "Mini Display" enabled
    int choice;
    const char* call;  // what the screen or the frame gets, or ""
    int mode;          // the frame's display mode afterwards (0: unchanged)
  } cases[] = {
      {"media playing, shown", FALSE, PLAYER_WMP, PLAYER_WMP, PLAYER_WMP, true, 3, "", DISPLAY_MODE_COMPACT},
      {"real playing, shown", FALSE, PLAYER_REAL, PLAYER_REAL, PLAYER_REAL, true, 1, "full screen 2", 0},
      {"media shown, not playing", FALSE, PLAYER_WMP, -1, PLAYER_WMP, false, 0, "", 0},
      {"flash playing", FALSE, PLAYER_FLASH, PLAYER_FLASH, PLAYER_FLASH, false, 1, "flash full screen", 0},
      {"page playing", FALSE, PLAYER_HTML, PLAYER_HTML, PLAYER_HTML, false, 1, "", 0},
      {"nothing playing", FALSE, PLAYER_HOME, -1, 0, false, 0, "", 0},
      {"media playing, the page shown", FALSE, PLAYER_HTML, PLAYER_WMP, PLAYER_WMP, false, 1, "full screen 1", 0},
      {"compact", TRUE, PLAYER_WMP, PLAYER_WMP, PLAYER_WMP, false, 2, "", DISPLAY_MODE_NORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set for each case because a choice may change the mode: the first one leaves the frame
    // compact and the second needs it normal.
    frame->SetDisplayMode(c.compact ? DISPLAY_MODE_COMPACT : DISPLAY_MODE_NORMAL);
    const int modeBefore = frame->GetDisplayMode();
    screen->SetShownKind(c.shown);
    screen->playingKind = c.playing;
    // The shown, playing and current kinds are set by hand, which allows mixtures such as a page
    // shown over playing media without starting a station.
    bar->SetCurrentPlayerKind(c.current);
    screen->calls.clear();
    ModalAnswers::Reset();
    ModalAnswers::Answer(c.choice);
    // The command goes straight to the bar and not through the button, so the menu is also asked
    // for in the rows where nothing plays.
    Command(IDC_CTRL_DISPLAY_MODE);
    ASSERT_EQ(ModalAnswers::Asked().size(), 1u);
    const auto& items = ModalAnswers::Asked()[0].items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].strText, "Please select a display mode");
    EXPECT_TRUE(items[0].nFlags & MF_GRAYED);
    EXPECT_TRUE(items[1].nFlags & MF_SEPARATOR);
    EXPECT_EQ(items[2].strText, "Full Screen Theatre");
    EXPECT_EQ(items[2].nID, 1u);
    if (c.compact) {
      EXPECT_EQ(items[3].strText, "Normal View");
      EXPECT_EQ(items[3].nID, 2u);
    } else {
      EXPECT_EQ(items[3].strText, "Mini Display");
      EXPECT_EQ(items[3].nID, 3u);
      EXPECT_EQ((items[3].nFlags & MF_GRAYED) == 0, c.mini);
    }
    if (*c.call) {
      EXPECT_TRUE(screen->Called(c.call));
    } else {
      // Also covers the page row: choice 1 there asks for full screen, yet the screen must get
      // neither kind of full screen call.
      EXPECT_FALSE(screen->CalledStartingWith("full screen") || screen->CalledStartingWith("flash full screen"));
    }
    EXPECT_EQ(frame->GetDisplayMode(), c.mode ? c.mode : modeBefore);
  }
}

TEST_F(ControlBarCommandsTest, TheSliderSetsTheVolumeAndDraggingItUnmutes) {
  StartPassing();
  ASSERT_FALSE(bar->PlayStation("SWMP"));
  EXPECT_EQ(bar->m_sliderVolume.GetRangeMin(), 0);
  EXPECT_EQ(bar->m_sliderVolume.GetRangeMax(), 100);
  EXPECT_EQ(bar->m_sliderVolume.GetPos(), 50);
  EXPECT_EQ(bar->m_lblVolume.GetLabelText(), "50");
  EXPECT_TRUE(screen->Called("volume 1 50")) << "a start gives the slider's volume";

  // The poll passes on a position that changed, once.
  bar->m_sliderVolume.SetPos(30);
  // Cleared before the two ticks, which are sent by hand. The first finds 30 in place of 50 and
  // passes it on; the second finds no change and must add nothing.
  screen->calls.clear();
  bar->SendMessage(WM_TIMER, IDT_VOLUME_POLL, 0);
  bar->SendMessage(WM_TIMER, IDT_VOLUME_POLL, 0);
  EXPECT_EQ(screen->calls, std::vector<std::string>{"volume 1 30"});
  EXPECT_EQ(bar->GetShownVolume(), 30);
  EXPECT_EQ(bar->m_lblVolume.GetLabelText(), "30");

  // A drag while muted unmutes; a step of the keys carries no position and sets nothing.
  Command(IDC_CTRL_MUTE);
  // The cases run in order and share state: the first begins muted and ends at 40 with sound, and
  // the second must leave it so.
  struct Case {
    UINT code;
    UINT pos;
    std::vector<std::string> calls;
  } cases[] = {
      {TB_THUMBTRACK, 40, {"mute 1 0", "volume 1 40"}},
      {TB_LINEDOWN, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    screen->calls.clear();
    // The low word is the scroll code and the high word the position, which a track bar fills in
    // only for thumb messages. Reading the 0 of TB_LINEDOWN as a position would silence the
    // player.
    bar->SendMessage(WM_HSCROLL, MAKEWPARAM(c.code, c.pos), reinterpret_cast<LPARAM>(bar->m_sliderVolume.GetSafeHwnd()));
    // Comparing the whole list fixes the order as well: the sound comes back before the new volume
    // is set.
    EXPECT_EQ(screen->calls, c.calls);
    EXPECT_FALSE(bar->IsMuted());
    EXPECT_TRUE(Visible(bar->m_btnMute));
    EXPECT_FALSE(Visible(bar->m_btnUnmute));
  }
  EXPECT_EQ(bar->m_lblVolume.GetLabelText(), "40");

  // A real drag of the thumb reaches the bar through the track bar.
  Command(IDC_CTRL_MUTE);
  screen->calls.clear();
  CRect thumb;
  bar->m_sliderVolume.GetThumbRect(&thumb);
  CRect track;
  bar->m_sliderVolume.GetClientRect(&track);
  qvtest::MousePress(&bar->m_sliderVolume, thumb.CenterPoint().x, thumb.CenterPoint().y);
  // The right edge of a client rectangle lies just outside it, so right - 1 is the last point on
  // the slider.
  qvtest::MouseMove(&bar->m_sliderVolume, track.right - 1, thumb.CenterPoint().y, true);
  qvtest::MouseRelease(&bar->m_sliderVolume, track.right - 1, thumb.CenterPoint().y);
  EXPECT_TRUE(screen->Called("mute 1 0"));
  // Only the start of the call is compared, as the exact volume at the end of the drag depends on
  // the size of the thumb.
  EXPECT_TRUE(screen->CalledStartingWith("volume 1 "));
  EXPECT_GT(bar->m_sliderVolume.GetPos(), 40);
  EXPECT_FALSE(bar->IsMuted());
}

// The poll may run only while the slider is moving or held. Each way of moving it must reach the
// label, after which the ticks must die down again.
TEST_F(ControlBarCommandsTest, TheVolumeFollowsEveryMoveOfTheSliderWhileAnIdleBarSleeps) {
  StartPassing();
  // Settled (the start's own work done): nothing but the main dialog's own timers ticks (a poll
  // every 10 ms would tick about 50 times in this half second). Timer ticks, not every wake-up:
  // the home page may still be loading on a busy machine, and the web engine's work wakes the
  // loop too.
  qvtest::TimerTicksOver(1500);
  EXPECT_LT(qvtest::TimerTicksOver(500), 10);

  CSkinSliderCtrl& slider = bar->m_sliderVolume;
  CRect track;
  slider.GetClientRect(&track);
  const int midY = track.CenterPoint().y;
  struct Case {
    const char* how;
    std::function<void()> move;
  } cases[] = {
      {"set by code", [&] { slider.SetPos(30); }},
      {"page key", [&] {
         slider.SetFocus();
         qvtest::KeyPress(&slider, VK_NEXT);
       }},
      {"home key", [&] {
         slider.SetFocus();
         qvtest::KeyPress(&slider, VK_HOME);
       }},
      {"dragged", [&] {
         CRect thumb;
         slider.GetThumbRect(&thumb);
         qvtest::MousePress(&slider, thumb.CenterPoint().x, midY);
         qvtest::MouseMove(&slider, track.right * 3 / 4, midY, true);
         qvtest::MouseRelease(&slider, track.right * 3 / 4, midY);
       }},
      {"channel clicked", [&] { qvtest::MouseClick(&slider, 2, midY); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const int before = slider.GetPos();
    c.move();
    // Without a real move the wait below would succeed at once and prove nothing.
    EXPECT_NE(slider.GetPos(), before) << "the case moves the slider";
    EXPECT_TRUE(qvtest::PumpUntil([&] { return bar->GetShownVolume() == slider.GetPos(); }, 200));
    EXPECT_EQ(bar->m_lblVolume.GetLabelText(), std::to_string(slider.GetPos()).c_str());
    // Leaves the poll time to see that the position has settled, so its last ticks are not counted
    // against the limit.
    qvtest::Pump(100);
    EXPECT_LT(qvtest::TimerTicksOver(500), 10) << "the poll stops once the volume has settled";
  }

  // Held down on the thumb, the poll goes on until the release.
  CRect thumb;
  // Read again because the cases above moved the thumb; the press has to land on it.
  slider.GetThumbRect(&thumb);
  qvtest::MousePress(&slider, thumb.CenterPoint().x, midY);
  // A poll every 10 ms makes about 30 ticks in 300 ms, so more than 10 shows it running even on a
  // slow machine, although the thumb has not moved.
  EXPECT_GT(qvtest::TimerTicksOver(300), 10);
  qvtest::MouseRelease(&slider, thumb.CenterPoint().x, midY);
  qvtest::Pump(100);
  EXPECT_LT(qvtest::TimerTicksOver(500), 10);
}

// Values outside 0 to 1999 are shown as 1999, and that includes negative ones: -1 gives 1999 and
// not 0. The 77 at the end shows that a limited value does not stick.
TEST_F(ControlBarCommandsTest, TheVolumeLabelTakesZeroTo1999) {
  StartPassing();
  struct Case {
    int volume;
    const char* shown;
  } cases[] = {{0, "0"}, {1999, "1999"}, {2000, "1999"}, {-1, "1999"}, {77, "77"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    bar->SetVolumeLabel(c.volume);
    EXPECT_EQ(bar->m_lblVolume.GetLabelText(), c.shown);
    // The bar must report the number on the label and not the one passed in: after 2000 it answers
    // 1999.
    EXPECT_EQ(std::to_string(bar->GetShownVolume()), c.shown);
  }
}

}  // namespace
