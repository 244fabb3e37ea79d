// The player screen over recording hosts, on the window system: which host is shown for which
// kind and state, what the kind-keyed commands reach, the Flash host's full-screen round trip and
// host creation. The mixer's part is in the x11 tests (it needs the sound server).
#include "playback/PlayerScreenViewer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "helpers/CountingWindow.h"
#include "helpers/DataRoot.h"
#include "playback/FlashViewer.h"
#include "playback/HTMLViewer.h"
#include "playback/PlayTypes.h"
#include "playback/RMViewer.h"
#include "resource.h"
#include "ui/Dialog.h"
#include "shell/InfoPage.h"
#include "testing/ScreenTesting.h"

namespace {

// A null pointer and an object without a window count as hidden. IsWindowVisible() also looks at
// the parents, so a host inside a hidden page would be reported as hidden too.
bool Visible(CWnd* w) { return w && w->GetSafeHwnd() && w->IsWindowVisible(); }

// One log is shared by the recording hosts of a screen, so it keeps the order of calls across
// hosts. Joined() puts single blanks between entries, as in "rm.play flash.play", and gives an
// empty string when nothing was called.
struct Log {
  std::vector<std::string> calls;
  void Add(const std::string& call) { calls.push_back(call); }
  std::string Joined() const {
    std::string s;
    for (const std::string& c : calls) s += (s.empty() ? "" : " ") + c;
    return s;
  }
};

// NavigatePage() and ResizePages() record without calling the base class, so no page is loaded by
// a navigation. SetNowPlayingName() does both. Showing pages is not overridden, which lets the
// tests read the real page flags.
class CRecHTML : public qvtest::CCountingWindow<CHTMLViewer> {
 public:
  explicit CRecHTML(Log* log) : m_log(log) {}
  void NavigatePage(int nKind, CString strText, CString strName) override {
    m_log->Add("html.navigate(" + std::to_string(nKind) + "," + std::string(strText) + ")");
  }
  void SetNowPlayingName(CString strName) override {
    CHTMLViewer::SetNowPlayingName(strName);
    m_log->Add("html.name(" + std::string(strName) + ")");
  }
  void ResizePages(BOOL bCompact) override { m_log->Add(bCompact ? "html.compact" : "html.normal"); }
  Log* m_log;
};

class CRecRM : public qvtest::CCountingWindow<CRMViewer> {
 public:
  explicit CRecRM(Log* log) : m_log(log) {}
  void StopPlaying() override { m_log->Add("rm.stop"); }
  void Play() override { m_log->Add("rm.play"); }
  void PlayStation(STATIONPLAYREC r) override {
    m_log->Add("rm.station(" + std::to_string(r.nIndex) + "," + std::string(r.strURL) + "," + std::to_string(r.nLocal) +
               "," + std::string(r.strName) + "," + std::string(r.strSN) + "," + std::to_string(r.nStatus) + ")");
  }
  void SetMute(BOOL bMute) override { m_log->Add(bMute ? "rm.mute" : "rm.unmute"); }
  void SetVolume(int nVolume) override {
    // The base class must run here, unlike for the other commands of this host: GetVolume() is
    // later expected to give back the 50 that was set.
    CRMViewer::SetVolume(nVolume);
    m_log->Add("rm.volume(" + std::to_string(nVolume) + ")");
  }
  // The flag is left out of the entry on purpose of the count: a call with FALSE would add a
  // second "rm.full", so one entry for two commands shows that the screen passed on just the one
  // that was on.
  void SetFullScreen(BOOL bOn) override { m_log->Add("rm.full"); }
  void ResizePlayer(BOOL bCompact) override { m_log->Add(bCompact ? "rm.compact" : "rm.normal"); }
  Log* m_log;
};

class CRecFlash : public qvtest::CCountingWindow<CFlashViewer> {
 public:
  CRecFlash(Log* log, CWnd* pParent, int* pFailures)
      : qvtest::CCountingWindow<CFlashViewer>(pParent), m_log(log), m_pFailures(pFailures) {}
  // The attempt is recorded before it can fail, so failed ones are counted too. The number of
  // failures still due lives in the screen and is reached through a pointer, so it carries over
  // from one attempt to the next even if each uses a new object.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override {
    m_log->Add("flash.create");
    if (m_pFailures && *m_pFailures > 0) {
      --*m_pFailures;
      return FALSE;
    }
    return qvtest::CCountingWindow<CFlashViewer>::Create(nIDTemplate, pParentWnd);
  }
  void StopPlaying() override { m_log->Add("flash.stop"); }
  void Play() override { m_log->Add("flash.play"); }
  void PlayStation(CString strURL, CString strName, CString strSN, int nStatus) override {
    m_log->Add("flash.station(" + std::string(strURL) + "," + std::string(strName) + "," + std::string(strSN) + "," +
               std::to_string(nStatus) + ")");
  }
  Log* m_log;
  int* m_pFailures;
};

