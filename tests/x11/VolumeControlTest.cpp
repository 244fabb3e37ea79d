// The master and wave-out lines on the sound server's default sink, read back with pactl, an
// independent client of the same server. Runs against the null sink `make test` starts; skipped
// where the default sink is another one, so a desktop's own volume is never touched.
#include "foundation/VolumeControl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "helpers/SoundServer.h"

namespace {

using qvtest::Pactl;

// The raw volumes of the sink's channels, "front-left: 32767 / ..." -> "32767,32767".
std::string SinkVolumes() {
  std::string out = Pactl("get-sink-volume qv_null"), values;
  for (size_t pos = out.find(": "); pos != std::string::npos; pos = out.find(": ", pos + 2)) {
    size_t end = out.find(' ', pos + 2);
    std::string word = out.substr(pos + 2, end - pos - 2);
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos) continue;
    values += (values.empty() ? "" : ",") + word;
  }
  return values;
}

std::string SinkMute() {
  std::string out = Pactl("get-sink-mute qv_null");
  return out.find("yes") != std::string::npos ? "yes" : out.find("no") != std::string::npos ? "no" : "?";
}

class NullSinkMixer : public testing::Test {
 protected:
  void SetUp() override {
    if (!qvtest::NullSinkIsDefault()) GTEST_SKIP() << "pactl is missing or the default sink is not the null sink";
    ASSERT_EQ(std::system("timeout 10 pactl set-sink-volume qv_null 20% && timeout 10 pactl set-sink-mute qv_null 0"),
              0);
  }
  CVolumeControl m_volume;
};

TEST_F(NullSinkMixer, MasterVolumeSpreadsLinearlyOverTheSinksRangeAndReadsBackTheSame) {
  struct Case {
    DWORD dwVolume;
    const char* pszSink;  // the sink's range is 0 to 65536 on both channels
  } cases[] = {{0, "0,0"}, {1, "1,1"}, {0x7FFF, "32767,32767"}, {50000, "50001,50001"}, {65535, "65536,65536"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dwVolume);
    ASSERT_TRUE(m_volume.SetMasterVolume(0, 0, c.dwVolume));
    EXPECT_EQ(SinkVolumes(), c.pszSink);

    MIXERLINE line;
    DWORD dwVolumeId, dwMuteId;
    ASSERT_TRUE(m_volume.GetLineControlIds(0, line, -1, 0, dwVolumeId, dwMuteId));
    MIXERCONTROLDETAILS_UNSIGNED value = {12345};
    MIXERCONTROLDETAILS details = {sizeof details, dwVolumeId, 1, {nullptr}, sizeof value, &value};
    ASSERT_EQ(mixerGetControlDetails(nullptr, &details, MIXER_OBJECTF_MIXER), MMSYSERR_NOERROR);
    EXPECT_EQ(value.dwValue, c.dwVolume);
  }
}

