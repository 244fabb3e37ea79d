// The Flash control's reader of a movie file: its header (stage, frame rate, frame count, the
// background of its first frame) and its tags, each checked against the bytes at hand; a
// compressed movie (zlib "CWS", LZMA "ZWS") is inflated, bounded by the size its header declares
// and by the control's download cap. Private to platform/media; built without Qt, so that the fuzz
// target links it alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qvflash {

// The largest movie the control takes, downloaded or inflated.
constexpr size_t kMaxMovieBytes = 64 * 1024 * 1024;

struct MovieHeader {
  uint8_t version = 0;
  int32_t rect[4] = {0, 320 * 20, 0, 240 * 20};  // twips: x min, x max, y min, y max
  uint16_t frameRate = 12 << 8;                  // 8.8 fixed point
  uint16_t frameCount = 0;
  int background = -1;  // 0xRRGGBB of the first frame, -1 when the movie sets none
};

enum class MovieExtent {
  // The whole file: every tag up to the End tag must lie inside it.
  Whole,
  // The start of a file still coming: the header must be there, the tags are read as far as
  // they go (the first frame's, for its background).
  Start,
};

// Reads a movie; FALSE for a file that is no movie or a broken one (a header or tag that runs
// past the bytes held, a compressed body that does not inflate, one that declares more than
// kMaxMovieBytes). When the movie came compressed and `plain` is given, *plain receives it
// uncompressed ("FWS", its length field the bytes inflated); for an uncompressed movie *plain is
// left empty. A Start read inflates only what its header and first frame need.
bool ReadMovie(std::string_view file, MovieExtent extent, MovieHeader* header, std::string* plain = nullptr);

}  // namespace qvflash
