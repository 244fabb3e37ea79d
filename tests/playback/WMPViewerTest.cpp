// The Windows Media host: the playlist rewrite, the reactions to the control's events and timer
// ticks, and plays with the real control over a loopback server.
#include <gtest/gtest.h>

#include <errno.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/DataRoot.h"
#include "helpers/HttpTestServer.h"
#include "helpers/RtspTestServer.h"
#include "playback/RecordingPlayerHost.h"
#include "playback/TempPlaylist.h"
#include "playback/WMPViewer.h"
#include "system/StdioFile.h"
#include "testing/MediaTesting.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Cursor.h"
#include "ui/Menu.h"

namespace {

// A host whose outside world writes down what it was told, over a scripted play state.
class CRecordingWMPViewer : public qvtest::CRecordingPlayerHost<CWMPViewer> {
 public:
  CRecordingWMPViewer() : CRecordingPlayerHost(PLAYER_WMP) {}
  using CWMPViewer::OnPointerTick;
  using CWMPViewer::OnWatchTick;
  using CWMPViewer::ShowContextMenu;
  using CWMPViewer::StopPlaying;
  // Goes straight into OnTimer: no window, no real timer and no waiting are needed for a tick.
  void SendTimer(UINT_PTR nID) { OnTimer(nID); }

  // The control reports a new play state.
  void State(long n) {
    // The state is set before the event is passed on, so that GetPlayState agrees with it if the
    // handler asks.
    playState = n;
    OnPlayStateChange(n);
  }

  long playState = 0;
  // Over the real control: its play state and the real playlist download.
  bool real = false;

