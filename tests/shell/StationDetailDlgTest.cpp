// The channel editor on a small database: its forms, what it loads, the order of its checks,
// what it writes for a new channel and for an edited one, and the user SN search.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/FreeHelpers.h"
#include "foundation/MessageTexts.h"
#include "helpers/ChildProcess.h"
#include "helpers/FixtureDatabase.h"
#include "resource.h"
#include "shell/StationEditingTestSupport.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"

namespace {

using qvtest::CTestStationDetailDlg;

// Converts expected messages from CString to std::string, so a whole list can be compared with a
// dialog's recorded messages in one EXPECT_EQ.
std::vector<std::string> Texts(std::initializer_list<CString> texts) {
  std::vector<std::string> out;
  for (const CString& t : texts) out.push_back(t.str());
  return out;
}

// Runs the real modal dialog against the fixture database. The manager, Rows and Row come from the
// base class, so a test can drive the form and then check what reached the station table.
class StationDetailDlgTest : public qvtest::StationDatabaseTest {
 protected:
  // Runs the editor; the action sees it open. One still open afterwards is cancelled.
  INT_PTR Run(CTestStationDetailDlg& dlg, const std::function<void(CTestStationDetailDlg&)>& action) {
    // The action has to be registered before DoModal is called, because DoModal does not return
    // until the dialog has ended.
    qvtest::ModalAnswers::RunWith([&](CWnd*) {
      qvtest::Pump();
      action(dlg);
      // Without this, an action that leaves the dialog open would keep DoModal waiting. A dialog
      // that has already ended is no longer visible and keeps its own result, so IDCANCEL from Run
      // can mean either a real close or this fallback.
      if (dlg.GetSafeHwnd() && dlg.IsWindowVisible()) dlg.EndDialog(IDCANCEL);
    });
    return dlg.DoModal();
  }
  // SendMessage returns only after the button's handler has run, so the caller can check the
  // dialog's state on its next line.
  static void Press(CWnd& dlg, UINT id) { dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); }
  // The search starts from the top and wants the whole text, ignoring case. A name the list lacks
  // gives -1, and SetCurSel(-1) then clears the selection instead of keeping the old one.
  static void Choose(CComboBox& list, const char* name) { list.SetCurSel(list.FindStringExact(-1, name)); }
  // Returns an empty string when nothing is selected, since GetLBText needs a valid index.
  static CString Chosen(CComboBox& list) {
    CString text;
    if (list.GetCurSel() >= 0) list.GetLBText(list.GetCurSel(), text);
    return text;
  }
  // Measures the outer window, caption and borders included, so the heights the tests expect are
  // not client heights.
  static int Height(CWnd& wnd) {
    CRect rc;
    wnd.GetWindowRect(&rc);
    return rc.Height();
  }
  // Takes every column in a fixed order, so two snapshots are equal only if no station row was
  // added, removed or altered.
  std::vector<std::string> Stations() { return Rows("select * from station order by StationSN"); }
};

// Five digits is a minimum width: 7 becomes 00007, while 123456 keeps its six digits. Cutting it
// to five would give it the SN of another number.
TEST(StationDetailDlgStatic, UserSNsArePaddedToFiveDigitsAndNeverCut) {
  const struct {
    int number;
    const char* sn;
  } cases[] = {{0, "USSN00000"}, {7, "USSN00007"}, {201, "USSN00201"}, {99999, "USSN99999"}, {123456, "USSN123456"}};
  for (const auto& c : cases) EXPECT_EQ(CStationDetailDlg::MakeUserSN("USSN", c.number), c.sn);
}

