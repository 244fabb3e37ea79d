// CBackgroundFetch: the raw text of an address (as CXmlWebDocument::m_strRawText gives it),
// fetched on a worker thread so that a slow server never holds the user interface. The window
// that asked is told by a posted message when the text has arrived. A newer fetch, Cancel and the
// destructor drop the fetch under way: it ends within moments and its message is never posted.
// Used from the user-interface thread only.
#pragma once

#include <memory>
#include <vector>

#include "foundation/XmlWebDocument.h"

class CBackgroundFetch {
 public:
  CBackgroundFetch() = default;
  // Drops the fetch under way and waits for the workers, which end within moments.
  ~CBackgroundFetch();
  CBackgroundFetch(const CBackgroundFetch&) = delete;
  CBackgroundFetch& operator=(const CBackgroundFetch&) = delete;

  // Drops the fetch under way and starts one of strURL with these time-outs (ms). When it ends,
  // nMessage is posted to hWnd with the returned ticket (never 0) as wParam; 0 when no worker
  // could be started, and then nothing is posted.
  UINT_PTR Start(HWND hWnd, UINT nMessage, const CString& strURL, DWORD dwConnectMs, DWORD dwTotalMs);
  void Cancel();
  // TRUE from Start until the fetch is taken or dropped.
  BOOL IsPending() const { return m_nPendingTicket != 0; }
  // The text of the fetch with this ticket, when it is the one pending and has ended; FALSE (and
  // strText empty) for a dropped or older ticket. Taking it ends the pending state.
  BOOL TakeResult(UINT_PTR nTicket, CString& strText);

 private:
  struct CJob;
  void Reap();  // joins the workers that have ended

  std::vector<std::shared_ptr<CJob>> m_jobs;
  UINT_PTR m_nLastTicket = 0;
  UINT_PTR m_nPendingTicket = 0;
};
