// COleVariant: a value of a database field (number, text, Boolean, date or null).
#pragma once

#include "core/String.h"
#include "core/Time.h"
#include "dao/DaoDefs.h"

class COleVariant {
 public:
  COleVariant() = default;
  COleVariant(long lSrc, VARTYPE vtSrc = VT_I4);
  COleVariant(int nSrc) : COleVariant((long)nSrc) {}
  COleVariant(short nSrc, VARTYPE vtSrc = VT_I2);
  COleVariant(double dblSrc) : vt(VT_R8), dblVal(dblSrc) {}
  COleVariant(const COleDateTime& dateSrc) : vt(VT_DATE), date(dateSrc.m_dt) {}
  COleVariant(LPCSTR lpszSrc) : vt(VT_BSTR), bstrVal(lpszSrc) {}
  COleVariant(const CString& strSrc) : vt(VT_BSTR), bstrVal(strSrc) {}

  void Clear() { *this = COleVariant(); }
  void SetNull() { Clear(); vt = VT_NULL; }
  BOOL IsNull() const { return vt == VT_NULL || vt == VT_EMPTY; }
  // Converts in place to VT_I4, VT_R8, VT_BOOL, VT_BSTR or VT_DATE; throws on text that is no number.
  void ChangeType(VARTYPE vartype);

  // The value read as a number (0 for null, text parsed), as text, and as a Boolean.
  LONG AsLong() const;
  double AsDouble() const;
  CString AsString() const;

  bool operator==(const COleVariant& o) const;
  bool operator!=(const COleVariant& o) const { return !(*this == o); }

  VARTYPE vt = VT_EMPTY;
  union {
    LONGLONG llVal = 0;
    LONG lVal;
    short iVal;
    VARIANT_BOOL boolVal;
    double dblVal;
    DATE date;
  };
  CString bstrVal;
};

// The text of a variant that holds text (an empty text otherwise).
#define V_BSTRT(pvar) ((LPCSTR)((pvar)->vt == VT_BSTR ? (LPCSTR)(pvar)->bstrVal : ""))
#define V_I4(pvar) ((pvar)->lVal)
#define V_BOOL(pvar) ((pvar)->boolVal)
#define V_VT(pvar) ((pvar)->vt)
