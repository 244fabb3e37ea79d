// CAnimatedGifCtrl: a static control that shows a picture from memory, a file or a resource. A
// GIF of several images is cut into one single-image GIF per frame and played in a loop by a
// worker thread of the control, with each frame's delay and disposal; any other picture (and a
// GIF of one image) is drawn once.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "gdi/OlePicture.h"
#include "system/Thread.h"
#include "ui/Static.h"

// The layout of the GIF structures the parser reads, with accessors for their packed bit fields.
struct TGIFHeader {
  static constexpr int kSize = 13;  // signature, version, logical screen descriptor
};

struct TGIFLSDescriptor {
  BYTE m_cPacked;  // byte 10 of the file
  int GetColorTableFlag() const { return (m_cPacked >> 7) & 1; }
  int GetColorResolution() const { return ((m_cPacked >> 4) & 7) + 1; }
  int GetSortFlag() const { return (m_cPacked >> 3) & 1; }
  int GetColorTableSizeBits() const { return m_cPacked & 7; }
};

struct TGIFControlExt {
  BYTE m_cPacked;  // byte 3 of the extension
  int GetDisposalMethod() const { return (m_cPacked >> 2) & 7; }
  int GetUserInputFlag() const { return (m_cPacked >> 1) & 1; }
  int GetTransparencyFlag() const { return m_cPacked & 1; }
};

struct TGIFImageDescriptor {
  BYTE m_cPacked;  // byte 9 of the descriptor
  int GetLocalColorTableFlag() const { return (m_cPacked >> 7) & 1; }
  int GetInterlaceFlag() const { return (m_cPacked >> 6) & 1; }
  int GetSortFlag() const { return (m_cPacked >> 5) & 1; }
  int GetColorTableSizeBits() const { return m_cPacked & 7; }
};

// One frame of an animated GIF; owns its picture.
struct CGifFrame {
  IPicture* m_pPicture = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nLeft = 0;
  int m_nTop = 0;
  int m_nDelay = 0;     // hundredths of a second
  int m_nDisposal = 0;  // 0 to 7
};

// GIFs larger than this, or of more frames, are refused rather than decoded.
constexpr int kMaxGifDataBytes = kMaxPictureDataBytes;
constexpr int kMaxGifFrames = 2000;

class CAnimatedGifCtrl : public CStatic {
 public:
  enum class GifBlock { Unknown, Application, Comment, GraphicControl, PlainText, Image, Trailer };

  CAnimatedGifCtrl();
  ~CAnimatedGifCtrl() override;

  BOOL LoadFromResource(LPCSTR lpszResName, LPCSTR lpszResType);
  BOOL LoadFromFile(LPCSTR lpszFileName);
  BOOL Load(HGLOBAL hGlobal, DWORD dwSize);
  BOOL Draw();
  void Stop();
  BOOL IsAnimating() const { return m_bIsAnimating; }
  void UnLoad();

  BOOL IsAnimatedGIF() const { return m_bIsGIF && m_arrFrames.size() > 1; }
  int GetFrameCount() const { return IsAnimatedGIF() ? (int)m_arrFrames.size() : 0; }
  BOOL IsGIF() const { return m_bIsGIF; }
  SIZE GetSize() const { return SIZE{m_nWidth, m_nHeight}; }
  COLORREF GetBackgroundColor() const { return m_clrBackground; }
  BOOL SetBackgroundColor(COLORREF clr);
  void ResetReadPosition();

  // The frames as loaded, in order.
  const std::vector<CGifFrame>& GetFrames() const { return m_arrFrames; }
  int GetCurrentFrame() const { return m_nCurrFrame; }
  // How long a frame stays: its delay in milliseconds above 4 hundredths, else 100 ms.
  static DWORD FrameWaitMs(const CGifFrame& frame);
  // A copy of the control's picture as shown (NULL before it exists); the caller deletes it.
  HBITMAP CopyPicture();

 protected:
  afx_msg void OnPaint();
  afx_msg void OnDestroy();

  RECT m_PictureRect;
  RECT m_rcImage;  // where a GIF's single image lies on its screen; empty for other pictures
  int m_nWidth;
  int m_nHeight;
  COLORREF m_clrBackground;
  std::atomic<int> m_nCurrFrame;
  int m_nDataSize;
  int m_nCurrOffset;
  int m_nGlobalCTSize;
  BOOL m_bIsGIF;
  std::atomic<BOOL> m_bIsAnimating;
  std::atomic<BOOL> m_bExitThread;
  BOOL m_bIsInitialized;
  HDC m_hMemDC;
  HBITMAP m_hBitmap;
  HBITMAP m_hOldBitmap;
  HDC m_hDispMemDC;
  HBITMAP m_hDispMemBM;
  HBITMAP m_hDispOldBM;
  HANDLE m_hThread;
  HANDLE m_hExitEvent;
  IPicture* m_pPicture;
  const BYTE* m_pRawData;
  std::vector<CGifFrame> m_arrFrames;

 private:
  static UINT ThreadAnimation(LPVOID pParam);
  void ThreadAnimation();
  void DisposeFrame(const CGifFrame& frame);
  BOOL PrepareDC(int nWidth, int nHeight);
  BOOL LoadSinglePicture(HGLOBAL hGlobal, DWORD dwSize, BOOL bFreeOnRelease);
  void LoadFrames();
  int GetNextBlockLen() const;
  BOOL SkipNextBlock();
  BOOL SkipNextGraphicBlock();
  // Past application and comment blocks to the next graphic control extension, image or plain
  // text (its kind), or Unknown at the trailer or a block that cannot be read.
  GifBlock SkipToGraphicBlock();
  // Past the blocks after a graphic control extension to its image or plain text (its kind).
  GifBlock SkipToRenderingBlock();
  int GetSubBlocksLen(int nStartingOffset) const;
  int ReadLe16(int nOffset) const;
  HGLOBAL GetNextGraphicBlock(UINT* pBlockLen, int* pDelay, SIZE* pBlockSize, SIZE* pBlockOffset, int* pDisposal);

  CWinThread* m_pThread;
  // Held while the memory DC is drawn into or copied from, by the animation and by painting.
  std::mutex m_dcLock;

  DECLARE_MESSAGE_MAP()
};
