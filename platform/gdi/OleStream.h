// Streams over global memory (CreateStreamOnHGlobal), as pictures are loaded from them.
#pragma once

#include "core/Guid.h"
#include "core/Types.h"

#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define STG_E_INVALIDPOINTER ((HRESULT)0x80030009L)

// A stream positioned at the block's start, holding the block for its lifetime. Read copies from
// the position on; the block's size bounds every read.
class IStream {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;

 protected:
  virtual ~IStream() = default;
};
typedef IStream* LPSTREAM;

// With fDeleteOnRelease the block is freed when the last reference goes; otherwise it stays the
// caller's and must outlive the stream.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
