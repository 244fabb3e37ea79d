// The RealPlayer control's wrapper: which of the picture's button messages it keeps from the
// control, the double click into full screen, and its context menu's items and choices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/RMPlayerWrapper.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Menu.h"

namespace {

// Exercises the wrapper without a real host behind it: this subclass turns the wrapper's outward
// calls into text entries, and the fixture hands it mouse messages directly. The tests then
// compare three things: whether a message was swallowed, which menu was asked for, and what the
// log holds.
class CRecordingWrapper : public CRMPlayerWrapper {
 public:
  std::string Log() const {
    std::string all;
    // Entries are joined in call order, so two of them read "a; b" and an empty log gives "",
    // which the menu cases use to mean that nothing was called.
    for (const std::string& entry : log) all += (all.empty() ? "" : "; ") + entry;
    return all;
  }
  std::vector<std::string> log;
  int alwaysOnTop = 0;

 protected:
  void Note(const std::string& s) { log.push_back(s); }
  void SendControlBarCommand(UINT nID) override { Note("bar " + std::to_string(nID)); }
  void SetAlwaysOnTop(BOOL b) override { Note(std::string("on top ") + (b ? "on" : "off")); }
  void ViewStationDetails(CString sn) override { Note("details " + std::string(sn.GetString())); }
  int AddToFavourites(int nGroup, CString sn) override {
    Note("favourite " + std::to_string(nGroup) + " " + sn.GetString());
    return 1;
  }
  // Lets a case choose the menu's wording: 0 yields "Always on Top", 1 yields "Send to Back".
  int GetAlwaysOnTopOption() override { return alwaysOnTop; }
};

class RMPlayerWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr));
    ASSERT_TRUE(wrapper.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &parent, 1012));
  }
  void TearDown() override {
    wrapper.DestroyWindow();
    parent.DestroyWindow();
    // The scripted answers are shared by the whole process, so they are cleared to keep one test
    // from feeding the next.
    qvtest::ModalAnswers::Reset();
    qvtest::ResetUiState();
  }
  // Calls the filter itself, with no message queue or dispatch; TRUE means the message is kept
  // from the control.
  BOOL Send(UINT message) {
    MSG msg{};
    msg.hwnd = wrapper.m_hWnd;
    msg.message = message;
    msg.lParam = MAKELPARAM(10, 10);
    return wrapper.PreTranslateMessage(&msg);
  }
  CWnd parent;
  CRecordingWrapper wrapper;
};

TEST_F(RMPlayerWrapperTest, ThePicturesPressesAreKeptFromTheControlAndADoubleClickEntersFullScreen) {
  const struct {
    UINT message;
    BOOL swallowed;
    bool menu;
  } cases[] = {
      {WM_RBUTTONDOWN, TRUE, true}, {WM_LBUTTONDOWN, TRUE, false},  {WM_RBUTTONUP, TRUE, false},
      {WM_RBUTTONDBLCLK, TRUE, false}, {WM_LBUTTONDBLCLK, FALSE, false}, {WM_LBUTTONUP, FALSE, false},
      {WM_MOUSEMOVE, FALSE, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Clears the list of menus asked for, so that each row counts its own. The wrapper is not
    // reset: full screen entered by one row lasts into the later ones.
    qvtest::ModalAnswers::Reset();
    EXPECT_EQ(Send(c.message), c.swallowed);
    EXPECT_EQ(qvtest::ModalAnswers::Asked().size(), c.menu ? 1u : 0u);
  }
  // The double click above entered full screen; another one only passes on.
  EXPECT_TRUE(wrapper.GetFullScreen());
  EXPECT_FALSE(Send(WM_LBUTTONDBLCLK));
  EXPECT_TRUE(wrapper.GetFullScreen());
  wrapper.LeaveFullScreen();
  EXPECT_FALSE(wrapper.GetFullScreen());
}

TEST_F(RMPlayerWrapperTest, TheMenuNamesTheStationAndRunsTheChoice) {
  const char* kStopped = "Now Playing: Chan|-|Stop|-|Always on Top|-|Add Chan To Favorites|-|View / Modify details of Chan";
  const struct {
    const char* name;
    int alwaysOnTop;
    // The command id handed back as the user's pick. It need not be on the menu, as the row with 3
    // shows.
    INT_PTR choice;
    const char* items;
    const char* log;
  } cases[] = {
      {"stop", 0, 1, kStopped, "bar 12208"},
      {"always on top", 0, 5, kStopped, "on top on"},
      {"send to back", 1, 4,
       "Now Playing: Chan|-|Stop|-|Send to Back|-|Add Chan To Favorites|-|View / Modify details of Chan", "on top off"},
      {"favourites", 0, 8, kStopped, "favourite 0 SN1"},
      {"details of the station that plays", 0, 7, kStopped, "details SN1"},
      {"full screen while nothing plays does nothing", 0, 2, kStopped, ""},
      {"the home command has no item", 0, 3, kStopped, "bar 12203"},
      {"dismissed", 0, 0, kStopped, ""},
  };
  wrapper.SetStationInfo("SN1", "Chan");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ModalAnswers::Reset();
    wrapper.log.clear();
    wrapper.alwaysOnTop = c.alwaysOnTop;
    // Must be set before the press, because the menu is modal and its choice is handled before
    // Send returns.
    qvtest::ModalAnswers::Answer(c.choice);
    EXPECT_TRUE(Send(WM_RBUTTONDOWN));
    // Stops here if no menu came up, since the loop below reads element 0.
    ASSERT_EQ(qvtest::ModalAnswers::Asked().size(), 1u);
    std::string items;
    for (const AFX_MODAL_MENU_ITEM& item : qvtest::ModalAnswers::Asked()[0].items) {
      if (!items.empty()) items += "|";
      items += (item.nFlags & MF_SEPARATOR) ? "-" : item.strText.GetString();
      // A text item without a command id must be grayed, as picking it would look the same as
      // dismissing the menu, which also answers 0.
      if (item.nID == 0 && !(item.nFlags & MF_SEPARATOR)) EXPECT_TRUE(item.nFlags & MF_GRAYED);
    }
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(wrapper.Log(), c.log);
    // Holds for a dismissed menu as well as for a choice.
    EXPECT_FALSE(wrapper.m_bMenuOpen);
    EXPECT_FALSE(wrapper.GetFullScreen());
  }
}

}  // namespace
