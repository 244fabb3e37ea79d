// The main dialog at run time on the real window system and a real channel database: station
// reports to a loopback server, scheduled tasks handed over and added, the show states of the
// program, the question of the first run, and help.
#include <gtest/gtest.h>


#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/ChannelDatabase.h"
#include "database/ClientDBManager.h"
#include "foundation/AppSettings.h"
#include "foundation/Constants.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"
#include "helpers/HttpTestServer.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "resource.h"
#include "shell/ShellTestSupport.h"
#include "shell/TabPagesViewer.h"
#include "skin/SkinLabel.h"
#include "testing/ModalAnswers.h"
#include "testing/ProgramPathSeam.h"
#include "testing/ShellSeam.h"
#include "testing/TrayHostSeam.h"
#include "ui/Cursor.h"
#include "testing/ScreenTesting.h"

namespace {

using qvtest::ModalAnswers;

constexpr char kFirstRunQuestion[] =
    "Do you wish to check for new channels now? This will only appear on your first run. \n\nYou can easily "
    "check for updates by clicking on the globe button on the main control at any time.";

// Both arguments are pasted between SQL quotes as they are, so neither may contain a single quote.
std::string BannerRow(const std::string& key, const std::string& url) {
  return "INSERT INTO Banner VALUES ('" + key + "', 1, '" + url + "', 'Link', -1, -1)";
}

// Matches are counted without overlap, since the search goes on behind each one: "aa" occurs twice
// in "aaaa". The part must not be empty, or the search would never advance.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The text of the program's message box that is open.
std::string BoxText(CWnd* box) {
  // The cast also turns a missing control into null, so a box without this label gives an empty
  // text.
  auto* label = dynamic_cast<CSkinLabel*>(box->GetDlgItem(IDC_MESSAGE_TEXT));
  return label ? label->GetLabelText().str() : std::string();
}

// The task read back has every field of the one expected.
void ExpectTask(CMainDialog* main, const ScheduleTaskInfo& want) {
  SCOPED_TRACE(want.TaskID);
  // The caller owns the task it gets back; the unique_ptr frees it.
  std::unique_ptr<ScheduleTaskInfo> got(main->GetScheduleTask(want.TaskID));
  // A failed assertion leaves only this helper, before the null pointer is used; the calling test
  // goes on.
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->TaskID, want.TaskID);
  EXPECT_EQ(got->StationSN, want.StationSN);
  EXPECT_EQ(got->StationName, want.StationName);
  EXPECT_EQ(got->ActionType, want.ActionType);
  EXPECT_EQ(got->Directory, want.Directory);
  EXPECT_EQ(got->FileName, want.FileName);
  EXPECT_EQ(got->MaxSize, want.MaxSize);
  EXPECT_EQ(got->MaxTime, want.MaxTime);
  EXPECT_EQ(got->DefinedTime, want.DefinedTime);
}

enum class Reply { Ok, Close };

// The next program box is answered: its text and owner are kept, then it ends with OK or is
// closed through the window system.
void ReplyToNextBox(Reply reply, std::string* text, CWnd** owner = nullptr) {
  // The lambda copies the two pointers and runs only when a box opens, so the variables they lead
  // to must live until then.
  ModalAnswers::RunWith([=](CWnd* box) {
    qvtest::Pump();
    *text = BoxText(box);
    // The owner is taken while the box still exists, before either way of closing it.
    if (owner) *owner = box->GetOwner();
    if (reply == Reply::Ok)
      static_cast<CDialog*>(box)->EndDialog(IDOK);
    else
      qvtest::CloseThroughWindowSystem(box->m_hWnd);
  });
}

