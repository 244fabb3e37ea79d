/*
 * Shows a picture in a static control and plays it when it is a GIF with several frames. Load
 * walks the GIF's blocks twice, first to count the images and then to cut each one out as a small
 * GIF of its own that OleLoadPicture can decode; other pictures are decoded whole. Draw renders a
 * still picture once or starts a thread that renders frame after frame. Both draw into one memory
 * bitmap, guarded by m_dcLock, and OnPaint only copies that bitmap to the window. The window must
 * exist before a load, and Stop must join the thread before frames or bitmaps are released.
 */
#include "skin/AnimatedGifCtrl.h"

#include <cstring>

#include "system/Event.h"
#include "system/File.h"
#include "system/GlobalMemory.h"
#include "system/Resources.h"
#include "ui/PaintDC.h"

namespace {

constexpr COLORREF kInitialBackground = 0x00FFFFFF;
constexpr DWORD kDefaultFrameWaitMs = 100;
constexpr int kShortestOwnDelay = 5;  // hundredths; shorter delays show the frame for 100 ms
constexpr DWORD kThreadStopWaitMs = 5000;

// Block kinds, by their first one or two bytes.
constexpr BYTE kExtensionIntroducer = 0x21;
constexpr BYTE kApplicationLabel = 0xFF;
constexpr BYTE kCommentLabel = 0xFE;
constexpr BYTE kGraphicControlLabel = 0xF9;
constexpr BYTE kPlainTextLabel = 0x01;
constexpr BYTE kImageSeparator = 0x2C;
constexpr BYTE kTrailer = 0x3B;

using GifBlock = CAnimatedGifCtrl::GifBlock;

// The three size bits hold the exponent less one: 0 gives 2 colours and 6 bytes, 7 gives 256
// colours and 768 bytes.
int ColorTableBytes(BYTE packedSizeBits) { return 3 * (1 << ((packedSizeBits & 7) + 1)); }

void FillSolid(HDC hDC, int x, int y, int cx, int cy, COLORREF clr) {
  RECT rc{x, y, x + cx, y + cy};
  HBRUSH hBrush = CreateSolidBrush(clr);
  FillRect(hDC, &rc, hBrush);
  DeleteObject(hBrush);
}

}  // namespace

BEGIN_MESSAGE_MAP(CAnimatedGifCtrl, CStatic)
  ON_WM_PAINT()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAnimatedGifCtrl::CAnimatedGifCtrl()
    : m_PictureRect{0, 0, 0, 0},
      m_rcImage{0, 0, 0, 0},
      m_nWidth(0),
      m_nHeight(0),
      m_clrBackground(kInitialBackground),
      m_nCurrFrame(0),
      m_nDataSize(0),
      m_nCurrOffset(0),
      m_nGlobalCTSize(0),
      m_bIsGIF(FALSE),
      m_bIsAnimating(FALSE),
      m_bExitThread(FALSE),
      m_bIsInitialized(FALSE),
      m_hMemDC(nullptr),
      m_hBitmap(nullptr),
      m_hOldBitmap(nullptr),
      m_hDispMemDC(nullptr),
      m_hDispMemBM(nullptr),
      m_hDispOldBM(nullptr),
      m_hThread(nullptr),
      m_hExitEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_pPicture(nullptr),
      m_pRawData(nullptr),
      m_pThread(nullptr) {}

CAnimatedGifCtrl::~CAnimatedGifCtrl() {
  // The animation thread waits on the exit event, so UnLoad has to join it before the handle is
  // closed.
  UnLoad();
  if (m_hExitEvent) CloseHandle(m_hExitEvent);
}

// ---- loading ------------------------------------------------------------------------------

BOOL CAnimatedGifCtrl::LoadFromResource(LPCSTR lpszResName, LPCSTR lpszResType) {
  HINSTANCE hModule = AfxGetResourceHandle();
  HRSRC hRes = FindResourceA(hModule, lpszResName, lpszResType);
  if (!hRes) return FALSE;
  DWORD dwSize = SizeofResource(hModule, hRes);
  HGLOBAL hResData = LoadResource(hModule, hRes);
  const void* pData = hResData ? LockResource(hResData) : nullptr;
  if (!pData || dwSize == 0) return FALSE;
  // Load needs a real global memory block for its size check and its stream, which a resource
  // handle is not, so the bytes are copied.
  HGLOBAL hGlobal = GlobalAlloc(GMEM_MOVEABLE, dwSize);
  if (!hGlobal) return FALSE;
  void* p = GlobalLock(hGlobal);
  std::memcpy(p, pData, dwSize);
  GlobalUnlock(hGlobal);
  BOOL bResult = Load(hGlobal, dwSize);
  // Load does not take over the block; the caller frees it whether the load succeeded or not.
  GlobalFree(hGlobal);
  return bResult;
}