 protected:
  BOOL IsScreenPlaying() override { return screenPlaying; }
  void SetStatusText(CString s) override { Note(std::string("text '") + s.GetString() + "'"); }
  void SelectTab(UINT n) override { Note("tab " + std::to_string(n)); }
  int AddToFavourites(int nGroup, CString sn) override {
    Note("favourite " + std::to_string(nGroup) + " " + sn.GetString());
    return 0;
  }
  // An empty text unless real is set, so a scripted play does not go to the network for a
  // playlist.
  CString DownloadPlaylist(const CString& url) override { return real ? CWMPViewer::DownloadPlaylist(url) : CString(); }
  long GetPlayState() override { return real ? CWMPViewer::GetPlayState() : playState; }
  BOOL IsPointerOverPicture() override { return real ? CWMPViewer::IsPointerOverPicture() : pointerOver; }
};

// The status is the one the station already carries. With 0 kept, a start writes status 1 and a
// failure writes 4; a status that is kept already is not written again, which is why some of the
// expected logs below lack it.
STATIONPLAYREC Station(int nStatus = 0) {
  STATIONPLAYREC rec;
  rec.strURL = "http://127.0.0.1:1/clip.mp4";
  rec.strName = "Chan";
  rec.strSN = "SN1";
  rec.nStatus = nStatus;
  return rec;
}

// One step of a play: 'p' a new play, 's' a play state, 'q' a play state whose event the host
// does not see, 'e' an error event, 'm' a media error, 'x' the end of stream, 't' a watch tick at
// the clock value, 'S' the host's own stop.
struct Step {
  char what;
  long value;
};

struct EventCase {
  const char* name;
  int keptStatus;
  BOOL screenPlaying;
  std::vector<Step> steps;
  const char* log;
};

// The log must match whole, so the rows also prove what does not happen. In the buffering row the
// states 3, 3, 6, 6, 3 give one picture, one notice and one clearing of it: the repeated 3 and 6
// add nothing. After a failure the states 1 and 0 add "display off" but no "show -1", so the
// notice stays on the screen.
TEST(WMPViewerEvents, TheControlsEventsAndTicksDriveStatusPictureAndReports) {
  const EventCase cases[] = {
      {"a start: status 1 once, the picture with the first Playing, whatever the clock", 0, TRUE,
       {{'p', 0}, {'s', 9}, {'s', 6}, {'t', 100}, {'s', 3}, {'t', 100}, {'t', 101}, {'t', 102}},
       "display off; text ''; status SN1 1; show 1; display on; tab 3001"},
      {"a Playing the host did not hear of is shown by the next tick", 0, TRUE,
       {{'p', 0}, {'q', 3}, {'t', 100}, {'t', 101}},
       "show 1; display on; tab 3001"},
      {"buffering while playing shows its notice, playing again clears it", 1, TRUE,
       {{'p', 0}, {'s', 3}, {'s', 3}, {'s', 6}, {'s', 6}, {'s', 3}},
       "display off; text ''; show 1; display on; tab 3001; display on; text 'Buffering..'; display off; text ''"},
      {"two errors in one play report once and leave the notice", 0, TRUE,
       {{'p', 0}, {'s', 3}, {'e', 0}, {'m', 0}, {'e', 0}},
       "display off; text ''; status SN1 1; show 1; display on; tab 3001; status SN1 4; report SN1 Chan; "
       "display off; reset"},
      {"a stopped state after the failure keeps the notice", 0, TRUE,
       {{'p', 0}, {'e', 0}, {'s', 1}, {'s', 0}},
       "status SN1 4; report SN1 Chan; display off; reset; display off; display off"},
      {"each play reports its own failure once", 4, TRUE,
       {{'p', 0}, {'e', 0}, {'p', 0}, {'m', 0}},
       "report SN1 Chan; display off; reset; report SN1 Chan; display off; reset"},
      {"no report while the screen does not play this kind", 0, FALSE,
       {{'p', 0}, {'e', 0}},
       "status SN1 4; display off; reset"},
      {"media ended, ready and the end of stream stop and show the home page", 1, TRUE,
       {{'p', 0}, {'s', 8}, {'p', 0}, {'s', 10}, {'p', 0}, {'x', 0}, {'x', 0}},
       "display off; reset; show -1; display off; reset; show -1; display off; reset; show -1"},
      {"the stopped state clears the play and shows the home page", 1, TRUE,
       {{'p', 0}, {'s', 3}, {'s', 1}},
       "display off; text ''; show 1; display on; tab 3001; display off; show -1"},
      {"the undefined state shows the home page without a stop", 1, TRUE,
       {{'p', 0}, {'s', 0}, {'S', 0}},
       "display off; show -1"},
      {"ticks before a play or after a stop do nothing", 1, TRUE,
       {{'t', 100}, {'p', 0}, {'S', 0}, {'s', 3}, {'t', 100}, {'t', 102}},
       "display off; reset; show -1; display off; text ''"},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingWMPViewer host;
    host.screenPlaying = c.screenPlaying;
    for (const Step& step : c.steps) {
      switch (step.what) {
        case 'p': host.PlayStation(Station(c.keptStatus)); break;
        case 's': host.State(step.value); break;
        // The field changes without an event; the next tick has to find the new state by asking.
        case 'q': host.playState = step.value; break;
        case 'e': host.OnPlayerError(); break;
        case 'm': host.OnPlayerMediaError(nullptr); break;
        case 'x': host.OnEndOfStream(0); break;
        case 'S': host.StopPlaying(); break;
        case 't':
          host.now = step.value;
          host.SendTimer(IDT_WMP_WATCH);
          break;
      }
    }
    EXPECT_EQ(host.Log(), c.log);
  }
}

struct RewriteCase {
  const char* name;
  const char* text;
  const char* expected;
};

// The order of the cuts shows in the results. Blanks between tags go before entries are judged, so
// an entry holding one blank counts as empty. Empty entries go before filled ones are joined, so
// they leave no line feed. A join cuts an end tag together with the start tag behind it: three
// entries need two joins and leave two line feeds at the end.
TEST(WMPViewerPlaylist, RewriteCleansTheDownloadedPlaylist) {
  const RewriteCase cases[] = {
      {"one filled entry: tags, blanks and line feeds go",
       "<ASX version=\"3.0\">\n  <title>News</title>\n  <entry>\n    <ref href=\"mms://a/1\" />\n  </entry>\n</ASX>\n",
       "<ASX version=\"3.0\"><entry><ref href=\"mms://a/1\" /></entry></ASX>"},
      {"an empty second entry goes",
       "<asx><entry><ref href=\"http://a/1\"/></entry><entry>\n</entry></asx>",
       "<asx><entry><ref href=\"http://a/1\"/></entry></asx>"},
      {"adjacent empty entries all go",
       "<asx><entry></entry><entry></entry><entry> </entry><entry><ref href=\"x\"/></entry></asx>",
       "<asx><entry><ref href=\"x\"/></entry></asx>"},
      {"an empty entry at the very start goes",
       "<entry></entry><entry><ref href=\"x\"/></entry>", "<entry><ref href=\"x\"/></entry>"},
      {"two filled entries merge into one with a line feed at the end",
       "<asx><entry><ref href=\"a\"/></entry><entry><ref href=\"b\"/></entry></asx>",
       "<asx><entry><ref href=\"a\"/><ref href=\"b\"/></entry></asx>\n"},
      {"three filled entries, one line feed per merge",
       "<asx><Entry><ref href=\"a\"/></Entry><ENTRY><ref href=\"b\"/></ENTRY><entry><ref href=\"c\"/></entry></asx>",
       "<asx><Entry><ref href=\"a\"/><ref href=\"b\"/><ref href=\"c\"/></entry></asx>\n\n"},
      {"lower-case title, author and copyright go, upper case stays",
       "<asx><title>t</title><author>a</author><copyright>c</copyright><TITLE>T</TITLE><entry><ref href=\"x\"/></entry></asx>",
       "<asx><TITLE>T</TITLE><entry><ref href=\"x\"/></entry></asx>"},
      {"pictures, buffering and duration pieces go",
       "<asx><banner href=\"b.gif\"/><logo href=\"l.jpg\"/><param name=\"ShowWhileBuffering\"/>"
       "<DURATION VALUE=\"00:01\"/><entry><ref href=\"x\"/></entry></asx>",
       "<asx><entry><ref href=\"x\"/></entry></asx>"},
      {"the pieces that hold the listing site's name or marker go, the tags around them stay",
       "<asx><moreinfo href=\"http://listing.quovantero.example/x\"/><abstract>Quovanta rocks</abstract><entry><ref href=\"x\"/></entry></asx>",
       "<asx><abstract><entry><ref href=\"x\"/></entry></asx>"},
      {"text after the last '>' is dropped", "<asx><entry><ref href=\"x\"/></entry></asx> trailing",
       "<asx><entry><ref href=\"x\"/></entry></asx>"},
      {"no '>' at all gives nothing", "just some text without tags", ""},
      {"an entry tag cut off at the end", "<asx><entry><ref href=\"a\"/></entry><entry", "<asx><entry><ref href=\"a\"/></entry>"},
      {"an empty entry whose end tag is cut off stays", "<entry></entr>", "<entry></entr>"},
      {"a merge whose next start tag never closes takes the rest",
       "<entry><ref href=\"a\"/></entry><entry x=\"1\" y>",
       "<entry><ref href=\"a\"/>\n"},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(CWMPViewer::RewritePlaylist(c.text), c.expected);
  }
}

TEST(WMPViewerPlaylist, RewriteStaysInsideAnyInput) {
  // Every cut of a playlist: no step may read past the text or loop.
  const std::string full =
      "<asx><entry></entry><entry><ref href=\"a\"/></entry></entry><entry><ENTRY></entry><entry x>";
  for (size_t n = 0; n <= full.size(); ++n) {
    CString cut(full.substr(0, n).c_str());
    CString result = CWMPViewer::RewritePlaylist(cut);
    EXPECT_LE(result.GetLength(), cut.GetLength() + 8) << n;
  }
  // A text past the bound is not a listing site's playlist.
  std::string huge(2 * 1024 * 1024, ' ');
  // A good entry stands behind more than two million blanks, so the empty result comes from the
  // size and not from a text without tags.
  huge += "<entry><ref href=\"a\"/></entry>";
  EXPECT_STREQ(CWMPViewer::RewritePlaylist(CString(huge.c_str())), "");
}

struct AddressCase {
  const char* url;
  // Non-zero marks a playlist of this machine, which is not rewritten even when its name fits the
  // pattern.
  int local;
  bool rewritten;
};

// Four things must hold together, in any letter case: ".php?" somewhere, ".asx?" somewhere, ".asx"
// at the end, and an address that is not local. Each row expected to be false breaks just one of
// them.
TEST(WMPViewerPlaylist, OnlyAListingSitesPlaylistAddressIsRewritten) {
  const AddressCase cases[] = {
      {"http://site/list.php?id=1&f=x.asx?y=.asx", 0, true},
      {"HTTP://SITE/LIST.PHP?ID=1&F=X.ASX?Y=.ASX", 0, true},
      {"http://site/list.php?f=a.asx", 0, false},        // no ".asx?"
      {"http://site/list.asx?x=.asx", 0, false},         // no ".php?"
      {"http://site/a.php?b.asx?c", 0, false},           // does not end in .asx
      {"http://site/a.php?b.asx?c.asx", 1, false},       // local
      {"/srv/clips/a.php?b.asx?c.asx", 1, false},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(CWMPViewer::NeedsPlaylistRewrite(c.url, c.local), c.rewritten ? TRUE : FALSE);
  }
}

}  // namespace