TEST_F(NullSinkMixer, MuteReachesTheSinkAndTheLineWithoutWaveOutFailsAloneWithoutTouchingTheMaster) {
  // The sound server's mixer has a master line but no wave-out line: muting as the player does,
  // both lines with one state, still mutes and unmutes the master.
  struct Case {
    DWORD dwMute;
    const char* pszSink;
  } cases[] = {{1, "yes"}, {0, "no"}, {1, "yes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dwMute);
    EXPECT_TRUE(m_volume.SetMasterMute(0, 0, c.dwMute));
    EXPECT_FALSE(m_volume.SetWaveMute(0, 0, c.dwMute));
    EXPECT_EQ(SinkMute(), c.pszSink);
  }
  std::string before = SinkVolumes();
  EXPECT_FALSE(m_volume.SetWaveVolume(0, 0, 1000));
  EXPECT_EQ(SinkVolumes(), before);
  EXPECT_EQ(SinkMute(), "yes");

  MIXERLINE line;
  DWORD dwVolumeId = 7, dwMuteId = 7;
  EXPECT_FALSE(m_volume.GetWaveOutControlIds(0, line, dwVolumeId, dwMuteId));
  EXPECT_EQ(dwVolumeId, CVolumeControl::kNoControl);
  EXPECT_EQ(dwMuteId, CVolumeControl::kNoControl);
  EXPECT_FALSE(m_volume.GetLineControlIds(0, line, 0, 0, dwVolumeId, dwMuteId));  // source 0: the wave-out line
}

TEST_F(NullSinkMixer, TheMasterLineListsOneVolumeAndOneMuteControl) {
  MIXERLINE line;
  DWORD dwVolumeId, dwMuteId;
  ASSERT_TRUE(m_volume.GetLineControlIds(0, line, -1, 0, dwVolumeId, dwMuteId));
  EXPECT_EQ(line.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
  EXPECT_EQ(line.cChannels, 2u);
  EXPECT_EQ(line.cControls, 2u);
  EXPECT_EQ(line.cConnections, 0u);
  EXPECT_NE(dwVolumeId, CVolumeControl::kNoControl);
  EXPECT_NE(dwMuteId, CVolumeControl::kNoControl);
  EXPECT_NE(dwVolumeId, dwMuteId);
  // Another mixer id is no mixer; nothing changes.
  EXPECT_FALSE(m_volume.SetMasterMute(1, 0, 1));
  EXPECT_FALSE(m_volume.SetControlValue(1, dwMuteId, 1));
  EXPECT_EQ(SinkMute(), "no");
}

TEST_F(NullSinkMixer, AnOpenHandleSeesWhatAnotherProgramChangedAndReadsEachChannel) {
  HMIXER hmx = nullptr;
  ASSERT_EQ(mixerOpen(&hmx, 0, 0, 0, MIXER_OBJECTF_MIXER), MMSYSERR_NOERROR);
  HMIXEROBJ obj = reinterpret_cast<HMIXEROBJ>(hmx);
  MIXERLINE line = {};
  line.cbStruct = sizeof line;
  ASSERT_EQ(mixerGetLineInfo(obj, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION), MMSYSERR_NOERROR);
  MIXERCONTROL control = {};
  MIXERLINECONTROLS lc = {sizeof lc, line.dwLineID, {MIXERCONTROL_CONTROLTYPE_VOLUME}, 1, sizeof control, &control};
  ASSERT_EQ(mixerGetLineControls(obj, &lc, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE), MMSYSERR_NOERROR);
  EXPECT_EQ(control.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
  EXPECT_EQ(control.Bounds.dwMaximum, 65535u);

  ASSERT_EQ(std::system("timeout 10 pactl set-sink-volume qv_null 16384 49152"), 0);
  MIXERCONTROLDETAILS_UNSIGNED values[2] = {};
  MIXERCONTROLDETAILS details = {sizeof details, control.dwControlID, 2, {nullptr}, sizeof values[0], values};
  // The server tells its clients of the change on its own time: the handle sees it within moments.
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(mixerGetControlDetails(obj, &details, MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
    if (values[0].dwValue == 16384u && values[1].dwValue == 49151u) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(values[0].dwValue, 16384u);  // 16384 * 65535 / 65536, rounded
  EXPECT_EQ(values[1].dwValue, 49151u);

  // Each channel set on its own; a value past the range changes neither.
  values[0].dwValue = 65535;
  values[1].dwValue = 0;
  ASSERT_EQ(mixerSetControlDetails(obj, &details, MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
  EXPECT_EQ(SinkVolumes(), "65536,0");
  values[0].dwValue = 100;
  values[1].dwValue = 65536;
  EXPECT_EQ(mixerSetControlDetails(obj, &details, MIXER_OBJECTF_HMIXER), MIXERR_INVALVALUE);
  EXPECT_EQ(SinkVolumes(), "65536,0");

  EXPECT_EQ(mixerClose(hmx), MMSYSERR_NOERROR);
  // A closed handle is no handle.
  EXPECT_EQ(mixerGetLineInfo(obj, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(mixerClose(hmx), MMSYSERR_INVALHANDLE);
}

// The calls by mixer id keep one device open for the process: what another program changes
// after the first call still reaches the later ones, within moments as for a handle.
TEST_F(NullSinkMixer, CallsByIdSeeWhatAnotherProgramChangedAfterTheFirstCall) {
  MIXERLINE line;
  DWORD dwVolumeId, dwMuteId;
  ASSERT_TRUE(m_volume.GetLineControlIds(0, line, -1, 0, dwVolumeId, dwMuteId));
  struct Case {
    const char* pszPactl;
    BOOL bMute;
    DWORD dwExpected;
  } cases[] = {
      {"set-sink-volume qv_null 16384", FALSE, 16384},
      {"set-sink-mute qv_null 1", TRUE, 1},
      {"set-sink-volume qv_null 49152", FALSE, 49151},
      {"set-sink-mute qv_null 0", TRUE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszPactl);
    ASSERT_EQ(std::system((std::string("timeout 10 pactl ") + c.pszPactl).c_str()), 0);
    MIXERCONTROLDETAILS_UNSIGNED value = {12345};
    MIXERCONTROLDETAILS details = {sizeof details, c.bMute ? dwMuteId : dwVolumeId, 1, {nullptr}, sizeof value, &value};
    for (int i = 0; i < 100; ++i) {
      ASSERT_EQ(mixerGetControlDetails(nullptr, &details, MIXER_OBJECTF_MIXER), MMSYSERR_NOERROR);
      if (value.dwValue == c.dwExpected) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(value.dwValue, c.dwExpected);
  }
}

// The device opened ahead on its own thread is the one the calls by id use, whichever comes first.
TEST_F(NullSinkMixer, TheDeviceOpenedAheadServesTheCallsById) {
  AfxOpenMixerAhead();
  AfxOpenMixerAhead();  // once per process
  ASSERT_TRUE(m_volume.SetMasterVolume(0, 0, 0x7FFF));
  EXPECT_EQ(SinkVolumes(), "32767,32767");
  EXPECT_EQ(mixerGetNumDevs(), 1u);
}

TEST_F(NullSinkMixer, MalformedRequestsFailAndChangeNothing) {
  MIXERLINE line;
  DWORD dwVolumeId, dwMuteId;
  ASSERT_TRUE(m_volume.GetLineControlIds(0, line, -1, 0, dwVolumeId, dwMuteId));
  std::string before = SinkVolumes();
  MIXERCONTROLDETAILS_UNSIGNED value = {40000};
  struct Case {
    const char* pszWhat;
    DWORD dwControlID;
    DWORD cChannels;
    DWORD cbDetails;
    LPVOID paDetails;
    DWORD fdw;
    MMRESULT expected;
  } cases[] = {
      {"unknown control", 999, 1, sizeof value, &value, MIXER_OBJECTF_MIXER, MIXERR_INVALCONTROL},
      {"no control id", 0, 1, sizeof value, &value, MIXER_OBJECTF_MIXER, MIXERR_INVALCONTROL},
      {"three channels on two", dwVolumeId, 3, sizeof value, &value, MIXER_OBJECTF_MIXER, MMSYSERR_INVALPARAM},
      {"short detail", dwVolumeId, 1, 2, &value, MIXER_OBJECTF_MIXER, MMSYSERR_INVALPARAM},
      {"no detail", dwVolumeId, 1, sizeof value, nullptr, MIXER_OBJECTF_MIXER, MMSYSERR_INVALPARAM},
      {"unknown query", dwVolumeId, 1, sizeof value, &value, MIXER_OBJECTF_MIXER | 5, MMSYSERR_INVALFLAG},
      {"unknown object type", dwVolumeId, 1, sizeof value, &value, 0x40000000u, MMSYSERR_INVALFLAG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    MIXERCONTROLDETAILS details = {sizeof details, c.dwControlID, c.cChannels, {nullptr}, c.cbDetails, c.paDetails};
    EXPECT_EQ(mixerSetControlDetails(nullptr, &details, c.fdw), c.expected);
  }
  EXPECT_EQ(SinkVolumes(), before);

  // A control array that does not hold exactly the line's controls is refused, not overrun.
  MIXERCONTROL controls[1] = {};
  MIXERLINECONTROLS lc = {sizeof lc, line.dwLineID, {0}, 1, sizeof controls[0], controls};
  EXPECT_EQ(mixerGetLineControls(nullptr, &lc, MIXER_OBJECTF_MIXER | MIXER_GETLINECONTROLSF_ALL), MMSYSERR_INVALPARAM);
  // A line record too small for the answer.
  MIXERLINE small = {};
  small.cbStruct = sizeof small - 1;
  EXPECT_EQ(mixerGetLineInfo(nullptr, &small, MIXER_OBJECTF_MIXER), MMSYSERR_INVALPARAM);
}

}  // namespace
