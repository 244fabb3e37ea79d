// The screen watch on X: each look is the server's copy of the screen into a shared-memory segment
// this process keeps (MIT-SHM), read in place. Without MIT-SHM each look asks for a fresh copy.
#include "testing/ScreenWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace qvtest {

// What the watch holds of X.
struct CScreenWatch::CX11 {
  ~CX11() {
    // The order matters: the server lets go of the segment first, then this process, and the
    // connection closes last because the detach needs it.
    if (shared) {
      XShmDetach(display, &shm);
      XSync(display, False);
      image->data = nullptr;  // not the image's to free
      shmdt(shm.shmaddr);
    }
    if (image) XDestroyImage(image);
    if (display) XCloseDisplay(display);
  }

  // An image of the screen in a shared-memory segment the server writes into.
  bool AttachSegment() {
    // The image was made without data and gives only the layout, so the size comes from its
    // bytes_per_line, which may include padding.
    shm.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * image->height, IPC_CREAT | 0600);
    if (shm.shmid < 0) return false;
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes with the last process that holds it.
    shmctl(shm.shmid, IPC_RMID, nullptr);
    if (shm.shmaddr == reinterpret_cast<char*>(-1)) {
      // shmat reports failure as -1, not null. The pointer is cleared because XDestroyImage would
      // try to free it.
      image->data = nullptr;
      return false;
    }
    shm.readOnly = False;
    if (!XShmAttach(display, &shm)) {
      shmdt(shm.shmaddr);
      image->data = nullptr;
      return false;
    }
    // Waits until the server has handled the attach, before a look relies on it.
    XSync(display, False);
    shared = true;
    return true;
  }

  // The colour as this screen stores it.
  uint32_t Stored(COLORREF colour) const {
    // A COLORREF holds red in its low byte. With shifts 16, 8 and 0, RGB(255, 128, 0) is
    // 0x000080FF and becomes 0x00FF8000.
    const uint32_t parts[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) out |= parts[i] << shifts[i];
    return out & 0x00FFFFFFu;
  }

  // Rows are found by bytes_per_line, since they may be padded, and read as 32-bit pixels, which
  // Open checks for.
  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(image->data + (size_t)y * image->bytes_per_line);
  }

  Display* display = nullptr;
  Window root = 0;
  int width = 0, height = 0;
  unsigned long masks[3] = {0, 0, 0};
  int shifts[3] = {0, 0, 0};  // of red, green and blue in a pixel
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool shared = false;
  // Empty until KeepAsBefore fills it, so that must run before CountChanged. Rows are packed at
  // width pixels, without the image's padding.
  std::vector<uint32_t> before;
};

namespace {
// The top byte is no part of the colour, so 0xFF102030 and 0x00102030 compare as equal.
constexpr uint32_t kColourBits = 0x00FFFFFFu;
}  // namespace

CScreenWatch::CScreenWatch() : m_x(std::make_unique<CX11>()) {}
CScreenWatch::~CScreenWatch() = default;

bool CScreenWatch::Open() {
  CX11& x = *m_x;
  x.display = XOpenDisplay(nullptr);
  if (!x.display) return false;
  const int screen = DefaultScreen(x.display);
  x.root = RootWindow(x.display, screen);
  x.width = DisplayWidth(x.display, screen);
  x.height = DisplayHeight(x.display, screen);
  Visual* visual = DefaultVisual(x.display, screen);
  x.masks[0] = visual->red_mask, x.masks[1] = visual->green_mask, x.masks[2] = visual->blue_mask;
  for (int i = 0; i < 3; ++i) {
    x.shifts[i] = 0;
    // Counts the zero bits below the mask: 0x00FF0000 gives 16.
    for (unsigned long mask = x.masks[i]; mask && !(mask & 1); mask >>= 1) ++x.shifts[i];
  }
  if (XShmQueryExtension(x.display)) {
    x.image = XShmCreateImage(x.display, visual, DefaultDepth(x.display, screen), ZPixmap, nullptr, &x.shm, x.width,
                              x.height);
    if (x.image && !x.AttachSegment()) {
      XDestroyImage(x.image);
      x.image = nullptr;
    }
  }
  // Without shared memory the first copy is taken now, as its pixel size is tested next. With it,
  // the image holds no screen until the first Look.
  if (!x.shared && !Look()) return false;
  return x.image->bits_per_pixel == 32;
}

