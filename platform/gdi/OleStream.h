// Streams over global memory (CreateStreamOnHGlobal), as pictures are loaded from them.
#pragma once

#include "core/Types.h"

#ifndef QV_GUID_DEFINED
#define QV_GUID_DEFINED
struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
typedef GUID IID;
typedef const IID& REFIID;
#endif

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