namespace {

struct MenuCase {
  const char* name;
  long playState;
  int alwaysOnTop;
  INT_PTR choice;
  const char* items;
  const char* log;
};

// While buffering, state 6, the full-screen item is absent; with the option on, the top item reads
// "Send to Back" and its command is 4 in place of 5. A returned command that has no item must do
// nothing, as the row with 3 proves.
TEST(WMPViewerMenu, TheContextMenuOffersWhatFitsAndRunsTheChoice) {
  const char* kPlaying = "Now Playing: Chan|-|Stop|Play in Full Screen|-|Always on Top|Add To Favorites|-|"
                         "View / Modify details of Chan";
  const MenuCase cases[] = {
      {"stop", 3, 0, 1, kPlaying, "bar 12208"},
      {"always on top", 3, 0, 5, kPlaying, "on top on"},
      {"send to back", 6, 1, 4,
       "Now Playing: Chan|-|Stop|-|Send to Back|Add To Favorites|-|View / Modify details of Chan", "on top off"},
      {"favourites", 3, 0, 8, kPlaying, "favourite 0 SN1"},
      {"details of the station that plays", 3, 0, 7, kPlaying, "details SN1"},
      {"dismissed", 3, 0, 0, kPlaying, ""},
      {"the home command has no item", 3, 0, 3, kPlaying, ""},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ModalAnswers::Reset();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 991, 429, nullptr, nullptr));
    CRecordingWMPViewer host;
    ASSERT_TRUE(host.Create(IDD_WMP_VIEWER, &parent));
    host.PlayStation(Station(1));
    host.playState = c.playState;
    host.alwaysOnTop = c.alwaysOnTop;
    host.log.clear();
    // Queued ahead of the call, which opens the menu modally and returns with the choice carried
    // out.
    qvtest::ModalAnswers::Answer(c.choice);
    host.ShowContextMenu(CPoint(20, 30));
    ASSERT_EQ(qvtest::ModalAnswers::Asked().size(), 1u);
    std::string items;
    for (const AFX_MODAL_MENU_ITEM& item : qvtest::ModalAnswers::Asked()[0].items) {
      if (!items.empty()) items += "|";
      items += (item.nFlags & MF_SEPARATOR) ? "-" : item.strText.GetString();
      // An item without an id is a title; it has to be greyed, since choosing it would return 0,
      // the same as a dismissal.
      if (item.nID == 0 && !(item.nFlags & MF_SEPARATOR)) { EXPECT_TRUE(item.nFlags & MF_GRAYED); }
    }
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(host.Log(), c.log);
    // The mark for an open menu must be taken back on every way out, the dismissed menu included.
    EXPECT_FALSE(host.m_bMenuOpen);
    host.DestroyWindow();
    parent.DestroyWindow();
  }
  qvtest::ModalAnswers::Reset();
}

}  // namespace

namespace {

// The display counter as it stands.
int DisplayCount() {
  // Raising and lowering cancel out, so asking does not change what is measured. With the pointer
  // showing, ShowCursor(TRUE) gives 1 and the result is 1 - 1 = 0.
  int n = ShowCursor(TRUE);
  ShowCursor(FALSE);
  return n - 1;
}

class WMPViewerPointer : public ::testing::Test {
 protected:
  void TearDown() override { qvtest::ResetUiState(); }
};

// The tick after a move finds that the pointer moved and leaves it; the next one hides it. So a
// pointer is hidden at the second tick after a move at the earliest. Showing needs no tick: the
// counter is back at 0 right after the move and right after the stop.
TEST_F(WMPViewerPointer, ARestingPointerOverThePictureIsHiddenOnceAndAMoveShowsItAtOnce) {
  CRecordingWMPViewer host;
  host.PlayStation(Station(1));
  host.OnPlayerMouseMove(0, 0, 10, 10);
  host.SendTimer(IDT_HIDE_POINTER);  // moved since the last tick
  EXPECT_EQ(DisplayCount(), 0);
  // Four of the five ticks find it hidden already. ShowCursor counts, so a hide on each would give
  // -5 and one show would no longer bring the pointer back.
  for (int i = 0; i < 5; ++i) host.SendTimer(IDT_HIDE_POINTER);
  EXPECT_EQ(DisplayCount(), -1);  // hidden once, however long it rests
  host.OnPlayerMouseMove(0, 0, 11, 10);
  EXPECT_EQ(DisplayCount(), 0);
  host.SendTimer(IDT_HIDE_POINTER);
  host.SendTimer(IDT_HIDE_POINTER);
  EXPECT_EQ(DisplayCount(), -1);
  host.StopPlaying();
  EXPECT_EQ(DisplayCount(), 0);
  // Showing a pointer that shows already does not raise the counter.
  host.StopPlaying();
  // Both the second stop and this move meet a pointer that shows; a show for either would leave
  // the counter above 0, and a later single hide would not hide.
  host.OnPlayerMouseMove(0, 0, 12, 12);
  EXPECT_EQ(DisplayCount(), 0);
}

struct PointerCase {
  const char* name;
  int hidePointer;
  BOOL playerPage;
  int shownKind;
  BOOL over;
};

// Each row breaks a single condition of the rule and keeps the other three, so a condition the
// host forgot would let the pointer vanish in its row.
TEST_F(WMPViewerPointer, EveryConditionOfTheRuleMustHoldToHide) {
  const PointerCase cases[] = {
      {"option off", 0, TRUE, PLAYER_WMP, TRUE},
      {"another page", 1, FALSE, PLAYER_WMP, TRUE},
      {"another host shown", 1, TRUE, PLAYER_HOME, TRUE},
      {"outside the picture", 1, TRUE, PLAYER_WMP, FALSE},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingWMPViewer host;
    host.hidePointer = c.hidePointer;
    host.playerPage = c.playerPage;
    host.shownKind = c.shownKind;
    host.pointerOver = c.over;
    host.PlayStation(Station(1));
    host.OnPlayerMouseMove(0, 0, 10, 10);
    for (int i = 0; i < 4; ++i) host.SendTimer(IDT_HIDE_POINTER);
    EXPECT_EQ(DisplayCount(), 0);
  }
}

}  // namespace

namespace {

// The host over the real control, a child of a shown window as on the player screen, and the
// states the control reported to it.
class CPlayingWMPViewer : public CRecordingWMPViewer {
 public:
  std::vector<long> states;

