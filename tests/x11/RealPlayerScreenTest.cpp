// The RealPlayer host in the real program on an X server: a station of the RealPlayer kind whose
// address is an RTSP stream served on 127.0.0.1 plays through the play request, its picture is
// fitted to the stream's shape, and the screen's pixels show that it moves.
#include <gtest/gtest.h>

#include <string>

#include "playback/PlayTypes.h"
#include "playback/PlayerControlViewer.h"
#include "playback/PlayerScreenViewer.h"
#include "playback/RMViewer.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "x11/ProgramScreen.h"

namespace {

class RealPlayerScreen : public qvtest::RtspProgramScreenTest {
 protected:
  qvtest::Picture GrabHost() { return GrabWindow(screen->m_pRMViewer); }
};

TEST_F(RealPlayerScreen, AnRtspStationPlaysAndItsPictureMoves) {
  bar->PlayStation(kRtspSN);
  ASSERT_TRUE(screen->IsHostCreated(PLAYER_REAL));
  EXPECT_EQ(bar->m_nPlayerKind, PLAYER_REAL);
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] { return screen->m_pRMViewer->m_bHasPlayed && screen->GetShownKind() == PLAYER_REAL; }, 20000))
      << "the stream's first picture";
  ASSERT_TRUE(screen->m_pRMViewer->IsWindowVisible());
  // 640 x 360 in the 991 x 429 area: the full height, bars at the sides.
  CRect rc;
  screen->m_pRMViewer->GetWindowRect(&rc);
  EXPECT_EQ(rc.Width(), 762);
  EXPECT_EQ(rc.Height(), 429);

  // The stream's test picture is on the screen: its first bar, at the picture's top left, is
  // light grey, where the notice before it was dark.
  qvtest::Picture first;
  ASSERT_TRUE(qvtest::PumpUntil(
      [&] {
        first = GrabHost();
        return first.Width() > 0 && GetRValue(first.At(10, 10)) > 180 && GetGValue(first.At(10, 10)) > 180;
      },
      10000))
      << "the picture on the screen";
  // Its noise patch changes from frame to frame: two pictures a moment apart differ.
  EXPECT_TRUE(PictureMoves(screen->m_pRMViewer, first));
  EXPECT_TRUE(SaveFrame("realplayer-playing.png"));

  bar->SendMessage(WM_COMMAND, IDC_CTRL_STOP, 0);
  EXPECT_FALSE(screen->IsPlaying(PLAYER_REAL));
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0);
}

}  // namespace
