// Message maps, SendMessage across threads, PostMessage order and timers on real windows.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testing/ModalAnswers.h"
#include "ui/Ui.h"
#include "ui/WindowImpl.h"

namespace {

constexpr UINT WM_PROGRAM_PING = WM_APP + 88;
constexpr UINT WM_PROGRAM_ORDER = WM_USER + 2;
constexpr UINT IDC_FIRST_COMMAND = 16012;
constexpr UINT IDC_RANGE_FIRST = 500;
constexpr UINT IDC_RANGE_LAST = 509;
constexpr UINT IDC_CHILD_BUTTON = 6025;
constexpr UINT NM_PROGRAM_CLICK = 0x8200;
UINT g_registered = 0;

// A window that writes down every handler call as text.
class CRecordingWnd : public CWnd {
 public:
  std::vector<std::string> log;
  std::atomic<bool> pingSeenOnUiThread{false};

  void Note(const char* fmt, long a = 0, long b = 0, long c = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    log.push_back(buf);
  }
  BOOL Make() {
    return CreateEx(0, nullptr, "recording", WS_POPUP, 10, 10, 200, 100, nullptr, nullptr);
  }

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) { Note("down %ld %ld,%ld", (long)nFlags, point.x, point.y); }
  afx_msg void OnMouseMove(UINT nFlags, CPoint point) { Note("move %ld %ld,%ld", (long)nFlags, point.x, point.y); }
  afx_msg void OnSize(UINT nType, int cx, int cy) { Note("size %ld %ldx%ld", (long)nType, cx, cy); }
  afx_msg void OnTimer(UINT_PTR nIDEvent) { Note("timer %ld", (long)nIDEvent); }
  afx_msg LRESULT OnPing(WPARAM wParam, LPARAM lParam) {
    pingSeenOnUiThread = QThread::currentThread() == qApp->thread();
    Note("ping %ld %ld", (long)wParam, (long)lParam);
    return (LRESULT)(wParam * 2);
  }
  afx_msg LRESULT OnOrder(WPARAM wParam, LPARAM) {
    Note("order %ld", (long)wParam);
    return 0;
  }
  afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM) {
    Note("registered %ld", (long)wParam);
    return 7;
  }
  afx_msg void OnFirstCommand() { Note("command"); }
  afx_msg void OnRange(UINT nID) { Note("range %ld", (long)nID); }
  afx_msg void OnChildClicked() { Note("clicked"); }
  afx_msg void OnProgramClick(NMHDR* pNMHDR, LRESULT* pResult) {
    Note("notify %ld", (long)pNMHDR->idFrom);
    *pResult = 5;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRecordingWnd, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_PROGRAM_PING, OnPing)
  ON_MESSAGE(WM_PROGRAM_ORDER, OnOrder)
  ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
  ON_COMMAND(IDC_FIRST_COMMAND, OnFirstCommand)
  ON_COMMAND_RANGE(IDC_RANGE_FIRST, IDC_RANGE_LAST, OnRange)
  ON_BN_CLICKED(IDC_CHILD_BUTTON, OnChildClicked)
  ON_NOTIFY(NM_PROGRAM_CLICK, IDC_CHILD_BUTTON, OnProgramClick)
END_MESSAGE_MAP()

// A subclass that takes the button-down itself, calls its base explicitly, and leaves the
// mouse moves to the base's map.
class CDerivedWnd : public CRecordingWnd {
 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {
    Note("derived down");
    CRecordingWnd::OnLButtonDown(nFlags, point);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CRecordingWnd)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

class UiMessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
    if (!g_registered) g_registered = RegisterWindowMessageA("Quovantero test message");
  }
  void TearDown() override { qvtest::ResetUiState(); }
};