 protected:
  // As the player screen answers: this host plays while its playing flag is set.
  BOOL IsScreenPlaying() override { return screenPlaying && m_bPlaying; }
  // This entry takes the event in place of the base class's own, so the base reaction has to be
  // called from here; without it the host would record states and not react to them.
  void OnStateSeen(long n) {
    states.push_back(n);
    OnPlayStateChange(n);
  }
  DECLARE_EVENTSINK_MAP()
};

BEGIN_EVENTSINK_MAP(CPlayingWMPViewer, CRecordingWMPViewer)
  ON_EVENT(CPlayingWMPViewer, IDC_WMP_PLAYER, DISPID_WMPCOREEVENT_PLAYSTATECHANGE, OnStateSeen, VTS_I4)
END_EVENTSINK_MAP()

// Whether the states hold the wanted ones in this order (others may come between).
bool InOrder(const std::vector<long>& states, const std::vector<long>& wanted) {
  // Walks the states once and moves on in the wanted list at every match. States 9, 6, 6, 3 hold
  // 9, 6, 3 in order; 6, 9, 3 do not, since no 6 follows the 9. An empty wanted list is held by
  // any states.
  size_t i = 0;
  for (long s : states)
    if (i < wanted.size() && s == wanted[i]) ++i;
  return i == wanted.size();
}

int Count(const std::vector<std::string>& log, const std::string& entry) {
  int n = 0;
  for (const std::string& e : log) n += e == entry;
  return n;
}

// Plays against the real control. The fixture builds the clip, the loopback server, a shown parent
// and the host as its child. It takes the host down before its parent and the server after both,
// so that no play is still reading from a server that has gone.
class WMPViewerPlayback : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    clip = Root() + "/clip.mp4";
    // Four seconds of picture and sound, with its index first so that it plays as it arrives.
    std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=320x180:rate=25 -f lavfi "
                      "-i sine=frequency=440:sample_rate=44100 -t 4 -c:v libx264 -preset veryfast -pix_fmt yuv420p "
                      "-c:a aac -movflags +faststart -shortest '" + clip + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    server.ServeFile("/clip.mp4", clip, "video/mp4");
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 0, 0, 991, 429, nullptr, nullptr));
    // Set before the first play, so that the play state, the pointer test and the playlist
    // download come from the real host.
    host.real = true;
    ASSERT_TRUE(host.Create(IDD_WMP_VIEWER, &parent));
    host.ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // SetUp may have stopped before the windows were made, and gtest runs TearDown all the same,
    // so the handles are asked for first.
    if (host.GetSafeHwnd()) host.DestroyWindow();
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
    server.Stop();
    qvtest::ResetUiState();
    DataRootTest::TearDown();
  }
  STATIONPLAYREC At(const std::string& url) {
    // The station comes with status 0, so every play that starts logs "status SN1 1" anew and the
    // tests can wait for it.
    STATIONPLAYREC rec = Station();
    rec.strURL = url.c_str();
    return rec;
  }
  // Runs the message loop until the entry is there, at most 15 s. An entry from an earlier play
  // satisfies it at once, so a test that waits for the same one twice has to clear the log in
  // between.
  bool Logged(const std::string& entry) {
    return qvtest::PumpUntil([&] { return Count(host.log, entry) > 0; }, 15000);
  }

  std::string clip;
  qvtest::HttpTestServer server;
  CWnd parent;
  CPlayingWMPViewer host;
};

TEST_F(WMPViewerPlayback, AClipPlaysStopsPlaysAgainAndEndsWithTheStream) {
  host.PlayStation(At(server.Url("/clip.mp4")));
  ASSERT_TRUE(Logged("status SN1 1"));
  // The picture comes with the first Playing, its first frame, without waiting for the clock.
  EXPECT_EQ(Count(host.log, "show 1"), 1);
  EXPECT_TRUE(host.m_bPictureShown);
  // Other states may lie between; what counts is that the way to the first Playing went through 9
  // and 6.
  EXPECT_TRUE(InOrder(host.states, {9, 6, 3}));
  host.StopPlaying();
  EXPECT_EQ(host.states.back(), 1);
  EXPECT_EQ(host.log.back(), "show -1");

  // Both records start afresh; the states of the first play would otherwise already fill part of
  // the order 9, 3, 8.
  host.log.clear();
  host.states.clear();
  host.PlayStation(At(server.Url("/clip.mp4")));
  ASSERT_TRUE(qvtest::PumpUntil([&] { return InOrder(host.states, {9, 3, 8}); }, 15000));
  ASSERT_TRUE(Logged("show -1"));
  EXPECT_FALSE(host.m_bPlaying);
  EXPECT_EQ(Count(host.log, "reset"), 1);
  EXPECT_EQ(Count(host.log, "report SN1 Chan"), 0);
}

TEST_F(WMPViewerPlayback, AListingSitesPlaylistIsCleanedIntoTheTemporaryFileAndPlayed) {
  const std::string asx = "<ASX version=\"3.0\">\r\n<title>Listing</title>\r\n<entry>\r\n</entry>\r\n<entry>\r\n"
                          "  <ref href=\"" + server.Url("/clip.mp4") + "\" />\r\n</entry>\r\n</ASX>\r\n";
  server.Serve("/list.php?id=7&f=a.asx?s=.asx", qvtest::HttpResponse::Text(asx, "video/x-ms-asf"));
  host.PlayStation(At(server.Url("/list.php?id=7&f=a.asx?s=.asx")));
  // The playlist comes on a worker; the play goes on when it is there.
  ASSERT_TRUE(qvtest::PumpUntil([&] { return host.m_bPlaying == TRUE; }, 10000));
  CString path = CWMPViewer::GetTempPlaylistPath();
  // From here the station kept by the host is the cleaned file: its address and its local mark are
  // both replaced, so the listing's own address is no longer what plays.
  EXPECT_EQ(host.m_station.strURL, tempplaylist::AddressOf(path));
  EXPECT_EQ(host.m_station.nLocal, 1);
  // The file is not the downloaded text with pieces cut out but a playlist written anew: tags in
  // lower case, one to a line, without the title and the empty entry.
  EXPECT_EQ(qvtest::ReadFile(path.GetString()),
            "<asx version=\"3.0\">\n<entry>\n<ref href=\"" + server.Url("/clip.mp4") + "\"/>\n</entry>\n</asx>\n");
  EXPECT_TRUE(Logged("status SN1 1"));
}

TEST_F(WMPViewerPlayback, APlaylistTheServerHoldsLeavesTheUserInterfaceFreeAndAStopOrANewerPlayDropsIt) {
  qvtest::HttpResponse held = qvtest::HttpResponse::Text("<asx><entry><ref href=\"" + server.Url("/clip.mp4") + "\"/></entry></asx>");
  held.hold = true;
  server.Serve("/held.php?f=a.asx?s=.asx", held);
  // A stop while the playlist is on its way: nothing plays when it comes.
  host.PlayStation(At(server.Url("/held.php?f=a.asx?s=.asx")));
  // The request must have arrived first; a stop before the fetch began would prove nothing about
  // dropping its result.
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  EXPECT_FALSE(host.m_bPlaying) << "PlayStation returned while the server holds the playlist";
  host.StopPlaying();
  // A newer play while the next one is on its way: the newer one plays, the older never does.
  host.PlayStation(At(server.Url("/held.php?f=a.asx?s=.asx")));
  ASSERT_TRUE(server.WaitForRequests(2, std::chrono::seconds(5)));
  host.PlayStation(At(server.Url("/clip.mp4")));
  EXPECT_EQ(host.m_station.strURL, server.Url("/clip.mp4").c_str());
  server.Release();
  ASSERT_TRUE(Logged("status SN1 1"));
  // The condition is never met, so this runs the message loop for 300 ms and gives the late
  // playlists time to arrive before the last check.
  qvtest::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(host.m_station.strURL, server.Url("/clip.mp4").c_str());
}

