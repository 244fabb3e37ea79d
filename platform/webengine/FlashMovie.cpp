#include "webengine/FlashMovie.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>

namespace qvflash {
namespace {

// What a Start read inflates of a compressed movie: its header and first tags are near the front.
constexpr size_t kStartBytes = 64 * 1024;
// The file header: signature, version, the movie's length once uncompressed (little-endian).
constexpr size_t kFileHeader = 8;
// An LZMA movie adds its compressed length and the five bytes of the coder's properties.
constexpr size_t kLzmaHeader = kFileHeader + 4 + 5;

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t Le16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }

// Appends to *out what a zlib stream inflates to, up to `limit` bytes. A stream that ends before
// the limit, or whose input ends first, leaves what came; FALSE for a stream that is not zlib.
bool Inflate(std::string_view in, size_t limit, std::string* out) {
  const size_t base = out->size();
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = (Bytef*)in.data();
  z.avail_in = (uInt)std::min<size_t>(in.size(), UINT32_MAX);
  bool ok = true;
  while (out->size() - base < limit) {
    // Grown as the bytes come, so that a small stream that declares much takes little.
    size_t have = out->size();
    size_t chunk = std::min<size_t>(limit - (have - base), std::max<size_t>(have, 64 * 1024));
    out->resize(have + chunk);
    z.next_out = (Bytef*)out->data() + have;
    z.avail_out = (uInt)chunk;
    int rc = inflate(&z, Z_NO_FLUSH);
    out->resize(have + (chunk - z.avail_out));
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // the input ends here
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      ok = false;
      break;
    }
    if (z.avail_in == 0 && z.avail_out > 0) break;
  }
  inflateEnd(&z);
  return ok;
}

// Appends to *out what the LZMA body of a movie (its five property bytes, then the coded data)
// inflates to, up to `limit` bytes, read as the classic .lzma form.
bool InflateLzma(std::string_view props, std::string_view in, size_t limit, std::string* out) {
  const size_t base = out->size();
  unsigned char head[13];
  std::copy(props.begin(), props.end(), head);
  // A dictionary larger than the whole output is never reached into: it is cut to the output, so
  // that a header cannot ask for gigabytes of it.
  uint32_t dict = Le32(head + 1);
  uint32_t most = (uint32_t)std::max<size_t>(limit, 4096);
  if (dict > most) dict = most;
  for (int i = 0; i < 4; ++i) head[1 + i] = (unsigned char)(dict >> (8 * i));
  // The length is left unknown: a coder told a length checks that its stream ends there, and a
  // read stops early (a start, or at the limit) as with zlib.
  for (int i = 0; i < 8; ++i) head[5 + i] = 0xFF;
  lzma_stream z = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&z, (uint64_t)std::max<size_t>(limit, 4096) * 2 + (1 << 20)) != LZMA_OK) return false;
  bool ok = true;
  auto run = [&](const unsigned char* data, size_t size) {
    z.next_in = data;
    z.avail_in = size;
    while (out->size() - base < limit) {
      size_t have = out->size();
      size_t chunk = std::min<size_t>(limit - (have - base), std::max<size_t>(have, 64 * 1024));
      out->resize(have + chunk);
      z.next_out = (uint8_t*)out->data() + have;
      z.avail_out = chunk;
      lzma_ret rc = lzma_code(&z, LZMA_RUN);
      out->resize(have + (chunk - z.avail_out));
      if (rc == LZMA_STREAM_END) return false;
      if (rc != LZMA_OK) {
        ok = false;
        return false;
      }
      if (z.avail_in == 0 && z.avail_out > 0) return true;
    }
    return false;
  };
  if (run(head, sizeof head)) run((const unsigned char*)in.data(), in.size());
  lzma_end(&z);
  return ok;
}

// Big-endian bit fields, as the stage rectangle is written.
class Bits {
 public:
  explicit Bits(std::string_view data) : m_data(data) {}
  bool Have(size_t bits) const { return m_at + bits <= m_data.size() * 8; }
  uint32_t Unsigned(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++m_at) v = v << 1 | (((unsigned char)m_data[m_at / 8] >> (7 - m_at % 8)) & 1);
    return v;
  }
  int32_t Signed(int n) {
    int64_t v = Unsigned(n);
    if (n > 0 && (v >> (n - 1)) & 1) v -= (int64_t)1 << n;
    return (int32_t)v;
  }
  size_t Bytes() const { return (m_at + 7) / 8; }

 private:
  std::string_view m_data;
  size_t m_at = 0;
};

