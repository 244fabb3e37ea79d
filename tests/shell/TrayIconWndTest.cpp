// The tray window on the real window system with a stand-in tray host: the menu offers the
// opposite of the current state, a left click shows the program, Exit removes the icon and ends
// the loop, and a desktop without a tray leaves the program running without an icon.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/LanguageSupport.h"
#include "helpers/DataRoot.h"
#include "resource.h"
#include "shell/ShellTestSupport.h"
#include "shell/TabPagesViewer.h"
#include "shell/TrayIconWnd.h"
#include "testing/ModalAnswers.h"
#include "testing/TrayHostSeam.h"
#include "testing/ScreenTesting.h"

namespace {

using qvtest::ModalAnswers;

// Keeps the top-level IDs in menu order, so a comparison checks the order as well as the choice of
// items. In the expected lists the 0 before ID_TRAY_EXIT has a place of its own and must not be
// filtered out.
std::vector<UINT> TopLevelIds(const qvtest::ModalQuestion& menu) {
  std::vector<UINT> ids;
  for (const auto& item : menu.items)
    if (item.nLevel == 0) ids.push_back(item.nID);
  return ids;
}

class TrayIconWndTest : public qvtest::ProgramTest {
 protected:
  // The startup database has to be there before a test calls StartProgram(), and the base set-up
  // has to run before it is made.
  void SetUp() override {
    ProgramTest::SetUp();
    qvtest::MakeStartupDatabase();
  }
  // Goes through app.last and its tray window without a check, so it may be called only once the
  // program is started.
  HWND TrayWindow() { return app.last->m_pTrayIconWnd->GetSafeHwnd(); }
  // Right-clicks the icon and gives back the menu that opened, answered with nCommand.
  qvtest::ModalQuestion OpenMenu(INT_PTR nCommand) {
    // The count is taken before the click so that a menu from an earlier call cannot satisfy the
    // wait below. The answer is queued before the click too, because it has to be ready when the
    // menu opens.
    size_t before = ModalAnswers::Asked().size();
    ModalAnswers::Answer(nCommand);
    EXPECT_TRUE(tray.Click(TrayWindow(), TRAY_ICON_UID, WM_RBUTTONDOWN));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return ModalAnswers::Asked().size() > before; }));
    return ModalAnswers::Asked().back();
  }
};

