/*
 * Writes a value into Jet SQL text as a literal or a pattern, a null pointer counting as empty
 * text: it's becomes 'it''s', 50# becomes 50[#].
 */
#include "dao/DaoParameters.h"

CString AfxDaoTextLiteral(LPCSTR lpszValue) {
  CString out("'");
  for (LPCSTR p = lpszValue ? lpszValue : ""; *p; ++p) {
    out += *p;
    if (*p == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

CString AfxDaoLikeEscape(LPCSTR lpszValue) {
  CString out;
  for (LPCSTR p = lpszValue ? lpszValue : ""; *p; ++p) {
    if (*p == '*' || *p == '?' || *p == '#' || *p == '[') {
      out += '[';
      out += *p;
      out += ']';
    } else {
      out += *p;
    }
  }
  return out;
}