class MainDialogRunTimeTest : public qvtest::ProgramTest {
 protected:
  // A start on a fresh database with the extra rows; the first-run question is not asked.
  CMainDialog* Start(const std::vector<std::string>& extraRows = {}, bool firstRun = false) {
    qvtest::MakeStartupDatabase(extraRows);
    // Stored before the start so that the program finds it. With firstRun set, the stored flag
    // stays as the test left it.
    if (!firstRun) CAppSettings().SetFirstRun(FALSE);
    return StartProgram();
  }
  // The recording bar and screen keep the last thing the program asked of them, such as lastPlayed
  // or noticeName, so a test can read it without real playback.
  static qvtest::CRecordingControlBar* Bar(CMainDialog* main) { return qvtest::RecordingFrame(main->m_pFrame)->Bar(); }
  static qvtest::CRecordingPlayerScreen* Screen(CMainDialog* main) {
    return qvtest::RecordingFrame(main->m_pFrame)->Screen();
  }
};

TEST_F(MainDialogRunTimeTest, QueuedReportsGoOutNewestFirstInOneTickAndTheQueueEmptiesWhateverHappens) {
  struct Station {
    const char* sn;
    const char* name;
  };
  // One inner list of ticks is reported before one timer message, and sent is the order over all
  // ticks. SSN1 then SSN2 in one tick arrive as SSN2, SSN1; SSN1 in two ticks arrives twice.
  struct Case {
    const char* what;
    enum { Server, Empty, Refused } address;
    std::vector<std::vector<Station>> ticks;  // what is reported before each tick
    std::vector<std::string> sent;            // the request targets, in order
  };
  const Case cases[] = {
      {"two stations in one second", Case::Server, {{{"SSN1", "One"}, {"SSN2", "Two"}}},
       {"/report?stationSN=SSN2&origin=1", "/report?stationSN=SSN1&origin=1"}},
      {"user channels in either case", Case::Server, {{{"USSN9", "Mine"}, {"ussn3", "Also mine"}}}, {}},
      {"a catalogue station among user channels", Case::Server,
       {{{"USSN9", "Mine"}, {"SSN1", "One"}, {"ussn3", "Also mine"}}}, {"/report?stationSN=SSN1&origin=1"}},
      {"the same station in two ticks", Case::Server, {{{"SSN1", "One"}}, {{"SSN1", "One"}}},
       {"/report?stationSN=SSN1&origin=1", "/report?stationSN=SSN1&origin=1"}},
      {"an SN that looks like a query", Case::Server, {{{"S N&origin=2#x?stationSN=y", "Odd"}}},
       {"/report?stationSN=S%20N%26origin%3D2%23x%3FstationSN%3Dy&origin=1"}},
      {"no report address", Case::Empty, {{{"SSN1", "One"}, {"SSN2", "Two"}}}, {}},
      {"a server that refuses", Case::Refused, {{{"SSN1", "One"}, {"SSN2", "Two"}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::HttpTestServer server;
    server.SetDefault(qvtest::HttpResponse::Text("ok"));
    std::string address = c.address == Case::Server ? server.Url("/report")
                          : c.address == Case::Refused
                              ? "http://127.0.0.1:" + std::to_string(qvtest::RefusedPort()) + "/report"
                              : "";
    CMainDialog* main = Start({BannerRow("BT016", address)});
    ASSERT_NE(main, nullptr);
    // Makes sure the address from the Banner row reached the settings; otherwise the cases that
    // expect no request could pass for the wrong reason.
    ASSERT_EQ(main->m_pSettings->GetBT016Url(), CString(address.c_str()));
    // The start-up may have asked something itself, so only boxes added after this count matter.
    size_t asked = ModalAnswers::Asked().size();
    for (const auto& tick : c.ticks) {
      for (const Station& s : tick) {
        // The notice appears for user channels too, although their reports are not sent: the call
        // succeeds and the queue is emptied in both cases.
        EXPECT_EQ(main->ReportChannelUnavailable(s.sn, s.name), 0);
        EXPECT_EQ(Screen(main)->noticeTitle, "Channel Unavailable");
        EXPECT_EQ(Screen(main)->noticeName, s.name);
      }
      // SendMessage returns after the handler has run, so the queue can be checked at once without
      // waiting for the real timer.
      main->SendMessage(WM_TIMER, IDT_STATION_REPORT, 0);
      EXPECT_TRUE(main->m_mapReportQueue.IsEmpty()) << "every entry goes within the tick";
    }
    // The reports travel off the user-interface thread; the program's end waits for the one on its way.
    server.WaitForRequests(c.sent.size(), std::chrono::seconds(20));
    EXPECT_EQ(ModalAnswers::Asked().size(), asked) << "a failed report is not reported";
    StopProgram();
    // Read after the program has ended, so that a surplus request would show up as well; the user
    // channel case expects an empty list.
    std::vector<std::string> sent;
    for (const auto& r : server.Requests()) {
      sent.push_back(r.target);
      // An SN that itself contains "?stationSN=" must arrive escaped, with %3F and %3D, so the
      // plain text is found once, where the program put it.
      EXPECT_EQ(Occurrences(r.target, "?stationSN="), 1u) << r.target;
      EXPECT_EQ(Occurrences(r.target, "&origin=1"), 1u) << r.target;
    }
    EXPECT_EQ(sent, c.sent);
  }
}

// A report server that takes its time holds neither the tick nor the order of the reports.
TEST_F(MainDialogRunTimeTest, ASlowReportServerDoesNotHoldTheTick) {
  qvtest::HttpTestServer server;
  qvtest::HttpResponse slow = qvtest::HttpResponse::Text("ok");
  // The server takes the request but keeps its answer back until Release.
  slow.hold = true;
  server.SetDefault(slow);
  CMainDialog* main = Start({BannerRow("BT016", server.Url("/report"))});
  ASSERT_NE(main, nullptr);
  main->ReportChannelUnavailable("SSN1", "One");
  main->ReportChannelUnavailable("SSN2", "Two");
  main->SendMessage(WM_TIMER, IDT_STATION_REPORT, 0);
  // An empty queue means handed over, not delivered: at this point the report for SSN1 has still
  // to be sent.
  EXPECT_TRUE(main->m_mapReportQueue.IsEmpty());
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(20)));
  EXPECT_EQ(server.WaitingClients(), 1u) << "the tick came back while its first report waits for the answer";
  EXPECT_EQ(server.RequestCount(), 1u) << "one report at a time";

  // Newest first holds only within one tick. SSN3 is the newest of all but comes in a later tick,
  // so it follows SSN1 and the order is SSN2, SSN1, SSN3.
  main->ReportChannelUnavailable("SSN3", "Three");
  main->SendMessage(WM_TIMER, IDT_STATION_REPORT, 0);
  EXPECT_TRUE(main->m_mapReportQueue.IsEmpty());
  server.Release();
  // All three have to arrive before the program is stopped, or reports still waiting their turn
  // could be missing from the list.
  EXPECT_TRUE(server.WaitForRequests(3, std::chrono::seconds(20)));
  StopProgram();
  std::vector<std::string> sent;
  for (const auto& r : server.Requests()) sent.push_back(r.target);
  EXPECT_EQ(sent, (std::vector<std::string>{"/report?stationSN=SSN2&origin=1", "/report?stationSN=SSN1&origin=1",
                                           "/report?stationSN=SSN3&origin=1"}));
}

TEST_F(MainDialogRunTimeTest, AScheduledTaskPlaysOnlyWhenItIsAPlayTaskAndTheUserDidNotDecline) {
  struct Case {
    const char* what;
    long taskId;
    // With 1 a play task starts without a notice, with 0 the notice comes first. The last three
    // rows use 0 to show that a task which will not play brings no notice either.
    int valueTwelve;
    enum { None, Ok, Close } reply;
    const char* played;
  };
  const Case cases[] = {
      {"a play task without a notice", 7, 1, Case::None, "SSN7"},
      {"a play task with a notice answered OK", 7, 0, Case::Ok, "SSN7"},
      {"a play task with a notice closed", 7, 0, Case::Close, ""},
      {"task id 0 is a task like any other", 0, 1, Case::None, "SSN0"},
      {"another action", 8, 0, Case::None, ""},
      {"a task that is not there", 99, 0, Case::None, ""},
      {"a negative task id", -1, 0, Case::None, ""},
  };
  // One program serves all the rows. The extra row gives task 0 a station, so that an id of 0 can
  // be told from no task.
  CMainDialog* main = Start({"INSERT INTO ScheduleTask (TaskID, StationSN, StationName, ActionType) VALUES (0, 'SSN0', 'Zero', 1)"});
  ASSERT_NE(main, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each row, since the bar keeps its last station: an empty string afterwards means
    // that this row played nothing.
    Bar(main)->lastPlayed.Empty();
    main->m_pSettings->valueTwelve = c.valueTwelve;
    ModalAnswers::Reset();
    std::string text;
    // Queued before the message is sent, because the handler stays inside the notice until it is
    // answered.
    if (c.reply != Case::None) ReplyToNextBox(c.reply == Case::Ok ? Reply::Ok : Reply::Close, &text);
    EXPECT_EQ(main->SendMessage(WM_PLAY_SCHEDULED_TASK, 0, c.taskId), 0);
    EXPECT_EQ(Bar(main)->lastPlayed, c.played);
    if (c.reply != Case::None) {
      EXPECT_EQ(text, "Program is going to play scheduled channel: Seven");
      EXPECT_EQ(ModalAnswers::Pending(), 0) << "the notice was shown";
    } else {
      EXPECT_TRUE(ModalAnswers::Asked().empty()) << "no notice";
    }
  }
}

TEST_F(MainDialogRunTimeTest, AddedTasksGetNewIdsAndReadBackWithEveryField) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"a table with tasks", {}},
      {"an empty table", {"DELETE FROM ScheduleTask"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMainDialog* main = Start(c.rows);
    ASSERT_NE(main, nullptr);
    // The apostrophe in the name would end an SQL literal early if it were pasted in unescaped; it
    // must read back unchanged.
    long first = main->AddScheduleTask("SSN1", "O'Neil's One", 1, "/home/user/Videos", "one.mp4", 4096, 90);
    // The fixture already holds a task 8, so a new id there has to be at least 9; in the emptied
    // table any positive id will do.
    ASSERT_GT(first, c.rows.empty() ? 8 : 0);
    // The short call gives no folder, file name or limits; they read back as empty strings and
    // zeros.
    long second = main->AddScheduleTask("SSN2", "Two", 2);
    EXPECT_GT(second, first);

    ExpectTask(main, {first, "SSN1", "O'Neil's One", 1, "/home/user/Videos", "one.mp4", 4096, 90, ""});
    ExpectTask(main, {second, "SSN2", "Two", 2, "", "", 0, 0, ""});
    // The second id is the highest given so far, so the next one belongs to no task and yields
    // null.
    EXPECT_EQ(main->GetScheduleTask(second + 1), nullptr);

    // A task added this way is one a second start can hand over.
    main->SendMessage(WM_PLAY_SCHEDULED_TASK, 0, first);
    EXPECT_EQ(Bar(main)->lastPlayed, "SSN1");

    // A database that cannot be written takes no task, and says so.
    CChannelDatabase* db = main->m_pDBManager->m_pDatabase;
    db->Close();
    // The same database object is opened again, now read-only, so the manager's pointer to it
    // stays valid and only the writing fails.
    db->Open(db->GetPath(), FALSE, TRUE, CString(";PWD=") + qvtest::kFixturePassword);
    EXPECT_EQ(main->AddScheduleTask("SSN3", "Three", 1), -1);
    StopProgram();
  }

  // Without a database manager there is nothing to add to or read from.
  CMainDialog bare(nullptr, 0, 1);
  // This dialog was never started and has no manager; the long and the short call both report that
  // with -1, as for a failed write.
  EXPECT_EQ(bare.AddScheduleTask("SSN1", "One", 1, "", "", 0, 0), -1);
  EXPECT_EQ(bare.AddScheduleTask("SSN1", "One", 1), -1);
  EXPECT_EQ(bare.GetScheduleTask(7), nullptr);
}

