/*
 * Loads a web address on a worker thread and posts a window message carrying a ticket when the
 * text is ready. The receiver passes that ticket to TakeResult, which hands the text out once.
 * Only the newest fetch can be taken; older jobs are cancelled but stay listed until their threads
 * finish and Reap joins them.
 */
#include "foundation/BackgroundFetch.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "ui/Wnd.h"

struct CBackgroundFetch::CJob {
  UINT_PTR nTicket = 0;
  CXmlWebDocument doc;
  CString strText;  // written by the worker before done is set
  std::atomic<bool> done{false};
  std::thread worker;
};

CBackgroundFetch::~CBackgroundFetch() {
  // All jobs are cancelled before the first join, so they wind down together rather than one after
  // another.
  for (auto& job : m_jobs) job->doc.Cancel();
  for (auto& job : m_jobs)
    if (job->worker.joinable()) job->worker.join();
}

UINT_PTR CBackgroundFetch::Start(HWND hWnd, UINT nMessage, const CString& strURL, DWORD dwConnectMs,
                                 DWORD dwTotalMs) {
  Cancel();
  auto job = std::make_shared<CJob>();
  job->nTicket = ++m_nLastTicket;
  job->doc.SetTimeouts(dwConnectMs, dwConnectMs, dwTotalMs);
  try {
    // The lambda holds its own reference to the job, which keeps the document and text alive while
    // the thread runs.
    job->worker = std::thread([job, hWnd, nMessage, strURL] {
      job->doc.LoadFromUrl(strURL);
      job->strText = job->doc.m_strRawText;
      job->done = true;
      // Posted after done is set, so the receiver's TakeResult finds the job finished.
      if (!job->doc.IsCancelled()) PostMessage(hWnd, nMessage, job->nTicket, 0);
    });
  } catch (const std::system_error&) {
    return 0;
  }
  m_jobs.push_back(std::move(job));
  m_nPendingTicket = m_nLastTicket;
  return m_nPendingTicket;
}

void CBackgroundFetch::Cancel() {
  for (auto& job : m_jobs) job->doc.Cancel();
  // Cleared before Reap, which would otherwise keep a finished job under this ticket.
  m_nPendingTicket = 0;
  Reap();
}

BOOL CBackgroundFetch::TakeResult(UINT_PTR nTicket, CString& strText) {
  strText.Empty();
  Reap();
  if (nTicket == 0 || nTicket != m_nPendingTicket) return FALSE;
  for (auto& job : m_jobs) {
    if (job->nTicket != nTicket || !job->done) continue;
    if (job->worker.joinable()) job->worker.join();
    strText = job->strText;
    m_nPendingTicket = 0;
    Reap();
    return TRUE;
  }
  return FALSE;
}

void CBackgroundFetch::Reap() {
  for (auto it = m_jobs.begin(); it != m_jobs.end();) {
    if ((*it)->done) {
      if ((*it)->worker.joinable()) (*it)->worker.join();
      // The pending fetch stays until its text is taken.
      if ((*it)->nTicket == m_nPendingTicket) {
        ++it;
        continue;
      }
      it = m_jobs.erase(it);
    } else {
      ++it;
    }
  }
}