TEST_F(WMPViewerPlayback, FullScreenHidesTheRestingPointerAndEscapeLeavesIt) {
  host.PlayStation(At(server.Url("/clip.mp4")));
  ASSERT_TRUE(Logged("status SN1 1"));
  host.SetFullScreen();
  ASSERT_TRUE(host.m_player.get_fullScreen());
  host.OnPlayerMouseMove(0, 0, 5, 5);
  host.SendTimer(IDT_HIDE_POINTER);
  host.SendTimer(IDT_HIDE_POINTER);
  EXPECT_EQ(DisplayCount(), -1);
  host.OnPlayerKeyPress(VK_ESCAPE);
  EXPECT_FALSE(host.m_player.get_fullScreen());
  host.StopPlaying();
  EXPECT_EQ(DisplayCount(), 0);
}

struct FailureCase {
  const char* name;
  std::string url;
};

TEST_F(WMPViewerPlayback, AFailingStreamIsMarkedAndReportedOnceAndItsNoticeStays) {
  // 64 KiB of one repeated byte under the type of a video: the download succeeds and the failure
  // has to come from the contents.
  server.Serve("/broken.mp4", qvtest::HttpResponse::Text(std::string(64 * 1024, '\x5a'), "video/mp4"));
  const FailureCase cases[] = {
      {"not found", server.Url("/missing.mp4")},
      {"refused port", "http://127.0.0.1:" + std::to_string(qvtest::RefusedPort()) + "/clip.mp4"},
      {"broken file", server.Url("/broken.mp4")},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the report of the row before would satisfy the wait at once.
    host.log.clear();
    host.PlayStation(At(c.url));
    ASSERT_TRUE(Logged("report SN1 Chan"));
    // Whatever the control still says of this play changes nothing.
    qvtest::Pump(300);
    EXPECT_EQ(Count(host.log, "report SN1 Chan"), 1);
    EXPECT_EQ(Count(host.log, "status SN1 4"), 1);
    EXPECT_EQ(Count(host.log, "show -1"), 0);
    EXPECT_FALSE(host.m_bPlaying);
    // The kept status is the one written.
    EXPECT_EQ(host.m_station.nStatus, 4);
  }
}

// Failures the control finds inside the play call itself, before the host has marked itself
// playing: each still ends in the failure routine once, with the notice left on the screen.
struct ImmediateFailureCase {
  const char* name;
  std::string url;
  int local;
  bool engineMissing;
};

TEST_F(WMPViewerPlayback, AFailureFoundInsideThePlayCallReachesTheFailureRoutineOnce) {
  const std::string empty = Root() + "/empty.asx";
  qvtest::WriteFile(empty, "<asx version=\"3.0\"><entry></entry></asx>");
  const ImmediateFailureCase cases[] = {
      // First: the control keeps the engine it made once.
      {"no engine", server.Url("/clip.mp4"), 0, true},
      {"an address the control refuses", "gopher://127.0.0.1/clip", 0, false},
      {"a local playlist without an entry", empty, 1, false},
  };
  for (const ImmediateFailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.log.clear();
    // Switched per row, and back again below before the second play, which needs the engine.
    qvtest::SetMediaEngineMissing(c.engineMissing);
    STATIONPLAYREC rec = At(c.url);
    rec.nLocal = c.local;
    // The failure may arrive inside this call, so the checks look at the log and the playing flag
    // afterwards and none of them expects a play to have begun.
    host.PlayStation(rec);
    ASSERT_TRUE(Logged("report SN1 Chan")) << host.Log();
    qvtest::Pump(300);
    qvtest::SetMediaEngineMissing(false);
    EXPECT_EQ(Count(host.log, "report SN1 Chan"), 1);
    EXPECT_EQ(Count(host.log, "status SN1 4"), 1);
    EXPECT_EQ(Count(host.log, "reset"), 1);
    EXPECT_EQ(Count(host.log, "show -1"), 0);
    EXPECT_FALSE(host.m_bPlaying);
    // The same station can be asked for again at once.
    host.log.clear();
    host.PlayStation(At(server.Url("/clip.mp4")));
    EXPECT_TRUE(Logged("status SN1 1")) << host.Log();
    host.StopPlaying();
  }
}

// A server that takes the connection and then says nothing: the play fails in good time.
TEST_F(WMPViewerPlayback, AServerThatNeverAnswersFailsThePlayWithinHalfAMinute) {
  // The helper works for any kind of host, so the play is handed over as a function of the
  // address. It is run twice, for the HTTP path and for mmst, each time with a cleared log and a
  // wait of its own of up to 30 s.
  qvtest::ExpectSilentServersFail(host, "/live.mp4", [&](const std::string& url) { host.PlayStation(At(url)); });
}

// A stream that breaks off while it plays is a failure, told apart from one that ends.
TEST_F(WMPViewerPlayback, AStreamThatBreaksOffWhilePlayingIsReportedNotEnded) {
  qvtest::HttpResponse cut = qvtest::HttpResponse::Text(qvtest::ReadFile(clip), "video/mp4");
  // Paced so that it plays while it arrives, then cut off halfway.
  cut.bodyChunkSize = 8 * 1024;
  // A chunk of 8 KiB every 50 ms makes at most about 160 KiB a second, so the half that is sent
  // does not arrive in one burst.
  cut.bodyChunkDelayMs = 50;
  cut.truncateAfter = cut.body.size() / 2;
  server.Serve("/cut.mp4", cut);
  host.PlayStation(At(server.Url("/cut.mp4")));
  ASSERT_TRUE(Logged("status SN1 1")) << host.Log();
  ASSERT_TRUE(Logged("report SN1 Chan")) << host.Log();
  EXPECT_EQ(Count(host.log, "status SN1 4"), 1);
  EXPECT_EQ(Count(host.log, "show -1"), 0);
  // State 8 is the ended media of the event rows above; here it must not have been reported at
  // all.
  EXPECT_FALSE(InOrder(host.states, {8}));
}

TEST_F(WMPViewerPlayback, AnRtspuAddressPlaysAsRtspOverUdp) {
  qvtest::RtspTestServer rtsp;
  ASSERT_GT(rtsp.Port(), 0) << "the RTSP test server did not start";
  host.PlayStation(At("rtspu://127.0.0.1:" + std::to_string(rtsp.Port()) + "/live"));
  EXPECT_TRUE(qvtest::PumpUntil([&] { return Count(host.log, "status SN1 1") > 0; }, 20000)) << host.Log();
  EXPECT_EQ(Count(host.log, "report SN1 Chan"), 0);
}

