// The real program started in this process over a copy of the bundled channel database, as
// `make run` starts it (not a first run), with its frame at a fixed place on the X server.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"
#include "helpers/RtspTestServer.h"
#include "shell/MainDialog.h"
#include "shell/QuovantaApp.h"
#include "shell/TabPagesViewer.h"
#include "testing/ScreenTesting.h"

class CPlayerControlViewer;
class CPlayerScreenViewer;

namespace qvtest {

// Whether the picture in the rectangle of the screen keeps moving: it changes, again and again
// (three times, within 3 s each), so that neither a still picture that comes once nor the first
// frames after a blank count.
bool PictureKeepsMoving(const CRect& onScreen);

bool HasXdotool();
// Real input through the X server (the test extension), reaching whichever window is under the
// pointer, as a user's mouse does: xdotool run with the arguments, its exit code.
int Xdotool(const std::string& args);

class ProgramScreenTest : public DataRootTest {
 protected:
  // Copies the bundled database, runs the statements on the copy, and starts the program; a fatal
  // failure when it does not come up (check with ASSERT_NO_FATAL_FAILURE).
  void StartProgram(const std::vector<std::string>& statements = {});
  // Stops what plays and ends the program.
  void TearDown() override;
  static std::string DatabasePath();
  // The statement that adds a RealPlayer station named "Loopback RTSP" playing the address.
  static std::string RtspStationRow(const std::string& sn, const std::string& url) {
    return "INSERT INTO Station VALUES ('" + sn + "', 'CSN0000', 0, 'ST3', 'PT1', 1, 99, 'Loopback RTSP', '', '" +
           url + "', '', '', 500, 1, '', 0, 0, '', '', 0, 0)";
  }
  // The middle of the station's row in the station page's left list, on the screen; FALSE when
  // the list does not show it.
  bool StationRowOnScreen(const char* sn, CPoint* pPoint);
  static std::string Shot(const std::string& file) { return QV_BINARY_DIR "/screenshots/" + file; }
  // The frame with a margin, as it is on the screen now, saved under build/screenshots.
  static bool SaveFrame(const std::string& file);
  // The window as it is on the screen now.
  static Picture GrabWindow(CWnd* pWnd);
  // Whether the window's picture comes to differ from first in more than 200 pixels within 5 s:
  // the video in it moves.
  static bool PictureMoves(CWnd* pWnd, const Picture& first);

  static constexpr int kX = 40, kY = 100;
  // Where the start-up left the frame, before StartProgram moved it to kX, kY.
  CPoint startedAt;
  CQuovantaApp app;
  CMainDialog* main = nullptr;
  CTabPagesViewer* frame = nullptr;
};

// The program started with one RealPlayer station (kRtspSN) playing a stream of a loopback RTSP
// server, its control bar and player screen at hand.
class RtspProgramScreenTest : public ProgramScreenTest {
 protected:
  static constexpr char kRtspSN[] = "SSN77000002";
  void SetUp() override;

  RtspTestServer rtsp;
  CPlayerControlViewer* bar = nullptr;
  CPlayerScreenViewer* screen = nullptr;
};

}  // namespace qvtest