TEST_F(UiMessageTest, MapsRouteMessagesWithTheirDecodedArguments) {
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.Make());
  wnd.log.clear();
  struct Case {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* expected;
    LRESULT result;
  } cases[] = {
      {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(12, 34), "down 5 12,34", 0},
      {WM_MOUSEMOVE, 0, MAKELPARAM(-3, 7), "move 0 -3,7", 0},
      {WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 200), "size 0 320x200", 0},
      {WM_PROGRAM_PING, 21, 4, "ping 21 4", 42},
      {g_registered, 3, 0, "registered 3", 7},
      {WM_COMMAND, MAKEWPARAM(IDC_FIRST_COMMAND, 0), 0, "command", 1},
      {WM_COMMAND, MAKEWPARAM(IDC_RANGE_LAST, 0), 0, "range 509", 1},
      {WM_COMMAND, MAKEWPARAM(IDC_RANGE_LAST + 1, 0), 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    wnd.log.clear();
    LRESULT r = wnd.SendMessage(c.message, c.wParam, c.lParam);
    if (c.expected) {
      ASSERT_EQ(wnd.log.size(), 1u) << c.expected;
      EXPECT_EQ(wnd.log[0], c.expected);
    } else {
      EXPECT_TRUE(wnd.log.empty());
    }
    EXPECT_EQ(r, c.result) << (c.expected ? c.expected : "unmapped");
  }
}

TEST_F(UiMessageTest, ChildNotificationsReachTheParentsMap) {
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.Make());
  CButton button;
  ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 85, 32), &wnd, IDC_CHILD_BUTTON));
  wnd.ShowWindow(SW_SHOWNA);
  wnd.log.clear();
  // A real click through the window system: press and release over the button.
  qvtest::MouseClick(&button, 10, 10);
  ASSERT_EQ(wnd.log.size(), 1u);
  EXPECT_EQ(wnd.log[0], "clicked");
  // A press on the parent's own surface goes to the parent, not to the button.
  wnd.log.clear();
  qvtest::MousePress(&wnd, 150, 60);
  qvtest::MouseRelease(&wnd, 150, 60);
  ASSERT_FALSE(wnd.log.empty());
  EXPECT_EQ(wnd.log.back(), "down 1 150,60");

  NMHDR nm{button.m_hWnd, IDC_CHILD_BUTTON, NM_PROGRAM_CLICK};
  wnd.log.clear();
  LRESULT r = 0;
  EXPECT_TRUE(wnd.OnWndMsg(WM_NOTIFY, IDC_CHILD_BUTTON, reinterpret_cast<LPARAM>(&nm), &r));
  EXPECT_EQ(r, 5);
  EXPECT_EQ(wnd.log, std::vector<std::string>{"notify 6025"});
}

TEST_F(UiMessageTest, SubclassHandlerCallsItsBaseAndInheritsTheBaseMap) {
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.Make());
  wnd.log.clear();
  wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 2));
  wnd.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
  EXPECT_EQ(wnd.log, (std::vector<std::string>{"derived down", "down 1 1,2", "move 0 3,4"}));
  EXPECT_TRUE(wnd.IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_EQ(CWnd::FromHandle(wnd.m_hWnd), &wnd);
}

TEST_F(UiMessageTest, SendMessageFromAWorkerWaitsForTheUserInterfaceThread) {
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.Make());
  HWND hwnd = wnd.m_hWnd;
  std::atomic<bool> returned{false};
  std::atomic<LRESULT> result{0};
  std::atomic<size_t> logSizeWhenReturned{0};
  wnd.log.clear();
  std::thread worker([&] {
    result = ::SendMessage(hwnd, WM_PROGRAM_PING, 50, 1);
    logSizeWhenReturned = wnd.log.size();
    returned = true;
  });
  // The worker stays blocked while the user-interface thread does not run its loop.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(returned.load());
  EXPECT_TRUE(qvtest::PumpUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_EQ(result.load(), 100);
  EXPECT_EQ(logSizeWhenReturned.load(), 1u);
  EXPECT_TRUE(wnd.pingSeenOnUiThread.load());
}

