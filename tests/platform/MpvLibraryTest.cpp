// The media library is no library of the program's start: the program does not load it (nor
// does any library it loads), and a player opens it when the first one is made, or the
// background opening does beforehand. Nor is the network library: the first transfer opens it
// (the transfers' own tests go through it with every kind of option).
#include <gtest/gtest.h>
#include <mpv/client.h>

#include <cstdio>
#include <string>

#include "BuildPaths.h"
#include "media/MediaPreload.h"

namespace {

// What the dynamic loader lists for the program, at most a few hundred kilobytes.
std::string LibrariesOfTheProgram() {
  std::string out;
  FILE* pipe = popen("timeout 20 ldd " QV_BINARY_DIR "/quovantero 2>&1", "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while (out.size() < (1u << 20) && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(MpvLibrary, TheProgramsStartLoadsNoMediaLibrary) {
  std::string libraries = LibrariesOfTheProgram();
  ASSERT_NE(libraries.find("libQt6Core"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libmpv"), std::string::npos);
  EXPECT_EQ(libraries.find("libavcodec"), std::string::npos);
}

TEST(CurlLibrary, TheProgramsStartLoadsNoNetworkLibrary) {
  std::string libraries = LibrariesOfTheProgram();
  ASSERT_NE(libraries.find("libQt6Core"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libcurl"), std::string::npos);
  EXPECT_EQ(libraries.find("librtmp"), std::string::npos);
  EXPECT_EQ(libraries.find("libssh2"), std::string::npos);
}

TEST(MpvLibrary, APlayerMadeWhileTheBackgroundOpeningRunsGetsTheLibrary) {
  AfxPreloadMediaLibrary();
  AfxPreloadMediaLibrary();  // a second call starts nothing more
  mpv_handle* h = mpv_create();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(mpv_set_option_string(h, "vo", "null"), 0);
  EXPECT_EQ(mpv_set_option_string(h, "ao", "null"), 0);
  EXPECT_EQ(mpv_initialize(h), 0);
  EXPECT_STRNE(mpv_error_string(MPV_ERROR_INVALID_PARAMETER), "");
  mpv_terminate_destroy(h);
}

}  // namespace
