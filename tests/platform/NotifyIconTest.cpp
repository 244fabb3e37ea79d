// The notification-area icon: its calls on a tray host, and the mouse reaching the owner.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "testing/ModalAnswers.h"
#include "testing/TrayHostSeam.h"
#include "ui/NotifyIcon.h"
#include "ui/Ui.h"

namespace {

constexpr UINT WM_ICON_CALLBACK = WM_APP + 1;

// Records each callback message as a pair of wParam and lParam in the order of arrival, then hands
// it to CWnd as it does the other messages.
class CIconOwner : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> calls;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ICON_CALLBACK) calls.push_back({wParam, lParam});
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Fills a version 1 structure that names message, icon and tip; a test that wants fewer overwrites
// uFlags afterwards. The structure starts zeroed and strncpy stops one byte short of the end, so a
// tip that is too long is cut but stays terminated.
NOTIFYICONDATAA DataFor(HWND hWnd, UINT uID, const char* tip = "Quovantero ") {
  NOTIFYICONDATAA d{};
  d.cbSize = NOTIFYICONDATAA_V1_SIZE;
  d.hWnd = hWnd;
  d.uID = uID;
  d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  d.uCallbackMessage = WM_ICON_CALLBACK;
  std::strncpy(d.szTip, tip, sizeof d.szTip - 1);
  return d;
}

class NotifyIconTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr)); }
  void TearDown() override {
    // These are the ids the tests leave behind. They are removed while the owner window still
    // exists, and the result is ignored because a delete of an icon that is not there simply
    // returns FALSE.
    for (UINT id : {1u, 2u, 128u}) {
      NOTIFYICONDATAA d = DataFor(owner.m_hWnd, id);
      Shell_NotifyIconA(NIM_DELETE, &d);
    }
    owner.DestroyWindow();
    qvtest::ResetUiState();
  }
  CIconOwner owner;
};

TEST_F(NotifyIconTest, CallsSucceedOnlyOnTheIconTheyName) {
  qvtest::FakeTrayHost host;
  struct Step {
    const char* what;
    DWORD message;
    UINT uID;
    bool validWindow;
    DWORD cbSize;
    BOOL expected;
  };
  // The steps share one host and build on each other, so their order matters: id 1 can be added
  // the second time only because the delete before it took it away.
  const Step steps[] = {
      {"add", NIM_ADD, 1, true, NOTIFYICONDATAA_V1_SIZE, TRUE},
      {"add the same icon again", NIM_ADD, 1, true, NOTIFYICONDATAA_V1_SIZE, FALSE},
      {"add a second id", NIM_ADD, 2, true, sizeof(NOTIFYICONDATAA), TRUE},
      {"add for no window", NIM_ADD, 3, false, NOTIFYICONDATAA_V1_SIZE, FALSE},
      {"add with a size of no version", NIM_ADD, 3, true, 12, FALSE},
      {"modify an icon that is there", NIM_MODIFY, 1, true, NOTIFYICONDATAA_V1_SIZE, TRUE},
      {"modify one that is not", NIM_MODIFY, 9, true, NOTIFYICONDATAA_V1_SIZE, FALSE},
      {"delete", NIM_DELETE, 1, true, NOTIFYICONDATAA_V1_SIZE, TRUE},
      {"delete again", NIM_DELETE, 1, true, NOTIFYICONDATAA_V1_SIZE, FALSE},
      {"add after the delete", NIM_ADD, 1, true, NOTIFYICONDATAA_V1_SIZE, TRUE},
      {"an unknown message", 7, 1, true, NOTIFYICONDATAA_V1_SIZE, FALSE},
  };
  for (const Step& s : steps) {
    // A made-up handle that belongs to no window stands in for the owner where the step wants the
    // call refused.
    NOTIFYICONDATAA d = DataFor(s.validWindow ? owner.m_hWnd : reinterpret_cast<HWND>(0x7777), s.uID);
    d.cbSize = s.cbSize;
    EXPECT_EQ(Shell_NotifyIconA(s.message, &d), s.expected) << s.what;
  }
  // Id 2 and the id 1 added after its delete remain; the refused calls for ids 3 and 9 must leave
  // nothing behind.
  EXPECT_EQ(AfxGetNotifyIconCount(), 2);
}