TEST_F(MainDialogRunTimeTest, ShowCallsAndSystemCommandsSetTheFrameTheTaskbarWindowAndTheShownFlag) {
  CMainDialog* main = Start();
  ASSERT_NE(main, nullptr);
  // show and command only build a step; it runs later, when the loop passes the dialog in. That
  // lets the table hold calls together with their arguments.
  auto show = [](BOOL s, BOOL k) { return [=](CMainDialog* m) { m->ShowMainWindow(s, k); }; };
  auto command = [](UINT id) { return [=](CMainDialog* m) { m->SendMessage(WM_SYSCOMMAND, id, 0); }; };
  struct Case {
    const char* what;
    std::vector<std::function<void(CMainDialog*)>> steps;  // after the program was shown
    bool frameVisible;
    bool mainVisible;
    bool mainMinimised;
    BOOL shown;
    BOOL keep;
  };
  const Case cases[] = {
      {"shown", {}, true, true, false, TRUE, TRUE},
      {"hidden, kept in the taskbar", {show(FALSE, TRUE)}, false, true, true, FALSE, TRUE},
      {"hidden from the taskbar too", {show(FALSE, FALSE)}, false, false, true, FALSE, FALSE},
      {"minimised from the taskbar", {command(SC_MINIMIZE)}, false, true, true, FALSE, TRUE},
      {"restored from the taskbar", {command(SC_MINIMIZE), command(SC_RESTORE)}, true, true, false, TRUE, TRUE},
      {"maximised from the taskbar", {command(SC_MAXIMIZE)}, true, false, false, TRUE, TRUE},
      {"moved from the taskbar", {command(SC_MOVE)}, true, true, false, TRUE, TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings the program back to the shown state, so a row does not depend on what the row before
    // it left behind.
    main->ShowMainWindow(TRUE, TRUE);
    CRect before;
    main->GetWindowRect(&before);
    for (const auto& step : c.steps) step(main);
    EXPECT_EQ(main->IsFrameVisible() != FALSE, c.frameVisible);
    // A minimised window still counts as visible, which is why a program hidden but kept in the
    // taskbar is expected to be both. Comparing with FALSE turns any non-zero BOOL into true.
    EXPECT_EQ(main->IsWindowVisible() != FALSE, c.mainVisible);
    EXPECT_EQ(main->IsIconic() != FALSE, c.mainMinimised);
    EXPECT_EQ(main->GetShownFlag(), c.shown);
    EXPECT_EQ(main->m_bKeepInTaskbar, c.keep);
    CRect after;
    main->GetWindowRect(&after);
    // Positions are compared only for a window in its normal state, as a minimised one does not
    // report its normal place.
    if (c.mainVisible && !c.mainMinimised) {
      EXPECT_EQ(after.TopLeft(), before.TopLeft()) << "the main dialog stays put";
    }
  }

  // Shown, the frame is above the others exactly when the option asks for it.
  for (int onTop : {1, 0}) {
    SCOPED_TRACE(onTop);
    // Changed in memory only and applied by the next ShowMainWindow. Going from 1 to 0 also shows
    // that the topmost style is taken off again.
    main->m_pSettings->valueThirteen = onTop;
    main->ShowMainWindow(TRUE, TRUE);
    EXPECT_EQ((main->m_pFrame->GetExStyle() & WS_EX_TOPMOST) != 0, onTop == 1);
  }
}

TEST_F(MainDialogRunTimeTest, AStartShowsTheFrameWhileTheStoredOptionDecidesTheTaskbarWindow) {
  struct Case {
    int valueSix;
    bool mainVisible;
    bool mainMinimised;
  };
  // With 0 the taskbar window comes up normally; with 1 it starts hidden and minimised while the
  // frame is shown all the same.
  const Case cases[] = {{0, true, false}, {1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.valueSix);
    qvtest::MakeStartupDatabase();
    // Written through a settings object of its own, so the program can learn the value only by
    // reading the stored one at its start.
    ASSERT_TRUE(CAppSettings().SetValueSix(c.valueSix));
    CMainDialog* main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->IsFrameVisible()) << "the end of the start-up shows the frame";
    EXPECT_EQ(main->IsWindowVisible() != FALSE, c.mainVisible);
    EXPECT_EQ(main->IsIconic() != FALSE, c.mainMinimised);
    StopProgram();
  }
}