BOOL CAnimatedGifCtrl::LoadFromFile(LPCSTR lpszFileName) {
  CFile file;
  // Writers are shut out while the file is open, so the length taken below still holds when the
  // bytes are read.
  if (!file.Open(lpszFileName, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  HGLOBAL hGlobal = nullptr;
  DWORD dwSize = 0;
  try {
    ULONGLONG nLength = file.GetLength();
    // A picture file is read whole into memory, so its size is bounded first.
    if (nLength == 0 || nLength > (ULONGLONG)kMaxGifDataBytes) return FALSE;
    dwSize = (DWORD)nLength;
    hGlobal = GlobalAlloc(GMEM_MOVEABLE, dwSize);
    if (!hGlobal) return FALSE;
    void* p = GlobalLock(hGlobal);
    UINT nRead = file.Read(p, dwSize);
    GlobalUnlock(hGlobal);
    // A short read counts as a failure, because the rest of the block would be uninitialised
    // memory.
    if (nRead != dwSize) {
      GlobalFree(hGlobal);
      return FALSE;
    }
  } catch (CException* e) {
    e->Delete();
    if (hGlobal) GlobalFree(hGlobal);
    return FALSE;
  }
  BOOL bResult = Load(hGlobal, dwSize);
  GlobalFree(hGlobal);
  return bResult;
}

BOOL CAnimatedGifCtrl::Load(HGLOBAL hGlobal, DWORD dwSize) {
  // The old picture goes before the new data is checked, so even a refused load leaves the control
  // without its former picture.
  UnLoad();
  // The size given must lie within the block: nothing past it is ever read.
  if (!hGlobal || dwSize == 0 || dwSize > GlobalSize(hGlobal) || dwSize > (DWORD)kMaxGifDataBytes) return FALSE;
  // The pointer is valid only while the block is locked. The parser methods read through it, and
  // it is set back to null at each unlock so that they refuse to run afterwards.
  m_pRawData = static_cast<const BYTE*>(GlobalLock(hGlobal));
  if (!m_pRawData) return FALSE;
  m_nDataSize = (int)dwSize;

  if (m_nDataSize >= TGIFHeader::kSize && std::memcmp(m_pRawData, "GIF", 3) == 0) {
    m_bIsGIF = TRUE;
    m_nWidth = ReadLe16(6);
    m_nHeight = ReadLe16(8);
    TGIFLSDescriptor lsd{m_pRawData[10]};
    if (lsd.GetColorTableFlag()) m_nGlobalCTSize = ColorTableBytes((BYTE)lsd.GetColorTableSizeBits());
    // A global colour table that claims more bytes than there are puts the position past the end,
    // where no block is recognised, so the count below stays at zero.
    ResetReadPosition();

    // The count may go one past kMaxGifFrames, which tells a file with too many images from one
    // with exactly the limit. Data that breaks off ends the count, and the images before the break
    // are still used.
    int nImages = 0;
    while (nImages <= kMaxGifFrames && SkipNextGraphicBlock()) ++nImages;
    if (nImages == 0 || nImages > kMaxGifFrames) {
      GlobalUnlock(hGlobal);
      m_pRawData = nullptr;
      m_bIsGIF = FALSE;
      return FALSE;
    }
    if (nImages > 1) {
      ResetReadPosition();
      for (int i = 0; i < nImages; ++i) {
        UINT nBlockLen = 0;
        int nDelay = 0, nDisposal = 0;
        SIZE size{0, 0}, offset{0, 0};
        HGLOBAL hFrame = GetNextGraphicBlock(&nBlockLen, &nDelay, &size, &offset, &nDisposal);
        // The read position has already moved past a plain text block when null comes back for it,
        // so the loop goes on with the next image.
        if (!hFrame) continue;
        IStream* pStream = nullptr;
        // With TRUE the stream owns hFrame and frees it on its last release; only when no stream
        // was made must it be freed here.
        if (FAILED(CreateStreamOnHGlobal(hFrame, TRUE, &pStream))) {
          GlobalFree(hFrame);
          continue;
        }
        IPicture* pPicture = nullptr;
        HRESULT hr = OleLoadPicture(pStream, (LONG)nBlockLen, FALSE, IID_IPicture, (void**)&pPicture);
        pStream->Release();
        // A frame that cannot be decoded is left out and the others still play.
        if (FAILED(hr) || !pPicture) continue;
        CGifFrame frame;
        // The reference from OleLoadPicture passes to the frame, and UnLoad releases it once.
        frame.m_pPicture = pPicture;
        frame.m_nWidth = size.cx;
        frame.m_nHeight = size.cy;
        frame.m_nLeft = offset.cx;
        frame.m_nTop = offset.cy;
        frame.m_nDelay = nDelay;
        frame.m_nDisposal = nDisposal;
        m_arrFrames.push_back(frame);
      }
      GlobalUnlock(hGlobal);
      m_pRawData = nullptr;
      if (m_arrFrames.empty() || !PrepareDC(m_nWidth, m_nHeight)) {
        UnLoad();
        return FALSE;
      }
      return TRUE;
    }
  }

  if (m_bIsGIF) {
    // The picture of a GIF is its image alone; it is drawn where the image lies on the screen.
    ResetReadPosition();
    UINT nLen = 0;
    int nDelay = 0, nDisposal = 0;
    SIZE size{0, 0}, offset{0, 0};
    // Only the size and offset are wanted, so the extracted copy is freed at once. Without an
    // image m_rcImage stays empty and Draw uses the whole area.
    if (HGLOBAL hImage = GetNextGraphicBlock(&nLen, &nDelay, &size, &offset, &nDisposal)) {
      GlobalFree(hImage);
      m_rcImage = RECT{offset.cx, offset.cy, offset.cx + size.cx, offset.cy + size.cy};
    }
  }
  GlobalUnlock(hGlobal);
  m_pRawData = nullptr;
  // What failed to load leaves the control empty, as before the load.
  if (!LoadSinglePicture(hGlobal, dwSize, FALSE) || !PrepareDC(m_nWidth, m_nHeight)) {
    UnLoad();
    return FALSE;
  }
  return TRUE;
}

BOOL CAnimatedGifCtrl::LoadSinglePicture(HGLOBAL hGlobal, DWORD dwSize, BOOL bFreeOnRelease) {
  IStream* pStream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(hGlobal, bFreeOnRelease, &pStream))) return FALSE;
  HRESULT hr = OleLoadPicture(pStream, (LONG)dwSize, FALSE, IID_IPicture, (void**)&m_pPicture);
  pStream->Release();
  if (FAILED(hr) || !m_pPicture) {
    m_pPicture = nullptr;
    return FALSE;
  }
  // A GIF already has its size from the header. Other pictures report hundredths of a millimetre,
  // 2540 to the inch: a width of 5080 at 96 dots per inch becomes 192 pixels.
  if (!m_bIsGIF) {
    OLE_XSIZE_HIMETRIC hmWidth = 0;
    OLE_YSIZE_HIMETRIC hmHeight = 0;
    m_pPicture->get_Width(&hmWidth);
    m_pPicture->get_Height(&hmHeight);
    HDC hScreen = ::GetDC(nullptr);
    m_nWidth = MulDiv(hmWidth, GetDeviceCaps(hScreen, LOGPIXELSX), 2540);
    m_nHeight = MulDiv(hmHeight, GetDeviceCaps(hScreen, LOGPIXELSY), 2540);
    ::ReleaseDC(nullptr, hScreen);
  }
  return TRUE;
}

