/*
 * Converts between calendar dates and two clocks: seconds since 1970, handled by the C library,
 * and fractional days since 30 December 1899, handled by arithmetic here. Both directions of the
 * second clock go through a day count from 1970-01-01, shifted by a constant offset. Writing
 * checks each part and sets the status; reading tests that status and splits the stored number
 * afresh on each call. Text output fills a struct tm and leaves the layout to strftime, while
 * parsing ends in the same checked setter as other input.
 */
#include "core/Time.h"

#include <cmath>
#include <cstdio>

namespace {

// 1899-12-30 is 25569 days before 1970-01-01.
constexpr double kOleEpochOffset = 25569.0;

struct Parts {
  int year, month, day, hour, minute, second;
};

// Splits an OLE date; the fractional part counts from midnight whatever the sign of the day.
bool SplitOle(double dt, Parts& p) {
  // The finite test is needed because NaN would pass both comparisons. Bounding dt first also
  // keeps the later casts to integers within range.
  if (!std::isfinite(dt) || dt < -657435.0 || dt > 2958465.9999) return false;
  // The day part counts toward zero; the time is the distance from that day's midnight.
  double days = std::trunc(dt);
  // For -1.25 the day is -1 and the fraction 0.25, which reads as 06:00 on 29 December 1899, not
  // as 18:00 on the day before.
  double frac = std::fabs(dt - days);
  long long secs = (long long)std::llround(frac * 86400.0);
  // Rounding to whole seconds can reach a full 86400 just before midnight; the carry into the next
  // day keeps the hour from coming out as 24.
  if (secs >= 86400) {
    secs -= 86400;
    days += 1;
  }
  int y;
  unsigned m, d;
  AfxCivilFromDays((long long)days - (long long)kOleEpochOffset, y, m, d);
  p = {y, (int)m, (int)d, (int)(secs / 3600), (int)(secs / 60 % 60), (int)(secs % 60)};
  return true;
}

}  // namespace

// Years are counted from March, so the leap day falls at the end and month lengths follow one
// formula. An era is 400 years, or 146097 days. For 1970-01-01, y becomes 1969, era 4, yoe 369,
// doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
long long AfxDaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to get the floor; yoe then
  // stays within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (long long)doe - 719468;
}

void AfxCivilFromDays(long long z, int& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = (unsigned)(z - era * 146097);
  // Takes out the leap days gathered so far before dividing by 365; otherwise the last days of a
  // leap cycle would land in the next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = (long long)yoe + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so they get the one back that
  // AfxDaysFromCivil takes off.
  y = (int)(yy + (m <= 2));
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
  struct tm t = {};
  t.tm_year = nYear - 1900;
  t.tm_mon = nMonth - 1;
  t.tm_mday = nDay;
  t.tm_hour = nHour;
  t.tm_min = nMin;
  t.tm_sec = nSec;
  t.tm_isdst = nDST;
  // mktime reads the fields as local time and normalises those out of range, so month 13 becomes
  // January of the next year. It gives -1 for a time it cannot represent.
  m_time = mktime(&t);
}

struct tm CTime::Local() const {
  struct tm t = {};
  localtime_r(&m_time, &t);
  return t;
}

CString CTime::Format(LPCSTR pszFormat) const {
  struct tm t = Local();
  char buf[512];
  // strftime returns 0 when the text does not fit in the buffer, so such a result comes out empty,
  // not cut short.
  size_t n = strftime(buf, sizeof buf, pszFormat ? pszFormat : "", &t);
  return CString(buf, (int)n);
}

CString CTime::FormatGmt(LPCSTR pszFormat) const {
  struct tm t = {};
  gmtime_r(&m_time, &t);
  char buf[512];
  size_t n = strftime(buf, sizeof buf, pszFormat ? pszFormat : "", &t);
  return CString(buf, (int)n);
}