// The stored always-on-top option comes up both in the frame's place above the others and in the
// bar's button, which offers the way back.
TEST_F(MainDialogRunTimeTest, AStartKeepsTheFrameOnTopAsStoredAndTheBarShowsIt) {
  for (int onTop : {1, 0}) {
    SCOPED_TRACE(onTop);
    qvtest::MakeStartupDatabase();
    ASSERT_TRUE(CAppSettings().SetValueThirteen(onTop));
    CMainDialog* main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ((main->m_pFrame->GetExStyle() & WS_EX_TOPMOST) != 0, onTop == 1);
    EXPECT_EQ(Bar(main)->alwaysOnTopShown, onTop) << "the bar shows the pair of buttons that matches";
    // A new object loaded from the store shows what was kept; the program's own settings would
    // only show its value in memory.
    CAppSettings stored;
    stored.LoadAll();
    EXPECT_EQ(stored.valueThirteen, onTop) << "the option stays as stored";
    StopProgram();
  }
}

TEST_F(MainDialogRunTimeTest, TheFirstRunAsksOnceOverTheFrameAndOKRunsTheLiveUpdate) {
  struct Case {
    const char* what;
    Reply reply;
    int liveUpdates;
  };
  for (const Case& c : {Case{"answered OK", Reply::Ok, 1}, Case{"closed", Reply::Close, 0}}) {
    SCOPED_TRACE(c.what);
    // With the value gone the settings report a first run again, so the second case does not
    // inherit the stored answer of the first.
    CAppSettings::DeleteRegValue(HKEY_LOCAL_MACHINE, PRODUCT_KEY, "IsFirstRun");
    ModalAnswers::Reset();
    std::string text;
    CWnd* owner = nullptr;
    // The question is asked during the start-up, so its answer has to be waiting before Start is
    // called.
    ReplyToNextBox(c.reply, &text, &owner);
    CMainDialog* main = Start({}, true);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(text, kFirstRunQuestion);
    EXPECT_EQ(owner, main->m_pFrame) << "asked over the frame";
    EXPECT_EQ(app.last->Tray()->liveUpdatesOpened, c.liveUpdates);
    if (c.liveUpdates) {
      EXPECT_EQ(app.last->Tray()->liveUpdateParent, main->m_pFrame);
    }
    EXPECT_EQ(ModalAnswers::Pending(), 0);
    // Two settings objects disagree on purpose: a new one reads the stored flag, already FALSE,
    // while the program's own still says TRUE until it ends.
    EXPECT_FALSE(CAppSettings().IsFirstRun()) << "stored as over";
    EXPECT_TRUE(main->m_pSettings->IsFirstRun()) << "this run keeps its answer";
    StopProgram();

    // The next start asks nothing.
    ModalAnswers::Reset();
    // The dialog is created directly, not through Start, which would itself store the first run as
    // over and so hide a program that failed to do it.
    ASSERT_TRUE(app.CreateMainDialog(1));
    EXPECT_TRUE(ModalAnswers::Asked().empty());
    EXPECT_EQ(app.last->Tray()->liveUpdatesOpened, 0);
    StopProgram();
  }
}