// The screen under test runs its own code; this class replaces what surrounds it. The New...
// methods supply recording hosts, and the links to the frame, the bar and the Home tab end in
// plain fields that the tests read.
class CTestScreen : public CPlayerScreenViewer {
 public:
  Log log;
  int flashFailures = 0;
  int barKind = 0;
  int homeTabs = 0;
  // The static casts here hold because the New... overrides below make exactly these types. A
  // screen whose host has not been made gives a null pointer.
  CRecHTML* HTML() const { return static_cast<CRecHTML*>(m_pHTMLViewer); }
  CRecRM* RM() const { return static_cast<CRecRM*>(m_pRMViewer); }
  CRecFlash* Flash() const { return static_cast<CRecFlash*>(m_pFlashViewer); }

 protected:
  CHTMLViewer* NewHTMLViewer() override { return new CRecHTML(&log); }
  CRMViewer* NewRMViewer() override { return new CRecRM(&log); }
  CFlashViewer* NewFlashViewer() override { return new CRecFlash(&log, this, &flashFailures); }
  // There is no tab frame around the screen in these tests, which is why the bar's kind and the
  // Home tab are caught by the two overrides below.
  CTabPagesViewer* GetFrame() const override { return nullptr; }
  void SetBarKind(int nKind) override { barKind = nKind; }
  void SelectHomeTab() override { ++homeTabs; }
};

class PlayerScreenViewerTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    // The page is a child window; a plain top-level dialog holds it.
    ASSERT_TRUE(holder.Create(IDD_POPUP, nullptr));
    holder.MoveWindow(0, 0, 1000, 440);
    // The holder has to be visible, or the checks for a shown host would fail whatever the screen
    // does.
    holder.ShowWindow(SW_SHOW);
    ASSERT_TRUE(screen.Create(IDD_PLAYER_SCREEN, &holder));
    screen.MoveViewer(0, 0, 991, 429);
    screen.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // The page goes before the dialog that holds it, because destroying a parent window destroys
    // its children as well. The members are declared in the matching order: the screen object is
    // destructed before the holder.
    screen.DestroyWindow();
    holder.DestroyWindow();
    DataRootTest::TearDown();
  }
  void CreateHosts() {
    ASSERT_TRUE(screen.CreateHTMLHost());
    ASSERT_TRUE(screen.CreateRealHost());
    ASSERT_TRUE(screen.CreateFlashHost());
    // Making the Flash host records "flash.create", so the log is emptied to let a test start from
    // its own first command.
    screen.log.calls.clear();
  }
  CDialog holder;
  CTestScreen screen;
};

TEST_F(PlayerScreenViewerTest, WithoutHostsNothingPlaysAndEveryKindKeyedCommandDoesNothing) {
  EXPECT_FALSE(screen.IsAnyPlaying());
  for (int kind : {PLAYER_WMP, PLAYER_REAL, PLAYER_HTML, PLAYER_HTML_INFO, PLAYER_FLASH, PLAYER_QUICKTIME, PLAYER_HOME}) {
    SCOPED_TRACE(kind);
    // 7 is a mark that the screen must not overwrite. ShowPlayer() for a kind whose host is
    // missing has to return without changing the shown kind, which is then still 7.
    screen.SetShownKind(7);
    EXPECT_FALSE(screen.IsHostCreated(kind));
    EXPECT_FALSE(screen.IsPlaying(kind));
    EXPECT_FALSE(screen.HasMedia(kind));
    screen.StopMedia(kind);
    screen.PlayMedia(kind);
    screen.SetMute(kind, TRUE);
    screen.SetVolume(kind, 50);
    EXPECT_EQ(screen.GetVolume(kind), 0);
    EXPECT_FALSE(screen.SetFullScreen(kind, TRUE));
    screen.Play(-1, kind, "http://127.0.0.1/x", 0, "Name", "SN1", 1);
    if (kind != PLAYER_QUICKTIME) {  // a kind without a host of the page's is "shown" as nothing
      screen.ShowPlayer(kind);
      EXPECT_EQ(screen.GetShownKind(), 7) << "a kind whose host is missing is not shown";
    }
  }
  screen.ToggleFlashFullScreen(TRUE);
  EXPECT_EQ(screen.homeTabs, 0);
  EXPECT_EQ(screen.barKind, 0);
  EXPECT_EQ(screen.log.Joined(), "");
}