BOOL CAnimatedGifCtrl::PrepareDC(int nWidth, int nHeight) {
  // The control is resized to the picture and its bitmap is made to match the window's DC, so a
  // load fails while there is no window.
  if (!GetSafeHwnd() || nWidth <= 0 || nHeight <= 0) return FALSE;
  SetWindowPos(nullptr, 0, 0, nWidth, nHeight, SWP_NOMOVE | SWP_NOZORDER);
  HDC hWndDC = ::GetDC(m_hWnd);
  if (!hWndDC) return FALSE;
  m_hMemDC = CreateCompatibleDC(hWndDC);
  m_hBitmap = m_hMemDC ? CreateCompatibleBitmap(hWndDC, nWidth, nHeight) : nullptr;
  ::ReleaseDC(m_hWnd, hWndDC);
  if (!m_hMemDC || !m_hBitmap) return FALSE;
  m_hOldBitmap = (HBITMAP)SelectObject(m_hMemDC, m_hBitmap);
  // Each load sets the background anew, so a colour given to SetBackgroundColor earlier does not
  // survive it.
  m_clrBackground = GetSysColor(COLOR_BTNFACE);
  FillSolid(m_hMemDC, 0, 0, nWidth, nHeight, GetSysColor(COLOR_MENU));
  m_bIsInitialized = TRUE;
  return TRUE;
}