TEST_F(UiMessageTest, PostedMessagesArriveLaterAndInOrder) {
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.Make());
  wnd.log.clear();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(wnd.PostMessage(WM_PROGRAM_ORDER, i));
  // A worker's posts queue behind the earlier ones, its send comes after them too.
  std::thread worker([&] {
    ::PostMessage(wnd.m_hWnd, WM_PROGRAM_ORDER, 5, 0);
    ::SendMessage(wnd.m_hWnd, WM_PROGRAM_ORDER, 6, 0);
  });
  EXPECT_TRUE(wnd.log.empty());
  EXPECT_TRUE(qvtest::PumpUntil([&] { return wnd.log.size() == 7; }));
  worker.join();
  std::vector<std::string> expected;
  for (int i = 0; i < 7; ++i) expected.push_back("order " + std::to_string(i));
  EXPECT_EQ(wnd.log, expected);
  EXPECT_FALSE(::PostMessage(reinterpret_cast<HWND>(0x4), WM_PROGRAM_ORDER, 0, 0));
}

TEST_F(UiMessageTest, TimersTickByIdUntilKilled) {
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.Make());
  wnd.log.clear();
  EXPECT_EQ(wnd.SetTimer(117, 20, nullptr), 117u);
  EXPECT_EQ(wnd.SetTimer(118, 30, nullptr), 118u);
  // Setting an id again replaces its timer rather than adding one.
  wnd.SetTimer(117, 20, nullptr);
  auto count = [&](const char* s) { return std::count(wnd.log.begin(), wnd.log.end(), std::string(s)); };
  EXPECT_TRUE(qvtest::PumpUntil([&] { return count("timer 117") >= 3 && count("timer 118") >= 2; }));
  EXPECT_TRUE(wnd.KillTimer(117));
  EXPECT_FALSE(wnd.KillTimer(117));
  qvtest::Pump(10);
  long before = count("timer 117");
  qvtest::Pump(80);
  EXPECT_EQ(count("timer 117"), before);
  EXPECT_GT(count("timer 118"), 2);
  // A destroyed window's timers die with it.
  wnd.DestroyWindow();
  EXPECT_FALSE(::KillTimer(nullptr, 118));
}

TEST_F(UiMessageTest, QuitEndsTheLoopAfterWhatWasPostedBefore) {
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.Make());
  wnd.log.clear();
  wnd.PostMessage(WM_PROGRAM_ORDER, 1);
  PostQuitMessage(3);
  CWinApp* app = AfxGetApp();
  ASSERT_EQ(app, nullptr);  // the tests have no application object: the loop is the layer's
  MSG msg{};
  EXPECT_TRUE(qvtest::PumpUntil([&] { return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE; }));
  EXPECT_EQ(msg.message, (UINT)WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(wnd.log, std::vector<std::string>{"order 1"});
}

TEST_F(UiMessageTest, GeometryAndZOrderFollowSetWindowPos) {
  CRecordingWnd wnd;
  ASSERT_TRUE(wnd.Make());
  wnd.SetWindowPos(&CWnd::wndTopMost, 600, 2000, 10, 10, SWP_NOACTIVATE);
  CRect r;
  wnd.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(600, 2000, 610, 2010));
  EXPECT_TRUE(wnd.GetExStyle() & WS_EX_TOPMOST);
  wnd.SetWindowPos(nullptr, 0, 0, 350, 180, SWP_NOMOVE | SWP_NOZORDER);
  wnd.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(600, 2000, 950, 2180));
  wnd.GetClientRect(&r);
  EXPECT_EQ(r, CRect(0, 0, 350, 180));
  CPoint p(5, 6);
  wnd.ClientToScreen(&p);
  EXPECT_EQ(p, CPoint(605, 2006));
  wnd.ScreenToClient(&p);
  EXPECT_EQ(p, CPoint(5, 6));
  EXPECT_FALSE(wnd.IsWindowVisible());
  wnd.ShowWindow(SW_SHOWNA);
  EXPECT_TRUE(wnd.IsWindowVisible());
  wnd.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_FALSE(wnd.GetExStyle() & WS_EX_TOPMOST);
  EXPECT_TRUE(wnd.IsWindowVisible());
  wnd.SetWindowText("Quovantero");
  CString text;
  wnd.GetWindowText(text);
  EXPECT_EQ(text, "Quovantero");
  EXPECT_EQ(FindWindowA(nullptr, "Quovantero"), wnd.m_hWnd);
  HWND h = wnd.m_hWnd;
  wnd.DestroyWindow();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