TEST_F(NotifyIconTest, NoTrayHostMeansNoIcon) {
  // Built with false, the host refuses the icon but still counts the attempt. Nothing is kept
  // after the failed add, so the lookup and the delete fail as well.
  qvtest::FakeTrayHost host(false);
  NOTIFYICONDATAA d = DataFor(owner.m_hWnd, 128);
  EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d));
  EXPECT_FALSE(AfxGetNotifyIcon(owner.m_hWnd, 128, nullptr));
  EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &d));
  EXPECT_EQ(host.Count(NIM_ADD), 1);
}

TEST_F(NotifyIconTest, TheTipKeepsItsTerminatorAndModifyChangesOnlyWhatItsFlagsName) {
  qvtest::FakeTrayHost host;
  NOTIFYICONDATAA d = DataFor(owner.m_hWnd, 128);
  // With the version 1 size the tip has 64 bytes, the last one for the terminator, so 63 of the x
  // characters are left.
  std::memset(d.szTip, 'x', sizeof d.szTip);  // no terminator at all
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  NOTIFYICONDATAA kept{};
  ASSERT_TRUE(AfxGetNotifyIcon(owner.m_hWnd, 128, &kept));
  EXPECT_EQ(std::strlen(kept.szTip), 63u);

  // This structure also carries the tip "other", but its flags will name the message alone. The
  // kept tip must therefore still be 63 characters long and not 5.
  NOTIFYICONDATAA change = DataFor(owner.m_hWnd, 128, "other");
  change.uFlags = NIF_MESSAGE;
  change.uCallbackMessage = WM_APP + 9;
  ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &change));
  ASSERT_TRUE(AfxGetNotifyIcon(owner.m_hWnd, 128, &kept));
  EXPECT_EQ(kept.uCallbackMessage, (UINT)(WM_APP + 9));
  EXPECT_EQ(std::strlen(kept.szTip), 63u) << "the tip was not named by the flags";
}

TEST_F(NotifyIconTest, AClickReachesTheOwnerAsItsCallbackWithTheIdAndTheMouseMessage) {
  qvtest::FakeTrayHost host;
  NOTIFYICONDATAA d = DataFor(owner.m_hWnd, 128);
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
  // Click tells whether the host has such an icon, not whether the owner heard of it; what the
  // owner got is looked at separately in calls.
  EXPECT_TRUE(host.Click(owner.m_hWnd, 128, WM_RBUTTONDOWN));
  EXPECT_TRUE(host.Click(owner.m_hWnd, 128, WM_LBUTTONDOWN));
  EXPECT_FALSE(host.Click(owner.m_hWnd, 5, WM_LBUTTONDOWN)) << "no icon 5";
  // The callbacks come through the message loop, so the test pumps until two are in. The further
  // 20 ms give a wrong third one, say from the click on id 5, time to show itself.
  ASSERT_TRUE(qvtest::PumpUntil([&] { return owner.calls.size() >= 2; }));
  qvtest::Pump(20);
  ASSERT_EQ(owner.calls.size(), 2u);
  EXPECT_EQ(owner.calls[0], std::make_pair((WPARAM)128, (LPARAM)WM_RBUTTONDOWN));
  EXPECT_EQ(owner.calls[1], std::make_pair((WPARAM)128, (LPARAM)WM_LBUTTONDOWN));

  // Without NIF_MESSAGE the owner hears nothing.
  NOTIFYICONDATAA quiet = DataFor(owner.m_hWnd, 2);
  quiet.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &quiet));
  // The click still succeeds because the icon exists. Only the callback is missing, so the count
  // stays at the two calls from before.
  EXPECT_TRUE(host.Click(owner.m_hWnd, 2, WM_LBUTTONDOWN));
  qvtest::Pump(50);
  EXPECT_EQ(owner.calls.size(), 2u);
}

}  // namespace
