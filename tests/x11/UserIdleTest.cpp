// The user's idle time as the X server counts it: it grows while nobody touches the screen and
// starts again at an input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "foundation/FreeHelpers.h"
#include "system/Tick.h"
#include "ui/InputIdle.h"

namespace {

TEST(UserIdle, TheServersIdleTimeGrowsWithoutInputAndAnInputResetsIt) {
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  LASTINPUTINFO info = {sizeof info, 0};
  ASSERT_TRUE(GetLastInputInfo(&info));

  // No input for over a second: idle for more than 0 whole seconds, not yet for an hour.
  ASSERT_EQ(std::system("xdotool mousemove 40 40"), 0);
  usleep(1300 * 1000);
  EXPECT_TRUE(IsUserIdleFor(0));
  EXPECT_FALSE(IsUserIdleFor(3600));

  // An input moves the last input time past the moment before it was made.
  DWORD before = GetTickCount();
  ASSERT_EQ(std::system("xdotool mousemove 60 60"), 0);
  ASSERT_TRUE(GetLastInputInfo(&info));
  EXPECT_GE((LONG)(info.dwTime - before), -20) << "the last input is older than the one just made";
}

}  // namespace