// RealPlayer and the web page report their kind to the bar. The transfer page, Flash inside the
// page and the home page do not, so barKind keeps the 0 it was given. Kind 0 hides the hosts and
// shows nothing in their place.
TEST_F(PlayerScreenViewerTest, ShowPlayerShowsOneHostAndMovesTheBarsKindOnlyForItsOwnKinds) {
  CreateHosts();
  enum Shown { kNone, kHTML, kRM, kFlash };
  struct Case {
    int kind;
    Shown shown;
    bool infoPage;
    int barKind;  // 0: left as it was
    int htmlPage;  // the page the HTML host was told to show, or 0
  } cases[] = {
      {PLAYER_REAL, kRM, false, PLAYER_REAL, 0},
      {PLAYER_HTML, kHTML, false, PLAYER_HTML, PLAYER_HTML},
      {PLAYER_HTML_INFO, kHTML, true, 0, PLAYER_HTML_INFO},
      {PLAYER_FLASH, kFlash, false, 0, 0},
      {PLAYER_HOME, kHTML, false, 0, PLAYER_HOME},
      {0, kNone, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The row starts with the info page visible and with no page flag set. Hiding the info page is
    // then something ShowPlayer() has to do, and a page flag cannot be left from the row before.
    screen.ShowInfoPage();
    screen.barKind = 0;
    screen.m_pHTMLViewer->ShowPage(0);
    screen.ShowPlayer(c.kind);
    EXPECT_EQ(screen.GetShownKind(), c.kind);
    EXPECT_EQ(Visible(screen.m_pHTMLViewer), c.shown == kHTML);
    EXPECT_EQ(Visible(screen.m_pRMViewer), c.shown == kRM);
    EXPECT_EQ(Visible(screen.m_pFlashViewer), c.shown == kFlash);
    EXPECT_EQ(Visible(screen.m_pInfoPage), c.infoPage) << "the transfer page keeps the info page";
    EXPECT_EQ(screen.barKind, c.barKind);
    // For a kind that does not use the page host the flags say nothing, so they are compared for
    // the three page kinds alone, where exactly one of them is set.
    if (c.htmlPage) {
      EXPECT_EQ(screen.m_pHTMLViewer->m_bWebPageShown, c.htmlPage == PLAYER_HTML);
      EXPECT_EQ(screen.m_pHTMLViewer->m_bTransferPageShown, c.htmlPage == PLAYER_HTML_INFO);
      EXPECT_EQ(screen.m_pHTMLViewer->m_bMainPageShown, c.htmlPage == PLAYER_HOME);
    }
  }
  // A notice hides every host and shows the info page with the kind of a notice.
  screen.ShowLoadingNotice("Loading: X", "");
  EXPECT_EQ(screen.GetShownKind(), PLAYER_LOADING);
  EXPECT_TRUE(Visible(screen.m_pInfoPage));
  EXPECT_FALSE(Visible(screen.m_pHTMLViewer) || Visible(screen.m_pRMViewer) || Visible(screen.m_pFlashViewer));
}

// Hidden and shown again, a host would be painted afresh (the page host's web engine draws its
// page again); a play request shows the home page twice on its way to the loading notice.
TEST_F(PlayerScreenViewerTest, ShowingAHostThatIsShownNeverHidesIt) {
  CreateHosts();
  struct Case {
    int first, then;
  } cases[] = {
      {PLAYER_HOME, PLAYER_HOME}, {PLAYER_HTML, PLAYER_HOME}, {PLAYER_HOME, PLAYER_HTML_INFO},
      {PLAYER_REAL, PLAYER_REAL}, {PLAYER_FLASH, PLAYER_FLASH},
  };
  // The web page, the transfer page and the home page share one host. Going from PLAYER_HTML to
  // PLAYER_HOME therefore changes the page inside a visible window, and that window must not be
  // hidden on the way.
  auto hostOf = [&](int kind) -> CWnd* {
    if (kind == PLAYER_REAL) return screen.RM();
    if (kind == PLAYER_FLASH) return screen.Flash();
    return screen.HTML();
  };
  auto hidesOf = [&](int kind) {
    if (kind == PLAYER_REAL) return screen.RM()->hides;
    if (kind == PLAYER_FLASH) return screen.Flash()->hides;
    return screen.HTML()->hides;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.then));
    screen.ShowPlayer(c.first);
    // The counters are cleared between the two calls because the first one may rightly hide hosts
    // that the row before had shown.
    screen.HTML()->hides = screen.RM()->hides = screen.Flash()->hides = 0;
    screen.ShowPlayer(c.then);
    EXPECT_TRUE(Visible(hostOf(c.then)));
    EXPECT_EQ(hidesOf(c.then), 0);
  }
}

