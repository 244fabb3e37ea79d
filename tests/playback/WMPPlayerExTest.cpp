// The Windows Media control's wrapper and its sub-interfaces: the order in which a missing
// sub-object or interface stops the acquisition, and the properties through the wrapper.
#include "playback/WMPPlayerEx.h"

#include <gtest/gtest.h>

#include <string>

#include "helpers/DataRoot.h"
#include "testing/MediaTesting.h"
#include "testing/ModalAnswers.h"
#include "ui/Ui.h"

namespace {

constexpr UINT kControlId = 1011;

class WMPPlayerExTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "host", WS_POPUP, 0, 0, 320, 180, nullptr, nullptr));
  }
  void TearDown() override {
    qvtest::SetMediaSubObjectFaults(0, 0);
    parent.DestroyWindow();
    qvtest::ResetUiState();
    DataRootTest::TearDown();
  }
  CWnd parent;
};

TEST_F(WMPPlayerExTest, AcquisitionStopsAtTheFirstMissingPieceAndKeepsWhatItGot) {
  // What is held after the call, in the order of the members queried: error queue, media
  // collection, CD-ROM collection, controls, network, settings.
  struct Case {
    const char* name;
    unsigned missing, refused;
    BOOL result;
    const char* held;  // one letter per interface: e m c k n s, '-' when not held
  } cases[] = {
      {"everything there (and no CD-ROM drive)", 0, 0, TRUE, "emckns"},
      {"no error object", 1u << DISPID_WMPCORE_ERROR, 0, FALSE, "------"},
      {"the error object refuses", 0, 1u << DISPID_WMPCORE_ERROR, FALSE, "------"},
      {"no media collection", 1u << DISPID_WMPCORE_MEDIACOLLECTION, 0, FALSE, "e-----"},
      {"the media collection refuses", 0, 1u << DISPID_WMPCORE_MEDIACOLLECTION, FALSE, "e-----"},
      {"no CD-ROM collection", 1u << DISPID_WMPCORE_CDROMCOLLECTION, 0, FALSE, "em----"},
      {"the CD-ROM collection refuses", 0, 1u << DISPID_WMPCORE_CDROMCOLLECTION, FALSE, "em----"},
      {"no controls", 1u << DISPID_WMPCORE_CONTROLS, 0, FALSE, "emc---"},
      {"the controls refuse", 0, 1u << DISPID_WMPCORE_CONTROLS, FALSE, "emc---"},
      {"no network", 1u << DISPID_WMPCORE_NETWORK, 0, FALSE, "emck--"},
      {"the network refuses", 0, 1u << DISPID_WMPCORE_NETWORK, FALSE, "emck--"},
      {"no settings", 1u << DISPID_WMPCORE_SETTINGS, 0, FALSE, "emckn-"},
      {"the settings refuse", 0, 1u << DISPID_WMPCORE_SETTINGS, FALSE, "emckn-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::SetMediaSubObjectFaults(c.missing, c.refused);
    CWMPPlayerEx player;
    ASSERT_TRUE(player.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 180), &parent, kControlId));
    EXPECT_EQ(player.AcquireInterfaces(), c.result);
    std::string held;
    held += player.m_pErrorQueue ? 'e' : '-';
    held += player.m_pMediaCollection ? 'm' : '-';
    held += player.m_pCdromCollection ? 'c' : '-';
    held += player.m_pControls ? 'k' : '-';
    held += player.m_pNetwork ? 'n' : '-';
    held += player.m_pSettings ? 's' : '-';
    EXPECT_EQ(held, c.held);
    EXPECT_EQ(player.m_pCdrom, nullptr);
    // The six objects are all read before any query.
    EXPECT_EQ(player.m_pSettingsDisp != nullptr, !(c.missing & (1u << DISPID_WMPCORE_SETTINGS)));
    player.DestroyWindow();
  }
}

TEST_F(WMPPlayerExTest, TheWrapperReachesTheControlsProperties) {
  CWMPPlayerEx player;
  ASSERT_TRUE(player.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 320, 180), &parent, kControlId));
  EXPECT_STREQ(player.GetRuntimeClass()->m_lpszClassName, "CWMPPlayer4Wrapper");
  CObject* made = RUNTIME_CLASS(CWMPPlayer4Wrapper)->CreateObject();
  ASSERT_NE(made, nullptr);
  delete made;

  ASSERT_TRUE(player.AcquireInterfaces());
  EXPECT_EQ(player.get_playState(), 0);
  EXPECT_EQ(player.get_openState(), 0);
  EXPECT_FALSE(player.get_fullScreen());
  player.put_uiMode("none");
  player.put_enableContextMenu(FALSE);
  player.put_stretchToFit(TRUE);
  player.m_pSettings->put_autoStart(VARIANT_FALSE);
  player.put_URL("http://127.0.0.1:9/never.ts");
  // Without automatic start an address only makes the control ready.
  EXPECT_EQ(player.get_playState(), 10);
  EXPECT_EQ(player.GetCurrentMediaWidth(), 0);
  EXPECT_EQ(player.GetCurrentMediaHeight(), 0);
  EXPECT_NE(player.m_pCurrentMediaDisp, nullptr);
  EXPECT_TRUE(player.QueryControls());
  EXPECT_TRUE(player.QueryErrorQueue());
  EXPECT_TRUE(player.QueryMediaCollection());
  long volume = -1;
  player.m_pSettings->put_volume(30);
  player.m_pSettings->get_volume(&volume);
  EXPECT_EQ(volume, 30);
  player.DestroyWindow();
}

}  // namespace
