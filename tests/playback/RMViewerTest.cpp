// The RealPlayer host: the stream-page extraction, the picture fitting, the reactions to the
// control's events and ticks, the pointer rule and the dialog's own menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "helpers/DataRoot.h"
#include "playback/RMViewer.h"
#include "playback/RMViewerFixture.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Cursor.h"
#include "ui/Menu.h"

namespace {

using qvtest::CRecordingRMViewer;
using qvtest::Station;

// ---- the stream-page extraction ---------------------------------------------------------------

struct ExtractCase {
  const char* name;
  const char* page;
  // A page that was split gives a line feed after every address kept, even when just one survives;
  // a page that is a single address comes back trimmed, with no line feed.
  const char* playlist;
};

// The rows pin what splits a page, what drops an address and what becomes of the text around it.
// The text "Now showing:" belongs to no address and goes, and the two addresses behind it come out
// on two lines.
TEST(RMViewerStreamPage, ThePageGivesEveryUsableAddressOnALineOfItsOwn) {
  const ExtractCase cases[] = {
      {"the last address found is kept", "rtsp://a.example/live http://b.example/clip.rm",
       "rtsp://a.example/live\nhttp://b.example/clip.rm\n"},
      {"a single address is the whole trimmed page", "rtsp://a.example/live", "rtsp://a.example/live"},
      {"text before the first address is no address", "Now showing: rtsp://a.example/live http://b.example/x",
       "rtsp://a.example/live\nhttp://b.example/x\n"},
      {"a picture in any case is dropped", "rtsp://a.example/live http://b.example/logo.GIF http://c.example/x.Jpg",
       "rtsp://a.example/live\n"},
      {"an address of the listing site is dropped",
       "http://listing.quovantero.example/tv_stream?id=1 rtsp://a.example/live", "rtsp://a.example/live\n"},
      {"secure addresses split too", "https://a.example/1 https://b.example/2", "https://a.example/1\nhttps://b.example/2\n"},
      {"nothing usable gives nothing", "http://a.example/logo.gif http://b.example/ad.jpg", ""},
      {"blanks around each address go", "rtsp://a.example/live   \t http://b.example/x   ",
       "rtsp://a.example/live\nhttp://b.example/x\n"},
      {"a local file is no address from the network", "file:///home/u/clip.mp4 rtsp://a.example/live",
       "rtsp://a.example/live\n"},
      {"a page of one local file gives nothing", " file:///home/u/clip.mp4 ", ""},
      {"a page of one path gives nothing", "/home/u/clip.mp4", ""},
  };
  for (const ExtractCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(CRMViewer::ExtractPlaylist(c.page), c.playlist);
  }
}

// Cuts one text at every length, so that schemes and addresses are broken off at each possible
// character. What comes back is not judged here, just that it comes back and stays within bounds.
TEST(RMViewerStreamPage, ExtractionStaysInsideAnyInput) {
  const std::string full = "x rtsp://a/1 http://b/2.gif http://listing.quovantero.example/ https://c/3 rtsp://";
  for (size_t n = 0; n <= full.size(); ++n) {
    CString cut(full.substr(0, n).c_str());
    CString result = CRMViewer::ExtractPlaylist(cut);
    // Splitting may add line feeds but no other text, so the result can hardly outgrow the page.
    // The 8 characters of slack cover one line feed for each of the five schemes in the text.
    EXPECT_LE(result.GetLength(), cut.GetLength() + 8) << n;
  }
  // A page of many addresses is split only so far, in bounded time.
  std::string many;
  for (int i = 0; i < 20000; ++i) many += "http://a/" + std::to_string(i) + " ";
  CString result = CRMViewer::ExtractPlaylist(CString(many.c_str()));
  int lines = 0;
  for (int i = 0; i < result.GetLength(); ++i) lines += result[i] == '\n';
  // The upper limit proves that the splitting stopped long before the 20000 addresses ran out; the
  // lower one below proves that it did not give up on a large page altogether.
  EXPECT_LE(lines, 4097);
  EXPECT_GT(lines, 1000);
}

TEST(RMViewerStreamPage, OnlyAListingSitesStreamPageIsFetched) {
  const struct {
    const char* url;
    bool page;
  } cases[] = {
      {"http://listing.quovantero.example/tv_stream.php?id=4", true},
      {"http://127.0.0.1:80/listing.quovantero.example/tv_stream", true},
      {"http://LISTING.QUOVANTERO.EXAMPLE/tv_stream.php?id=4", false},  // the test is case-sensitive
      {"http://listing.quovantero.example/tv_guide.php", false},
      {"rtsp://listing.quovantero.example/live", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(CRMViewer::IsStreamPage(c.url), c.page ? TRUE : FALSE);
  }
}

// ---- the picture fitting ----------------------------------------------------------------------

struct FitCase {
  const char* name;
  long w, h;
  int areaW, areaH;
  // Two rectangles: the dialog's is where the picture lands in the area, the control's is larger
  // than the dialog and starts at -3, -2 in every row.
  CRMViewer::CFitting expected;
};

// The tighter side decides the scale and the picture is centred, fractions dropped. For 640 x 480
// in 991 x 429 the height is tight: the width is 429 * 640 / 480 = 572 and the left edge (991 -
// 572) / 2 = 209. For 1920 x 600 the width is tight: 991 * 600 / 1920 gives 309 and the top edge
// is (429 - 309) / 2 = 60. In these rows the control is 6 wider and 64 taller than the dialog.
TEST(RMViewerFitting, ThePictureKeepsTheClipsShapeInsideTheArea) {
  const FitCase cases[] = {
      {"640 x 480 is relatively taller than the area", 640, 480, 991, 429, {-3, -2, 578, 493, 209, 0, 572, 429}},
      {"a standing picture", 480, 640, 991, 429, {-3, -2, 327, 493, 335, 0, 321, 429}},
      {"the area's own shape takes the wide branch", 991, 429, 991, 429, {-3, -2, 997, 493, 0, 0, 991, 429}},
      {"a wide picture gets bars above and below", 1920, 600, 991, 429, {-3, -2, 997, 373, 0, 60, 991, 309}},
      {"the compact area", 640, 480, 480, 360, {-3, -2, 486, 424, 0, 0, 480, 360}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRMViewer::CFitting f{};
    ASSERT_TRUE(CRMViewer::FitPicture(c.w, c.h, c.areaW, c.areaH, &f));
    const CRMViewer::CFitting& e = c.expected;
    EXPECT_EQ(std::vector<int>({f.controlX, f.controlY, f.controlWidth, f.controlHeight, f.dialogX, f.dialogY,
                                f.dialogWidth, f.dialogHeight}),
              std::vector<int>({e.controlX, e.controlY, e.controlWidth, e.controlHeight, e.dialogX, e.dialogY,
                                e.dialogWidth, e.dialogHeight}));
  }
  CRMViewer::CFitting f{};
  EXPECT_FALSE(CRMViewer::FitPicture(0, 0, 991, 429, &f));
  EXPECT_FALSE(CRMViewer::FitPicture(640, 0, 991, 429, &f));
  // With no size to go by, the dialog takes the whole area; the control is then 4 wider and 62
  // taller and starts at -2, -2, unlike with a fitted picture.
  CRMViewer::CFitting full = CRMViewer::FullArea(991, 429);
  EXPECT_EQ(std::vector<int>({full.controlX, full.controlY, full.controlWidth, full.controlHeight, full.dialogX,
                              full.dialogY, full.dialogWidth, full.dialogHeight}),
            std::vector<int>({-2, -2, 995, 491, 0, 0, 991, 429}));
}

// ---- events and ticks -------------------------------------------------------------------------

// One step of a play: 'p' a new play, 's' a play state, 'e' an error event, 't' a watch tick at
// the clock value, 'f' the control's full-screen answer, 'i' its error indicator, 'w' a window
// titled "RealPlayer" (1) or none (0), 'E' the empty-page timer, 'S' the host's own stop.
struct Step {
  char what;
  long value;
};

struct EventCase {
  const char* name;
  int alwaysOnTop;
  BOOL screenPlaying;
  int shownKind;
  std::vector<Step> steps;
  // Calls joined in order with "; ", so a missing call, an extra one or a changed order fails the
  // row.
  const char* log;
};

// The rows count from a clock of 1000, so a tick at 1003 is the third second of a stop and one at
// 1007 the seventh. For the error indicator alone, 1005 is still too early and 1006 fails the
// play. In the first row the playing state comes four times: three restarts, then the picture.
TEST(RMViewerEvents, TheControlsEventsAndTicksDriveStatusPictureAndReports) {
  const EventCase cases[] = {
      {"a clip without a picture size is started three times more, then shown at the full area", 0, TRUE,
       PLAYER_REAL, {{'p', 0}, {'s', 1}, {'s', 2}, {'s', 3}, {'s', 3}, {'s', 3}, {'s', 3}},
       "display off; play hidden; display off; play hidden; status SN1 1; display on; play hidden; show 2"},
      {"stopped for 3 s after playing ends the play without a report", 0, TRUE, PLAYER_REAL,
       {{'p', 0}, {'s', 3}, {'s', 0}, {'t', 1001}, {'t', 1002}, {'t', 1003}, {'t', 1010}},
       "status SN1 1; reset; show -1"},
      {"never played and stopped for 7 s: status 4 and one report", 0, TRUE, PLAYER_REAL,
       {{'p', 0}, {'s', 1}, {'s', 0}, {'t', 1006}, {'t', 1007}, {'t', 1020}},
       "display off; play hidden; status SN1 4; report SN1 Chan; reset"},
      {"a stopped state that passes is no stop", 0, TRUE, PLAYER_REAL,
       {{'p', 0}, {'s', 3}, {'s', 0}, {'s', 2}, {'t', 1010}},
       "status SN1 1; display off; play hidden"},
      {"two error events report once and leave the notice", 0, TRUE, PLAYER_REAL,
       {{'p', 0}, {'s', 1}, {'e', 0}, {'e', 0}},
       "display off; play hidden; status SN1 4; report SN1 Chan; reset; reset"},
      {"no report while the screen does not play this host", 0, FALSE, PLAYER_REAL,
       {{'p', 0}, {'e', 0}}, "status SN1 4; reset"},
      {"the error indicator with a RealPlayer window fails the play", 0, TRUE, PLAYER_REAL,
       {{'p', 0}, {'s', 3}, {'i', 1}, {'w', 1}, {'t', 1001}, {'t', 1002}},
       "status SN1 1; status SN1 4; report SN1 Chan; reset"},
      {"the error indicator alone fails the play only after 5 s", 0, TRUE, PLAYER_REAL,
       {{'p', 0}, {'s', 3}, {'i', 1}, {'t', 1005}, {'t', 1006}},
       "status SN1 1; status SN1 4; report SN1 Chan; reset"},
      {"the empty-page timer fails the play", 0, TRUE, PLAYER_REAL, {{'p', 0}, {'E', 0}},
       "status SN1 4; report SN1 Chan; reset"},
      {"leaving full screen puts the frame on top again when the option is set", 1, TRUE, PLAYER_REAL,
       {{'p', 0}, {'s', 3}, {'f', 1}, {'t', 1001}, {'f', 0}, {'t', 1002}, {'t', 1003}},
       "status SN1 1; on top on"},
      {"leaving full screen leaves the frame as it is without the option", 0, TRUE, PLAYER_REAL,
       {{'p', 0}, {'s', 3}, {'f', 1}, {'t', 1001}, {'f', 0}, {'t', 1002}}, "status SN1 1"},
      {"full screen while buffering comes back with the picture", 0, TRUE, PLAYER_HOME,
       {{'p', 0}, {'s', 3}, {'f', 1}, {'s', 2}, {'t', 1001}, {'s', 3}, {'t', 1002}},
       "status SN1 1; display off; play hidden; info hidden; show 2"},
      {"a stop after playing shows the home page once", 0, TRUE, PLAYER_REAL,
       {{'p', 0}, {'s', 3}, {'S', 0}, {'S', 0}}, "status SN1 1; reset; show -1; reset"},
      {"each play reports its own failure", 0, TRUE, PLAYER_REAL,
       {{'p', 0}, {'e', 0}, {'p', 0}, {'e', 0}}, "status SN1 4; report SN1 Chan; reset; status SN1 4; report SN1 Chan; reset"},
  };
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingRMViewer host;
    host.alwaysOnTop = c.alwaysOnTop;
    host.screenPlaying = c.screenPlaying;
    host.shownKind = c.shownKind;
    for (const Step& s : c.steps) {
      switch (s.what) {
        case 'p': host.PlayStation(Station()); break;
        case 's': host.State(s.value); break;
        case 'e': host.OnPlayerError(2, 1, 0, "gone", "", ""); break;
        case 't':
          // The clock is set before the tick, because the tick is judged by the time it finds.
          host.now = s.value;
          host.SendTimer(IDT_RM_WATCH);
          break;
        // 'f', 'i' and 'w' change just what the control or the desktop would answer; nothing
        // reacts until a later event or tick asks.
        case 'f': host.fullScreen = (BOOL)s.value; break;
        case 'i': host.errorState = s.value; break;
        case 'w': host.realPlayerWindow = (BOOL)s.value; break;
        case 'E': host.SendTimer(IDT_RM_EMPTY_PAGE); break;
        case 'S': host.StopPlaying(); break;
      }
    }
    EXPECT_EQ(host.Log(), c.log);
  }
}

// ---- the pointer ------------------------------------------------------------------------------

// The display counter as it stands.
int DisplayCount() {
  // ShowCursor returns the counter after its change, so raising it gives one more than it stood at
  // and lowering it puts it back. At -1, hidden, the two calls give 0 and then -1, and the
  // function returns 0 - 1 = -1.
  int n = ShowCursor(TRUE);
  ShowCursor(FALSE);
  return n - 1;
}

// The display counter outlives a host, so a test that ended with the pointer hidden would upset
// the numbers of the next one.
class RMViewerPointer : public ::testing::Test {
 protected:
  void TearDown() override { qvtest::ResetUiState(); }
};

struct PointerCase {
  const char* name;
  int hidePointer;
  BOOL playerPage;
  int shownKind;
  BOOL over;
  BOOL fullScreen;
  int expected;
};

// Every row runs the same course: move, rest, move again, rest, stop. Where the rule does not
// hold, the counter stays 0 throughout; the last row shows that full screen hides even with every
// other condition against it.
TEST_F(RMViewerPointer, ARestingPointerIsHiddenOnceWhereTheRuleSaysAndAMoveShowsIt) {
  const PointerCase cases[] = {
      {"every condition holds", 1, TRUE, PLAYER_REAL, TRUE, FALSE, -1},
      {"option off", 0, TRUE, PLAYER_REAL, TRUE, FALSE, 0},
      {"another page", 1, FALSE, PLAYER_REAL, TRUE, FALSE, 0},
      {"another host shown", 1, TRUE, PLAYER_HOME, TRUE, FALSE, 0},
      {"outside the picture", 1, TRUE, PLAYER_REAL, FALSE, FALSE, 0},
      {"full screen hides whatever the rest says", 0, FALSE, PLAYER_HOME, FALSE, TRUE, -1},
  };
  for (const PointerCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingRMViewer host;
    host.hidePointer = c.hidePointer;
    host.playerPage = c.playerPage;
    host.shownKind = c.shownKind;
    host.pointerOver = c.over;
    host.fullScreen = c.fullScreen;
    host.PlayStation(Station(1));
    host.OnPlayerMouseMove(0, 10, 10);
    host.SendTimer(IDT_RM_HIDE_POINTER);  // moved since the last tick
    EXPECT_EQ(DisplayCount(), 0);
    // ShowCursor counts: hiding on each of these ticks would reach -5, and the single show of the
    // next move would not bring the pointer back.
    for (int i = 0; i < 5; ++i) host.SendTimer(IDT_RM_HIDE_POINTER);
    EXPECT_EQ(DisplayCount(), c.expected);  // hidden once, however long it rests
    host.OnPlayerMouseMove(0, 11, 10);
    EXPECT_EQ(DisplayCount(), 0);
    host.SendTimer(IDT_RM_HIDE_POINTER);
    host.SendTimer(IDT_RM_HIDE_POINTER);
    EXPECT_EQ(DisplayCount(), c.expected);
    // After the stop the next tick must leave the pointer showing, even in the full-screen row,
    // whose answer is still TRUE.
    host.StopPlaying();
    host.SendTimer(IDT_RM_HIDE_POINTER);
    EXPECT_EQ(DisplayCount(), 0);
  }
}

// ---- the dialog's own menu --------------------------------------------------------------------

TEST(RMViewerMenu, TheDialogsMenuHasNoFavouritesItemAndRunsTheChoice) {
  const struct {
    const char* name;
    int alwaysOnTop;
    // The command the menu is made to return: 1 stops, 5 and 4 set and clear the top position, 7
    // opens the details, 0 stands for a menu closed without a choice.
    INT_PTR choice;
    const char* items;
    const char* log;
  } cases[] = {
      {"stop", 0, 1, "Now Playing: Chan|-|Stop|-|Always on Top|-|View / Modify details of Chan", "bar 12208"},
      {"always on top", 0, 5, "Now Playing: Chan|-|Stop|-|Always on Top|-|View / Modify details of Chan", "on top on"},
      {"send to back", 1, 4, "Now Playing: Chan|-|Stop|-|Send to Back|-|View / Modify details of Chan", "on top off"},
      {"details of the station that plays", 0, 7, "Now Playing: Chan|-|Stop|-|Always on Top|-|View / Modify details of Chan", "details SN1"},
      {"dismissed", 0, 0, "Now Playing: Chan|-|Stop|-|Always on Top|-|View / Modify details of Chan", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ModalAnswers::Reset();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 991, 429, nullptr, nullptr));
    CRecordingRMViewer host;
    ASSERT_TRUE(host.Create(IDD_RM_VIEWER, &parent));
    STATIONPLAYREC rec = Station(1);
    rec.strURL = "";  // nothing plays: only the menu is looked at
    host.PlayStation(rec);
    host.alwaysOnTop = c.alwaysOnTop;
    // Whatever the play call logged is dropped, so that the log holds the menu's doing alone.
    host.log.clear();
    // The answer is laid ready first: the menu is modal, and the call that opens it runs the
    // chosen command before it returns.
    qvtest::ModalAnswers::Answer(c.choice);
    host.ShowContextMenu(CPoint(20, 30));
    ASSERT_EQ(qvtest::ModalAnswers::Asked().size(), 1u);
    std::string items;
    for (const AFX_MODAL_MENU_ITEM& item : qvtest::ModalAnswers::Asked()[0].items) {
      if (!items.empty()) items += "|";
      items += (item.nFlags & MF_SEPARATOR) ? "-" : item.strText.GetString();
    }
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(host.Log(), c.log);
    // The host goes first, because destroying the parent would take its child's window with it.
    host.DestroyWindow();
    parent.DestroyWindow();
  }
  qvtest::ModalAnswers::Reset();
}

}  // namespace
