/*
 * Wraps a value as an event parameter, setting its type tag and the matching field.
 */
#include "media/OleControlPrivate.h"

namespace qvmedia {

AFX_EVENTPARAM Long(long v) {
  AFX_EVENTPARAM p;
  p.vt = VT_I4;
  p.lVal = v;
  return p;
}

AFX_EVENTPARAM Short(long v) {
  AFX_EVENTPARAM p;
  p.vt = VT_I2;
  // Keeps the low 16 bits: 70000 becomes 4464.
  p.lVal = (short)v;
  return p;
}

AFX_EVENTPARAM Text(const CString& s) {
  AFX_EVENTPARAM p;
  p.vt = VT_BSTR;
  p.strVal = s;
  return p;
}

}  // namespace qvmedia