// A listing site's playlist of each form, fetched by the host, written into the temporary file
// and played by the control: what plays is what the network named, never a file of this machine.
struct ListingCase {
  const char* name;
  std::string body;
  std::string contentType;
  std::string played;  // the path that must play; "" when the play must fail
};

// The byte order mark comes first, then the low byte of each character before the high one. For
// ASCII the high byte is zero, so "A" becomes 41 00; other characters would need a real
// conversion.
std::string Utf16Le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) out += std::string(1, c) + '\0';
  return out;
}

// A reference is resolved against the BASE if there is one, otherwise against the playlist that
// holds it: "media/rel.mp4" on "/list1.php" is "/media/rel.mp4", and "inner.mp4" is taken from
// beside "/inner.asx". A bare path counts as a path on the listing's server, where the clip is not
// served, so that row must fail.
TEST_F(WMPViewerPlayback, AListingSitesPlaylistOfAnyFormPlaysWhatTheNetworkNamedAndNoLocalFile) {
  // Nothing is served at this address; a request for it, checked at the end, would betray a
  // reference read out of a comment, out of CDATA or after the playlist that the listing names.
  const std::string trap = server.Url("/trap.mp4");
  auto asx = [](const std::string& refs) { return "<ASX version=\"3.0\">\r\n<entry>\r\n" + refs + "\r\n</entry>\r\n</ASX>\r\n"; };
  const ListingCase cases[] = {
      {"a reference relative to the listing page", asx("<ref href=\"media/rel.mp4\" />"), "video/x-ms-asf", "/media/rel.mp4"},
      {"a BASE element", "<asx><base href=\"" + server.Url("/based/") + "\"/><entry><ref href=\"b.mp4\"/></entry></asx>",
       "video/x-ms-asf", "/based/b.mp4"},
      {"values without quotes, any case, attributes over lines",
       "<ASX VERSION=3.0>\r\n <ENTRY>\r\n  <REF\r\n   HREF=\r\n   " + server.Url("/loose.mp4") + "\r\n  />\r\n </ENTRY>\r\n</ASX>",
       "video/x-ms-asf", "/loose.mp4"},
      {"comments and CDATA", "<asx><!-- <ref href=\"" + trap + "\"/> --><entry><![CDATA[ <ref href=\"" + trap + "\"/> ]]>"
       "<ref href=\"" + server.Url("/commented.mp4") + "\"/></entry></asx>", "video/x-ms-asf", "/commented.mp4"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + asx("<ref href=\"" + server.Url("/u8.mp4") + "\"/>"), "video/x-ms-asf", "/u8.mp4"},
      {"UTF-16 with its mark", Utf16Le(asx("<ref href=\"" + server.Url("/u16.mp4") + "\"/>")), "video/x-ms-asf", "/u16.mp4"},
      {"the [Reference] form", "[Reference]\r\nRef1=" + server.Url("/reference.mp4") + "\r\n", "video/x-ms-asf",
       "/reference.mp4"},
      {"a media file", std::string(), "video/x-ms-asf", ""},  // played at its own address, see below
      {"a playlist the listing names", "<ASX version=\"3.0\">\r\n<entry>\r\n</entry>\r\n<ENTRYREF href=\"" +
       server.Url("/inner.asx") + "\" />\r\n<entry><ref href=\"" + trap + "\"/></entry>\r\n</ASX>", "video/x-ms-asf",
       "/inner.mp4"},
      {"a local file and a stream", asx("<ref href=\"file://" + clip + "\"/><ref href=\"" + server.Url("/net.mp4") + "\"/>"),
       "video/x-ms-asf", "/net.mp4"},
      {"only a local file", asx("<ref href=\"file://" + clip + "\"/>"), "video/x-ms-asf", ""},
      {"only a path, which names one on the listing's server", asx("<ref href=\"" + clip + "\"/>"), "video/x-ms-asf", ""},
      {"only a local file, relative to a local BASE", "<asx><base href=\"file://" + Root() + "/\"/><entry>"
       "<ref href=\"clip.mp4\"/></entry></asx>", "video/x-ms-asf", ""},
  };
  server.Serve("/inner.asx", qvtest::HttpResponse::Text("<asx><entry><ref href=\"inner.mp4\"/></entry></asx>", "video/x-ms-asf"));
  int n = 0;
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    const std::string listing = "/list" + std::to_string(n) + ".php?id=" + std::to_string(n) + "&f=a.asx?s=.asx";
    const bool media = c.body.empty();
    // In the media row the listing itself is the clip: its address is cut at the question mark to
    // "/list8.php", the path under which the request is looked for.
    const std::string played = media ? listing.substr(0, listing.find('?')) : c.played;
    if (media) server.ServeFile(listing.substr(0, listing.find('?')), clip, c.contentType);
    else server.Serve(listing, qvtest::HttpResponse::Text(c.body, c.contentType));
    if (!played.empty()) server.ServeFile(played, clip, "video/mp4");
    host.log.clear();
    host.PlayStation(At(server.Url(listing)));
    if (played.empty()) {
      ASSERT_TRUE(Logged("report SN1 Chan")) << ::testing::PrintToString(host.log);
      EXPECT_EQ(Count(host.log, "status SN1 1"), 0) << "a local file played";
      EXPECT_EQ(Count(host.log, "status SN1 4"), 1);
    } else {
      ASSERT_TRUE(Logged("status SN1 1")) << ::testing::PrintToString(host.log);
      bool requested = false;
      for (const qvtest::HttpRequest& r : server.Requests()) requested = requested || r.path == played;
      EXPECT_TRUE(requested) << played;
      EXPECT_EQ(Count(host.log, "report SN1 Chan"), 0);
    }
    // Whatever was written names nothing of this machine ("/..." names a path on the server).
    std::string written = qvtest::ReadFile(CWMPViewer::GetTempPlaylistPath().GetString());
    EXPECT_EQ(written.find("file:"), std::string::npos) << written;
    // A bare path may stand behind the server's address; what must not appear is a quote followed
    // at once by the data folder, which would name a file of this machine.
    EXPECT_EQ(written.find("\"" + Root()), std::string::npos) << written;
    host.StopPlaying();
  }
  // Done once at the end over every request of the test, since a trap might be fetched after its
  // row was judged.
  for (const qvtest::HttpRequest& r : server.Requests()) {
    EXPECT_NE(r.path, "/trap.mp4");
    // The host's fetch, the control's and the engine's: all under the program's agent name.
    EXPECT_EQ(r.Header("User-Agent"), program_invocation_short_name) << r.target;
  }
}

