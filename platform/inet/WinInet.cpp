/*
 * Keeps the process-wide defaults that new sessions copy, and tells whether the machine has a
 * network. The option calls find the atomic behind an option through DefaultFor and work only on
 * the NULL handle. The connection state comes from the interface list unless
 * AfxSetReportedConnectedState has fixed it.
 */
#include "inet/WinInet.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<DWORD> g_dwConnectTimeout{INTERNET_DEFAULT_CONNECT_TIMEOUT_MS};
std::atomic<DWORD> g_dwReceiveTimeout{INTERNET_DEFAULT_RECEIVE_TIMEOUT_MS};
std::atomic<DWORD> g_dwTotalTimeout{INTERNET_DEFAULT_TOTAL_TIMEOUT_MS};
std::atomic<DWORD> g_dwMaxResponseSize{INTERNET_DEFAULT_MAX_RESPONSE_SIZE};
std::atomic<bool> g_bConnectedStateSet{false};
std::atomic<DWORD> g_dwConnectedState{0};

// A null result marks an option without a default here, which makes both callers return FALSE.
std::atomic<DWORD>* DefaultFor(DWORD dwOption) {
  switch (dwOption) {
    case INTERNET_OPTION_CONNECT_TIMEOUT: return &g_dwConnectTimeout;
    case INTERNET_OPTION_RECEIVE_TIMEOUT:
    case INTERNET_OPTION_DATA_RECEIVE_TIMEOUT: return &g_dwReceiveTimeout;
    case INTERNET_OPTION_TOTAL_TIMEOUT: return &g_dwTotalTimeout;
    case INTERNET_OPTION_MAX_RESPONSE_SIZE: return &g_dwMaxResponseSize;
    default: return nullptr;
  }
}

}  // namespace

void AfxGetInternetDefaults(DWORD& dwConnect, DWORD& dwReceive, DWORD& dwTotal, DWORD& dwMaxResponseSize) {
  dwConnect = g_dwConnectTimeout.load();
  dwReceive = g_dwReceiveTimeout.load();
  dwTotal = g_dwTotalTimeout.load();
  dwMaxResponseSize = g_dwMaxResponseSize.load();
}

// Bounds the top only; smaller values pass unchanged.
DWORD AfxClampResponseSize(DWORD dwValue) { return std::min<DWORD>(dwValue, INTERNET_MAX_RESPONSE_SIZE_LIMIT); }

BOOL InternetSetOption(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, DWORD dwBufferLength) {
  std::atomic<DWORD>* target = DefaultFor(dwOption);
  if (hInternet || !target || !lpBuffer || dwBufferLength < sizeof(DWORD)) return FALSE;
  DWORD value;
  // Copied with memcpy because the caller's buffer needn't be aligned for a DWORD.
  std::memcpy(&value, lpBuffer, sizeof value);
  target->store(dwOption == INTERNET_OPTION_MAX_RESPONSE_SIZE ? AfxClampResponseSize(value) : value);
  return TRUE;
}

BOOL InternetQueryOption(HINTERNET hInternet, DWORD dwOption, LPVOID lpBuffer, LPDWORD lpdwBufferLength) {
  std::atomic<DWORD>* source = DefaultFor(dwOption);
  if (hInternet || !source || !lpdwBufferLength) return FALSE;
  // A caller can ask for the size first: the call fails but leaves sizeof(DWORD) in the length.
  if (!lpBuffer || *lpdwBufferLength < sizeof(DWORD)) {
    *lpdwBufferLength = sizeof(DWORD);
    return FALSE;
  }
  const DWORD value = source->load();
  std::memcpy(lpBuffer, &value, sizeof value);
  *lpdwBufferLength = sizeof(DWORD);
  return TRUE;
}

void AfxSetReportedConnectedState(const DWORD* pFlags) {
  // The state is stored before the flag, so a thread that sees the flag set also sees the state. A
  // null pointer clears the flag and brings the interface check back.
  if (pFlags) g_dwConnectedState = *pFlags;
  g_bConnectedStateSet = pFlags != nullptr;
}

BOOL InternetGetConnectedState(LPDWORD lpdwFlags, DWORD dwReserved) {
  if (g_bConnectedStateSet) {
    const DWORD dwSet = g_dwConnectedState;
    if (lpdwFlags) *lpdwFlags = dwSet;
    return dwSet != 0;
  }
  DWORD dwFlags = 0;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* a = list; a; a = a->ifa_next) {
      if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING))
        continue;
      const int family = a->ifa_addr->sa_family;
      // One interface that is up, running and has an IPv4 or IPv6 address is enough; entries of
      // other families, such as AF_PACKET on Linux, don't count.
      if (family == AF_INET || family == AF_INET6) {
        dwFlags = INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_CONFIGURED;
        break;
      }
    }
    freeifaddrs(list);
  }
  if (lpdwFlags) *lpdwFlags = dwFlags;
  return dwFlags != 0;
}
