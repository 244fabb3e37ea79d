// The play request of the control bar over a real start-up and channel database: the kind a
// station plays on, which addresses pass, a station already playing, the question before a
// playing stream is replaced, stations that cannot be found, and the crash guard around making
// the Windows Media and RealPlayer hosts, across a process killed inside each of its steps.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "helpers/FixtureDatabase.h"
#include "foundation/FreeHelpers.h"
#include "helpers/ChildProcess.h"
#include "playback/ControlBarFixture.h"
#include "resource.h"
#include "shell/TabPagesViewer.h"
#include "testing/ShellSeam.h"
#include "testing/TestSupport.h"

namespace {

using qvtest::ControlBarTest;
using qvtest::ModalAnswers;

// The whole code is compared without regard to case, so "pt2" matches while "PT22" does not match
// on its first three characters. Codes outside the table's known ones, such as "PT4" and the empty
// string, fall back to PLAYER_REAL instead of reporting an error.
TEST(PlayerKindTest, ThePlayerTypeNamesTheKindWithoutRegardToCase) {
  CPlayerControlViewer bar;
  struct Case {
    const char* code;
    int kind;
  } cases[] = {{"PT1", PLAYER_REAL}, {"PT2", PLAYER_WMP}, {"pt2", PLAYER_WMP}, {"PT3", PLAYER_FLASH},
               {"pt5", PLAYER_HTML}, {"PT4", PLAYER_REAL}, {"", PLAYER_REAL},   {"PT22", PLAYER_REAL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(bar.GetPlayerKind(c.code), c.kind);
  }
}

TEST(PlayAddressTest, StreamSchemesAndLocalPathsPass) {
  CPlayerControlViewer bar;
  struct Case {
    const char* url;
    BOOL stream;
    BOOL local;
  } cases[] = {
      {"mms://host/a", TRUE, FALSE},      {"MMS://HOST/A", TRUE, FALSE},   {"http://host/a", TRUE, FALSE},
      {"https://host/a", TRUE, FALSE},    {"rtsp://host/a", TRUE, FALSE},  {"mmst://host/a", TRUE, FALSE},
      {"rtspu://host/a", TRUE, FALSE},    {"ftp://host/a", FALSE, FALSE},  {"mms:/host", FALSE, FALSE},
      {"C:\\clips\\a.wmv", FALSE, TRUE},  {"C:/clips/a.wmv", FALSE, FALSE}, {"/srv/clips/a.wmv", FALSE, TRUE},
      {"clips/a.wmv", FALSE, FALSE},      {"", FALSE, FALSE},              {"C:", FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(bar.IsStreamURL(c.url), c.stream);
    EXPECT_EQ(bar.IsLocalPath(c.url), c.local);
  }
}

class PlayRequestTest : public ControlBarTest {
 protected:
  // Both controls usable and their hosts made in this run: the guard lets every request pass.
  void GuardPassed() {
    // CONTROL_STEPS_CREATED is the 101 of the crash guard table below. With it in place a request
    // skips detection and creation, so tests about other rules get no guard boxes. Callers run
    // Start() first, and a later Start() needs this call again.
    bar->SetWmpControlSteps(CONTROL_STEPS_CREATED);
    bar->SetRmControlSteps(CONTROL_STEPS_CREATED);
  }
};

TEST_F(PlayRequestTest, AStationStartsOnTheHostOfItsKindWithTheBarPlaying) {
  // The file has to exist, because a local path without a file is refused with a box, as the SGONE
  // row of the next test shows. The blank in its name checks that the path reaches the player
  // whole.
  const std::string clip = Root() + "/clips/local clip.wmv";
  qvtest::WriteFile(clip, "not really a clip");
  // SLONG carries both addresses so that its row can show which one wins: the expected call has
  // the LongStreamURL, and StreamURL is used where no long address is given, as for SFILE.
  Start({"INSERT INTO Station (StationSN, StationName, PlayerTypeSN, StreamURL, LongStreamURL, QualityRank, "
         "IsDeleted) VALUES ('SLONG', 'Long One', 'PT2', 'mms://127.0.0.1/short', 'mmst://127.0.0.1/long', 4, 0)",
         "INSERT INTO Station (StationSN, StationName, PlayerTypeSN, StreamURL, QualityRank, IsDeleted) VALUES "
         "('SFILE', 'File One', 'PT2', '" + clip + "', 0, 0)"});
  GuardPassed();
  // The expected call reads "play", kind, address, local flag, name, SN and quality rank. SLONG,
  // for example, gives kind 1, local 0 and the rank 4 of its row, while SFILE gives local 1 and
  // rank 0. The station "sreal" is found whatever the case of its letters, and the SN is passed on
  // as the request spelled it.
  struct Case {
    const char* sn;
    const char* play;  // the call the screen gets
    int kind;
    BOOL displayMode;  // the display-mode button afterwards
  } cases[] = {
      {"SWMP", "play 1 mms://127.0.0.1/one 0 Media One SWMP 3", PLAYER_WMP, FALSE},
      {"sreal", "play 2 rtsp://127.0.0.1/real 0 Real One sreal 2", PLAYER_REAL, FALSE},
      {"SFLASH", "play 5 http://127.0.0.1/movie.swf 0 Flash One SFLASH 1", PLAYER_FLASH, TRUE},
      {"SHTML", "play 3 http://127.0.0.1/page.html 0 Page One SHTML 1", PLAYER_HTML, FALSE},
      {"SLONG", "play 1 mmst://127.0.0.1/long 0 Long One SLONG 4", PLAYER_WMP, FALSE},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The rows hold plain character pointers, so this string must outlive the loop that reads
  // filePlay.c_str() through them.
  const std::string filePlay = "play 1 " + clip + " 1 File One SFILE 0";
  all.push_back({"SFILE", filePlay.c_str(), PLAYER_WMP, FALSE});
  // From the second row on a station is already playing, so each request replaces one. With the
  // question switched on, a box would come up there and the count of 0 at the end would fail.
  Settings()->SetValueFourteen(0);
  for (const Case& c : all) {
    SCOPED_TRACE(c.sn);
    screen->calls.clear();
    frame->commands.clear();
    // FALSE is the result of a new start as well as of a refusal. TRUE is kept for a station that
    // was already playing and is brought to the front, so success has to be read from the recorded
    // calls.
    EXPECT_FALSE(bar->PlayStation(c.sn));
    EXPECT_TRUE(screen->Called(c.play));
    EXPECT_EQ(bar->GetCurrentPlayerKind(), c.kind);
    EXPECT_EQ(bar->GetLastSN().str(), c.sn);
    EXPECT_FALSE(bar->IsPlayButtonVisible());
    EXPECT_FALSE(bar->IsPlayButtonEnabled());
    EXPECT_TRUE(bar->IsStopButtonVisible());
    EXPECT_TRUE(bar->IsStopButtonEnabled());
    EXPECT_EQ(bar->m_btnDisplayMode.IsWindowEnabled(), c.displayMode);
    // The loading notice came first, the sound and the Player tab after the start.
    EXPECT_TRUE(screen->CalledStartingWith("notice Loading: "));
    EXPECT_TRUE(screen->Called("mute " + std::to_string(c.kind) + " 0"));
    EXPECT_TRUE(screen->Called("volume " + std::to_string(c.kind) + " 50"));
    EXPECT_EQ(frame->LastTab(), (UINT)IDC_TAB_PLAYER);
    EXPECT_EQ(frame->Browser()->nowPlaying, c.sn);
    if (c.kind == PLAYER_HTML) {
      EXPECT_TRUE(screen->Called("show 3")) << "the page host is shown at once";
    }
  }
  EXPECT_EQ(BoxCount(), 0);
}

// A request is checked in full before it touches the playing stream: the row must be found, its
// address must pass and a local file must exist. Each failure ends in one box, with no stop, no
// play and the last SN unchanged.
TEST_F(PlayRequestTest, ARequestThatCannotPlayTellsWhyAndLeavesThePlayingStreamAlone) {
  Start({"INSERT INTO Station (StationSN, StationName, PlayerTypeSN, StreamURL, QualityRank, IsDeleted) "
         "VALUES ('SFTP', 'Ftp One', 'PT2', 'ftp://127.0.0.1/a', 1, 0)",
         "INSERT INTO Station (StationSN, StationName, PlayerTypeSN, StreamURL, QualityRank, IsDeleted) "
         "VALUES ('SGONE', 'Gone One', 'PT2', 'C:\\clips\\a.wmv', 1, 0)"});
  GuardPassed();
  Settings()->SetValueFourteen(0);
  // Something has to be playing first, or the checks that nothing was stopped would hold for no
  // reason.
  ASSERT_FALSE(bar->PlayStation("SWMP"));
  ASSERT_EQ(screen->playingKind, PLAYER_WMP);
  // The three unknown SNs fail at the lookup. SFTP is found but its address is neither a stream
  // nor a local path, and SGONE passes as a local path but names a file that does not exist, hence
  // three different texts.
  struct Case {
    const char* sn;
    const char* text;
  } cases[] = {
      {"SNONE", "Information for this station was not found in the database. Please try to update your Quovantero "
                "database to watch the latest channels."},
      // A quote in an SN is part of the SN, not of the statement: no row has it.
      {"x\" or \"\"=\"", "Information for this station was not found in the database. Please try to update your "
                         "Quovantero database to watch the latest channels."},
      {"x' or ''='", "Information for this station was not found in the database. Please try to update your "
                     "Quovantero database to watch the latest channels."},
      {"SFTP", "The URL link is not valid!"},
      {"SGONE", "Program cannot find the local file: C:\\clips\\a.wmv!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sn);
    screen->calls.clear();
    boxTexts.clear();
    AnswerBoxes({true});
    EXPECT_FALSE(bar->PlayStation(c.sn));
    ASSERT_EQ(boxTexts.size(), 1u);
    EXPECT_EQ(boxTexts[0], c.text);
    EXPECT_FALSE(screen->CalledStartingWith("stop")) << "nothing was stopped";
    EXPECT_FALSE(screen->CalledStartingWith("play"));
    EXPECT_EQ(screen->playingKind, PLAYER_WMP);
    EXPECT_EQ(bar->GetLastSN(), "SWMP");
  }

  // Without its table the statement cannot be opened.
  qvtest::RunOnDatabase(qvtest::StartupDatabasePath(), {"DROP TABLE Station"});
  boxTexts.clear();
  ModalAnswers::Answer(IDOK);  // the database's own error notice
  AnswerBoxes({true});
  EXPECT_FALSE(bar->PlayStation("SREAL"));
  // The database's notice is answered through ModalAnswers and leaves no entry here, so the one
  // text counted is the program's own box.
  ASSERT_EQ(boxTexts.size(), 1u);
  EXPECT_EQ(boxTexts[0], "The selected channel could not be found. Your database may be out of date. Kindly update "
                         "the channel database by clicking on the 'Globe' button on the bottom bar.");
}

TEST_F(PlayRequestTest, AMutedStartGivesThePlayerTheSlidersVolumeToo) {
  Start();
  GuardPassed();
  // The mute button is pressed by sending its command to the bar, which is the state the next
  // start has to take over.
  bar->SendMessage(WM_COMMAND, IDC_CTRL_MUTE, 0);
  bar->m_sliderVolume.SetPos(30);
  screen->calls.clear();
  ASSERT_FALSE(bar->PlayStation("SWMP"));
  // Mute and volume are two separate commands. Sending the volume while muted means that a later
  // unmute has the right level already, here 30 and not the level of an earlier station.
  EXPECT_TRUE(screen->Called("mute 1 1"));
  EXPECT_TRUE(screen->Called("volume 1 30")) << "unmuting plays at the volume the slider shows";
  EXPECT_FALSE(screen->Called("mute 1 0"));
}

// A second request for the playing station returns TRUE and restarts nothing. Whether it also
// shows the host and selects the Player tab depends on the host having media: with none yet,
// neither happens and LastTab() stays 0.
TEST_F(PlayRequestTest, TheStationStillPlayingOnlyComesToTheFront) {
  Start();
  GuardPassed();
  struct Case {
    const char* what;
    const char* again;
    BOOL hasMedia;
    bool shown;
  } cases[] = {
      {"with video shown", "SWMP", TRUE, true},
      {"in other letters", "swmp", TRUE, true},
      {"without video yet", "SWMP", FALSE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(bar->PlayStation("SWMP"));
    ASSERT_EQ(screen->playingKind, PLAYER_WMP);
    screen->hasMedia = c.hasMedia;
    screen->calls.clear();
    frame->commands.clear();
    EXPECT_TRUE(bar->PlayStation(c.again));
    EXPECT_EQ(screen->Called("show 1"), c.shown);
    EXPECT_EQ(frame->LastTab(), c.shown ? (UINT)IDC_TAB_PLAYER : 0u);
    EXPECT_FALSE(screen->CalledStartingWith("stop")) << "it plays on";
    EXPECT_FALSE(screen->CalledStartingWith("play"));
    EXPECT_EQ(BoxCount(), 0) << "no question for the same station";
    // Both lines undo the row: the next one expects its first request to start the station and
    // return FALSE, which it would not do with SWMP still playing.
    screen->hasMedia = TRUE;
    bar->StopMedia();
  }
}

// The stop that a request makes goes home, and the request's loading notice covers the home page
// at once: the page host is not shown on the way (its web engine would draw the page for nothing).
TEST_F(PlayRequestTest, AStationReplacingThePlayingOneShowsTheHomePageToNoOne) {
  Start();
  GuardPassed();
  Settings()->SetValueFourteen(0);
  ASSERT_FALSE(bar->PlayStation("SWMP"));
  CHTMLViewer* pageHost = screen->m_pHTMLViewer;
  ASSERT_TRUE(pageHost && pageHost->GetSafeHwnd());
  pageHost->ShowWindow(SW_HIDE);  // as the picture of the playing station covers it
  // The counter is cleared after the first start, so it counts just the shows that the replacing
  // request causes. It must still be 0 after that request, which makes the 1 further down the work
  // of the lone StopMedia().
  screen->HTMLViewer()->shows = 0;
  frame->commands.clear();
  EXPECT_FALSE(bar->PlayStation("sreal"));
  EXPECT_EQ(screen->HTMLViewer()->shows, 0);
  EXPECT_FALSE(pageHost->IsWindowVisible());
  EXPECT_TRUE(screen->Called("play 2 rtsp://127.0.0.1/real 0 Real One sreal 2"));
  EXPECT_EQ(frame->LastTab(), (UINT)IDC_TAB_PLAYER);

  // A stop alone goes home and shows it.
  bar->StopMedia();
  EXPECT_EQ(screen->HTMLViewer()->shows, 1);
  EXPECT_EQ(screen->GetShownKind(), PLAYER_HOME);
  EXPECT_EQ(BoxCount(), 0);
}

// In the declined row the box is answered with no: "stop 1" is not called, PLAYER_WMP stays the
// playing kind and the last SN remains SWMP. With the setting at 0 the same request replaces the
// stream without a box.
TEST_F(PlayRequestTest, AnotherStationReplacesThePlayingOneOnlyWhenTheUserAgrees) {
  Start();
  GuardPassed();
  struct Case {
    const char* what;
    int ask;  // "valueFourteen"
    bool agree;
    bool replaced;
  } cases[] = {
      {"declined", 1, false, false},
      {"agreed", 1, true, true},
      {"not asked", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings()->SetValueFourteen(c.ask);
    ASSERT_FALSE(bar->PlayStation("SWMP"));
    screen->calls.clear();
    boxTexts.clear();
    // Answers are reset for each row so that one left over from the row before cannot answer this
    // row's question.
    ModalAnswers::Reset();
    if (c.ask) AnswerBoxes({c.agree});
    // The result is FALSE whether the user agrees or declines, so the row's outcome is told by the
    // calls and by the last SN.
    EXPECT_FALSE(bar->PlayStation("SREAL"));
    if (c.ask) {
      ASSERT_EQ(boxTexts.size(), 1u);
      EXPECT_EQ(boxTexts[0], "There is a media stream playing at the moment. Would you like to stop it and change to "
                             "your new selection?");
    }
    EXPECT_EQ(BoxCount(), c.ask ? 1 : 0);
    EXPECT_EQ(screen->Called("stop 1"), c.replaced) << "the old stream stops only once the new one is wanted";
    EXPECT_EQ(screen->CalledStartingWith("play 2"), c.replaced);
    EXPECT_EQ(screen->playingKind, c.replaced ? PLAYER_REAL : PLAYER_WMP);
    EXPECT_EQ(bar->GetLastSN(), c.replaced ? "SREAL" : "SWMP");
    bar->StopMedia();
  }
}

// The crash guard: where the last attempt got, what the user answers, whether the control is
// registered and whether making its host works.
struct GuardCase {
  const char* what;
  int kind;
  int steps;  // the checkpoint the request finds
  bool registered;
  std::vector<bool> answers;  // of the program boxes, in order
  bool creationWorks;
  int osCode;  // "valueSixteen"
  // What follows.
  int finalSteps;
  // A text of "?" stands for a box that must appear but whose wording is not compared. The number
  // of entries is checked exactly, so an empty list means that no box may come up.
  std::vector<std::string> texts;
  bool created;  // the host was asked to be made
  bool played;
  UINT tab;  // the last tab selected
  const char* page;  // the download page the upgrade box opened, or ""
};

// The checkpoint found decides the path. 101 skips the guard, 0, 40 and 100 try again without a
// question, 2 and 3 ask about detection, and 5 and 6 ask about creation. Declining leaves the code
// as it was, an unregistered control ends at 40, a failed creation at 100 and a host that was made
// at 101.
TEST_F(PlayRequestTest, TheCrashGuardAsksAfterACrashAndKeepsItsCheckpoint) {
  const std::string wmpDetect = "Previous detection of WMP resulted in error code:  2, do you wish to continue and try "
                                "to detect again?";
  const std::string wmpCreate = "Previous creation of WMP resulted in error code:  6, continue to create the player "
                                "again?";
  const std::string realDetect = "Previous detection of RealPlayer received an error code: 3, do you wish to "
                                 "continue and try to detect again?";
  const std::string realCreate = "Previous creation of real player has an error code: 5, continue to create the "
                                 "player again?";
  const std::string wmpFailed = "Program failed to initialize the control for Windows Media.";
  const std::string realFailed = "Program failed to initialize the control for Real Media.";
  // The first row has an unregistered control and a failing creation, yet it plays, which proves
  // that 101 bypasses both. In "died creating, again" code 6 brings the creation question, yes
  // leads to a new host, and the code ends at 101. A refused or failed Windows Media request stays
  // on the Player tab, a RealPlayer one goes to the Home tab.
  const GuardCase cases[] = {
      {"made in this run", PLAYER_WMP, 101, false, {}, false, 9, 101, {}, false, true, IDC_TAB_PLAYER, ""},
      {"first attempt", PLAYER_WMP, 0, true, {}, true, 9, 101, {}, true, true, IDC_TAB_PLAYER, ""},
      {"unusable before", PLAYER_WMP, 40, true, {}, true, 9, 101, {}, true, true, IDC_TAB_PLAYER, ""},
      {"failed before", PLAYER_WMP, 100, true, {}, true, 9, 101, {}, true, true, IDC_TAB_PLAYER, ""},
      {"not registered", PLAYER_WMP, 0, false, {false}, true, 9, 40, {"?"}, false, false, IDC_TAB_PLAYER, ""},
      {"died detecting, declined", PLAYER_WMP, 2, true, {false}, true, 9, 2, {wmpDetect}, false, false, IDC_TAB_PLAYER,
       ""},
      {"died detecting, again", PLAYER_WMP, 2, true, {true}, true, 9, 101, {wmpDetect}, true, true, IDC_TAB_PLAYER,
       ""},
      {"died creating, declined", PLAYER_WMP, 6, true, {false}, true, 9, 6, {wmpCreate}, false, false, IDC_TAB_PLAYER,
       ""},
      {"died creating, again", PLAYER_WMP, 6, true, {true}, true, 9, 101, {wmpCreate}, true, true, IDC_TAB_PLAYER, ""},
      {"creation fails on code 5", PLAYER_WMP, 0, true, {true, true}, false, 5, 100, {wmpFailed, "?"}, true, false,
       IDC_TAB_PLAYER, "IDS_MEDIA_PLAYER_DOWNLOAD_NOXP"},
      {"creation fails on code 6", PLAYER_WMP, 0, true, {true, true}, false, 6, 100, {wmpFailed, "?"}, true, false,
       IDC_TAB_PLAYER, "IDS_MEDIA_PLAYER_DOWNLOAD"},
      {"real, first attempt", PLAYER_REAL, 0, true, {}, true, 9, 101, {}, true, true, IDC_TAB_PLAYER, ""},
      {"real, not registered", PLAYER_REAL, 0, false, {false}, true, 9, 40, {"?"}, false, false, IDC_TAB_HOME, ""},
      {"real, died detecting, declined", PLAYER_REAL, 3, true, {false}, true, 9, 3, {realDetect}, false, false,
       IDC_TAB_HOME, ""},
      {"real, died creating, declined", PLAYER_REAL, 5, true, {false}, true, 9, 5, {realCreate}, false, false,
       IDC_TAB_HOME, ""},
      {"real, died creating, again", PLAYER_REAL, 5, true, {true}, true, 9, 101, {realCreate}, true, true,
       IDC_TAB_PLAYER, ""},
      {"real, creation fails", PLAYER_REAL, 0, true, {true, true}, false, 9, 100, {realFailed, "?"}, true, false,
       IDC_TAB_HOME, "IDS_REAL_PLAYER_DOWNLOAD"},
  };
  for (const GuardCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows change the registration, the checkpoint and the recorders, so each one runs between its
    // own Start() and Stop().
    Start();
    if (!c.registered) qvtest::UnregisterPlayer(c.kind);
    Settings()->SetValueFourteen(0);
    Settings()->SetValueSixteen(c.osCode);
    const BOOL wmp = c.kind == PLAYER_WMP;
    if (wmp) {
      bar->SetWmpControlSteps(c.steps);
    } else {
      bar->SetRmControlSteps(c.steps);
    }
    screen->creationWorks = c.creationWorks;
    boxTexts.clear();
    // The answers must be queued before the request, because the boxes open and close inside
    // PlayStation().
    AnswerBoxes(c.answers);
    qvtest::ShellRecorder shell;
    frame->commands.clear();

    EXPECT_FALSE(bar->PlayStation(wmp ? "SWMP" : "SREAL"));

    EXPECT_EQ(wmp ? bar->GetWmpControlSteps() : bar->GetRmControlSteps(), c.finalSteps);
    // The checkpoint is in the registry too, for the next run.
    CAppSettings stored;
    // A second settings object reads the stored values, so this checks what was written and not
    // what the running program holds in memory. A final 101 is stored as 0: the host exists in
    // this run alone, and a next run that found 101 would skip making one.
    stored.ReadWmpControlSteps();
    stored.ReadRmControlSteps();
    EXPECT_EQ(wmp ? stored.wmp_control_steps : stored.rm_control_steps, c.finalSteps == 101 ? 0 : c.finalSteps);
    // This has to be an assertion, since the loop below indexes boxTexts by the number of expected
    // texts.
    ASSERT_EQ(boxTexts.size(), c.texts.size()) << (boxTexts.empty() ? "" : boxTexts.back());
    for (size_t i = 0; i < c.texts.size(); ++i)
      if (c.texts[i] != "?") {
        EXPECT_EQ(boxTexts[i], c.texts[i]);
      }
    EXPECT_EQ(ModalAnswers::Unanswered(), 0);
    EXPECT_EQ(screen->CalledStartingWith("create"), c.created);
    EXPECT_EQ(screen->CalledStartingWith("play " + std::to_string(c.kind)), c.played);
    EXPECT_EQ(frame->LastTab(), c.tab);
    if (*c.page) {
      ASSERT_EQ(shell.Opened().size(), 1u);
      // The row names its page by a string, which is turned into the resource here; the text of
      // that resource is the address that must have been opened. For Windows Media the choice
      // follows osCode: 5 gives the NOXP page and 6 the other.
      EXPECT_EQ(shell.Opened()[0], LoadText(std::string(c.page) == "IDS_MEDIA_PLAYER_DOWNLOAD_NOXP"
                                                ? IDS_MEDIA_PLAYER_DOWNLOAD_NOXP
                                                : std::string(c.page) == "IDS_MEDIA_PLAYER_DOWNLOAD"
                                                      ? IDS_MEDIA_PLAYER_DOWNLOAD
                                                      : IDS_REAL_PLAYER_DOWNLOAD)
                                         .str());
    }
    if (!c.played) {
      EXPECT_NE(screen->GetShownKind(), PLAYER_LOADING) << "no loading notice is left behind";
    }
    Stop();
  }
}

// A program that dies inside one step of making a control: the media control step named by the
// first argument ("detect" or "create"), of the kind in the second, at the checkpoint in the third.
QV_CHILD_MAIN(control_bar_dies_in_a_step) {
  int argc = 1;
  char name[] = "quovantero";
  char* argv[] = {name, nullptr};
  qvtest::CreateApplication(argc, argv);
  // The arguments are the step, the kind, the checkpoint and the path of the marker file. The
  // child is meant to end by being killed; an exit code of 2, 3 or 5 tells the test that the
  // program did not start, did not show its frame, or came back from the request without stopping
  // in the step.
  const std::string step = args.at(0);
  const int kind = std::stoi(args.at(1));
  const int at = std::stoi(args.at(2));
  const std::string marker = args.at(3);
  qvtest::FakeTrayHost tray;
  qvtest::CControlBarApp app;
  app.m_pszAppName = "Quovantero";
  if (!app.CreateMainDialog(1) || !app.last) return 2;
  if (!qvtest::PumpUntil([&] { return app.last->IsFrameVisible() != FALSE; }, 30000)) return 3;
  CPlayerControlViewer* bar = app.last->BarFrame()->ControlBar();
  qvtest::CAnsweringPlayerScreen* screen = app.last->BarFrame()->AnsweringScreen();
  // Writing the marker tells the waiting test that it may kill this process, so the checkpoint
  // must be stored before this runs. The loop has no exit: it keeps the program inside the step
  // with its messages still handled.
  auto dieHere = [&] {
    // Tell the test where it is, and wait for the end.
    qvtest::WriteFile(marker, "inside");
    for (;;) qvtest::Pump(50);
  };
  app.last->m_pSettings->SetValueFourteen(0);
  if (step == "detect") {
    // Not installed: the re-registration stands in its upgrade box with its checkpoint written.
    qvtest::UnregisterPlayer(kind);
    // The handler runs while the box is open and does not return, so the request is stuck in
    // detection. The checkpoint here is the program's own; the third argument is used in the
    // "create" branch alone.
    ModalAnswers::RunWith([&](CWnd*) { dieHere(); });
  } else {
    // As the player screen does: a checkpoint before the preparations and one before the window.
    screen->insideCreation = [&](int nKind) {
      CAppSettings* settings = app.last->m_pSettings;
      // The code is stored before it is compared. For a row at 6 the loop therefore passes 5 first
      // and stops once 6 is written, which leaves the stored value equal to the one the test
      // expects.
      for (int code : {CONTROL_STEPS_CREATE_PREPARE, CONTROL_STEPS_CREATE_WINDOW}) {
        if (nKind == PLAYER_WMP) {
          settings->SetWmpControlSteps(code);
        } else {
          settings->SetRmControlSteps(code);
        }
        if (code == at) dieHere();
      }
    };
  }
  bar->PlayStation(kind == PLAYER_WMP ? "SWMP" : "SREAL");
  return 5;
}

class CrashGuardAcrossRunsTest : public PlayRequestTest {
 protected:
  void TearDown() override {
    // An assertion that fails midway can leave the child in its endless loop, so it is ended here.
    // The test for a positive number matters: kill() with -1 would signal every process the user
    // may signal. The child goes before the base class cleans up, because both use the same stored
    // settings.
    if (m_child > 0) {
      kill(m_child, SIGKILL);
      qvtest::WaitChild(m_child, 5000);
    }
    PlayRequestTest::TearDown();
  }
  pid_t m_child = -1;
};

// Each row runs two programs over the same stored state. The child is killed inside a step, then
// this process starts as the next run, finds the code, is refused once and is then allowed to
// repair.
TEST_F(CrashGuardAcrossRunsTest, AProgramKilledInsideAStepMakesTheNextPlayOfferTheRepair) {
  struct Case {
    const char* step;
    int kind;
    int at;
    const char* question;
    UINT refusalTab;
  } cases[] = {
      {"detect", PLAYER_WMP, 2,
       "Previous detection of WMP resulted in error code:  2, do you wish to continue and try to detect again?",
       IDC_TAB_PLAYER},
      {"create", PLAYER_WMP, 5, "Previous creation of WMP resulted in error code:  5, continue to create the player again?",
       IDC_TAB_PLAYER},
      {"create", PLAYER_WMP, 6, "Previous creation of WMP resulted in error code:  6, continue to create the player again?",
       IDC_TAB_PLAYER},
      {"detect", PLAYER_REAL, 2,
       "Previous detection of RealPlayer received an error code: 2, do you wish to continue and try to detect again?",
       IDC_TAB_HOME},
      {"create", PLAYER_REAL, 6,
       "Previous creation of real player has an error code: 6, continue to create the player again?", IDC_TAB_HOME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.kind) + " " + std::to_string(c.at));
    // The database and the first-run flag must be ready before the child starts, since the child
    // builds its application itself and does not go through the fixture's Start().
    qvtest::MakeStartupDatabase(qvtest::PlayableStations());
    CAppSettings().SetFirstRun(FALSE);
    const std::string marker = Root() + "/inside-step";
    // A marker left from an earlier row would end the wait at once, and the child would be killed
    // before it reached its step.
    std::remove(marker.c_str());
    m_child = qvtest::StartChild("control_bar_dies_in_a_step",
                                 {c.step, std::to_string(c.kind), std::to_string(c.at), marker});
    ASSERT_GT(m_child, 0);
    ASSERT_TRUE(qvtest::WaitForFile(marker, 60000)) << "the child reached the step";
    // SIGKILL cannot be caught, so no cleanup runs in the child and what survives is what it had
    // stored by then. The expected status is 128 plus the signal number, 137 for signal 9, which
    // differs from the child's own exit codes.
    ASSERT_EQ(kill(m_child, SIGKILL), 0);
    EXPECT_EQ(qvtest::WaitChild(m_child, 10000), 128 + SIGKILL);
    // The child has been waited for, so its number may be given to another process; clearing it
    // keeps TearDown() from signalling that one.
    m_child = -1;
    qvtest::ResetPlatformState();

    // The next run finds the checkpoint and asks before it tries again; declining keeps it.
    Start();
    EXPECT_EQ(c.kind == PLAYER_WMP ? bar->GetWmpControlSteps() : bar->GetRmControlSteps(), c.at);
    Settings()->SetValueFourteen(0);
    boxTexts.clear();
    AnswerBoxes({false});
    frame->commands.clear();
    EXPECT_FALSE(bar->PlayStation(c.kind == PLAYER_WMP ? "SWMP" : "SREAL"));
    ASSERT_EQ(boxTexts.size(), 1u);
    EXPECT_EQ(boxTexts[0], c.question);
    // The refusal must leave the code in place. That is why the second request, in the same run,
    // brings the question again and takes the one answer queued for it below.
    EXPECT_EQ(c.kind == PLAYER_WMP ? bar->GetWmpControlSteps() : bar->GetRmControlSteps(), c.at);
    EXPECT_EQ(frame->LastTab(), c.refusalTab);
    EXPECT_FALSE(screen->CalledStartingWith("create"));

    // Agreeing makes the host and plays.
    boxTexts.clear();
    AnswerBoxes({true});
    EXPECT_FALSE(bar->PlayStation(c.kind == PLAYER_WMP ? "SWMP" : "SREAL"));
    EXPECT_EQ(boxTexts.size(), 1u);
    EXPECT_EQ(c.kind == PLAYER_WMP ? bar->GetWmpControlSteps() : bar->GetRmControlSteps(), CONTROL_STEPS_CREATED);
    EXPECT_TRUE(screen->CalledStartingWith("play " + std::to_string(c.kind)));
    Stop();
    std::remove(marker.c_str());
  }
}

}  // namespace
