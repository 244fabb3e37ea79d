// The mixer calls on a machine without a sound device: each fails cleanly and hands out nothing.
#include "mixer/Mixer.h"

#include <gtest/gtest.h>

#include <functional>

#include "helpers/NoSoundServer.h"

namespace {

// Skips its tests unless the system reports zero mixers, so the error codes expected below are
// never checked against real hardware.
class MixerWithoutSoundDevice : public testing::Test {
 protected:
  void SetUp() override {
    if (mixerGetNumDevs() != 0) GTEST_SKIP() << "this machine has a sound card";
  }
  // Built with the fixture, before SetUp runs, so the device count is already taken with it in
  // place.
  qvtest::NoSoundServer m_noServer;
};

TEST_F(MixerWithoutSoundDevice, OpeningAheadFindsNoDeviceAndChangesNothing) {
  // Runs first, so the count and the failed open below show the state it leaves.
  AfxOpenMixerAhead();
  EXPECT_EQ(mixerGetNumDevs(), 0u);
  HMIXER hmx = nullptr;
  EXPECT_EQ(mixerOpen(&hmx, 0, 0, 0, MIXER_OBJECTF_MIXER), MMSYSERR_BADDEVICEID);
}

TEST_F(MixerWithoutSoundDevice, EveryCallFailsWithoutAMixer) {
  // Zeroed, so the master line case asks for destination 0.
  MIXERLINE line = {};
  line.cbStruct = sizeof line;
  MIXERCONTROL control = {};
  MIXERLINECONTROLS lc = {sizeof lc, 0xFFFF0000u, {0}, 1, sizeof control, &control};
  // Starts nonzero: details points here, so a get that cleared its output would show up as 0 at
  // the end.
  MIXERCONTROLDETAILS_UNSIGNED value = {1};
  MIXERCONTROLDETAILS details = {sizeof details, 1, 1, {nullptr}, sizeof value, &value};
  HMIXER hmx = reinterpret_cast<HMIXER>(&value);  // never a handle
  // The lambdas capture by reference and run only in the loop below, in table order, sharing these
  // locals.
  struct Case {
    const char* pszWhat;
    std::function<MMRESULT()> call;
    MMRESULT expected;
  } cases[] = {
      {"open", [&] { return mixerOpen(&hmx, 0, 0, 0, MIXER_OBJECTF_MIXER); }, MMSYSERR_BADDEVICEID},
      {"open by wave-out device",
       [&] { return mixerOpen(&hmx, 0, 0, 0, MIXER_OBJECTF_WAVEOUT); }, MMSYSERR_BADDEVICEID},
      {"master line",
       [&] { return mixerGetLineInfo(nullptr, &line, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_DESTINATION); },
       MMSYSERR_BADDEVICEID},
      {"wave-out line",
       [&] {
         // A lookup by component type reads the wanted type from the struct itself.
         line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
         return mixerGetLineInfo(nullptr, &line, MIXER_OBJECTF_WAVEOUT | MIXER_GETLINEINFOF_COMPONENTTYPE);
       },
       MMSYSERR_BADDEVICEID},
      {"controls", [&] { return mixerGetLineControls(nullptr, &lc, MIXER_OBJECTF_MIXER); }, MMSYSERR_BADDEVICEID},
      {"get value", [&] { return mixerGetControlDetails(nullptr, &details, MIXER_OBJECTF_MIXER); },
       MMSYSERR_BADDEVICEID},
      {"set value", [&] { return mixerSetControlDetails(nullptr, &details, MIXER_OBJECTF_MIXER); },
       MMSYSERR_BADDEVICEID},
      {"close", [&] { return mixerClose(reinterpret_cast<HMIXER>(&line)); }, MMSYSERR_INVALHANDLE},
  };
  for (const Case& c : cases) {
    // All cases share one EXPECT_EQ, so the trace names the one that failed.
    SCOPED_TRACE(c.pszWhat);
    EXPECT_EQ(c.call(), c.expected);
  }
  EXPECT_EQ(hmx, nullptr);  // a failed open leaves no handle behind
  EXPECT_EQ(value.dwValue, 1u);
}

}  // namespace