// The probe answers 1 for taken and 0 for free, and the search asks in pairs, higher number first.
// With 60 to 200 taken, (120,60) and (180,120) are both taken, so it climbs by 60. At (240,180)
// the higher is free and the lower taken, so the gap narrows to 30, then 15, 7, 3 and 1, until
// (201,201) settles on 201.
TEST(StationDetailDlgStatic, TheUserSNSearchProbesPairsAndEndsOnAFreeNumber) {
  using Pair = std::pair<int, int>;
  const struct {
    const char* name;
    std::function<bool(int)> taken;
    std::vector<Pair> pairs;  // empty: not checked
    // A negative value leaves the exact number open. With 120 free inside a taken range, both 120
    // and a number above 130 are valid answers, so only freeness is checked.
    int found;
  } cases[] = {
      {"60 to 200 taken", [](int n) { return n >= 60 && n <= 200; },
       {{120, 60}, {180, 120}, {240, 180}, {239, 209}, {209, 179}, {208, 193}, {207, 200}, {206, 203}, {203, 200},
        {202, 201}, {201, 200}, {201, 201}},
       201},
      {"0 to 49 taken", [](int n) { return n < 50; }, {}, 50},
      {"none taken", [](int) { return false; }, {{120, 60}, {60, 0}, {0, 0}}, 0},
      {"0 to 119 and 121 to 130 taken", [](int n) { return n <= 130 && n != 120; }, {}, -2},
      {"every other number taken", [](int n) { return n % 2 == 0; }, {}, 1},
      {"all but the last taken", [](int n) { return n < 99999; }, {}, 99999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> probed;
    const int found = CStationDetailDlg::FindFreeUserNumber([&](int n) {
      probed.push_back(n);
      return c.taken(n) ? 1 : 0;
    });
    if (!c.pairs.empty()) {
      std::vector<Pair> pairs;
      // Regroups the flat list of probes two by two: 120, 60, 180, 120 becomes (120,60),
      // (180,120). This pins the path of the search as well as its result.
      for (size_t i = 0; i + 1 < probed.size(); i += 2) pairs.push_back({probed[i], probed[i + 1]});
      EXPECT_EQ(pairs, c.pairs);
    }
    if (c.found >= 0) { EXPECT_EQ(found, c.found); }
    // A negative result is no number at all, so the test stops here before handing it to taken,
    // which could call it free.
    ASSERT_GE(found, 0);
    EXPECT_FALSE(c.taken(found)) << found;
  }
}

// A third answer, -1, means the probe could not find out. It must not be read as free or taken,
// since either could lead to an SN already in use.
TEST(StationDetailDlgStatic, AProbeThatCannotLookEndsTheSearchWithoutANumber) {
  for (int failAt : {1, 2, 5}) {
    int calls = 0;
    // Numbers from 60 up are taken, so the search climbs far enough to reach a fifth probe. The
    // failures hit the first and the second half of the first pair, and the first half of the
    // third.
    EXPECT_EQ(CStationDetailDlg::FindFreeUserNumber([&](int n) { return ++calls == failAt ? -1 : (n >= 60 ? 1 : 0); }),
              -1)
        << failAt;
  }
}

// Schemes and extensions match in any letter case, and a query is ignored: a.ra?x=1 still counts
// as real media. The dot matters: "platform" ends in rm and "camera" in ra, yet neither is an
// extension. A scheme with no host behind it is refused.
TEST(StationDetailDlgStatic, AddressFormsAndRealMediaExtensions) {
  const struct {
    const char* url;
    bool accepted;
    bool real;
  } cases[] = {
      {"mms://host/live", true, false},       {"MMST://host/live", true, false},
      {"http://host/clip.rm", true, true},    {"https://host/a.RMVB", true, true},
      {"rtsp://host/a.ra?x=1", true, true},   {"rtspu://host/a", false, false},
      {"ftp://host/a", false, false},         {"http://", false, false},
      {"C:\\clips\\a.wmv", true, false},      {"/home/me/clip.rm", true, true},
      {"//host/share", false, false},         {"mms://host/platform", true, false},
      {"http://host/camera", true, false},    {"javascript:alert(1)", false, false},
  };
  for (const auto& c : cases) {
    // The double negation turns a BOOL, where any nonzero value is true, into a bool that can be
    // compared with the table.
    EXPECT_EQ(!!CStationDetailDlg::IsStreamURLFormat(c.url), c.accepted) << c.url;
    EXPECT_EQ(!!CStationDetailDlg::IsRealMediaURL(c.url), c.real) << c.url;
  }
}

// The mode decides which list the value belongs to. The value 5 selects Sports in mode 4 but
// French in mode 5, although the Country table has an ID 5 too. Lists the browser does not
// determine fall back to United States and English, as mode 7 with "news" shows.
TEST_F(StationDetailDlgTest, ANewChannelOpensCompactWithTheListsPreselectedByTheBrowsersList) {
  const struct {
    int mode;
    const char* value;
    // An empty genre means the selection is not checked for that case.
    const char* genre;
    const char* country;
    const char* language;
  } cases[] = {
      {4, "5", "Sports", "United States", "English"},
      {3, "36", "", "China", "English"},
      {5, "5", "", "United States", "French"},
      {7, "news", "", "United States", "English"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // An empty SN opens the editor for a new channel; mode and value describe the browser's
    // current list.
    CTestStationDetailDlg dlg(manager.get(), "", c.mode, c.value);
    int compact = 0, expanded = 0;
    // These start at the opposite of what is expected, as the heights start at 0, so the test
    // fails if the action never runs.
    bool maxShown = false, miniShown = true, genreShown = true;
    CString genre, country, language, player, status;
    Run(dlg, [&](CTestStationDetailDlg& d) {
      compact = Height(d);
      maxShown = d.m_maxButton.IsWindowVisible();
      miniShown = d.m_miniButton.IsWindowVisible();
      genreShown = d.m_genreList.IsWindowVisible();
      genre = Chosen(d.m_genreList);
      country = Chosen(d.m_countryList);
      language = Chosen(d.m_languageList);
      player = Chosen(d.m_playerTypeList);
      // The compact readings have to be taken before this press, which expands the form and brings
      // up the genre list and the button for shrinking it again.
      Press(d, IDC_DETAIL_MAX);
      expanded = Height(d);
      EXPECT_TRUE(d.m_genreList.IsWindowVisible());
      EXPECT_TRUE(d.m_miniButton.IsWindowVisible());
    });
    EXPECT_EQ(compact, 242);
    EXPECT_EQ(expanded, 532);
    EXPECT_TRUE(maxShown);
    EXPECT_FALSE(miniShown);
    EXPECT_FALSE(genreShown);
    if (*c.genre) { EXPECT_EQ(genre, c.genre); }
    EXPECT_EQ(country, c.country);
    EXPECT_EQ(language, c.language);
    EXPECT_EQ(player, "WMPPlayer") << "every new channel starts on the Windows Media player";
  }
}

// Each case alters a form that would otherwise pass, so the message names the check that stopped
// it. Exactly one message is expected, because a failed check ends the sequence before the save
// question.
TEST_F(StationDetailDlgTest, TheChecksRunInOrderAndABadValueWritesNothing) {
  // The lengths here are the shortest that must be refused: a limit of 250 refuses 250 characters,
  // not just 251.
  const CString longName(std::string(250, 'n'));
  const CString longWeb(std::string(200, 'w'));
  // Seven characters of scheme plus 193 make exactly 200. The address is well formed, so the
  // length check has to speak and not the format check.
  const CString longStream("http://" + std::string(193, 's'));
  const CString fifty(std::string(50, 'c'));
  const CString longComments(std::string(250, 'k'));
  struct Case {
    const char* what;
    const char* sn;
    std::function<void(CTestStationDetailDlg&)> change;
    CString message;  // the first message; "" when the checks pass and the save is asked for
  } cases[] = {
      {"no name", "", [](auto& d) { d.SetDlgItemText(IDC_DETAIL_NAME, ""); }, MsgFillStationName()},
      {"no stream", "", [](auto& d) { d.SetDlgItemText(IDC_DETAIL_STREAM, ""); }, MsgFillStreamUrl()},
      {"name of 250", "", [&](auto& d) { d.SetDlgItemText(IDC_DETAIL_NAME, longName); },
       LoadText(IDS_STATION_NAME_TOO_LONG)},
      {"web of 200", "", [&](auto& d) { d.SetDlgItemText(IDC_DETAIL_WEB, longWeb); }, LoadText(IDS_WEB_URL_TOO_LONG)},
      {"stream of 200", "", [&](auto& d) { d.SetDlgItemText(IDC_DETAIL_STREAM, longStream); },
       LoadText(IDS_STREAM_URL_TOO_LONG)},
      {"state of 50", "", [&](auto& d) { d.SetDlgItemText(IDC_DETAIL_STATE, fifty); }, LoadText(IDS_STATE_TOO_LONG)},
      {"city of 50", "", [&](auto& d) { d.SetDlgItemText(IDC_DETAIL_CITY, fifty); }, LoadText(IDS_CITY_TOO_LONG)},
      {"comments of 250", "", [&](auto& d) { d.SetDlgItemText(IDC_DETAIL_COMMENTS, longComments); },
       LoadText(IDS_COMMENTS_TOO_LONG)},
      {"rtspu", "", [](auto& d) { d.SetDlgItemText(IDC_DETAIL_STREAM, "rtspu://host/a"); }, MsgStreamUrlFormat()},
      {"ftp", "", [](auto& d) { d.SetDlgItemText(IDC_DETAIL_STREAM, "ftp://host/a"); }, MsgStreamUrlFormat()},
      {"no player", "", [](auto& d) { d.m_playerTypeList.SetCurSel(-1); }, MsgUnsupportedPlayer()},
      {"bandwidth 012", "", [](auto& d) { d.SetDlgItemText(IDC_DETAIL_BANDWIDTH, "012"); }, MsgBandwidthNumeric()},
      {"bandwidth 12a", "", [](auto& d) { d.SetDlgItemText(IDC_DETAIL_BANDWIDTH, "12a"); }, MsgBandwidthNumeric()},
      {"name first of two faults", "",
       [](auto& d) {
         // Both fields are wrong, and only the name message may appear, which proves the name is
         // checked before the stream format.
         d.SetDlgItemText(IDC_DETAIL_NAME, "");
         d.SetDlgItemText(IDC_DETAIL_STREAM, "ftp://host/a");
       },
       MsgFillStationName()},
      {"a drive path", "", [](auto& d) { d.SetDlgItemText(IDC_DETAIL_STREAM, "C:\\clips\\a.wmv"); }, ""},
      {"a local path", "", [](auto& d) { d.SetDlgItemText(IDC_DETAIL_STREAM, "/srv/clips/a.wmv"); }, ""},
      {"https", "", [](auto& d) { d.SetDlgItemText(IDC_DETAIL_STREAM, "https://host/live"); }, ""},
      {"RealPlayer", "", [](auto& d) { Choose(d.m_playerTypeList, "RealPlayer"); }, ""},
      {"bandwidth 12", "", [](auto& d) { d.SetDlgItemText(IDC_DETAIL_BANDWIDTH, "12"); }, ""},
      {"a catalogue station without addresses", "SSN100",
       [](auto& d) { d.SetDlgItemText(IDC_DETAIL_CITY, "York"); }, ""},
  };
  // One snapshot serves all cases, since none of them may write; a write by one of them shows up
  // after the loop.
  const std::vector<std::string> before = Stations();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTestStationDetailDlg dlg(manager.get(), c.sn);
    bool stayedOpen = false;
    const INT_PTR result = Run(dlg, [&](CTestStationDetailDlg& d) {
      // A new channel needs a valid name and stream before its single fault is applied. SSN100
      // keeps what it loaded: its stream field is empty because catalogue addresses are not shown,
      // and that must not trigger the missing stream check.
      if (!*c.sn) {
        d.SetDlgItemText(IDC_DETAIL_NAME, "New One");
        d.SetDlgItemText(IDC_DETAIL_STREAM, "mms://host/live");
      }
      c.change(d);
      Press(d, IDC_MESSAGE_OK);
      // Read inside the action, because Run cancels a dialog that is still open as soon as the
      // action returns.
      stayedOpen = d.IsWindowVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, IDCANCEL);
    // When the checks pass, the save question is the only text. okByDefault is not set here, so
    // the question is declined and the editor stays open.
    EXPECT_EQ(dlg.shown, Texts({c.message.IsEmpty() ? MsgProceedSave() : c.message}));
  }
  EXPECT_EQ(Stations(), before) << "neither a failed check nor a declined save writes";
}

TEST_F(StationDetailDlgTest, ANewChannelIsSavedUnderAFreeUserSNWithItsPlayerFromTheExtension) {
  const struct {
    const char* stream;
    const char* player;
    const char* bandwidth;
    const char* status;
    const char* storedPlayer;
    // An empty bandwidth field is stored as 0, the same as a typed 0.
    const char* storedBandwidth;
    // The status text is stored as a number in QualityRank: Live is 1, New Station! is 2 and
    // Currently Off Air is 4.
    const char* storedRank;
  } cases[] = {
      {"http://s.example/clip.RMVB", "FlashPlayer", "", "Live", "PT1", "0", "1"},
      {"mms://host/platform", "WMPPlayer", "128", "Currently Off Air", "PT2", "128", "4"},
      {"rtsp://host/a.ra?x=1", "WMPPlayer", "0", "New Station!", "PT1", "0", "2"},
  };
  // Lives outside the loop, so an SN handed out twice makes a later insert report false.
  std::set<std::string> sns;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stream);
    CTestStationDetailDlg dlg(manager.get(), "", 4, "5");
    // Makes the save question answer itself with yes, so the press of OK goes on to write the row.
    dlg.okByDefault = true;
    const INT_PTR result = Run(dlg, [&](CTestStationDetailDlg& d) {
      d.SetDlgItemText(IDC_DETAIL_NAME, "Brand New");
      d.SetDlgItemText(IDC_DETAIL_WEB, "http://web.example/new");
      d.SetDlgItemText(IDC_DETAIL_STREAM, c.stream);
      d.SetDlgItemText(IDC_DETAIL_BANDWIDTH, c.bandwidth);
      d.SetDlgItemText(IDC_DETAIL_CITY, "Paris");
      Choose(d.m_playerTypeList, c.player);
      Choose(d.m_statusList, c.status);
      Choose(d.m_languageList, "French");
      Press(d, IDC_MESSAGE_OK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.shown, Texts({MsgProceedSave()}));
    const CString sn = dlg.GetStationSN();
    // Four letters and five digits make nine characters. The length is asserted first so that the
    // prefix and digit checks look at the parts they mean.
    ASSERT_EQ(sn.GetLength(), 9);
    EXPECT_EQ(sn.Left(4), "USSN");
    EXPECT_TRUE(IsAllDigits(sn.Mid(4)));
    EXPECT_TRUE(sns.insert(sn.str()).second) << "each channel its own SN";
    const std::string select = "select CategorySN, GenreID, PlayerTypeSN, LanguageID, CountryID, StationName, WebURL, "
                               "StreamURL, LongStreamURL, City, Bandwidth, QualityRank, IsUserDefined, IsDeleted "
                               "from station where StationSN='" + sn.str() + "'";
    // Genre 5 was never chosen in the action; it comes from the browser's list given to the
    // constructor. Language 5 is the French chosen, and country 1 the default. The stream address
    // goes into both StreamURL and LongStreamURL, and the row is marked as user defined.
    EXPECT_EQ(Row(select.c_str()), std::string("CSN0001|5|") + c.storedPlayer + "|5|1|Brand New|http://web.example/new|" +
                                       c.stream + "|" + c.stream + "|Paris|" + c.storedBandwidth + "|" +
                                       c.storedRank + "|1|0");
  }
}

// Catalogue stations hide and lock their addresses, yet the stored ones must survive the save. For
// USSN00007 the long address is shown in preference to the short one, and after saving both
// columns hold the long one.
TEST_F(StationDetailDlgTest, AnExistingChannelLoadsItsRowAndEditingKeepsWhatTheEditorDoesNotOwn) {
  const struct {
    const char* sn;
    const char* name;
    const char* stream;  // as shown
    bool addressesEnabled;
    // The status comes from QualityRank. The stored 9 of USSN00007 is shown as Online and saved as
    // 3, the number that belongs to Online.
    const char* status;
    // The player type is looked up in any letter case, so pt4 shows QuickTime but is written back
    // as pt4. PT9 has no row in PlayerType and is shown by its own SN.
    const char* player;
    // A stored bandwidth of 0 is shown as an empty field, as for USSN00007.
    const char* bandwidth;
    const char* after;  // the row after a new name and a comment were saved
  } cases[] = {
      {"SSN100", "Catalogue One", "", false, "Online", "WMPPlayer", "300",
       "Changed|http://web.example/one|mms://stream.example/one||changed|0|0|3|PT2"},
      {"USSN00007", "My Own", "http://stream.example/own.flv", true, "Online", "FlashPlayer", "",
       "Changed|http://web.example/own|http://stream.example/own.flv|http://stream.example/own.flv|changed|1|0|3|PT3"},
      {"x' or StationSN<>'", "Quoted Key", "rtsp://stream.example/q", true, "Online", "WMPPlayer", "",
       "Changed|http://web.example/q|rtsp://stream.example/q|rtsp://stream.example/q|changed|1|0|3|PT2"},
      // Player types the list does not offer for a new channel are shown and kept, never
      // rewritten to the list's first entry.
      {"SSN200", "A Page", "", false, "Online", "HTML Page", "", "Changed|http://web.example/p|http://page.example/||changed|0|0|3|PT5"},
      {"SSN201", "A Movie", "", false, "Live", "QuickTime", "", "Changed|||rtsp://qt.example/m|changed|0|0|1|pt4"},
      {"SSN202", "Unknown Kind", "", false, "Online", "PT9", "", "Changed||mms://u.example/||changed|0|0|3|PT9"},
      // A removed station, edited through the player's details, is listed again.
      {"SSN203", "Removed One", "", false, "Online", "WMPPlayer", "", "Changed||mms://r.example/||changed|0|0|3|PT2"},
  };
  // The extra stations go in before an editor opens. SSN201 has an address only in LongStreamURL,
  // the other three only in StreamURL, so a save that copied one column to the other would show.
  qvtest::RunOnDatabase(DatabasePath(),
                        {"INSERT INTO Station (StationSN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, CountryID, "
                         "StationName, WebURL, StreamURL, QualityRank, IsUserDefined, IsDeleted) VALUES ('SSN200', 3, "
                         "'ST1', 'PT5', 1, 1, 'A Page', 'http://web.example/p', 'http://page.example/', 3, 0, 0)",
                         "INSERT INTO Station (StationSN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, CountryID, "
                         "StationName, LongStreamURL, QualityRank, IsUserDefined, IsDeleted) VALUES ('SSN201', 3, "
                         "'ST1', 'pt4', 1, 1, 'A Movie', 'rtsp://qt.example/m', 1, 0, 0)",
                         "INSERT INTO Station (StationSN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, CountryID, "
                         "StationName, StreamURL, QualityRank, IsUserDefined, IsDeleted) VALUES ('SSN202', 3, "
                         "'ST1', 'PT9', 1, 1, 'Unknown Kind', 'mms://u.example/', 3, 0, 0)",
                         "INSERT INTO Station (StationSN, GenreID, StationTypeSN, PlayerTypeSN, LanguageID, CountryID, "
                         "StationName, StreamURL, QualityRank, IsUserDefined, IsDeleted) VALUES ('SSN203', 0, "
                         "'ST1', 'PT2', 1, 1, 'Removed One', 'mms://r.example/', 3, 0, 1)"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sn);
    // Taken anew for each case, since earlier cases have changed their own rows. The literal
    // helper is needed for the SN that holds quotes: pasted in plainly, its text would become a
    // second condition, true for every station with a nonempty SN.
    const std::vector<std::string> others =
        Rows(("select * from station where StationSN<>" + AfxDaoTextLiteral(c.sn).str() + " order by StationSN").c_str());
    CTestStationDetailDlg dlg(manager.get(), c.sn);
    dlg.okByDefault = true;
    const INT_PTR result = Run(dlg, [&](CTestStationDetailDlg& d) {
      CString name, stream, bandwidth;
      d.GetDlgItemText(IDC_DETAIL_NAME, name);
      d.GetDlgItemText(IDC_DETAIL_STREAM, stream);
      d.GetDlgItemText(IDC_DETAIL_BANDWIDTH, bandwidth);
      EXPECT_EQ(name, c.name);
      EXPECT_EQ(stream, c.stream);
      EXPECT_EQ(bandwidth, c.bandwidth);
      EXPECT_EQ(!!d.m_streamEdit.IsWindowEnabled(), c.addressesEnabled);
      EXPECT_EQ(!!d.m_webEdit.IsWindowEnabled(), c.addressesEnabled);
      EXPECT_EQ(Chosen(d.m_statusList), c.status);
      EXPECT_EQ(Chosen(d.m_playerTypeList), c.player);
      EXPECT_EQ(Height(d), 532) << "an existing channel opens expanded";
      d.SetDlgItemText(IDC_DETAIL_NAME, "Changed");
      d.SetDlgItemText(IDC_DETAIL_COMMENTS, "changed");
      Press(d, IDC_MESSAGE_OK);
    });
    EXPECT_EQ(result, IDOK);
    const std::string select = "select StationName, WebURL, StreamURL, LongStreamURL, UserComments, IsUserDefined, "
                               "IsDeleted, QualityRank, PlayerTypeSN from station where StationSN=" + AfxDaoTextLiteral(c.sn).str();
    EXPECT_EQ(Row(select.c_str()), c.after);
    EXPECT_EQ(Rows(("select * from station where StationSN<>" + AfxDaoTextLiteral(c.sn).str() + " order by StationSN")
                       .c_str()),
              others)
        << "no other station changes";
  }
}

// Closing asks only if something was changed or the channel is new, and OK on an unchanged channel
// ends without a question or a write. "My Own" against "MY OWN" counts as a change, so the
// comparison must respect letter case.
TEST_F(StationDetailDlgTest, ClosingAndUnchangedOKAskOnlyWhenSomethingWouldBeLost) {
  const struct {
    const char* what;
    const char* sn;
    const char* newName;  // nullptr: unchanged
    UINT button;
    // Replies to the questions in the order they are asked: true accepts, false declines.
    std::vector<bool> answers;
    std::vector<std::string> asked;
    INT_PTR result;
  } cases[] = {
      {"unchanged OK", "USSN00007", nullptr, IDC_MESSAGE_OK, {}, {}, IDOK},
      {"unchanged close", "USSN00007", nullptr, IDC_MESSAGE_CLOSE, {}, {}, IDCANCEL},
      {"changed close kept", "USSN00007", "Other", IDC_MESSAGE_CLOSE, {false}, Texts({MsgDiscardStationChanges()}),
       IDCANCEL},
      {"letter case only, saved", "USSN00007", "MY OWN", IDC_MESSAGE_OK, {true}, Texts({MsgProceedSave()}), IDOK},
      {"new close kept open", "", nullptr, IDC_MESSAGE_CLOSE, {false}, Texts({MsgDiscardStationInfo()}), IDCANCEL},
      {"new close left", "", nullptr, IDC_MESSAGE_CLOSE, {true}, Texts({MsgDiscardStationInfo()}), IDCANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> before = Stations();
    CTestStationDetailDlg dlg(manager.get(), c.sn);
    dlg.answers.assign(c.answers.begin(), c.answers.end());
    bool open = false;
    const INT_PTR result = Run(dlg, [&](CTestStationDetailDlg& d) {
      if (c.newName) d.SetDlgItemText(IDC_DETAIL_NAME, c.newName);
      Press(d, c.button);
      open = d.IsWindowVisible();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(dlg.shown, c.asked);
    // Needed because the result cannot tell two cases apart: a declined close is cancelled by Run
    // and an accepted one closes by itself, both with IDCANCEL. The editor should still be open
    // only if the last reply was no.
    EXPECT_EQ(open, !c.answers.empty() && !c.answers.back());
    // Only the letter case edit reaches the database; the other cases must leave the table exactly
    // as it was.
    if (c.newName && c.result == IDOK)
      EXPECT_EQ(Row("select StationName from station where StationSN='USSN00007'"), c.newName);
    else
      EXPECT_EQ(Stations(), before);
  }
}

// An SN that matches no row must not be treated as a new channel, neither on loading nor on
// saving.
TEST_F(StationDetailDlgTest, AStationThatIsGoneSaysSoAndSavesNothing) {
  CTestStationDetailDlg dlg(manager.get(), "USSN09999");
  CString name;
  Run(dlg, [&](CTestStationDetailDlg& d) { d.GetDlgItemText(IDC_DETAIL_NAME, name); });
  EXPECT_EQ(dlg.shown, Texts({MsgStationNotInDatabase()}));
  EXPECT_EQ(name, "");
  // Its save finds no row either, and adds none.
  dlg.shown.clear();
  // The dialog has ended, so the members are filled directly and SaveStation is called without a
  // window. Name and stream are valid, which leaves the missing row as the reason for the failure.
  dlg.m_strStationName = "Ghost";
  dlg.m_strStreamURL = "mms://host/ghost";
  EXPECT_FALSE(dlg.SaveStation());
  EXPECT_EQ(dlg.shown, Texts({MsgSaveStationFailed()}));
  EXPECT_EQ(Rows("select * from station where StationSN='USSN09999'").size(), 0u);
}

// Saves new channels one after another, as an editor in its own process would.
QV_CHILD_MAIN(SaveUserChannels) {
  const int count = std::stoi(args.at(0));
  // A separate process shares no objects with the test, so it builds its own manager and loads the
  // lookups before the first save.
  CClientDBManager manager(nullptr);
  manager.LoadAllLookups();
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    // The empty SN makes every round a new channel, which has to find a free user SN of its own.
    CTestStationDetailDlg dlg(&manager, "");
    dlg.m_strStationName = "Parallel";
    dlg.m_strStreamURL = "mms://host/parallel";
    if (!dlg.SaveStation()) ++failed;
  }
  // The number of failed saves is what the parent waits for, so 0 means that every save went
  // through.
  return failed;
}

// Finding a free SN and inserting the row are two steps, and another process can take the number
// in between. The saves have to cope with that without failing and without sharing an SN.
TEST_F(StationDetailDlgTest, TwoEditorsSavingAtOnceGetDifferentUserSNs) {
  // Lets go of this process's manager before the children start; Rows needs one again, hence the
  // reopening further down.
  manager.reset();
  constexpr int kEach = 15;
  // Both children are started before either is waited for, otherwise the second would run only
  // after the first and they would never compete.
  const pid_t first = qvtest::StartChild("SaveUserChannels", {std::to_string(kEach)});
  const pid_t second = qvtest::StartChild("SaveUserChannels", {std::to_string(kEach)});
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(qvtest::WaitChild(first, 60000), 0) << "every save of the first editor succeeded";
  EXPECT_EQ(qvtest::WaitChild(second, 60000), 0) << "every save of the second editor succeeded";
  ReopenDatabase();
  const std::vector<std::string> sns = Rows("select StationSN from station where StationName='Parallel'");
  // Two editors with 15 saves each must leave 30 rows. The set below drops duplicates, so it
  // reaches 30 only if all SNs differ.
  EXPECT_EQ(sns.size(), 2u * kEach);
  EXPECT_EQ(std::set<std::string>(sns.begin(), sns.end()).size(), 2u * kEach);
}

}  // namespace