// ---- the block parser ---------------------------------------------------------------------

int CAnimatedGifCtrl::ReadLe16(int nOffset) const {
  // The low byte comes first: 0x2C 0x01 reads as 0x012C, which is 300. There is no bounds test
  // here, so callers check that both bytes lie within the data.
  return m_pRawData[nOffset] | (m_pRawData[nOffset + 1] << 8);
}

namespace {

// Looks at one or two bytes and moves nothing. The end of the data, or an introducer with no label
// after it, gives Unknown, which the callers treat as the end.
GifBlock KindAt(const BYTE* p, int nOffset, int nSize) {
  if (nOffset >= nSize) return GifBlock::Unknown;
  if (p[nOffset] == kImageSeparator) return GifBlock::Image;
  if (p[nOffset] == kTrailer) return GifBlock::Trailer;
  if (p[nOffset] != kExtensionIntroducer || nOffset + 1 >= nSize) return GifBlock::Unknown;
  switch (p[nOffset + 1]) {
    case kApplicationLabel: return GifBlock::Application;
    case kCommentLabel: return GifBlock::Comment;
    case kGraphicControlLabel: return GifBlock::GraphicControl;
    case kPlainTextLabel: return GifBlock::PlainText;
    default: return GifBlock::Unknown;
  }
}

}  // namespace

int CAnimatedGifCtrl::GetSubBlocksLen(int nStartingOffset) const {
  // A chain that runs off the end of the data has no length: the block is cut off.
  int nLen = 0;
  // Each sub-block is a length byte and that many data bytes, and a zero length ends the chain.
  // The terminator is counted: sub-blocks of 3 and 2 bytes give 4 + 3 + 1 = 8.
  int nPos = nStartingOffset;
  while (true) {
    if (nPos >= m_nDataSize) return -1;
    int nBlock = m_pRawData[nPos];
    if (nBlock == 0) return nLen + 1;
    nLen += nBlock + 1;
    nPos += nBlock + 1;
  }
}

// Adds the fixed bytes of the block at the read position to its sub-block chain, and gives -1 for
// a block that is unknown or cut off.
int CAnimatedGifCtrl::GetNextBlockLen() const {
  auto sub = [this](int nFixed) {
    int n = GetSubBlocksLen(m_nCurrOffset + nFixed);
    return n < 0 ? -1 : nFixed + n;
  };
  switch (KindAt(m_pRawData, m_nCurrOffset, m_nDataSize)) {
    case GifBlock::Application: return sub(14);
    case GifBlock::Comment: return sub(2);
    case GifBlock::GraphicControl: return 8;
    case GifBlock::PlainText: return sub(15);
    case GifBlock::Image: {
      if (m_nCurrOffset + 9 >= m_nDataSize) return -1;
      TGIFImageDescriptor id{m_pRawData[m_nCurrOffset + 9]};
      int nLocalCT = id.GetLocalColorTableFlag() ? ColorTableBytes((BYTE)id.GetColorTableSizeBits()) : 0;
      // The 11 fixed bytes are the 10-byte image descriptor and the code size byte, with the local
      // colour table lying between them. Size bits of 1 mean a 12-byte table, so the sub-blocks
      // start 23 bytes in.
      return sub(11 + nLocalCT);
    }
    case GifBlock::Trailer: return 1;
    default: return -1;
  }
}