// Counts the times files are opened, through inotify.
class COpenWatch {
 public:
  // Non-blocking, so that Opens can read until nothing is left and return instead of waiting;
  // close-on-exec, so that programs started by the test do not inherit the descriptor.
  COpenWatch() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~COpenWatch() {
    if (m_fd >= 0) close(m_fd);
  }
  // False also when inotify could not be set up, so a test must assert it: an unwatched file would
  // show no opens and pass.
  bool Watch(const std::string& path) { return m_fd >= 0 && inotify_add_watch(m_fd, path.c_str(), IN_OPEN) >= 0; }
  // The opens seen since the last call.
  int Opens() {
    int n = 0;
    alignas(inotify_event) char buf[4096];
    // A read may bring several events, and each is the fixed header plus len bytes of name, so the
    // step differs from one to the next. The read that finds nothing gives -1 and ends the outer
    // loop.
    for (ssize_t got; (got = read(m_fd, buf, sizeof buf)) > 0;)
      for (char* p = buf; p < buf + got; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
        n += (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) != 0;
    return n;
  }

 private:
  int m_fd;
};

// When a tag in the middle is cut out, the bracket before it and the text after it close up. In
// the first row that bracket and "ref href=" would become a new reference to mine.mp4 that did not
// exist when the tags were read. The watch proves that neither file was opened, which the log
// alone cannot.
TEST_F(WMPViewerPlayback, AListingTextCutAroundATagNamesNoLocalFileInTheTemporaryPlaylist) {
  // A clip and a playlist of this machine, and listings that would splice a reference to them out
  // of the text around a tag that goes; each also names one stream of the network.
  const std::string mine = Root() + "/mine.mp4", list = Root() + "/mine.asx";
  // A copy apart from the served clip, whose own opens would blur the count.
  qvtest::WriteFile(mine, qvtest::ReadFile(clip));
  qvtest::WriteFile(list, "<asx><entry><ref href=\"" + mine + "\"/></entry></asx>");
  COpenWatch watch;
  ASSERT_TRUE(watch.Watch(mine));
  ASSERT_TRUE(watch.Watch(list));
  const std::string net = "<ref href=\"" + server.Url("/net.mp4") + "\"/>";
  const ListingCase cases[] = {
      {"a dropped reference", "<asx><entry><<ref href=\"file:///x\"/>ref href=\"" + mine + "\"/>" + net + "</entry></asx>",
       "video/x-ms-asf", "/net.mp4"},
      {"a dropped BASE", "<asx><entry><<base href=\"file:///\"/>ref href=\"" + mine + "\"/>" + net + "</entry></asx>",
       "video/x-ms-asf", "/net.mp4"},
      {"a dropped ENTRYREF to a local playlist",
       "<asx><<entryref href=\"file://" + list + "\"/>entryref href=\"" + list + "\"/><entry>" + net + "</entry></asx>",
       "video/x-ms-asf", "/net.mp4"},
      {"a dropped reference and no stream", "<asx><entry><<ref href=\"file:///x\"/>ref href=\"" + mine + "\"/></entry></asx>",
       "video/x-ms-asf", ""},
  };
  server.ServeFile("/net.mp4", clip, "video/mp4");
  watch.Opens();
  int n = 0;
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string listing = "/cut" + std::to_string(++n) + ".php?f=a.asx?s=.asx";
    server.Serve(listing, qvtest::HttpResponse::Text(c.body, c.contentType));
    host.log.clear();
    // Three rows play the same "/net.mp4", so just the requests made from here on can prove this
    // row's play.
    size_t before = server.RequestCount();
    host.PlayStation(At(server.Url(listing)));
    if (c.played.empty()) {
      ASSERT_TRUE(Logged("report SN1 Chan")) << ::testing::PrintToString(host.log);
      EXPECT_EQ(Count(host.log, "status SN1 1"), 0);
    } else {
      ASSERT_TRUE(Logged("status SN1 1")) << ::testing::PrintToString(host.log);
      bool requested = false;
      const std::vector<qvtest::HttpRequest> requests = server.Requests();
      for (size_t i = before; i < requests.size(); ++i) requested = requested || requests[i].path == c.played;
      EXPECT_TRUE(requested);
    }
    const std::string written = qvtest::ReadFile(CWMPViewer::GetTempPlaylistPath().GetString());
    EXPECT_EQ(written.find(Root()), std::string::npos) << written;
    host.StopPlaying();
    // Asked after the stop and emptied by asking, so the opens of one row are not charged to the
    // next.
    EXPECT_EQ(watch.Opens(), 0) << "a file of this machine was opened";
  }
}

TEST_F(WMPViewerPlayback, ThePlaylistTheHostWritesIsReadUnderTheNetworksRuleWhereverItLies) {
  // The host's own file, whatever it holds, names nothing of this machine to the control.
  const std::string mine = Root() + "/mine.mp4";
  qvtest::WriteFile(mine, qvtest::ReadFile(clip));
  COpenWatch watch;
  ASSERT_TRUE(watch.Watch(mine));
  const CString path = CWMPViewer::GetTempPlaylistPath();
  CStdioFile* file = nullptr;
  // Puts a local reference into the very path the host writes to, past the cleaning that a
  // listing's text goes through.
  ASSERT_TRUE(tempplaylist::Write(&file, path, CString(("<asx><entry><ref href=\"" + mine + "\"/></entry></asx>").c_str())));
  STATIONPLAYREC rec = At(path.GetString());
  // Marked local, as the host marks the playlist it has written itself, so the address is not
  // rewritten and the file is played as it lies there.
  rec.nLocal = 1;
  watch.Opens();
  host.PlayStation(rec);
  ASSERT_TRUE(Logged("report SN1 Chan")) << ::testing::PrintToString(host.log);
  EXPECT_EQ(Count(host.log, "status SN1 1"), 0);
  EXPECT_EQ(watch.Opens(), 0) << "the clip was opened";
  std::filesystem::remove(path.GetString());
}

// The steps of the rewrite as they read, one cut at a time from the start of the text, for any
// text the faster steps must give the same.
bool NameGoesOn(const std::string& l, size_t at) {
  // Tells an entry tag from a longer name: behind the word entry, the r of ENTRYREF goes on with
  // the name, while a blank, a closing bracket or the end of the text does not.
  return at < l.size() && (std::isalnum((unsigned char)l[at]) || std::strchr("_-:.", l[at]));
}

// Searches a lower-case copy and cuts the text itself; the two have the same length, so an offset
// fits both. The copy is made anew after every cut.
std::string StepwiseRemoveEmpty(std::string text) {
  auto lower = [](std::string s) {
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    return s;
  };
  size_t i = 0;
  while ((i = lower(text).find("<entry", i)) != std::string::npos) {
    std::string l = lower(text);
    if (NameGoesOn(l, i + 6)) {
      ++i;
      continue;
    }
    size_t c = l.find('>', i);
    // With no closing bracket from here on, no later tag can be closed either.
    if (c == std::string::npos) break;
    // After the closing bracket at c come the 8 characters of the end tag, hence c + 9 as the end
    // of the cut. For an entry at 0 with c at 6 that is 15 characters. After a cut i stays where
    // it is, so an empty entry that moves up to the same place is found as well.
    if (l.compare(c + 1, 8, "</entry>") == 0) text.erase(i, c + 9 - i);
    else ++i;
  }
  return text;
}

