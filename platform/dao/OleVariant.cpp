/*
 * Converts a tagged variant between its number, text, Boolean and date forms, and hands it to the
 * engine as a Value. ChangeType builds the new form in a separate variant with the help of AsLong,
 * AsDouble and AsString and then replaces the object, so a throw leaves the old value in place.
 * The three readers report no error: what cannot be read comes back as 0 or as an empty text.
 */
#include "dao/OleVariant.h"

#include <cerrno>
#include <cstdlib>

#include "dao/DaoEngine.h"
#include "dao/DaoException.h"

// llVal is cleared first, so all eight bytes of the union are defined before a narrower member is
// written.
COleVariant::COleVariant(long lSrc, VARTYPE vtSrc) : vt(VT_I4), llVal(0) {
  if (vtSrc == VT_BOOL) {
    vt = VT_BOOL;
    boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    lVal = (LONG)lSrc;
  }
}

COleVariant::COleVariant(short nSrc, VARTYPE vtSrc) : vt(VT_I2), llVal(0) {
  if (vtSrc == VT_BOOL) {
    vt = VT_BOOL;
    boolVal = nSrc ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    iVal = nSrc;
  }
}

// True reads as -1, not 1. Reals are cut toward zero, so 2.9 gives 2.
LONG COleVariant::AsLong() const {
  switch (vt) {
    case VT_I4: return lVal;
    case VT_I2: return iVal;
    case VT_BOOL: return boolVal ? -1 : 0;
    case VT_R8:
    case VT_DATE: return (LONG)dblVal;
    case VT_I8: return (LONG)llVal;
    case VT_BSTR: return (LONG)std::strtol(bstrVal, nullptr, 10);
    default: return 0;
  }
}

double COleVariant::AsDouble() const {
  switch (vt) {
    case VT_R8:
    case VT_DATE: return dblVal;
    case VT_BSTR: return std::strtod(bstrVal, nullptr);
    case VT_I8: return (double)llVal;
    default: return AsLong();
  }
}

CString COleVariant::AsString() const {
  CString s;
  switch (vt) {
    case VT_BSTR: return bstrVal;
    case VT_I4: s.Format("%d", (int)lVal); break;
    case VT_I2: s.Format("%d", (int)iVal); break;
    case VT_I8: s.Format("%lld", (long long)llVal); break;
    case VT_BOOL: s = boolVal ? "True" : "False"; break;
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
    case VT_R8: s.Format("%.15g", dblVal); break;
    case VT_DATE: s = COleDateTime(date).Format(); break;
    default: break;
  }
  return s;
}

void COleVariant::ChangeType(VARTYPE vartype) {
  if (vartype == vt) return;
  COleVariant out;
  switch (vartype) {
    case VT_I4:
      if (vt == VT_BSTR) {
        // strtoll sets errno on overflow but does not clear it, so an old error would look like a
        // new one.
        errno = 0;
        char* end = nullptr;
        long long v = std::strtoll(bstrVal, &end, 10);
        if (end == bstrVal.GetString() || errno) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Type mismatch.");
        out = COleVariant((long)v);
      } else {
        out = COleVariant((long)AsLong());
      }
      break;
    case VT_R8: out = COleVariant(AsDouble()); break;
    case VT_BOOL: out = COleVariant((long)(AsLong() != 0), VT_BOOL); break;
    case VT_BSTR: out = COleVariant(AsString()); break;
    case VT_DATE: out = COleVariant(COleDateTime(AsDouble())); break;
    case VT_NULL: out.SetNull(); break;
    // out is still empty from its construction.
    case VT_EMPTY: break;
    default: AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Type mismatch.");
  }
  *this = out;
}

// Types are not converted before comparing: a VT_I2 of 5 and a VT_I4 of 5 are unequal.
bool COleVariant::operator==(const COleVariant& o) const {
  if (vt != o.vt) return false;
  switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    case VT_BSTR: return bstrVal == o.bstrVal;
    case VT_I4: return lVal == o.lVal;
    case VT_I2: return iVal == o.iVal;
    case VT_BOOL: return boolVal == o.boolVal;
    case VT_I8: return llVal == o.llVal;
    default: return dblVal == o.dblVal;
  }
}

namespace qvdao {

Value FromVariant(const COleVariant& v) {
  Value out;
  AssignVariant(out, v);
  return out;
}

// Each path sets kind, both numbers and the text, so nothing of an earlier value stays behind in
// out.
void AssignVariant(Value& out, const COleVariant& v) {
  if (v.vt == VT_BSTR) {
    out.kind = Value::Text;
    out.i = 0;
    out.d = 0;
    out.s.assign(v.bstrVal.str());
    return;
  }
  Value n;
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: break;
    case VT_BOOL: n = Value::OfInt(v.boolVal ? -1 : 0); break;
    case VT_R8:
    case VT_DATE: n = Value::OfReal(v.dblVal); break;
    case VT_I8: n = Value::OfInt(v.llVal); break;
    default: n = Value::OfInt(v.AsLong()); break;
  }
  out.kind = n.kind;
  out.i = n.i;
  out.d = n.d;
  out.s.clear();
}

}  // namespace qvdao
