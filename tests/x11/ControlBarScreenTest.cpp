// The control bar of the real program on an X server: drawn from its skin with its buttons, and
// saved as a screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "BuildPaths.h"
#include "foundation/AppSettings.h"
#include "helpers/DataRoot.h"
#include "helpers/FixtureDatabase.h"
#include "playback/PlayerControlViewer.h"
#include "shell/MainDialog.h"
#include "shell/QuovantaApp.h"
#include "shell/TabPagesViewer.h"
#include "skin/SkinSliderCtrl.h"
#include "system/SpecialFolders.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "testing/TrayHostSeam.h"

namespace {

const std::string kShots = QV_BINARY_DIR "/screenshots/";

class ControlBarScreen : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_NE(qvtest::PlatformName(), "offscreen");
    qvtest::ModalAnswers::Reset();
    setenv("QUOVANTERO_DB_PASSWORD", qvtest::kFixturePassword, 1);
    qvtest::MakeFixtureDatabase(
        AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll",
        {"INSERT INTO PlayerType VALUES ('PT2', 'WMPPlayer')", "INSERT INTO Country VALUES (1, 'United States')",
         "INSERT INTO Genre VALUES (3, 'Music')", "INSERT INTO Language VALUES (1, 'English')",
         "INSERT INTO StationType VALUES ('ST1', 'Online Live TV')", "INSERT INTO UpdateDB VALUES (1800)",
         "INSERT INTO Station (StationSN, StationName, PlayerTypeSN, StreamURL, QualityRank, IsDeleted) "
         "VALUES ('SWMP', 'Media One', 'PT2', 'http://127.0.0.1:9/none.wmv', 3, 0)"});
    CAppSettings().SetFirstRun(FALSE);
    app.m_pszAppName = "Quovantero";
    ASSERT_TRUE(app.CreateMainDialog(1));
    main = static_cast<CMainDialog*>(app.m_pMainWnd);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(qvtest::PumpUntil([&] { return main->IsFrameVisible() != FALSE; }, 20000));
    bar = main->GetFrame()->GetControlBar();
    ASSERT_NE(bar, nullptr);
  }
  void TearDown() override {
    app.ExitInstance();
    qvtest::ResetUiState();
    unsetenv("QUOVANTERO_DB_PASSWORD");
    DataRootTest::TearDown();
  }

  qvtest::FakeTrayHost tray;
  CQuovantaApp app;
  CMainDialog* main = nullptr;
  CPlayerControlViewer* bar = nullptr;
};

TEST_F(ControlBarScreen, IsDrawnWithItsButtonsAndSavedAsAScreenshot) {
  qvtest::Pump(300);
  qvtest::GrabbedWindow shot(bar);
  ASSERT_FALSE(shot.IsNull());
  EXPECT_EQ(shot.Width(), 991);
  EXPECT_EQ(shot.Height(), 35);
  // The Play button's face differs from the bar's own background beside it.
  EXPECT_NE(shot.At(308 + 20, 7 + 13), shot.At(300, 20));
  EXPECT_TRUE(shot.Save(kShots + "control-bar.png"));
}

// Within the key colour's band, as the skins cut it.
bool IsKeyColour(COLORREF c) {
  return GetRValue(c) >= 247 && GetGValue(c) <= 8 && GetBValue(c) >= 247;
}

TEST_F(ControlBarScreen, TheVolumeThumbSitsOnTheChannelWithItsKeyColourCutAway) {
  qvtest::Pump(300);
  CSkinSliderCtrl& slider = bar->m_sliderVolume;
  CRect track, thumb;
  slider.GetWindowRect(&track);
  slider.GetThumb().GetWindowRect(&thumb);
  ASSERT_FALSE(thumb.IsRectEmpty());
  // The whole thumb lies on the channel's picture.
  EXPECT_TRUE(thumb.top >= track.top && thumb.bottom <= track.bottom && thumb.left >= track.left &&
              thumb.right <= track.right)
      << "thumb " << thumb.top << ".." << thumb.bottom << ", channel " << track.top << ".." << track.bottom;
  const qvtest::Picture screen = qvtest::GrabScreen();
  int key = 0;
  for (int y = track.top - 2; y < track.bottom + 2; ++y)
    for (int x = track.left - 2; x < track.right + 2; ++x) key += IsKeyColour(screen.At(x, y));
  EXPECT_EQ(key, 0) << "no pixel of the key colour shows on the slider";
  // The groove runs through the thumb's middle: on its row the channel differs from the bar's
  // background above it, away from the thumb.
  const int row = (thumb.top + thumb.bottom) / 2, x = track.right - 8;
  EXPECT_NE(screen.At(x, row), screen.At(x, track.top + 2));
  EXPECT_TRUE(screen.Copy(track.left - 40, track.top - 7, track.Width() + 60, 35).Save(kShots + "volume-slider.png"));
}

}  // namespace