// Reads the body after the file header: the stage, frame rate and count, then the tags.
bool ReadBody(std::string_view body, MovieExtent extent, MovieHeader* out) {
  Bits bits(body);
  if (!bits.Have(5)) return false;
  int nbits = (int)bits.Unsigned(5);
  if (nbits == 0 || !bits.Have(4 * (size_t)nbits)) return false;
  int32_t rect[4];
  for (int32_t& v : rect) v = bits.Signed(nbits);
  size_t at = bits.Bytes();
  if (body.size() - at < 4) return false;
  const auto* p = (const unsigned char*)body.data();
  MovieHeader h = *out;
  std::copy(rect, rect + 4, h.rect);
  h.frameRate = Le16(p + at);
  h.frameCount = Le16(p + at + 2);
  h.background = -1;
  at += 4;
  bool firstFrame = true;
  while (at < body.size()) {
    size_t left = body.size() - at;
    if (left < 2) {
      if (extent == MovieExtent::Whole) return false;
      break;
    }
    uint16_t head = Le16(p + at);
    unsigned code = head >> 6;
    size_t length = head & 0x3F;
    at += 2;
    if (length == 0x3F) {
      if (body.size() - at < 4) {
        if (extent == MovieExtent::Whole) return false;
        break;
      }
      length = Le32(p + at);
      at += 4;
    }
    if (length > body.size() - at) {
      if (extent == MovieExtent::Whole) return false;
      break;
    }
    if (code == 9 && firstFrame && h.background < 0 && length >= 3)
      h.background = p[at] << 16 | p[at + 1] << 8 | p[at + 2];
    at += length;
    if (code == 0) break;
    if (code == 1) {
      firstFrame = false;
      if (extent == MovieExtent::Start) break;
    }
  }
  *out = h;
  return true;
}

}  // namespace

bool ReadMovie(std::string_view file, MovieExtent extent, MovieHeader* header, std::string* plain) {
  if (plain) plain->clear();
  if (file.size() < kFileHeader || file.size() > kMaxMovieBytes) return false;
  const auto* p = (const unsigned char*)file.data();
  if (p[1] != 'W' || p[2] != 'S' || (p[0] != 'F' && p[0] != 'C' && p[0] != 'Z')) return false;
  MovieHeader h;
  h.version = p[3];
  if (p[0] == 'F') {
    if (!ReadBody(file.substr(kFileHeader), extent, &h)) return false;
    *header = h;
    return true;
  }
  // A compressed movie is inflated up to the length it declares, which may not pass the cap.
  uint32_t declared = Le32(p + 4);
  if (declared < kFileHeader || declared - kFileHeader > kMaxMovieBytes) return false;
  size_t limit = declared - kFileHeader;
  if (extent == MovieExtent::Start) limit = std::min(limit, kStartBytes);
  std::string local;
  std::string* out = plain ? plain : &local;
  out->assign(file.substr(0, kFileHeader));
  (*out)[0] = 'F';
  bool inflated;
  if (p[0] == 'C') {
    inflated = Inflate(file.substr(kFileHeader), limit, out);
  } else {
    if (file.size() < kLzmaHeader) return false;
    size_t coded = std::min<size_t>(Le32(p + kFileHeader), file.size() - kLzmaHeader);
    inflated = InflateLzma(file.substr(kFileHeader + 4, 5), file.substr(kLzmaHeader, coded), limit, out);
  }
  if (!inflated || !ReadBody(std::string_view(*out).substr(kFileHeader), extent, &h)) {
    out->clear();
    return false;
  }
  uint32_t length = (uint32_t)out->size();
  for (int i = 0; i < 4; ++i) (*out)[4 + i] = (char)(length >> (8 * i));
  *header = h;
  return true;
}

}  // namespace qvflash