TEST_F(MainDialogRunTimeTest, HelpAndF1AsTheMainDialogGetsThemOpenTheHelpPage) {
  // A program folder of the test's own, with the help page in it.
  const std::string folder = Root() + "/prog/";
  qvtest::WriteFile(folder + "HelpFiles/main.html", "<html>help</html>");
  qvtest::ScopedProgramPath program(folder + "quovantero");
  CMainDialog* main = Start();
  ASSERT_NE(main, nullptr);
  // Resolved to an absolute path without links, so that it can be compared with the path handed to
  // the shell. The file must already exist for this call.
  const std::string help = std::filesystem::canonical(folder + "HelpFiles/main.html").string();

  struct Case {
    const char* what;
    std::function<void()> ask;
    bool opens;
  };
  // The low word carries the repeat count, the high word the scan code and key flags. 0x203B is
  // F1's scan code 0x3B with the Alt bit 0x2000, and 0x403B has the bit 0x4000 for a key that was
  // already down.
  auto sysKey = [main](UINT vk, WORD repeat, WORD flags) {
    return [=] { main->SendMessage(WM_SYSKEYDOWN, vk, MAKELPARAM(repeat, flags)); };
  };
  const Case cases[] = {
      {"the help message",
       [main] {
         HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 0, main->m_hWnd, 0, {0, 0}};
         EXPECT_EQ(main->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
       },
       true},
      {"F1 pressed on the main dialog",
       [main] { qvtest::KeyPress(main, VK_F1); },
       true},
      {"a system F1 with its scan code alone", sysKey(VK_F1, 1, 0x3B), true},
      {"a system F1 with Alt", sysKey(VK_F1, 1, 0x203B), false},
      {"a repeated system F1", sysKey(VK_F1, 2, 0x3B), false},
      {"a system F1 that was down before", sysKey(VK_F1, 1, 0x403B), false},
      {"a system F2", sysKey(VK_F1 + 1, 1, 0x3C), false},
      // The application's help goes through the class library's own help to the main window.
      {"the application's help command",
       [this] { EXPECT_TRUE(app.OnCmdMsg(ID_HELP, CN_COMMAND, nullptr, nullptr)); }, true},
      {"the application's help topic", [this] { app.WinHelp(0, HELP_CONTEXT); }, true},
      {"the application's HTML help topic", [this] { app.HtmlHelp(0, HH_HELP_CONTEXT); }, true},
      {"the application's help closed", [this] { app.WinHelp(0, HELP_QUIT); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each case, so the list holds only what this case opened: the help page
    // exactly once, or nothing.
    qvtest::ShellRecorder shell;
    c.ask();
    EXPECT_EQ(shell.Opened(), c.opens ? std::vector<std::string>{help} : std::vector<std::string>{});
  }
}

TEST_F(MainDialogRunTimeTest, TheDragIconIsTheProgramIcon) {
  CMainDialog* main = Start();
  ASSERT_NE(main, nullptr);
  // Without this check a missing icon would pass the comparisons below, null being equal to null.
  ASSERT_NE(main->m_hIcon, nullptr) << "the program's icon resource loads";
  EXPECT_EQ(main->SendMessage(WM_QUERYDRAGICON, 0, 0), reinterpret_cast<LRESULT>(main->m_hIcon));
  EXPECT_EQ(main->GetIcon(TRUE), main->m_hIcon);
  EXPECT_EQ(main->GetIcon(FALSE), main->m_hIcon);
}

}  // namespace

TEST_F(MainDialogRunTimeTest, TheConnectivityCheckAsksTheUpdateServerOnlyAndNeverWaitsForIt) {
  qvtest::HttpTestServer server;
  qvtest::HttpResponse held = qvtest::HttpResponse::Text("ok");
  held.hold = true;
  server.SetDefault(held);
  std::string url = server.Url("/");
  std::string host = url.substr(std::string("http://").size());
  host.pop_back();
  setenv("QUOVANTERO_UPDATE_HOST", host.c_str(), 1);
  // No window is created; the check is called on the bare object.
  CMainDialog main(nullptr, 0, 1);
  main.IsInternetConnected();
  // Removed again so that later tests in this process do not use this server's address.
  unsetenv("QUOVANTERO_UPDATE_HOST");
  // The check has returned while the server still holds its answer.
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  // One client still waiting proves that the call above came back without its answer. Had it
  // waited, the test would have hung there, since Release comes later.
  EXPECT_EQ(server.WaitingClients(), 1u);
  server.Release();
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/");
}
