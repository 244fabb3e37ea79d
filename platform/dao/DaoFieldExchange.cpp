/*
 * Moves values between a recordset's columns and the members bound to them. The recordset runs its
 * DoFieldExchange once per operation; each DFX call in it takes the next field number and does its
 * part of that operation. BindField ties the numbers to columns, so the calls must come in the
 * same order in every later pass.
 */
#include "dao/DaoFieldExchange.h"

#include <climits>
#include <cstdlib>

#include "dao/DaoEngine.h"
#include "dao/DaoException.h"
#include "dao/DaoRecordset.h"

using qvdao::Value;

namespace {

// The field this call exchanges, or -1 when the call is not for an output column.
int NextField(CDaoFieldExchange* pFX, LPCSTR lpszName) {
  if (!pFX->IsValidOperation()) return -1;
  int field = pFX->m_nField++;
  if (pFX->m_nOperation == CDaoFieldExchange::BindField) pFX->m_prs->DfxBind(lpszName);
  return field;
}

// Reads any stored kind as a whole number: a fraction is cut (2.9 gives 2), text is read by its
// leading digits and Null gives 0.
long long AsInt(const Value& v) {
  switch (v.kind) {
    case Value::Int: return v.i;
    case Value::Real: return (long long)v.d;
    case Value::Text: return std::atoll(v.s.c_str());
    default: return 0;
  }
}

}  // namespace

void DFX_Text(CDaoFieldExchange* pFX, LPCSTR lpszName, CString& value, int nPreAllocSize, DWORD dwBindOptions) {
  int field = NextField(pFX, lpszName);
  if (field < 0) return;
  switch (pFX->m_nOperation) {
    case CDaoFieldExchange::Fixup: {
      const Value& v = pFX->m_prs->DfxValue(field);
      if (v.kind == Value::Text)
        value = CString(v.s);
      else if (v.kind == Value::Null)
        value.Empty();
      else
        value = CString(std::to_string(v.kind == Value::Int ? v.i : (long long)v.d));
      break;
    }
    case CDaoFieldExchange::SetPseudoNull: value.Empty(); break;
    case CDaoFieldExchange::StoreField: pFX->m_prs->DfxStore(field, Value::OfText(value.str())); break;
    default: break;
  }
}

void DFX_Long(CDaoFieldExchange* pFX, LPCSTR lpszName, long& value, DWORD dwBindOptions) {
  int field = NextField(pFX, lpszName);
  if (field < 0) return;
  switch (pFX->m_nOperation) {
    case CDaoFieldExchange::Fixup: {
      long long v = AsInt(pFX->m_prs->DfxValue(field));
      // Clamped to 32 bits even where long is wider: 3000000000 becomes 2147483647.
      value = (long)(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
      break;
    }
    case CDaoFieldExchange::SetPseudoNull: value = AFX_DAO_LONG_PSEUDO_NULL; break;
    case CDaoFieldExchange::StoreField:
      // Leaving the field out of the store lets the INSERT omit the column. The mark counts as
      // unset only while adding; an edit writes it as an ordinary number.
      if (pFX->m_prs->DfxAdding() && value == AFX_DAO_LONG_PSEUDO_NULL) break;
      if ((long long)value < INT32_MIN || (long long)value > INT32_MAX)
        AfxThrowDaoException(AFX_DAO_ERROR_OVERFLOW, "Numeric field overflow.");
      pFX->m_prs->DfxStore(field, Value::OfInt(value));
      break;
    default: break;
  }
}

void DFX_Bool(CDaoFieldExchange* pFX, LPCSTR lpszName, BOOL& value, DWORD dwBindOptions) {
  int field = NextField(pFX, lpszName);
  if (field < 0) return;
  switch (pFX->m_nOperation) {
    // Any non-zero number reads as true, though only -1 and 0 are written.
    case CDaoFieldExchange::Fixup: value = AsInt(pFX->m_prs->DfxValue(field)) != 0 ? TRUE : FALSE; break;
    case CDaoFieldExchange::SetPseudoNull: value = FALSE; break;
    case CDaoFieldExchange::StoreField: pFX->m_prs->DfxStore(field, Value::OfInt(value ? -1 : 0)); break;
    default: break;
  }
}

void DFX_DateTime(CDaoFieldExchange* pFX, LPCSTR lpszName, COleDateTime& value, DWORD dwBindOptions) {
  int field = NextField(pFX, lpszName);
  if (field < 0) return;
  switch (pFX->m_nOperation) {
    case CDaoFieldExchange::Fixup: {
      const Value& v = pFX->m_prs->DfxValue(field);
      if (v.kind == Value::Null) {
        value = COleDateTime();
        value.SetStatus(COleDateTime::null);
      } else if (v.kind == Value::Text) {
        value = COleDateTime();
        if (!value.ParseDateTime(v.s.c_str())) value.SetStatus(COleDateTime::invalid);
      } else {
        value = COleDateTime(v.kind == Value::Int ? (double)v.i : v.d);
      }
      break;
    }
    case CDaoFieldExchange::SetPseudoNull:
      value = COleDateTime();
      value.SetStatus(COleDateTime::null);
      break;
    case CDaoFieldExchange::StoreField:
      // A date whose status is not valid is stored as Null, whatever its m_dt holds.
      pFX->m_prs->DfxStore(field, value.GetStatus() == COleDateTime::valid ? Value::OfReal(value.m_dt) : Value());
      break;
    default: break;
  }
}