BOOL CAnimatedGifCtrl::SkipNextBlock() {
  if (!m_pRawData) return FALSE;
  int nLen = GetNextBlockLen();
  // The position moves only over a block that lies wholly within the data. Each success advances
  // it by at least one byte, so the loops built on this come to an end.
  if (nLen <= 0 || m_nCurrOffset + nLen > m_nDataSize) return FALSE;
  m_nCurrOffset += nLen;
  return TRUE;
}

// Leaves the position on the block it reports: a graphic control extension, a plain text extension
// or an image. The trailer is reported as Unknown, so callers need one test for the end.
CAnimatedGifCtrl::GifBlock CAnimatedGifCtrl::SkipToGraphicBlock() {
  GifBlock kind;
  while ((kind = KindAt(m_pRawData, m_nCurrOffset, m_nDataSize)) == GifBlock::Application ||
         kind == GifBlock::Comment) {
    if (!SkipNextBlock()) return GifBlock::Unknown;
  }
  return kind == GifBlock::Trailer ? GifBlock::Unknown : kind;
}

// Called after a graphic control extension to find what it applies to; comments, application data
// and further control extensions in between are passed over.
CAnimatedGifCtrl::GifBlock CAnimatedGifCtrl::SkipToRenderingBlock() {
  GifBlock kind;
  while ((kind = KindAt(m_pRawData, m_nCurrOffset, m_nDataSize)) != GifBlock::Image &&
         kind != GifBlock::PlainText) {
    // An extension that ends in the trailer describes no picture.
    if (kind == GifBlock::Unknown || kind == GifBlock::Trailer) return GifBlock::Unknown;
    if (!SkipNextBlock()) return GifBlock::Unknown;
  }
  return kind;
}

// Passes one picture unit, an image or plain text with the control extension before it if there is
// one. A control extension, a comment and an image therefore count as one.
BOOL CAnimatedGifCtrl::SkipNextGraphicBlock() {
  if (!m_pRawData) return FALSE;
  GifBlock kind = SkipToGraphicBlock();
  if (kind == GifBlock::Unknown) return FALSE;
  if (kind == GifBlock::GraphicControl && (!SkipNextBlock() || SkipToRenderingBlock() == GifBlock::Unknown))
    return FALSE;
  return SkipNextBlock();
}

// Builds a complete one-image GIF in new memory, which the caller must free, and moves the
// position past the blocks used. The delay is in hundredths of a second. Size and offset are
// written only when an image was found.
HGLOBAL CAnimatedGifCtrl::GetNextGraphicBlock(UINT* pBlockLen, int* pDelay, SIZE* pBlockSize, SIZE* pBlockOffset,
                                              int* pDisposal) {
  if (!m_pRawData) return nullptr;
  *pBlockLen = 0;
  *pDelay = 0;
  *pDisposal = 0;
  GifBlock kind = SkipToGraphicBlock();
  if (kind == GifBlock::Unknown) return nullptr;
  // Taken before the control extension is skipped, so the copy includes that extension.
  int nStart = m_nCurrOffset;
  if (kind == GifBlock::GraphicControl) {
    if (m_nCurrOffset + 8 > m_nDataSize) return nullptr;
    TGIFControlExt gce{m_pRawData[m_nCurrOffset + 3]};
    *pDisposal = gce.GetDisposalMethod();
    *pDelay = ReadLe16(m_nCurrOffset + 4);
    if (!SkipNextBlock()) return nullptr;
    kind = SkipToRenderingBlock();
    if (kind == GifBlock::Unknown) return nullptr;
  }
  int nImage = m_nCurrOffset;
  if (!SkipNextBlock()) return nullptr;
  // Text drawn by a plain text extension is not a picture: the frame is passed over.
  if (kind != GifBlock::Image) return nullptr;
  // The fields are read after the skip on purpose: its success proves that the whole image block
  // lies within the data.
  pBlockOffset->cx = ReadLe16(nImage + 1);
  pBlockOffset->cy = ReadLe16(nImage + 3);
  pBlockSize->cx = ReadLe16(nImage + 5);
  pBlockSize->cy = ReadLe16(nImage + 7);

  int nHeader = TGIFHeader::kSize + m_nGlobalCTSize;
  int nBlocks = m_nCurrOffset - nStart;
  // Header, global colour table, the frame's blocks and one trailer byte. An 8-byte control
  // extension and a 500-byte image add 508 + 1 bytes to the header and table.
  UINT nLen = (UINT)(nHeader + nBlocks + 1);
  HGLOBAL hFrame = GlobalAlloc(GMEM_FIXED, nLen);
  if (!hFrame) return nullptr;
  BYTE* p = static_cast<BYTE*>(GlobalLock(hFrame));
  std::memcpy(p, m_pRawData, nHeader);
  std::memcpy(p + nHeader, m_pRawData + nStart, nBlocks);
  p[nLen - 1] = kTrailer;
  GlobalUnlock(hFrame);
  *pBlockLen = nLen;
  return hFrame;
}