// Searches from the start again after every cut, since the text on both sides may have closed up
// to a new pair. An end tag, a start, an end and a start in a row lose two pairs this way and
// leave two line feeds.
std::string StepwiseMerge(std::string text) {
  size_t merges = 0;
  for (;;) {
    std::string l = text;
    for (char& c : l) c = (char)std::tolower((unsigned char)c);
    size_t t = l.find("</entry><entry");
    while (t != std::string::npos && NameGoesOn(l, t + 14)) t = l.find("</entry><entry", t + 1);
    if (t == std::string::npos) break;
    // t + 9 lies inside the start tag, past the closing bracket of the end tag at t + 7; searching
    // from t would find that one and cut too little.
    size_t d = l.find('>', t + 9);
    text.erase(t, d == std::string::npos ? std::string::npos : d + 1 - t);
    ++merges;
  }
  return text + std::string(merges, '\n');
}

// Checks the quick steps against the plain ones above on 3000 made-up texts. The pieces are whole
// tags, halves and stray brackets, so that joining them also makes tags by chance across the
// borders of pieces.
TEST(WMPViewerPlaylist, TheRewriteStepsReadTheTextOnceAndGiveWhatTheCutsOneByOneGive) {
  const char* const pieces[] = {"<entry>", "</entry>", "<ENTRY>", "</Entry>", "<entry", "</entry", "<entry ",
                                ">", "<ref href=\"x\"/>", "a", "</", "<", "entry>", "<entry><", "/entry>", "<entryref href=\"y\"/>", "ref", "<ENTRYREF/>"};
  // A fixed start and unsigned arithmetic, which wraps by definition, give the same texts in every
  // run, so a failure can be repeated.
  unsigned seed = 7;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int count = 1 + round % 14;
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
    }
    SCOPED_TRACE(text);
    ASSERT_EQ(std::string(CWMPViewer::RemoveEmptyEntries(CString(text.c_str())).GetString()), StepwiseRemoveEmpty(text));
    ASSERT_EQ(std::string(CWMPViewer::MergeEntries(CString(text.c_str())).GetString()), StepwiseMerge(text));
  }
}

}  // namespace

namespace {

struct AddressCase2 {
  const char* name;
  std::string url;
  int local;
  bool blockTempFile;
  std::string address;  // "" for the temporary playlist's
  // The local mark after the play call: 1 when the written playlist took the address over, or when
  // the station was local from the start; 0 when the address given stayed.
  int keptLocal;
};

class WMPViewerAddress : public qvtest::DataRootTest {};

// Whatever goes wrong between the download and the file, the host falls back to the address it was
// given and plays that, with the local mark still 0. The temporary playlist takes the address over
// when something usable was left to write. A sole reference to a playlist that the control does
// not follow counts as nothing usable.
TEST_F(WMPViewerAddress, TheControlGetsTheCleanedPlaylistOnlyWhenOneWasWritten) {
  qvtest::HttpTestServer server;
  const std::string listing = "/list.php?id=7&f=a.asx?s=.asx";
  server.Serve(listing, qvtest::HttpResponse::Text("<asx><entry><ref href=\"http://127.0.0.1/x\"/></entry></asx>"));
  server.Serve("/empty.php?f=a.asx?s=.asx", qvtest::HttpResponse::Text(""));
  server.Serve("/tagless.php?f=a.asx?s=.asx", qvtest::HttpResponse::Text("no tags at all"));
  server.Serve("/local.php?f=a.asx?s=.asx", qvtest::HttpResponse::Text("<asx><entry><ref href=\"file:///srv/a.mp4\"/></entry></asx>"));
  server.Serve("/nested.php?f=a.asx?s=.asx", qvtest::HttpResponse::Text("<asx><entry><ref href=\"http://127.0.0.1/b.asx\"/></entry></asx>"));
  server.Serve("/unfollowed.php?f=a.asx?s=.asx", qvtest::HttpResponse::Text("<asx><entryref href=\"mms://127.0.0.1/b.asx\"/></asx>"));
  const AddressCase2 cases[] = {
      {"a listing site's playlist", server.Url(listing), 0, false, "", 1},
      {"a local path", "/srv/clips/a.mp4", 1, false, "file:\\\\/srv/clips/a.mp4", 1},
      {"a stream address", server.Url("/live.asx"), 0, false, server.Url("/live.asx"), 0},
      {"an empty download", server.Url("/empty.php?f=a.asx?s=.asx"), 0, false, server.Url("/empty.php?f=a.asx?s=.asx"), 0},
      {"nothing left after cleaning", server.Url("/tagless.php?f=a.asx?s=.asx"), 0, false,
       server.Url("/tagless.php?f=a.asx?s=.asx"), 0},
      {"a download that failed", server.Url("/gone.php?f=a.asx?s=.asx"), 0, false, server.Url("/gone.php?f=a.asx?s=.asx"), 0},
      {"only local references", server.Url("/local.php?f=a.asx?s=.asx"), 0, false, server.Url("/local.php?f=a.asx?s=.asx"), 0},
      {"a reference that names a playlist", server.Url("/nested.php?f=a.asx?s=.asx"), 0, false, "", 1},
      {"only a playlist the control does not follow", server.Url("/unfollowed.php?f=a.asx?s=.asx"), 0, false,
       server.Url("/unfollowed.php?f=a.asx?s=.asx"), 0},
      {"a temporary file that cannot be written", server.Url(listing), 0, true, server.Url(listing), 0},
  };
  const CString path = CWMPViewer::GetTempPlaylistPath();
  for (const AddressCase2& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row begins with nothing at the path, neither the file nor the folder of a row before.
    std::filesystem::remove_all(path.GetString());
    // A folder stands where the file belongs, and it has another inside it, so that even removing
    // it as an empty one would not clear the path.
    if (c.blockTempFile) std::filesystem::create_directories(std::string(path.GetString()) + "/x");
    CRecordingWMPViewer host;
    host.real = true;
    STATIONPLAYREC rec = Station();
    rec.strURL = c.url.c_str();
    rec.nLocal = c.local;
    // The host has no window here; the address is settled when the call returns, so the checks
    // follow without a message loop.
    host.PlayStation(rec);
    std::string want = c.address.empty() ? std::string(tempplaylist::AddressOf(path).GetString()) : c.address;
    EXPECT_EQ(host.m_station.strURL.GetString(), want);
    EXPECT_EQ(host.m_station.nLocal, c.keptLocal);
    EXPECT_TRUE(host.m_bPlaying);
    EXPECT_EQ(host.m_pPlaylistFile, nullptr);
  }
  std::filesystem::remove_all(path.GetString());
}

}  // namespace