bool CScreenWatch::Look() {
  CX11& x = *m_x;
  // The new copy overwrites the old one in the same segment, so only what KeepAsBefore saved
  // survives a Look.
  if (x.shared) return XShmGetImage(x.display, x.root, x.image, 0, 0, AllPlanes);
  if (x.image) XDestroyImage(x.image);
  x.image = XGetImage(x.display, x.root, 0, 0, x.width, x.height, AllPlanes, ZPixmap);
  return x.image != nullptr;
}

void CScreenWatch::KeepAsBefore() {
  CX11& x = *m_x;
  x.before.resize((size_t)x.width * x.height);
  for (int y = 0; y < x.height; ++y) std::memcpy(&x.before[(size_t)y * x.width], x.Row(y), (size_t)x.width * 4);
}

int CScreenWatch::CountChanged() const {
  const CX11& x = *m_x;
  int n = 0;
  for (int y = 0; y < x.height; ++y) {
    const uint32_t* now = x.Row(y);
    const uint32_t* was = &x.before[(size_t)y * x.width];
    // A quick way past equal rows; one that differs only in its top bytes still adds nothing
    // below.
    if (std::memcmp(now, was, (size_t)x.width * 4) == 0) continue;
    for (int i = 0; i < x.width; ++i) n += (now[i] & kColourBits) != (was[i] & kColourBits);
  }
  return n;
}

int CScreenWatch::CountColour(COLORREF colour) const {
  const CX11& x = *m_x;
  const uint32_t want = x.Stored(colour);
  int n = 0;
  for (int y = 0; y < x.height; ++y) {
    const uint32_t* now = x.Row(y);
    for (int i = 0; i < x.width; ++i) n += (now[i] & kColourBits) == want;
  }
  return n;
}

int CScreenWatch::Width() const { return m_x->width; }
int CScreenWatch::Height() const { return m_x->height; }

int CScreenWatch::CountSame(int left, int top, const std::vector<COLORREF>& picture, int width, int firstRow,
                            int endRow, COLORREF skip) const {
  const CX11& x = *m_x;
  if (width <= 0) return 0;
  // An incomplete last row is dropped: 10 pixels at width 4 make 2 rows.
  const int rows = (int)(picture.size() / (size_t)width);
  int n = 0;
  for (int r = std::max(firstRow, 0); r < std::min(endRow, rows); ++r) {
    const int y = top + r;
    if (y < 0 || y >= x.height) continue;
    const uint32_t* now = x.Row(y);
    for (int c = 0; c < width; ++c) {
      const COLORREF want = picture[(size_t)r * width + c];
      const int at = left + c;
      // Pixels in the skip colour or off the screen are left out, so a full match can count fewer
      // than the picture's pixels.
      if (want == skip || at < 0 || at >= x.width) continue;
      n += (now[at] & kColourBits) == x.Stored(want);
    }
  }
  return n;
}

int CScreenWatch::CountBrighter(int left, int top, int width, int height, int level) const {
  const CX11& x = *m_x;
  int n = 0;
  for (int y = std::max(top, 0); y < std::min(top + height, x.height); ++y) {
    const uint32_t* now = x.Row(y);
    for (int i = std::max(left, 0); i < std::min(left + width, x.width); ++i) {
      int sum = 0;
      for (int shift : x.shifts) sum += (int)((now[i] >> shift) & 0xFF);
      // The sum of the three channels runs from 0 to 765 and must exceed level: at 600, (200, 200,
      // 200) is left out and (201, 200, 200) counts.
      n += sum > level;
    }
  }
  return n;
}

}  // namespace qvtest