void CAnimatedGifCtrl::ResetReadPosition() { m_nCurrOffset = TGIFHeader::kSize + m_nGlobalCTSize; }

// ---- drawing ------------------------------------------------------------------------------

BOOL CAnimatedGifCtrl::Draw() {
  if (!m_bIsInitialized) return FALSE;
  if (IsAnimatedGIF()) {
    // One animation thread at most: a second start while one runs changes nothing.
    if (m_pThread) return FALSE;
    m_pThread = new CWinThread(&CAnimatedGifCtrl::ThreadAnimation, this);
    // Stop waits on the thread's handle and deletes the object itself, so the object must not
    // delete itself when the thread ends.
    m_pThread->m_bAutoDelete = FALSE;
    // Started suspended so that the handle and the animating flag are set before the thread runs;
    // a thread that ended quickly could otherwise have its cleared flag set again.
    if (!m_pThread->CreateThread(CREATE_SUSPENDED)) {
      delete m_pThread;
      m_pThread = nullptr;
      return FALSE;
    }
    m_hThread = m_pThread->m_hThread;
    m_bIsAnimating = TRUE;
    m_pThread->ResumeThread();
    return FALSE;
  }
  if (!m_pPicture) return FALSE;
  OLE_XSIZE_HIMETRIC hmWidth = 0;
  OLE_YSIZE_HIMETRIC hmHeight = 0;
  m_pPicture->get_Width(&hmWidth);
  m_pPicture->get_Height(&hmHeight);
  HRESULT hr;
  {
    std::lock_guard<std::mutex> lock(m_dcLock);
    RECT rc = m_rcImage;
    if (rc.left >= rc.right || rc.top >= rc.bottom) rc = RECT{0, 0, m_nWidth, m_nHeight};
    // OLE pictures count their height from the bottom up, so the source starts at hmHeight and
    // runs by -hmHeight; otherwise the picture would come out upside down.
    hr = m_pPicture->Render(m_hMemDC, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, 0, hmHeight, hmWidth,
                            -hmHeight, nullptr);
  }
  if (FAILED(hr)) return FALSE;
  InvalidateRect(nullptr, FALSE);
  return TRUE;
}

void CAnimatedGifCtrl::Stop() {
  m_bIsAnimating = FALSE;
  // The flag is set before the event, so a thread woken from its frame wait finds it set and
  // leaves.
  m_bExitThread = TRUE;
  if (m_hExitEvent) SetEvent(m_hExitEvent);
  if (m_pThread) {
    // The thread draws into this control, so it is always joined before the control goes on;
    // it ends at its next test of the exit flag, within a frame's rendering.
    if (WaitForSingleObject(m_hThread, kThreadStopWaitMs) == WAIT_TIMEOUT) WaitForSingleObject(m_hThread, INFINITE);
    delete m_pThread;
    m_pThread = nullptr;
    m_hThread = nullptr;
  }
  // The event is manual-reset, so it stays signalled until cleared. Clearing it and the flag after
  // the join lets a later Draw start again, and m_nCurrFrame is kept so that it resumes at the
  // same frame.
  if (m_hExitEvent) ResetEvent(m_hExitEvent);
  m_bExitThread = FALSE;
}