TEST_F(TrayIconWndTest, TheMenuOffersTheOppositeOfTheCurrentState) {
  CMainDialog* main = StartProgram();
  ASSERT_TRUE(main->m_bTrayIconAdded);
  ASSERT_EQ(tray.Count(NIM_ADD), 1);
  EXPECT_EQ(tray.Calls()[0].tip, "Quovantero ");
  EXPECT_EQ(tray.Calls()[0].uCallbackMessage, (UINT)WM_TRAY_NOTIFY);

  struct Case {
    BOOL shown;
    std::vector<UINT> items;
  };
  const Case cases[] = {
      {TRUE, {ID_TRAY_HIDE, ID_TRAY_LIVE_UPDATE, ID_TRAY_WEBSITE, ID_TRAY_HELP, ID_TRAY_ABOUT, ID_TRAY_LANGUAGE, 0, ID_TRAY_EXIT}},
      {FALSE, {ID_TRAY_SHOW, ID_TRAY_LIVE_UPDATE, ID_TRAY_WEBSITE, ID_TRAY_HELP, ID_TRAY_ABOUT, ID_TRAY_LANGUAGE, 0, ID_TRAY_EXIT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    // Sets the state the menu has to reverse: shown must give ID_TRAY_HIDE as the first item,
    // hidden must give ID_TRAY_SHOW, and the other items stay the same.
    main->ShowMainWindow(c.shown, TRUE);
    // Answering 0 closes the menu without a command, so the round only reads the items.
    qvtest::ModalQuestion menu = OpenMenu(0);
    ASSERT_EQ(menu.kind, AfxModalMenu);
    EXPECT_EQ(TopLevelIds(menu), c.items);
    // The language item opened as a pop-up of the languages.
    bool language = false;
    for (const auto& item : menu.items) language |= item.nLevel == 1 && item.nID == LANGUAGE_MENU_FIRST_ID;
    EXPECT_TRUE(language);
  }
}

TEST_F(TrayIconWndTest, ALeftClickShowsTheProgramAndHideFromTheMenuHidesIt) {
  CMainDialog* main = StartProgram();
  OpenMenu(ID_TRAY_HIDE);
  // The menu command takes effect through the message loop, so the state is waited for and not
  // read straight away.
  ASSERT_TRUE(qvtest::PumpUntil([&] { return !main->m_bShown; }));
  EXPECT_FALSE(main->IsFrameVisible());
  EXPECT_TRUE(tray.Click(TrayWindow(), TRAY_ICON_UID, WM_LBUTTONDOWN));
  ASSERT_TRUE(qvtest::PumpUntil([&] { return main->m_bShown == TRUE; }));
  EXPECT_TRUE(main->IsFrameVisible());
}

TEST_F(TrayIconWndTest, ExitRemovesTheIconAndEndsTheLoop) {
  StartProgram();
  // The clock starts before the menu opens, so the measured time can only be longer than the
  // shutdown itself. That suits the check below, which sets a lower bound.
  auto started = std::chrono::steady_clock::now();
  OpenMenu(ID_TRAY_EXIT);
  ASSERT_TRUE(qvtest::PumpUntil([] { return qvtest::QuitPosted(); }, 3000));
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  EXPECT_GE(elapsed.count(), 500) << "playback gets its half second to stop";
  EXPECT_EQ(tray.Count(NIM_DELETE), 1);
  EXPECT_EQ(AfxGetNotifyIconCount(), 0);
}

TEST_F(TrayIconWndTest, WithoutATrayTheProgramRunsWithoutAnIcon) {
  // Has to come before StartProgram(), which makes its attempts to add the icon during the start.
  tray.SetAvailable(false);
  CMainDialog* main = StartProgram();
  EXPECT_EQ(tray.Count(NIM_ADD), 6) << "six attempts in a row";
  EXPECT_FALSE(main->m_bTrayIconAdded);
  EXPECT_TRUE(main->IsFrameVisible());
  // Gives a posted quit time to arrive; without it the next check could pass too early.
  qvtest::Pump(50);
  EXPECT_FALSE(qvtest::QuitPosted());
  app.ExitInstance();
  EXPECT_EQ(tray.Count(NIM_DELETE), 0) << "nothing to remove";
}

TEST_F(TrayIconWndTest, TheUncalledMembersMakeTheHiddenWindowLoadTheIconAndShowTheAboutBox) {
  CMainDialog* main = StartProgram();
  ASSERT_NE(main, nullptr);
  // The started program has already added its own icon, so later checks compare with this count
  // and not with zero.
  const int added = tray.Count(NIM_ADD);
  CTrayIconWnd wnd(main);
  ASSERT_EQ(wnd.GetSafeHwnd(), nullptr);
  // Cleared so that the checks below can tell whether CreateTrayWindow() or LoadTrayIcon() sets
  // the icon.
  wnd.m_hIcon = nullptr;

  ASSERT_TRUE(wnd.CreateTrayWindow());
  HWND made = wnd.GetSafeHwnd();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(wnd.m_bWindowCreated);
  EXPECT_FALSE(wnd.IsWindowVisible());
  EXPECT_EQ(wnd.m_hIcon, nullptr) << "no icon step";
  EXPECT_EQ(tray.Count(NIM_ADD), added) << "no icon added";
  ASSERT_TRUE(wnd.CreateTrayWindow());
  EXPECT_EQ(wnd.GetSafeHwnd(), made) << "made once";

  ASSERT_TRUE(wnd.LoadTrayIcon());
  // LoadIcon gives the same shared handle for the same resource, so comparing handles is enough.
  EXPECT_EQ(wnd.m_hIcon, AfxGetApp()->LoadIcon(IDI_TRAY));

  EXPECT_TRUE(wnd.Reserved1() && wnd.Reserved2() && wnd.Reserved3());
  wnd.Reserved4();

  // Forgets the questions recorded so far, so the single one counted below comes from ShowAbout().
  ModalAnswers::Reset();
  wnd.ShowAbout();
  EXPECT_EQ(ModalAnswers::Asked().size(), 1u) << "the about box, modal";
}

}  // namespace