// A top-level window brought to the top becomes the active one, as the system's does, so that
// the keys go to it; by its handle too.
TEST_F(UiMessageTest, BringWindowToTopActivatesATopLevelWindow) {
  CRecordingWnd first, second;
  ASSERT_TRUE(first.Make());
  ASSERT_TRUE(second.Make());
  first.ShowWindow(SW_SHOWNA);
  second.ShowWindow(SW_SHOWNA);
  first.BringWindowToTop();
  EXPECT_TRUE(qvtest::PumpUntil([&] { return GetForegroundWindow() == first.m_hWnd; }));
  EXPECT_TRUE(::BringWindowToTop(second.m_hWnd));
  EXPECT_TRUE(qvtest::PumpUntil([&] { return GetForegroundWindow() == second.m_hWnd; }));
  first.DestroyWindow();
  second.DestroyWindow();
}

TEST_F(UiMessageTest, ShowCursorCountsAndThePointerHidesBelowZero) {
  struct Step {
    BOOL show;
    int expected;
  } steps[] = {{FALSE, -1}, {FALSE, -2}, {TRUE, -1}, {TRUE, 0}, {TRUE, 1}, {FALSE, 0}};
  for (const Step& s : steps) EXPECT_EQ(ShowCursor(s.show), s.expected);
  ShowCursor(FALSE);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
  // Making the pointer visible means raising the counter until it is 0 again; the pointer
  // shows when the event loop runs next.
  while (ShowCursor(TRUE) < 0) {
  }
  qvtest::Pump(0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(LoadCursor(nullptr, IDC_HAND), hand);
  SetCursor(hand);
  EXPECT_EQ(GetCursor(), hand);
  qvtest::Pump(0);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  // The wait cursor shows at once, for the work that holds the thread; once it ends, it keeps
  // showing while that work goes on, also across another wait of the same work, and gives way
  // to the cursor set when the event loop runs.
  {
    CWaitCursor wait;
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  AfxDoWaitCursor(1);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  AfxDoWaitCursor(-1);
  SetCursor(hand);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  qvtest::Pump(0);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
}

// The pointer coming over a widget: the enter event Qt gives it.
void Enter(QWidget* widget) {
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(widget, &enter);
  qvtest::Pump(0);
}

Qt::CursorShape Shown() {
  return QGuiApplication::overrideCursor() ? QGuiApplication::overrideCursor()->shape() : Qt::BlankCursor;
}

TEST_F(UiMessageTest, AWidgetThatIsNoWindowShowsItsOwnCursorOnceThePointerComesOverIt) {
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "cursor", WS_POPUP, 10, 10, 200, 100, nullptr, nullptr));
  QWidget* window = qvui::WidgetOf(wnd.m_hWnd);
  ASSERT_NE(window, nullptr);
  QWidget page;  // a widget of the window library's own, as a web page's view is
  page.resize(50, 50);
  HCURSOR hand = LoadCursor(nullptr, IDC_HAND);

  // The program's cursor stays over its own windows.
  SetCursor(hand);
  qvtest::Pump(0);
  Enter(window);
  EXPECT_EQ(Shown(), Qt::PointingHandCursor);
  // Over the page the program's cursor ends, and the page shows its own.
  Enter(&page);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
  // The wait cursor stays over it while the work goes on.
  SetCursor(hand);
  {
    CWaitCursor wait;
    Enter(&page);
    EXPECT_EQ(Shown(), Qt::WaitCursor);
  }
  qvtest::Pump(0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  wnd.DestroyWindow();
}

}  // namespace