void CAnimatedGifCtrl::UnLoad() {
  // The thread uses the frames and DCs released below, so it has to be gone first.
  Stop();
  if (m_pPicture) m_pPicture->Release();
  m_pPicture = nullptr;
  for (CGifFrame& frame : m_arrFrames)
    if (frame.m_pPicture) frame.m_pPicture->Release();
  m_arrFrames.clear();
  {
    std::lock_guard<std::mutex> lock(m_dcLock);
    if (m_hMemDC) {
      // A bitmap cannot be deleted while it is selected into a DC, so the original one is put back
      // first.
      SelectObject(m_hMemDC, m_hOldBitmap);
      DeleteDC(m_hMemDC);
    }
    if (m_hBitmap) DeleteObject(m_hBitmap);
    if (m_hDispMemDC) {
      SelectObject(m_hDispMemDC, m_hDispOldBM);
      DeleteDC(m_hDispMemDC);
    }
    if (m_hDispMemBM) DeleteObject(m_hDispMemBM);
    m_hMemDC = nullptr;
    m_hBitmap = m_hOldBitmap = nullptr;
    m_hDispMemDC = nullptr;
    m_hDispMemBM = m_hDispOldBM = nullptr;
  }
  m_PictureRect = RECT{0, 0, 0, 0};
  m_rcImage = RECT{0, 0, 0, 0};
  m_nWidth = m_nHeight = 0;
  m_nCurrFrame = 0;
  m_nDataSize = 0;
  m_nCurrOffset = 0;
  m_nGlobalCTSize = 0;
  m_bIsGIF = FALSE;
  m_bIsInitialized = FALSE;
  m_pRawData = nullptr;
  m_clrBackground = kInitialBackground;
}

BOOL CAnimatedGifCtrl::SetBackgroundColor(COLORREF clr) {
  m_clrBackground = clr;
  std::lock_guard<std::mutex> lock(m_dcLock);
  if (!m_bIsInitialized || !m_hMemDC) return FALSE;
  // This paints over whatever the bitmap holds; a still picture needs another Draw to appear
  // again.
  FillSolid(m_hMemDC, 0, 0, m_nWidth, m_nHeight, clr);
  return TRUE;
}

// Gives the caller a bitmap of its own to delete, or null when nothing is loaded. The lock keeps a
// frame from being drawn halfway through the copy.
HBITMAP CAnimatedGifCtrl::CopyPicture() {
  std::lock_guard<std::mutex> lock(m_dcLock);
  if (!m_hMemDC) return nullptr;
  HDC hCopyDC = CreateCompatibleDC(m_hMemDC);
  // Made to match m_hMemDC because a new memory DC starts with a monochrome bitmap, and a copy
  // made from that would lose its colours.
  HBITMAP hCopy = CreateCompatibleBitmap(m_hMemDC, m_nWidth, m_nHeight);
  HGDIOBJ hOld = SelectObject(hCopyDC, hCopy);
  BitBlt(hCopyDC, 0, 0, m_nWidth, m_nHeight, m_hMemDC, 0, 0, SRCCOPY);
  SelectObject(hCopyDC, hOld);
  DeleteDC(hCopyDC);
  return hCopy;
}

DWORD CAnimatedGifCtrl::FrameWaitMs(const CGifFrame& frame) {
  // A delay of 7 waits 70 ms and one of 5 waits 50 ms, while 4 or 0 waits the default 100 ms.
  return frame.m_nDelay >= kShortestOwnDelay ? (DWORD)frame.m_nDelay * 10 : kDefaultFrameWaitMs;
}

// ---- the animation thread -----------------------------------------------------------------

UINT CAnimatedGifCtrl::ThreadAnimation(LPVOID pParam) {
  static_cast<CAnimatedGifCtrl*>(pParam)->ThreadAnimation();
  return 0;
}

void CAnimatedGifCtrl::DisposeFrame(const CGifFrame& frame) {
  // Called with the DC lock held.
  if (frame.m_nDisposal == 2) {
    FillSolid(m_hMemDC, frame.m_nLeft, frame.m_nTop, frame.m_nWidth, frame.m_nHeight, m_clrBackground);
  } else if (frame.m_nDisposal == 3 && m_hDispMemDC) {
    // Method 3 puts back what lay under the frame and then drops the save, so each save is
    // restored at most once. Methods other than 2 and 3 leave the frame in place for the next one
    // to draw over.
    BitBlt(m_hMemDC, frame.m_nLeft, frame.m_nTop, frame.m_nWidth, frame.m_nHeight, m_hDispMemDC, 0, 0, SRCCOPY);
    SelectObject(m_hDispMemDC, m_hDispOldBM);
    DeleteDC(m_hDispMemDC);
    DeleteObject(m_hDispMemBM);
    m_hDispMemDC = nullptr;
    m_hDispMemBM = m_hDispOldBM = nullptr;
  }
}

