// The RealPlayer control's RAM playlists and "rtspu://" addresses, read by the control itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/MediaAddress.h"

namespace {

using qvmedia::ReadRam;

// The text is a std::string because the UTF-16 case contains NUL bytes.
struct RamCase {
  const char* name;
  std::string text;
  std::vector<std::string> entries;
};

TEST(RmPlaylist, ARamPlaylistGivesItsAddressesInOrderAndNothingElse) {
  // The UTF-16 case needs its length spelled out: 2 bytes of mark and 10 characters of 2 bytes
  // make 22. The entries are compared as a whole, so order, extra addresses and missing ones all
  // count.
  const RamCase cases[] = {
      {"one address a line, LF or CR LF", "rtsp://a.invalid/1\r\nhttp://b.invalid/2.rm\n",
       {"rtsp://a.invalid/1", "http://b.invalid/2.rm"}},
      {"comments and blank lines are skipped", "# station\n\n  \nrtsp://a.invalid/1\n", {"rtsp://a.invalid/1"}},
      {"rtsp over UDP is kept as it is", "rtspu://a.invalid/1\n", {"rtspu://a.invalid/1"}},
      {"the stop line ends the list", "rtsp://a.invalid/1\n--stop--\nrtsp://a.invalid/2\n", {"rtsp://a.invalid/1"}},
      {"what is no address is left out", "not an address\nftp://a.invalid/x\nrtsp://a.invalid/1",
       {"rtsp://a.invalid/1"}},
      {"a playlist inside is not followed", "http://a.invalid/list.asx\nhttp://a.invalid/b.m3u\n", {}},
      {"a local path is an address", "/srv/clips/a.rm\n", {"/srv/clips/a.rm"}},
      {"nothing at all", "", {}},
      {"a UTF-8 mark", "\xEF\xBB\xBFrtsp://a.invalid/1\n", {"rtsp://a.invalid/1"}},
      {"UTF-16 with its mark", std::string("\xFF\xFEr\0t\0s\0p\0:\0/\0/\0a\0/\0\n\0", 22), {"rtsp://a/"}},
  };
  for (const RamCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadRam(c.text), c.entries);
  }
}

TEST(RmPlaylist, ReadingIsBoundedInLinesAndEntries) {
  std::string lines;
  for (int i = 0; i < 10000; ++i) lines += "# filler\n";
  lines += "rtsp://a.invalid/late\n";
  EXPECT_TRUE(ReadRam(lines).empty()) << "an address past the line bound is not read";
  std::string entries;
  // 1000 addresses must exceed the entry bound; with a constant above 1000 the comparison below
  // would fail.
  for (int i = 0; i < 1000; ++i) entries += "rtsp://a.invalid/" + std::to_string(i) + "\n";
  EXPECT_EQ(ReadRam(entries).size(), qvmedia::kMaxPlaylistEntries);
}

TEST(RmPlaylist, RtspOverUdpPlaysAsRtspWithTheTransportNoted) {
  // Only the scheme is rewritten, in whatever case it is given; port and path stay as they are,
  // and other addresses come back unchanged.
  const struct {
    const char* address;
    const char* mapped;
    bool udp;
  } cases[] = {
      {"rtspu://a.invalid:554/live", "rtsp://a.invalid:554/live", true},
      {"RTSPU://a.invalid/live", "rtsp://a.invalid/live", true},
      {"rtsp://a.invalid/live", "rtsp://a.invalid/live", false},
      {"http://a.invalid/x.ram", "http://a.invalid/x.ram", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // Starts as the opposite of the expected value, so MapRtspu has to write the flag for plain
    // addresses too.
    bool udp = !c.udp;
    EXPECT_EQ(qvmedia::MapRtspu(c.address, &udp), c.mapped);
    EXPECT_EQ(udp, c.udp);
  }
  // The query after the "?" does not hide the extension, and upper case counts as well; ".rm" is a
  // clip, not a playlist.
  EXPECT_TRUE(qvmedia::IsRamPath("http://a.invalid/x.ram?id=1"));
  EXPECT_TRUE(qvmedia::IsRamPath("/srv/X.RPM"));
  EXPECT_FALSE(qvmedia::IsRamPath("http://a.invalid/x.rm"));
}

}  // namespace