TEST_F(PlayerScreenViewerTest, CommandsReachTheHostOfTheirKind) {
  CreateHosts();
  // The expected text fixes the order as well as the calls. Playing Flash, for example, stops
  // RealPlayer, blanks the web page and then hands over the station. Blanking as part of a start
  // selects no tab, while stopping Flash or the web page selects Home once.
  struct Case {
    const char* what;
    std::function<void()> command;
    const char* calls;
    int homeTabs;
  } cases[] = {
      {"stop RealPlayer", [&] { screen.StopMedia(PLAYER_REAL); }, "rm.stop", 0},
      {"stop Flash: the web page is blanked and home selected", [&] { screen.StopMedia(PLAYER_FLASH); },
       "flash.stop html.navigate(3,about:blank)", 1},
      {"stop the web page", [&] { screen.StopMedia(PLAYER_HTML); }, "html.navigate(3,about:blank)", 1},
      {"resume", [&] { screen.PlayMedia(PLAYER_REAL), screen.PlayMedia(PLAYER_FLASH), screen.PlayMedia(PLAYER_HTML); },
       "rm.play flash.play", 0},
      {"mute", [&] { screen.SetMute(PLAYER_REAL, TRUE), screen.SetMute(PLAYER_FLASH, FALSE); }, "rm.mute", 0},
      {"volume unchanged to the host", [&] { screen.SetVolume(PLAYER_REAL, 50); }, "rm.volume(50)", 0},
      {"full screen only when on", [&] { screen.SetFullScreen(PLAYER_REAL, FALSE), screen.SetFullScreen(PLAYER_REAL, TRUE); },
       "rm.full", 0},
      {"play RealPlayer: the others stop and the web page is blanked",
       [&] { screen.Play(-1, PLAYER_REAL, "rtsp://127.0.0.1/a", 0, "Radio A", "SN7", 4); },
       "rm.stop html.navigate(3,about:blank) rm.station(-1,rtsp://127.0.0.1/a,0,Radio A,SN7,4)", 0},
      {"play Flash", [&] { screen.Play(-1, PLAYER_FLASH, "http://127.0.0.1/m.swf", 0, "Movie", "SN8", 1); },
       "rm.stop html.navigate(3,about:blank) flash.station(http://127.0.0.1/m.swf,Movie,SN8,1)", 0},
      {"play a web page", [&] { screen.Play(-1, PLAYER_HTML, "http://127.0.0.1/p", 0, "Page", "SN9", 1); },
       "rm.stop html.navigate(3,about:blank) html.navigate(3,http://127.0.0.1/p) html.name(Page)", 0},
      {"compact", [&] { screen.SetCompactMode(TRUE); }, "html.compact rm.compact", 0},
      {"normal", [&] { screen.SetCompactMode(FALSE); }, "html.normal rm.normal", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen.log.calls.clear();
    screen.homeTabs = 0;
    c.command();
    EXPECT_EQ(screen.log.Joined(), c.calls);
    EXPECT_EQ(screen.homeTabs, c.homeTabs);
  }
  // The value comes from the volume row of the table above. The web page has no volume of its own
  // and answers 0.
  EXPECT_EQ(screen.GetVolume(PLAYER_REAL), 50);
  EXPECT_EQ(screen.GetVolume(PLAYER_HTML), 0);
}

TEST_F(PlayerScreenViewerTest, PlayingAndMediaFollowTheHostsFlags) {
  CreateHosts();
  EXPECT_FALSE(screen.IsAnyPlaying());
  screen.ShowPlayer(PLAYER_HTML);
  // For PLAYER_HTML "playing" means that the transfer page is shown. An ordinary web page does not
  // count, so it gives no reason to ask before it is replaced.
  EXPECT_FALSE(screen.IsPlaying(PLAYER_HTML)) << "the web page is not the transfer page";
  screen.ShowPlayer(PLAYER_HTML_INFO);
  EXPECT_TRUE(screen.IsPlaying(PLAYER_HTML));
  EXPECT_TRUE(screen.IsAnyPlaying());
  EXPECT_TRUE(screen.IsPlaying(0)) << "any other code asks every host";
  screen.ShowPlayer(PLAYER_HOME);
  EXPECT_FALSE(screen.IsAnyPlaying());

  // The flags are set by hand, since the recording Play() and PlayStation() do not touch them.
  screen.RM()->m_bPlaying = TRUE;
  EXPECT_TRUE(screen.IsPlaying(PLAYER_REAL));
  EXPECT_FALSE(screen.IsPlaying(PLAYER_FLASH));
  EXPECT_TRUE(screen.IsAnyPlaying());
  // RealPlayer can be playing without media: HasMedia() waits for m_bHasPlayed. The page and Flash
  // hosts answer TRUE as soon as they exist, although neither is playing here.
  EXPECT_FALSE(screen.HasMedia(PLAYER_REAL));
  screen.RM()->m_bHasPlayed = TRUE;
  EXPECT_TRUE(screen.HasMedia(PLAYER_REAL));
  EXPECT_TRUE(screen.HasMedia(PLAYER_HTML));
  EXPECT_TRUE(screen.HasMedia(PLAYER_FLASH));
}

TEST_F(PlayerScreenViewerTest, FullScreenFlashLeavesThePageAndStaysShownUntilItComesBack) {
  CreateHosts();
  CFlashViewer* flash = screen.m_pFlashViewer;
  screen.ShowPlayer(PLAYER_FLASH);
  // Going to full screen takes the window out of the page: it loses its parent and its child style
  // and its quality becomes 0. From then on hiding the page's hosts must pass it by.
  screen.ToggleFlashFullScreen(TRUE);
  EXPECT_TRUE(flash->m_bFullScreen);
  EXPECT_EQ(flash->m_nQuality, 0);
  EXPECT_EQ(flash->GetParent(), nullptr);
  EXPECT_FALSE(flash->GetStyle() & WS_CHILD);
  EXPECT_TRUE(Visible(flash)) << "the info page's status does not hide the full-screen host";

  // Showing the host again in full screen hands the bar its kind; other hosts leave it alone.
  screen.ShowPlayer(PLAYER_FLASH);
  EXPECT_EQ(screen.barKind, PLAYER_FLASH);
  EXPECT_TRUE(Visible(flash));
  screen.ShowPlayer(PLAYER_REAL);
  EXPECT_TRUE(Visible(flash)) << "a full-screen host is not hidden for another";

  // TRUE while already in full screen means back, and this way sets the quality to -1. FALSE also
  // comes back but leaves the quality at the 0 that full screen had set, which is the difference
  // checked at the end.
  screen.ToggleFlashFullScreen(TRUE);  // the command toggles back
  EXPECT_FALSE(flash->m_bFullScreen);
  EXPECT_EQ(flash->m_nQuality, -1);
  EXPECT_EQ(flash->GetParent(), &screen);
  EXPECT_TRUE(flash->GetStyle() & WS_CHILD);

  screen.ToggleFlashFullScreen(FALSE);  // off while not in full screen: nothing
  EXPECT_EQ(flash->GetParent(), &screen);
  screen.ToggleFlashFullScreen(TRUE);
  screen.ToggleFlashFullScreen(FALSE);  // off while in full screen comes back without the quality
  EXPECT_FALSE(flash->m_bFullScreen);
  EXPECT_EQ(flash->m_nQuality, 0);
  EXPECT_EQ(flash->GetParent(), &screen);
}

// CreateFlashHost() makes at most two attempts. With one failure due, the first attempt uses it up
// and the second succeeds; with two, both fail, the result is FALSE and the host pointer is null
// again.
TEST_F(PlayerScreenViewerTest, HostCreationTriesFlashTwiceAndNeverMakesAHostTwice) {
  struct Case {
    int failures;
    BOOL created;
    const char* calls;
  } cases[] = {
      {0, TRUE, "flash.create"},
      {1, TRUE, "flash.create flash.create"},
      {2, FALSE, "flash.create flash.create"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failures);
    // A new screen is used for each row, because a host that was made once would keep the next row
    // from trying.
    CTestScreen other;
    ASSERT_TRUE(other.Create(IDD_PLAYER_SCREEN, &holder));
    other.flashFailures = c.failures;
    EXPECT_EQ(other.CreateFlashHost(), c.created);
    EXPECT_EQ(other.IsHostCreated(PLAYER_FLASH), c.created);
    EXPECT_EQ(other.m_pFlashViewer != nullptr, c.created != FALSE);
    EXPECT_EQ(other.log.Joined(), c.calls);
    if (c.created) {
      other.log.calls.clear();
      CFlashViewer* before = other.m_pFlashViewer;
      // FALSE also means that a host exists already and nothing was made now. IsHostCreated() is
      // the call that tells this from a failure.
      EXPECT_FALSE(other.CreateFlashHost());
      EXPECT_EQ(other.m_pFlashViewer, before) << "a second creation changes nothing";
      EXPECT_EQ(other.log.Joined(), "");
    }
    other.DestroyWindow();
  }
  EXPECT_TRUE(screen.CreateHTMLHost());
  EXPECT_FALSE(screen.CreateHTMLHost());
  EXPECT_TRUE(screen.CreateRealHost());
  EXPECT_FALSE(screen.CreateRealHost());
  EXPECT_TRUE(screen.CreateQTHost());
  EXPECT_TRUE(screen.IsHostCreated(PLAYER_QUICKTIME));
  EXPECT_FALSE(screen.CreateQTHost()) << "the QuickTime host is made once";
}

TEST_F(PlayerScreenViewerTest, NavigateHTMLMakesTheHostWhenItIsMissing) {
  EXPECT_FALSE(screen.IsHostCreated(PLAYER_HTML));
  // CreateHosts() is not called here, so the navigation has to make the host itself and still
  // deliver the address to it. PLAYER_HOME appears as -1 in the entry.
  screen.NavigateHTML(PLAYER_HOME, "http://127.0.0.1/home");
  ASSERT_TRUE(screen.IsHostCreated(PLAYER_HTML));
  EXPECT_EQ(screen.log.Joined(), "html.navigate(-1,http://127.0.0.1/home)");
}

TEST_F(PlayerScreenViewerTest, TheLayoutsMoveAndResizeThePage) {
  struct Case {
    BOOL compact;
    int width, height;
  } cases[] = {{TRUE, 480, 360}, {FALSE, 991, 429}};
  // The compact layout comes first because SetUp() already gave the page 991 by 429; the second
  // row then has to bring that size back from 480 by 360.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compact);
    screen.SetCompactMode(c.compact);
    CRect rc;
    screen.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), c.width);
    EXPECT_EQ(rc.Height(), c.height);
    // Above the info page the page's own skin shows, not a dialog's plain background.
    qvtest::GrabbedWindow shot(&screen);
    EXPECT_NE(shot.At(100, 10), GetSysColor(COLOR_BTNFACE));
  }
  ASSERT_NE(screen.m_pInfoPage, nullptr);
  CRect info;
  screen.m_pInfoPage->GetWindowRect(&info);
  // GetWindowRect() gives screen coordinates, so the rectangle is converted to the page's own
  // before it is compared. The loop ended on the normal layout, and the expected position belongs
  // to that one.
  screen.ScreenToClient(&info);
  EXPECT_EQ(info, CRect(1, 50, 991, 437));
}

}  // namespace
