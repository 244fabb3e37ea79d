// The Flash control's movie reader on the build's movies, sound and broken: the header it reads,
// every tag length checked against the bytes held, compressed movies inflated within the length
// they declare and the control's cap.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "BuildPaths.h"
#include "webengine/FlashMovie.h"

namespace {

using qvflash::MovieExtent;
using qvflash::MovieHeader;
using qvflash::ReadMovie;

std::string Movie(const std::string& name) {
  std::ifstream in(QV_BINARY_DIR "/test-media/flash/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum Result { kRefused, kSquare, kSquareNoBackground };

struct MovieCase {
  const char* name;
  std::string file;
  Result whole;
  Result start;
  std::string inflated;  // what the whole read gives uncompressed
};

TEST(FlashMovieReader, ReadsSoundMoviesAndRefusesBrokenOnes) {
  const std::string square = Movie("square.swf");
  const std::string cws = Movie("square-cws.swf");
  ASSERT_GT(square.size(), 300u);
  ASSERT_GT(cws.size(), 100u);
  std::string wrongSignature = square;
  wrongSignature[0] = 'X';
  const std::string large = Movie("large.swf");
  const std::string largeZws = Movie("large-zws.swf");
  ASSERT_GT(large.size(), 128u * 1024);
  std::string shortRect = square.substr(0, 8);
  shortRect.push_back((char)0xF8);  // 31-bit fields, none of them there
  const MovieCase cases[] = {
      {"uncompressed", square, kSquare, kSquare, ""},
      {"zlib", cws, kSquare, kSquare, square},
      {"lzma", Movie("square-zws.swf"), kSquare, kSquare, square},
      // Its start is inflated only in part.
      {"lzma, longer than a start", largeZws, kSquare, kSquare, large},
      // The stream goes on with a gigabyte past the length declared: only that length is taken.
      {"zlib stream longer than declared", Movie("padded.swf"), kSquare, kSquare, square},
      {"declared past the cap", Movie("over-cap.swf"), kRefused, kRefused, ""},
      // The tag is read up to where the bytes end; its background comes after it.
      {"tag length 0x80000000", Movie("long-tag.swf"), kRefused, kSquareNoBackground, ""},
      {"tag length near 2^32", Movie("wrapping-tag.swf"), kRefused, kSquareNoBackground, ""},
      {"last tag past the end", Movie("overrun.swf"), kRefused, kSquare, ""},
      {"not a movie", Movie("broken.swf"), kRefused, kRefused, ""},
      {"signature", wrongSignature, kRefused, kRefused, ""},
      {"file header only", square.substr(0, 8), kRefused, kRefused, ""},
      {"stage cut", shortRect, kRefused, kRefused, ""},
      {"frame count cut", square.substr(0, 8 + 17 + 3), kRefused, kRefused, ""},
      {"tags cut after the first frame", square.substr(0, 120), kRefused, kSquare, ""},
      {"End tag cut by one byte", square.substr(0, square.size() - 1), kRefused, kSquare, ""},
      {"zlib stream cut", cws.substr(0, cws.size() / 2), kRefused, kSquare, ""},
      {"lzma stream cut", largeZws.substr(0, largeZws.size() / 2), kRefused, kSquare, ""},
      {"zlib stream damaged", cws.substr(0, 8) + std::string(cws.size() - 8, '\x55'), kRefused, kRefused, ""},
      {"no End tag", square.substr(0, square.size() - 2), kSquare, kSquare, ""},
  };
  for (const MovieCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (MovieExtent extent : {MovieExtent::Whole, MovieExtent::Start}) {
      const Result expected = extent == MovieExtent::Whole ? c.whole : c.start;
      SCOPED_TRACE(extent == MovieExtent::Whole ? "whole" : "start");
      MovieHeader h;
      std::string plain = "left over";
      const bool read = ReadMovie(c.file, extent, &h, &plain);
      EXPECT_EQ(read, expected != kRefused);
      if (read != (expected != kRefused)) continue;
      if (!read) {
        EXPECT_TRUE(plain.empty());
        continue;
      }
      EXPECT_EQ(h.version, 8);
      EXPECT_EQ(h.rect[0], 0);
      EXPECT_EQ(h.rect[1], 320 * 20);
      EXPECT_EQ(h.rect[2], 0);
      EXPECT_EQ(h.rect[3], 240 * 20);
      EXPECT_EQ(h.frameRate, 12 << 8);
      EXPECT_EQ(h.frameCount, 24);
      EXPECT_EQ(h.background, expected == kSquare ? 0x3366CC : -1);
      if (extent == MovieExtent::Whole) EXPECT_TRUE(plain == c.inflated) << plain.size() << " bytes";
    }
  }
}

TEST(FlashMovieReader, AnInflatedMovieReadsAsTheMovieItCameFrom) {
  // What the control hands the player is itself a whole, uncompressed movie.
  for (const char* name : {"square-cws.swf", "square-zws.swf", "large-zws.swf", "padded.swf"}) {
    SCOPED_TRACE(name);
    MovieHeader h;
    std::string plain;
    ASSERT_TRUE(ReadMovie(Movie(name), MovieExtent::Whole, &h, &plain));
    MovieHeader again;
    std::string none = "left over";
    ASSERT_TRUE(ReadMovie(plain, MovieExtent::Whole, &again, &none));
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(again.background, h.background);
    EXPECT_EQ(again.frameCount, h.frameCount);
    EXPECT_EQ(std::string(plain.data(), 3), "FWS");
  }
}

}  // namespace
