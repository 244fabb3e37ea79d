// Feeds the Flash control's movie reader arbitrary bytes, read whole and as a start: it must
// refuse or accept them without reading outside them or inflating past its bounds, and what it
// accepts must read the same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "webengine/FlashMovie.h"

using qvflash::MovieExtent;
using qvflash::MovieHeader;

namespace {

bool SameStage(const MovieHeader& a, const MovieHeader& b) {
  for (int i = 0; i < 4; ++i)
    if (a.rect[i] != b.rect[i]) return false;
  return a.version == b.version && a.frameRate == b.frameRate && a.frameCount == b.frameCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input, so that a read past it is seen.
  std::vector<char> bytes(data, data + size);
  const std::string_view file(bytes.data(), bytes.size());
  const bool compressed = size >= 1 && (bytes[0] == 'C' || bytes[0] == 'Z');

  MovieHeader start;
  std::string startPlain;
  const bool startRead = qvflash::ReadMovie(file, MovieExtent::Start, &start, &startPlain);
  MovieHeader whole;
  std::string plain;
  if (!qvflash::ReadMovie(file, MovieExtent::Whole, &whole, &plain)) return 0;

  // A whole movie is also a sound start of one, with the same stage.
  if (!startRead || !SameStage(start, whole)) __builtin_trap();
  // Only a compressed movie is handed back inflated, and never past the cap.
  if (plain.empty() == compressed || plain.size() > 8 + qvflash::kMaxMovieBytes) __builtin_trap();
  if (compressed) {
    // The inflated movie is itself a whole movie with the same header.
    MovieHeader again;
    std::string none;
    if (!qvflash::ReadMovie(plain, MovieExtent::Whole, &again, &none) || !none.empty() ||
        !SameStage(again, whole) || again.background != whole.background)
      __builtin_trap();
  }
  return 0;
}