void CAnimatedGifCtrl::ThreadAnimation() {
  m_bIsAnimating = TRUE;
  int nFrames = (int)m_arrFrames.size();
  if (m_nCurrFrame >= nFrames) m_nCurrFrame = 0;
  {
    std::lock_guard<std::mutex> lock(m_dcLock);
    // A stop leaves the current frame on the bitmap undisposed, so its disposal is carried out
    // here before the frame is drawn again.
    DisposeFrame(m_arrFrames[m_nCurrFrame]);
  }
  while (!m_bExitThread) {
    const CGifFrame& frame = m_arrFrames[m_nCurrFrame];
    {
      std::lock_guard<std::mutex> lock(m_dcLock);
      if (frame.m_nDisposal == 3) {
        if (m_hDispMemDC) {  // a save never restored (a stop in between) is dropped
          SelectObject(m_hDispMemDC, m_hDispOldBM);
          DeleteDC(m_hDispMemDC);
          DeleteObject(m_hDispMemBM);
        }
        // The area is saved before the frame covers it. A 40 by 30 frame at (10, 5) is copied to
        // (0, 0) of a 40 by 30 bitmap, from where DisposeFrame returns it.
        m_hDispMemDC = CreateCompatibleDC(m_hMemDC);
        m_hDispMemBM = CreateCompatibleBitmap(m_hMemDC, frame.m_nWidth, frame.m_nHeight);
        m_hDispOldBM = (HBITMAP)SelectObject(m_hDispMemDC, m_hDispMemBM);
        BitBlt(m_hDispMemDC, 0, 0, frame.m_nWidth, frame.m_nHeight, m_hMemDC, frame.m_nLeft, frame.m_nTop, SRCCOPY);
      }
      OLE_XSIZE_HIMETRIC hmWidth = 0;
      OLE_YSIZE_HIMETRIC hmHeight = 0;
      frame.m_pPicture->get_Width(&hmWidth);
      frame.m_pPicture->get_Height(&hmHeight);
      if (SUCCEEDED(frame.m_pPicture->Render(m_hMemDC, frame.m_nLeft, frame.m_nTop, frame.m_nWidth,
                                             frame.m_nHeight, 0, hmHeight, hmWidth, -hmHeight, nullptr)))
        InvalidateRect(nullptr, FALSE);
    }
    if (m_bExitThread) break;
    // Waiting on the exit event instead of sleeping lets Stop cut a long delay short. The lock is
    // not held here, so the window can be painted meanwhile.
    WaitForSingleObject(m_hExitEvent, FrameWaitMs(frame));
    if (m_bExitThread) break;
    {
      std::lock_guard<std::mutex> lock(m_dcLock);
      DisposeFrame(frame);
      // After the last frame the bitmap is cleared, so each round starts from the plain
      // background: with 3 frames, index 2 becomes 3 and returns to 0.
      if (++m_nCurrFrame >= nFrames) {
        m_nCurrFrame = 0;
        FillSolid(m_hMemDC, 0, 0, m_nWidth, m_nHeight, m_clrBackground);
      }
    }
  }
  m_bIsAnimating = FALSE;
}

// ---- messages -----------------------------------------------------------------------------

void CAnimatedGifCtrl::OnPaint() {
  // The paint DC is made even when nothing is loaded, because it marks the window as painted;
  // without it Windows would keep sending WM_PAINT.
  CPaintDC dc(this);
  std::lock_guard<std::mutex> lock(m_dcLock);
  if (m_bIsInitialized && m_hMemDC) BitBlt(dc.GetSafeHdc(), 0, 0, m_nWidth, m_nHeight, m_hMemDC, 0, 0, SRCCOPY);
}

void CAnimatedGifCtrl::OnDestroy() {
  // The thread invalidates this window, so it is joined while the window still exists. The loaded
  // picture stays until UnLoad.
  Stop();
  CStatic::OnDestroy();
}
