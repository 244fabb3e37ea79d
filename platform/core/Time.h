// CTime (seconds since 1970, local time) and COleDateTime (days since 30 December 1899).
#pragma once

#include <ctime>

#include "core/String.h"

// A signed length of time in whole seconds. The Total getters divide the whole span, and the plain
// ones give what is left after the next larger unit: 100000 seconds is 1 day, 3 hours, 46 minutes
// and 40 seconds.
class CTimeSpan {
 public:
  CTimeSpan() = default;
  explicit CTimeSpan(time_t t) : m_span(t) {}
  // The parts need not be in their usual ranges, since they are simply summed: 0 days and 36 hours
  // equals 1 day and 12 hours.
  CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
      : m_span(((time_t)lDays * 24 * 3600) + nHours * 3600 + nMins * 60 + nSecs) {}
  LONGLONG GetDays() const { return m_span / (24 * 3600); }
  LONGLONG GetTotalHours() const { return m_span / 3600; }
  // Division truncates toward zero, so the parts of a negative span are zero or negative too: -90
  // seconds is -1 minute and -30 seconds.
  LONG GetHours() const { return (LONG)(GetTotalHours() - GetDays() * 24); }
  LONGLONG GetTotalMinutes() const { return m_span / 60; }
  LONG GetMinutes() const { return (LONG)(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const { return m_span; }
  LONG GetSeconds() const { return (LONG)(m_span - GetTotalMinutes() * 60); }
  time_t GetTimeSpan() const { return m_span; }
  bool operator==(const CTimeSpan& o) const { return m_span == o.m_span; }
  bool operator<(const CTimeSpan& o) const { return m_span < o.m_span; }
  bool operator>(const CTimeSpan& o) const { return m_span > o.m_span; }

 private:
  time_t m_span = 0;
};

// A point in time held as one time_t; the calendar fields are worked out in local time whenever
// they are asked for, so they follow the time zone in force at that moment.
class CTime {
 public:
  CTime() = default;
  // Not explicit, so a plain time_t can be passed where a CTime is expected.
  CTime(time_t t) : m_time(t) {}
  // Local time; nDST < 0 lets the C library decide on daylight saving.
  CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
  static CTime GetCurrentTime() { return CTime(::time(nullptr)); }

  time_t GetTime() const { return m_time; }
  // Every field getter makes its own conversion through Local(); code that needs several fields
  // pays for each one.
  int GetYear() const { return Local().tm_year + 1900; }
  int GetMonth() const { return Local().tm_mon + 1; }
  int GetDay() const { return Local().tm_mday; }
  int GetHour() const { return Local().tm_hour; }
  int GetMinute() const { return Local().tm_min; }
  int GetSecond() const { return Local().tm_sec; }
  // 1 is Sunday and 7 Saturday, one more than tm_wday.
  int GetDayOfWeek() const { return Local().tm_wday + 1; }
  // strftime rules in local time.
  CString Format(LPCSTR pszFormat) const;
  CString FormatGmt(LPCSTR pszFormat) const;

  CTimeSpan operator-(CTime t) const { return CTimeSpan(m_time - t.m_time); }
  CTime operator-(CTimeSpan s) const { return CTime(m_time - s.GetTimeSpan()); }
  // Adds elapsed seconds, not calendar days: one day added across a daylight saving change shifts
  // the local hour.
  CTime operator+(CTimeSpan s) const { return CTime(m_time + s.GetTimeSpan()); }
  bool operator==(CTime t) const { return m_time == t.m_time; }
  bool operator!=(CTime t) const { return m_time != t.m_time; }
  bool operator<(CTime t) const { return m_time < t.m_time; }
  bool operator>(CTime t) const { return m_time > t.m_time; }
  bool operator<=(CTime t) const { return m_time <= t.m_time; }
  bool operator>=(CTime t) const { return m_time >= t.m_time; }

 private:
  struct tm Local() const;
  time_t m_time = 0;
};

// A length of time in fractional days, the unit of COleDateTime, so the two add and subtract
// directly. One day and 6 hours is 1.25.
class COleDateTimeSpan {
 public:
  COleDateTimeSpan() = default;
  explicit COleDateTimeSpan(double dblSpan) : m_span(dblSpan) {}
  COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
      : m_span(lDays + nHours / 24.0 + nMins / 1440.0 + nSecs / 86400.0) {}
  double GetTotalDays() const { return m_span; }
  double GetTotalHours() const { return m_span * 24; }
  double GetTotalMinutes() const { return m_span * 1440; }
  double GetTotalSeconds() const { return m_span * 86400; }
  // Drops the fraction toward zero: 36 hours gives 1 and -36 hours gives -1, while GetTotalDays
  // keeps 1.5 and -1.5.
  LONG GetDays() const { return (LONG)m_span; }

 private:
  double m_span = 0;
};

// A date and time as a DATE number plus a status that says whether the number counts. The default
// is valid and 0, which is midnight on 30 December 1899, so an empty value has to be marked with
// SetStatus(null).
class COleDateTime {
 public:
  enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

  COleDateTime() = default;
  // Takes the number as it is and leaves the status valid; the range is tested only when the parts
  // are read. A plain int argument is ambiguous between this and the time_t constructor, so
  // callers must pick the type.
  COleDateTime(DATE dtSrc) : m_dt(dtSrc) {}
  COleDateTime(time_t timeSrc);
  COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
  }
  static COleDateTime GetCurrentTime();

  DateTimeStatus GetStatus() const { return m_status; }
  void SetStatus(DateTimeStatus status) { m_status = status; }
  // Public, so code can store a number directly; doing so does not touch m_status.
  DATE m_dt = 0;
  DateTimeStatus m_status = valid;

  // Returns 0 on success; an out-of-range part makes the value invalid (1).
  int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
  // Replaces the whole value: the time becomes midnight.
  int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
  // Uses day zero as the date, so the number is the time of day alone: 18:00 is stored as 0.75.
  int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday
  // 1 is 1 January; -1 stands for a value that is not valid.
  int GetDayOfYear() const;
  // Fills a broken-down time; FALSE when the value is not valid.
  BOOL GetAsTm(struct tm& out) const;
  // strftime rules; with no format, "%m/%d/%Y %H:%M:%S" as the class library shows a date.
  CString Format(LPCSTR pszFormat = nullptr) const;
  // Reads "YYYY-MM-DD[ HH:MM[:SS]]" and "MM/DD/YYYY[ HH:MM[:SS]]"; FALSE leaves it invalid.
  bool ParseDateTime(LPCSTR lpszDate);

  // Status counts here: an invalid value holding 0 differs from a valid midnight on day zero.
  bool operator==(const COleDateTime& o) const { return m_status == o.m_status && m_dt == o.m_dt; }
  bool operator!=(const COleDateTime& o) const { return !(*this == o); }
  bool operator<(const COleDateTime& o) const { return m_dt < o.m_dt; }
  bool operator>(const COleDateTime& o) const { return m_dt > o.m_dt; }
  COleDateTimeSpan operator-(const COleDateTime& o) const { return COleDateTimeSpan(m_dt - o.m_dt); }
  COleDateTime operator+(const COleDateTimeSpan& s) const { return COleDateTime(m_dt + s.GetTotalDays()); }
  COleDateTime operator-(const COleDateTimeSpan& s) const { return COleDateTime(m_dt - s.GetTotalDays()); }
  // Hands out the number alone; a caller that must tell invalid or null from day zero has to ask
  // GetStatus first.
  operator DATE() const { return m_dt; }
};

// Days from 1970-01-01 of a civil date, and back (proleptic Gregorian).
long long AfxDaysFromCivil(int y, unsigned m, unsigned d);
// Returns its result through the references, with m from 1 to 12 and d from 1. Negative counts
// work as well: -1 gives 1969-12-31.
void AfxCivilFromDays(long long z, int& y, unsigned& m, unsigned& d);
