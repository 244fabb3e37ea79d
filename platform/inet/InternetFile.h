// CInternetFile: the body of an answer, read in blocks (Read) or as text lines (ReadString).
#pragma once

#include <memory>

#include "core/Object.h"
#include "core/String.h"
#include "inet/WinInet.h"

class CCurlTransfer;

class CInternetFile : public CObject {
  DECLARE_DYNAMIC(CInternetFile)
 public:
  ~CInternetFile() override;
  CInternetFile(const CInternetFile&) = delete;
  CInternetFile& operator=(const CInternetFile&) = delete;

  // Up to nCount bytes of the body; 0 at its end. Throws CInternetException* when the
  // transfer fails on the way (time-out, connection lost, body cut short, body past the
  // session's INTERNET_OPTION_MAX_RESPONSE_SIZE), after the bytes that came before it.
  virtual UINT Read(void* lpBuf, UINT nCount);
  // The next line without its line feed; every carriage return and NUL byte is dropped.
  // FALSE at the end of the body when nothing was left. When the transfer fails in the middle
  // of a line, the part that arrived is that line; the failure is thrown by the next call.
  virtual BOOL ReadString(CString& rString);
  // Up to nMax - 1 bytes, stopping after a line feed (kept) as fgets does; NULL at the end.
  // A failure after some bytes of the line is thrown by the next call, as above.
  virtual LPSTR ReadString(LPSTR pstr, UINT nMax);
  // Body bytes that can be read now without waiting for the network.
  virtual ULONGLONG GetLength() const;
  virtual void Close();

  CString GetFileURL() const { return m_strURL; }
  DWORD_PTR GetContext() const { return m_dwContext; }

 protected:
  friend class CInternetSession;
  CInternetFile(std::unique_ptr<CCurlTransfer> transfer, LPCSTR pstrURL, DWORD_PTR dwContext);
  // Next byte of the body, -1 at its end.
  int ReadByte();
  // The same inside a line that has begun: a failure ends the line like the end of the body.
  int ReadByteOfLine(BOOL bLineStarted);

  std::unique_ptr<CCurlTransfer> m_pTransfer;
  CString m_strURL;
  DWORD_PTR m_dwContext;
};
