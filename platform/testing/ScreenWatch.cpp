// The screen watch on X: each look is the server's copy of the screen into a shared-memory segment
// this process keeps (MIT-SHM), read in place. Without MIT-SHM each look asks for a fresh copy.
#include "testing/ScreenWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace qvtest {

class CScreenWatch::CX11 {
 public:
  ~CX11() { Close(); }

  bool Open() {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return false;
    const int screen = DefaultScreen(m_display);
    m_root = RootWindow(m_display, screen);
    m_width = DisplayWidth(m_display, screen);
    m_height = DisplayHeight(m_display, screen);
    Visual* visual = DefaultVisual(m_display, screen);
    m_masks[0] = visual->red_mask, m_masks[1] = visual->green_mask, m_masks[2] = visual->blue_mask;
    if (XShmQueryExtension(m_display)) {
      m_image = XShmCreateImage(m_display, visual, DefaultDepth(m_display, screen), ZPixmap, nullptr, &m_shm, m_width,
                                m_height);
      if (m_image && AttachSegment()) return m_image->bits_per_pixel == 32;
      if (m_image) XDestroyImage(m_image);
      m_image = nullptr;
    }
    if (!Look()) return false;
    return m_image->bits_per_pixel == 32;
  }

  bool Look() {
    if (m_shared) return XShmGetImage(m_display, m_root, m_image, 0, 0, AllPlanes);
    if (m_image) XDestroyImage(m_image);
    m_image = XGetImage(m_display, m_root, 0, 0, m_width, m_height, AllPlanes, ZPixmap);
    return m_image != nullptr;
  }

  void KeepAsBefore() {
    m_before.resize((size_t)m_width * m_height);
    for (int y = 0; y < m_height; ++y) std::memcpy(&m_before[(size_t)y * m_width], Row(y), (size_t)m_width * 4);
  }

  int CountChanged() const {
    int n = 0;
    for (int y = 0; y < m_height; ++y) {
      const uint32_t* now = Row(y);
      const uint32_t* was = &m_before[(size_t)y * m_width];
      if (std::memcmp(now, was, (size_t)m_width * 4) == 0) continue;
      for (int x = 0; x < m_width; ++x) n += (now[x] & kColourBits) != (was[x] & kColourBits);
    }
    return n;
  }

  int CountColour(uint32_t colourRef) const {
    const uint32_t want = PixelOf(colourRef);
    int n = 0;
    for (int y = 0; y < m_height; ++y) {
      const uint32_t* now = Row(y);
      for (int x = 0; x < m_width; ++x) n += (now[x] & kColourBits) == want;
    }
    return n;
  }

 private:
  static constexpr uint32_t kColourBits = 0x00FFFFFFu;

  bool AttachSegment() {
    m_shm.shmid = shmget(IPC_PRIVATE, (size_t)m_image->bytes_per_line * m_image->height, IPC_CREAT | 0600);
    if (m_shm.shmid < 0) return false;
    m_shm.shmaddr = m_image->data = static_cast<char*>(shmat(m_shm.shmid, nullptr, 0));
    // Marked for removal at once: the segment goes with the last process that holds it.
    shmctl(m_shm.shmid, IPC_RMID, nullptr);
    if (m_shm.shmaddr == reinterpret_cast<char*>(-1)) {
      m_image->data = nullptr;
      return false;
    }
    m_shm.readOnly = False;
    if (!XShmAttach(m_display, &m_shm)) {
      shmdt(m_shm.shmaddr);
      m_image->data = nullptr;
      return false;
    }
    XSync(m_display, False);
    m_shared = true;
    return true;
  }

  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(m_image->data + (size_t)y * m_image->bytes_per_line);
  }

  // The colour as this screen stores it.
  uint32_t PixelOf(uint32_t colourRef) const {
    const uint32_t parts[3] = {colourRef & 0xFF, (colourRef >> 8) & 0xFF, (colourRef >> 16) & 0xFF};
    uint32_t pixel = 0;
    for (int i = 0; i < 3; ++i) {
      unsigned long mask = m_masks[i];
      int shift = 0;
      while (mask && !(mask & 1)) mask >>= 1, ++shift;
      pixel |= parts[i] << shift;
    }
    return pixel & kColourBits;
  }

  void Close() {
    if (m_shared) {
      XShmDetach(m_display, &m_shm);
      XSync(m_display, False);
      m_image->data = nullptr;  // not the image's to free
      shmdt(m_shm.shmaddr);
    }
    if (m_image) XDestroyImage(m_image);
    if (m_display) XCloseDisplay(m_display);
    m_image = nullptr, m_display = nullptr, m_shared = false;
  }

  Display* m_display = nullptr;
  Window m_root = 0;
  int m_width = 0, m_height = 0;
  unsigned long m_masks[3] = {0, 0, 0};
  XImage* m_image = nullptr;
  XShmSegmentInfo m_shm{};
  bool m_shared = false;
  std::vector<uint32_t> m_before;
};

CScreenWatch::CScreenWatch() : m_x(std::make_unique<CX11>()) {}
CScreenWatch::~CScreenWatch() = default;
bool CScreenWatch::Open() { return m_x->Open(); }
bool CScreenWatch::Look() { return m_x->Look(); }
void CScreenWatch::KeepAsBefore() { m_x->KeepAsBefore(); }
int CScreenWatch::CountChanged() const { return m_x->CountChanged(); }
int CScreenWatch::CountColour(COLORREF colour) const { return m_x->CountColour(colour); }

}  // namespace qvtest