COleDateTime::COleDateTime(time_t timeSrc) {
  struct tm t = {};
  localtime_r(&timeSrc, &t);
  // The value holds local wall-clock parts; no time zone is kept with it.
  SetDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

COleDateTime COleDateTime::GetCurrentTime() { return COleDateTime(::time(nullptr)); }

int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
  // The month is tested before it indexes kDays. The leap term adds one day to February only: 29
  // February passes for 2000 but not for 1900.
  if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 ||
      nDay > kDays[nMonth - 1] + (nMonth == 2 && leap) || nHour < 0 || nHour > 23 || nMin < 0 ||
      nMin > 59 || nSec < 0 || nSec > 59) {
    m_dt = 0;
    m_status = invalid;
    return 1;
  }
  double days = (double)AfxDaysFromCivil(nYear, (unsigned)nMonth, (unsigned)nDay) + kOleEpochOffset;
  double frac = (nHour * 3600 + nMin * 60 + nSec) / 86400.0;
  // Before day zero the time is subtracted, to match SplitOle: day -1 at 06:00 is stored as -1.25.
  m_dt = days >= 0 ? days + frac : days - frac;
  m_status = valid;
  return 0;
}

// Each getter generated here splits the whole value again and gives -1 when it is not valid or out
// of range.
#define QV_OLE_PART(fn, field)        \
  int COleDateTime::fn() const {      \
    Parts p;                          \
    if (m_status != valid || !SplitOle(m_dt, p)) return -1; \
    return p.field;                   \
  }
QV_OLE_PART(GetYear, year)
QV_OLE_PART(GetMonth, month)
QV_OLE_PART(GetDay, day)
QV_OLE_PART(GetHour, hour)
QV_OLE_PART(GetMinute, minute)
QV_OLE_PART(GetSecond, second)
#undef QV_OLE_PART

int COleDateTime::GetDayOfWeek() const {
  struct tm t;
  return GetAsTm(t) ? t.tm_wday + 1 : -1;
}

int COleDateTime::GetDayOfYear() const {
  struct tm t;
  return GetAsTm(t) ? t.tm_yday + 1 : -1;
}

BOOL COleDateTime::GetAsTm(struct tm& out) const {
  Parts p;
  if (m_status != valid || !SplitOle(m_dt, p)) return FALSE;
  out = {};
  out.tm_year = p.year - 1900;
  out.tm_mon = p.month - 1;
  out.tm_mday = p.day;
  out.tm_hour = p.hour;
  out.tm_min = p.minute;
  out.tm_sec = p.second;
  long long days = AfxDaysFromCivil(p.year, (unsigned)p.month, (unsigned)p.day);
  // The remainder may be negative, from -6 to 6; adding 11, which is 4 modulo 7, makes it positive
  // and puts day 0 on Thursday (4). Day -1 gives 10 % 7 = 3, Wednesday.
  out.tm_wday = (int)(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out.tm_yday = (int)(days - AfxDaysFromCivil(p.year, 1, 1));
  out.tm_isdst = -1;
  return TRUE;
}

CString COleDateTime::Format(LPCSTR pszFormat) const {
  if (m_status == null) return CString();
  struct tm t;
  if (!GetAsTm(t)) return CString("Invalid DateTime");
  char buf[512];
  size_t n = strftime(buf, sizeof buf, pszFormat ? pszFormat : "%m/%d/%Y %H:%M:%S", &t);
  return CString(buf, (int)n);
}

bool COleDateTime::ParseDateTime(LPCSTR lpszDate) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (!lpszDate) lpszDate = "";
  int n = std::sscanf(lpszDate, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  if (n < 3) {
    h = mi = s = 0;
    n = std::sscanf(lpszDate, "%d/%d/%d %d:%d:%d", &mo, &d, &y, &h, &mi, &s);
  }
  // Four fields mean an hour without minutes, which is refused. Five are enough, with the seconds
  // left at 0. Text after the last field read is not looked at.
  if (n < 3 || n == 4) {
    m_dt = 0;
    m_status = invalid;
    return false;
  }
  return SetDateTime(y, mo, d, h, mi, s) == 0;
}
