/*
 * Serves a global memory block as a sequential, read-only stream. CreateStreamOnHGlobal checks the
 * handle by locking it once; each Read then locks the block just for its copy and moves the
 * position on.
 */
#include "gdi/OleStream.h"

#include <atomic>
#include <cstring>

#include "system/GlobalMemory.h"

namespace {

class CGlobalStream : public IStream {
 public:
  CGlobalStream(HGLOBAL hGlobal, BOOL bDelete) : m_hGlobal(hGlobal), m_bDelete(bDelete) {}
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override {
    ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
  }
  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (pcbRead) *pcbRead = 0;
    if (!pv && cb) return STG_E_INVALIDPOINTER;
    size_t size = GlobalSize(m_hGlobal);
    // The comparison comes first because size - m_pos is unsigned and would wrap if the block had
    // become smaller than the position.
    size_t n = m_pos < size ? std::min<size_t>(cb, size - m_pos) : 0;
    if (n) {
      auto* p = static_cast<const BYTE*>(GlobalLock(m_hGlobal));
      if (!p) return E_FAIL;
      std::memcpy(pv, p + m_pos, n);
      GlobalUnlock(m_hGlobal);
      m_pos += n;
    }
    if (pcbRead) *pcbRead = (ULONG)n;
    // A short read, also at the end, is S_FALSE, which FAILED does not catch; callers must look at
    // the count.
    return n == cb ? S_OK : S_FALSE;
  }

 private:
  ~CGlobalStream() override {
    if (m_bDelete) GlobalFree(m_hGlobal);
  }
  HGLOBAL m_hGlobal;
  BOOL m_bDelete;
  size_t m_pos = 0;
  std::atomic<ULONG> m_refs{1};
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm) {
  if (!ppstm) return E_INVALIDARG;
  *ppstm = nullptr;
  // A stream over a block of its own is not needed by anyone here; refuse it plainly.
  if (!hGlobal || !GlobalLock(hGlobal)) return E_INVALIDARG;
  GlobalUnlock(hGlobal);
  *ppstm = new CGlobalStream(hGlobal, fDeleteOnRelease);
  return S_OK;
}
